// UTF-8 repair for log text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ozmi/detail/assert-inl.h"
#include "ozmi/string.h"

namespace ozmi::detail {

// Scans [begin, end) and hands output(piece, isReplacement) each valid byte as a one-byte
// view and `replacement` for each invalid unit: a stray or impossible byte, an overlong
// form, a surrogate, a value above U+10FFFF, or a sequence cut short. A sequence cut short
// by a byte that is not a continuation is one replacement and that byte starts the next
// unit; one cut short by the end of the text is one replacement for what remains. output
// returns true to stop the scan.
template <class It, class Output>
void ReplaceInvalidUtf8(It begin, It end, Output&& output, StringView replacement) {
  OZMI_ASSERT("ozmi/detail/encoding-inl", end >= begin);
  const size_t size = static_cast<size_t>(end - begin);
  auto at = [&](size_t i) { return static_cast<unsigned char>(begin[static_cast<std::ptrdiff_t>(i)]); };
  auto one = [&](size_t i) {
    return StringView(reinterpret_cast<const char*>(&*(begin + static_cast<std::ptrdiff_t>(i))), 1);
  };
  size_t pos = 0;
  while (pos < size) {
    const unsigned char b = at(pos);
    if (b < 0x80) {
      if (output(one(pos), false)) return;
      ++pos;
      continue;
    }
    size_t k;
    uint32_t value;
    if ((b & 0xE0) == 0xC0) {
      k = 1;
      value = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      k = 2;
      value = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      k = 3;
      value = b & 0x07u;
    } else {
      if (output(replacement, true)) return;
      ++pos;
      continue;
    }
    size_t i = 1;
    for (; i <= k; ++i) {
      if (pos + i >= size) {
        output(replacement, true);  // the rest of the text is this one cut sequence
        return;
      }
      const unsigned char c = at(pos + i);
      if ((c & 0xC0) != 0x80) break;
      value = value << 6 | (c & 0x3Fu);
    }
    if (i <= k) {
      if (output(replacement, true)) return;
      pos += i;
      continue;
    }
    const bool invalid = (k == 1 && value < 0x80) || (k == 2 && value < 0x800) ||
                         (k == 3 && value < 0x10000) || (value >= 0xD800 && value <= 0xDFFF) ||
                         value > 0x10FFFF;
    if (invalid) {
      if (output(replacement, true)) return;
    } else {
      for (size_t j = 0; j <= k; ++j) {
        if (output(one(pos + j), false)) return;
      }
    }
    pos += k + 1;
  }
}

}  // namespace ozmi::detail
