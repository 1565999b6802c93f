// Turns the service's information notifications (battery level, name, available firmware)
// into information texts for the client.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientAccessoryInfoListener
    : public ListenerCore<QuorClientAccessoryInfoListener, cc::IAccessoryInformationListener2>,
      public QuorClientConnDelegateListener {
 public:
  // (key, value) in text order.
  using InfoFields = std::vector<std::pair<std::string, std::string>>;

  // Service threads.
  void onBatteryLevelChanged(ozmi::View<cc::IAccessory> accessory, int32_t level);
  void onAliasAdded(ozmi::View<cc::IAccessory> accessory, ozmi::View<cc::IAccessory> alias);
  void onAliasRemoved(ozmi::View<cc::IAccessory> accessory, ozmi::View<cc::IAccessory> alias);
  void onNameChanged(ozmi::View<cc::IAccessory> accessory, ozmi::StringView name);
  void onFirmwareVersionAvailable(ozmi::View<cc::IAccessory> accessory,
                                  ozmi::StringView firmwareVersion);

  std::string stringifyInfoFields(const InfoFields& fields);
  InfoFields parseInfoFields(const std::string& info);
};

}  // namespace com::tarsil::quor::client::quban
