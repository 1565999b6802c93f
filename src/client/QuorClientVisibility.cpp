// Local device visibility: the operation, its modes, the set-up and release, and the
// visibility listener's notifications. Visibility sends no event: its listener only
// releases the visibility resources when the service reports that visibility has stopped.
#include <mutex>
#include <stdexcept>
#include <string>

#include "client/QuorClientConnControl.h"
#include "client/SearchSettings.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::setLocalDeviceVisibility(const std::string& protocol, int mode,
                                                    uint32_t duration) {
  const char* const function = "setLocalDeviceVisibility";
  logger.debug("%s: protocol:%s mode:%d duration:%u seconds", function, protocol.c_str(), mode,
               duration);
  const char* action = "Start";
  // This call's start is counted among the visibility runs until the service answers it.
  bool claimed = false;
  try {
    try {
      initVisibility();
      const ozmi::RealTimeDuration time = secondsDuration(duration);
      const auto [discoverable, connectable] = convertVisibilityMode(mode);
      const cc::Protocol converted = covertAccessoryProtocol(protocol);
      {
        std::lock_guard<FeatureMutex> lock(visibilityMutex);
        visibilityController = getConnController()->getVisibilityController();
        if (!discoverable) {
          visibilityController->stop();
          action = "Stop";
          visibilityOn = false;
        } else {
          visibilityRuns.claim();
          claimed = true;
        }
      }
      if (discoverable) {
        logger.debug("%s: protocol:%s discoverable:%d connectable:%d duration:%u seconds", function,
                     protocol.c_str(), discoverable ? 1 : 0, connectable ? 1 : 0, duration);
        std::lock_guard<FeatureMutex> lock(visibilityMutex);
        // Released since the step above (visibility stopped meanwhile).
        if (!visibilityController) {
          throw ozmi::errors::NullPointerError<void>("visibility controller not initialized");
        }
        const ozmi::BasePtr<cc::IVisibilitySettings> settings =
            visibilityController->makeVisibilitySettingsBuilder()
                ->addProtocol(converted)
                ->discoverable(discoverable)
                ->connectable(connectable)
                ->duration(time)
                ->build();
        visibilityController->start(ozmi::View<cc::IVisibilitySettings>(settings));
        // Replacing visibility that is on: one stop ends both.
        if (visibilityOn) {
          visibilityRuns.giveBack();
        } else {
          visibilityRuns.accept();
        }
        visibilityOn = true;
        claimed = false;
      }
    } catch (...) {
      // Whatever the failure, this call's claim goes back.
      if (claimed) giveBackRun(visibilityMutex, visibilityRuns);
      throw;
    }
  } catch (const std::runtime_error& error) {
    deinitVisibility();
    logger.error("%s: %s failed , %s", function, action, error.what());
    return NOT_SUPPORTED;
  } catch (const ConnectivityError& error) {
    logger.error("%s: %s failed, %s", function, action, error.what());
    deinitVisibility();
    return translateConnectivityError(error);
  } catch (const BaseError& error) {
    logger.error("%s: %s failed, %s", function, action, error.what());
    deinitVisibility();
    return translateBaseError(error);
  }
  logger.info("%s: %s done", function, action);
  return SUCCESS;
}

std::pair<bool, bool> QuorClientConnControl::convertVisibilityMode(int mode) {
  // (discoverable, connectable) of modes 0 to 3.
  static constexpr std::pair<bool, bool> kModes[] = {
      {false, false}, {false, true}, {true, true}, {true, false}};
  if (static_cast<unsigned>(mode) > 3) {
    throw ozmi::errors::NotSupportedError<void>("Unsupoorted local device visibility:" +
                                                std::to_string(mode));
  }
  return kModes[mode];
}

void QuorClientConnControl::initVisibility() {
  {
    std::lock_guard<FeatureMutex> lock(visibilityMutex);
    if (!visibilityController) {
      visibilityController = getConnController()->getVisibilityController();
    }
    // Before initialize and after deinitialize there is no delegate, though a controller
    // may be left from before.
    QuorClientConnDelegateListener& delegate = getDelegateListener();
    if (!visibilityListener) visibilityListener = makeListener<QuorClientVisibilityListener>();
    delegate.set(&DelegateFields::visibilityRelease,
                 std::function<void(Released)>([this](Released released) {
                   endVisibility(std::move(released));
                 }));
    refreshDelegate(visibilityListener);
    if (!visibilitySubscription) {
      visibilitySubscription = visibilityController->addStateListener(
          ozmi::View<cc::IVisibilityListener>(visibilityListener));
    }
  }
  logger.info("%s: done", "initVisibility");
}

void QuorClientConnControl::deinitVisibility() {
  // Without the subscription no stop is heard: what was counted is forgotten. A later call
  // reaches the service through a controller of its own.
  releaseUnder(visibilityMutex, "deinitVisibility", &QuorClientConnControl::deinitVisibility, [this] {
    releaseVisibility();
    visibilityRuns = FeatureRuns();
    visibilityOn = false;
  });
}

void QuorClientConnControl::endVisibility(Released released) {
  releaseUnder(
      visibilityMutex, "deinitVisibility", [this, released] { endVisibility(released); },
      [this] {
        if (!visibilityRuns.ended()) return false;
        visibilityOn = false;
        return true;
      },
      [this] { releaseVisibility(); }, released);
}

void QuorClientConnControl::releaseVisibility() {
  releaseRegistration(visibilitySubscription, visibilityListener, visibilityController, "deinitVisibility");
}

void QuorClientVisibilityListener::onStarted(ozmi::View<cc::IVisibilityController> /*controller*/) {
  const TaggedLogger logger("QuorClientVisibilityListener", 0);
  logger.debug("%s:", "onStarted");
}

void QuorClientVisibilityListener::onStopped(ozmi::View<cc::IVisibilityController> /*controller*/) {
  const char* const method = "onStopped";
  const TaggedLogger logger("QuorClientVisibilityListener", 0);
  logger.debug("%s:", method);
  const ClientPass pass = ClientPass::enterFinal(*this, logger, method);
  if (pass.dropped() && !pass.countsOnly()) return;
  runReportedRelease(this, &Fields::visibilityRelease, logger, method, "visibility");
}

}  // namespace com::tarsil::quor::client::quban
