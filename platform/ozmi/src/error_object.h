// Error objects of the stand-in (IError: getTypes slot 3, getMessage slot 4) and the
// lineages of the errors it makes itself.
#pragma once

#include <string>
#include <string_view>

#include "object_core.h"

namespace ozmi_stand_in {

namespace lineage {
inline constexpr std::string_view kAbiBreak = "com.tarsil.ozmi.AbiBreakError";
inline constexpr std::string_view kInvalidArgument = "com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kNullPointer =
    "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kOutOfBounds =
    "com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kRange = "com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kOutOfMemory = "com.tarsil.ozmi.OutOfMemoryError";
inline constexpr std::string_view kMalformedError = "com.tarsil.ozmi.MalformedErrorError";
inline constexpr std::string_view kNoSuchComponent = "com.tarsil.ozmi.NoSuchComponentError";
}  // namespace lineage

struct ErrorObject : ObjectCore {
  ErrorObject(std::string_view t, std::string_view m);
  std::string types;
  std::string message;
};

// A new error object with one reference for the caller; its interface pointer.
void* NewError(std::string_view types, std::string_view message);

// The error object behind a pointer, or null when it is not a live error of the stand-in.
// Needs the state mutex.
const ErrorObject* FindErrorLocked(const void* pointer);

}  // namespace ozmi_stand_in
