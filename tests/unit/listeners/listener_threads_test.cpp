// Service threads calling a listener's entries and counting their own references while
// the client drops its pointer: the object goes exactly once, with the last release, and
// its destructor sees what every holder wrote before letting go.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "../ozmi/stub_fixture.h"
#include "fake_service_object.h"
#include "listener_harness.h"
#include "recording_listeners.h"

namespace {

constexpr int kServiceThreads = 8;
constexpr int kRounds = 200;
constexpr int kHolders = kServiceThreads + 1;  // and the client

// What the destructor found; read after the threads are joined.
struct Outcome {
  // Holders that have not yet announced their last release.
  std::atomic<int> outstanding{kHolders};
  int destructions = 0;
  int outstandingAtDestruction = -1;
  uint64_t touchedAtDestruction = 0;
  int startedAtDestruction = 0;
  int discoveredAtDestruction = 0;
};

// Its members use relaxed counters only, so that nothing but the reference count orders
// the holders' writes before the destructor.
class CountingListener : public Base<Core<CountingListener, cc::IDiscoveryListener>>,
                         public RecordingDelegate {
 public:
  explicit CountingListener(Outcome* outcome) : outcome_(outcome) {}
  ~CountingListener() override {
    uint64_t sum = 0;
    for (uint64_t t : touched) sum += t;
    outcome_->touchedAtDestruction = sum;
    outcome_->outstandingAtDestruction = outcome_->outstanding.load(std::memory_order_relaxed);
    outcome_->startedAtDestruction = started_.load(std::memory_order_relaxed);
    outcome_->discoveredAtDestruction = discovered_.load(std::memory_order_relaxed);
    ++outcome_->destructions;
  }

  void onDiscoveryStarted(View<cc::IDiscoveryController>) {
    started_.fetch_add(1, std::memory_order_relaxed);
  }
  void onDiscoveryStopped(View<cc::IDiscoveryController>) {}
  // Takes and gives back one reference of each accessory.
  void onDiscovered(View<cc::IDiscoveryController>,
                    ArrayView<const BasePtr<cc::IAccessory>> accessories) {
    for (const BasePtr<cc::IAccessory>& accessory : accessories) {
      const BasePtr<cc::IAccessory> kept = accessory;
    }
    discovered_.fetch_add(1, std::memory_order_relaxed);
  }
  int started() const { return started_.load(std::memory_order_relaxed); }

  // Plain words; holder k writes only touched[k], before its last release.
  std::array<uint64_t, kHolders> touched{};

 private:
  Outcome* outcome_;
  std::atomic<int> started_{0};
  std::atomic<int> discovered_{0};
};

class ListenerThreadsTest : public StubTest {};

// One service thread: entries, queries and reference pairs, then its own release.
void Serve(void* face, CountingListener* listener, int k, FakeServiceObject& controller,
           void* const* accessories, std::latch& start, Outcome& outcome) {
  const std::string name = std::string(cc::IDiscoveryListener::kId.name);
  start.arrive_and_wait();
  for (int round = 0; round < kRounds; ++round) {
    CallSlot<listener_slot::InterfaceArg>(
        face, listener_slots::discovery_listener::kOnDiscoveryStarted, controller.face());
    CallSlot<listener_slot::InterfaceArrayArgs>(face,
                                                listener_slots::discovery_listener::kOnDiscovered,
                                                controller.face(), accessories, size_t{2});
    const ozmi::abi::AbiResult owned =
        QueryThrough(face, name, cc::IDiscoveryListener::kId.hash, 0);
    ReleaseThrough(reinterpret_cast<void*>(owned.value));
    QueryThrough(face, name, cc::IDiscoveryListener::kId.hash, ozmi::abi::MOVE_REFERENCE);
    AddRefThrough(face);
    ReleaseThrough(face);
    ++listener->touched[k];
  }
  outcome.outstanding.fetch_sub(1, std::memory_order_relaxed);
  ReleaseThrough(face);
}

TEST_F(ListenerThreadsTest, TheLastReleaseOnAnyThreadDestroysOnce) {
  FakeServiceObject controller("C");
  FakeServiceObject first("A");
  FakeServiceObject second("B");
  void* const accessories[] = {first.face(), second.face()};

  for (int scenario = 0; scenario < 20; ++scenario) {
    Outcome outcome;
    BasePtr<CountingListener> owner = MakeImplementation<CountingListener>(&outcome);
    CountingListener* const listener = owner.get();
    void* const face = FaceOf(owner);
    // Each service thread keeps the listener: one reference of its own, through slot 0.
    for (int k = 0; k < kServiceThreads; ++k) AddRefThrough(face);

    std::latch start(kHolders);
    std::vector<std::thread> threads;
    for (int k = 0; k < kServiceThreads; ++k) {
      threads.emplace_back(Serve, face, listener, k, std::ref(controller), accessories,
                           std::ref(start), std::ref(outcome));
    }
    // The client drops its pointer once notifications are flowing.
    threads.emplace_back([&] {
      start.arrive_and_wait();
      while (listener->started() < kServiceThreads) std::this_thread::yield();
      listener->touched[kServiceThreads] = 1;
      outcome.outstanding.fetch_sub(1, std::memory_order_relaxed);
      owner.Reset();
    });
    for (std::thread& t : threads) t.join();

    EXPECT_FALSE(owner);
    EXPECT_EQ(outcome.destructions, 1);
    EXPECT_EQ(outcome.outstandingAtDestruction, 0);
    EXPECT_EQ(outcome.touchedAtDestruction, uint64_t{kServiceThreads} * kRounds + 1);
    EXPECT_EQ(outcome.startedAtDestruction, kServiceThreads * kRounds);
    EXPECT_EQ(outcome.discoveredAtDestruction, kServiceThreads * kRounds);
  }
  for (const FakeServiceObject* fake : {&controller, &first, &second}) {
    EXPECT_EQ(fake->held(), 0) << fake->label;
  }
  EXPECT_EQ(first.addRefs, 20 * kServiceThreads * kRounds);
}

}  // namespace
