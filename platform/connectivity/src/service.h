// The stand-in connectivity controller service: accessories, listener registrations, the
// feature flows and their notifications, faults and the journal. One instance per process,
// never destroyed; its threads run until the process ends.
//
// Locking: mu_ guards the service's state; the journal, the pending faults and the listener
// errors have locks of their own, taken alone. No lock is held while a listener method runs,
// while an object is released or while a flow step runs; the only listener slot called
// under a lock is addRef (see Registry::Collect).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "activity.h"
#include "connectivity_stub/control.h"
#include "lanes.h"
#include "registry.h"
#include "scheduler.h"
#include "sequence.h"

namespace connectivity_sim {

using connectivity_stub::Abnormal;
using connectivity_stub::AbnormalAnswer;
using connectivity_stub::Accessory;
using connectivity_stub::Failure;
using connectivity_stub::Instant;
using connectivity_stub::Note;
using connectivity_stub::Notification;
using connectivity_stub::Scenario;

// What a discovery or autopair settings builder collected.
struct SearchSettings {
  std::vector<std::string> protocols;
  std::vector<std::string> categories;
  Instant duration;
};

struct VisibilitySettings {
  std::vector<std::string> protocols;
  bool discoverable = false;
  bool connectable = false;
  Instant duration;
};

struct PairingResponse {
  bool accept = false;
  std::string key;
  std::string variant;
};

enum class AccessoryList { kConnected, kAssociated, kDiscovered };

class Service {
 public:
  static constexpr size_t kJournalLimit = 100000;

  static Service& Get();

  // ---- Control (connectivity_stub).
  void Install(const Scenario& scenario);
  void RegisterComponent();
  std::vector<Accessory> Accessories();
  std::optional<Accessory> Find(std::string_view identity);
  void Put(Accessory accessory);
  bool Remove(std::string_view identity);
  void FailNext(Failure failure);
  void AnswerAbnormally(AbnormalAnswer answer);
  void SetSyncFinal(bool on);
  void SetStrict(bool on) { strict_.store(on, std::memory_order_relaxed); }
  // Whether the service answers in the strict forms (see connectivity_stub::SetStrict).
  bool Strict() const { return strict_.load(std::memory_order_relaxed); }
  void HoldRunEnds(bool on);
  void Advance(std::chrono::nanoseconds by) { scheduler_.Advance(by); }
  Instant Now() { return scheduler_.Now(); }
  bool WaitIdle(std::chrono::milliseconds timeout);
  void Emit(Notification n);
  std::vector<std::string> Journal();
  void ClearJournal();
  std::vector<connectivity_stub::ListenerError> ListenerErrors();
  void ClearListenerErrors();
  connectivity_stub::Counters Counters();
  uint64_t ComponentReferences();
  bool DiscoveryRunning();
  bool AutoPairRunning();
  bool VisibilityStarted();
  std::vector<std::string> PendingPairingRequests();

  // ---- Called by the service's objects.
  // Every method of an object starts here: the call is written to the journal
  // ("method(args)", with " @identity" for an accessory's own methods), then a pending
  // failure for it is raised.
  void Enter(std::string_view method, std::string_view args, std::string_view identity = {},
             bool onAccessory = false);
  // The next abnormal answer pending for this method (and accessory), taken.
  std::optional<Abnormal> TakeAbnormal(std::string_view method, std::string_view identity);
  // Whether an abnormal answer is pending for a method of this interface ("IAccessory.")
  // and accessory: objects handed out then misbehave.
  bool Misbehaving(std::string_view interfacePrefix, std::string_view identity);

  void ObjectMade() { objects_.fetch_add(1, std::memory_order_relaxed); }
  void ObjectGone() { objects_.fetch_sub(1, std::memory_order_relaxed); }
  void ComponentGone(void* component);

  // What `read` answers of the accessory as it is now (read under the service's lock);
  // NotFound when the service does not know it (any more).
  template <class F>
  auto Read(std::string_view identity, F read) {
    {
      std::shared_lock lock(mu_);
      if (const Accessory* a = FindLocked(identity)) return read(*a);
    }
    RaiseUnknown(identity);
  }
  // What `read` answers of the accessory as it is now; none when the service does not know it.
  template <class F>
  auto Peek(std::string_view identity, F read) -> std::optional<decltype(read(std::declval<const Accessory&>()))> {
    std::shared_lock lock(mu_);
    if (const Accessory* a = FindLocked(identity)) return read(*a);
    return std::nullopt;
  }
  std::vector<std::string> List(AccessoryList list);
  std::string IdentityByAddress(const std::array<uint8_t, 6>& address);
  void CheckKnown(std::string_view identity);

  // owner: the object the listener was registered through, for notifications meant for it
  // alone (0: none).
  uint64_t Subscribe(ListenerKind kind, void* listener, std::string scope = {}, uint64_t owner = 0);
  void Unsubscribe(uint64_t registration);

  void StartDiscovery(SearchSettings settings, void* listener);
  void StopDiscovery();
  void StartVisibility(VisibilitySettings settings);
  void StopVisibility();
  std::optional<VisibilitySettings> Visibility();
  void StartAutoPair(SearchSettings settings);
  void StopAutoPair();
  bool AssociationInProgress();
  void StartPairing(const std::string& identity);
  void StopPairing(const std::string& identity);
  void SendResponse(const std::string& identity, const PairingResponse& response);
  void Unpair(const std::string& identity);
  void Connect(const std::string& identity);
  void Disconnect(const std::string& identity);
  void SetMaximumConnections(const std::string& protocol, int32_t max);
  int32_t MaximumConnections(const std::string& protocol);
  // controller: the number of the firmware-update controller that starts it; in the strict
  // forms only the listeners registered through it hear of the update.
  void StartDfu(const std::string& identity, uint64_t controller);

 private:
  struct Run;
  struct SearchRun;
  struct VisibilityRun;
  struct Pairing {
    uint64_t id = 0;
    std::string variant;
    std::string key;
    std::string expectedKey;
    uint64_t timer = 0;
  };

  Service();

  // Why a call about an accessory cannot go on: its error's lineage and message.
  struct Refusal {
    std::string_view lineage;
    std::string message;
  };
  // What the call needs of the accessory besides being known.
  enum Needs : unsigned { kPaired = 1, kNotPaired = 2, kIdle = 4 };
  std::optional<Refusal> RefusalLocked(const std::string& identity, unsigned needs);
  // Raises the refusal, if any.
  void Refuse(const std::optional<Refusal>& refusal);
  // Starts a connection change or unpair when `wanted` says one is needed: raises the refusal
  // (the accessory must also be idle), marks the accessory busy; false: nothing to do.
  bool BeginChange(const std::string& identity, unsigned needs, const std::function<bool(const Accessory&)>& wanted,
                   bool& now);
  // The end of a connection change or unpair of the accessory.
  void Idle(const std::string& identity);

  using Step = std::function<void()>;
  // Runs step in the flow `flow`, on the thread of `lane` after the flow's earlier steps, or,
  // with `now`, on this thread at once. Steps of a previous installation are dropped.
  void Queue(const std::string& flow, std::string lane, Step step, bool now);
  bool Current(uint64_t generation);
  // Runs task once `delay` has passed, unless the service has been installed again by then;
  // the id cancels it. An installation waits for a task that is running.
  uint64_t After(std::chrono::nanoseconds delay, Step task);
  // The run in `slot` (a copy of the pointer) and whether calls deliver at once.
  template <class R>
  std::pair<std::shared_ptr<R>, bool> Running(const std::shared_ptr<R>& slot) {
    std::lock_guard lock(mu_);
    return {slot, syncFinal_};
  }

  // Calls every listener of a kind (and scope, and owner unless 0) with `call`, each holding a
  // reference for the call, skipping those unsubscribed meanwhile; errors they return are
  // recorded.
  void Notify(ListenerKind kind, std::string_view scope, std::string_view method,
              const std::function<void*(void*)>& call, uint64_t owner = 0);
  // Whether a notification of `state` carries an information object, when `wanted`.
  bool WithInformation(std::string_view state, bool wanted);
  void Record(std::string_view method, void* error);

  void DeliverAssociation(const std::string& identity, const std::string& state, bool withInformation);
  void DeliverConnection(const std::string& identity, const std::string& state, bool withInformation,
                         const std::string& reason);
  void DeliverVisibility(bool started);
  void DeliverAutoPairState(const std::string& state);
  void DeliverAutoPaired(const std::string& identity);
  void DeliverPairingRequest(const std::string& identity, const std::string& variant, const std::string& key);
  void DeliverPairingCompleted(const std::string& identity, const std::string& state);
  // kind: kDfuStarted, kDfuUpdated or kDfuFailed; controller: only the listeners registered
  // through that controller (0: every listener of the accessory's updates).
  void DeliverDfu(const std::string& identity, Note kind, uint64_t controller = 0);
  // kind: kBatteryLevel, kNameChanged, kAliasAdded, kAliasRemoved or kFirmwareVersionAvailable.
  void DeliverInformation(const Notification& n);
  // Changes the accessory, when the service still knows it.
  void Mutate(const std::string& identity, const std::function<void(Accessory&)>& change);
  // Paired now (by autopair or an accepted pairing response).
  void MarkPaired(const std::string& identity);

  void QueueDiscoveryStarted(const std::shared_ptr<SearchRun>& run, bool now);
  void QueueDiscovered(const std::shared_ptr<SearchRun>& run, std::vector<std::string> identities, bool now);
  // Takes run out of slot (when it is there) and cancels its timers; false when it was not
  // there (ended, replaced, or dropped by an installation).
  template <class R>
  bool Retire(std::shared_ptr<R>& slot, const std::shared_ptr<R>& run) {
    std::vector<uint64_t> timers;
    bool running = false;
    {
      std::lock_guard lock(mu_);
      running = slot == run;
      if (running) slot = nullptr;
      timers.swap(run->timers);
    }
    CancelTimers(timers);
    return running;
  }
  // Gives the run the timers armed for it after the lock was given back; when the run has
  // left its slot meanwhile (ended, replaced, or dropped by an installation), cancels them.
  template <class R>
  void KeepTimers(const std::shared_ptr<R>& slot, const std::shared_ptr<R>& run, std::vector<uint64_t> timers) {
    {
      std::lock_guard lock(mu_);
      if (slot == run) {
        run->timers.insert(run->timers.end(), timers.begin(), timers.end());
        return;
      }
    }
    CancelTimers(timers);
  }
  void CancelTimers(const std::vector<uint64_t>& timers);
  // Whether the run's final notification has been delivered.
  bool Ended(const SearchRun& run);
  // Sets a run's ended flag; false when it was set already.
  bool EndOnce(bool& ended);
  void EndDiscovery(const std::shared_ptr<SearchRun>& run, bool now);
  void EndAutoPair(const std::shared_ptr<SearchRun>& run, bool now);
  void EndVisibility(const std::shared_ptr<VisibilityRun>& run, bool now);
  void CompletePairing(const std::string& identity, bool accepted, bool now);
  void QueueRequest(const std::string& identity, Pairing pairing, bool now);
  void PairingTimedOut(const std::string& identity, uint64_t pairing);
  std::pair<std::optional<Pairing>, bool> TakePairing(const std::string& identity);
  void QueueDisconnection(const std::string& identity, bool now);
  // A step of everything about the accessory, on the accessory's lane.
  void QueueAccessoryStep(const std::string& identity, Step step, bool now);
  // A step of a feature flow (kDiscoveryFlow, kVisibilityFlow, ...), on that flow's own lane.
  void QueueFeatureStep(std::string_view flow, Step step, bool now);
  // The final step of a discovery, autopair or visibility run: queued as QueueFeatureStep
  // does, or kept back while run ends are held.
  void QueueRunEnd(std::string_view flow, Step step, bool now);
  // The run ends kept back, taken (to be queued, or dropped outside mu_); the hold ends.
  struct HeldEnd {
    std::string flow;
    Step step;
  };
  std::vector<HeldEnd> TakeHeldEnds();

  Accessory* FindLocked(std::string_view identity);
  [[noreturn]] static void RaiseUnknown(std::string_view identity);
  // Makes index_ match accessories_ again.
  void ReindexLocked();
  std::vector<std::string> MatchingLocked(const SearchSettings& settings, bool (*wanted)(const Accessory&));

  Activity activity_;
  Lanes lanes_;
  Scheduler scheduler_;
  ListenerReferences refs_;
  Registry registry_;
  std::atomic<size_t> objects_{0};
  std::atomic<bool> strict_{false};

  // Held shared while a timer task runs, exclusively while Install moves to a new
  // generation; taken before mu_.
  std::shared_mutex installing_;
  std::shared_mutex mu_;  // held shared by Read and Peek
  uint64_t generation_ = 1;
  std::vector<Accessory> accessories_;  // in list order
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> index_;  // identity: position
  std::map<std::string, std::shared_ptr<Sequence>> sequences_;
  bool syncFinal_ = false;
  bool holdRunEnds_ = false;
  std::vector<HeldEnd> heldEnds_;
  connectivity_stub::Component componentKind_ = connectivity_stub::Component::kService;
  void* component_ = nullptr;  // no reference: cleared by ComponentGone
  std::shared_ptr<SearchRun> discovery_;
  std::shared_ptr<SearchRun> autopair_;
  std::shared_ptr<VisibilityRun> visibility_;
  uint64_t nextPairing_ = 1;
  std::map<std::string, Pairing> pairings_;
  std::set<std::string> busy_;  // connection change or unpair in progress
  std::set<std::string> updating_;
  std::map<std::string, int32_t> maximumConnections_;

  std::mutex faultsMu_;
  std::vector<Failure> failures_;
  std::vector<AbnormalAnswer> abnormal_;
  std::atomic<bool> faultsPending_{false};  // either list not empty; written under faultsMu_
  void NoteFaultsLocked() { faultsPending_.store(!failures_.empty() || !abnormal_.empty(), std::memory_order_release); }

  // The journal: a ring of the most recent kJournalLimit calls. Call n (from 0) goes to slot
  // n % kJournalLimit, read and written under the stripe lock of that slot.
  struct JournalSlot {
    uint64_t call = 0;  // n + 1; 0 while empty
    std::string line;
  };
  static constexpr size_t kJournalStripes = 64;
  std::array<std::mutex, kJournalStripes> journalStripes_;
  std::mutex& JournalStripe(uint64_t call) { return journalStripes_[call % kJournalLimit % kJournalStripes]; }
  std::unique_ptr<JournalSlot[]> journal_{new JournalSlot[kJournalLimit]()};
  std::atomic<uint64_t> journalNext_{0};  // number of the next call
  std::atomic<uint64_t> journalFrom_{0};  // first call after the last clearing
  std::mutex errorsMu_;
  std::vector<connectivity_stub::ListenerError> listenerErrors_;
};

}  // namespace connectivity_sim
