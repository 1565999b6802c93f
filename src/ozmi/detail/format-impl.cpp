/*
 * Formats printf-style into a framework string in two passes: vsnprintf first measures with a null
 * buffer, then prints into a buffer one byte longer. Each pass works on its own va_copy, since a
 * va_list can be walked only once.
 */
#include "ozmi/detail/format-impl.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ozmi::detail {

BaseString<char> FormatV(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n < 0) throw std::system_error(errno, std::system_category(), "vsnprintf");
  const int m = SafeAdd<int>(n, 1);
  BaseString<char> result;
  result.resize(static_cast<size_t>(m));  // room for vsnprintf's own terminating zero
  va_list print;
  va_copy(print, args);
  const int n2 = std::vsnprintf(result.data(), result.size(), format, print);
  va_end(print);
  OZMI_ASSERT("ozmi/detail/format-impl", n == n2);
  // Drops vsnprintf's terminating zero: for "%d" with 42, n is 2, the buffer is 3 bytes and the
  // result is 2.
  result.resize(static_cast<size_t>(n));
  return result;
}

BaseString<char> Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    BaseString<char> result = FormatV(format, args);
    va_end(args);
    return result;
  } catch (...) {
    va_end(args);
    throw;
  }
}

}  // namespace ozmi::detail
