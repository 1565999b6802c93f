#include "service.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "faces.h"
#include "lineages.h"
#include "ozmi_stub/control.h"

namespace connectivity_sim {

namespace stub = connectivity_stub;

namespace {

constexpr size_t kNotifierThreads = 4;
constexpr size_t kDiscoveryBatch = 2;
constexpr std::chrono::seconds kBatchInterval{1};
constexpr std::chrono::seconds kPairingResponseTimeout{30};
constexpr std::chrono::seconds kFirmwareUpdateTime{2};

constexpr std::string_view kDiscoveryFlow = "discovery";
constexpr std::string_view kVisibilityFlow = "visibility";
constexpr std::string_view kAutoPairFlow = "autopair";
constexpr std::string_view kErrorFlow = "error";

std::string AccessoryFlow(const std::string& identity) { return "accessory:" + identity; }

// A duration as nanoseconds of the clock; negative ones are 0, very long ones about 285 years.
std::chrono::nanoseconds ToNanoseconds(const Instant& d) {
  constexpr int64_t kMaxSeconds = 9000000000;
  if (d.seconds < 0 || (d.seconds == 0 && d.nanoseconds <= 0)) return std::chrono::nanoseconds(0);
  const int64_t s = std::min(d.seconds, kMaxSeconds);
  return std::chrono::seconds(s) + std::chrono::nanoseconds(std::max(d.nanoseconds, 0));
}

bool Listed(const std::vector<std::string>& wanted, const std::string& value) {
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), "ANY") != wanted.end() ||
         std::find(wanted.begin(), wanted.end(), value) != wanted.end();
}

bool Discoverable(const Accessory& a) { return a.discoverable; }
bool AutoPairCandidate(const Accessory& a) { return a.autopairTarget && !a.associated; }

void Cancel(Scheduler& scheduler, const std::vector<uint64_t>& timers) {
  for (uint64_t t : timers) scheduler.Cancel(t);
}

}  // namespace

// A discovery or autopair run. The discovery listener is held by the run until its STOPPED
// notification has been delivered (or the run is dropped).
struct Service::SearchRun {
  explicit SearchRun(ListenerReferences& r) : refs(r) {}
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;
  ~SearchRun() {
    if (listener != nullptr) refs.Give(listener);
  }

  ListenerReferences& refs;
  SearchSettings settings;
  void* listener = nullptr;  // guarded by Service::mu_
  bool ended = false;        // STOPPED delivered; guarded by Service::mu_
  std::vector<uint64_t> timers;
};

struct Service::VisibilityRun {
  VisibilitySettings settings;
  bool ended = false;  // guarded by Service::mu_
  uint64_t timer = 0;
};

Service& Service::Get() {
  // Never destroyed: its threads and the framework's registry may reach it until exit.
  static Service* const service = new Service;
  return *service;
}

Service::Service() : lanes_(activity_, kNotifierThreads), scheduler_(activity_), registry_(refs_) {}

// ---- Flows: queueing and delivery.

bool Service::Current(uint64_t generation) {
  std::lock_guard lock(mu_);
  return generation == generation_;
}

bool Service::SyncNow() {
  std::lock_guard lock(mu_);
  return syncFinal_;
}

void Service::Queue(const std::string& flow, std::string lane, Step step, bool now) {
  std::shared_ptr<Sequence> sequence;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mu_);
    std::shared_ptr<Sequence>& s = sequences_[flow];
    if (!s) s = std::make_shared<Sequence>(lanes_);
    sequence = s;
    generation = generation_;
  }
  Step guarded = [this, generation, step = std::move(step)] {
    if (Current(generation)) step();
  };
  if (now) {
    sequence->RunNow(std::move(guarded));
  } else {
    sequence->Add(std::move(lane), std::move(guarded));
  }
}

void Service::QueueAccessoryStep(const std::string& identity, Step step, bool now) {
  Queue(AccessoryFlow(identity), identity, std::move(step), now);
}

void Service::Notify(ListenerKind kind, std::string_view scope, std::string_view method,
                     const std::function<void*(void*)>& call) {
  for (const Registry::Target& t : registry_.Collect(kind, scope)) {
    if (registry_.Active(t.id)) Record(method, call(t.listener));
    refs_.Give(t.listener);
  }
}

void Service::Record(std::string_view method, void* error) {
  if (error == nullptr) return;
  stub::ListenerError e{std::string(method), ErrorLineage(error), ErrorMessage(error)};
  ReleaseFace(error);
  std::lock_guard lock(mu_);
  listenerErrors_.push_back(std::move(e));
}

void Service::Mutate(const std::string& identity, const std::function<void(Accessory&)>& change) {
  std::lock_guard lock(mu_);
  if (Accessory* a = FindLocked(identity)) change(*a);
}

void Service::DeliverAssociation(const std::string& identity, const std::string& state, bool withInformation) {
  void* accessory = NewAccessoryFace(identity);
  void* information = withInformation ? NewAssociationInformationFace() : nullptr;
  Notify(ListenerKind::kAssociationState, {}, "IAssociationStateListener.onStateChanged",
         [&](void* l) { return call::OnAssociationStateChanged(l, accessory, state, information); });
  if (information != nullptr) ReleaseFace(information);
  ReleaseFace(accessory);
}

void Service::DeliverConnection(const std::string& identity, const std::string& state, bool withInformation,
                                const std::string& reason) {
  void* accessory = NewAccessoryFace(identity);
  void* information = withInformation ? NewConnectionInformationFace(reason) : nullptr;
  Notify(ListenerKind::kConnectionState, {}, "IConnectionStateListener.onStateChanged",
         [&](void* l) { return call::OnConnectionStateChanged(l, accessory, state, information); });
  if (information != nullptr) ReleaseFace(information);
  ReleaseFace(accessory);
}

void Service::DeliverVisibility(bool started) {
  void* controller = NewControllerFace(ControllerKind::kVisibility);
  Notify(ListenerKind::kVisibility, {}, started ? "IVisibilityListener.onStarted" : "IVisibilityListener.onStopped",
         [&](void* l) {
           return started ? call::OnVisibilityStarted(l, controller) : call::OnVisibilityStopped(l, controller);
         });
  ReleaseFace(controller);
}

void Service::DeliverAutoPairState(const std::string& state) {
  void* controller = NewControllerFace(ControllerKind::kAutoPair);
  Notify(ListenerKind::kAutoPair, {}, "IAutoPairListener.onStateChanged",
         [&](void* l) { return call::OnAutoPairStateChanged(l, controller, state); });
  ReleaseFace(controller);
}

void Service::DeliverPairingRequest(const std::string& identity, const std::string& variant,
                                    const std::string& key) {
  void* controller = NewControllerFace(ControllerKind::kBluetoothPairing);
  void* accessory = NewAccessoryFace(identity);
  void* request = NewPairingRequestFace(variant, key);
  Notify(ListenerKind::kBluetoothPairing, {}, "IBluetoothPairingListener.onRequestReceived",
         [&](void* l) { return call::OnPairingRequestReceived(l, controller, accessory, request); });
  ReleaseFace(request);
  ReleaseFace(accessory);
  ReleaseFace(controller);
}

void Service::DeliverPairingCompleted(const std::string& identity, const std::string& state) {
  void* controller = NewControllerFace(ControllerKind::kBluetoothPairing);
  void* accessory = NewAccessoryFace(identity);
  Notify(ListenerKind::kBluetoothPairing, {}, "IBluetoothPairingListener.onCompleted",
         [&](void* l) { return call::OnPairingCompleted(l, controller, accessory, state); });
  ReleaseFace(accessory);
  ReleaseFace(controller);
}

// which: 0 started, 1 updated, 2 failed.
void Service::DeliverDfu(const std::string& identity, int which) {
  static constexpr std::string_view kMethods[] = {"IRemoteDfuListener.onStarted", "IRemoteDfuListener.onUpdated",
                                                  "IRemoteDfuListener.onFailed"};
  static constexpr void* (*kCalls[])(void*, void*) = {&call::OnDfuStarted, &call::OnDfuUpdated, &call::OnDfuFailed};
  void* controller = NewRemoteDfuControllerFace(identity);
  Notify(ListenerKind::kRemoteDfu, identity, kMethods[which], [&](void* l) { return kCalls[which](l, controller); });
  ReleaseFace(controller);
}

// ---- Accessories.

std::optional<Service::Refusal> Service::RefusalLocked(const std::string& identity, unsigned needs) {
  const Accessory* a = FindLocked(identity);
  if (a == nullptr) return Refusal{lineage::kNotFound, "no accessory with identity: " + identity};
  if ((needs & kPaired) != 0 && !a->associated) return Refusal{lineage::kFail, "accessory not paired: " + identity};
  if ((needs & kNotPaired) != 0 && a->associated) {
    return Refusal{lineage::kFail, "accessory already paired: " + identity};
  }
  if ((needs & kIdle) != 0 && busy_.count(identity) != 0) return Refusal{lineage::kBusy, "accessory busy: " + identity};
  return std::nullopt;
}

void Service::Refuse(const std::optional<Refusal>& refusal) {
  if (refusal) Raise(refusal->lineage, refusal->message);
}

Accessory* Service::FindLocked(std::string_view identity) {
  const auto it = std::find_if(accessories_.begin(), accessories_.end(),
                               [&](const Accessory& a) { return a.identity == identity; });
  return it == accessories_.end() ? nullptr : &*it;
}

std::vector<std::string> Service::MatchingLocked(const SearchSettings& settings, bool (*wanted)(const Accessory&)) {
  std::vector<std::string> identities;
  for (const Accessory& a : accessories_) {
    if (wanted(a) && Listed(settings.protocols, a.protocol) && Listed(settings.categories, a.category)) {
      identities.push_back(a.identity);
    }
  }
  return identities;
}

Accessory Service::Read(std::string_view identity) {
  {
    std::lock_guard lock(mu_);
    if (const Accessory* a = FindLocked(identity)) return *a;
  }
  Raise(lineage::kNotFound, "no accessory with identity: " + std::string(identity));
}

void Service::CheckKnown(std::string_view identity) { (void)Read(identity); }

std::vector<std::string> Service::List(AccessoryList list) {
  std::vector<std::string> identities;
  std::lock_guard lock(mu_);
  for (const Accessory& a : accessories_) {
    const bool in = list == AccessoryList::kConnected ? a.connected
                    : list == AccessoryList::kAssociated ? a.associated
                                                          : a.discovered;
    if (in) identities.push_back(a.identity);
  }
  return identities;
}

std::string Service::IdentityByAddress(const std::array<uint8_t, 6>& address) {
  {
    std::lock_guard lock(mu_);
    for (const Accessory& a : accessories_) {
      if (a.macAddress == address) return a.identity;
    }
  }
  Raise(lineage::kNotFound, "no accessory with this address");
}

// ---- Registrations.

uint64_t Service::Subscribe(ListenerKind kind, void* listener, std::string scope) {
  return registry_.Add(kind, listener, std::move(scope));
}

void Service::Unsubscribe(uint64_t registration) { registry_.Remove(registration); }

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
    busy = discovery_ != nullptr;
    if (!busy) {
      run->settings = std::move(settings);
      run->listener = listener;
      const std::vector<std::string> found = MatchingLocked(run->settings, &Discoverable);
      for (size_t i = 0; i < found.size(); i += kDiscoveryBatch) {
        batches.emplace_back(found.begin() + static_cast<ptrdiff_t>(i),
                             found.begin() + static_cast<ptrdiff_t>(std::min(found.size(), i + kDiscoveryBatch)));
      }
      discovery_ = run;
      now = syncFinal_;
    }
  }
  if (busy) {
    refs_.Give(listener);
    Raise(lineage::kBusy, "discovery already running");
  }
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  QueueDiscoveryStarted(run, now);
  if (!batches.empty()) QueueDiscovered(run, batches.front(), now);
  if (duration.count() == 0) {
    EndDiscovery(run, now);
    return;
  }
  std::vector<uint64_t> timers;
  for (size_t k = 1; k < batches.size() && kBatchInterval * k < duration; ++k) {
    timers.push_back(scheduler_.After(kBatchInterval * k, [this, run, batch = batches[k]] {
      QueueDiscovered(run, batch, false);
    }));
  }
  timers.push_back(scheduler_.After(duration, [this, run] { EndDiscovery(run, false); }));
  std::lock_guard lock(mu_);
  run->timers = std::move(timers);
}

void Service::QueueDiscoveryStarted(const std::shared_ptr<SearchRun>& run, bool now) {
  Queue(std::string(kDiscoveryFlow), std::string(kDiscoveryFlow), [this, run] {
    void* listener = nullptr;
    {
      std::lock_guard lock(mu_);
      if (run->ended) return;
      listener = run->listener;
      refs_.Take(listener);  // for the call
    }
    void* controller = NewControllerFace(ControllerKind::kDiscovery);
    Record("IDiscoveryListener.onDiscoveryStarted", call::OnDiscoveryStarted(listener, controller));
    ReleaseFace(controller);
    refs_.Give(listener);
  }, now);
}

void Service::QueueDiscovered(const std::shared_ptr<SearchRun>& run, std::vector<std::string> identities, bool now) {
  Queue(std::string(kDiscoveryFlow), std::string(kDiscoveryFlow), [this, run, identities = std::move(identities)] {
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
      if (found.empty()) return;
      listener = run->listener;
      refs_.Take(listener);
    }
    std::vector<void*> accessories;
    for (const std::string& id : found) accessories.push_back(NewAccessoryFace(id));
    void* controller = NewControllerFace(ControllerKind::kDiscovery);
    Record("IDiscoveryListener.onDiscovered",
           call::OnDiscovered(listener, controller, accessories.data(), accessories.size()));
    ReleaseFace(controller);
    for (void* a : accessories) ReleaseFace(a);
    refs_.Give(listener);
  }, now);
}

void Service::EndDiscovery(const std::shared_ptr<SearchRun>& run, bool now) {
  Retire(discovery_, run);
  Queue(std::string(kDiscoveryFlow), std::string(kDiscoveryFlow), [this, run] {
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

void Service::Retire(std::shared_ptr<SearchRun>& slot, const std::shared_ptr<SearchRun>& run) {
  std::vector<uint64_t> timers;
  {
    std::lock_guard lock(mu_);
    if (slot == run) slot = nullptr;
    timers.swap(run->timers);
  }
  Cancel(scheduler_, timers);
}

bool Service::EndOnce(bool& ended) {
  std::lock_guard lock(mu_);
  return !std::exchange(ended, true);
}

void Service::StopDiscovery() {
  const auto [run, now] = Running(discovery_);
  if (run) EndDiscovery(run, now);
}

// ---- Visibility: onStarted, onStopped at the end of the duration or on stop. A start while
// started restarts the duration with the new settings.

void Service::StartVisibility(VisibilitySettings settings) {
  auto run = std::make_shared<VisibilityRun>();
  run->settings = std::move(settings);
  std::shared_ptr<VisibilityRun> old;
  bool now = false;
  {
    std::lock_guard lock(mu_);
    old = std::exchange(visibility_, run);
    now = syncFinal_;
  }
  if (old) scheduler_.Cancel(old->timer);
  Queue(std::string(kVisibilityFlow), std::string(kVisibilityFlow), [this] { DeliverVisibility(true); }, now);
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  if (duration.count() == 0) {
    EndVisibility(run, now);
    return;
  }
  const uint64_t timer = scheduler_.After(duration, [this, run] { EndVisibility(run, false); });
  std::lock_guard lock(mu_);
  run->timer = timer;
}

void Service::EndVisibility(const std::shared_ptr<VisibilityRun>& run, bool now) {
  uint64_t timer = 0;
  {
    std::lock_guard lock(mu_);
    if (visibility_ == run) visibility_ = nullptr;
    timer = std::exchange(run->timer, 0);
  }
  scheduler_.Cancel(timer);
  Queue(std::string(kVisibilityFlow), std::string(kVisibilityFlow), [this, run] {
    if (EndOnce(run->ended)) DeliverVisibility(false);
  }, now);
}

void Service::StopVisibility() {
  const auto [run, now] = Running(visibility_);
  if (run) EndVisibility(run, now);
}

std::optional<VisibilitySettings> Service::Visibility() {
  std::lock_guard lock(mu_);
  if (!visibility_) return std::nullopt;
  return visibility_->settings;
}

// ---- Autopair: STARTED; for each matching target: ASSOCIATING, PAIRED, onAutoPaired;
// STOPPED at the end of the duration or on stop (a zero duration: right after the
// pairings).

void Service::StartAutoPair(SearchSettings settings) {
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
  Queue(flow, flow, [this, run] {
    {
      std::lock_guard lock(mu_);
      if (run->ended) return;
    }
    DeliverAutoPairState("STARTED");
  }, now);
  for (const std::string& id : targets) {
    Queue(flow, id, [this, run, id] {
      {
        std::lock_guard lock(mu_);
        if (run->ended) return;
      }
      DeliverAssociation(id, "ASSOCIATING", true);
    }, now);
    Queue(flow, id, [this, run, id] {
      {
        std::lock_guard lock(mu_);
        if (run->ended) return;
      }
      const Instant at = scheduler_.Now();
      Mutate(id, [&](Accessory& a) {
        a.associated = true;
        a.lastAssociation = at;
      });
      DeliverAssociation(id, "PAIRED", true);
    }, now);
    Queue(flow, flow, [this, run, id] {
      {
        std::lock_guard lock(mu_);
        if (run->ended) return;
      }
      void* controller = NewControllerFace(ControllerKind::kAutoPair);
      void* accessory = NewAccessoryFace(id);
      Notify(ListenerKind::kAutoPair, {}, "IAutoPairListener.onAutoPaired",
             [&](void* l) { return call::OnAutoPaired(l, controller, accessory); });
      ReleaseFace(accessory);
      ReleaseFace(controller);
    }, now);
  }
  const std::chrono::nanoseconds duration = ToNanoseconds(run->settings.duration);
  if (duration.count() == 0) {
    EndAutoPair(run, now);
    return;
  }
  const uint64_t timer = scheduler_.After(duration, [this, run] { EndAutoPair(run, false); });
  std::lock_guard lock(mu_);
  run->timers.push_back(timer);
}

void Service::EndAutoPair(const std::shared_ptr<SearchRun>& run, bool now) {
  Retire(autopair_, run);
  Queue(std::string(kAutoPairFlow), std::string(kAutoPairFlow), [this, run] {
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
    refusal = RefusalLocked(identity, kNotPaired);
    if (!refusal && pairings_.count(identity) != 0) {
      refusal = Refusal{lineage::kBusy, "pairing already in progress: " + identity};
    }
    if (!refusal) {
      const Accessory* a = FindLocked(identity);
      pairing = {nextPairing_++, a->pairingVariant, a->pairingKey, a->expectedKey, 0};
      pairings_[identity] = pairing;
      now = syncFinal_;
    }
  }
  Refuse(refusal);
  QueueAccessoryStep(identity, [this, identity] { DeliverAssociation(identity, "ASSOCIATING", true); }, now);
  QueueRequest(identity, pairing, now);
}

void Service::QueueRequest(const std::string& identity, Pairing pairing, bool now) {
  const uint64_t timer = scheduler_.After(kPairingResponseTimeout, [this, identity, id = pairing.id] {
    PairingTimedOut(identity, id);
  });
  {
    std::lock_guard lock(mu_);
    const auto it = pairings_.find(identity);
    if (it != pairings_.end() && it->second.id == pairing.id) it->second.timer = timer;
  }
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
  const bool confirms = pairing->variant == "COMPARE" || pairing->variant == "CONSENT";
  const bool accepted = response.variant == pairing->variant &&
                        (confirms ? response.accept : response.key == pairing->expectedKey);
  CompletePairing(identity, accepted, now);
}

void Service::StopPairing(const std::string& identity) {
  const auto [pairing, now] = TakePairing(identity);
  if (pairing) CompletePairing(identity, false, now);
}

void Service::PairingTimedOut(const std::string& identity, uint64_t pairing) {
  {
    std::lock_guard lock(mu_);
    const auto it = pairings_.find(identity);
    if (it == pairings_.end() || it->second.id != pairing) return;
    pairings_.erase(it);
  }
  CompletePairing(identity, false, false);
}

void Service::CompletePairing(const std::string& identity, bool accepted, bool now) {
  const std::string state = accepted ? "PAIRED" : "ASSOCIATION_ABORTED";
  QueueAccessoryStep(identity, [this, identity, accepted, state] {
    if (accepted) {
      const Instant at = scheduler_.Now();
      Mutate(identity, [&](Accessory& a) {
        a.associated = true;
        a.lastAssociation = at;
      });
    }
    DeliverAssociation(identity, state, true);
  }, now);
  QueueAccessoryStep(identity, [this, identity, state] { DeliverPairingCompleted(identity, state); }, now);
}

// ---- Unpair: (DISCONNECTING, DISCONNECTED with HOST_USER_TERMINATED when connected),
// DISASSOCIATING, UNPAIRED. Connect: CONNECTING, CONNECTED. Disconnect: DISCONNECTING,
// DISCONNECTED with HOST_USER_TERMINATED. An accessory with one of these in progress is busy.

bool Service::BeginChange(const std::string& identity, unsigned needs,
                          const std::function<bool(const Accessory&)>& wanted, bool& now) {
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
  BeginChange(identity, kPaired, [&](const Accessory& a) { return connected = a.connected, true; }, now);
  if (connected) QueueDisconnection(identity, now);
  QueueAccessoryStep(identity, [this, identity] { DeliverAssociation(identity, "DISASSOCIATING", true); }, now);
  QueueAccessoryStep(identity, [this, identity] {
    Mutate(identity, [](Accessory& a) { a.associated = false; });
    Idle(identity);
    DeliverAssociation(identity, "UNPAIRED", true);
  }, now);
}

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
  if (!BeginChange(identity, 0, [](const Accessory& a) { return a.connected; }, now)) return;
  QueueDisconnection(identity, now);
  QueueAccessoryStep(identity, [this, identity] { Idle(identity); }, now);
}

void Service::Idle(const std::string& identity) {
  std::lock_guard lock(mu_);
  busy_.erase(identity);
}

void Service::SetMaximumConnections(const std::string& protocol, int32_t max) {
  std::lock_guard lock(mu_);
  maximumConnections_[protocol] = max;
}

int32_t Service::MaximumConnections(const std::string& protocol) {
  constexpr int32_t kDefaultMaximum = 7;
  std::lock_guard lock(mu_);
  const auto it = maximumConnections_.find(protocol);
  return it == maximumConnections_.end() ? kDefaultMaximum : it->second;
}

// ---- Firmware update: onStarted, then after two seconds of the clock (at once in the
// synchronous-final mode) onUpdated, installing the available version, or onFailed.

void Service::StartDfu(const std::string& identity) {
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
  QueueAccessoryStep(identity, [this, identity] { DeliverDfu(identity, 0); }, now);
  auto finish = [this, identity] {
    bool fails = true;
    {
      std::lock_guard lock(mu_);
      updating_.erase(identity);
      if (Accessory* a = FindLocked(identity)) {
        fails = a->dfuFails;
        if (!fails && !a->availableFirmwareVersion.empty()) a->firmwareVersion = a->availableFirmwareVersion;
      }
    }
    DeliverDfu(identity, fails ? 2 : 1);
  };
  if (now) {
    QueueAccessoryStep(identity, finish, true);
    return;
  }
  scheduler_.After(kFirmwareUpdateTime, [this, identity, finish] { QueueAccessoryStep(identity, finish, false); });
}

// ---- Calls, faults and abnormal answers.

void Service::Enter(std::string_view method, std::string_view args, std::string_view identity, bool onAccessory) {
  std::string lineageText;
  std::string message;
  bool fail = false;
  {
    std::lock_guard lock(mu_);
    std::string line;
    line.append(method).append(1, '(').append(args).append(1, ')');
    if (onAccessory) line.append(" @").append(identity);
    journal_.push_back(std::move(line));
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
      if (it->method != method || (!it->identity.empty() && it->identity != identity)) continue;
      fail = true;
      lineageText = it->lineage;
      message = it->message;
      if (--it->count <= 0) failures_.erase(it);
      break;
    }
  }
  if (fail) Raise(lineageText, message);
}

std::optional<Abnormal> Service::TakeAbnormal(std::string_view method, std::string_view identity) {
  std::lock_guard lock(mu_);
  for (auto it = abnormal_.begin(); it != abnormal_.end(); ++it) {
    if (it->method != method || (!it->identity.empty() && it->identity != identity)) continue;
    const Abnormal kind = it->kind;
    if (--it->count <= 0) abnormal_.erase(it);
    return kind;
  }
  return std::nullopt;
}

bool Service::Misbehaving(std::string_view interfacePrefix, std::string_view identity) {
  std::lock_guard lock(mu_);
  return std::any_of(abnormal_.begin(), abnormal_.end(), [&](const AbnormalAnswer& a) {
    return a.method.starts_with(interfacePrefix) && (a.identity.empty() || a.identity == identity);
  });
}

void Service::FailNext(Failure failure) {
  std::lock_guard lock(mu_);
  failures_.erase(std::remove_if(failures_.begin(), failures_.end(),
                                 [&](const Failure& f) {
                                   return f.method == failure.method && f.identity == failure.identity;
                                 }),
                  failures_.end());
  if (failure.count > 0) failures_.push_back(std::move(failure));
}

void Service::AnswerAbnormally(AbnormalAnswer answer) {
  std::lock_guard lock(mu_);
  if (answer.count > 0) abnormal_.push_back(std::move(answer));
}

// ---- Control.

void Service::Install(const Scenario& scenario) {
  if (Lanes::OnLaneThread()) {
    std::fprintf(stderr, "connectivity stand-in: Install from inside a notification is refused\n");
    return;
  }
  std::shared_ptr<SearchRun> discovery;
  std::shared_ptr<SearchRun> autopair;
  std::shared_ptr<VisibilityRun> visibility;
  std::map<std::string, std::shared_ptr<Sequence>> sequences;
  {
    std::lock_guard lock(mu_);
    ++generation_;  // queued steps of the old installation do nothing
    discovery = std::move(discovery_);
    autopair = std::move(autopair_);
    visibility = std::move(visibility_);
    pairings_.clear();
    busy_.clear();
    updating_.clear();
  }
  scheduler_.Restart(scenario.testClock);
  if (!activity_.WaitIdle(std::chrono::seconds(30))) {
    std::fprintf(stderr, "connectivity stand-in: notifications still running after 30 s\n");
  }
  registry_.Clear();
  {
    std::lock_guard lock(mu_);
    sequences.swap(sequences_);
    accessories_ = scenario.fixture ? stub::Fixture() : std::vector<Accessory>{};
    failures_ = scenario.failures;
    abnormal_.clear();
    journal_.clear();
    listenerErrors_.clear();
    maximumConnections_.clear();
    syncFinal_ = scenario.syncFinal;
    componentKind_ = scenario.component;
  }
  // The runs give back the listener references they still hold as they go.
  discovery.reset();
  autopair.reset();
  RegisterComponent();
}

void Service::RegisterComponent() {
  ozmi_stub::UnregisterComponent(stub::kComponentPath);
  stub::Component kind;
  {
    std::lock_guard lock(mu_);
    kind = componentKind_;
  }
  if (kind == stub::Component::kNone) return;
  void* component = NewComponentFace(kind);
  ozmi_stub::RegisterComponent(std::string(stub::kComponentPath), component);
  {
    std::lock_guard lock(mu_);
    component_ = component;
  }
  ReleaseFace(component);  // the registry holds it
}

void Service::ComponentGone(void* component) {
  std::lock_guard lock(mu_);
  if (component_ == component) component_ = nullptr;
}

uint64_t Service::ComponentReferences() {
  std::lock_guard lock(mu_);
  return component_ == nullptr ? 0 : connectivity_sim::ComponentReferences(component_);
}

std::vector<Accessory> Service::Accessories() {
  std::lock_guard lock(mu_);
  return accessories_;
}

std::optional<Accessory> Service::Find(std::string_view identity) {
  std::lock_guard lock(mu_);
  if (const Accessory* a = FindLocked(identity)) return *a;
  return std::nullopt;
}

void Service::Put(Accessory accessory) {
  std::lock_guard lock(mu_);
  if (Accessory* a = FindLocked(accessory.identity)) {
    *a = std::move(accessory);
  } else {
    accessories_.push_back(std::move(accessory));
  }
}

bool Service::Remove(std::string_view identity) {
  std::lock_guard lock(mu_);
  const auto it = std::find_if(accessories_.begin(), accessories_.end(),
                               [&](const Accessory& a) { return a.identity == identity; });
  if (it == accessories_.end()) return false;
  accessories_.erase(it);
  return true;
}

void Service::SetSyncFinal(bool on) {
  std::lock_guard lock(mu_);
  syncFinal_ = on;
}

bool Service::WaitIdle(std::chrono::milliseconds timeout) {
  if (Lanes::OnLaneThread()) return false;
  return activity_.WaitIdle(timeout);
}

void Service::Emit(Notification n) {
  const std::string id = n.identity;
  switch (n.kind) {
    case stub::Note::kCriticalError:
      Queue(std::string(kErrorFlow), std::string(kErrorFlow), [this] {
        Notify(ListenerKind::kError, {}, "IErrorListener.onCriticalError",
               [](void* l) { return call::OnCriticalError(l); });
      }, false);
      return;
    case stub::Note::kDiscoveryStarted:
    case stub::Note::kDiscovered:
    case stub::Note::kDiscoveryStopped: {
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
      if (!started) {
        if (const auto run = Running(visibility_).first) {
          EndVisibility(run, false);
          return;
        }
      }
      Queue(std::string(kVisibilityFlow), std::string(kVisibilityFlow), [this, started] { DeliverVisibility(started); },
            false);
      return;
    }
    case stub::Note::kAutoPairState: {
      if (n.text == "STOPPED" || n.text == "ABORTED") {
        const auto run = Running(autopair_).first;
        if (run) Retire(autopair_, run);
        Queue(std::string(kAutoPairFlow), std::string(kAutoPairFlow), [this, run, state = n.text] {
          if (run) EndOnce(run->ended);
          DeliverAutoPairState(state);
        }, false);
        return;
      }
      Queue(std::string(kAutoPairFlow), std::string(kAutoPairFlow),
            [this, state = n.text] { DeliverAutoPairState(state); }, false);
      return;
    }
    case stub::Note::kAutoPaired:
      Queue(std::string(kAutoPairFlow), std::string(kAutoPairFlow), [this, id] {
        void* controller = NewControllerFace(ControllerKind::kAutoPair);
        void* accessory = NewAccessoryFace(id);
        Notify(ListenerKind::kAutoPair, {}, "IAutoPairListener.onAutoPaired",
               [&](void* l) { return call::OnAutoPaired(l, controller, accessory); });
        ReleaseFace(accessory);
        ReleaseFace(controller);
      }, false);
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
        std::lock_guard lock(mu_);
        std::string expected = n.key;
        if (const Accessory* a = FindLocked(id); a != nullptr && expected.empty()) expected = a->expectedKey;
        pairing = {nextPairing_++, n.text, n.key, expected, 0};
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
      QueueAccessoryStep(id, [this, n] {
        void* accessory = NewAccessoryFace(n.identity);
        switch (n.kind) {
          case stub::Note::kBatteryLevel:
            Notify(ListenerKind::kAccessoryInformation, {}, "IAccessoryInformationListener.onBatteryLevelChanged",
                   [&](void* l) { return call::OnBatteryLevelChanged(l, accessory, n.number); });
            break;
          case stub::Note::kNameChanged:
            Notify(ListenerKind::kAccessoryInformation, {}, "IAccessoryInformationListener.onNameChanged",
                   [&](void* l) { return call::OnNameChanged(l, accessory, n.text); });
            break;
          case stub::Note::kFirmwareVersionAvailable:
            Notify(ListenerKind::kAccessoryInformation, {},
                   "IAccessoryInformationListener2.onFirmwareVersionAvailable",
                   [&](void* l) { return call::OnFirmwareVersionAvailable(l, accessory, n.text); });
            break;
          default: {
            const bool added = n.kind == stub::Note::kAliasAdded;
            void* alias = NewAccessoryFace(n.text);
            Notify(ListenerKind::kAccessoryInformation, {},
                   added ? "IAccessoryInformationListener.onAliasAdded" : "IAccessoryInformationListener.onAliasRemoved",
                   [&](void* l) {
                     return added ? call::OnAliasAdded(l, accessory, alias) : call::OnAliasRemoved(l, accessory, alias);
                   });
            ReleaseFace(alias);
          }
        }
        ReleaseFace(accessory);
      }, false);
      return;
    case stub::Note::kDfuStarted:
    case stub::Note::kDfuUpdated:
    case stub::Note::kDfuFailed: {
      const int which = n.kind == stub::Note::kDfuStarted ? 0 : n.kind == stub::Note::kDfuUpdated ? 1 : 2;
      QueueAccessoryStep(id, [this, id, which] { DeliverDfu(id, which); }, false);
      return;
    }
  }
}

std::vector<std::string> Service::Journal() {
  std::lock_guard lock(mu_);
  return journal_;
}

void Service::ClearJournal() {
  std::lock_guard lock(mu_);
  journal_.clear();
}

std::vector<stub::ListenerError> Service::ListenerErrors() {
  std::lock_guard lock(mu_);
  return listenerErrors_;
}

void Service::ClearListenerErrors() {
  std::lock_guard lock(mu_);
  listenerErrors_.clear();
}

stub::Counters Service::Counters() {
  return {objects_.load(std::memory_order_relaxed), registry_.Size(), refs_.Held(), activity_.Busy()};
}

bool Service::DiscoveryRunning() {
  std::lock_guard lock(mu_);
  return discovery_ != nullptr;
}

bool Service::AutoPairRunning() {
  std::lock_guard lock(mu_);
  return autopair_ != nullptr;
}

bool Service::VisibilityStarted() {
  std::lock_guard lock(mu_);
  return visibility_ != nullptr;
}

std::vector<std::string> Service::PendingPairingRequests() {
  std::lock_guard lock(mu_);
  std::vector<std::pair<uint64_t, std::string>> byId;
  for (const auto& [identity, p] : pairings_) byId.emplace_back(p.id, identity);
  std::sort(byId.begin(), byId.end());
  std::vector<std::string> identities;
  for (auto& [id, identity] : byId) identities.push_back(std::move(identity));
  return identities;
}

}  // namespace connectivity_sim
