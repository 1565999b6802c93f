// Listener classes of the client's shape that record every member call: the polymorphic
// delegate part first in memory and the framework part after it (the error listener: the
// framework part alone).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "connectivity_controller/enums.h"
#include "connectivity_controller/interfaces.h"
#include "connectivity_controller/listener_cores.h"
#include "fake_service_object.h"
#include "ozmi/detail/ozmi_base-impl.h"

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using ozmi::ArrayView;
using ozmi::BasePtr;
using ozmi::View;
using ozmi::detail::ozmi_base::Base;
using ozmi::detail::ozmi_base::Core;
using ozmi::detail::ozmi_base::MakeImplementation;

// One line per member call, in call order.
inline std::vector<std::string> gCalls;
// Run by every member after it recorded its call.
inline std::function<void()> gThrow;
// Accessories that members kept beyond the call.
inline std::vector<BasePtr<cc::IAccessory>> gKept;
// The caller's state structure or text bytes, as the last member that took one saw it.
inline const void* gLastInPlace = nullptr;
// Recording listeners destroyed.
inline std::atomic<int> gDestroyed{0};

inline void ResetRecords() {
  gCalls.clear();
  gThrow = nullptr;
  gKept.clear();
  gLastInPlace = nullptr;
  gDestroyed = 0;
}

template <class I>
std::string L(View<I> v) {
  return LabelOf(v.get());
}

// "member(a, b)" into gCalls, then gThrow.
template <class... Args>
void Record(const char* member, const Args&... args) {
  std::string line;
  ((line += (line.empty() ? "" : ", ") + std::string(args)), ...);
  gCalls.push_back(std::string(member) + "(" + line + ")");
  if (gThrow) gThrow();
}

inline std::string Quoted(ozmi::StringView text) { return "\"" + std::string(text) + "\""; }

// Stands for the client's delegate base: polymorphic, holding no framework reference.
class RecordingDelegate {
 public:
  RecordingDelegate() = default;
  RecordingDelegate(const RecordingDelegate&) = delete;
  RecordingDelegate& operator=(const RecordingDelegate&) = delete;
  virtual ~RecordingDelegate() { gDestroyed.fetch_add(1); }

  void* client = nullptr;  // stands for the back-pointer to the client
};

class ErrorRecorder : public Base<Core<ErrorRecorder, cc::IErrorListener>> {
 public:
  void onCriticalError() { Record("onCriticalError"); }
  // No destructor of its own: the release frees the memory.
  static void operator delete(void* p) {
    gDestroyed.fetch_add(1);
    ::operator delete(p);
  }
};

class DiscoveryRecorder : public Base<Core<DiscoveryRecorder, cc::IDiscoveryListener>>,
                          public RecordingDelegate {
 public:
  void onDiscoveryStarted(View<cc::IDiscoveryController> controller) {
    Record("onDiscoveryStarted", L(controller));
  }
  void onDiscoveryStopped(View<cc::IDiscoveryController> controller) {
    Record("onDiscoveryStopped", L(controller));
  }
  // Keeps every accessory, as the client does for its events.
  void onDiscovered(View<cc::IDiscoveryController> controller,
                    ArrayView<const BasePtr<cc::IAccessory>> accessories) {
    std::string list;
    for (const BasePtr<cc::IAccessory>& accessory : accessories) {
      list += (list.empty() ? "" : ", ") + LabelOf(accessory.get());
      gKept.push_back(accessory);
    }
    Record("onDiscovered", L(controller), "[" + list + "]");
  }
};

class VisibilityRecorder : public Base<Core<VisibilityRecorder, cc::IVisibilityListener>>,
                           public RecordingDelegate {
 public:
  void onStarted(View<cc::IVisibilityController> controller) { Record("onStarted", L(controller)); }
  void onStopped(View<cc::IVisibilityController> controller) { Record("onStopped", L(controller)); }
};

class AutoPairRecorder : public Base<Core<AutoPairRecorder, cc::IAutoPairListener>>,
                         public RecordingDelegate {
 public:
  void onStateChanged(View<cc::IAutoPairController> controller, const cc::AutoPairState& state) {
    gLastInPlace = &state;
    Record("onStateChanged", L(controller), state.value.str());
  }
  void onAutoPaired(View<cc::IAutoPairController> controller, View<cc::IAccessory> accessory) {
    Record("onAutoPaired", L(controller), L(accessory));
  }
};

// The association-state and connection-state listeners: one member, onStateChanged.
template <class I, class State, class Information>
class StateRecorder : public Base<Core<StateRecorder<I, State, Information>, I>>,
                      public RecordingDelegate {
 public:
  void onStateChanged(View<cc::IAccessory> accessory, const State& state,
                      View<Information> information) {
    gLastInPlace = &state;
    Record("onStateChanged", L(accessory), state.value.str(), L(information));
  }
};
using AssociationRecorder = StateRecorder<cc::IAssociationStateListener, cc::AssociationState,
                                          cc::IAssociationStateInformation>;
using ConnectionRecorder = StateRecorder<cc::IConnectionStateListener, cc::ConnectionState,
                                         cc::IConnectionStateInformation>;

class InfoRecorder : public Base<Core<InfoRecorder, cc::IAccessoryInformationListener2>>,
                     public RecordingDelegate {
 public:
  // Keeps the accessory, as the client does for its event.
  void onBatteryLevelChanged(View<cc::IAccessory> accessory, int32_t level) {
    gKept.emplace_back(accessory);
    Record("onBatteryLevelChanged", L(accessory), std::to_string(level));
  }
  void onAliasAdded(View<cc::IAccessory> accessory, View<cc::IAccessory> alias) {
    Record("onAliasAdded", L(accessory), L(alias));
  }
  void onAliasRemoved(View<cc::IAccessory> accessory, View<cc::IAccessory> alias) {
    Record("onAliasRemoved", L(accessory), L(alias));
  }
  void onNameChanged(View<cc::IAccessory> accessory, ozmi::StringView name) {
    gLastInPlace = name.data();
    Record("onNameChanged", L(accessory), Quoted(name));
  }
  void onFirmwareVersionAvailable(View<cc::IAccessory> accessory,
                                  ozmi::StringView firmwareVersion) {
    gLastInPlace = firmwareVersion.data();
    Record("onFirmwareVersionAvailable", L(accessory), Quoted(firmwareVersion));
  }
};

// Holds the accessory whose update it follows: one reference, from construction to
// destruction.
class DfuRecorder : public Base<Core<DfuRecorder, cc::IRemoteDfuListener>>,
                    public RecordingDelegate {
 public:
  explicit DfuRecorder(BasePtr<cc::IAccessory> followed) : accessory(std::move(followed)) {}

  void onStarted(View<cc::IRemoteDfuController> controller) { Report("onStarted", controller); }
  void onUpdated(View<cc::IRemoteDfuController> controller) { Report("onUpdated", controller); }
  void onFailed(View<cc::IRemoteDfuController> controller) { Report("onFailed", controller); }

  BasePtr<cc::IAccessory> accessory;

 private:
  void Report(const char* member, View<cc::IRemoteDfuController> controller) {
    Record(member, L(controller), "for " + LabelOf(accessory.get()));
  }
};

class PairingRecorder : public Base<Core<PairingRecorder, cc::IBluetoothPairingListener>>,
                        public RecordingDelegate {
 public:
  void onRequestReceived(View<cc::IBluetoothPairingController> controller,
                         View<cc::IAccessory> accessory,
                         View<cc::IBluetoothPairingRequest> request) {
    Record("onRequestReceived", L(controller), L(accessory), L(request));
  }
  void onCompleted(View<cc::IBluetoothPairingController> controller, View<cc::IAccessory> accessory,
                   const cc::AssociationState& state) {
    gLastInPlace = &state;
    Record("onCompleted", L(controller), L(accessory), state.value.str());
  }
};
