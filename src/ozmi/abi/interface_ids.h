// Full names and type hashes of the framework interfaces, as the type library records them.
#pragma once

#include <cstdint>
#include <string_view>

namespace ozmi::abi {

struct InterfaceId {
  std::string_view name;
  uint32_t hash;
};

inline constexpr InterfaceId kIStandard{"com.tarsil.ozmi.IStandard", 0xb9e8c75c};
inline constexpr InterfaceId kIError{"com.tarsil.ozmi.IError", 0x6813ccad};
inline constexpr InterfaceId kIProcess{"com.tarsil.ozmi.IProcess", 0xa27169e6};
inline constexpr InterfaceId kILogger{"com.tarsil.ozmi.ILogger", 0xd5dfbba4};
inline constexpr InterfaceId kIDefaultLoggerConfigurator{"com.tarsil.ozmi.IDefaultLoggerConfigurator",
                                                         0xdcfe5dc9};
inline constexpr InterfaceId kISubscription{"com.tarsil.ozmi.ISubscription", 0xb65bca57};

// 32-bit FNV-1a: the registry's index hash of an error's own full name.
constexpr uint32_t Fnv1a32(std::string_view bytes) {
  uint32_t h = 0x811c9dc5u;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x01000193u;
  }
  return h;
}

}  // namespace ozmi::abi
