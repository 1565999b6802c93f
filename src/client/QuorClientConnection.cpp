// Connecting and disconnecting accessories, named by their identities.
#include <mutex>

#include "client/QuorClientConnControl.h"

namespace com::tarsil::quor::client::quban {

namespace {

// Identities match as exact byte strings.
bool hasIdentity(const ozmi::BasePtr<cc::IAccessory>& accessory, const std::string& identity) {
  return accessory->getIdentity() == ozmi::StringView(identity);
}

}  // namespace

int QuorClientConnControl::connectAccessory(const std::string& identity) {
  const char* const function = "connectAccessory";
  logger.debug("%s: identity:%s", function, identity.c_str());
  cc::AccessoryArray associated;
  // Any failure in setting up the connection or in listing the associated accessories becomes the
  // returned code; deinitAccessoryConnection is passed along with the work.
  if (const std::optional<int> failed = runTranslated(
          function, "%s: failed, %s",
          [&] {
            initAccessoryConnection();
            associated = getConnController()->getAssociatedAccessories(nullptr);
          },
          [this] { deinitAccessoryConnection(); })) {
    return *failed;
  }
  // An empty list and an unmatched identity both give NOT_FOUND, but they log different messages.
  if (associated.empty()) {
    logger.error("%s: No associated accessories found", function);
    return NOT_FOUND;
  }
  // The whole list is walked: of two accessories with the identity, the later one is kept.
  ozmi::BasePtr<cc::IAccessory> accessory;
  for (const ozmi::BasePtr<cc::IAccessory>& candidate : associated) {
    if (hasIdentity(candidate, identity)) accessory = candidate;
  }
  if (!accessory) {
    logger.error("%s: Accessory:%s not associated", function, identity.c_str());
    return NOT_FOUND;
  }
  // An accessory that is already connected succeeds without asking the connection controller for
  // anything.
  if (accessory->isConnected()) {
    logger.info("%s: Accessory:%s already connected", function, identity.c_str());
    return SUCCESS;
  }
  return handleAccessoryConnection(
      [&](const ozmi::BasePtr<cc::IConnectionController>& controller) { controller->connect(accessory); });
}

int QuorClientConnControl::disconnectAccessory(const std::string& identity) {
  const char* const function = "disconnectAccessory";
  logger.debug("%s: identity:%s", function, identity.c_str());
  cc::AccessoryArray connected;
  // Unlike connectAccessory, no connection setup is done here; only the list of connected
  // accessories is fetched.
  if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", [&] {
        connected = getConnController()->getConnectedAccessories(nullptr);
      })) {
    return *failed;
  }
  if (connected.empty()) {
    logger.error("%s: No connected accessories found", function);
    return NOT_FOUND;
  }
  // Only the first connected accessory with the identity is disconnected, because the call returns
  // on it.
  for (const ozmi::BasePtr<cc::IAccessory>& accessory : connected) {
    if (!hasIdentity(accessory, identity)) continue;
    return handleAccessoryConnection([&](const ozmi::BasePtr<cc::IConnectionController>& controller) {
      controller->disconnect(accessory);
    });
  }
  // An identity that is not connected counts as success, since there is nothing to disconnect.
  logger.info("%s: Accessory:%s not connected", function, identity.c_str());
  return SUCCESS;
}

int QuorClientConnControl::handleAccessoryConnection(
    const std::function<void(const ozmi::BasePtr<cc::IConnectionController>&)>& operation) {
  const char* const function = "handleAccessoryConnection";
  // Failures in fetching the controller and failures in the operation itself are both turned into
  // the returned code.
  if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", [&] {
        ozmi::BasePtr<cc::IConnectionController> controller =
            getConnController()->getConnectionController();
        {
          // The controller is stored under monitoringMutex before the operation runs, so readers
          // holding that lock see the controller in use.
          std::lock_guard<FeatureMutex> lock(monitoringMutex);
          connectionController = controller;
        }
        // Run on this call's own reference: a release of the monitoring meanwhile cannot
        // take it away.
        operation(controller);
      })) {
    return *failed;
  }
  // Reached only when runTranslated reported no failure.
  logger.info("%s: done", function);
  return SUCCESS;
}

}  // namespace com::tarsil::quor::client::quban
