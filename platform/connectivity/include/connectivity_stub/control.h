// Test control of the stand-in connectivity controller service (libconnectivity_service.so).
// Every function here may be called from any thread; Install and WaitIdle are refused on the
// service's own notifier threads (from inside a listener method).
//
// The service is a component of the stand-in framework library, registered under
// kComponentPath. Loading the library installs it with ScenarioFromEnvironment();
// Install() replaces the whole service state (ozmi_stub::Reset() drops the framework's
// registration: install again after it).
//
// Behaviour, in short (the README has the flows):
// - Calls answer at once. Notifications are delivered later by the service's notifier
//   threads, never from inside the call that caused them (except in the synchronous-final
//   mode below). Notifications about one accessory, and those of one flow, keep their order;
//   different accessories and features overlap on several threads.
// - No service lock is held while a listener method runs: a listener may unsubscribe and
//   call back into the service. The service holds one listener reference per registration
//   (taken at registration, given back by the first unsubscribe) and one per call in
//   flight; unsubscribe is idempotent. A subscription dropped without unsubscribe stays
//   registered until the next Install().
// - Every list, lookup and notification hands out new accessory objects.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace connectivity_stub {

inline constexpr std::string_view kComponentPath = "/com.tarsil.vantor.connectivity_controller";

// A point in real time, or a length of time.
struct Instant {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  friend bool operator==(const Instant&, const Instant&) = default;
};

// The icon flags of IFeatureOrvia.
struct OrviaIcon {
  bool orvia = false;
  bool mic = false;
  bool orviaMic = false;
  friend bool operator==(const OrviaIcon&, const OrviaIcon&) = default;
};

// One accessory as the service knows it. Every text may hold any bytes.
struct Accessory {
  std::string identity;
  std::string name;
  std::string protocol;  // normally "BLUETOOTH" or "USB"; any text is answered as it is
  std::string category;
  std::vector<std::string> capabilities;
  bool associated = false;
  bool connected = false;
  bool discoverable = false;    // found by a discovery whose settings match it
  bool discovered = false;      // in getDiscoveredAccessories (set when a discovery reports it)
  bool autopairTarget = false;  // paired by an autopair whose settings match it
  Instant lastConnected;
  Instant lastDisconnected;
  Instant lastAssociation;
  int32_t batteryLevel = 0;
  std::string firmwareVersion;
  std::string availableFirmwareVersion;  // IAccessory2; a successful update installs it
  std::string serialNumber;
  std::string skuId;
  int32_t vendorId = 0;
  int32_t productId = 0;
  std::optional<std::array<uint8_t, 6>> macAddress;  // none: getBluetoothInformation answers null
  std::string usbPath;                               // empty: getUsbInformation answers null
  int interfaceLevel = 1;  // 1: IAccessory; 2: also IAccessory2; 3: also IAccessory3
  OrviaIcon icon;          // the configuration of an IAccessory3
  // Pairing: the request the accessory sends, and what a response must hold to be accepted:
  // the same variant; for COMPARE and CONSENT accept = true; for DISPLAY and INPUT the key
  // expectedKey (the accept flag is not looked at).
  std::string pairingVariant = "CONSENT";
  std::string pairingKey;
  std::string expectedKey;
  bool dfuFails = false;   // a firmware update ends with onFailed
  bool forcedDfu = false;  // its firmware-update controller offers IRemoteDfuController2

  friend bool operator==(const Accessory&, const Accessory&) = default;
};

// The eight accessories installed by default, in list order:
// "rc-0001", "gp-0002", "hs-0003-a-very-long-identity-string", "kb-0004", "ph-0005",
// "toy-0006", "odd-0007", "usb-gc-0008".
std::vector<Accessory> Fixture();

// Accessories, in list order. PutAccessory replaces the accessory with the same identity in
// place, or appends a new one.
std::vector<Accessory> Accessories();
std::optional<Accessory> FindAccessory(std::string_view identity);
void PutAccessory(Accessory accessory);
bool RemoveAccessory(std::string_view identity);

// What is registered under kComponentPath.
enum class Component {
  kService,         // the service (answers IConnectivityManager)
  kNone,            // nothing: getComponent fails
  kWithoutManager,  // an object that answers only IStandard
};

// The next `count` calls of `method` ("IConnectivityController.getMonitor": interface and
// method as the type library names them) fail with a new error object of `lineage` and
// `message`. With an identity, only calls about that accessory count (an accessory's own
// methods, a lookup by that identity, a controller call given that accessory).
struct Failure {
  std::string method;
  int count = 1;
  std::string lineage;
  std::string message;
  std::string identity;
};

// Abnormal answers a careless service could give. Each applies to the next `count` calls of
// one method of IConnectivityManager (the component, at once), IConnectivityController or
// IAccessory / IAccessory2 / IAccessory3, on objects handed out after it was set: those are
// then misbehaving stand-ins with a hand-built method table that forward every other call.
enum class Abnormal {
  kNullResult,             // an interface result declared non-nullable answered null, no error
  kValueWithError,         // an interface or bool result's value word set together with an error
  kBoolWord2,              // a bool result answered as the word 2
  kBoolWord3,              // a bool result answered as the word 3
  kFilledResultWithError,  // a result object (string, array) filled and an error returned
  kTaggedQueryAnswer,      // a flags-2 query answered with bit 0 of the pointer set
};
struct AbnormalAnswer {
  std::string method;  // for kTaggedQueryAnswer: "IAccessory.tryQueryInterface"
  Abnormal kind = Abnormal::kNullResult;
  int count = 1;
  std::string identity;  // only objects of this accessory; empty: any
};

struct Scenario {
  bool testClock = false;  // time moves only by AdvanceClock (else real time)
  bool syncFinal = false;  // see SetSyncFinal
  Component component = Component::kService;
  bool fixture = true;  // install Fixture() (else no accessory)
  std::vector<Failure> failures;
};

// The scenario named by the environment:
//   QUOR_SIM_SCENARIO  comma-separated words: "realtime" (default) or "testclock",
//                      "sync-final", "no-component", "no-manager", "empty" (no accessory),
//                      "strict" (see SetStrict; not part of the Scenario);
//   QUOR_SIM_FAIL      failures separated by ";", each METHOD[@IDENTITY]=ERROR[*COUNT][:MESSAGE],
//                      ERROR one of ConnectivityError, Busy, Fail, NotFound, OutOfResources,
//                      ServerDisconnected, TryAgain, or a whole lineage; COUNT 1 and MESSAGE
//                      "injected failure" by default.
// A word or item it cannot read is reported on stderr and left out.
Scenario ScenarioFromEnvironment();

// The lineage of one of the service's error names ("Busy" gives
// "com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller.ConnectivityError");
// any other text is returned as it is.
std::string Lineage(std::string_view errorName);

// Stops every flow (notifications not yet delivered are dropped; one being delivered is
// waited for), gives back every listener reference and registration, forgets failures,
// abnormal answers, the journal and the listener errors, restarts the clock, installs the
// accessories and registers the component of the scenario with the framework stand-in.
// Objects handed out before keep working against the new state.
void Install(const Scenario& scenario);

// Registers the component of the installed scenario again (after ozmi_stub::Reset()), without
// touching the service's state.
void RegisterComponent();

void FailNext(Failure failure);
void AnswerAbnormally(AbnormalAnswer answer);

// Synchronous-final mode: a call delivers the notifications it causes on the caller's thread
// before it returns, up to the next wait for the clock or for a pairing response, and a
// firmware update takes no time. So the final notifications arrive from inside the client's
// own call: discovery, visibility and autopair stopped (stop(), or start() with a zero
// duration), pairing completed (sendResponse(), stop()), unpair's UNPAIRED, DFU updated or
// failed (start(), startForcedDfu()). Notifications caused by the clock still come from the
// notifier threads.
void SetSyncFinal(bool on);

// The strict forms: the service answers in the forms a conforming service may use besides
// the convenient ones. A settings builder's setter returns a new builder (the one it was
// called on stays as it was); a discovery batch may hold no accessory; texts handed to
// listeners lie in larger buffers, not zero-terminated; a flags-2 query of an accessory
// answers with a new reference (bit 1 clear); result words carry noise in the bits that do
// not count (above the lowest bit of a bool, above the low 32 bits of an int32, above the six
// bytes of a MAC address); the information argument is null for the states REJECTED,
// CONNECTING_ABORTED, DISCONNECTING_ABORTED, DISASSOCIATION_ABORTED and for the association
// states of an autopair run; getUsbInformation of an accessory not on USB answers an object
// whose serial number is empty; a firmware update is reported only to the listeners
// registered through the controller that started it. On when the word "strict" is in
// QUOR_SIM_SCENARIO when the library is loaded; it lasts for the process (Install keeps it).
void SetStrict(bool on);
bool StrictFromEnvironment();
// While on, the final notification of every discovery, autopair and visibility run that ends
// (by stop() or at the end of its duration) is kept back; the run has left the
// service already, so a new start is accepted meanwhile. Turning it off queues the kept ones
// on their flows, in the order they ended, after what those flows queued meanwhile.
// Install() drops them and turns the hold off.
void HoldRunEnds(bool on);

// The clock. Durations and the pairing-response time-out run on it. The test clock starts
// at kTestClockStart and moves only here; timers that come due run in order, from this call.
inline constexpr Instant kTestClockStart{1750000000, 0};
void AdvanceClock(std::chrono::nanoseconds by);
Instant Now();

// Waits until no notification is queued or being delivered and no timer is running (at
// most `timeout`); false on time-out. Refused (false at once) on a notifier thread.
bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A notification for listeners, emitted from the notifier threads like the service's own.
enum class Note {
  kCriticalError,             // IErrorListener.onCriticalError
  kDiscoveryStarted,          // IDiscoveryListener of the running discovery
  kDiscoveryStopped,          //   (also ends that discovery and gives back its listener)
  kDiscovered,                //   identities
  kVisibilityStarted,         // IVisibilityListener.onStarted
  kVisibilityStopped,         // IVisibilityListener.onStopped
  kAutoPairState,             // IAutoPairListener.onStateChanged: text
  kAutoPaired,                // IAutoPairListener.onAutoPaired: identity
  kAssociationState,          // IAssociationStateListener: identity, text, withInformation
  kConnectionState,           // IConnectionStateListener: identity, text, withInformation, reason
  kPairingRequest,            // IBluetoothPairingListener.onRequestReceived: identity, text
                              //   (variant), key; the service then waits for its response
  kPairingCompleted,          // IBluetoothPairingListener.onCompleted: identity, text
  kBatteryLevel,              // IAccessoryInformationListener: identity, number
  kNameChanged,               //   identity, text
  kAliasAdded,                //   identity, text (the alias's identity)
  kAliasRemoved,              //   identity, text
  kFirmwareVersionAvailable,  // IAccessoryInformationListener2: identity, text
  kDfuStarted,                // IRemoteDfuListener of the accessory's updates: identity
  kDfuUpdated,
  kDfuFailed,
};
struct Notification {
  Note kind = Note::kCriticalError;
  std::string identity;
  std::vector<std::string> identities;
  std::string text;
  std::string key;
  int32_t number = 0;
  bool withInformation = true;       // null information object when false
  std::string reason = "NO_ERROR";  // the DisconnectionReason of the information object
};
void Emit(Notification notification);

// Calls received, in order (the most recent 100,000), one line each: "Interface.method(arguments)". Arguments: enumeration
// values as their text (BLUETOOTH), strings quoted ("rc-0001"), bools true/false, durations
// {seconds, nanoseconds}, an accessory as its identity, other interfaces as "settings",
// "listener", "response", "filter" or "null". Methods of an accessory, of what is read from it
// and of its firmware-update controller end with " @identity":
// "IAccessory.getName() @rc-0001", "IRemoteDfuController.start() @rc-0001".
std::vector<std::string> Journal();
void ClearJournal();

// Errors that listener methods returned: "Interface.method" and the error's lineage and
// message. The service gives each error object back after reading it.
struct ListenerError {
  std::string method;
  std::string lineage;
  std::string message;
  friend bool operator==(const ListenerError&, const ListenerError&) = default;
};
std::vector<ListenerError> ListenerErrors();
void ClearListenerErrors();

struct Counters {
  size_t objects = 0;             // live objects the service made, the component excluded
  size_t subscriptions = 0;       // registrations not cancelled
  size_t listenerReferences = 0;  // references the service holds on listener objects
  size_t pendingNotifications = 0;
  friend bool operator==(const Counters&, const Counters&) = default;
};
Counters GetCounters();
// References on the registered component (1: only the framework's registry); 0 when none.
uint64_t ComponentReferences();

// Feature state, for tests.
bool DiscoveryRunning();
bool AutoPairRunning();
bool VisibilityStarted();
std::vector<std::string> PendingPairingRequests();  // identities, in request order

}  // namespace connectivity_stub
