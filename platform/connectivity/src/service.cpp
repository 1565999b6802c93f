/*
 * Keeps the service's accessories, feature runs and flows under mu_, stamped with generation_.
 * Install raises the generation, and every queued step and timer task compares the generation it
 * captured when it was queued, doing nothing once it is stale. Steps of each flow run in order
 * through one Sequence per flow name. Notifications go through Notify, which collects listeners
 * with an extra reference, skips any removed since, records errors they return and gives the
 * reference back. Each call enters through Enter, which journals it into a ring of slots and may
 * raise an injected failure.
 */
#include "service.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "faces.h"
#include "lineages.h"
#include "ozmi_stub/control.h"
#include "runs.h"

namespace connectivity_sim {

namespace stub = connectivity_stub;

namespace {

constexpr size_t kNotifierThreads = 4;

// States whose information argument is null in the strict forms.
constexpr std::string_view kStatesWithoutInformation[] = {"REJECTED", "CONNECTING_ABORTED", "DISCONNECTING_ABORTED",
                                                          "DISASSOCIATION_ABORTED"};

}  // namespace

Service& Service::Get() {
  // Never destroyed: its threads and the framework's registry may reach it until exit.
  static Service* const service = new Service;
  return *service;
}

// lanes_, scheduler_ and registry_ keep references to activity_ and refs_ from construction on.
Service::Service() : lanes_(activity_, kNotifierThreads), scheduler_(activity_), registry_(refs_) {}

// ---- Flows: queueing and delivery.

bool Service::Current(uint64_t generation) {
  std::lock_guard lock(mu_);
  return generation == generation_;
}

uint64_t Service::After(std::chrono::nanoseconds delay, Step task) {
  uint64_t generation = 0;
  {
    std::lock_guard lock(mu_);
    // The generation is read when the timer is set and checked again when it fires, so a timer
    // from before an Install does nothing.
    generation = generation_;
  }
  return scheduler_.After(delay, [this, generation, task = std::move(task)] {
    // Install takes installing_ exclusively, so it cannot raise the generation between this check
    // and the steps the task queues.
    std::shared_lock installing(installing_);
    if (Current(generation)) task();
  });
}

void Service::Queue(const std::string& flow, std::string lane, Step step, bool now) {
  std::shared_ptr<Sequence> sequence;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mu_);
    // One Sequence per flow name is made on first use and kept until Install swaps the map out, so
    // every step of a flow shares one order.
    std::shared_ptr<Sequence>& s = sequences_[flow];
    if (!s) s = std::make_shared<Sequence>(lanes_);
    sequence = s;
    generation = generation_;
  }
  // The generation is checked when the step runs, not only when it is queued.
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
  // The flow key carries the "accessory:" prefix, while the lane is the bare identity, so an
  // accessory flow never shares a Sequence with a feature flow such as "discovery".
  Queue(AccessoryFlow(identity), identity, std::move(step), now);
}

void Service::QueueFeatureStep(std::string_view flow, Step step, bool now) {
  const std::string name(flow);
  // A feature flow uses its name as both the flow key and the lane.
  Queue(name, name, std::move(step), now);
}

void Service::Notify(ListenerKind kind, std::string_view scope, std::string_view method,
                     const std::function<void*(void*)>& call, uint64_t owner) {
  // Collect has already taken a reference on each target. Active skips a listener removed since
  // then, but the reference is given back either way.
  for (const Registry::Target& t : registry_.Collect(kind, scope, owner)) {
    if (registry_.Active(t.id)) Record(method, call(t.listener));
    refs_.Give(t.listener);
  }
}

void Service::Record(std::string_view method, void* error) {
  // Null means the listener returned no error, so nothing is recorded.
  if (error == nullptr) return;
  // Lineage and message are copied out before the error is released, then stored under errorsMu_
  // rather than mu_.
  stub::ListenerError e{std::string(method), ErrorLineage(error), ErrorMessage(error)};
  ReleaseFace(error);
  std::lock_guard lock(errorsMu_);
  listenerErrors_.push_back(std::move(e));
}

void Service::Mutate(const std::string& identity, const std::function<void(Accessory&)>& change) {
  std::lock_guard lock(mu_);
  if (Accessory* a = FindLocked(identity)) change(*a);
}

bool Service::WithInformation(std::string_view state, bool wanted) {
  // Example: in strict mode, "REJECTED" gives false; outside strict mode, or when wanted is false,
  // wanted is returned unchanged.
  if (!wanted || !Strict()) return wanted;
  return std::find(std::begin(kStatesWithoutInformation), std::end(kStatesWithoutInformation), state) ==
         std::end(kStatesWithoutInformation);
}

void Service::DeliverAssociation(const std::string& identity, const std::string& state, bool withInformation) {
  // Each face made here is shared by every listener of the delivery and released once, after
  // Notify has called them all.
  void* accessory = NewAccessoryFace(identity);
  void* information = WithInformation(state, withInformation) ? NewAssociationInformationFace() : nullptr;
  // An empty scope matches registrations made without one.
  Notify(ListenerKind::kAssociationState, {}, "IAssociationStateListener.onStateChanged",
         [&](void* l) { return call::OnAssociationStateChanged(l, accessory, state, information); });
  if (information != nullptr) ReleaseFace(information);
  ReleaseFace(accessory);
}

void Service::DeliverConnection(const std::string& identity, const std::string& state, bool withInformation,
                                const std::string& reason) {
  void* accessory = NewAccessoryFace(identity);
  void* information = WithInformation(state, withInformation) ? NewConnectionInformationFace(reason) : nullptr;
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

void Service::DeliverAutoPaired(const std::string& identity) {
  void* controller = NewControllerFace(ControllerKind::kAutoPair);
  void* accessory = NewAccessoryFace(identity);
  Notify(ListenerKind::kAutoPair, {}, "IAutoPairListener.onAutoPaired",
         [&](void* l) { return call::OnAutoPaired(l, controller, accessory); });
  ReleaseFace(accessory);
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

// controller is passed to Notify as the owner, so only registrations made through that controller
// (or all of them when it is 0) are called. A kind outside the table delivers nothing and makes no
// face.
void Service::DeliverDfu(const std::string& identity, Note kind, uint64_t controller) {
  struct Event {
    Note kind;
    std::string_view method;
    void* (*deliver)(void* listener, void* controller);
  };
  static constexpr Event kEvents[] = {
      {Note::kDfuStarted, "IRemoteDfuListener.onStarted", &call::OnDfuStarted},
      {Note::kDfuUpdated, "IRemoteDfuListener.onUpdated", &call::OnDfuUpdated},
      {Note::kDfuFailed, "IRemoteDfuListener.onFailed", &call::OnDfuFailed},
  };
  for (const Event& e : kEvents) {
    if (e.kind != kind) continue;
    void* face = NewRemoteDfuControllerFace(identity);
    // The scope is the identity, so only listeners registered for this accessory are called.
    Notify(ListenerKind::kRemoteDfu, identity, e.method, [&](void* l) { return e.deliver(l, face); }, controller);
    ReleaseFace(face);
  }
}

void Service::DeliverInformation(const Notification& n) {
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
      Notify(ListenerKind::kAccessoryInformation, {}, "IAccessoryInformationListener2.onFirmwareVersionAvailable",
             [&](void* l) { return call::OnFirmwareVersionAvailable(l, accessory, n.text); });
      break;
    case stub::Note::kAliasAdded:
    case stub::Note::kAliasRemoved: {
      const bool added = n.kind == stub::Note::kAliasAdded;
      // The alias named in n.text is passed as an accessory face of its own.
      void* alias = NewAccessoryFace(n.text);
      Notify(ListenerKind::kAccessoryInformation, {},
             added ? "IAccessoryInformationListener.onAliasAdded" : "IAccessoryInformationListener.onAliasRemoved",
             [&](void* l) {
               return added ? call::OnAliasAdded(l, accessory, alias) : call::OnAliasRemoved(l, accessory, alias);
             });
      ReleaseFace(alias);
      break;
    }
    // Other note kinds deliver nothing, though the accessory face is still made and released.
    default:
      break;
  }
  ReleaseFace(accessory);
}

// ---- Accessories.

std::optional<Service::Refusal> Service::RefusalLocked(const std::string& identity, unsigned needs) {
  // The checks run in this order and the first to fail is reported. Example: an unknown identity
  // is NotFound even when needs includes kIdle or kPaired.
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
  // index_ holds positions in accessories_, so every erase from the vector must be followed by
  // ReindexLocked. The pointer stays valid only while mu_ is held and the vector does not change.
  const auto it = index_.find(identity);
  return it == index_.end() ? nullptr : &accessories_[it->second];
}

void Service::ReindexLocked() {
  index_.clear();
  // With duplicate identities, emplace keeps the first position.
  for (size_t i = 0; i < accessories_.size(); ++i) index_.emplace(accessories_[i].identity, i);
}

void Service::RaiseUnknown(std::string_view identity) {
  Raise(lineage::kNotFound, "no accessory with identity: " + std::string(identity));
}

void Service::CheckKnown(std::string_view identity) {
  Read(identity, [](const Accessory&) { return 0; });
}

std::vector<std::string> Service::List(AccessoryList list) {
  std::vector<std::string> identities;
  std::lock_guard lock(mu_);
  for (const Accessory& a : accessories_) {
    // The list kind picks the flag: connected, associated, or discovered for every other kind.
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
  // Raise always throws, so control never reaches the end of the function.
  Raise(lineage::kNotFound, "no accessory with this address");
}

// ---- Registrations.

uint64_t Service::Subscribe(ListenerKind kind, void* listener, std::string scope, uint64_t owner) {
  return registry_.Add(kind, listener, std::move(scope), owner);
}

// Remove's result is ignored, so unsubscribing an unknown or already removed registration does
// nothing.
void Service::Unsubscribe(uint64_t registration) { registry_.Remove(registration); }

// ---- Calls, faults and abnormal answers.

void Service::Enter(std::string_view method, std::string_view args, std::string_view identity, bool onAccessory) {
  std::string lineageText;
  std::string message;
  bool fail = false;
  {
    // Each call gets a number n and writes slot n % kJournalLimit under a striped lock.
    const uint64_t n = journalNext_.fetch_add(1, std::memory_order_relaxed);
    JournalSlot& slot = journal_[n % kJournalLimit];
    std::lock_guard lock(JournalStripe(n));
    // Calls n and n + kJournalLimit share a slot. When the later call has already written it,
    // slot.call is past n + 1 and the earlier call leaves the newer line in place.
    if (slot.call <= n) {
      slot.call = n + 1;
      // Written in place: the slot's text keeps its capacity from call to call.
      std::string& line = slot.line;
      line.assign(method).append(1, '(').append(args).append(1, ')');
      if (onAccessory) line.append(" @").append(identity);
    }
  }
  // The flag lets calls skip faultsMu_ while no failures or abnormal answers are set.
  if (faultsPending_.load(std::memory_order_acquire)) {
    std::lock_guard lock(faultsMu_);
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
      // An empty identity matches any accessory; the first match in list order is used.
      if (it->method != method || (!it->identity.empty() && it->identity != identity)) continue;
      fail = true;
      lineageText = it->lineage;
      message = it->message;
      // Each match uses up one count, and the entry is dropped at zero. Example: with count 2, two
      // calls fail and the third passes.
      if (--it->count <= 0) failures_.erase(it);
      NoteFaultsLocked();
      break;
    }
  }
  // Raised only after faultsMu_ and the journal stripe are given back.
  if (fail) Raise(lineageText, message);
}

std::optional<Abnormal> Service::TakeAbnormal(std::string_view method, std::string_view identity) {
  if (!faultsPending_.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard lock(faultsMu_);
  for (auto it = abnormal_.begin(); it != abnormal_.end(); ++it) {
    if (it->method != method || (!it->identity.empty() && it->identity != identity)) continue;
    const Abnormal kind = it->kind;
    if (--it->count <= 0) abnormal_.erase(it);
    NoteFaultsLocked();
    return kind;
  }
  return std::nullopt;
}

bool Service::Misbehaving(std::string_view interfacePrefix, std::string_view identity) {
  if (!faultsPending_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(faultsMu_);
  // Matches by prefix of the method and uses up no count, unlike TakeAbnormal.
  return std::any_of(abnormal_.begin(), abnormal_.end(), [&](const AbnormalAnswer& a) {
    return a.method.starts_with(interfacePrefix) && (a.identity.empty() || a.identity == identity);
  });
}

void Service::FailNext(Failure failure) {
  std::lock_guard lock(faultsMu_);
  // Any failure with the same method and exact identity is replaced. A count of zero or less just
  // clears it.
  failures_.erase(std::remove_if(failures_.begin(), failures_.end(),
                                 [&](const Failure& f) {
                                   return f.method == failure.method && f.identity == failure.identity;
                                 }),
                  failures_.end());
  if (failure.count > 0) failures_.push_back(std::move(failure));
  NoteFaultsLocked();
}

void Service::AnswerAbnormally(AbnormalAnswer answer) {
  std::lock_guard lock(faultsMu_);
  // Abnormal answers accumulate without replacing earlier ones; a count of zero or less adds
  // nothing.
  if (answer.count > 0) abnormal_.push_back(std::move(answer));
  NoteFaultsLocked();
}

// ---- Control.

void Service::Install(const Scenario& scenario) {
  // Install waits for running notifications to finish, so a call made from a notification thread
  // would wait for itself.
  if (Lanes::OnLaneThread()) {
    std::fprintf(stderr, "connectivity stand-in: Install from inside a notification is refused\n");
    return;
  }
  std::shared_ptr<SearchRun> discovery;
  std::shared_ptr<SearchRun> autopair;
  std::shared_ptr<VisibilityRun> visibility;
  std::map<std::string, std::shared_ptr<Sequence>> sequences;
  std::vector<HeldEnd> held = TakeHeldEnds();
  {
    std::unique_lock installing(installing_);  // a running timer task has queued its steps
    std::lock_guard lock(mu_);
    ++generation_;  // queued steps and timers of the old installation do nothing
    // The runs are moved into locals so they are destroyed at the end of Install, outside mu_ and
    // after the registry is cleared.
    discovery = std::move(discovery_);
    autopair = std::move(autopair_);
    visibility = std::move(visibility_);
    pairings_.clear();
    busy_.clear();
    updating_.clear();
  }
  // Restart comes after the generation is raised, so a timer that still fires sees a stale
  // generation.
  scheduler_.Restart(scenario.testClock);
  // After 30 s, Install warns and goes on anyway.
  if (!activity_.WaitIdle(std::chrono::seconds(30))) {
    std::fprintf(stderr, "connectivity stand-in: notifications still running after 30 s\n");
  }
  // Registrations are cleared only after the wait, so notifications still running find their
  // listeners active.
  registry_.Clear();
  {
    std::lock_guard lock(mu_);
    // The old sequences are swapped out and destroyed when Install returns, outside mu_; their
    // queued steps are already stale.
    sequences.swap(sequences_);
    accessories_ = scenario.fixture ? stub::Fixture() : std::vector<Accessory>{};
    ReindexLocked();
    maximumConnections_.clear();
    syncFinal_ = scenario.syncFinal;
    componentKind_ = scenario.component;
  }
  {
    std::lock_guard lock(faultsMu_);
    // The scenario's failures replace the old ones, and all abnormal answers are dropped;
    // NoteFaultsLocked runs after both changes.
    failures_ = scenario.failures;
    abnormal_.clear();
    NoteFaultsLocked();
  }
  ClearJournal();
  ClearListenerErrors();
  // The runs give back the listener references they still hold as they go.
  discovery.reset();
  autopair.reset();
  held.clear();
  // The component is registered last, once every other piece of state is reset.
  RegisterComponent();
}

void Service::RegisterComponent() {
  // The old component is unregistered first, even when the new scenario registers none.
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
  // Cleared only when it is still the current component, so an older one going away after a new
  // registration leaves the new one in place.
  if (component_ == component) component_ = nullptr;
}

uint64_t Service::ComponentReferences() {
  std::lock_guard lock(mu_);
  // Gives 0 while no component is registered.
  return component_ == nullptr ? 0 : connectivity_sim::ComponentReferences(component_);
}

std::vector<Accessory> Service::Accessories() {
  std::lock_guard lock(mu_);
  return accessories_;
}

std::optional<Accessory> Service::Find(std::string_view identity) {
  return Peek(identity, [](const Accessory& a) { return a; });
}

void Service::Put(Accessory accessory) {
  std::lock_guard lock(mu_);
  // An existing identity is replaced in place. A new one is appended, which keeps every earlier
  // position valid, so only its own index entry is added.
  if (Accessory* a = FindLocked(accessory.identity)) {
    *a = std::move(accessory);
  } else {
    index_.emplace(accessory.identity, accessories_.size());
    accessories_.push_back(std::move(accessory));
  }
}

bool Service::Remove(std::string_view identity) {
  std::lock_guard lock(mu_);
  const auto it = index_.find(identity);
  if (it == index_.end()) return false;
  // Erasing shifts every later position, hence the full reindex.
  accessories_.erase(accessories_.begin() + static_cast<ptrdiff_t>(it->second));
  ReindexLocked();
  return true;
}

void Service::SetSyncFinal(bool on) {
  std::lock_guard lock(mu_);
  syncFinal_ = on;
}

bool Service::WaitIdle(std::chrono::milliseconds timeout) {
  // Refused on a notification thread, which would wait for its own notification.
  if (Lanes::OnLaneThread()) return false;
  return activity_.WaitIdle(timeout);
}

// A call still being written is left out.
std::vector<std::string> Service::Journal() {
  // The clearing point first: a call and a clearing between the two loads leave from <= end.
  const uint64_t cleared = journalFrom_.load(std::memory_order_acquire);
  const uint64_t end = journalNext_.load(std::memory_order_acquire);
  // Example: with kJournalLimit 100 and end 250, from is 150; if the journal was cleared at 200,
  // from is 200.
  const uint64_t from = std::max(cleared, end > kJournalLimit ? end - kJournalLimit : 0);
  std::vector<std::string> lines;
  lines.reserve(end - from);
  for (uint64_t n = from; n < end; ++n) {
    const JournalSlot& slot = journal_[n % kJournalLimit];
    std::lock_guard lock(JournalStripe(n));
    // Only a finished line that has not been overwritten has slot.call == n + 1; any other slot is
    // left out.
    if (slot.call == n + 1) lines.push_back(slot.line);
  }
  return lines;
}

// Clearing only moves the start mark to the current call count; the slots keep their text and
// Journal skips them.
void Service::ClearJournal() { journalFrom_.store(journalNext_.load(std::memory_order_acquire), std::memory_order_release); }

std::vector<stub::ListenerError> Service::ListenerErrors() {
  std::lock_guard lock(errorsMu_);
  return listenerErrors_;
}

void Service::ClearListenerErrors() {
  std::lock_guard lock(errorsMu_);
  listenerErrors_.clear();
}

stub::Counters Service::Counters() {
  // The four counters are read one at a time, not as a single snapshot.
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
  // Sorting by pairing id returns the requests in the order of their ids, one per identity.
  std::sort(byId.begin(), byId.end());
  std::vector<std::string> identities;
  for (auto& [id, identity] : byId) identities.push_back(std::move(identity));
  return identities;
}

}  // namespace connectivity_sim
