// The framework's interface names and type hashes and the registry's index hash, written
// down for the tests apart from the library's headers: a test that took them from the
// library would pass with a wrong value.
#pragma once

#include <cstdint>
#include <string_view>

namespace framework_names {

struct Interface {
  std::string_view name;
  uint32_t hash;
};

inline constexpr Interface kIStandard{"com.tarsil.ozmi.IStandard", 0xb9e8c75c};
inline constexpr Interface kIProcess{"com.tarsil.ozmi.IProcess", 0xa27169e6};
inline constexpr Interface kILogger{"com.tarsil.ozmi.ILogger", 0xd5dfbba4};
inline constexpr Interface kIDefaultLoggerConfigurator{"com.tarsil.ozmi.IDefaultLoggerConfigurator", 0xdcfe5dc9};
// The framework never asks for IError; this is the hash the type library records for it.
inline constexpr Interface kIError{"com.tarsil.ozmi.IError", 0x6813ccad};

// 32-bit FNV-1a of the bytes: offset basis 0x811c9dc5, prime 0x01000193.
constexpr uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}
static_assert(Fnv1a("") == 0x811c9dc5u && Fnv1a("a") == 0xe40c292cu && Fnv1a("foobar") == 0xbf9cf968u);

}  // namespace framework_names
