// Clients initialised, deinitialised and destroyed while the service notifies from its
// threads: no event reaches a callback after its client let it go, and every notification
// the client took in is delivered whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client_service_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;

// Counts the calls that come after retire().
class RetiringCallback : public RecordingCallback {
 public:
  // The hook only counts once retire() has set the flag, so calls seen before the client let the
  // callback go leave late_ at zero.
  RetiringCallback() {
    hook = [this] {
      if (retired_) late_.fetch_add(1);
    };
  }
  void retire() { retired_ = true; }
  int late() const { return late_; }

 private:
  // Both fields are atomic because the hook can run on the service's threads while the test thread
  // calls retire() or reads late().
  std::atomic<bool> retired_{false};
  std::atomic<int> late_{0};
};

class ClientTeardownTest : public ClientServiceTest {};

TEST_F(ClientTeardownTest, NotificationsFromSeveralThreadsWhileClientsComeAndGo) {
  const std::map<std::string, std::string> basics = {
      {"rc-0001", "rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER"},
      {"gp-0002", "gp-0002|Player 1 Pad|accessory.protocol.BLUETOOTH|accessory.category.GAME_CONTROLLER"},
      {"kb-0004", "kb-0004|USB Keyboard|accessory.protocol.USB|accessory.category.PERIPHERAL"},
      {"ph-0005", "ph-0005|Pocket Phone|accessory.protocol.BLUETOOTH|accessory.category.PHONE"},
  };
  // Each step emits one association and one connection notification; with i = 5 that is gp-0002
  // DISASSOCIATING and kb-0004 CONNECTED, since the connection uses identity (i + 1) % 4.
  RepeatingThread emitter([i = 0u]() mutable {
    const char* const identities[] = {"rc-0001", "gp-0002", "kb-0004", "ph-0005"};
    const char* const associations[] = {"ASSOCIATING", "PAIRED", "DISASSOCIATING"};
    const char* const connections[] = {"CONNECTING", "CONNECTED", "DISCONNECTING", "DISCONNECTED"};
    stub::Emit(Association(identities[i % 4], associations[i % 3]));
    stub::Emit(Connection(identities[(i + 1) % 4], connections[i % 4]));
    ++i;
    std::this_thread::sleep_for(200us);
  });

  std::vector<std::unique_ptr<RetiringCallback>> callbacks;
  // A fixed seed makes the pauses, from 0 to 2999 microseconds, the same on every run.
  std::mt19937 random(20261212);
  auto pause = [&] { std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000)); };
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ozmi_stub::Reset();  // a fresh log for the round; no client is registered now
    stub::RegisterComponent();
    std::vector<RetiringCallback*> used;
    // Callbacks are owned by the outer vector so they outlive their client and can be checked
    // after the loop; used holds only this round's callbacks for the count below.
    auto next = [&] {
      callbacks.push_back(std::make_unique<RetiringCallback>());
      used.push_back(callbacks.back().get());
      return callbacks.back().get();
    };
    auto ownClient = std::make_unique<quban::QuorClientConnControl>();
    RetiringCallback* first = next();
    ASSERT_EQ(ownClient->initialize(first), 0);
    pause();
    // Round 0 deinitialises and then destroys, round 1 destroys without deinitialising, round 2
    // reinitialises with a second callback before destroying; each callback is retired right after
    // its client lets it go, so any later call counts as late.
    switch (round % 3) {
      case 0:
        ownClient->deinitialize();
        first->retire();
        pause();
        ownClient.reset();
        break;
      case 1:
        ownClient.reset();
        first->retire();
        break;
      default: {
        ownClient->deinitialize();
        first->retire();
        RetiringCallback* second = next();
        ASSERT_EQ(ownClient->initialize(second), 0);
        pause();
        ownClient.reset();
        second->retire();
      }
    }
    // Each notification the client took in (its state line) reached the callback once.
    size_t taken = 0;
    for (const std::string& line : Lines()) {
      if (line.find("[QuorClientConnControl]onAccessoryPairingStateChange: state:") != std::string::npos ||
          line.find("[QuorClientConnControl]onAccessoryConnectionStateChange: state:") != std::string::npos) {
        ++taken;
      }
    }
    size_t delivered = 0;
    for (const RetiringCallback* cb : used) delivered += cb->Events().size();
    EXPECT_EQ(delivered, taken);
  }
  // The emitter stops first so that waiting for idle is not chasing fresh notifications.
  emitter.Stop();
  ASSERT_TRUE(stub::WaitIdle());

  size_t events = 0;
  for (const auto& cb : callbacks) {
    EXPECT_EQ(cb->late(), 0) << "an event reached a callback after its client let it go";
    for (const Event& e : cb->Events()) {
      ++events;
      // The identity runs from after the first '(' to the first '|', e.g. rc-0001; the text from
      // there must match its whole basics record, so a torn notification fails.
      const size_t open = e.text.find('(') + 1;
      const std::string identity = e.text.substr(open, e.text.find('|') - open);
      ASSERT_EQ(basics.count(identity), 1u) << e.text;
      EXPECT_EQ(e.text.compare(open, basics.at(identity).size(), basics.at(identity)), 0) << e.text;
    }
  }
  // Guards against a run where every event was dropped, which would pass the checks above
  // vacuously.
  EXPECT_GT(events, 0u) << "no event was delivered at all";
}

}  // namespace
}  // namespace client_test
