/*
 * Builds the three registry tables from one list of error classes and places each table in its own
 * linker section, with row k of every table describing the k-th class. A compile-time check
 * requires each class's types string to be its own name followed by its parent's types string, so
 * every description carries the full lineage. The index row holds abi::Fnv1a32 of the own name,
 * the description points at the types text, and the handler throws the matching class. The
 * functions at the end hand the tables out as spans.
 */
#include "ozmi/detail/error_registry.h"

#include <array>
#include <string_view>
#include <type_traits>

#include "connectivity_controller/errors.h"
#include "ozmi/abi/interface_ids.h"
#include "ozmi/detail/linker_section-inl.h"
#include "ozmi/errors.h"

namespace ozmi::detail {
namespace {

namespace fw = iface::com::tarsil::ozmi::_ozmi_;
namespace cc = iface::com::tarsil::vantor::connectivity_controller::_ozmi_;

template <class... T>
struct ErrorList {
  static constexpr size_t kCount = sizeof...(T);
};

// Every error class with a row, in row order.
using Registered =
    ErrorList<fw::AbiBreakError<void>, fw::BadImplCastError<void>, fw::MalformedErrorError<void>,
              fw::NoSuchInterfaceError<void>, fw::OutOfMemoryError<void>, fw::ForeignError<void>,
              fw::ForeignInvalidArgumentError<void>, fw::ForeignLogicError<void>,
              fw::InvalidArgumentError<void>, fw::OutOfBoundsError<void>,
              fw::ForeignOutOfBoundsError<void>, fw::ForeignRuntimeError<void>, fw::RangeError<void>,
              cc::ConnectivityError<void>, fw::IoError<void>, fw::NotSupportedError<void>,
              fw::NullPointerError<void>, fw::SecurityError<void>, fw::TimeoutError<void>,
              cc::Busy<void>, cc::Fail<void>, cc::NotFound<void>, cc::OutOfResources<void>,
              cc::ServerDisconnected<void>, cc::TryAgain<void>>;
constexpr size_t kRows = Registered::kCount;

template <class T>
constexpr std::string_view OwnName() {
  constexpr std::string_view types = T::kTypes;
  // Example: types "a.B,a.A" gives "a.B"; with no comma, find returns npos and substr keeps the
  // whole string.
  return types.substr(0, types.find(','));
}

// A types string is the own name, then the parent's types string.
template <class T>
constexpr bool LineageFollowsParent() {
  using P = ErrorParent<T>;
  constexpr std::string_view types = T::kTypes;
  if constexpr (std::is_same_v<P, fw::BaseError<void>>) {
    // A direct child of the root lists only itself, so no comma may appear.
    return types.find(',') == std::string_view::npos;
  } else {
    // Example: own name "x.B" with parent types "x.A" requires exactly "x.B,x.A"; the size test
    // keeps the index in range.
    return types.size() > OwnName<T>().size() && types[OwnName<T>().size()] == ',' &&
           types.substr(OwnName<T>().size() + 1) == P::kTypes;
  }
}

template <class... T>
constexpr bool AllLineagesFollowParents(ErrorList<T...>) {
  return (LineageFollowsParent<T>() && ...);
}
// The build fails if any registered class breaks the lineage rule.
static_assert(AllLineagesFollowParents(Registered{}));

template <class... T>
constexpr std::array<uint32_t, sizeof...(T)> IndexRows(ErrorList<T...>) {
  // Rows are hashes of own names only, so the search can match a class by the first name of an
  // error's types.
  return {abi::Fnv1a32(OwnName<T>())...};
}

// The casts to uint16_t keep only the low 16 bits of each length.
template <class T>
constexpr ErrorDescription DescriptionOf() {
  // kTypes views a string literal, so the text is followed by its terminating zero.
  return ErrorDescription{T::kTypes.data(), static_cast<uint16_t>(T::kTypes.size()),
                          static_cast<uint16_t>(OwnName<T>().size()), 0};
}

template <class... T>
constexpr std::array<ErrorDescription, sizeof...(T)> DescriptionRows(ErrorList<T...>) {
  return {DescriptionOf<T>()...};
}

template <class... T>
constexpr std::array<ErrorHandler, sizeof...(T)> HandlerRows(ErrorList<T...>) {
  // Each handler is ThrowAs instantiated for its row's class, so calling it throws that class
  // around the error.
  return {&ThrowAs<T>...};
}

}  // namespace

// The three tables, row k of each describing the same class.
OZMI_LINKER_SECTION(".ozmi_GetErrorIndex")
const std::array<uint32_t, kRows> kErrorIndex = IndexRows(Registered{});
OZMI_LINKER_SECTION(".ozmi_GetErrDesc")
const std::array<ErrorDescription, kRows> kErrorDescriptions = DescriptionRows(Registered{});
OZMI_LINKER_SECTION(".ozmi_GetErrHandlers")
const std::array<ErrorHandler, kRows> kErrorHandlers = HandlerRows(Registered{});

// The list has 25 rows, with 4-byte hashes, 16-byte descriptions and 8-byte handlers, so the check
// fails the build if the list or a row layout changes.
static_assert(sizeof(kErrorIndex) == 100 && sizeof(kErrorDescriptions) == 400 &&
              sizeof(kErrorHandlers) == 200);

std::span<const uint32_t> ErrorIndexRows() { return kErrorIndex; }
std::span<const ErrorDescription> ErrorDescriptionRows() { return kErrorDescriptions; }
std::span<const ErrorHandler> ErrorHandlerRows() { return kErrorHandlers; }

}  // namespace ozmi::detail
