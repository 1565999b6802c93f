// The client's notification gate and feature mutex, across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/FeatureMutex.h"
#include "client/NotificationGate.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;
using quban::FeatureMutex;
using quban::NotificationGate;
using namespace std::chrono_literals;

TEST(NotificationGateTest, AdmitsOnlyWhileOpen) {
  auto gate = std::make_shared<NotificationGate>();
  // enter returns a ticket that tests as a bool. A new gate refuses entry, open and close toggle
  // admission, and after shutDown even open admits nothing.
  EXPECT_FALSE(NotificationGate::enter(gate)) << "a new gate is closed";
  gate->open();
  EXPECT_TRUE(NotificationGate::enter(gate));
  gate->close();
  EXPECT_FALSE(NotificationGate::enter(gate));
  gate->open();
  EXPECT_TRUE(NotificationGate::enter(gate));
  gate->shutDown();
  gate->open();
  EXPECT_FALSE(NotificationGate::enter(gate)) << "shut down for good";
}

// A run's final state is let in until the gate is shut down, marked as come while closed.
TEST(NotificationGateTest, AdmitsUntilShutWhileClosedButNotShutDown) {
  using Admit = NotificationGate::Admit;
  auto gate = std::make_shared<NotificationGate>();
  // With kUntilShut a ticket is granted while the gate is closed too, and whileClosed tells the
  // two cases apart; only shutDown refuses it.
  const auto admitted = [&] {
    const NotificationGate::Ticket ticket = NotificationGate::enter(gate, Admit::kUntilShut);
    if (!ticket) return std::string("refused");
    return std::string(ticket.whileClosed() ? "while closed" : "while open");
  };
  EXPECT_EQ(admitted(), "while closed") << "a new gate";
  gate->open();
  EXPECT_EQ(admitted(), "while open");
  gate->close();
  EXPECT_EQ(admitted(), "while closed");
  gate->shutDown();
  EXPECT_EQ(admitted(), "refused");
}

// Closing waits for the notifications inside; shutting down also for a final state let in
// while the gate was closed.
TEST(NotificationGateTest, CloseAndShutDownWaitUntilEveryAdmittedNotificationHasLeft) {
  using Admit = NotificationGate::Admit;
  struct Row {
    std::string name;
    bool open;  // opened before the notification enters
    Admit admit;
    void (NotificationGate::*leave)();
  };
  const Row rows[] = {
      {"close", true, Admit::kOpen, &NotificationGate::close},
      {"shutDown", true, Admit::kOpen, &NotificationGate::shutDown},
      {"shutDown, a final state let in while closed", false, Admit::kUntilShut, &NotificationGate::shutDown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto gate = std::make_shared<NotificationGate>();
    if (row.open) gate->open();
    // The promise is fulfilled once the ticket is held, so the close or shutDown below is called
    // with a notification inside. The 100 ms sleep keeps it there, and leaving is set just before
    // the ticket is released.
    std::promise<bool> inside;
    std::atomic<bool> leaving{false};
    std::thread notification([&] {
      NotificationGate::Ticket ticket = NotificationGate::enter(gate, row.admit);
      inside.set_value(static_cast<bool>(ticket));
      std::this_thread::sleep_for(100ms);
      leaving = true;
    });
    EXPECT_TRUE(inside.get_future().get()) << "not admitted";
    (gate.get()->*row.leave)();
    // Had the call returned without waiting for the ticket, leaving would still be false here.
    EXPECT_TRUE(leaving) << "returned while a notification was inside";
    notification.join();
  }
}

TEST(NotificationGateTest, CloseFromInsideANotificationDoesNotWaitForItself) {
  auto gate = std::make_shared<NotificationGate>();
  gate->open();
  const NotificationGate::Ticket ticket = NotificationGate::enter(gate);
  ASSERT_TRUE(ticket);
  // A close on the thread that holds the only ticket must not wait for that ticket, or it would
  // wait for itself forever.
  gate->close();  // returns: the only ticket is this thread's
  EXPECT_FALSE(NotificationGate::enter(gate));
}

TEST(NotificationGateTest, CloseFromTheThreadThatDeliversANotificationDoesNotWaitForIt) {
  auto gate = std::make_shared<NotificationGate>();
  gate->open();
  // The notification thread holds the ticket and waits for its event thread, which closes.
  std::thread notification([&] {
    NotificationGate::Ticket ticket = NotificationGate::enter(gate);
    ASSERT_TRUE(ticket);
    std::thread eventThread([&] {
      // Delivering marks this thread as delivering for the gate, so its close does not wait for
      // the notification thread's ticket. That thread is blocked joining this one, so waiting here
      // would never end.
      const NotificationGate::Delivering delivering(*gate);
      gate->close();
    });
    eventThread.join();
  });
  notification.join();
  EXPECT_FALSE(NotificationGate::enter(gate));
}

// Four threads enter the gate in a loop while the main thread closes and reopens it 200 times.
// After each close returns, no ticket may be held, and no thread holding a ticket may see the
// closed flag.
TEST(NotificationGateTest, ManyNotificationsAgainstRepeatedClosing) {
  auto gate = std::make_shared<NotificationGate>();
  gate->open();
  std::atomic<bool> stop{false};
  std::atomic<int> insideNow{0};
  std::atomic<bool> seenInsideWhileClosed{false};
  std::mutex stateMutex;
  bool closed = false;
  std::vector<std::thread> notifiers;
  for (int t = 0; t < 4; ++t) {
    notifiers.emplace_back([&] {
      while (!stop) {
        const NotificationGate::Ticket ticket = NotificationGate::enter(gate);
        // A refused thread retries at once until the gate opens again.
        if (!ticket) continue;
        ++insideNow;
        {
          std::lock_guard<std::mutex> lock(stateMutex);
          // The flag is read under the same mutex that the main thread uses to set it after close,
          // so seeing it true means a ticket was held while the gate was closed.
          if (closed) seenInsideWhileClosed = true;
        }
        --insideNow;
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    gate->close();
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      closed = true;
      // close has returned, so every ticket taken before it has been released and no new one can
      // be taken; the count must be zero.
      EXPECT_EQ(insideNow.load(), 0);
    }
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      closed = false;
    }
    gate->open();
  }
  stop = true;
  for (auto& t : notifiers) t.join();
  EXPECT_FALSE(seenInsideWhileClosed);
}

TEST(FeatureMutexTest, RoutinesPutOffByTheHolderRunAfterItUnlocks) {
  FeatureMutex mutex;
  std::vector<std::string> order;
  {
    std::lock_guard<FeatureMutex> lock(mutex);
    EXPECT_TRUE(mutex.heldByThisThread());
    // Routines queued while locked run after the unlock and before it returns, in queue order,
    // with the mutex already free, so one of them can lock it again.
    mutex.runAfterUnlock([&] {
      EXPECT_FALSE(mutex.heldByThisThread());
      std::lock_guard<FeatureMutex> again(mutex);  // free by then
      order.push_back("first");
    });
    // A routine that throws is passed over, and the routines after it still run.
    mutex.runAfterUnlock([] { throw std::runtime_error("passed over"); });
    mutex.runAfterUnlock([&] { order.push_back("second"); });
    order.push_back("holder");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"holder", "first", "second"}));
  EXPECT_FALSE(mutex.heldByThisThread());
}

TEST(FeatureMutexTest, OnlyTheHolderSeesItselfHoldingIt) {
  FeatureMutex mutex;
  std::unique_lock<FeatureMutex> lock(mutex);
  bool otherSees = true;
  std::thread other([&] {
    // heldByThisThread is per thread: another thread sees false and cannot try_lock while the main
    // thread holds the mutex.
    otherSees = mutex.heldByThisThread();
    EXPECT_FALSE(mutex.try_lock());
  });
  other.join();
  EXPECT_FALSE(otherSees);
  lock.unlock();
  // After the unlock, another thread can take the mutex and sees itself as the holder.
  std::thread taker([&] {
    std::lock_guard<FeatureMutex> taken(mutex);
    EXPECT_TRUE(mutex.heldByThisThread());
  });
  taker.join();
}

}  // namespace
