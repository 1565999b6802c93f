// The service's controller objects, settings builders, settings, subscriptions, pairing
// objects and the component. Each method journals its call, then asks the service.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "faces.h"
#include "lineages.h"
#include "misbehaving.h"
#include "object_base.h"

namespace connectivity_sim {
namespace {

using ISubscription = ozmi::iface::com::tarsil::ozmi::ISubscription;

// Shorthand for the one service every object here journals to and asks.
Service& S() { return Service::Get(); }

std::string Quoted(StringView v) { return "\"" + Text(v) + "\""; }
std::string Word(bool b) { return b ? "true" : "false"; }
// Journal form of a duration as seconds and nanoseconds. For example, 5 s 250 ms gives "{5,
// 250000000}".
std::string DurationText(const cc::RealTimeDuration& d) {
  return "{" + std::to_string(d.time.seconds) + ", " + std::to_string(d.time.nanoseconds) + "}";
}
// Journals an object argument by kind only: the given name when it is non-null, "null" otherwise.
// Journal lines therefore carry no addresses.
std::string Named(const void* p, const char* name) { return p != nullptr ? name : "null"; }
Instant DurationOf(const cc::RealTimeDuration& d) { return {d.time.seconds, d.time.nanoseconds}; }

// A new reference on the object itself, as J.
template <class J, class Impl>
BasePtr<J> Self(const Impl& object) {
  return BasePtr<J>::Adopt(reinterpret_cast<J*>(BasePtr<IStandard>(object).Detach()));
}

// The data of a settings object of the service of kind K; anything else raises.
template <class T>
const auto& SettingsOf(const void* face, OwnKind kind, const char* what) {
  // FindOwnAs answers null when the face is not an own object of kind K. InvalidArgument is then
  // raised with `what` in the message. For example, autopair settings passed to the discovery
  // start give "not discovery settings of this service".
  const T* own = FindOwnAs<T>(face, kind);
  if (own == nullptr) Raise(lineage::kInvalidArgument, std::string("not ") + what + " settings of this service");
  return own->data();
}

// Members of the service's enumerations, as the type library declares them.
constexpr std::string_view kProtocols[] = {"ANY", "BLUETOOTH", "USB"};
constexpr std::string_view kCategories[] = {"UNKNOWN",  "ANY",      "REMOTE_CONTROLLER", "GAME_CONTROLLER", "AUDIO_VIDEO",
                                            "NETWORKING", "PERIPHERAL", "COMPUTER",     "WEARABLE",        "IMAGING",
                                            "HEALTH",   "PHONE",    "TOY"};

// Linear search of the enum's text against the listed members. On a hit the same text is answered,
// so callers can pass it straight on. For example, "USB" passes, while any text not listed raises
// InvalidArgument as "unknown protocol: <text>".
template <size_t N>
std::string RequireMember(const std::string& value, const std::string_view (&members)[N], const char* what) {
  if (std::find(std::begin(members), std::end(members), value) == std::end(members)) {
    Raise(lineage::kInvalidArgument, std::string("unknown ") + what + ": " + value);
  }
  return value;
}

// Journals a call whose first argument is an accessory (`more`: the other arguments, from
// ", "), then answers the accessory's identity; a null accessory or one of another service
// raises.
std::string EnterWithAccessory(const std::string& method, const View<cc::IAccessory>& accessory,
                               const std::string& more = {}) {
  // The journal name is used both as the argument text, followed by `more`, and as the third Enter
  // argument. For example, more ", response" journals "<name>, response". RequireAccessory runs
  // after Enter, so a rejected accessory is still journaled.
  const std::string name = JournalName(accessory);
  S().Enter(method, name + more, name);
  return RequireAccessory(accessory);
}

// Journals a listener registration, then registers the listener (null raises).
BasePtr<ISubscription> AddListener(const std::string& method, ListenerKind kind, void* listener) {
  // Journaled before MakeSubscription, so a null listener that raises there still appears in the
  // journal.
  S().Enter(method, Named(listener, "listener"));
  return MakeSubscription(kind, listener);
}

// ---- Subscriptions.

class Subscription final : public Base<Core<Subscription, Mirror<ISubscription, ids::kISubscription>>>, Counted {
 public:
  explicit Subscription(uint64_t registration) : registration_(registration) {}

  // Cancels the registration; later calls change nothing.
  void unsubscribe() {
    // Every call is journaled, repeated ones too. Whether anything is left to cancel is up to
    // Unsubscribe.
    S().Enter("ISubscription.unsubscribe", "");
    S().Unsubscribe(registration_);
  }

 private:
  const uint64_t registration_;
};

// ---- Settings and their builders.

template <class Binding, const ids::Id& Id, OwnKind K, class Data>
class Settings final : public Base<Core<Settings<Binding, Id, K, Data>, Mirror<Binding, Id>>>, public Own, Counted {
 public:
  // Track registers the face under K, which is how SettingsOf and FindOwnAs later recognize
  // settings made here. The data is const, fixed when build takes its snapshot.
  explicit Settings(Data data) : data_(std::move(data)) { Track(detail::FaceOf(*this), K); }
  const Data& data() const { return data_; }

 private:
  const Data data_;
};

using DiscoverySettings =
    Settings<cc::IDiscoverySettings, ids::kIDiscoverySettings, OwnKind::kDiscoverySettings, SearchSettings>;
using AutoPairSettings = Settings<cc::IAutoPairSettings, ids::kIAutoPairSettings, OwnKind::kAutoPairSettings, SearchSettings>;
using VisibilitySettingsObject =
    Settings<cc::IVisibilitySettings, ids::kIVisibilitySettings, OwnKind::kVisibilitySettings, VisibilitySettings>;

// The state of a builder: every setter changes it and returns the builder itself; build
// takes a copy. In the strict forms a setter leaves its builder as it is and returns a new
// one holding the changed state.
template <class Derived, class Binding, class Data>
class Builder {
 protected:
  // Not strict: the state is changed under the lock and a new reference to this same builder is
  // answered, so every holder of it sees the change. Strict: the current state is copied into a
  // fresh builder, the copy is changed, and the fresh builder is answered. For example, a strict
  // b.addProtocol(USB) gives b2 holding [USB] while b keeps [].
  template <class F>
  BasePtr<Binding> Change(F change) {
    if (S().Strict()) {
      BasePtr<Derived> next = MakeImplementation<Derived>();
      // next is reached through its Builder base because data_ is private to Builder. No lock is
      // taken since nothing else holds next yet.
      Builder& nextState = *next.get();
      nextState.data_ = Snapshot();
      change(nextState.data_);
      return Self<Binding>(*next.get());
    }
    {
      std::lock_guard lock(mu_);
      change(data_);
    }
    return Self<Binding>(static_cast<const Derived&>(*this));
  }
  // The copy is taken under the lock, so build gets one consistent state even while setters run on
  // other threads.
  Data Snapshot() {
    std::lock_guard lock(mu_);
    return data_;
  }

 private:
  std::mutex mu_;
  Data data_;
};

// Named arrays with linkage, because a string literal cannot be a template argument for Name.
constexpr char kDiscoverySettingsBuilder[] = "IDiscoverySettingsBuilder";
constexpr char kAutoPairSettingsBuilder[] = "IAutoPairSettingsBuilder";

// The discovery and autopair settings builders.
template <class Binding, const ids::Id& Id, const char* Name, class Product, class SettingsBinding>
class SearchBuilder final
    : public Base<Core<SearchBuilder<Binding, Id, Name, Product, SettingsBinding>, Mirror<Binding, Id>>>,
      public Builder<SearchBuilder<Binding, Id, Name, Product, SettingsBinding>, Binding, SearchSettings>,
      Counted {
 public:
  // The call is journaled, then validated, then applied, so an unknown protocol is journaled but
  // raises before the state changes. push_back keeps duplicates, so adding USB twice lists it
  // twice.
  BasePtr<Binding> addProtocol(const cc::Protocol& protocol) {
    const std::string p = EnumText(protocol);
    S().Enter(Method("addProtocol"), p);
    RequireMember(p, kProtocols, "protocol");
    return this->Change([&](SearchSettings& s) { s.protocols.push_back(p); });
  }
  BasePtr<Binding> addAccessoryCategory(const cc::AccessoryCategory& category) {
    const std::string c = EnumText(category);
    S().Enter(Method("addAccessoryCategory"), c);
    RequireMember(c, kCategories, "category");
    return this->Change([&](SearchSettings& s) { s.categories.push_back(c); });
  }
  // Replaces any earlier duration. The value is not checked, so zero or negative durations are
  // stored as given.
  BasePtr<Binding> duration(cc::RealTimeDuration d) {
    S().Enter(Method("duration"), DurationText(d));
    return this->Change([&](SearchSettings& s) { s.duration = DurationOf(d); });
  }
  // Built from a snapshot, so setters called on this builder afterwards do not change the settings
  // made here.
  BasePtr<SettingsBinding> build() {
    S().Enter(Method("build"), "");
    return As<SettingsBinding>(MakeImplementation<Product>(this->Snapshot()));
  }

 private:
  // For example, Name kDiscoverySettingsBuilder and m "build" give
  // "IDiscoverySettingsBuilder.build".
  static std::string Method(const char* m) { return std::string(Name) + "." + m; }
};

using DiscoverySettingsBuilder = SearchBuilder<cc::IDiscoverySettingsBuilder, ids::kIDiscoverySettingsBuilder,
                                               kDiscoverySettingsBuilder, DiscoverySettings, cc::IDiscoverySettings>;
using AutoPairSettingsBuilder = SearchBuilder<cc::IAutoPairSettingsBuilder, ids::kIAutoPairSettingsBuilder,
                                              kAutoPairSettingsBuilder, AutoPairSettings, cc::IAutoPairSettings>;

class VisibilitySettingsBuilder final
    : public Base<Core<VisibilitySettingsBuilder, Mirror<cc::IVisibilitySettingsBuilder, ids::kIVisibilitySettingsBuilder>>>,
      public Builder<VisibilitySettingsBuilder, cc::IVisibilitySettingsBuilder, VisibilitySettings>,
      Counted {
 public:
  using Self_ = BasePtr<cc::IVisibilitySettingsBuilder>;

  Self_ addProtocol(const cc::Protocol& protocol) {
    const std::string p = EnumText(protocol);
    S().Enter("IVisibilitySettingsBuilder.addProtocol", p);
    RequireMember(p, kProtocols, "protocol");
    return Change([&](VisibilitySettings& s) { s.protocols.push_back(p); });
  }
  // discoverable and connectable overwrite their flag, so the last call wins.
  Self_ discoverable(bool on) {
    S().Enter("IVisibilitySettingsBuilder.discoverable", Word(on));
    return Change([&](VisibilitySettings& s) { s.discoverable = on; });
  }
  Self_ connectable(bool on) {
    S().Enter("IVisibilitySettingsBuilder.connectable", Word(on));
    return Change([&](VisibilitySettings& s) { s.connectable = on; });
  }
  Self_ duration(cc::RealTimeDuration d) {
    S().Enter("IVisibilitySettingsBuilder.duration", DurationText(d));
    return Change([&](VisibilitySettings& s) { s.duration = DurationOf(d); });
  }
  BasePtr<cc::IVisibilitySettings> build() {
    S().Enter("IVisibilitySettingsBuilder.build", "");
    return As<cc::IVisibilitySettings>(MakeImplementation<VisibilitySettingsObject>(Snapshot()));
  }
};

// ---- Feature controllers.

class DiscoveryController final
    : public Base<Core<DiscoveryController, Mirror<cc::IDiscoveryController, ids::kIDiscoveryController>>>,
      Counted {
 public:
  BasePtr<cc::IDiscoverySettingsBuilder> makeSettingsBuilder() {
    S().Enter("IDiscoveryController.makeSettingsBuilder", "");
    return As<cc::IDiscoverySettingsBuilder>(MakeImplementation<DiscoverySettingsBuilder>());
  }
  void start(View<cc::IDiscoverySettings> settings, View<cc::IDiscoveryListener> listener) {
    // The journal line records only whether each argument is null.
    S().Enter("IDiscoveryController.start", Named(settings.get(), "settings") + ", " + Named(listener.get(), "listener"));
    // The settings are checked on this line, before RequireListener, so a call with both arguments
    // wrong raises for the settings.
    const SearchSettings& data = SettingsOf<DiscoverySettings>(settings.get(), OwnKind::kDiscoverySettings, "discovery");
    S().StartDiscovery(data, RequireListener(listener.get()));
  }
  void stop() {
    S().Enter("IDiscoveryController.stop", "");
    S().StopDiscovery();
  }
};

class VisibilityState final
    : public Base<Core<VisibilityState, Mirror<cc::IVisibilityState, ids::kIVisibilityState>>>,
      Counted {
 public:
  // A snapshot taken when getState was called. An empty optional means visibility was not started,
  // and then both flags answer false.
  explicit VisibilityState(std::optional<VisibilitySettings> state) : state_(std::move(state)) {}

  bool isConnectable() {
    S().Enter("IVisibilityState.isConnectable", "");
    return state_ && state_->connectable;
  }
  bool isDiscoverable() {
    S().Enter("IVisibilityState.isDiscoverable", "");
    return state_ && state_->discoverable;
  }
  bool isStarted() {
    S().Enter("IVisibilityState.isStarted", "");
    return state_.has_value();
  }

 private:
  const std::optional<VisibilitySettings> state_;
};

class VisibilityController final
    : public Base<Core<VisibilityController, Mirror<cc::IVisibilityController, ids::kIVisibilityController>>>,
      Counted {
 public:
  BasePtr<cc::IVisibilitySettingsBuilder> makeVisibilitySettingsBuilder() {
    S().Enter("IVisibilityController.makeVisibilitySettingsBuilder", "");
    return As<cc::IVisibilitySettingsBuilder>(MakeImplementation<VisibilitySettingsBuilder>());
  }
  BasePtr<ISubscription> addStateListener(View<cc::IVisibilityListener> listener) {
    return AddListener("IVisibilityController.addStateListener", ListenerKind::kVisibility, listener.get());
  }
  void start(View<cc::IVisibilitySettings> settings) {
    S().Enter("IVisibilityController.start", Named(settings.get(), "settings"));
    S().StartVisibility(SettingsOf<VisibilitySettingsObject>(settings.get(), OwnKind::kVisibilitySettings, "visibility"));
  }
  void stop() {
    S().Enter("IVisibilityController.stop", "");
    S().StopVisibility();
  }
  BasePtr<cc::IVisibilityState> getState() {
    S().Enter("IVisibilityController.getState", "");
    // Each call makes a new state object from the service's current visibility, so an older state
    // object does not follow later starts or stops.
    return As<cc::IVisibilityState>(MakeImplementation<VisibilityState>(S().Visibility()));
  }
};

class AutoPairController final
    : public Base<Core<AutoPairController, Mirror<cc::IAutoPairController, ids::kIAutoPairController>>>,
      Counted {
 public:
  BasePtr<cc::IAutoPairSettingsBuilder> makeSettingsBuilder() {
    S().Enter("IAutoPairController.makeSettingsBuilder", "");
    return As<cc::IAutoPairSettingsBuilder>(MakeImplementation<AutoPairSettingsBuilder>());
  }
  BasePtr<ISubscription> addListener(View<cc::IAutoPairListener> listener) {
    return AddListener("IAutoPairController.addListener", ListenerKind::kAutoPair, listener.get());
  }
  void start(View<cc::IAutoPairSettings> settings) {
    S().Enter("IAutoPairController.start", Named(settings.get(), "settings"));
    S().StartAutoPair(SettingsOf<AutoPairSettings>(settings.get(), OwnKind::kAutoPairSettings, "autopair"));
  }
  void stop() {
    S().Enter("IAutoPairController.stop", "");
    S().StopAutoPair();
  }
};

// ---- Pairing.

class PairingResponse final
    : public Base<Core<PairingResponse, Mirror<cc::IBluetoothPairingResponse, ids::kIBluetoothPairingResponse>>>,
      public Own,
      Counted {
 public:
  // Registered as kPairingResponse, the kind sendResponse requires of its response argument.
  explicit PairingResponse(connectivity_sim::PairingResponse data) : data_(std::move(data)) {
    Track(detail::FaceOf(*this), OwnKind::kPairingResponse);
  }
  const connectivity_sim::PairingResponse& data() const { return data_; }

 private:
  const connectivity_sim::PairingResponse data_;
};

class PairingResponseBuilder final
    : public Base<Core<PairingResponseBuilder,
                       Mirror<cc::IBluetoothPairingResponseBuilder, ids::kIBluetoothPairingResponseBuilder>>>,
      public Builder<PairingResponseBuilder, cc::IBluetoothPairingResponseBuilder, connectivity_sim::PairingResponse>,
      Counted {
 public:
  using Self_ = BasePtr<cc::IBluetoothPairingResponseBuilder>;
  using Data = connectivity_sim::PairingResponse;

  Self_ accept(bool on) {
    S().Enter("IBluetoothPairingResponseBuilder.accept", Word(on));
    return Change([&](Data& r) { r.accept = on; });
  }
  Self_ key(StringView text) {
    S().Enter("IBluetoothPairingResponseBuilder.key", Quoted(text));
    // Text copies the key, so the built response does not depend on the caller's string
    // afterwards.
    return Change([&](Data& r) { r.key = Text(text); });
  }
  // The variant is kept as its text form and only turned back into an enum by whatever reads it.
  Self_ variant(const cc::BluetoothPairingVariant& v) {
    const std::string text = EnumText(v);
    S().Enter("IBluetoothPairingResponseBuilder.variant", text);
    return Change([&](Data& r) { r.variant = text; });
  }
  BasePtr<cc::IBluetoothPairingResponse> build() {
    S().Enter("IBluetoothPairingResponseBuilder.build", "");
    return As<cc::IBluetoothPairingResponse>(MakeImplementation<PairingResponse>(Snapshot()));
  }
};

class PairingRequest final
    : public Base<Core<PairingRequest, Mirror<cc::IBluetoothPairingRequest, ids::kIBluetoothPairingRequest>>>,
      Counted {
 public:
  // Variant and key are fixed when the request is made. The getters journal and answer them
  // without asking the service.
  PairingRequest(std::string variant, std::string key) : variant_(std::move(variant)), key_(std::move(key)) {}

  String getKey() {
    S().Enter("IBluetoothPairingRequest.getKey", "");
    return FrameworkText(key_);
  }
  cc::BluetoothPairingVariant getVariant() {
    S().Enter("IBluetoothPairingRequest.getVariant", "");
    // The stored text is turned back into the framework enum on each call.
    return EnumOf<cc::BluetoothPairingVariant>(variant_);
  }

 private:
  const std::string variant_;
  const std::string key_;
};

class BluetoothPairingController final
    : public Base<Core<BluetoothPairingController,
                       Mirror<cc::IBluetoothPairingController, ids::kIBluetoothPairingController>>>,
      Counted {
 public:
  BasePtr<ISubscription> addRequestListener(View<cc::IBluetoothPairingListener> listener) {
    return AddListener("IBluetoothPairingController.addRequestListener", ListenerKind::kBluetoothPairing,
                       listener.get());
  }
  BasePtr<cc::IBluetoothPairingResponseBuilder> makeResponseBuilder() {
    S().Enter("IBluetoothPairingController.makeResponseBuilder", "");
    return As<cc::IBluetoothPairingResponseBuilder>(MakeImplementation<PairingResponseBuilder>());
  }
  void sendResponse(View<cc::IAccessory> accessory, View<cc::IBluetoothPairingResponse> response) {
    // The accessory is checked first, then the response kind. A foreign or null response raises
    // InvalidArgument before anything reaches the service.
    const std::string identity = EnterWithAccessory("IBluetoothPairingController.sendResponse", accessory,
                                                    ", " + Named(response.get(), "response"));
    const auto* own = FindOwnAs<PairingResponse>(response.get(), OwnKind::kPairingResponse);
    if (own == nullptr) Raise(lineage::kInvalidArgument, "not a pairing response of this service");
    S().SendResponse(identity, own->data());
  }
  void start(View<cc::IAccessory> accessory) {
    // EnterWithAccessory journals, validates and answers the identity, which is then passed
    // straight to the service call. The same holds for stop and unpair.
    S().StartPairing(EnterWithAccessory("IBluetoothPairingController.start", accessory));
  }
  void stop(View<cc::IAccessory> accessory) {
    S().StopPairing(EnterWithAccessory("IBluetoothPairingController.stop", accessory));
  }
  void unpair(View<cc::IAccessory> accessory) {
    S().Unpair(EnterWithAccessory("IBluetoothPairingController.unpair", accessory));
  }
};

class AssociationController final
    : public Base<Core<AssociationController, Mirror<cc::IAssociationController, ids::kIAssociationController>>>,
      Counted {
 public:
  BasePtr<cc::IBluetoothPairingController> getBluetoothPairingController() {
    S().Enter("IAssociationController.getBluetoothPairingController", "");
    return As<cc::IBluetoothPairingController>(MakeImplementation<BluetoothPairingController>());
  }
  bool isAssociationInProgress() {
    S().Enter("IAssociationController.isAssociationInProgress", "");
    return S().AssociationInProgress();
  }
};

// ---- Connection and firmware update.

class ConnectionController final
    : public Base<Core<ConnectionController, Mirror<cc::IConnectionController, ids::kIConnectionController>>>,
      Counted {
 public:
  void connect(View<cc::IAccessory> accessory) {
    S().Connect(EnterWithAccessory("IConnectionController.connect", accessory));
  }
  void disconnect(View<cc::IAccessory> accessory) {
    S().Disconnect(EnterWithAccessory("IConnectionController.disconnect", accessory));
  }
  // Only the protocol is validated. max is passed unchecked, so zero or negative values reach the
  // service as given.
  void setMaximumConnections(const cc::Protocol& protocol, int32_t max) {
    const std::string p = EnumText(protocol);
    S().Enter("IConnectionController.setMaximumConnections", p + ", " + std::to_string(max));
    S().SetMaximumConnections(RequireMember(p, kProtocols, "protocol"), max);
  }
  int32_t getMaximumConnections(const cc::Protocol& protocol) {
    const std::string p = EnumText(protocol);
    S().Enter("IConnectionController.getMaximumConnections", p);
    return S().MaximumConnections(RequireMember(p, kProtocols, "protocol"));
  }
};

// M: the mirror of IRemoteDfuController or IRemoteDfuController2.
template <class M>
class RemoteDfuController final : public Base<Core<RemoteDfuController<M>, M>>, Counted {
 public:
  explicit RemoteDfuController(std::string identity) : identity_(std::move(identity)) {}

  BasePtr<ISubscription> addListener(View<cc::IRemoteDfuListener> listener) {
    S().Enter("IRemoteDfuController.addListener", Named(listener.get(), "listener"), identity_, true);
    // The registration is scoped to this accessory and tagged with number_, so it is tied to this
    // controller rather than to the accessory alone.
    return MakeSubscription(ListenerKind::kRemoteDfu, listener.get(), identity_, number_);
  }
  void start() {
    S().Enter("IRemoteDfuController.start", "", identity_, true);
    S().StartDfu(identity_, number_);
  }
  // Makes the same service call as start. Only the journaled method name differs.
  void startForcedDfu() {
    S().Enter("IRemoteDfuController2.startForcedDfu", "", identity_, true);
    S().StartDfu(identity_, number_);
  }

 private:
  // Starts at 1 and rises by one for each controller made. Relaxed order is enough because only
  // distinct values are needed.
  static uint64_t NextNumber() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  const std::string identity_;
  const uint64_t number_ = NextNumber();  // distinguishes the listeners registered through it
};

BasePtr<cc::IRemoteDfuController> MakeRemoteDfuController(const std::string& identity) {
  // A forcedDfu record gets the IRemoteDfuController2 mirror, which carries startForcedDfu. When
  // Peek answers no value, the base mirror is used.
  if (S().Peek(identity, [](const Accessory& a) { return a.forcedDfu; }).value_or(false)) {
    return As<cc::IRemoteDfuController>(MakeImplementation<RemoteDfuController<mirror::RemoteDfuController2>>(identity));
  }
  return As<cc::IRemoteDfuController>(MakeImplementation<RemoteDfuController<mirror::RemoteDfuController>>(identity));
}

class RemoteController final
    : public Base<Core<RemoteController, Mirror<cc::IRemoteController, ids::kIRemoteController>>>,
      Counted {
 public:
  BasePtr<cc::IRemoteDfuController> getRemoteDfuController(View<cc::IAccessory> accessory) {
    const std::string identity = EnterWithAccessory("IRemoteController.getRemoteDfuController", accessory);
    // EnterWithAccessory only resolves the identity. CheckKnown then raises for an accessory the
    // service no longer has, before any controller is made.
    S().CheckKnown(identity);
    return MakeRemoteDfuController(identity);
  }
};

// ---- Notification arguments.

class AssociationStateInformation final
    : public Base<Core<AssociationStateInformation,
                       Mirror<cc::IAssociationStateInformation, ids::kIAssociationStateInformation>>>,
      Counted {};

class ConnectionStateInformation final
    : public Base<Core<ConnectionStateInformation,
                       Mirror<cc::IConnectionStateInformation, ids::kIConnectionStateInformation>>>,
      Counted {
 public:
  explicit ConnectionStateInformation(std::string reason) : reason_(std::move(reason)) {}

  // The reason text given at creation is turned into the enum on each call.
  cc::DisconnectionReason getDisconnectionReason() {
    S().Enter("IConnectionStateInformation.getDisconnectionReason", "");
    return EnumOf<cc::DisconnectionReason>(reason_);
  }

 private:
  const std::string reason_;
};

// ---- Monitor, connectivity controller and manager.

class Monitor final : public Base<Core<Monitor, Mirror<cc::IMonitor, ids::kIMonitor>>>, Counted {
 public:
  // Each add method registers its listener under its own ListenerKind through AddListener.
  BasePtr<ISubscription> addAccessoryInformationListener(View<cc::IAccessoryInformationListener> l) {
    return AddListener("IMonitor.addAccessoryInformationListener", ListenerKind::kAccessoryInformation, l.get());
  }
  BasePtr<ISubscription> addConnectionStateListener(View<cc::IConnectionStateListener> l) {
    return AddListener("IMonitor.addConnectionStateListener", ListenerKind::kConnectionState, l.get());
  }
  BasePtr<ISubscription> addAssociationStateListener(View<cc::IAssociationStateListener> l) {
    return AddListener("IMonitor.addAssociationStateListener", ListenerKind::kAssociationState, l.get());
  }
  BasePtr<ISubscription> addCapabilityStateListener(View<cc::ICapabilityStateListener> l) {
    return AddListener("IMonitor.addCapabilityStateListener", ListenerKind::kCapabilityState, l.get());
  }
  BasePtr<ISubscription> addCapabilitySupportedListener(View<cc::ICapabilitySupportedListener> l) {
    return AddListener("IMonitor.addCapabilitySupportedListener", ListenerKind::kCapabilitySupported, l.get());
  }
  BasePtr<ISubscription> addConnectionListListener(View<cc::IConnectedListListener> l) {
    return AddListener("IMonitor.addConnectionListListener", ListenerKind::kConnectedList, l.get());
  }
};

class ConnectivityController final
    : public Base<Core<ConnectivityController, Mirror<cc::IConnectivityController, ids::kIConnectivityController>>>,
      Counted {
 public:
  BasePtr<cc::IProjectionController> getProjectionController() {
    S().Enter("IConnectivityController.getProjectionController", "");
    // Always raises NotSupported after journaling. No controller is ever made, as with the other
    // two unsupported getters.
    Raise(lineage::kNotSupported, "projection is not provided by this service");
  }
  BasePtr<cc::IDiscoveryController> makeDiscoveryController() {
    return Make<cc::IDiscoveryController, DiscoveryController>("makeDiscoveryController");
  }
  BasePtr<cc::IProtocolController> getProtocolController() {
    S().Enter("IConnectivityController.getProtocolController", "");
    Raise(lineage::kNotSupported, "protocol control is not provided by this service");
  }
  BasePtr<cc::IAutoPairController> getAutoPairController() {
    return Make<cc::IAutoPairController, AutoPairController>("getAutoPairController");
  }
  BasePtr<cc::IMonitor> getMonitor() { return Make<cc::IMonitor, Monitor>("getMonitor"); }
  BasePtr<cc::IConnectionController> getConnectionController() {
    return Make<cc::IConnectionController, ConnectionController>("getConnectionController");
  }
  BasePtr<cc::IVisibilityController> getVisibilityController() {
    return Make<cc::IVisibilityController, VisibilityController>("getVisibilityController");
  }
  BasePtr<cc::IRemoteController> getRemoteControlController() {
    return Make<cc::IRemoteController, RemoteController>("getRemoteControlController");
  }
  BasePtr<cc::IAssociationController> getAssociationController() {
    return Make<cc::IAssociationController, AssociationController>("getAssociationController");
  }
  BasePtr<cc::IAccessoryFilterBuilder> makeAccessoryFilterBuilder() {
    S().Enter("IConnectivityController.makeAccessoryFilterBuilder", "");
    Raise(lineage::kNotSupported, "accessory filters are not provided by this service");
  }
  cc::AccessoryArray getConnectedAccessories(View<cc::IAccessoryFilter> filter) {
    return List("getConnectedAccessories", filter, AccessoryList::kConnected);
  }
  cc::AccessoryArray getAssociatedAccessories(View<cc::IAccessoryFilter> filter) {
    return List("getAssociatedAccessories", filter, AccessoryList::kAssociated);
  }
  cc::AccessoryArray getDiscoveredAccessories(View<cc::IAccessoryFilter> filter) {
    return List("getDiscoveredAccessories", filter, AccessoryList::kDiscovered);
  }
  // Formats the address as upper-case hex pairs joined by colons. For example, bytes 0A 1B 2C 3D
  // 4E 5F give "0A:1B:2C:3D:4E:5F", whose 17 characters plus the terminator fill text[18].
  BasePtr<cc::IAccessory> getAccessoryByAddress(const cc::MacAddress& address) {
    std::array<uint8_t, 6> bytes{};
    std::copy(std::begin(address.bytes), std::end(address.bytes), bytes.begin());
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    S().Enter("IConnectivityController.getAccessoryByAddress", text);
    return MakeAccessory(S().IdentityByAddress(bytes));
  }
  BasePtr<cc::IAccessory> getAccessoryByIdentity(StringView identity) {
    const std::string id = Text(identity);
    // Unlike the by-address lookup, CheckKnown runs here before the accessory object is made.
    S().Enter("IConnectivityController.getAccessoryByIdentity", Quoted(identity), id);
    S().CheckKnown(id);
    return MakeAccessory(id);
  }
  BasePtr<ISubscription> addErrorListener(View<cc::IErrorListener> listener) {
    return AddListener("IConnectivityController.addErrorListener", ListenerKind::kError, listener.get());
  }

 private:
  // Journals under the controller's name, then makes a fresh object on each call. No controller is
  // cached.
  template <class J, class Impl>
  static BasePtr<J> Make(const char* method) {
    S().Enter(std::string("IConnectivityController.") + method, "");
    return As<J>(MakeImplementation<Impl>());
  }

  // Any non-null filter raises InvalidArgument, so only a null filter lists anything. Each
  // identity, in the service's order, becomes a fresh object through MakeAccessory, so the strict
  // and misbehaving wrapping applies to each one.
  static cc::AccessoryArray List(const char* method, const View<cc::IAccessoryFilter>& filter, AccessoryList list) {
    S().Enter(std::string("IConnectivityController.") + method, Named(filter.get(), "filter"));
    if (filter) Raise(lineage::kInvalidArgument, "accessory filters are not provided by this service");
    std::vector<BasePtr<cc::IAccessory>> made;
    for (const std::string& id : S().List(list)) made.push_back(MakeAccessory(id));
    cc::AccessoryArray array;
    array.insert(array.cend(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return array;
  }
};

class ConnectivityManager final
    : public Base<Core<ConnectivityManager, Mirror<cc::IConnectivityManager, ids::kIConnectivityManager>>>,
      Counted {
 public:
  ConnectivityManager() : Counted(false) {}

  BasePtr<cc::IConnectivityController> getConnectivityController() {
    S().Enter("IConnectivityManager.getConnectivityController", "");
    return MakeConnectivityController();
  }
};

// The component that does not offer IConnectivityManager.
class PlainComponent final : public Base<Core<PlainComponent, IStandard>>, Counted {
 public:
  PlainComponent() : Counted(false) {}
};

}  // namespace

// RequireListener runs before Subscribe. The registration number it answers is what the
// subscription's unsubscribe later cancels.
BasePtr<ISubscription> MakeSubscription(ListenerKind kind, void* listener, std::string scope, uint64_t owner) {
  const uint64_t registration = S().Subscribe(kind, RequireListener(listener), std::move(scope), owner);
  return As<ISubscription>(MakeImplementation<Subscription>(registration));
}

// Unlike accessories, the strict forms alone do not wrap the controller. Only misbehaviour set
// under the "IConnectivityController." prefix does.
BasePtr<cc::IConnectivityController> MakeConnectivityController() {
  BasePtr<cc::IConnectivityController> controller = As<cc::IConnectivityController>(
      MakeImplementation<ConnectivityController>());
  if (!S().Misbehaving("IConnectivityController.", "")) return controller;
  return MisbehavingController(std::move(controller));
}

// Makes the four listed controller kinds. Any other value falls through to nullptr.
void* NewControllerFace(ControllerKind kind) {
  switch (kind) {
    case ControllerKind::kDiscovery:
      return As<IStandard>(MakeImplementation<DiscoveryController>()).Detach();
    case ControllerKind::kVisibility:
      return As<IStandard>(MakeImplementation<VisibilityController>()).Detach();
    case ControllerKind::kAutoPair:
      return As<IStandard>(MakeImplementation<AutoPairController>()).Detach();
    case ControllerKind::kBluetoothPairing:
      return As<IStandard>(MakeImplementation<BluetoothPairingController>()).Detach();
  }
  return nullptr;
}

void* NewRemoteDfuControllerFace(const std::string& identity) { return MakeRemoteDfuController(identity).Detach(); }

void* NewPairingRequestFace(std::string variant, std::string key) {
  return As<IStandard>(MakeImplementation<PairingRequest>(std::move(variant), std::move(key))).Detach();
}

void* NewAssociationInformationFace() { return As<IStandard>(MakeImplementation<AssociationStateInformation>()).Detach(); }

void* NewConnectionInformationFace(std::string reason) {
  return As<IStandard>(MakeImplementation<ConnectionStateInformation>(std::move(reason))).Detach();
}

// kWithoutManager gives the component lacking IConnectivityManager, passed with false. Every other
// kind gives the manager, passed with true.
void* NewComponentFace(connectivity_stub::Component kind) {
  if (kind == connectivity_stub::Component::kWithoutManager) {
    return NewForwardingComponent(As<IStandard>(MakeImplementation<PlainComponent>()), false);
  }
  return NewForwardingComponent(As<IStandard>(MakeImplementation<ConnectivityManager>()), true);
}

uint64_t ComponentReferences(void* component) { return ForwardingReferences(component); }

}  // namespace connectivity_sim
