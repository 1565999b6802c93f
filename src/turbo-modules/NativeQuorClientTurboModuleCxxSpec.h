// The method table of the JavaScript module "QuorClientTurboModule": 19 methods with their
// argument counts and native parameter types. QuorClientTurboModule implements them.
#pragma once

#include <string>
#include <vector>

#include "turbomodule/VantorTurboModule.h"

namespace com::tarsil::quor::client {

using com::tarsil::vantor::turbomodule::Callback;
using com::tarsil::vantor::turbomodule::JSObject;
using com::tarsil::vantor::turbomodule::MethodRegistrar;
using com::tarsil::vantor::turbomodule::Promise;

// Abstract base that holds the module's JavaScript interface. Each pure virtual here is one
// JavaScript method, bound by name in registerMethods, so its parameter types are what the
// JavaScript arguments arrive as.
class NativeQuorClientTurboModuleCxxSpec : public com::tarsil::vantor::turbomodule::VantorTurboModule {
 public:
  NativeQuorClientTurboModuleCxxSpec();
  ~NativeQuorClientTurboModuleCxxSpec() override = default;

  // One method per row, in table order; each call reaches the override.
  void registerMethods(MethodRegistrar& registrar) override;

  // Synchronous: it returns the client's status as a plain int rather than a Promise, and it takes
  // the JavaScript function that later receives events.
  virtual int initialize(Callback eventCallback) = 0;
  // Every method from here down to getAccessoryConfiguration answers JavaScript with a Promise.
  virtual Promise deinitialize() = 0;
  virtual Promise startAccessoryDiscovery(std::string protocol, std::string category, int duration) = 0;
  virtual Promise cancelAccessoryDiscovery(std::string protocol) = 0;
  virtual Promise setLocalDeviceVisibility(std::string protocol, int mode, int duration) = 0;
  virtual Promise startAccessoryAutopair(std::string protocol, std::string category, int duration) = 0;
  virtual Promise cancelAccessoryAutopair(std::string protocol) = 0;
  virtual Promise pairAccessory(std::string accessory) = 0;
  virtual Promise unpairAccessory(std::string accessory) = 0;
  virtual Promise connectAccessory(std::string accessory) = 0;
  virtual Promise disconnectAccessory(std::string accessory) = 0;
  virtual Promise startAccessoryDfu(std::string accessory, std::string dfuMode) = 0;
  // response arrives as a JavaScript object, not as text.
  virtual Promise sendAccessoryPairingResponse(std::string accessory, JSObject response) = 0;
  virtual Promise getAccessoryList(std::string listType) = 0;
  virtual Promise getAccessoryInfo(std::string accessory, bool needExtraInfo, std::vector<std::string> keys) = 0;
  virtual Promise getAccessoryConfiguration(std::string accessory) = 0;
  // The three version getters return plain ints synchronously; the module's values make 2.1.0.
  virtual int getMajorVersion() = 0;
  virtual int getMinorVersion() = 0;
  virtual int getPatchVersion() = 0;
};

}  // namespace com::tarsil::quor::client
