// The framework interfaces the stand-in's objects answer for, by full name and type hash,
// and the index hash of the error registry. Stated here on the framework's side: a library
// that names an interface or hashes a row differently is not answered.
#pragma once

#include <cstdint>
#include <string_view>

namespace ozmi_stand_in {

struct InterfaceName {
  std::string_view name;
  uint32_t hash;
};

inline constexpr InterfaceName kStandard{"com.tarsil.ozmi.IStandard", 0xb9e8c75c};
inline constexpr InterfaceName kError{"com.tarsil.ozmi.IError", 0x6813ccad};
inline constexpr InterfaceName kProcess{"com.tarsil.ozmi.IProcess", 0xa27169e6};
inline constexpr InterfaceName kLogger{"com.tarsil.ozmi.ILogger", 0xd5dfbba4};
inline constexpr InterfaceName kLoggerConfigurator{"com.tarsil.ozmi.IDefaultLoggerConfigurator", 0xdcfe5dc9};

// Slot of IError::getTypes, which the error search reads.
inline constexpr size_t kErrorGetTypesSlot = 3;

// The index word of a registry row: 32-bit FNV-1a (basis 0x811c9dc5, prime 0x01000193)
// over the bytes of the error's own full name.
constexpr uint32_t RegistryNameHash(std::string_view name) {
  uint32_t hash = 0x811c9dc5u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x01000193u;
  return hash;
}
static_assert(RegistryNameHash("") == 0x811c9dc5u && RegistryNameHash("a") == 0xe40c292cu);

}  // namespace ozmi_stand_in
