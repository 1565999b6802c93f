// The feature flows: what each start and stop of the service queues, in which order, and
// when the clock ends it.
#include <algorithm>
#include <chrono>
#include <utility>

#include "faces.h"
#include "lineages.h"
#include "runs.h"
#include "service.h"

namespace connectivity_sim {

namespace {

// Identities per onDiscovered call; the matching list is cut into slices of this size, and the
// last slice may be shorter.
constexpr size_t kDiscoveryBatch = 2;
// Batch k is scheduled kBatchInterval * k after the start.
constexpr std::chrono::seconds kBatchInterval{1};
// A request with no SendResponse or StopPairing within this time completes as ASSOCIATION_ABORTED
// through PairingTimedOut.
constexpr std::chrono::seconds kPairingResponseTimeout{30};
// Delay between onStarted and the update result when calls do not deliver at once.
constexpr std::chrono::seconds kFirmwareUpdateTime{2};

// A duration as nanoseconds of the clock; negative ones are 0, very long ones about 285 years.
std::chrono::nanoseconds ToNanoseconds(const Instant& d) {
  // 9000000000 s is 9e18 ns, under the int64 maximum of about 9.22e18, so the conversion to
  // nanoseconds cannot overflow.
  constexpr int64_t kMaxSeconds = 9000000000;
  // Examples: {-1, 999} and {0, 0} give 0, which callers treat as ending at once; {0, 5} gives 5
  // ns.
  if (d.seconds < 0 || (d.seconds == 0 && d.nanoseconds <= 0)) return std::chrono::nanoseconds(0);
  const int64_t s = std::min(d.seconds, kMaxSeconds);
  // A negative nanoseconds part with positive seconds is dropped: {3, -5} gives exactly 3 s.
  return std::chrono::seconds(s) + std::chrono::nanoseconds(std::max(d.nanoseconds, 0));
}

// An empty list, or one containing ANY, matches every value; otherwise the value must equal an
// entry exactly, case included.
bool Listed(const std::vector<std::string>& wanted, const std::string& value) {
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), "ANY") != wanted.end() ||
         std::find(wanted.begin(), wanted.end(), value) != wanted.end();
}

bool Discoverable(const Accessory& a) { return a.discoverable; }
// Associated targets are skipped, so a later autopair run does not pair again what MarkPaired
// already marked.
bool AutoPairCandidate(const Accessory& a) { return a.autopairTarget && !a.associated; }

}  // namespace

// StartVisibility swaps the old timers out under mu_ and calls this only after unlocking.
void Service::CancelTimers(const std::vector<uint64_t>& timers) {
  for (uint64_t t : timers) scheduler_.Cancel(t);
}

// Reads accessories_ without locking, so callers hold mu_. Identities come out in the order of
// accessories_, which decides which accessories share a discovery batch.
std::vector<std::string> Service::MatchingLocked(const SearchSettings& settings, bool (*wanted)(const Accessory&)) {
  std::vector<std::string> identities;
  for (const Accessory& a : accessories_) {
    if (wanted(a) && Listed(settings.protocols, a.protocol) && Listed(settings.categories, a.category)) {
      identities.push_back(a.identity);
    }
  }
  return identities;
}

// ---- Discovery: STARTED, the matching discoverable accessories in batches (the first at
// once, then one a second), STOPPED at the end of the duration or on stop. A zero
// duration stops right after the first batch.

void Service::StartDiscovery(SearchSettings settings, void* listener) {
  auto run = std::make_shared<SearchRun>(refs_);
  refs_.Take(listener);  // lent by the caller; the run keeps it until STOPPED
  std::vector<std::vector<std::string>> batches;
  bool busy = false;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    // Only one discovery run at a time; a second start is refused, not queued.
    busy = discovery_ != nullptr;
    if (!busy) {
      run->settings = std::move(settings);
      run->listener = listener;
      const std::vector<std::string> found = MatchingLocked(run->settings, &Discoverable);
      // Example: five matches a to e give {a,b}, {c,d}, {e}. With a 2 s duration only {a,b} at
      // once and {c,d} at 1 s are reported, because 2 s is not below the duration and the end
      // timer fires at 2 s.
      for (size_t i = 0; i < found.size(); i += kDiscoveryBatch) {
        batches.emplace_back(found.begin() + static_cast<ptrdiff_t>(i),
                             found.begin() + static_cast<ptrdiff_t>(std::min(found.size(), i + kDiscoveryBatch)));
      }
      discovery_ = run;
      // Read under the same lock that stores the run; every step of this start is queued with it.
      now = syncFinal_;
    }
  }
  // The reference taken for the run is given back before raising, because no stored run will
  // release it.
  if (busy) {
    refs_.Give(listener);
    Raise(lineage::kBusy, "discovery already running");
  }
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  // STARTED is queued before any batch and before the end, also for a zero duration.
  QueueDiscoveryStarted(run, now);
  // Nothing found: the strict forms report a batch of no accessory.
  if (batches.empty() && Strict()) batches.emplace_back();
  // The first batch is queued at once instead of on a timer.
  if (!batches.empty()) QueueDiscovered(run, batches.front(), now);
  // Zero duration: only STARTED, the first batch and STOPPED are queued, and the later batches get
  // no timers.
  if (duration.count() == 0) {
    EndDiscovery(run, now);
    return;
  }
  std::vector<uint64_t> timers;
  for (size_t k = 1; k < batches.size() && kBatchInterval * k < duration; ++k) {
    // Each timer copies its batch and holds the run by shared_ptr, so the run outlives discovery_
    // being cleared; the queued step checks run->ended before delivering.
    timers.push_back(After(kBatchInterval * k, [this, run, batch = batches[k]] {
      QueueDiscovered(run, batch, false);
    }));
  }
  // The end timer is scheduled even when later batches would fall after it, so those are never
  // reported.
  timers.push_back(After(duration, [this, run] { EndDiscovery(run, false); }));
  KeepTimers(discovery_, run, std::move(timers));
}

// The extra reference keeps the listener valid for the call even if EndDiscovery takes and gives
// the run's reference in the meantime.
void Service::QueueDiscoveryStarted(const std::shared_ptr<SearchRun>& run, bool now) {
  QueueFeatureStep(kDiscoveryFlow, [this, run] {
    void* listener = nullptr;
    {
      std::lock_guard lock(mu_);
      if (run->ended) return;
      listener = run->listener;
      refs_.Take(listener);  // for the call
    }
    // A new controller face is made for each call and released after the call returns.
    void* controller = NewControllerFace(ControllerKind::kDiscovery);
    Record("IDiscoveryListener.onDiscoveryStarted", call::OnDiscoveryStarted(listener, controller));
    ReleaseFace(controller);
    refs_.Give(listener);
  }, now);
}

// Identities are looked up at delivery, so ones no longer present are dropped, and each one
// delivered gets discovered set. If none is left, the plain form skips the call and the strict
// form calls with an empty array.
void Service::QueueDiscovered(const std::shared_ptr<SearchRun>& run, std::vector<std::string> identities, bool now) {
  QueueFeatureStep(kDiscoveryFlow, [this, run, identities = std::move(identities)] {
    void* listener = nullptr;
    std::vector<std::string> found;
    {
      std::lock_guard lock(mu_);
      if (run->ended) return;
      for (const std::string& id : identities) {
        if (Accessory* a = FindLocked(id)) {
          a->discovered = true;
          found.push_back(id);
        }
      }
      if (found.empty() && !Strict()) return;
      listener = run->listener;
      refs_.Take(listener);
    }
    std::vector<void*> accessories;
    // Faces are made outside mu_, one per identity, and released after the call.
    for (const std::string& id : found) accessories.push_back(NewAccessoryFace(id));
    void* controller = NewControllerFace(ControllerKind::kDiscovery);
    Record("IDiscoveryListener.onDiscovered",
           call::OnDiscovered(listener, controller, accessories.data(), accessories.size()));
    ReleaseFace(controller);
    for (void* a : accessories) ReleaseFace(a);
    refs_.Give(listener);
  }, now);
}

// Retire is called before the step is queued. The step sets ended under mu_, so a stop and the end
// timer together deliver STOPPED only once, and exchanging listener for null hands the run's
// reference to this call.
void Service::EndDiscovery(const std::shared_ptr<SearchRun>& run, bool now) {
  Retire(discovery_, run);
  QueueRunEnd(kDiscoveryFlow, [this, run] {
    void* listener = nullptr;
    {
      std::lock_guard lock(mu_);
      if (run->ended) return;
      run->ended = true;
      listener = std::exchange(run->listener, nullptr);  // the run's reference, for the call
    }
    void* controller = NewControllerFace(ControllerKind::kDiscovery);
    Record("IDiscoveryListener.onDiscoveryStopped", call::OnDiscoveryStopped(listener, controller));
    ReleaseFace(controller);
    refs_.Give(listener);
  }, now);
}

bool Service::Ended(const SearchRun& run) {
  std::lock_guard lock(mu_);
  return run.ended;
}

// Returns true only for the first caller: ended goes from false to true and true is returned, and
// every later call sees true and returns false.
bool Service::EndOnce(bool& ended) {
  std::lock_guard lock(mu_);
  return !std::exchange(ended, true);
}

// When Running gives no run, nothing is queued.
void Service::StopDiscovery() {
  const auto [run, now] = Running(discovery_);
  if (run) EndDiscovery(run, now);
}

// ---- Visibility: onStarted, onStopped at the end of the duration or on stop. A start while
// started restarts the duration with the new settings.

void Service::StartVisibility(VisibilitySettings settings) {
  // Unlike discovery and autopair, a second start replaces the current run instead of being
  // refused.
  auto run = std::make_shared<VisibilityRun>();
  run->settings = std::move(settings);
  std::vector<uint64_t> oldTimers;  // the replaced run's duration
  bool now = false;
  {
    std::lock_guard lock(mu_);
    // The old run's timers are moved out under mu_ and cancelled after unlocking.
    if (const auto old = std::exchange(visibility_, run)) oldTimers.swap(old->timers);
    now = syncFinal_;
  }
  CancelTimers(oldTimers);
  // Each start, a restart included, delivers onStarted.
  QueueFeatureStep(kVisibilityFlow, [this] { DeliverVisibility(true); }, now);
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  // Zero duration: onStopped is queued right after onStarted.
  if (duration.count() == 0) {
    EndVisibility(run, now);
    return;
  }
  KeepTimers(visibility_, run, {After(duration, [this, run] { EndVisibility(run, false); })});
}

// Only the run that is started stops: one ended already, or replaced by a new start (its
// duration may run out while the new start replaces it), notifies nothing.
void Service::EndVisibility(const std::shared_ptr<VisibilityRun>& run, bool now) {
  if (!Retire(visibility_, run)) return;
  QueueRunEnd(kVisibilityFlow, [this] { DeliverVisibility(false); }, now);
}

void Service::StopVisibility() {
  const auto [run, now] = Running(visibility_);
  if (run) EndVisibility(run, now);
}

// A copy of the current run's settings, or nullopt when visibility_ holds no run.
std::optional<VisibilitySettings> Service::Visibility() {
  std::lock_guard lock(mu_);
  if (!visibility_) return std::nullopt;
  return visibility_->settings;
}

// ---- Autopair: STARTED; for each matching target: ASSOCIATING, PAIRED, onAutoPaired;
// STOPPED at the end of the duration or on stop (a zero duration: right after the
// pairings).

void Service::StartAutoPair(SearchSettings settings) {
  // Same shape as StartDiscovery but with no listener. The targets are fixed here, so accessories
  // that become candidates later are not paired by this run.
  auto run = std::make_shared<SearchRun>(refs_);
  std::vector<std::string> targets;
  bool busy = false;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    busy = autopair_ != nullptr;
    if (!busy) {
      run->settings = std::move(settings);
      targets = MatchingLocked(run->settings, &AutoPairCandidate);
      autopair_ = run;
      now = syncFinal_;
    }
  }
  if (busy) Raise(lineage::kBusy, "autopair already running");
  const std::string flow(kAutoPairFlow);
  QueueFeatureStep(kAutoPairFlow, [this, run] {
    if (Ended(*run)) return;
    DeliverAutoPairState("STARTED");
  }, now);
  // Each target's ASSOCIATING and PAIRED are queued with the flow and the target's identity, and
  // onAutoPaired under the feature flow. Every step checks Ended, so a stop drops the steps not
  // yet run.
  for (const std::string& id : targets) {
    Queue(flow, id, [this, run, id] {
      if (Ended(*run)) return;
      DeliverAssociation(id, "ASSOCIATING", true);
    }, now);
    Queue(flow, id, [this, run, id] {
      if (Ended(*run)) return;
      // The accessory is marked associated before PAIRED is delivered.
      MarkPaired(id);
      DeliverAssociation(id, "PAIRED", !Strict());  // the strict forms: no information
    }, now);
    QueueFeatureStep(kAutoPairFlow, [this, run, id] {
      if (Ended(*run)) return;
      DeliverAutoPaired(id);
    }, now);
  }
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  if (duration.count() == 0) {
    EndAutoPair(run, now);
    return;
  }
  KeepTimers(autopair_, run, {After(duration, [this, run] { EndAutoPair(run, false); })});
}

// Retire's result is ignored here; EndOnce in the step keeps STOPPED to a single delivery when
// both a stop and the timer end the run.
void Service::EndAutoPair(const std::shared_ptr<SearchRun>& run, bool now) {
  Retire(autopair_, run);
  QueueRunEnd(kAutoPairFlow, [this, run] {
    if (EndOnce(run->ended)) DeliverAutoPairState("STOPPED");
  }, now);
}

void Service::StopAutoPair() {
  const auto [run, now] = Running(autopair_);
  if (run) EndAutoPair(run, now);
}

// ---- Pairing: ASSOCIATING and the request; then, on the response (or stop, or no response
// within 30 seconds of the clock), PAIRED or ASSOCIATION_ABORTED to the association-state
// listeners and onCompleted with the same state to the pairing listeners.

bool Service::AssociationInProgress() {
  std::lock_guard lock(mu_);
  return !pairings_.empty();
}

void Service::StartPairing(const std::string& identity) {
  Pairing pairing;
  std::optional<Refusal> refusal;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    // RefusalLocked with kNotPaired checks the accessory's state; an accessory that already has a
    // pending request is refused as busy.
    refusal = RefusalLocked(identity, kNotPaired);
    if (!refusal && pairings_.count(identity) != 0) {
      refusal = Refusal{lineage::kBusy, "pairing already in progress: " + identity};
    }
    if (!refusal) {
      const Accessory* a = FindLocked(identity);
      // Variant and keys are copied now, and the response is judged against these copies. The id
      // from nextPairing_ tells this request apart from later ones for the same accessory, and
      // timer stays 0 until QueueRequest sets it.
      pairing = {nextPairing_++, a->pairingVariant, a->pairingKey, a->expectedKey, 0};
      pairings_[identity] = pairing;
      now = syncFinal_;
    }
  }
  Refuse(refusal);
  // ASSOCIATING is queued before the request, on the accessory's queue.
  QueueAccessoryStep(identity, [this, identity] { DeliverAssociation(identity, "ASSOCIATING", true); }, now);
  QueueRequest(identity, pairing, now);
}

void Service::QueueRequest(const std::string& identity, Pairing pairing, bool now) {
  // Scheduled before the check below, and cancelled there if the request was already answered,
  // stopped or replaced.
  const uint64_t timer = After(kPairingResponseTimeout, [this, identity, id = pairing.id] {
    PairingTimedOut(identity, id);
  });
  bool pending = false;
  {
    std::lock_guard lock(mu_);
    const auto it = pairings_.find(identity);
    // Matching the id and not only the identity keeps this timer from attaching to a newer pairing
    // of the same accessory.
    pending = it != pairings_.end() && it->second.id == pairing.id;
    if (pending) it->second.timer = timer;
  }
  // Answered, stopped or replaced meanwhile: nothing left to time out.
  if (!pending) scheduler_.Cancel(timer);
  QueueAccessoryStep(identity, [this, identity, variant = pairing.variant, key = pairing.key] {
    DeliverPairingRequest(identity, variant, key);
  }, now);
}

// The pending request of the accessory, taken (its time-out cancelled), and whether calls
// deliver at once.
std::pair<std::optional<Service::Pairing>, bool> Service::TakePairing(const std::string& identity) {
  std::optional<Pairing> pairing;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    const auto it = pairings_.find(identity);
    if (it == pairings_.end()) return {std::nullopt, false};
    pairing = it->second;
    pairings_.erase(it);
    now = syncFinal_;
  }
  scheduler_.Cancel(pairing->timer);
  return {pairing, now};
}

void Service::SendResponse(const std::string& identity, const PairingResponse& response) {
  const auto [pairing, now] = TakePairing(identity);
  if (!pairing) Raise(lineage::kNotFound, "no pairing request pending for: " + identity);
  // Examples: a COMPARE or CONSENT request succeeds on response.accept; a DISPLAY request with
  // expectedKey 1234 succeeds only on key 1234; a response with any other variant than the
  // request's fails.
  const bool confirms = pairing->variant == "COMPARE" || pairing->variant == "CONSENT";
  const bool accepted = response.variant == pairing->variant &&
                        (confirms ? response.accept : response.key == pairing->expectedKey);
  CompletePairing(identity, accepted, now);
}

// With no pending request this does nothing, while SendResponse raises kNotFound.
void Service::StopPairing(const std::string& identity) {
  const auto [pairing, now] = TakePairing(identity);
  if (pairing) CompletePairing(identity, false, now);
}

// The id check means a time-out left over from an earlier, finished pairing does nothing to a
// later one on the same accessory. Its steps are queued with now false.
void Service::PairingTimedOut(const std::string& identity, uint64_t pairing) {
  {
    std::lock_guard lock(mu_);
    const auto it = pairings_.find(identity);
    if (it == pairings_.end() || it->second.id != pairing) return;
    pairings_.erase(it);
  }
  CompletePairing(identity, false, false);
}

// The association time comes from the scheduler's clock.
void Service::MarkPaired(const std::string& identity) {
  const Instant at = scheduler_.Now();
  Mutate(identity, [&](Accessory& a) {
    a.associated = true;
    a.lastAssociation = at;
  });
}

// Two steps on the accessory's queue: first the association state, after marking the accessory
// paired if accepted, then onCompleted with the same state.
void Service::CompletePairing(const std::string& identity, bool accepted, bool now) {
  const std::string state = accepted ? "PAIRED" : "ASSOCIATION_ABORTED";
  QueueAccessoryStep(identity, [this, identity, accepted, state] {
    if (accepted) MarkPaired(identity);
    DeliverAssociation(identity, state, true);
  }, now);
  QueueAccessoryStep(identity, [this, identity, state] { DeliverPairingCompleted(identity, state); }, now);
}

// ---- Unpair: (DISCONNECTING, DISCONNECTED with HOST_USER_TERMINATED when connected),
// DISASSOCIATING, UNPAIRED. Connect: CONNECTING, CONNECTED. Disconnect: DISCONNECTING,
// DISCONNECTED with HOST_USER_TERMINATED. An accessory with one of these in progress is busy.

bool Service::BeginChange(const std::string& identity, unsigned needs,
                          const std::function<bool(const Accessory&)>& wanted, bool& now) {
  // Returns true when the change starts. False with no refusal means wanted rejected it, and
  // nothing is queued. busy_ makes kIdle refuse the accessory until a final step calls Idle.
  std::optional<Refusal> refusal;
  bool start = false;
  {
    std::lock_guard lock(mu_);
    refusal = RefusalLocked(identity, needs | kIdle);
    start = !refusal && wanted(*FindLocked(identity));
    if (start) {
      busy_.insert(identity);
      now = syncFinal_;
    }
  }
  Refuse(refusal);
  return start;
}

void Service::Unpair(const std::string& identity) {
  bool connected = false;
  bool now = false;
  // The lambda only records whether the accessory is connected and always accepts, so an unpair
  // starts whenever no refusal is raised.
  BeginChange(identity, kPaired, [&](const Accessory& a) { return connected = a.connected, true; }, now);
  // A connected accessory is disconnected first, on the same queue, before DISASSOCIATING.
  if (connected) QueueDisconnection(identity, now);
  QueueAccessoryStep(identity, [this, identity] { DeliverAssociation(identity, "DISASSOCIATING", true); }, now);
  QueueAccessoryStep(identity, [this, identity] {
    Mutate(identity, [](Accessory& a) { a.associated = false; });
    // Idle runs before UNPAIRED is delivered, so a listener reacting to UNPAIRED is not refused as
    // busy.
    Idle(identity);
    DeliverAssociation(identity, "UNPAIRED", true);
  }, now);
}

// Shared by Unpair and Disconnect. Neither step clears busy_; that is left to the caller's next
// step.
void Service::QueueDisconnection(const std::string& identity, bool now) {
  QueueAccessoryStep(identity, [this, identity] { DeliverConnection(identity, "DISCONNECTING", true, "NO_ERROR"); },
                     now);
  QueueAccessoryStep(identity, [this, identity] {
    const Instant at = scheduler_.Now();
    Mutate(identity, [&](Accessory& a) {
      a.connected = false;
      a.lastDisconnected = at;
    });
    DeliverConnection(identity, "DISCONNECTED", true, "HOST_USER_TERMINATED");
  }, now);
}

void Service::Connect(const std::string& identity) {
  bool now = false;
  // Already connected: nothing is queued and the call returns without error.
  if (!BeginChange(identity, kPaired, [](const Accessory& a) { return !a.connected; }, now)) return;
  QueueAccessoryStep(identity, [this, identity] { DeliverConnection(identity, "CONNECTING", true, "NO_ERROR"); },
                     now);
  QueueAccessoryStep(identity, [this, identity] {
    const Instant at = scheduler_.Now();
    Mutate(identity, [&](Accessory& a) {
      a.connected = true;
      a.lastConnected = at;
    });
    Idle(identity);
    DeliverConnection(identity, "CONNECTED", true, "NO_ERROR");
  }, now);
}

void Service::Disconnect(const std::string& identity) {
  bool now = false;
  // No pairing state is needed, only idle; an accessory that is not connected is left as it is.
  if (!BeginChange(identity, 0, [](const Accessory& a) { return a.connected; }, now)) return;
  QueueDisconnection(identity, now);
  QueueAccessoryStep(identity, [this, identity] { Idle(identity); }, now);
}

void Service::Idle(const std::string& identity) {
  std::lock_guard lock(mu_);
  busy_.erase(identity);
}

// Any value is stored, and it overwrites an earlier one for that protocol.
void Service::SetMaximumConnections(const std::string& protocol, int32_t max) {
  std::lock_guard lock(mu_);
  maximumConnections_[protocol] = max;
}

int32_t Service::MaximumConnections(const std::string& protocol) {
  constexpr int32_t kDefaultMaximum = 7;
  std::lock_guard lock(mu_);
  const auto it = maximumConnections_.find(protocol);
  // Protocols never set report 7.
  return it == maximumConnections_.end() ? kDefaultMaximum : it->second;
}

// ---- Firmware update: onStarted, then after two seconds of the clock (at once in the
// synchronous-final mode) onUpdated, installing the available version, or onFailed.

void Service::StartDfu(const std::string& identity, uint64_t controller) {
  // A second update of an accessory is refused while updating_ holds it.
  std::optional<Refusal> refusal;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    refusal = RefusalLocked(identity, 0);
    if (!refusal && updating_.count(identity) != 0) {
      refusal = Refusal{lineage::kBusy, "firmware update already running: " + identity};
    }
    if (!refusal) {
      updating_.insert(identity);
      now = syncFinal_;
    }
  }
  Refuse(refusal);
  // Only the strict forms pass the controller as owner; the others pass 0.
  const uint64_t owner = Strict() ? controller : 0;
  QueueAccessoryStep(identity, [this, identity, owner] { DeliverDfu(identity, Note::kDfuStarted, owner); }, now);
  auto finish = [this, identity, owner] {
    // The update fails when the accessory is no longer found; otherwise dfuFails decides. An empty
    // availableFirmwareVersion leaves firmwareVersion unchanged even on success.
    bool fails = true;
    {
      std::lock_guard lock(mu_);
      // Erased before the result is delivered, so a listener can start another update from
      // onUpdated or onFailed.
      updating_.erase(identity);
      if (Accessory* a = FindLocked(identity)) {
        fails = a->dfuFails;
        if (!fails && !a->availableFirmwareVersion.empty()) a->firmwareVersion = a->availableFirmwareVersion;
      }
    }
    DeliverDfu(identity, fails ? Note::kDfuFailed : Note::kDfuUpdated, owner);
  };
  // Synchronous mode: finish is queued right after onStarted.
  if (now) {
    QueueAccessoryStep(identity, finish, true);
    return;
  }
  // The timer only queues finish on the accessory's queue, so it runs after steps queued there
  // earlier. This timer is not kept with any run, so nothing here cancels it.
  After(kFirmwareUpdateTime, [this, identity, finish] { QueueAccessoryStep(identity, finish, false); });
}

}  // namespace connectivity_sim
