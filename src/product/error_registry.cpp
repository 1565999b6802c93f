// The library's error registry: one row per error class it can throw, the framework's
// and the connectivity service's.
#include "connectivity_controller/errors.h"
#include "ozmi/detail/error_registry.h"
#include "ozmi/detail/linker_section-inl.h"
#include "ozmi/errors.h"

namespace ozmi::detail {
namespace {

namespace fw = iface::com::tarsil::ozmi::_ozmi_;
namespace cc = iface::com::tarsil::vantor::connectivity_controller::_ozmi_;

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
static_assert(AllLineagesFollowParents(Registered{}));

}  // namespace

// The three tables, row k of each describing the same class; each section is 4-aligned,
// so rows that other units would add follow without a gap.
alignas(4) OZMI_LINKER_SECTION(".ozmi_GetErrorIndex")
const std::array<uint32_t, kRows> kErrorIndex = ErrorIndexRowsOf(Registered{});
alignas(4) OZMI_LINKER_SECTION(".ozmi_GetErrDesc")
const std::array<ErrorDescription, kRows> kErrorDescriptions = ErrorDescriptionRowsOf(Registered{});
alignas(4) OZMI_LINKER_SECTION(".ozmi_GetErrHandlers")
const std::array<ErrorHandlerRow, kRows> kErrorHandlers = ErrorHandlerRowsOf(Registered{});

static_assert(sizeof(kErrorIndex) == 100 && sizeof(kErrorDescriptions) == 400 &&
              sizeof(kErrorHandlers) == 200);

std::span<const uint32_t> ErrorIndexRows() { return kErrorIndex; }
std::span<const ErrorDescription> ErrorDescriptionRows() { return kErrorDescriptions; }
std::span<const ErrorHandlerRow> ErrorHandlerRows() { return kErrorHandlers; }

}  // namespace ozmi::detail
