// Error lineages the service answers with: its own error types and the framework's, each
// most derived first, as the type library defines them.
#pragma once

#include <string_view>

#define CC_ERROR(name) "com.tarsil.vantor.connectivity_controller." name
#define CC_PARENT "," CC_ERROR("ConnectivityError")

namespace connectivity_sim::lineage {

inline constexpr std::string_view kConnectivityError = CC_ERROR("ConnectivityError");
inline constexpr std::string_view kBusy = CC_ERROR("Busy") CC_PARENT;
inline constexpr std::string_view kFail = CC_ERROR("Fail") CC_PARENT;
inline constexpr std::string_view kNotFound = CC_ERROR("NotFound") CC_PARENT;
inline constexpr std::string_view kOutOfResources = CC_ERROR("OutOfResources") CC_PARENT;
inline constexpr std::string_view kServerDisconnected = CC_ERROR("ServerDisconnected") CC_PARENT;
inline constexpr std::string_view kTryAgain = CC_ERROR("TryAgain") CC_PARENT;

inline constexpr std::string_view kInvalidArgument = "com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kNullPointer =
    "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError";
inline constexpr std::string_view kNotSupported = "com.tarsil.ozmi.NotSupportedError";

}  // namespace connectivity_sim::lineage

#undef CC_PARENT
#undef CC_ERROR
