// The error registry: three parallel tables, one row per error class the library knows,
// placed in the sections .ozmi_GetErrorIndex, .ozmi_GetErrDesc and .ozmi_GetErrHandlers.
#pragma once

#include <cstdint>
#include <span>

#include "ozmi/abi/library.h"
#include "ozmi/detail/error_throw-impl.h"

namespace ozmi::detail {

std::span<const uint32_t> ErrorIndexRows();
std::span<const ErrorDescription> ErrorDescriptionRows();
std::span<const ErrorHandler> ErrorHandlerRows();

}  // namespace ozmi::detail
