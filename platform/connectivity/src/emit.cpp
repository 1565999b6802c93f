// Notifications emitted by the test control, delivered like the service's own.
#include <utility>

#include "faces.h"
#include "runs.h"
#include "service.h"

namespace connectivity_sim {

namespace stub = connectivity_stub;

void Service::Emit(Notification n) {
  // The identity is copied out first, so the queued lambdas below capture a string of their own
  // rather than a reference into the notification.
  const std::string id = n.identity;
  switch (n.kind) {
    case stub::Note::kCriticalError:
      // A critical error has no accessory or controller, so the listener is called with no
      // arguments beyond itself.
      QueueFeatureStep(kErrorFlow, [this] {
        Notify(ListenerKind::kError, {}, "IErrorListener.onCriticalError",
               [](void* l) { return call::OnCriticalError(l); });
      }, false);
      return;
    case stub::Note::kDiscoveryStarted:
    case stub::Note::kDiscovered:
    case stub::Note::kDiscoveryStopped: {
      // Discovery notes are delivered only against the discovery run currently in progress; with
      // none, the emitted note is dropped.
      const auto run = Running(discovery_).first;
      if (!run) return;  // no listener to tell
      if (n.kind == stub::Note::kDiscoveryStarted) QueueDiscoveryStarted(run, false);
      if (n.kind == stub::Note::kDiscovered) QueueDiscovered(run, std::move(n.identities), false);
      if (n.kind == stub::Note::kDiscoveryStopped) EndDiscovery(run, false);
      return;
    }
    case stub::Note::kVisibilityStarted:
    case stub::Note::kVisibilityStopped: {
      const bool started = n.kind == stub::Note::kVisibilityStarted;
      // A stop while a visibility run is in progress ends that run; a start, or a stop with no
      // run, only delivers the state through the visibility flow.
      if (!started) {
        if (const auto run = Running(visibility_).first) {
          EndVisibility(run, false);
          return;
        }
      }
      QueueFeatureStep(kVisibilityFlow, [this, started] { DeliverVisibility(started); }, false);
      return;
    }
    case stub::Note::kAutoPairState: {
      // A terminal state retires the auto-pair run now, at emit time, so a later
      // Running(autopair_) no longer finds it; its end is marked inside the queued step, right
      // before the state reaches the listener, keeping order with steps already queued on that
      // flow.
      if (n.text == "STOPPED" || n.text == "ABORTED") {
        const auto run = Running(autopair_).first;
        if (run) Retire(autopair_, run);
        QueueFeatureStep(kAutoPairFlow, [this, run, state = n.text] {
          if (run) EndOnce(run->ended);
          DeliverAutoPairState(state);
        }, false);
        return;
      }
      // Any other state is delivered without touching the run.
      QueueFeatureStep(kAutoPairFlow, [this, state = n.text] { DeliverAutoPairState(state); }, false);
      return;
    }
    case stub::Note::kAutoPaired:
      QueueFeatureStep(kAutoPairFlow, [this, id] { DeliverAutoPaired(id); }, false);
      return;
    case stub::Note::kAssociationState:
      QueueAccessoryStep(id, [this, id, state = n.text, info = n.withInformation] {
        DeliverAssociation(id, state, info);
      }, false);
      return;
    case stub::Note::kConnectionState:
      QueueAccessoryStep(id, [this, id, state = n.text, info = n.withInformation, reason = n.reason] {
        DeliverConnection(id, state, info, reason);
      }, false);
      return;
    case stub::Note::kPairingRequest: {
      Pairing pairing;
      uint64_t oldTimer = 0;
      {
        // When the note carries no key, the expected key falls back to the accessory's recorded
        // expectedKey; each request takes the next number from nextPairing_ and starts with timer
        // 0.
        std::lock_guard lock(mu_);
        std::string expected = n.key;
        if (const Accessory* a = FindLocked(id); a != nullptr && expected.empty()) expected = a->expectedKey;
        pairing = {nextPairing_++, n.text, n.key, expected, 0};
        // A new request replaces any pending one for the same identity; the old timer id is kept
        // so it can be cancelled after the lock is released.
        Pairing& slot = pairings_[id];
        oldTimer = slot.timer;
        slot = pairing;
      }
      scheduler_.Cancel(oldTimer);
      QueueRequest(id, pairing, false);
      return;
    }
    case stub::Note::kPairingCompleted:
      QueueAccessoryStep(id, [this, id, state = n.text] { DeliverPairingCompleted(id, state); }, false);
      return;
    case stub::Note::kBatteryLevel:
    case stub::Note::kNameChanged:
    case stub::Note::kAliasAdded:
    case stub::Note::kAliasRemoved:
    case stub::Note::kFirmwareVersionAvailable:
      // The whole notification is copied into the step, since DeliverInformation reads the fields
      // that differ by kind.
      QueueAccessoryStep(id, [this, n] { DeliverInformation(n); }, false);
      return;
    case stub::Note::kDfuStarted:
    case stub::Note::kDfuUpdated:
    case stub::Note::kDfuFailed:
      QueueAccessoryStep(id, [this, id, kind = n.kind] { DeliverDfu(id, kind); }, false);
      return;
  }
}

}  // namespace connectivity_sim
