#include "client/Utf8Repair.h"

#include <cstddef>
#include <utility>

namespace com::tarsil::quor::client::quban {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the well-formed character at text[at], or 0 when its first byte is not
// part of one. Well-formed sequences (the first byte decides the range of the second):
//   00..7F | C2..DF 80..BF | E0 A0..BF 80..BF | E1..EC,EE..EF 80..BF 80..BF |
//   ED 80..9F 80..BF | F0 90..BF 80..BF 80..BF | F1..F3 80..BF 80..BF 80..BF |
//   F4 80..8F 80..BF 80..BF
size_t characterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (inRange(first, 0xC2, 0xDF)) {
    length = 2;
  } else if (inRange(first, 0xE0, 0xEF)) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (inRange(first, 0xF0, 0xF4)) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length || !inRange(byte(1), low, high)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!inRange(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

nlohmann::json repaired(const nlohmann::json& value) {
  if (value.is_string()) return repairUtf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::json array = nlohmann::json::array();
    for (const nlohmann::json& element : value) array.push_back(repaired(element));
    return array;
  }
  if (value.is_object()) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) object[repairUtf8(key)] = repaired(member);
    return object;
  }
  return value;
}

}  // namespace

std::string repairUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = characterLength(text, at);
    if (length == 0) {
      result += kReplacement;
      ++at;
    } else {
      result.append(text, at, length);
      at += length;
    }
  }
  return result;
}

std::string dumpDocument(const nlohmann::json& document) {
  try {
    return document.dump();
  } catch (const nlohmann::json::type_error&) {
    // A key or string is not valid UTF-8 (the only error the writer raises).
  }
  return repaired(document).dump();
}

}  // namespace com::tarsil::quor::client::quban
