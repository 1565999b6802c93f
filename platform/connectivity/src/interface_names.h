// Full names and type hashes of the interfaces the service answers for and calls, as the
// type library's definitions give them (a definition without a hash has the 32-bit FNV-1a
// of its full name). Written here on their own, not taken from the product's headers, so
// that a wrong name or hash on either side shows as a failed query.
#pragma once

#include <cstdint>
#include <string_view>

namespace connectivity_sim::ids {

// An interface's full name and type hash. The names are string literals, so the constants can be
// constexpr and live for the whole program.
struct Id {
  std::string_view name;
  uint32_t hash;
};

// 32-bit FNV-1a: start from the offset basis, then for each byte xor it in and multiply by the FNV
// prime, wrapping modulo 2^32 as uint32_t does. The unsigned char cast reads bytes above 0x7F as
// 128 to 255 where char is signed. Being constexpr, it runs at compile time in the initializers
// below.
constexpr uint32_t Fnv1a(std::string_view text) {
  uint32_t h = 0x811c9dc5u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x01000193u;
  }
  return h;
}

// Placed before a literal, adjacent string literal concatenation gives the full name; it is
// undefined below so it does not reach files that include this header.
#define CC "com.tarsil.vantor.connectivity_controller."

// These three use a different prefix, so their names are written out in full.
inline constexpr Id kIStandard{"com.tarsil.ozmi.IStandard", 0xb9e8c75c};
inline constexpr Id kIProcess{"com.tarsil.ozmi.IProcess", 0xa27169e6};
inline constexpr Id kISubscription{"com.tarsil.ozmi.ISubscription", 0xb65bca57};

// Hashes written as literals are used as given; nothing here computes them or checks them against
// Fnv1a.
inline constexpr Id kIAccessory{CC "IAccessory", 0x0198f806};
inline constexpr Id kIAccessory2{CC "IAccessory2", 0xbab75e88};
inline constexpr Id kIAccessory3{CC "IAccessory3", 0xdd43910c};
inline constexpr Id kIAccessoryFilter{CC "IAccessoryFilter", 0x825da294};
inline constexpr Id kIAccessoryInformationListener2{CC "IAccessoryInformationListener2", 0xc6fe9245};
inline constexpr Id kIAssociationController{CC "IAssociationController", 0x6ea516c7};
inline constexpr Id kIAssociationStateInformation{CC "IAssociationStateInformation", 0xdeba3e8a};
inline constexpr Id kIAutoPairController{CC "IAutoPairController", 0xc4df5766};
inline constexpr Id kIAutoPairSettings{CC "IAutoPairSettings", 0xcfc340f4};
inline constexpr Id kIAutoPairSettingsBuilder{CC "IAutoPairSettingsBuilder", 0x44c02c7c};
inline constexpr Id kIBluetoothInformation{CC "IBluetoothInformation", 0x57558a92};
inline constexpr Id kIBluetoothPairingController{CC "IBluetoothPairingController", 0x1abbd2be};
inline constexpr Id kIBluetoothPairingRequest{CC "IBluetoothPairingRequest", 0x6af12564};
inline constexpr Id kIBluetoothPairingResponse{CC "IBluetoothPairingResponse", 0x648a1987};
inline constexpr Id kIBluetoothPairingResponseBuilder{CC "IBluetoothPairingResponseBuilder", 0x6f491733};
inline constexpr Id kIConfigurationEntry{CC "IConfigurationEntry", 0xc023c8f2};
inline constexpr Id kIConnectionController{CC "IConnectionController", 0x4cefd961};
inline constexpr Id kIConnectionStateInformation{CC "IConnectionStateInformation", 0xaaf80ec1};
inline constexpr Id kIConnectivityController{CC "IConnectivityController", 0xc158be81};
inline constexpr Id kIConnectivityManager{CC "IConnectivityManager", 0x4fc88bc1};
inline constexpr Id kIDiscoveryController{CC "IDiscoveryController", 0x2efe6f18};
inline constexpr Id kIDiscoverySettings{CC "IDiscoverySettings", 0x946a9c0b};
inline constexpr Id kIDiscoverySettingsBuilder{CC "IDiscoverySettingsBuilder", 0x6232710b};
inline constexpr Id kIFeatureOrvia{CC "IFeatureOrvia", 0xbb42b170};
inline constexpr Id kIMonitor{CC "IMonitor", 0xaa28c5ec};
inline constexpr Id kIRemoteController{CC "IRemoteController", 0xd80c6c62};
inline constexpr Id kIRemoteDfuController{CC "IRemoteDfuController", 0xc1d23e44};
inline constexpr Id kIRemoteDfuController2{CC "IRemoteDfuController2", 0x85970361};
// The hash is computed from the full concatenated name, prefix included, the same text the name
// field holds.
inline constexpr Id kIUsbInformation{CC "IUsbInformation", Fnv1a(CC "IUsbInformation")};
inline constexpr Id kIVisibilityController{CC "IVisibilityController", 0xfc126fca};
inline constexpr Id kIVisibilitySettings{CC "IVisibilitySettings", 0x4131eacb};
inline constexpr Id kIVisibilitySettingsBuilder{CC "IVisibilitySettingsBuilder", 0x10710be0};
inline constexpr Id kIVisibilityState{CC "IVisibilityState", Fnv1a(CC "IVisibilityState")};

#undef CC

}  // namespace connectivity_sim::ids
