// Accessory information updates: the information listener's notifications and texts, and
// the client's update notification. Not built yet: notifications are not forwarded.
#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

void QuorClientConnControl::onAccessoryInfoUpdate(const ozmi::BasePtr<cc::IAccessory>& /*accessory*/,
                                                  const std::string& /*info*/) {
  // not built yet
}

void QuorClientAccessoryInfoListener::onBatteryLevelChanged(ozmi::View<cc::IAccessory> /*accessory*/,
                                                            int32_t /*level*/) {
  // not built yet
}

void QuorClientAccessoryInfoListener::onAliasAdded(ozmi::View<cc::IAccessory> /*accessory*/,
                                                   ozmi::View<cc::IAccessory> /*alias*/) {}

void QuorClientAccessoryInfoListener::onAliasRemoved(ozmi::View<cc::IAccessory> /*accessory*/,
                                                     ozmi::View<cc::IAccessory> /*alias*/) {}

void QuorClientAccessoryInfoListener::onNameChanged(ozmi::View<cc::IAccessory> /*accessory*/,
                                                    ozmi::StringView /*name*/) {
  // not built yet
}

void QuorClientAccessoryInfoListener::onFirmwareVersionAvailable(
    ozmi::View<cc::IAccessory> /*accessory*/, ozmi::StringView /*firmwareVersion*/) {
  // not built yet
}

}  // namespace com::tarsil::quor::client::quban
