// Listener registration seen from the service's side, across threads: the references the
// service takes and gives back, notifications of several accessories at once on several
// threads in order per accessory, unsubscribing and calling back from inside a
// notification, errors that listeners return.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "connectivity_controller/errors.h"
#include "service_fixture.h"

namespace service_test {
namespace {

// Builds one battery-level notification for the given identity, with the level in the number
// field. stub::Emit then hands it to the service to deliver.
stub::Notification Battery(const std::string& identity, int32_t level) {
  stub::Notification n;
  n.kind = stub::Note::kBatteryLevel;
  n.identity = identity;
  n.number = level;
  return n;
}

// Counts its destruction; records nothing but through its hook.
class BatteryListener : public Base<Core<BatteryListener, cc::IAccessoryInformationListener>> {
 public:
  // The counter is optional: with the default null pointer, destruction is not counted.
  explicit BatteryListener(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
  // Bumping the counter in the destructor lets tests see the exact call that dropped the last
  // reference.
  ~BatteryListener() {
    if (destroyed_ != nullptr) destroyed_->fetch_add(1);
  }

  // Receives the identity as IdentityOf gives it, so a notification without an accessory arrives
  // as "null".
  std::function<void(const std::string& identity, int32_t level)> hook;

  void onBatteryLevelChanged(View<cc::IAccessory> accessory, int32_t level) {
    if (hook) hook(IdentityOf(accessory), level);
  }
  // The other notifications do nothing, so only battery changes reach the hook.
  void onAliasAdded(View<cc::IAccessory>, View<cc::IAccessory>) {}
  void onAliasRemoved(View<cc::IAccessory>, View<cc::IAccessory>) {}
  void onNameChanged(View<cc::IAccessory>, StringView) {}

 private:
  std::atomic<int>* destroyed_;
};

class RegistrationTest : public ServiceTest {};

TEST_F(RegistrationTest, TheServiceHoldsOneReferencePerRegistrationAndOnePerCallInFlight) {
  std::atomic<int> destroyed{0};
  auto c = Controller();
  auto listener = MakeImplementation<BatteryListener>(&destroyed);
  std::vector<size_t> heldDuringCall;
  // The counter is read while the call is running, so it shows the references held at that moment.
  listener->hook = [&](const std::string&, int32_t) { heldDuringCall.push_back(stub::GetCounters().listenerReferences); };
  auto subscription = c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  // After registering, the only reference the service holds is the registration's.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 1u);
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);

  // From here on, the object stays alive only through the service.
  listener = nullptr;  // the service's reference keeps it
  stub::Emit(Battery("rc-0001", 1));
  ASSERT_TRUE(stub::WaitIdle());
  // During the call the count is 2: the registration's reference plus one taken for the call in
  // flight. After the call it is back to 1.
  EXPECT_EQ(heldDuringCall, std::vector<size_t>{2});
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(stub::GetCounters().listenerReferences, 1u);

  // This releases the registration's reference, which is the last one, so the destructor runs
  // inside this call.
  subscription->unsubscribe();
  EXPECT_EQ(destroyed.load(), 1) << "the last reference was the registration's";
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  EXPECT_EQ(stub::GetCounters().subscriptions, 0u);
  // A second unsubscribe must leave every counter at zero. The emit that follows must reach no
  // listener, so the hook's record stays at one entry.
  subscription->unsubscribe();  // once is enough
  stub::Emit(Battery("rc-0001", 2));
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(heldDuringCall.size(), 1u);
}

TEST_F(RegistrationTest, ARegistrationDroppedWithoutUnsubscribeLastsUntilTheNextInstall) {
  std::atomic<int> destroyed{0};
  {
    auto listener = MakeImplementation<BatteryListener>(&destroyed);
    // The subscription returned here is thrown away without unsubscribing.
    Controller()->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  }
  // The registration survives its subscription object and keeps the listener alive.
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
  EXPECT_EQ(destroyed.load(), 0);
  // Installing again takes down the service, and with it the registration, so the listener is
  // destroyed here.
  stub::Install(TestScenario());
  EXPECT_EQ(destroyed.load(), 1);
}

// Notifications of eight accessories, emitted from four threads, are delivered by several
// service threads at the same time, and each accessory's arrive in the order emitted.
TEST_F(RegistrationTest, AccessoriesAreNotifiedAtTheSameTimeAndEachInOrder) {
  constexpr int kPerAccessory = 200;
  auto c = Controller();
  auto listener = MakeImplementation<BatteryListener>();
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, std::vector<int32_t>> levels;
  std::map<std::thread::id, int> threads;
  int inFlight = 0;
  int mostAtOnce = 0;
  // Every delivery records its level per identity and its thread, and tracks how many calls
  // overlap. With the lock held, mostAtOnce becomes the peak of inFlight.
  listener->hook = [&](const std::string& identity, int32_t level) {
    std::unique_lock lock(mu);
    levels[identity].push_back(level);
    ++threads[std::this_thread::get_id()];
    mostAtOnce = std::max(mostAtOnce, ++inFlight);
    cv.notify_all();
    // The first calls wait (a while at most) for a second one to run beside them.
    if (mostAtOnce < 2) cv.wait_for(lock, 5s, [&] { return mostAtOnce >= 2; });
    --inFlight;
  };
  auto subscription = c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  const Lines identities = {"rc-0001",  "gp-0002",  "hs-0003-a-very-long-identity-string", "kb-0004",
                            "ph-0005",  "toy-0006", "odd-0007",                            "usb-gc-0008"};
  std::vector<std::thread> emitters;
  // Thread t emits accessories 2t and 2t+1, alternating, each at rising levels. Each accessory
  // therefore has one emitting thread, and that thread sets the expected order.
  for (size_t t = 0; t < 4; ++t) {
    emitters.emplace_back([&, t] {
      for (int32_t level = 0; level < kPerAccessory; ++level) {
        stub::Emit(Battery(identities[2 * t], level));
        stub::Emit(Battery(identities[2 * t + 1], level));
      }
    });
  }
  for (auto& e : emitters) e.join();
  // 4 threads × 2 accessories × 200 levels is 1600 deliveries, hence the longer wait.
  ASSERT_TRUE(stub::WaitIdle(30s));
  subscription->unsubscribe();
  std::vector<int32_t> expected(kPerAccessory);
  for (int32_t i = 0; i < kPerAccessory; ++i) expected[i] = i;
  // Each accessory must have received exactly 0..199 in order: nothing lost, repeated or
  // reordered.
  for (const std::string& id : identities) EXPECT_EQ(levels[id], expected) << id;
  EXPECT_GE(mostAtOnce, 2);
  // Deliveries must have come from at least two different service threads.
  EXPECT_GE(threads.size(), 2u);
}

TEST_F(RegistrationTest, AListenerMayUnsubscribeAndCallBackFromInsideANotification) {
  auto c = Controller();
  auto listener = MakeImplementation<BatteryListener>();
  BasePtr<ozmi::ISubscription> subscription;
  Lines seen;
  listener->hook = [&](const std::string& identity, int32_t level) {
    // The hook calls back into the service from inside the notification and reads the accessory's
    // name.
    seen.push_back(identity + " " + std::to_string(level) + " " +
                   Text(Controller()->getAccessoryByIdentity(identity)->getName()));
    // The listener unsubscribes from inside its own call; the hook reaches subscription by
    // reference, and it is assigned before the first emit.
    subscription->unsubscribe();
  };
  subscription = c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  stub::Emit(Battery("kb-0004", 5));
  ASSERT_TRUE(stub::WaitIdle());
  stub::Emit(Battery("kb-0004", 6));
  ASSERT_TRUE(stub::WaitIdle());
  // Only the first emission arrives; the one after unsubscribing is not delivered.
  EXPECT_EQ(seen, Lines{"kb-0004 5 USB Keyboard"});
  // The reference taken for the call in flight was also given back once the call returned.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
}

TEST_F(RegistrationTest, ADiscoveryStoppedFromInsideItsNotificationEndsAfterIt) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController();
  auto listener = MakeImplementation<DiscoveryRecorder>();
  listener->hook = [&](const std::string& line) {
    // The hook runs after the discovered line is logged, so the stop happens inside the
    // notification and stopped must come after discovered.
    if (line.starts_with("discovered")) discovery->stop();
  };
  // A 60-second duration on the test clock, which is never advanced here, so only the stop in the
  // hook ends the discovery.
  discovery->start(discovery->makeSettingsBuilder()->duration({{60, 0}})->build(), View<cc::IDiscoveryListener>(listener));
  EXPECT_EQ(Delivered(),
            (Lines{"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)", "discoveryStopped"}));
}

TEST_F(RegistrationTest, UnsubscribingWhileNotificationsAreDeliveredIsSafe) {
  // Twenty rounds, each with a fresh controller, vary how unsubscribe interleaves with delivery.
  for (int round = 0; round < 20; ++round) {
    auto c = Controller();
    std::atomic<int> calls{0};
    auto listener = MakeImplementation<BatteryListener>();
    listener->hook = [&](const std::string&, int32_t) { calls.fetch_add(1); };
    auto subscription = c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
    std::thread emitter([&] {
      // Fifty emissions alternate between two accessories, so deliveries for both can be under way
      // when unsubscribe runs.
      for (int32_t level = 0; level < 50; ++level) stub::Emit(Battery(level % 2 == 0 ? "rc-0001" : "gp-0002", level));
    });
    while (calls.load() == 0) std::this_thread::yield();
    subscription->unsubscribe();
    const int atUnsubscribe = calls.load();
    emitter.join();
    ASSERT_TRUE(stub::WaitIdle());
    // At most the calls already past their check may still have run.
    EXPECT_LE(calls.load(), atUnsubscribe + 2);
    // However the race went, every listener reference must have been given back.
    EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  }
}

TEST_F(RegistrationTest, ErrorsThatListenersReturnAreRecordedAndGivenBack) {
  auto c = Controller();
  auto listener = MakeImplementation<BatteryListener>();
  listener->hook = [](const std::string& identity, int32_t level) {
    // Level 1 throws the service's own error type with a message; any other level throws a plain
    // std::runtime_error.
    if (level == 1) throw cc::_ozmi_::TryAgain<void>("later, " + identity);
    throw std::runtime_error("no battery");
  };
  auto subscription = c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  stub::Emit(Battery("rc-0001", 1));
  stub::Emit(Battery("rc-0001", 2));
  ASSERT_TRUE(stub::WaitIdle());
  subscription->unsubscribe();
  const std::vector<stub::ListenerError> errors = stub::ListenerErrors();
  ASSERT_EQ(errors.size(), 2u);
  // The first record holds the method called, the error's lineage (its type, then its parent type)
  // and the message built from the identity.
  EXPECT_EQ(errors[0], (stub::ListenerError{"IAccessoryInformationListener.onBatteryLevelChanged",
                                            "com.tarsil.vantor.connectivity_controller.TryAgain,"
                                            "com.tarsil.vantor.connectivity_controller.ConnectivityError",
                                            "later, rc-0001"}));
  EXPECT_EQ(errors[1].method, "IAccessoryInformationListener.onBatteryLevelChanged");
  // An exception that is not one of the service's errors is recorded under the generic
  // runtime-error lineage.
  EXPECT_EQ(errors[1].lineage, "com.tarsil.ozmi.ForeignRuntimeError");
  // The records keep no error objects alive even before they are cleared, so they hold copied
  // values only.
  EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u);
  stub::ClearListenerErrors();
  EXPECT_TRUE(stub::ListenerErrors().empty());
}

TEST_F(RegistrationTest, InstallingAgainWhileNotificationsRunGivesEverythingBack) {
  auto c = Controller();
  std::atomic<int> destroyed{0};
  auto listener = MakeImplementation<BatteryListener>(&destroyed);
  // The 1 ms sleep per call keeps the 20 notifications still being delivered when Install runs.
  listener->hook = [](const std::string&, int32_t) { std::this_thread::sleep_for(1ms); };
  // The subscription is not kept, so only Install can end this registration.
  c->getMonitor()->addAccessoryInformationListener(View<cc::IAccessoryInformationListener>(listener));
  auto discovery = c->makeDiscoveryController();
  auto discoveryListener = MakeImplementation<DiscoveryRecorder>();
  // A 600-second discovery that nothing but the reinstall will stop.
  discovery->start(discovery->makeSettingsBuilder()->duration({{600, 0}})->build(),
                   View<cc::IDiscoveryListener>(discoveryListener));
  for (int32_t level = 0; level < 20; ++level) stub::Emit(Battery("rc-0001", level));
  // Now only the service holds the listener.
  listener = nullptr;
  // Install in the middle of delivery must destroy the listener exactly once, give back every
  // reference and stop the discovery.
  stub::Install(TestScenario());
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  EXPECT_FALSE(stub::DiscoveryRunning());
  // Throws away the discovery recorder's lines, which this test does not check.
  gLog.Take();
}

}  // namespace
}  // namespace service_test
