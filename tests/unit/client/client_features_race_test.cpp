// All long-running features at once: the operations on one thread as the module makes them,
// the service's flows, its clock and extra notifications on others, and clients deinitialised
// and destroyed in the middle. Nothing may crash, deadlock or race, no event may reach a
// callback after its client let it go, and once every flow has ended nothing is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;

const char* const kIdentities[] = {"rc-0001", "gp-0002", "hs-0003-a-very-long-identity-string", "kb-0004",
                                   "ph-0005", "toy-0006"};

// What the service sends besides its own flows.
void EmitSomething(std::mt19937& random) {
  stub::Notification n;
  n.identity = kIdentities[random() % 6];
  switch (random() % 8) {
    case 0:
      n.kind = stub::Note::kVisibilityStopped;
      break;
    case 1:
      n.kind = stub::Note::kAutoPairState;
      n.text = random() % 2 == 0 ? "ABORTED" : "STARTED";
      break;
    case 2:
      n.kind = stub::Note::kDiscoveryStopped;
      break;
    case 3:
      n.kind = stub::Note::kPairingRequest;
      n.text = "CONSENT";
      break;
    case 4:
      n.kind = stub::Note::kPairingCompleted;
      n.text = "ASSOCIATION_ABORTED";
      break;
    case 5:
      n.kind = random() % 2 == 0 ? stub::Note::kDfuUpdated : stub::Note::kDfuFailed;
      break;
    case 6:
      n.kind = stub::Note::kAssociationState;
      n.text = "UNPAIRED";
      break;
    default:
      n.kind = stub::Note::kVisibilityStarted;
  }
  stub::Emit(n);
}

// One operation of the module, as a promise body calls it; its status, or none when the
// pairing response passed a service error on to its caller, as it does when the service
// ended the request meanwhile (an aborted pairing) and refuses the response.
std::optional<int> Operate(quban::QuorClientConnControl& client, std::mt19937& random) {
  const std::string identity = kIdentities[random() % 6];
  const uint32_t seconds = random() % 3;
  switch (random() % 11) {
    case 0:
      return client.startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", seconds);
    case 1:
      return client.cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH");
    case 2:
      return client.setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", static_cast<int>(random() % 4), seconds);
    case 3:
      return client.startAccessoryAutopair("accessory.protocol.ANY", "accessory.category.ANY", seconds);
    case 4:
      return client.cancelAccessoryAutopair("accessory.protocol.ANY");
    case 5:
      return client.pairAccessory(identity);
    case 6:
      try {
        return client.sendAccessoryPairingResponse(identity, R"({"variant":"CONSENT","keydata":"YES"})");
      } catch (const quban::ConnectivityError&) {
        return std::nullopt;
      }
    case 7:
      return client.unpairAccessory(identity);
    case 8:
      return client.startAccessoryDfu(random() % 2 == 0 ? "rc-0001" : "gp-0002",
                                      random() % 2 == 0 ? "accessory.dfumode.MANUAL" : "accessory.dfumode.FORCED");
    case 9:
      return client.startAccessoryDfu(identity, "accessory.dfumode.NONE");
    default:
      return client.setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 0);
  }
}

class ClientFeaturesRaceTest : public ClientFeatureTest {};

TEST_F(ClientFeaturesRaceTest, OverlappingFeaturesWhileClientsComeAndGo) {
  RepeatingThread clock([random = std::mt19937(12)]() mutable {
    stub::AdvanceClock(std::chrono::milliseconds(random() % 700));
    std::this_thread::sleep_for(300us);
  });
  RepeatingThread emitter([random = std::mt19937(1212)]() mutable {
    EmitSomething(random);
    std::this_thread::sleep_for(200us);
  });

  std::mt19937 random(20261212);
  std::set<int> statuses;
  std::atomic<int> late{0};
  std::atomic<int> total{0};
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    auto events = std::make_unique<RecordingCallback>();
    auto retired = std::make_shared<std::atomic<bool>>(false);
    events->hook = [retired, &late, &total] {
      total.fetch_add(1);
      if (*retired) late.fetch_add(1);
    };
    auto own = std::make_unique<quban::QuorClientConnControl>();
    ASSERT_EQ(own->initialize(events.get()), 0);
    for (int i = 0; i < 25; ++i) {
      if (const std::optional<int> status = Operate(*own, random)) statuses.insert(*status);
    }
    if (round % 2 == 0) {
      own->deinitialize();
      *retired = true;
      // Operations after deinitialize answer with a status too, or throw as pairing does.
      for (int i = 0; i < 5; ++i) {
        try {
          if (const std::optional<int> status = Operate(*own, random)) statuses.insert(*status);
        } catch (const ozmi::BaseError<void>&) {
        }
      }
    }
    own.reset();
    *retired = true;
    // The callback may go only once no event thread can reach it.
    events.reset();
  }
  clock.Stop();
  emitter.Stop();
  // Every flow ends; the service gives back what it holds.
  stub::AdvanceClock(std::chrono::hours(1));
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(late, 0) << "an event reached a callback after its client let it go";
  // Statuses the operations can give here.
  for (int status : statuses) {
    EXPECT_TRUE(std::set<int>({0, 1, 4, 6, 9, 10, 15}).count(status) != 0) << status;
  }
  EXPECT_TRUE(statuses.count(0) != 0);
  EXPECT_GT(total, 0) << "no event was delivered at all";
}

// The destructor stops the discovery and autopair it started and cancels what the features left
// registered: nothing they started reaches the client or its callback afterwards, and the service
// is left holding nothing.
TEST_F(ClientFeaturesRaceTest, AClientDestroyedWithEveryFeatureRunningCancelsTheirRegistrations) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 60), 0);
  ASSERT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 60), 0);
  ASSERT_EQ(client->startAccessoryAutopair("accessory.protocol.USB", "accessory.category.ANY", 60), 0);
  ASSERT_EQ(client->pairAccessory("gp-0002"), 0);
  ASSERT_EQ(client->startAccessoryDfu("rc-0001", "accessory.dfumode.MANUAL"), 0);
  Idle();
  // Error, association, connection, information, visibility, autopair, pairing, update.
  EXPECT_EQ(stub::GetCounters().subscriptions, 8u);
  Mark();
  client.reset();
  Lines_ calls{"IDiscoveryController.stop()", "IAutoPairController.stop()"};
  calls.insert(calls.end(), 8, "ISubscription.unsubscribe()");
  EXPECT_EQ(stub::Journal(), calls);
  EXPECT_EQ(LinesOf("[QuorClientConnControl]~QuorClientConnControl:", mark),
            (Lines_{ClientLine("INFO", "~QuorClientConnControl: discovery stopped"),
                    ClientLine("INFO", "~QuorClientConnControl: autopair stopped")}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 0u);
  EXPECT_FALSE(stub::DiscoveryRunning());
  EXPECT_FALSE(stub::AutoPairRunning());
  Idle();
  // The stopped discovery gave its listener back.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  Advance(60s);
  EXPECT_EQ(NewEvents(), Lines_{});
  EXPECT_EQ(LinesOf("[QuorClientDiscoveryListener]", mark),
            (Lines_{"DEBUG\t[QuorClientDiscoveryListener]onDiscoveryStopped:",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscoveryStopped: client not initialized, notification dropped"}));
}

// A second firmware update of an accessory started while the service ends the first one on its
// own thread: refused while the first still runs, the first's end is reported; accepted once it
// has ended, the second update is followed to its end too, whatever order the first's end and
// the start meet in. Nothing stays registered.
TEST_F(ClientFeaturesRaceTest, ASecondUpdateStartedAsTheFirstEndsIsFollowed) {
  const auto dfu = [](int state) {
    return std::string("onAccessoryDfuStateChange(") + kRemote + ", " + std::to_string(state) + ")";
  };
  Initialize();
  const size_t registered = stub::GetCounters().subscriptions;
  int accepted = 0;
  int refused = 0;
  // Until both orders have been met often enough, or for 10 seconds at most. Every other round
  // starts at once; the others wait longer and longer, so that a slow machine (a sanitizer's)
  // meets both orders too.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (int round = 0; (accepted < 200 || refused < 200) && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(client->startAccessoryDfu("rc-0001", "accessory.dfumode.MANUAL"), 0);
    Idle();
    Mark();
    // The first update ends on a notifier thread, some microseconds from now.
    stub::AdvanceClock(2s);
    const auto wait = std::chrono::microseconds(round % 2 == 0 ? 0 : round / 2 % 20 * 10 * (1 + round / 40));
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
    }
    const int status = client->startAccessoryDfu("rc-0001", "accessory.dfumode.MANUAL");
    Advance(2s);
    if (status == 0) {
      ++accepted;
      EXPECT_EQ(NewEvents(), (Lines_{dfu(1), dfu(3), dfu(1)}));
    } else {
      ++refused;
      EXPECT_EQ(status, 6);
      EXPECT_EQ(NewEvents(), Lines_{dfu(1)});
    }
    ASSERT_EQ(stub::GetCounters().subscriptions, registered);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace client_test
