// Bluetooth pairing: pairing and unpairing, the Bluetooth pairing controller, listener and
// subscription, pairing requests and the application's responses, and the pairing
// listener's notifications.
#include <mutex>
#include <utility>

#include "client/QuorClientConnControl.h"
#include "client/Utf8Repair.h"

namespace com::tarsil::quor::client::quban {

namespace {

// The controller's own reference, or NullPointerError when a release took it (a pairing
// completed meanwhile).
ozmi::BasePtr<cc::IBluetoothPairingController> heldController(
    const ozmi::BasePtr<cc::IBluetoothPairingController>& controller) {
  // A controller held by the caller's copy stays valid even if a release later resets the member.
  if (!controller) {
    throw ozmi::errors::NullPointerError<void>("bluetooth pairing controller not initialized");
  }
  return controller;
}

}  // namespace

// Starting a pairing awaits completion, so the identity is counted in pairingsInFlight until
// onCompleted or a failed start removes it.
int QuorClientConnControl::pairAccessory(const std::string& identity) {
  return changePairing("pairAccessory", identity, &cc::IBluetoothPairingController::start, true);
}

// Unpairing is not counted, as no completion is awaited for it.
int QuorClientConnControl::unpairAccessory(const std::string& identity) {
  return changePairing("unpairAccessory", identity, &cc::IBluetoothPairingController::unpair, false);
}

// Initialises monitoring and pairing, then applies change to the accessory found by identity. If
// the init fails, deinitAccessoryPairing runs as clean-up; it releases nothing while accessories
// are still associated.
int QuorClientConnControl::changePairing(
    const char* function, const std::string& identity,
    void (cc::IBluetoothPairingController::*change)(const ozmi::View<cc::IAccessory>&),
    bool awaitsCompletion) {
  logger.debug("%s: identity:%s", function, identity.c_str());
  bool inFlight = false;
  // Without a connectivity controller the clean-up fails again, and that error leaves.
  if (const std::optional<int> failed = runTranslated(
          function, "%s: failed, %s",
          [&] {
            initAccessoryPairing(awaitsCompletion ? &identity : nullptr);
            // Set only after the init succeeded, which is when the identity was actually inserted.
            inFlight = awaitsCompletion;
          },
          [this] { deinitAccessoryPairing(); })) {
    return *failed;
  }
  // The accessory lookup and the change both run inside handleAccessoryPairing, so their errors
  // become its status code.
  const int status = handleAccessoryPairing(
      [&](const ozmi::BasePtr<cc::IBluetoothPairingController>& controller) {
        const ozmi::BasePtr<cc::IAccessory> accessory =
            getConnController()->getAccessoryByIdentity(identity);
        (controller.get()->*change)(ozmi::View<cc::IAccessory>(accessory));
      });
  if (inFlight && status != SUCCESS) {
    // Not started: it will not complete.
    std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
    // Takes back the count of a start that failed, so deinitBluetoothPairing is not held back by a
    // completion that never comes.
    forgetPairing(identity);
  }
  return status;
}

void QuorClientConnControl::initAccessoryPairing(const std::string* pairing) {
  // This order is needed. initBluetoothPairing asks getAssociationController for its controller,
  // which throws until association monitoring is initialised.
  initAccessoryAssociation();
  initAccessoryConnection();
  initBluetoothPairing(pairing);
  logger.info("%s: done", "initAccessoryPairing");
}

// Under bluetoothPairingMutex, the controller, the listener with its release routine and the
// subscription are each made only when absent. A non-null pairing counts one more pairing in
// flight.
void QuorClientConnControl::initBluetoothPairing(const std::string* pairing) {
  std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
  if (!bluetoothPairingController) {
    bluetoothPairingController = getAssociationController()->getBluetoothPairingController();
  }
  if (!pairingListener) {
    QuorClientConnDelegateListener& delegate = getDelegateListener();
    pairingListener = makeListener<QuorClientPairingListener>();
    // The listener's copy is taken once, here.
    delegate.set(&DelegateFields::pairingRelease,
                 std::function<void(Released, ozmi::BasePtr<cc::IAccessory>)>(
                     [this](Released released, const ozmi::BasePtr<cc::IAccessory>& accessory) {
                       endBluetoothPairing(std::move(released), accessory);
                     }));
    refreshDelegate(pairingListener);
  }
  if (!pairingSubscription) {
    pairingSubscription = bluetoothPairingController->addRequestListener(
        ozmi::View<cc::IBluetoothPairingListener>(pairingListener));
  }
  // Inserted even when everything else already existed, so each awaited pairing is counted.
  if (pairing != nullptr) pairingsInFlight.insert(*pairing);
}

// The check allows the release only while pairingsInFlight is empty; the release itself is
// releaseBluetoothPairing.
void QuorClientConnControl::deinitBluetoothPairing() {
  releaseUnder(
      bluetoothPairingMutex, "deinitBluetoothPairing", [this] { deinitBluetoothPairing(); },
      [this] { return pairingsInFlight.empty(); }, [this] { releaseBluetoothPairing(); });
}

void QuorClientConnControl::endBluetoothPairing(Released released,
                                                const ozmi::BasePtr<cc::IAccessory>& accessory) {
  // Read before the lock: a service call. An accessory that cannot be read completes nothing
  // the client counted.
  std::string identity;
  try {
    if (accessory) identity = accessory->getIdentity().str();
  } catch (const BaseError& error) {
    logger.error("%s: failed, %s", "deinitBluetoothPairing", error.what());
  }
  // First removes this accessory's count, then lets the release go ahead only if no pairing
  // remains in flight. `released` is forwarded for the run's own bookkeeping.
  releaseUnder(
      bluetoothPairingMutex, "deinitBluetoothPairing",
      [this, released, accessory] { endBluetoothPairing(released, accessory); },
      [this, &identity] {
        forgetPairing(identity);
        return pairingsInFlight.empty();
      },
      [this] { releaseBluetoothPairing(); }, released);
}

void QuorClientConnControl::releaseBluetoothPairing() {
  // Releases the subscription, the listener and the controller together, so a later init makes all
  // three again.
  releaseRegistration(pairingSubscription, pairingListener, bluetoothPairingController,
                             "deinitBluetoothPairing");
}

// Runs operation under bluetoothPairingMutex. If a release took the controller, a new one is
// fetched first. Any exception is translated into the returned code, and SUCCESS is returned
// otherwise.
int QuorClientConnControl::handleAccessoryPairing(
    const std::function<void(const ozmi::BasePtr<cc::IBluetoothPairingController>&)>& operation) {
  if (const std::optional<int> failed =
          runTranslated("handleAccessoryPairing", "%s: failed, %s", [&] {
            std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
            if (!bluetoothPairingController) {
              bluetoothPairingController =
                  getAssociationController()->getBluetoothPairingController();
            }
            operation(bluetoothPairingController);
          })) {
    return *failed;
  }
  logger.info("%s: done", "handleAccessoryPairing");
  return SUCCESS;
}

void QuorClientConnControl::onAccessoryPairingRequest(
    const ozmi::BasePtr<cc::IAccessory>& accessory,
    const ozmi::BasePtr<cc::IBluetoothPairingRequest>& request) {
  const char* const function = "onAccessoryPairingRequest";
  logger.info("%s: received request", function);
  // Without a client callback, nothing is recorded, so a later response for this accessory finds
  // no request.
  if (!clientCallbackConfigured(function)) return;
  {
    std::lock_guard<FeatureMutex> lock(pairingRequestMutex);
    // The first request of an accessory stays until it is answered.
    pendingPairingRequests.emplace(accessory->getIdentity().str(), accessory);
  }
  // The request document and the basic information are forwarded together to the application.
  const std::string document = stringifyAccessoryPairingRequest(request);
  const std::shared_ptr<AccessoryBasicInfo> info = parseAccessoryBasicInfo(accessory);
  forwardEvent(
      [&](ModuleCallback& callback) { callback.onAccessoryPairingRequest(info, document); });
}

// Writes the variant and adds "keydata" only when the key is non-empty. For example, a key of
// "123456" gives {"variant":...,"keydata":"123456"}.
std::string QuorClientConnControl::stringifyAccessoryPairingRequest(
    const ozmi::BasePtr<cc::IBluetoothPairingRequest>& request) {
  nlohmann::json document = nlohmann::json::object();
  document["variant"] = request->getVariant().value.str();
  const std::string key = request->getKey().str();
  if (!key.empty()) document["keydata"] = key;
  const std::string text = dumpDocument(document);
  logger.debug("%s: request in json:%s", "stringifyAccessoryPairingRequest", text.c_str());
  return text;
}

int QuorClientConnControl::sendAccessoryPairingResponse(const std::string& identity,
                                                        const std::string& response) {
  using V = cc::BluetoothPairingVariant;
  const char* const function = "sendAccessoryPairingResponse";
  // A text that is not JSON, a document that is not an object, or a "variant" or "keydata"
  // that is missing or not a string throws the library's error to the caller (the
  // application's mistake); the request stays pending for a corrected answer.
  nlohmann::json document = nlohmann::json::parse(response, nullptr, true, false);
  const std::string variantText = document["variant"].get<std::string>();
  logger.debug("%s: identity:%s", function, identity.c_str());
  // (variant, whether "keydata" also carries the user's decision)
  static const std::pair<const V&, bool> kVariants[] = {
      {V::DISPLAY, false}, {V::INPUT, false}, {V::COMPARE, true}, {V::CONSENT, true}};
  const std::pair<const V&, bool>* chosen = nullptr;
  // The variant values differ, so at most one row matches.
  for (const auto& row : kVariants) {
    if (row.first.value == variantText) chosen = &row;
  }
  if (chosen == nullptr) {
    logger.error("%s: not supported variant:%s", function, variantText.c_str());
    return NOT_SUPPORTED;
  }
  const std::string key = document["keydata"].get<std::string>();
  // Only COMPARE and CONSENT can accept. A keydata such as "YES" gives true, and "NO" gives false.
  // For DISPLAY and INPUT the answer is false even with "YES". The key is passed on as given.
  const bool accept = chosen->second && key.find("YES") != std::string::npos;

  ozmi::BasePtr<cc::IBluetoothPairingController> controller;
  if (const std::optional<int> failed = runTranslated(
          function, "%s: failed, %s",
          [&] {
            // Called without an identity, so this answer counts no pairing in flight. If the init
            // fails, deinitBluetoothPairing runs as clean-up.
            initAccessoryPairing();
            std::lock_guard<FeatureMutex> lock(bluetoothPairingMutex);
            // Copied under the mutex; heldController throws if a release took the controller since
            // the init.
            controller = heldController(bluetoothPairingController);
          },
          [this] { deinitBluetoothPairing(); })) {
    return *failed;
  }

  ozmi::BasePtr<cc::IAccessory> accessory;
  {
    // The request is removed before the response is sent, so a second answer for the same identity
    // gets NOT_FOUND. A failed init above leaves the request pending.
    std::lock_guard<FeatureMutex> lock(pairingRequestMutex);
    const auto pending = pendingPairingRequests.find(identity);
    if (pending != pendingPairingRequests.end()) {
      accessory = std::move(pending->second);
      pendingPairingRequests.erase(pending);
    }
  }
  if (!accessory) {
    logger.error("%s: No pairing request received from %s", function, identity.c_str());
    return NOT_FOUND;
  }
  // Outside the pairing mutex: a completion the service reports from inside sendResponse
  // releases the group, and this reference keeps the controller alive meanwhile.
  const ozmi::BasePtr<cc::IBluetoothPairingResponse> built = controller->makeResponseBuilder()
                                                                ->accept(accept)
                                                                ->key(key)
                                                                ->variant(chosen->first)
                                                                ->build();
  controller->sendResponse(ozmi::View<cc::IAccessory>(accessory),
                           ozmi::View<cc::IBluetoothPairingResponse>(built));
  logger.info("%s: done", function);
  return SUCCESS;
}

void QuorClientPairingListener::onRequestReceived(
    ozmi::View<cc::IBluetoothPairingController> /*controller*/, ozmi::View<cc::IAccessory> accessory,
    ozmi::View<cc::IBluetoothPairingRequest> request) {
  const char* const method = "onRequestReceived";
  const TaggedLogger logger("QuorClientPairingListener", 0);
  const ClientPass pass = ClientPass::enter(*this, logger, method);
  if (!passesWithAccessory(pass, logger, method, accessory)) return;
  // A null request is dropped after the client and accessory checks, and nothing is recorded for
  // it.
  if (!request) {
    logger.error("%s: request is null", method);
    return;
  }
  logger.debug("%s: from accessory identity:%s", method, accessory->getIdentity().c_str());
  pass.client()->onAccessoryPairingRequest(ozmi::BasePtr<cc::IAccessory>(accessory),
                                          ozmi::BasePtr<cc::IBluetoothPairingRequest>(request));
}

// The reported state is not used. Every completion that is not dropped runs the pairing release
// routine with the accessory, which reaches endBluetoothPairing. A null accessory is passed on,
// and endBluetoothPairing reads no identity from it.
void QuorClientPairingListener::onCompleted(ozmi::View<cc::IBluetoothPairingController> /*controller*/,
                                            ozmi::View<cc::IAccessory> accessory,
                                            const cc::AssociationState& /*state*/) {
  const char* const method = "onCompleted";
  const TaggedLogger logger("QuorClientPairingListener", 0);
  const ClientPass pass = ClientPass::enter(*this, logger, method);
  if (pass.dropped()) return;
  runReportedRelease(this, &Fields::pairingRelease, logger, method, "pairing",
                     ozmi::BasePtr<cc::IAccessory>(accessory));
  logger.info("%s: done", method);
}

// Erases at most the one entry it finds; an identity that was never counted is ignored.
void QuorClientConnControl::forgetPairing(const std::string& identity) {
  const auto counted = pairingsInFlight.find(identity);
  if (counted != pairingsInFlight.end()) pairingsInFlight.erase(counted);
}

}  // namespace com::tarsil::quor::client::quban
