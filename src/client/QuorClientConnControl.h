// The accessory control client: the module's one way to the connectivity controller service.
// Operations run on the JavaScript thread and return an AccessoryControlStatus; the service's
// notifications reach the client through its listener objects on the service's threads and
// are handed to the module's callback on a thread made for each event.
//
// Concurrency: the client's notification gate admits listener notifications while the
// client is initialised; deinitialize and the destructor close it and wait for the
// notifications inside, so the module's callback and the delegate listener are never used
// after them. A run's final state is let in until the destructor shuts the gate: it only
// counts the run off, under the feature's mutex, so the client is never used after it is
// destroyed. Each feature's members are guarded by the feature's FeatureMutex,
// the monitoring members by monitoringMutex; no two of them are held at once, except that
// getAssociationController takes monitoringMutex briefly under bluetoothPairingMutex.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/AccessoryBasicInfo.h"
#include "client/AccessoryControlClientCallback.h"
#include "client/AccessoryControlStatus.h"
#include "client/AccessoryStates.h"
#include "client/FeatureMutex.h"
#include "client/FeatureRuns.h"
#include "client/NotificationGate.h"
#include "client/QuorClientAccessoryInfoListener.h"
#include "client/QuorClientAssociationStateListener.h"
#include "client/QuorClientAutoPairListener.h"
#include "client/QuorClientConnControllerErrorListener.h"
#include "client/QuorClientConnDelegateListener.h"
#include "client/QuorClientConnectionStateListener.h"
#include "client/QuorClientDiscoveryListener.h"
#include "client/QuorClientPairingListener.h"
#include "client/QuorClientRemoteDfuListener.h"
#include "client/QuorClientVisibilityListener.h"
#include "client/TaggedLogger.h"
#include "connectivity_controller/errors.h"
#include "connectivity_controller/interfaces.h"
#include "ozmi/errors.h"

namespace com::tarsil::quor::client::quban {

struct SearchSettings;

using ConnectivityError = cc::_ozmi_::ConnectivityError<void>;
using BaseError = ozmi::errors::BaseError<void>;

class QuorClientConnControl : public ClientSideCallback {
 public:
  using DelegateFields = QuorClientConnDelegateListener::Fields;

  QuorClientConnControl();
  // Stops the discovery and autopair runs it started that are still going (a failure is
  // logged), deinitialises, cancels what the features left registered and disconnects every
  // listener from the client; waits for notifications being delivered. Never throws.
  ~QuorClientConnControl() override;
  QuorClientConnControl(const QuorClientConnControl&) = delete;
  QuorClientConnControl& operator=(const QuorClientConnControl&) = delete;

  // Connects to the service and starts association and connection monitoring. On a client
  // that is initialised already, the old connection is torn down first.
  int initialize(ModuleCallback* callback);
  // Always 0.
  int deinitialize();

  int startAccessoryDiscovery(const std::string& protocol, const std::string& category,
                              uint32_t duration);
  int cancelAccessoryDiscovery(const std::string& protocol);
  int setLocalDeviceVisibility(const std::string& protocol, int mode, uint32_t duration);
  int startAccessoryAutopair(const std::string& protocol, const std::string& category,
                             uint32_t duration);
  int cancelAccessoryAutopair(const std::string& protocol);
  int pairAccessory(const std::string& identity);
  int unpairAccessory(const std::string& identity);
  int sendAccessoryPairingResponse(const std::string& identity, const std::string& response);
  // Appends one basic-information text per accessory.
  int getAccessoryList(const std::string& listType, std::vector<std::string>& texts);
  int getAccessoryInfo(const std::string& identity, bool needExtraInfo,
                       const std::vector<std::string>& keys, std::string& info);
  int getAccessoryConfiguration(const std::string& identity, std::string& configuration);
  int connectAccessory(const std::string& identity);
  int disconnectAccessory(const std::string& identity);
  int startAccessoryDfu(const std::string& identity, const std::string& mode);

  // Notifications, called by the listener objects on the service's threads: each runs the
  // release routine of a final state, then hands the event to the module's callback on a
  // thread of its own and waits for it.
  void onAccessoryDiscovery(const ozmi::BasePtr<cc::IAccessory>& accessory) override;
  void onAccessoryDiscoveryStateChange(AccessoryDiscoveryState state) override;
  void onAccessoryAutopair(const ozmi::BasePtr<cc::IAccessory>& accessory) override;
  void onAccessoryAutopairStateChange(AccessoryAutopairState state) override;
  void onAccessoryPairingRequest(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                 const ozmi::BasePtr<cc::IBluetoothPairingRequest>& request) override;
  void onAccessoryPairingStateChange(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                     AccessoryPairingState state) override;
  void onAccessoryConnectionStateChange(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                        AccessoryConnectionState state,
                                        AccessoryDisconnectionReason reason) override;
  void onAccessoryInfoUpdate(const ozmi::BasePtr<cc::IAccessory>& accessory,
                             const std::string& info) override;
  void onAccessoryDfuStateChange(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                 AccessoryDfuState state) override;

  // Status of a caught error; one error line each (the connectivity one may add the base
  // one). Any thread.
  int translateConnectivityError(const ConnectivityError& error);
  int translateBaseError(const BaseError& error);

  // Name tables; a name outside them gives "Unknown" and an error line.
  cc::Protocol covertAccessoryProtocol(const std::string& name);
  std::string covertAccessoryProtocol(const cc::Protocol& protocol);
  cc::AccessoryCategory covertAccessoryCategory(const std::string& name);
  std::string covertAccessoryCategory(const cc::AccessoryCategory& category);

  // Accessory documents.
  nlohmann::json jsonlizeAccessoryBasicInfo(const ozmi::BasePtr<cc::IAccessory>& accessory);
  std::string stringifyAccessoryBasicInfo(const ozmi::BasePtr<cc::IAccessory>& accessory);
  // Reads the accessory anew for each field; service errors pass.
  std::shared_ptr<AccessoryBasicInfo> parseAccessoryBasicInfo(
      const ozmi::BasePtr<cc::IAccessory>& accessory);
  nlohmann::json jsonlizeAccessoryExtraInfo(const ozmi::BasePtr<cc::IAccessory>& accessory,
                                            const std::vector<std::string>& keys);
  nlohmann::json jsonlizeAccessoryConfiguration(const ozmi::BasePtr<cc::IConfigurationEntry>& entry);
  std::string stringifyAccessoryPairingRequest(
      const ozmi::BasePtr<cc::IBluetoothPairingRequest>& request);

  // Internal operations of the features. Set-up and release routines raise the service's
  // and the framework's errors; runners return a status.
  //
  // The connectivity controller; logs and raises NullPointerError "connectivity controller
  // not initialized" when there is none. JavaScript thread, or inside a notification.
  const ozmi::BasePtr<cc::IConnectivityController>& getConnController();
  // The client's delegate listener; logs and raises NullPointerError "delegate listener not
  // initialized" when there is none (before initialize, after deinitialize).
  QuorClientConnDelegateListener& getDelegateListener();
  // Copies the client's delegate listener into a listener's delegate part.
  template <class Listener>
  void refreshDelegate(const ozmi::BasePtr<Listener>& listener) {
    static_cast<QuorClientConnDelegateListener&>(*listener.get()) = getDelegateListener();
  }
  // For a release routine that takes `mutex`: when the calling thread holds it already (a
  // final notification delivered from inside a start or stop call made under it), queues
  // `release` of this client to run when that thread unlocks, and returns true. Errors of a
  // queued release are logged "<function>: failed, <what>".
  bool releaseWhenUnlocked(FeatureMutex& mutex, const char* function,
                           void (QuorClientConnControl::*release)());
  bool releaseWhenUnlocked(FeatureMutex& mutex, const char* function, std::function<void()> release);
  // The frame of a release routine (a member taking nothing) whose work needs `mutex`: put
  // off as releaseWhenUnlocked says when the calling thread holds the mutex; otherwise runs
  // release with the mutex held, then logs "<function>: done".
  void releaseUnder(FeatureMutex& mutex, const char* function,
                    void (QuorClientConnControl::*routine)(), const std::function<void()>& release);
  // The same frame, `again` being the routine to put off. With the mutex held, `free` counts
  // off what ended and says whether nothing is left in use; when so, `release` runs,
  // "<function>: done" is logged and `released` (if any) called; otherwise "<function>: still
  // in use, nothing released" (debug).
  void releaseUnder(FeatureMutex& mutex, const char* function, const std::function<void()>& again,
                    const std::function<bool()>& free, const std::function<void()>& release,
                    const Released& released = nullptr);
  // Cancels and drops a subscription, if any. When unsubscribe fails: with goOnAfterFailure,
  // logs "<function>: unsubscribe failed, <what>" and drops it all the same (tear-down);
  // otherwise the error passes and the subscription stays.
  void cancelSubscription(ozmi::BasePtr<ozmi::ISubscription>& subscription, const char* function,
                          bool goOnAfterFailure);

  // Discovery or autopair, as their starts and their release routine see them.
  struct SearchFeature {
    FeatureMutex& mutex;
    FeatureRuns& runs;  // guarded by mutex
    const char* releaseName;  // "deinitAccessoryDiscovery" or "deinitAccessoryAutopair"
    void (QuorClientConnControl::*release)();  // drops what the feature holds; mutex held
  };
  // The release routine of discovery and autopair, after a failed start or, with runEnded,
  // a run's final state (one run fewer): drops what the feature holds when no run is left
  // and none is on its way.
  void releaseSearch(const SearchFeature& feature, bool runEnded, const Released& released = nullptr);

  // Claims the run the start is asking for (see FeatureRuns).
  void initAccessoryDiscovery();
  int handleAccessoryDiscovery(
      const std::function<void(ozmi::BasePtr<cc::IDiscoveryController>&)>& operation);

  void initVisibility();
  // Releases subscription, listener and controller.
  void deinitVisibility();
  // The release routine of a stop: releases when no start of this client is left to stop.
  void endVisibility(Released released);
  // (discoverable, connectable); NotSupportedError for a mode outside 0 to 3.
  std::pair<bool, bool> convertVisibilityMode(int mode);

  // Claims the run the start is asking for (see FeatureRuns).
  void initAccessoryAutopair();
  int handleAccessoryAutopair(
      const std::function<void(ozmi::BasePtr<cc::IAutoPairController>&)>& operation);

  void initAccessoryAssociation();
  void initAccessoryConnection();
  void deinitAccessoryAssociation();
  void deinitAccessoryConnection();
  // Releases association and connection monitoring and Bluetooth pairing when no accessory is
  // associated any more; returns how many still are.
  unsigned long deinitAccessoryPairing();
  // A reference of its own to the association controller, or NullPointerError "association
  // controller not initialized" (logged).
  ozmi::BasePtr<cc::IAssociationController> getAssociationController();

  // With `pairing`, counts a pairing of that accessory as in flight, under the same lock as
  // the set-up (so that no completion releases the group in between).
  void initAccessoryPairing(const std::string* pairing = nullptr);
  void initBluetoothPairing(const std::string* pairing = nullptr);
  // Releases subscription, listener and controller, unless a pairing is in flight.
  void deinitBluetoothPairing();
  // The release routine of a completed pairing: that pairing is no longer in flight; the
  // group is released when none is left.
  void endBluetoothPairing(Released released, const ozmi::BasePtr<cc::IAccessory>& accessory);
  int handleAccessoryPairing(
      const std::function<void(const ozmi::BasePtr<cc::IBluetoothPairingController>&)>& operation);

  int handleAccessoryConnection(
      const std::function<void(const ozmi::BasePtr<cc::IConnectionController>&)>& operation);

  // Looks the accessory and its DFU controller up, then registers a listener through that
  // controller, unless the identity is registered already: that registration is left as it
  // is. Gives the controller the registration was made through, since a service may report
  // an update only to the listeners registered through the controller that started it. With
  // `claim`, a run of the registration is claimed under the same lock (see FeatureRuns).
  ozmi::BasePtr<cc::IRemoteDfuController> initAccessoryDfu(const std::string& identity, bool claim);
  // Ends the identity's registration (cancels its subscription); logs "deinitAccessoryDfu: done".
  void deinitAccessoryDfu(const std::string& identity);
  // The release routine of an update's end: one run of the accessory's registration ended;
  // the registration ends when no run is left and none is on its way.
  void deinitAccessoryDfu(const Released& released, const ozmi::BasePtr<cc::IAccessory>& accessory);

  // The lines of a failed step: their first %s is the function, the second the error's
  // what(). One text may serve both. Checked when compiled: two "%s" and no other conversion.
  struct FailureLines {
    consteval FailureLines(const char* both)  // NOLINT: implicit
        : connectivity(checked(both)), base(checked(both)) {}
    consteval FailureLines(const char* connectivity, const char* base)
        : connectivity(checked(connectivity)), base(checked(base)) {}
    const char* connectivity;  // for a ConnectivityError
    const char* base;          // for any other framework error

   private:
    static consteval const char* checked(const char* format) {
      int texts = 0;
      for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        if (c[1] != 's') throw "a failure line takes two %s and no other conversion";
        ++texts;
        ++c;
      }
      if (texts != 2) throw "a failure line takes two %s and no other conversion";
      return format;
    }
  };
  // Runs steps. A ConnectivityError or another framework error from them is logged at error
  // level with its line, cleanUp (if any) runs, and the translated status is returned;
  // nothing is returned when steps returned. Other exceptions pass.
  std::optional<int> runTranslated(const char* function, FailureLines lines,
                                   const std::function<void()>& steps,
                                   const std::function<void()>& cleanUp = nullptr);

  // Event forwarding: runs deliver with the module's callback (as it is then) on a new
  // thread and returns when that thread has finished. An exception of the callback is
  // dropped; one starting the thread passes.
  void forwardEvent(const std::function<void(ModuleCallback&)>& deliver);
  // False, after the error line "<function>: client callback not configured", when there is
  // no module callback.
  bool clientCallbackConfigured(const char* function);

 private:
  // The accessory's basic information, with values, to notify of the module's callback.
  template <class... Values>
  void forwardAccessory(const char* function, const ozmi::BasePtr<cc::IAccessory>& accessory,
                        void (ModuleCallback::*notify)(const std::shared_ptr<AccessoryBasicInfo>&, Values...),
                        Values... values);
  // A discovery or autopair state: its line, the release of a final state, then notify.
  template <class State>
  void forwardFeatureState(const char* function, State state, bool final, const char* feature,
                           std::function<void(Released)> DelegateFields::*release,
                           void (ModuleCallback::*notify)(State));
  // The start of a discovery or an autopair: the names converted and the feature set up by
  // init (which claims a run), then run with the settings (which accepts it when the service
  // does). A failed set-up runs the feature's release routine and gives NOT_SUPPORTED for a
  // std::runtime_error, the translated status for a framework or service error; a run that
  // fails, by status or by any exception, gives the claim back.
  int startSearch(const char* function, const SearchFeature& feature,
                  const std::string& protocol, const std::string& category,
                  uint32_t duration, const std::function<void()>& init,
                  const std::function<int(const SearchSettings&)>& run);
  // The identity's entries, cancelled and erased; remoteDfuMutex held. A failing unsubscribe
  // passes and leaves them.
  void dropAccessoryDfu(const std::string& identity);
  // pairAccessory and unpairAccessory: the set-up, then change on the accessory.
  // With awaitsCompletion, the change is a pairing, in flight until its completion.
  int changePairing(const char* function, const std::string& identity,
                    void (cc::IBluetoothPairingController::*change)(const ozmi::View<cc::IAccessory>&),
                    bool awaitsCompletion);
  // A start of discovery, autopair or visibility that the service did not accept gives its
  // run back.
  void giveBackRun(FeatureMutex& mutex, FeatureRuns& runs);
  // The destructor's stop of the discovery and autopair runs still going.
  void stopFeatureRuns();
  // Cancels the subscription (a failure passes and leaves everything in place), then drops
  // listener and controller.
  template <class Listener, class Controller>
  void releaseRegistration(ozmi::BasePtr<ozmi::ISubscription>& subscription, ozmi::BasePtr<Listener>& listener,
                           ozmi::BasePtr<Controller>& controller, const char* function) {
    cancelSubscription(subscription, function, false);
    listener.Reset();
    controller.Reset();
  }
  // The members a release drops.
  void releaseDiscovery();
  void releaseAutopair();
  void releaseVisibility();
  void releaseBluetoothPairing();
  // Tear-down steps of deinitialize that log a failure and go on.
  void releaseAssociationMonitoring(bool goOnAfterFailure);
  void releaseConnectionMonitoring(bool goOnAfterFailure);
  // Cancels the registrations that deinitialize leaves to the features.
  void cancelFeatureSubscriptions();

  ModuleCallback* clientCallback = nullptr;
  QuorClientConnDelegateListener* delegateListener = nullptr;
  ozmi::BasePtr<cc::IConnectivityController> connectivityController;
  ozmi::BasePtr<cc::IDiscoveryController> discoveryController;
  ozmi::BasePtr<cc::IVisibilityController> visibilityController;
  ozmi::BasePtr<cc::IAssociationController> associationController;
  ozmi::BasePtr<cc::IAutoPairController> autoPairController;
  ozmi::BasePtr<cc::IBluetoothPairingController> bluetoothPairingController;
  ozmi::BasePtr<cc::IConnectionController> connectionController;
  ozmi::BasePtr<cc::IRemoteController> remoteController;
  FeatureMutex remoteDfuMutex;
  ozmi::BasePtr<QuorClientConnControllerErrorListener> errorListener;
  ozmi::BasePtr<QuorClientDiscoveryListener> discoveryListener;
  ozmi::BasePtr<QuorClientVisibilityListener> visibilityListener;
  ozmi::BasePtr<QuorClientAutoPairListener> autoPairListener;
  ozmi::BasePtr<QuorClientAssociationStateListener> associationStateListener;
  ozmi::BasePtr<QuorClientPairingListener> pairingListener;
  ozmi::BasePtr<QuorClientConnectionStateListener> connectionStateListener;
  std::unordered_map<std::string, ozmi::BasePtr<cc::IRemoteDfuListener>> remoteDfuListeners;
  ozmi::BasePtr<QuorClientAccessoryInfoListener> accessoryInfoListener;
  ozmi::BasePtr<cc::IMonitor> monitor;
  ozmi::BasePtr<ozmi::ISubscription> errorSubscription;
  ozmi::BasePtr<ozmi::ISubscription> visibilitySubscription;
  ozmi::BasePtr<ozmi::ISubscription> associationSubscription;
  ozmi::BasePtr<ozmi::ISubscription> autoPairSubscription;
  ozmi::BasePtr<ozmi::ISubscription> pairingSubscription;
  ozmi::BasePtr<ozmi::ISubscription> connectionSubscription;
  std::unordered_map<std::string, ozmi::BasePtr<ozmi::ISubscription>> remoteDfuSubscriptions;
  // The controller each of remoteDfuSubscriptions was made through.
  std::unordered_map<std::string, ozmi::BasePtr<cc::IRemoteDfuController>> remoteDfuControllers;
  // The updates of each registration: the starts on their way and the updates whose end is to
  // come. An end releases the registration only when none is left.
  std::unordered_map<std::string, FeatureRuns> remoteDfuRuns;
  ozmi::BasePtr<ozmi::ISubscription> accessoryInfoSubscription;
  std::unordered_map<std::string, ozmi::BasePtr<cc::IAccessory>> pendingPairingRequests;
  // Guarded by discoveryMutex, autoPairMutex and visibilityMutex respectively.
  FeatureRuns discoveryRuns;
  FeatureRuns autoPairRuns;
  // Starts whose stop is still to come; a start while visibility is on replaces it.
  FeatureRuns visibilityRuns;
  // Whether visibility this client started is on, as far as its own calls tell.
  bool visibilityOn = false;
  // Identities of the pairings started and not completed; guarded by bluetoothPairingMutex.
  std::multiset<std::string> pairingsInFlight;
  // One pairing of `identity` in flight the less (none when it has none); bluetoothPairingMutex held.
  void forgetPairing(const std::string& identity);
  FeatureMutex pairingRequestMutex;
  FeatureMutex discoveryMutex;
  FeatureMutex visibilityMutex;
  FeatureMutex autoPairMutex;
  FeatureMutex bluetoothPairingMutex;
  // Guards monitor and the association and connection members.
  FeatureMutex monitoringMutex;
  const SearchFeature discoverySearch{discoveryMutex, discoveryRuns, "deinitAccessoryDiscovery",
                                      &QuorClientConnControl::releaseDiscovery};
  const SearchFeature autopairSearch{autoPairMutex, autoPairRuns, "deinitAccessoryAutopair",
                                     &QuorClientConnControl::releaseAutopair};
  const char* const pairedListTypeName = "accessory.listtype.PAIRED";
  const char* const connectedListTypeName = "accessory.listtype.CONNECTED";
  const char* const discoveredListTypeName = "accessory.listtype.DISCOVERED";
  const char* const manualDfuModeName = "accessory.dfumode.MANUAL";
  const char* const forcedDfuModeName = "accessory.dfumode.FORCED";
  // Shared with every listener's delegate part.
  const std::shared_ptr<NotificationGate> notificationGate;
  TaggedLogger logger;
};

}  // namespace com::tarsil::quor::client::quban
