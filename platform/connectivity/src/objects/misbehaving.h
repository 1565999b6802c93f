// Forwarding objects: a hand-built method table whose entries call the same entry of an
// object of the service, except when an abnormal answer is pending for the method
// (Service::TakeAbnormal): then the entry answers as a careless service would. The
// registered component is always one (so its references can be counted); accessories and
// connectivity controllers are wrapped when handed out while an abnormal answer is pending
// for their interface. In the strict forms every accessory, Bluetooth information and Orvia
// feature is wrapped: its one-word answers carry noise in the bits that do not count, and a
// flags-2 query answers with a new reference.
#pragma once

#include <cstdint>
#include <string>

#include "object_base.h"

namespace connectivity_sim {

// level: 1, 2 or 3 (the IAccessory, IAccessory2 or IAccessory3 table).
BasePtr<cc::IAccessory> MisbehavingAccessory(BasePtr<cc::IAccessory> inner, std::string identity, int level);
BasePtr<cc::IBluetoothInformation> NoisyBluetoothInformation(BasePtr<cc::IBluetoothInformation> inner,
                                                              std::string identity);
BasePtr<cc::IFeatureOrvia> NoisyFeatureOrvia(BasePtr<cc::IFeatureOrvia> inner, std::string identity);
BasePtr<cc::IConnectivityController> MisbehavingController(BasePtr<cc::IConnectivityController> inner);

// The component around `inner`: with `manager`, the IConnectivityManager table; otherwise
// only the IStandard entries. One reference for the caller.
void* NewForwardingComponent(BasePtr<IStandard> inner, bool manager);
uint64_t ForwardingReferences(void* face);

}  // namespace connectivity_sim
