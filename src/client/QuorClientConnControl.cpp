/*
 * Lifecycle and shared helpers of the accessory control client. initialize gets the connectivity
 * controller from a process component, registers the error listener, opens the notification gate
 * and starts association and connection monitoring; when a step fails it runs deinitialize and
 * returns the translated status. deinitialize first closes the gate, which waits for the
 * notifications inside, then drops the callback, the delegate and the feature members, each under
 * its own mutex. runTranslated, releaseWhenUnlocked and releaseUnder are the helpers the feature
 * files use to run service calls and to put a release off while the thread holds that feature's
 * mutex.
 */
#include "client/QuorClientConnControl.h"

#include <exception>
#include <utility>

#include "ozmi/process.h"

namespace com::tarsil::quor::client::quban {

namespace {
constexpr char kConnectivityControllerPath[] = "/com.tarsil.vantor.connectivity_controller";

// Stops the runs of one feature when any is still going; a failure is logged.
template <class Controller>
void stopRuns(FeatureMutex& mutex, const FeatureRuns& runs, const ozmi::BasePtr<Controller>& controller,
              const TaggedLogger& logger, const char* feature) {
  std::lock_guard<FeatureMutex> lock(mutex);
  // Nothing to stop when every run has ended or no controller was fetched; a failed stop is only
  // logged, so the destructor goes on.
  if (runs.none() || !controller) return;
  try {
    controller->stop();
    logger.info("%s: %s stopped", "~QuorClientConnControl", feature);
  } catch (const std::exception& error) {
    logger.error("%s: stop %s failed, %s", "~QuorClientConnControl", feature, error.what());
  }
}

}  // namespace

QuorClientConnControl::QuorClientConnControl()
    : notificationGate(std::make_shared<NotificationGate>()), logger("QuorClientConnControl", 0) {}

QuorClientConnControl::~QuorClientConnControl() {
  try {
    // Shut first, so even final states are refused from here and the notifications already inside
    // are waited for before the tear-down.
    notificationGate->shutDown();
    // Order: gate shut, runs stopped, deinitialize, then the registrations the features kept are
    // cancelled.
    stopFeatureRuns();
    deinitialize();
    cancelFeatureSubscriptions();
  } catch (...) {
    // Nothing leaves a destructor; every step above logs its own failures.
  }
}

int QuorClientConnControl::initialize(ModuleCallback* callback) {
  // Initialised before: tear that connection down, cancelling its subscriptions.
  if (clientCallback != nullptr || delegateListener != nullptr || connectivityController ||
      errorSubscription) {
    deinitialize();
  }
  // The block above has left both null, whether or not deinitialize ran, so the new callback and a
  // fresh delegate are always taken.
  if (clientCallback == nullptr) clientCallback = callback;
  if (delegateListener == nullptr) {
    delegateListener = new QuorClientConnDelegateListener();
    // attach gives the delegate this client and the shared gate; listeners get copies of it
    // through refreshDelegate.
    delegateListener->attach(this, notificationGate);
  }

  // Each failing step below runs this, which tears down what was done so far and leaves the gate
  // closed.
  const std::function<void()> tearDown = [this] { deinitialize(); };
  ozmi::BasePtr<cc::IConnectivityController> controller;
  if (const std::optional<int> failed = runTranslated(
          "initialize", "%s: Get connectivity controller failed %s",
          [&] {
            const ozmi::BasePtr<ozmi::IStandard> component =
                ozmi::GetProcess()->getComponent(kConnectivityControllerPath);
            // Kept in a local until the step succeeds, so a failure leaves connectivityController
            // empty, as deinitialize left it.
            controller =
                component.QueryInterface<cc::IConnectivityManager>()->getConnectivityController();
          },
          tearDown)) {
    return *failed;
  }
  connectivityController = std::move(controller);

  ozmi::BasePtr<ozmi::ISubscription> subscription;
  if (const std::optional<int> failed = runTranslated(
          "initialize", {"%s: Add error listener failed %s", "%s: Add error listener failed, %s"},
          [&] {
            errorListener = makeListener<QuorClientConnControllerErrorListener>();
            subscription =
                getConnController()->addErrorListener(ozmi::View<cc::IErrorListener>(errorListener));
          },
          tearDown)) {
    return *failed;
  }
  errorSubscription = std::move(subscription);

  // Notifications may come as soon as the monitoring listeners are registered.
  notificationGate->open();
  if (const std::optional<int> failed = runTranslated(
          "initialize", "%s: Init accessory monitoring failed, %s",
          [this] {
            initAccessoryAssociation();
            initAccessoryConnection();
          },
          tearDown)) {
    return *failed;
  }
  logger.info("%s: done", "initialize");
  return SUCCESS;
}

int QuorClientConnControl::deinitialize() {
  // From here on no notification reaches the callback, the delegate or the members below.
  notificationGate->close();
  // Released after the gate has closed; with goOnAfterFailure a failing unsubscribe is logged and
  // the tear-down goes on.
  releaseAssociationMonitoring(true);
  releaseConnectionMonitoring(true);
  clientCallback = nullptr;
  if (delegateListener != nullptr) {
    // Deleted only after close() has returned, so no admitted notification is still inside it.
    delete delegateListener;
    delegateListener = nullptr;
  }
  cancelSubscription(errorSubscription, "deinitialize", true);
  errorListener.Reset();
  connectivityController.Reset();
  {
    std::lock_guard<FeatureMutex> lock(monitoringMutex);
    monitor.Reset();
  }
  {
    std::lock_guard<FeatureMutex> lock(pairingRequestMutex);
    pendingPairingRequests.clear();
  }
  {
    // Completions that come while deinitialised are dropped: forget what was in flight.
    std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
    pairingsInFlight.clear();
  }
  {
    // A firmware-update registration is cancelled before it is dropped.
    std::lock_guard<FeatureMutex> lock(remoteDfuMutex);
    for (auto& entry : remoteDfuSubscriptions) {
      cancelSubscription(entry.second, "deinitialize", true);
    }
    remoteDfuListeners.clear();
    remoteDfuSubscriptions.clear();
    remoteDfuControllers.clear();
    remoteDfuRuns.clear();
  }
  remoteController.Reset();
  logger.info("%s: done", "deinitialize");
  return 0;
}

// Throws instead of returning an empty pointer; the reference holds only until deinitialize resets
// the member.
const ozmi::BasePtr<cc::IConnectivityController>& QuorClientConnControl::getConnController() {
  if (!connectivityController) {
    logger.error("%s: connectivity controller not initialized", "getConnController");
    throw ozmi::errors::NullPointerError<void>("connectivity controller not initialized");
  }
  return connectivityController;
}

QuorClientConnDelegateListener& QuorClientConnControl::getDelegateListener() {
  if (delegateListener == nullptr) {
    logger.error("%s: delegate listener not initialized", "getDelegateListener");
    throw ozmi::errors::NullPointerError<void>("delegate listener not initialized");
  }
  return *delegateListener;
}

// ConnectivityError is caught first so that its own line is chosen; cleanUp runs after the line is
// logged and before the status is translated. Other exception types pass.
std::optional<int> QuorClientConnControl::runTranslated(const char* function, FailureLines lines,
                                                       const std::function<void()>& steps,
                                                       const std::function<void()>& cleanUp) {
  try {
    steps();
  } catch (const ConnectivityError& error) {
    logger.error(lines.connectivity, function, error.what());
    if (cleanUp) cleanUp();
    return translateConnectivityError(error);
  } catch (const BaseError& error) {
    logger.error(lines.base, function, error.what());
    if (cleanUp) cleanUp();
    return translateBaseError(error);
  }
  return std::nullopt;
}

bool QuorClientConnControl::releaseWhenUnlocked(FeatureMutex& mutex, const char* function,
                                                void (QuorClientConnControl::*release)()) {
  return releaseWhenUnlocked(mutex, function, [this, release] { (this->*release)(); });
}

bool QuorClientConnControl::releaseWhenUnlocked(FeatureMutex& mutex, const char* function,
                                                std::function<void()> release) {
  // False when the mutex is free or held by another thread; the caller then takes it itself.
  if (!mutex.heldByThisThread()) return false;
  logger.debug("%s: release put off until the running call returns", function);
  // The release is moved into the queued closure; by the time it runs, the notification that
  // queued it has returned, so an error it throws is logged here.
  mutex.runAfterUnlock([this, function, release = std::move(release)] {
    try {
      release();
    } catch (const std::exception& error) {
      logger.error("%s: failed, %s", function, error.what());
    }
  });
  return true;
}

void QuorClientConnControl::releaseUnder(FeatureMutex& mutex, const char* function,
                                         void (QuorClientConnControl::*routine)(),
                                         const std::function<void()>& release) {
  // The plain form has nothing to count: free always answers yes, so release runs whenever this
  // thread does not already hold the mutex.
  releaseUnder(
      mutex, function, [this, routine] { (this->*routine)(); }, [] { return true; }, release);
}

void QuorClientConnControl::releaseUnder(FeatureMutex& mutex, const char* function,
                                         const std::function<void()>& again,
                                         const std::function<bool()>& free,
                                         const std::function<void()>& release,
                                         const Released& released) {
  // When put off, the whole routine runs again later, so free() is evaluated then, under the lock,
  // not now.
  if (releaseWhenUnlocked(mutex, function, again)) return;
  bool done = false;
  {
    std::lock_guard<FeatureMutex> lock(mutex);
    // free and release run under one hold of the lock, so the count and the release see the same
    // state.
    done = free();
    if (done) release();
  }
  if (!done) {
    logger.debug("%s: still in use, nothing released", function);
    return;
  }
  logger.info("%s: done", function);
  // released is called outside the lock.
  if (released) released();
}

void QuorClientConnControl::giveBackRun(FeatureMutex& mutex, FeatureRuns& runs) {
  std::lock_guard<FeatureMutex> lock(mutex);
  runs.giveBack();
}

void QuorClientConnControl::cancelSubscription(ozmi::BasePtr<ozmi::ISubscription>& subscription,
                                               const char* function, bool goOnAfterFailure) {
  // An empty subscription is left as it is.
  if (!subscription) return;
  try {
    subscription->unsubscribe();
  } catch (const BaseError& error) {
    // Rethrown with the subscription kept, so a later call can try to unsubscribe again.
    if (!goOnAfterFailure) throw;
    logger.error("%s: unsubscribe failed, %s", function, error.what());
  }
  subscription.Reset();
}

void QuorClientConnControl::stopFeatureRuns() {
  // Discovery and autopair only, each under its own mutex, one after the other.
  stopRuns(discoveryMutex, discoveryRuns, discoveryController, logger, "discovery");
  stopRuns(autoPairMutex, autoPairRuns, autoPairController, logger, "autopair");
}

// Each subscription is cancelled under its feature's mutex, one mutex at a time, as the header's
// locking rule asks.
void QuorClientConnControl::cancelFeatureSubscriptions() {
  {
    std::lock_guard<FeatureMutex> lock(visibilityMutex);
    cancelSubscription(visibilitySubscription, "~QuorClientConnControl", true);
  }
  {
    std::lock_guard<FeatureMutex> lock(autoPairMutex);
    cancelSubscription(autoPairSubscription, "~QuorClientConnControl", true);
  }
  {
    std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
    cancelSubscription(pairingSubscription, "~QuorClientConnControl", true);
  }
}

}  // namespace com::tarsil::quor::client::quban
