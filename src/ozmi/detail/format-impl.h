// printf-style formatting into a framework String.
#pragma once

#include <cstdarg>

#include "ozmi/string.h"

namespace ozmi::detail {

// Measures, then prints. Throws std::system_error "vsnprintf" when measuring fails and
// std::range_error "overflow/underflow" when the length is INT_MAX.
BaseString<char> FormatV(const char* format, va_list args);

BaseString<char> Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ozmi::detail
