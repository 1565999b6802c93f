// Runs of the service that end after the client moved on: the end of an earlier discovery or
// autopair that arrives after the next start releases nothing of the new run, a run that ends
// while its client is deinitialised is counted off all the same, and of two pairings in flight
// the first completion leaves the second its registration. The ends and completions come from
// the service's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;

class ClientRunEndsTest : public ClientFeatureTest {};

struct Search {
  std::string name;
  std::function<int(quban::QuorClientConnControl&)> start;
  std::function<int(quban::QuorClientConnControl&)> cancel;
  std::string state;     // the state notification, "onAccessory...StateChange"
  std::function<bool()> running;
  std::string stop;      // the service call of a cancel
  std::string release;   // the release routine's function name
  stub::Notification later;
  std::string laterEvent;
};

// Discovery and autopair, started for 10 seconds.
std::vector<Search> Searches() {
  stub::Notification discovered;
  discovered.kind = stub::Note::kDiscovered;
  discovered.identities = {"toy-0006"};
  stub::Notification autoPaired;
  autoPaired.kind = stub::Note::kAutoPaired;
  autoPaired.identity = "toy-0006";
  return {
      {"discovery",
       [](quban::QuorClientConnControl& c) {
         return c.startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.TOY", 10);
       },
       [](quban::QuorClientConnControl& c) { return c.cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"); },
       "onAccessoryDiscoveryStateChange", [] { return stub::DiscoveryRunning(); }, "IDiscoveryController.stop()",
       "deinitAccessoryDiscovery", discovered, std::string("onAccessoryDiscovery(") + kToy + ")"},
      {"autopair",
       [](quban::QuorClientConnControl& c) {
         return c.startAccessoryAutopair("accessory.protocol.USB", "accessory.category.ANY", 10);
       },
       [](quban::QuorClientConnControl& c) { return c.cancelAccessoryAutopair("accessory.protocol.USB"); },
       "onAccessoryAutopairStateChange", [] { return stub::AutoPairRunning(); }, "IAutoPairController.stop()",
       "deinitAccessoryAutopair", autoPaired, std::string("onAccessoryAutopair(") + kToy + ")"},
  };
}

// The calls of the journal that stop a run.
Lines_ Stops() {
  Lines_ stops;
  for (std::string& call : stub::Journal()) {
    if (call.ends_with(".stop()")) stops.push_back(std::move(call));
  }
  return stops;
}

TEST_F(ClientRunEndsTest, AnEarlierRunsLateEndReleasesNothingOfTheNextRun) {
  Initialize();
  for (const Search& s : Searches()) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.start(*client), 0);
    Idle();
    stub::HoldRunEnds(true);
    ASSERT_EQ(s.cancel(*client), 0);
    ASSERT_EQ(s.start(*client), 0);
    Idle();
    Mark();
    stub::HoldRunEnds(false);
    Idle();
    EXPECT_EQ(NewEvents(), Lines_{s.state + "(2)"});
    EXPECT_EQ(LinesOf("[QuorClientConnControl]" + s.release + ":", mark),
              Lines_{ClientLine("DEBUG", s.release + ": still in use, nothing released")});
    EXPECT_TRUE(s.running());

    Mark();
    stub::Emit(s.later);
    Idle();
    EXPECT_EQ(NewEvents(), Lines_{s.laterEvent});
    EXPECT_EQ(s.cancel(*client), 0);
    Idle();
    EXPECT_EQ(ControllerCalls().front(), s.stop);
    EXPECT_EQ(NewEvents(), (Lines_{s.laterEvent, s.state + "(2)"}));
    EXPECT_EQ(LinesOf("[QuorClientConnControl]" + s.release + ":", mark), Lines_{ClientLine("INFO", s.release + ": done")});
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.start(*client), 0);
    EXPECT_EQ(s.cancel(*client), 0);
    Idle();
  }
  EXPECT_EQ(stub::GetCounters().listenerReferences, 4u);
}

TEST_F(ClientRunEndsTest, TwoPairingsInFlightKeepTheirRegistrationUntilTheLastCompletes) {
  Initialize();
  const size_t registered = stub::GetCounters().subscriptions;
  const std::string headset = "hs-0003-a-very-long-identity-string";
  const std::string headsetRequest =
      std::string("onAccessoryPairingRequest(") + kHeadset + R"(, {"keydata":"1234","variant":"DISPLAY"}))";
  Mark();
  ASSERT_EQ(client->pairAccessory("gp-0002"), 0);
  ASSERT_EQ(client->pairAccessory(headset), 0);
  Idle();
  EXPECT_EQ(NewEvents().size(), 4u);
  EXPECT_EQ(stub::GetCounters().subscriptions, registered + 1);
  Mark();
  EXPECT_EQ(client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"YES"})"), 0);
  Idle();
  EXPECT_EQ(NewEvents(), Lines_{std::string("onAccessoryPairingStateChange(") + kPad + ", 1)"});
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitBluetoothPairing:", mark),
            Lines_{ClientLine("DEBUG", "deinitBluetoothPairing: still in use, nothing released")});
  EXPECT_EQ(LinesOf("[QuorClientPairingListener]", mark),
            Lines_{"INFO\t[QuorClientPairingListener]onCompleted: done"});
  EXPECT_EQ(stub::GetCounters().subscriptions, registered + 1);

  // The headset's request, sent again after the pad's completion, still arrives.
  Mark();
  stub::Notification again = Note(stub::Note::kPairingRequest, headset);
  again.text = "DISPLAY";
  again.key = "1234";
  stub::Emit(again);
  Idle();
  EXPECT_EQ(NewEvents(), Lines_{headsetRequest});
  EXPECT_EQ(client->sendAccessoryPairingResponse(headset, R"({"variant":"DISPLAY","keydata":"1234"})"), 0);
  Idle();
  EXPECT_EQ(NewEvents(), (Lines_{headsetRequest, std::string("onAccessoryPairingStateChange(") + kHeadset + ", 1)"}));
  EXPECT_EQ(LinesOf("[QuorClientPairingListener]onCompleted", mark),
            (Lines_{"INFO\t[QuorClientPairingListener]onCompleted: pairing resource released",
                    "INFO\t[QuorClientPairingListener]onCompleted: done"}));
  EXPECT_EQ(stub::GetCounters().subscriptions, registered);
  EXPECT_EQ(stub::PendingPairingRequests(), Lines_{});
}

// A run that ends while its client is deinitialised is not reported, but counted off: it
// releases what the feature held, the same client object initialised again starts and ends
// its next run as the first, and its destruction stops nothing of the service's.
TEST_F(ClientRunEndsTest, ARunThatEndsWhileDeinitializedIsCountedOff) {
  for (const Search& s : Searches()) {
    SCOPED_TRACE(s.name);
    Initialize();
    const stub::Counters initialized = stub::GetCounters();
    ASSERT_EQ(s.start(*client), 0);
    Idle();
    ASSERT_EQ(client->deinitialize(), 0);
    Mark();
    Advance(10s);
    EXPECT_FALSE(s.running());
    EXPECT_EQ(NewEvents(), Lines_{});
    EXPECT_EQ(LinesOf("[QuorClientConnControl]" + s.release + ":", mark), Lines_{ClientLine("INFO", s.release + ": done")});
    EXPECT_EQ(stub::GetCounters().subscriptions, 0u);

    // The same object, initialised again: its next run ends as the first did.
    Initialize();
    ASSERT_EQ(s.start(*client), 0);
    Advance(10s);
    Lines_ states;
    for (const std::string& event : NewEvents()) {
      if (event.starts_with(s.state)) states.push_back(event);
    }
    EXPECT_EQ(states, (Lines_{s.state + "(1)", s.state + "(2)"}));
    EXPECT_EQ(LinesOf("[QuorClientConnControl]" + s.release + ":", mark), Lines_{ClientLine("INFO", s.release + ": done")});
    EXPECT_EQ(stub::GetCounters(), initialized);

    Mark();
    client = std::make_unique<quban::QuorClientConnControl>();
    Idle();
    EXPECT_EQ(Stops(), Lines_{});
    EXPECT_EQ(LinesOf("[QuorClientConnControl]~QuorClientConnControl", mark), Lines_{});
  }
}

// A client destroyed while its run goes on stops that run, deinitialised or not.
TEST_F(ClientRunEndsTest, AClientDestroyedWhileItsRunGoesOnStopsIt) {
  for (const bool deinitialized : {false, true}) {
    for (const Search& s : Searches()) {
      SCOPED_TRACE(s.name + (deinitialized ? ", deinitialized" : ""));
      Initialize();
      ASSERT_EQ(s.start(*client), 0);
      Idle();
      if (deinitialized) {
        ASSERT_EQ(client->deinitialize(), 0);
      }
      Mark();
      client = std::make_unique<quban::QuorClientConnControl>();
      Idle();
      EXPECT_EQ(Stops(), Lines_{s.stop});
      EXPECT_EQ(LinesOf("[QuorClientConnControl]~QuorClientConnControl", mark),
                Lines_{ClientLine("INFO", "~QuorClientConnControl: " + s.name + " stopped")});
      EXPECT_FALSE(s.running());
      EXPECT_EQ(NewEvents(), Lines_{});
    }
  }
}

}  // namespace
}  // namespace client_test
