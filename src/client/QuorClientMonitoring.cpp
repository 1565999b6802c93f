/*
 * Sets up and tears down the monitor subscriptions of accessory association, of connection and of
 * accessory information. Each init takes monitoringMutex and creates the monitor, listener,
 * subscription and controller only when they are absent, so a repeated init reuses them. The
 * delegate's release routine and refreshDelegate run on every init call. Each deinit releases
 * under the same mutex. deinitAccessoryPairing refuses while any accessory is still associated;
 * otherwise it tears down connection, association and then Bluetooth pairing.
 * getAssociationController throws until initAccessoryAssociation has stored a controller.
 */
#include <mutex>

#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

void QuorClientConnControl::initAccessoryAssociation() {
  {
    std::lock_guard<FeatureMutex> lock(monitoringMutex);
    if (!monitor) monitor = getConnController()->getMonitor();
    if (!associationStateListener) {
      associationStateListener = makeListener<QuorClientAssociationStateListener>();
    }
    // Set on every init. The association release routine reports how many accessories are still
    // associated, through deinitAccessoryPairing's count.
    getDelegateListener().set(&DelegateFields::associationRelease,
                              std::function<unsigned long()>([this] { return deinitAccessoryPairing(); }));
    refreshDelegate(associationStateListener);
    if (!associationSubscription) {
      // Subscribed only once. The service gets a view, while the member pointer keeps the listener
      // alive until a release resets it.
      associationSubscription = monitor->addAssociationStateListener(
          ozmi::View<cc::IAssociationStateListener>(associationStateListener));
    }
    if (!associationController) {
      associationController = getConnController()->getAssociationController();
    }
  }
  logger.info("%s: done", "initAccessoryAssociation");
}

void QuorClientConnControl::initAccessoryConnection() {
  {
    std::lock_guard<FeatureMutex> lock(monitoringMutex);
    if (!monitor) monitor = getConnController()->getMonitor();
    if (!connectionStateListener) {
      connectionStateListener = makeListener<QuorClientConnectionStateListener>();
    }
    // Connection monitoring registers an empty release routine, so ending a connection run
    // releases nothing here.
    getDelegateListener().set(&DelegateFields::connectionRelease, std::function<void()>([] {}));
    refreshDelegate(connectionStateListener);
    if (!connectionSubscription) {
      connectionSubscription = monitor->addConnectionStateListener(
          ozmi::View<cc::IConnectionStateListener>(connectionStateListener));
    }
    // The information listener lives and dies with connection monitoring, so onAccessoryInfoUpdate
    // finds it null after deinitAccessoryConnection.
    if (!accessoryInfoListener) {
      accessoryInfoListener = makeListener<QuorClientAccessoryInfoListener>();
    }
    refreshDelegate(accessoryInfoListener);
    if (!accessoryInfoSubscription) {
      accessoryInfoSubscription = monitor->addAccessoryInformationListener(
          ozmi::View<cc::IAccessoryInformationListener>(accessoryInfoListener));
    }
  }
  logger.info("%s: done", "initAccessoryConnection");
}

void QuorClientConnControl::deinitAccessoryAssociation() { releaseAssociationMonitoring(false); }

void QuorClientConnControl::deinitAccessoryConnection() { releaseConnectionMonitoring(false); }

// goOnAfterFailure goes to cancelSubscription. The listener and controller are reset after the
// subscription is cancelled.
void QuorClientConnControl::releaseAssociationMonitoring(bool goOnAfterFailure) {
  releaseUnder(monitoringMutex, "deinitAccessoryAssociation",
               &QuorClientConnControl::deinitAccessoryAssociation, [&] {
                 cancelSubscription(associationSubscription, "deinitAccessoryAssociation",
                                    goOnAfterFailure);
                 associationStateListener.Reset();
                 associationController.Reset();
               });
}

void QuorClientConnControl::releaseConnectionMonitoring(bool goOnAfterFailure) {
  const char* const function = "deinitAccessoryConnection";
  releaseUnder(monitoringMutex, function, &QuorClientConnControl::deinitAccessoryConnection, [&] {
    cancelSubscription(connectionSubscription, function, goOnAfterFailure);
    connectionStateListener.Reset();
    connectionController.Reset();
    // Both subscriptions of connection monitoring are cancelled in the one release, connection
    // first.
    cancelSubscription(accessoryInfoSubscription, function, goOnAfterFailure);
    accessoryInfoListener.Reset();
  });
}

// Counts associated accessories with no filter. A count of 2, for example, releases nothing and
// returns 2. Zero tears down connection, association and Bluetooth pairing, in that order, and
// returns 0.
unsigned long QuorClientConnControl::deinitAccessoryPairing() {
  const unsigned long count = getConnController()->getAssociatedAccessories(nullptr).size();
  if (count != 0) {
    logger.warn("%s: %lu accessories still associated, cannot deinit", "deinitAccessoryPairing",
                count);
    return count;
  }
  logger.info("%s: no accessory associated", "deinitAccessoryPairing");
  deinitAccessoryConnection();
  deinitAccessoryAssociation();
  deinitBluetoothPairing();
  logger.info("%s: done", "deinitAccessoryPairing");
  return 0;
}

// The lock covers only the check and the copy that is returned. The error is logged and thrown
// after the lock is left.
ozmi::BasePtr<cc::IAssociationController> QuorClientConnControl::getAssociationController() {
  {
    std::lock_guard<FeatureMutex> lock(monitoringMutex);
    if (associationController) return associationController;
  }
  logger.error("%s: association controller not initialized", "getAssociationController");
  throw ozmi::errors::NullPointerError<void>("association controller not initialized");
}

}  // namespace com::tarsil::quor::client::quban
