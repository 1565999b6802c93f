// Contract checks of the runtime. They stay on in every build: they guard the
// framework's answers and the library's own records, and cost a compare each.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace ozmi::detail {

[[noreturn]] inline void AssertionFailed(const char* source, const char* condition) noexcept {
  std::fprintf(stderr, "%s: assertion failed: %s\n", source, condition);
  std::abort();
}

}  // namespace ozmi::detail

#define OZMI_ASSERT(source, cond) \
  ((cond) ? static_cast<void>(0) : ::ozmi::detail::AssertionFailed(source, #cond))
