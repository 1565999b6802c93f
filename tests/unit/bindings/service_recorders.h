// Service-side objects built on the implementation cores that record every member call as
// "member(arguments)" and answer with canned values (or throw, when told to).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../listeners/fake_service_object.h"
#include "connectivity_controller/errors.h"
#include "connectivity_controller/interfaces.h"
#include "connectivity_controller/service_cores.h"

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using ozmi::BasePtr;
using ozmi::String;
using ozmi::StringView;
using ozmi::View;
using ozmi::detail::ozmi_base::Base;
using ozmi::detail::ozmi_base::Core;
using ozmi::detail::ozmi_base::MakeImplementation;

namespace recorders {

// One line per member call, in call order.
inline std::vector<std::string> gLog;
// Members throw Fail "refused" after recording.
inline bool gFail = false;
// What interface results point at.
inline FakeServiceObject gResult{"R"};

// The Show overloads give each argument type its log text. String views are logged in double
// quotes, so a view of abc logs as "abc".
inline std::string Show(StringView s) { return "\"" + std::string(s) + "\""; }
// An owning pointer or a view: the label of the fake it points at.
template <class J, class Policy>
std::string Show(const ozmi::detail::BasePtr<J, Policy>& p) {
  return LabelOf(p.get());
}
template <class E>
  requires cc::Enumeration<E> std::string Show(const E& e) { return e.value.str(); }
inline std::string Show(cc::RealTimeDuration d) {
  // Logs seconds, then nanoseconds, so {5, 250} becomes "5s 250ns".
  return std::to_string(d.time.seconds) + "s " + std::to_string(d.time.nanoseconds) + "ns";
}
inline std::string Show(bool b) { return b ? "true" : "false"; }
inline std::string Show(int32_t v) { return std::to_string(v); }
inline std::string Show(const cc::MacAddress& m) {
  // Six bytes as two uppercase hex digits each with five colons make 17 characters; the 18th is
  // snprintf's terminator.
  char text[18];
  // The canned address logs as 01:02:03:0A:0B:0C.
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m.bytes[0], m.bytes[1],
                m.bytes[2], m.bytes[3], m.bytes[4], m.bytes[5]);
  return text;
}
// Owning strings go through the view overload, so both log identically in quotes.
inline std::string Show(const String& s) { return Show(StringView(s)); }
// Instants use the same format as durations, so the canned instant logs "12s 34ns".
inline std::string Show(const cc::RealTimeInstant& t) {
  return std::to_string(t.time.seconds) + "s " + std::to_string(t.time.nanoseconds) + "ns";
}
template <class T>
std::string Show(const cc::Array<T>& all) {
  std::string text;
  // Elements are joined by single spaces inside brackets, and an empty array logs as "[]".
  for (const T& e : all) text += (text.empty() ? "" : " ") + Show(e);
  return "[" + text + "]";
}

// Picks the answer by return type at compile time. The final branch treats every remaining type as
// an interface pointer, so a new value type needs its own branch placed before it.
template <class R>
R Canned() {
  if constexpr (std::is_same_v<R, String>) {
    return "text";
  } else if constexpr (cc::Enumeration<R>) {
    // Canned enumerations are built from the value text "Canned", which is also what Show logs for
    // them.
    return R("Canned");
  } else if constexpr (std::is_same_v<R, cc::CapabilityArray>) {
    cc::CapabilityArray all;
    // The canned capability list holds the single entry AUDIO_SINK.
    const cc::Capability one[] = {cc::Capability::AUDIO_SINK};
    all.insert(all.end(), std::begin(one), std::end(one));
    return all;
  } else if constexpr (std::is_same_v<R, cc::AccessoryArray>) {
    cc::AccessoryArray all;
    // The single accessory is built from a view of the shared fake, the same object that interface
    // results point at.
    const BasePtr<cc::IAccessory> one[] = {
        View<cc::IAccessory>::Adopt(static_cast<cc::IAccessory*>(gResult.face()))};
    all.insert(all.end(), std::begin(one), std::end(one));
    return all;
  } else if constexpr (std::is_same_v<R, cc::RealTimeInstant>) {
    // 12 seconds and 34 nanoseconds.
    return {{12, 34}};
  } else if constexpr (std::is_same_v<R, bool>) {
    return true;
  } else if constexpr (std::is_same_v<R, int32_t>) {
    return -7;
  } else if constexpr (std::is_same_v<R, cc::MacAddress>) {
    // Bytes 01 02 03 0A 0B 0C in order.
    return {{0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C}};
  } else {
    using J = std::remove_pointer_t<decltype(std::declval<R>().get())>;
    return BasePtr<J>(View<J>::Adopt(static_cast<J*>(gResult.face())));
  }
}

// Records "member(arguments)", then answers.
template <class R = void, class... A>
R Rec(const char* member, const A&... args) {
  std::string line;
  ((line += (line.empty() ? "" : ", ") + Show(args)), ...);
  // The line is logged before the failure check, so refused calls still appear in the log in call
  // order.
  gLog.push_back(std::string(member) + "(" + line + ")");
  // While gFail is set, every member throws, void ones included, after recording.
  if (gFail) throw cc::_ozmi_::Fail<void>(StringView("refused"));
  // Void members return nothing; all others return the canned value for their type.
  if constexpr (!std::is_void_v<R>) return Canned<R>();
}

using Accessory = View<cc::IAccessory>;
using Subscription = BasePtr<ozmi::ISubscription>;

// Each recorder derives from the core of one interface with itself as the first template argument.
// Every member body is a single Rec call named after the member.
class ManagerRec : public Base<Core<ManagerRec, cc::IConnectivityManager>> {
 public:
  BasePtr<cc::IConnectivityController> getConnectivityController() {
    return Rec<BasePtr<cc::IConnectivityController>>("getConnectivityController");
  }
};

// Getters log no arguments, and the three accessory queries log the filter's label.
class ControllerRec : public Base<Core<ControllerRec, cc::IConnectivityController>> {
 public:
  BasePtr<cc::IProjectionController> getProjectionController() {
    return Rec<BasePtr<cc::IProjectionController>>("getProjectionController");
  }
  BasePtr<cc::IDiscoveryController> makeDiscoveryController() {
    return Rec<BasePtr<cc::IDiscoveryController>>("makeDiscoveryController");
  }
  BasePtr<cc::IProtocolController> getProtocolController() {
    return Rec<BasePtr<cc::IProtocolController>>("getProtocolController");
  }
  BasePtr<cc::IAutoPairController> getAutoPairController() {
    return Rec<BasePtr<cc::IAutoPairController>>("getAutoPairController");
  }
  BasePtr<cc::IMonitor> getMonitor() { return Rec<BasePtr<cc::IMonitor>>("getMonitor"); }
  BasePtr<cc::IConnectionController> getConnectionController() {
    return Rec<BasePtr<cc::IConnectionController>>("getConnectionController");
  }
  BasePtr<cc::IVisibilityController> getVisibilityController() {
    return Rec<BasePtr<cc::IVisibilityController>>("getVisibilityController");
  }
  BasePtr<cc::IRemoteController> getRemoteControlController() {
    return Rec<BasePtr<cc::IRemoteController>>("getRemoteControlController");
  }
  BasePtr<cc::IAssociationController> getAssociationController() {
    return Rec<BasePtr<cc::IAssociationController>>("getAssociationController");
  }
  BasePtr<cc::IAccessoryFilterBuilder> makeAccessoryFilterBuilder() {
    return Rec<BasePtr<cc::IAccessoryFilterBuilder>>("makeAccessoryFilterBuilder");
  }
  cc::AccessoryArray getConnectedAccessories(View<cc::IAccessoryFilter> filter) {
    return Rec<cc::AccessoryArray>("getConnectedAccessories", filter);
  }
  cc::AccessoryArray getAssociatedAccessories(View<cc::IAccessoryFilter> filter) {
    return Rec<cc::AccessoryArray>("getAssociatedAccessories", filter);
  }
  cc::AccessoryArray getDiscoveredAccessories(View<cc::IAccessoryFilter> filter) {
    return Rec<cc::AccessoryArray>("getDiscoveredAccessories", filter);
  }
  // The address is logged in the colon-separated hex form.
  BasePtr<cc::IAccessory> getAccessoryByAddress(const cc::MacAddress& address) {
    return Rec<BasePtr<cc::IAccessory>>("getAccessoryByAddress", address);
  }
  // The identity is logged in quotes.
  BasePtr<cc::IAccessory> getAccessoryByIdentity(StringView identity) {
    return Rec<BasePtr<cc::IAccessory>>("getAccessoryByIdentity", identity);
  }
  // The subscription returned is also the "R" fake.
  Subscription addErrorListener(View<cc::IErrorListener> listener) {
    return Rec<Subscription>("addErrorListener", listener);
  }
};

// Each registration logs the listener's label and answers with the "R" fake as the subscription.
class MonitorRec : public Base<Core<MonitorRec, cc::IMonitor>> {
 public:
  Subscription addAccessoryInformationListener(View<cc::IAccessoryInformationListener> l) {
    return Rec<Subscription>("addAccessoryInformationListener", l);
  }
  Subscription addConnectionStateListener(View<cc::IConnectionStateListener> l) {
    return Rec<Subscription>("addConnectionStateListener", l);
  }
  Subscription addAssociationStateListener(View<cc::IAssociationStateListener> l) {
    return Rec<Subscription>("addAssociationStateListener", l);
  }
  Subscription addCapabilityStateListener(View<cc::ICapabilityStateListener> l) {
    return Rec<Subscription>("addCapabilityStateListener", l);
  }
  Subscription addCapabilitySupportedListener(View<cc::ICapabilitySupportedListener> l) {
    return Rec<Subscription>("addCapabilitySupportedListener", l);
  }
  Subscription addConnectionListListener(View<cc::IConnectedListListener> l) {
    return Rec<Subscription>("addConnectionListListener", l);
  }
};

class SubscriptionRec : public Base<Core<SubscriptionRec, ozmi::ISubscription>> {
 public:
  // Void, so it only logs, or logs and throws while gFail is set.
  void unsubscribe() { Rec("unsubscribe"); }
};

class DiscoveryRec : public Base<Core<DiscoveryRec, cc::IDiscoveryController>> {
 public:
  BasePtr<cc::IDiscoverySettingsBuilder> makeSettingsBuilder() {
    return Rec<BasePtr<cc::IDiscoverySettingsBuilder>>("makeSettingsBuilder");
  }
  void start(View<cc::IDiscoverySettings> settings, View<cc::IDiscoveryListener> listener) {
    // Settings are logged before the listener, matching the parameter order.
    Rec("start", settings, listener);
  }
  void stop() { Rec("stop"); }
};

// Setters answer with the "R" fake rather than this recorder, so a chained call continues on the
// fake and not on this builder.
class DiscoveryBuilderRec : public Base<Core<DiscoveryBuilderRec, cc::IDiscoverySettingsBuilder>> {
 public:
  using Self = BasePtr<cc::IDiscoverySettingsBuilder>;
  Self addProtocol(const cc::Protocol& p) { return Rec<Self>("addProtocol", p); }
  // The duration is logged as seconds and nanoseconds.
  Self duration(cc::RealTimeDuration d) { return Rec<Self>("duration", d); }
  Self addAccessoryCategory(const cc::AccessoryCategory& c) {
    return Rec<Self>("addAccessoryCategory", c);
  }
  BasePtr<cc::IDiscoverySettings> build() { return Rec<BasePtr<cc::IDiscoverySettings>>("build"); }
};

// The visibility state is answered with the "R" fake like every other interface result.
class VisibilityRec : public Base<Core<VisibilityRec, cc::IVisibilityController>> {
 public:
  BasePtr<cc::IVisibilitySettingsBuilder> makeVisibilitySettingsBuilder() {
    return Rec<BasePtr<cc::IVisibilitySettingsBuilder>>("makeVisibilitySettingsBuilder");
  }
  Subscription addStateListener(View<cc::IVisibilityListener> l) {
    return Rec<Subscription>("addStateListener", l);
  }
  void start(View<cc::IVisibilitySettings> settings) { Rec("start", settings); }
  void stop() { Rec("stop"); }
  BasePtr<cc::IVisibilityState> getState() {
    return Rec<BasePtr<cc::IVisibilityState>>("getState");
  }
};

// The two flags log as true or false.
class VisibilityBuilderRec
    : public Base<Core<VisibilityBuilderRec, cc::IVisibilitySettingsBuilder>> {
 public:
  using Self = BasePtr<cc::IVisibilitySettingsBuilder>;
  Self addProtocol(const cc::Protocol& p) { return Rec<Self>("addProtocol", p); }
  Self discoverable(bool b) { return Rec<Self>("discoverable", b); }
  Self connectable(bool b) { return Rec<Self>("connectable", b); }
  Self duration(cc::RealTimeDuration d) { return Rec<Self>("duration", d); }
  BasePtr<cc::IVisibilitySettings> build() {
    return Rec<BasePtr<cc::IVisibilitySettings>>("build");
  }
};

// All three queries answer true.
class VisibilityStateRec : public Base<Core<VisibilityStateRec, cc::IVisibilityState>> {
 public:
  bool isConnectable() { return Rec<bool>("isConnectable"); }
  bool isDiscoverable() { return Rec<bool>("isDiscoverable"); }
  bool isStarted() { return Rec<bool>("isStarted"); }
};

// start logs only the settings; listeners are registered separately through addListener.
class AutoPairRec : public Base<Core<AutoPairRec, cc::IAutoPairController>> {
 public:
  BasePtr<cc::IAutoPairSettingsBuilder> makeSettingsBuilder() {
    return Rec<BasePtr<cc::IAutoPairSettingsBuilder>>("makeSettingsBuilder");
  }
  Subscription addListener(View<cc::IAutoPairListener> l) {
    return Rec<Subscription>("addListener", l);
  }
  void start(View<cc::IAutoPairSettings> settings) { Rec("start", settings); }
  void stop() { Rec("stop"); }
};

// Setters answer with the "R" fake, as in the other builders.
class AutoPairBuilderRec : public Base<Core<AutoPairBuilderRec, cc::IAutoPairSettingsBuilder>> {
 public:
  using Self = BasePtr<cc::IAutoPairSettingsBuilder>;
  Self addProtocol(const cc::Protocol& p) { return Rec<Self>("addProtocol", p); }
  Self addAccessoryCategory(const cc::AccessoryCategory& c) {
    return Rec<Self>("addAccessoryCategory", c);
  }
  Self duration(cc::RealTimeDuration d) { return Rec<Self>("duration", d); }
  BasePtr<cc::IAutoPairSettings> build() { return Rec<BasePtr<cc::IAutoPairSettings>>("build"); }
};

class AssociationRec : public Base<Core<AssociationRec, cc::IAssociationController>> {
 public:
  BasePtr<cc::IBluetoothPairingController> getBluetoothPairingController() {
    return Rec<BasePtr<cc::IBluetoothPairingController>>("getBluetoothPairingController");
  }
  // Answers true.
  bool isAssociationInProgress() { return Rec<bool>("isAssociationInProgress"); }
};

// Accessory arguments are views and log by the label of the fake they point at.
class PairingRec : public Base<Core<PairingRec, cc::IBluetoothPairingController>> {
 public:
  Subscription addRequestListener(View<cc::IBluetoothPairingListener> l) {
    return Rec<Subscription>("addRequestListener", l);
  }
  BasePtr<cc::IBluetoothPairingResponseBuilder> makeResponseBuilder() {
    return Rec<BasePtr<cc::IBluetoothPairingResponseBuilder>>("makeResponseBuilder");
  }
  // Logs the accessory label, then the response label.
  void sendResponse(Accessory a, View<cc::IBluetoothPairingResponse> r) {
    Rec("sendResponse", a, r);
  }
  void start(Accessory a) { Rec("start", a); }
  void stop(Accessory a) { Rec("stop", a); }
  void unpair(Accessory a) { Rec("unpair", a); }
};

class ConnectionRec : public Base<Core<ConnectionRec, cc::IConnectionController>> {
 public:
  void connect(Accessory a) { Rec("connect", a); }
  void disconnect(Accessory a) { Rec("disconnect", a); }
  // Logs the protocol's value text, then the count.
  void setMaximumConnections(const cc::Protocol& p, int32_t max) {
    Rec("setMaximumConnections", p, max);
  }
  int32_t getMaximumConnections(const cc::Protocol& p) {
    // Answers -7.
    return Rec<int32_t>("getMaximumConnections", p);
  }
};

// The accessory is logged by label, and the controller returned is the "R" fake.
class RemoteRec : public Base<Core<RemoteRec, cc::IRemoteController>> {
 public:
  BasePtr<cc::IRemoteDfuController> getRemoteDfuController(Accessory a) {
    return Rec<BasePtr<cc::IRemoteDfuController>>("getRemoteDfuController", a);
  }
};

class ConnectionInfoRec : public Base<Core<ConnectionInfoRec, cc::IConnectionStateInformation>> {
 public:
  // Answers the enumeration value "Canned".
  cc::DisconnectionReason getDisconnectionReason() {
    return Rec<cc::DisconnectionReason>("getDisconnectionReason");
  }
};

// Implements IAccessory3, so it carries the members of all three accessory interfaces. Strings
// answer "text", integers -7, dates 12s 34ns, and arrays one element each.
class AccessoryRec : public Base<Core<AccessoryRec, cc::IAccessory3>> {
 public:
  String getName() { return Rec<String>("getName"); }
  String getIdentity() { return Rec<String>("getIdentity"); }
  cc::AccessoryCategory getCategory() { return Rec<cc::AccessoryCategory>("getCategory"); }
  cc::CapabilityArray getCapabilities() { return Rec<cc::CapabilityArray>("getCapabilities"); }
  cc::Protocol getProtocol() { return Rec<cc::Protocol>("getProtocol"); }
  cc::AccessoryArray getAliases() { return Rec<cc::AccessoryArray>("getAliases"); }
  String getSerialNumber() { return Rec<String>("getSerialNumber"); }
  String getFirmwareVersion() { return Rec<String>("getFirmwareVersion"); }
  int32_t getVendorId() { return Rec<int32_t>("getVendorId"); }
  int32_t getProductId() { return Rec<int32_t>("getProductId"); }
  String getSkuId() { return Rec<String>("getSkuId"); }
  // Answers -7, like every integer member.
  int32_t getBatteryLevelInPercent() { return Rec<int32_t>("getBatteryLevelInPercent"); }
  BasePtr<cc::IBluetoothInformation> getBluetoothInformation() {
    return Rec<BasePtr<cc::IBluetoothInformation>>("getBluetoothInformation");
  }
  BasePtr<cc::IUsbInformation> getUsbInformation() {
    return Rec<BasePtr<cc::IUsbInformation>>("getUsbInformation");
  }
  bool isConnected() { return Rec<bool>("isConnected"); }
  bool isAssociated() { return Rec<bool>("isAssociated"); }
  cc::CapabilityArray getCapabilitiesConnected() {
    return Rec<cc::CapabilityArray>("getCapabilitiesConnected");
  }
  cc::RealTimeInstant getLastConnectedDate() {
    return Rec<cc::RealTimeInstant>("getLastConnectedDate");
  }
  cc::RealTimeInstant getLastDisconnectedDate() {
    return Rec<cc::RealTimeInstant>("getLastDisconnectedDate");
  }
  cc::RealTimeInstant getLastAssociationDate() {
    return Rec<cc::RealTimeInstant>("getLastAssociationDate");
  }
  String getAvailableFirmwareVersion() { return Rec<String>("getAvailableFirmwareVersion"); }
  BasePtr<cc::IConfigurationEntry> getConfiguration() {
    return Rec<BasePtr<cc::IConfigurationEntry>>("getConfiguration");
  }
};

// Answers the canned address.
class BluetoothInfoRec : public Base<Core<BluetoothInfoRec, cc::IBluetoothInformation>> {
 public:
  cc::MacAddress getMacAddress() { return Rec<cc::MacAddress>("getMacAddress"); }
};

class UsbInfoRec : public Base<Core<UsbInfoRec, cc::IUsbInformation>> {
 public:
  // Answers "text".
  String getUsbSerialNumber() { return Rec<String>("getUsbSerialNumber"); }
};

class ConfigurationRec : public Base<Core<ConfigurationRec, cc::IConfigurationEntry>> {
 public:
  // Answers the "R" fake.
  BasePtr<cc::IFeatureOrvia> getFeatureOrvia() {
    return Rec<BasePtr<cc::IFeatureOrvia>>("getFeatureOrvia");
  }
};

class OrviaRec : public Base<Core<OrviaRec, cc::IFeatureOrvia>> {
 public:
  // All three icon queries answer true.
  bool isIconOrvia() { return Rec<bool>("isIconOrvia"); }
  bool isIconMic() { return Rec<bool>("isIconMic"); }
  bool isIconOrviaMic() { return Rec<bool>("isIconOrviaMic"); }
};

class RequestRec : public Base<Core<RequestRec, cc::IBluetoothPairingRequest>> {
 public:
  String getKey() { return Rec<String>("getKey"); }
  // Answers the enumeration value "Canned".
  cc::BluetoothPairingVariant getVariant() {
    return Rec<cc::BluetoothPairingVariant>("getVariant");
  }
};

class ResponseBuilderRec
    : public Base<Core<ResponseBuilderRec, cc::IBluetoothPairingResponseBuilder>> {
 public:
  using Self = BasePtr<cc::IBluetoothPairingResponseBuilder>;
  // accept logs true or false, and key logs its text in quotes.
  Self accept(bool b) { return Rec<Self>("accept", b); }
  Self key(StringView k) { return Rec<Self>("key", k); }
  Self variant(const cc::BluetoothPairingVariant& v) { return Rec<Self>("variant", v); }
  BasePtr<cc::IBluetoothPairingResponse> build() {
    return Rec<BasePtr<cc::IBluetoothPairingResponse>>("build");
  }
};

// Implements IRemoteDfuController2, so startForcedDfu sits beside the members of the first
// controller.
class DfuRec : public Base<Core<DfuRec, cc::IRemoteDfuController2>> {
 public:
  Subscription addListener(View<cc::IRemoteDfuListener> l) {
    return Rec<Subscription>("addListener", l);
  }
  void start() { Rec("start"); }
  void startForcedDfu() { Rec("startForcedDfu"); }
};

}  // namespace recorders
