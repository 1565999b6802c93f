/*
 * Gives the JavaScript module its name and its method table. registerMethods binds each JavaScript
 * method name to a pure virtual member, together with the number of JavaScript arguments it takes,
 * and QuorClientTurboModule supplies the bodies.
 */
#include "turbo-modules/NativeQuorClientTurboModuleCxxSpec.h"

namespace com::tarsil::quor::client {

// The name handed to the base is the module's JavaScript name, "QuorClientTurboModule".
NativeQuorClientTurboModuleCxxSpec::NativeQuorClientTurboModuleCxxSpec() : VantorTurboModule("QuorClientTurboModule") {}

void NativeQuorClientTurboModuleCxxSpec::registerMethods(MethodRegistrar& registrar) {
  using Spec = NativeQuorClientTurboModuleCxxSpec;
  // Each count equals the member's parameter count, for example one for initialize's event
  // function and three for getAccessoryInfo, so a change to a parameter list has to be matched in
  // this count.
  registrar.addMethod("initialize", 1, &Spec::initialize);
  registrar.addMethod("deinitialize", 0, &Spec::deinitialize);
  registrar.addMethod("startAccessoryDiscovery", 3, &Spec::startAccessoryDiscovery);
  registrar.addMethod("cancelAccessoryDiscovery", 1, &Spec::cancelAccessoryDiscovery);
  registrar.addMethod("setLocalDeviceVisibility", 3, &Spec::setLocalDeviceVisibility);
  registrar.addMethod("startAccessoryAutopair", 3, &Spec::startAccessoryAutopair);
  registrar.addMethod("cancelAccessoryAutopair", 1, &Spec::cancelAccessoryAutopair);
  registrar.addMethod("pairAccessory", 1, &Spec::pairAccessory);
  registrar.addMethod("unpairAccessory", 1, &Spec::unpairAccessory);
  registrar.addMethod("connectAccessory", 1, &Spec::connectAccessory);
  registrar.addMethod("disconnectAccessory", 1, &Spec::disconnectAccessory);
  registrar.addMethod("startAccessoryDfu", 2, &Spec::startAccessoryDfu);
  registrar.addMethod("sendAccessoryPairingResponse", 2, &Spec::sendAccessoryPairingResponse);
  registrar.addMethod("getAccessoryList", 1, &Spec::getAccessoryList);
  registrar.addMethod("getAccessoryInfo", 3, &Spec::getAccessoryInfo);
  registrar.addMethod("getAccessoryConfiguration", 1, &Spec::getAccessoryConfiguration);
  registrar.addMethod("getMajorVersion", 0, &Spec::getMajorVersion);
  registrar.addMethod("getMinorVersion", 0, &Spec::getMinorVersion);
  registrar.addMethod("getPatchVersion", 0, &Spec::getPatchVersion);
}

}  // namespace com::tarsil::quor::client
