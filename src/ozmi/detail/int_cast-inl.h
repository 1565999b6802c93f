// Checked arithmetic and narrowing casts for sizes.
#pragma once

#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "ozmi/detail/assert-inl.h"

namespace ozmi::detail {

// a + b, or std::range_error "overflow/underflow" when it does not fit T.
template <class T>
T SafeAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw std::range_error("overflow/underflow");
  return r;
}

// a * b, or nothing when it does not fit T.
template <class T>
std::optional<T> SafeMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// The value as D, or nothing when it is negative or above D's maximum.
template <class D, class S>
constexpr std::optional<D> IntCast(S value) {
  if constexpr (std::is_enum_v<S>) {
    return IntCast<D>(static_cast<std::underlying_type_t<S>>(value));
  } else {
    if (!std::in_range<D>(value)) return std::nullopt;
    return static_cast<D>(value);
  }
}

// IntCast whose result must exist.
template <class D, class S>
constexpr D IntCastAssume(S value) {
  const std::optional<D> ret = IntCast<D>(value);
  OZMI_ASSERT("ozmi/detail/int_cast-inl", ret);
  return *ret;
}

}  // namespace ozmi::detail
