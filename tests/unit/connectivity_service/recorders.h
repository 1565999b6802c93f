// Listeners of every kind the stand-in service calls, built on the listener cores. Each
// notification becomes one line of the shared log, with the thread it arrived on; a hook
// may run after the line is written (to unsubscribe, call back, or throw).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "connectivity_controller/enums.h"
#include "connectivity_controller/interfaces.h"
#include "connectivity_controller/listener_cores.h"
#include "ozmi/detail/ozmi_base-impl.h"

namespace service_test {

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using ozmi::ArrayView;
using ozmi::BasePtr;
using ozmi::StringView;
using ozmi::View;
using ozmi::detail::ozmi_base::Base;
using ozmi::detail::ozmi_base::Core;
using ozmi::detail::ozmi_base::MakeImplementation;

// One log entry: the text and the id of the thread that called Add. The synchronous-final tests
// compare that id with their own to tell lines written on the caller's thread from lines written
// on the service's threads.
struct Line {
  std::string text;
  std::thread::id thread;
};

// Lines from any thread, in the order they were written.
class Log {
 public:
  // The thread id is taken inside Add, so each entry names the thread that delivered the
  // notification. Each append happens under the lock, so entries from concurrent threads arrive
  // whole and in lock order.
  void Add(std::string text) {
    std::lock_guard lock(mu_);
    lines_.push_back({std::move(text), std::this_thread::get_id()});
  }
  // Returns a copy made under the lock, so callers can read it while other threads keep adding.
  std::vector<Line> Entries() {
    std::lock_guard lock(mu_);
    return lines_;
  }
  // Works on the copy from Entries, so moving the texts out leaves the stored lines untouched.
  std::vector<std::string> Lines() {
    std::vector<std::string> texts;
    for (Line& l : Entries()) texts.push_back(std::move(l.text));
    return texts;
  }
  // The lines, which are then forgotten.
  std::vector<std::string> Take() {
    // Reads through Lines, then empties the store, so the next Take or Entries starts from lines
    // written after this point.
    std::vector<std::string> texts = Lines();
    std::lock_guard lock(mu_);
    lines_.clear();
    return texts;
  }

 private:
  std::mutex mu_;
  std::vector<Line> lines_;
};

// One process-wide log, shared by every recorder and by the fixtures. The fixtures empty it with
// Take before a test and whenever lines are checked or thrown away.
inline Log gLog;

// Built from the data pointer and size, so the copy covers exactly size characters.
inline std::string Text(const ozmi::String& s) { return std::string(s.data(), s.size()); }
// A null accessory view is written as "null" rather than dereferenced, so events without an
// accessory still give a readable line.
inline std::string IdentityOf(const View<cc::IAccessory>& a) { return a ? Text(a->getIdentity()) : "null"; }

// Writes the line, then runs the hook (which may throw).
class Recording {
 public:
  // Receives the same text that was just logged; an empty hook is skipped. Tests use it to stop
  // discovery from inside a notification.
  std::function<void(const std::string&)> hook;

 protected:
  // Logging comes before the hook, so the line is in the log even when the hook throws. Add gets
  // its own copy, which leaves line intact for the hook.
  void Note(std::string line) {
    gLog.Add(line);
    if (hook) hook(line);
  }
};

class ErrorRecorder : public Base<Core<ErrorRecorder, cc::IErrorListener>>, public Recording {
 public:
  // Each critical error becomes the fixed line criticalError, with no details.
  void onCriticalError() { Note("criticalError"); }
};

class DiscoveryRecorder : public Base<Core<DiscoveryRecorder, cc::IDiscoveryListener>>, public Recording {
 public:
  // The controller argument is ignored, so the lines do not say which discovery controller started
  // or stopped.
  void onDiscoveryStarted(View<cc::IDiscoveryController>) { Note("discoveryStarted"); }
  void onDiscoveryStopped(View<cc::IDiscoveryController>) { Note("discoveryStopped"); }
  // Identities are joined with ", " in batch order. Two accessories give "discovered(gp-0002,
  // hs-0003-a-very-long-identity-string)", and an empty batch gives "discovered()".
  void onDiscovered(View<cc::IDiscoveryController>, ArrayView<const BasePtr<cc::IAccessory>> accessories) {
    std::string names;
    // The separator is added only once names already holds something, so no leading comma appears.
    for (const BasePtr<cc::IAccessory>& a : accessories) names += (names.empty() ? "" : ", ") + IdentityOf(a);
    Note("discovered(" + names + ")");
  }
};

class VisibilityRecorder : public Base<Core<VisibilityRecorder, cc::IVisibilityListener>>, public Recording {
 public:
  void onStarted(View<cc::IVisibilityController>) { Note("visibilityStarted"); }
  void onStopped(View<cc::IVisibilityController>) { Note("visibilityStopped"); }
};

class AutoPairRecorder : public Base<Core<AutoPairRecorder, cc::IAutoPairListener>>, public Recording {
 public:
  void onStateChanged(View<cc::IAutoPairController>, const cc::AutoPairState& state) {
    // The state's value text is copied into the line, for example "autoPairState(STOPPED)".
    Note("autoPairState(" + Text(state.value) + ")");
  }
  void onAutoPaired(View<cc::IAutoPairController>, View<cc::IAccessory> accessory) {
    Note("autoPaired(" + IdentityOf(accessory) + ")");
  }
};

class AssociationRecorder : public Base<Core<AssociationRecorder, cc::IAssociationStateListener>>,
                            public Recording {
 public:
  void onStateChanged(View<cc::IAccessory> accessory, const cc::AssociationState& state,
                      View<cc::IAssociationStateInformation> information) {
    // Information is reported only when it is missing: a null view appends ", null", and a present
    // one adds nothing. For example, "association(toy-0006, PAIRED)".
    Note("association(" + IdentityOf(accessory) + ", " + Text(state.value) + (information ? "" : ", null") + ")");
  }
};

class ConnectionRecorder : public Base<Core<ConnectionRecorder, cc::IConnectionStateListener>>, public Recording {
 public:
  void onStateChanged(View<cc::IAccessory> accessory, const cc::ConnectionState& state,
                      View<cc::IConnectionStateInformation> information) {
    // With information present, the disconnection reason is written; without it, "null". An unpair
    // gives "connection(rc-0001, DISCONNECTED, HOST_USER_TERMINATED)".
    const std::string reason = information ? Text(information->getDisconnectionReason().value) : "null";
    Note("connection(" + IdentityOf(accessory) + ", " + Text(state.value) + ", " + reason + ")");
  }
};

class PairingRecorder : public Base<Core<PairingRecorder, cc::IBluetoothPairingListener>>, public Recording {
 public:
  void onRequestReceived(View<cc::IBluetoothPairingController>, View<cc::IAccessory> accessory,
                         View<cc::IBluetoothPairingRequest> request) {
    // The line carries the pairing variant and, in quotes, the key the request holds.
    Note("pairingRequest(" + IdentityOf(accessory) + ", " + Text(request->getVariant().value) + ", \"" +
         Text(request->getKey()) + "\")");
  }
  void onCompleted(View<cc::IBluetoothPairingController>, View<cc::IAccessory> accessory,
                   const cc::AssociationState& state) {
    // The line carries the association state that the pairing finished in.
    Note("pairingCompleted(" + IdentityOf(accessory) + ", " + Text(state.value) + ")");
  }
};

// I: IAccessoryInformationListener2, or IAccessoryInformationListener alone.
template <class I>
class InformationRecorderT : public Base<Core<InformationRecorderT<I>, I>>, public Recording {
 public:
  void onBatteryLevelChanged(View<cc::IAccessory> a, int32_t level) {
    // The level is written as a decimal number, for example "battery(rc-0001, 54)".
    this->Note("battery(" + IdentityOf(a) + ", " + std::to_string(level) + ")");
  }
  void onAliasAdded(View<cc::IAccessory> a, View<cc::IAccessory> alias) {
    this->Note("aliasAdded(" + IdentityOf(a) + ", " + IdentityOf(alias) + ")");
  }
  void onAliasRemoved(View<cc::IAccessory> a, View<cc::IAccessory> alias) {
    this->Note("aliasRemoved(" + IdentityOf(a) + ", " + IdentityOf(alias) + ")");
  }
  void onNameChanged(View<cc::IAccessory> a, StringView name) {
    // The StringView is copied into a std::string and quoted, so an empty name still shows as "".
    this->Note("name(" + IdentityOf(a) + ", \"" + std::string(name) + "\")");
  }
  void onFirmwareVersionAvailable(View<cc::IAccessory> a, StringView version) {
    // The version is quoted the same way as a name.
    this->Note("firmwareAvailable(" + IdentityOf(a) + ", \"" + std::string(version) + "\")");
  }
};
using InformationRecorder = InformationRecorderT<cc::IAccessoryInformationListener2>;
using InformationRecorder1 = InformationRecorderT<cc::IAccessoryInformationListener>;

class DfuRecorder : public Base<Core<DfuRecorder, cc::IRemoteDfuListener>>, public Recording {
 public:
  // The label is put into every line, so two recorders on the same accessory can be told apart, as
  // "dfuStarted(second)" shows.
  explicit DfuRecorder(std::string label) : label_(std::move(label)) {}
  void onStarted(View<cc::IRemoteDfuController>) { Note("dfuStarted(" + label_ + ")"); }
  void onUpdated(View<cc::IRemoteDfuController>) { Note("dfuUpdated(" + label_ + ")"); }
  void onFailed(View<cc::IRemoteDfuController>) { Note("dfuFailed(" + label_ + ")"); }

 private:
  const std::string label_;
};

}  // namespace service_test
