// The error registry: three parallel tables, one row per error class the library knows,
// placed in the sections .ozmi_GetErrorIndex, .ozmi_GetErrDesc and .ozmi_GetErrHandlers.
// The runtime reads them through the functions below; the one unit that lists the rows
// belongs to the assembled library, which knows every error class it throws.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ozmi/abi/interface_ids.h"
#include "ozmi/abi/library.h"
#include "ozmi/detail/error_throw-impl.h"
#include "ozmi/errors.h"

namespace ozmi::detail {

// A row of the handler table: 8 bytes, 4-aligned like every row of the registry.
struct [[gnu::packed, gnu::aligned(4)]] ErrorHandlerRow {
  ErrorHandler handler;
};
static_assert(sizeof(ErrorHandlerRow) == 8 && alignof(ErrorHandlerRow) == 4);

std::span<const uint32_t> ErrorIndexRows();
std::span<const ErrorDescription> ErrorDescriptionRows();
std::span<const ErrorHandlerRow> ErrorHandlerRows();

// The error classes with a row, in row order.
template <class... T>
struct ErrorList {
  static constexpr size_t kCount = sizeof...(T);
};

template <class T>
constexpr std::string_view OwnErrorName() {
  constexpr std::string_view types = T::kTypes;
  return types.substr(0, types.find(','));
}

// A types string is the own name, then the parent's types string.
template <class T>
constexpr bool LineageFollowsParent() {
  using P = ErrorParent<T>;
  constexpr std::string_view types = T::kTypes;
  constexpr std::string_view own = OwnErrorName<T>();
  if constexpr (std::is_same_v<P, iface::com::tarsil::ozmi::_ozmi_::BaseError<void>>) {
    return types.find(',') == std::string_view::npos;
  } else {
    return types.size() > own.size() && types[own.size()] == ',' && types.substr(own.size() + 1) == P::kTypes;
  }
}

template <class... T>
constexpr bool AllLineagesFollowParents(ErrorList<T...>) {
  return (LineageFollowsParent<T>() && ...);
}

template <class... T>
constexpr std::array<uint32_t, sizeof...(T)> ErrorIndexRowsOf(ErrorList<T...>) {
  return {abi::Fnv1a32(OwnErrorName<T>())...};
}

template <class T>
constexpr ErrorDescription ErrorDescriptionOf() {
  // kTypes views a string literal, so the text is followed by its terminating zero.
  return ErrorDescription{T::kTypes.data(), static_cast<uint16_t>(T::kTypes.size()),
                          static_cast<uint16_t>(OwnErrorName<T>().size()), 0};
}

template <class... T>
constexpr std::array<ErrorDescription, sizeof...(T)> ErrorDescriptionRowsOf(ErrorList<T...>) {
  return {ErrorDescriptionOf<T>()...};
}

template <class... T>
constexpr std::array<ErrorHandlerRow, sizeof...(T)> ErrorHandlerRowsOf(ErrorList<T...>) {
  return {ErrorHandlerRow{&ThrowAs<T>}...};
}

}  // namespace ozmi::detail
