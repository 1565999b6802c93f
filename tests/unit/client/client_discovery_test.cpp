// Accessory discovery against the stand-in service: start, the batches of accessories found,
// the end at the expiry of the duration or on cancel, the release of listener and controller,
// refusals and a client that is not initialised.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;

const Lines_ kStopReleases = {
    ClientLine("INFO", "onAccessoryDiscoveryStateChange: state:2"),
    ClientLine("INFO", "deinitAccessoryDiscovery: done"),
    ClientLine("INFO", "onAccessoryDiscoveryStateChange: discovery resource released"),
};

Lines_ StartJournal(const std::string& protocol, const std::string& category, const std::string& duration) {
  return {"IDiscoveryController.makeSettingsBuilder()",
          "IDiscoverySettingsBuilder.addProtocol(" + protocol + ")",
          "IDiscoverySettingsBuilder.addAccessoryCategory(" + category + ")",
          "IDiscoverySettingsBuilder.duration(" + duration + ")",
          "IDiscoverySettingsBuilder.build()",
          "IDiscoveryController.start(settings, listener)"};
}

class ClientDiscoveryTest : public ClientFeatureTest {
 protected:
  static Lines_ StartLines() { return LinesOf("[QuorClientConnControl]startAccessoryDiscovery:"); }
};

TEST_F(ClientDiscoveryTest, FoundAccessoriesComeInBatchesUntilTheDurationEnds) {
  Initialize();
  Mark();
  EXPECT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 3), 0);
  EXPECT_EQ(ControllerCalls(), Plus({"IConnectivityController.makeDiscoveryController()"},
                                    StartJournal("BLUETOOTH", "ANY", "{3, 0}")));
  EXPECT_EQ(StartLines(),
            (Lines_{ClientLine("DEBUG", "startAccessoryDiscovery: protocol:accessory.protocol.BLUETOOTH "
                                        "category:accessory.category.ANY duration:3 seconds"),
                    ClientLine("DEBUG", "startAccessoryDiscovery: converted protocol:BLUETOOTH converted "
                                        "category:ANY duration:3 seconds")}));
  Idle();
  EXPECT_EQ(NewEvents(), (Lines_{"onAccessoryDiscoveryStateChange(1)", std::string("onAccessoryDiscovery(") + kPad + ")",
                                 std::string("onAccessoryDiscovery(") + kHeadset + ")"}));
  EXPECT_EQ(LinesOf("[QuorClientDiscoveryListener]", mark),
            (Lines_{"DEBUG\t[QuorClientDiscoveryListener]onDiscoveryStarted:",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory count:2",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory identity:gp-0002, name:Player 1 Pad",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory "
                    "identity:hs-0003-a-very-long-identity-string, name:Casque \"\xC3\x89mile\" Pro"}));

  Mark();
  Advance(1s);
  EXPECT_EQ(NewEvents(), (Lines_{std::string("onAccessoryDiscovery(") + kPhone + ")",
                                 std::string("onAccessoryDiscovery(") + kToy + ")"}));
  Mark();
  Advance(1s);
  EXPECT_EQ(NewEvents(), Lines_{});
  Advance(1s);
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryDiscoveryStateChange(2)"});
  EXPECT_EQ(LinesFromInfo(mark), kStopReleases);
  // The service gave the listener back; only monitoring and the error listener are held.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 4u);
  EXPECT_FALSE(stub::DiscoveryRunning());

  // Released: nothing to cancel.
  Mark();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(stub::Journal(), Lines_{});
  EXPECT_EQ(Lines(mark), (Lines_{ClientLine("DEBUG", "cancelAccessoryDiscovery: protocol:accessory.protocol.BLUETOOTH"),
                                 ClientLine("WARNING", "cancelAccessoryDiscovery: discovering not running")}));
}

TEST_F(ClientDiscoveryTest, CancelStopsTheRunningDiscoveryAndALaterStartMakesAllAgain) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.USB", "accessory.category.GAME_CONTROLLER", 30), 0);
  Idle();
  // No USB accessory is discoverable.
  EXPECT_EQ(callback.Texts(), Lines_{"onAccessoryDiscoveryStateChange(1)"});
  Mark();
  // The protocol named here is only written to the log.
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(ControllerCalls(), Lines_{"IDiscoveryController.stop()"});
  Idle();
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryDiscoveryStateChange(2)"});
  EXPECT_EQ(LinesFromInfo(mark), kStopReleases);

  Mark();
  EXPECT_EQ(client->startAccessoryDiscovery("accessory.protocol.ANY", "accessory.category.TOY", 5), 0);
  EXPECT_EQ(ControllerCalls(), Plus({"IConnectivityController.makeDiscoveryController()"},
                                    StartJournal("ANY", "TOY", "{5, 0}")));
  Idle();
  EXPECT_EQ(NewEvents(), (Lines_{"onAccessoryDiscoveryStateChange(1)", std::string("onAccessoryDiscovery(") + kToy + ")"}));
  ASSERT_EQ(client->cancelAccessoryDiscovery(""), 0);
  Idle();
}

TEST_F(ClientDiscoveryTest, NamesAndDurationsReachTheServiceAsItsValues) {
  const std::string kToString = std::string("Invalid cast from") + typeid(std::string).name() + " to " +
                                typeid(ozmi::String).name();
  const std::string kUnknownProtocol = What("com.tarsil.ozmi.InvalidArgumentError", "unknown protocol: Unknown");
  const std::string kUnknownCategory = What("com.tarsil.ozmi.InvalidArgumentError", "unknown category: Unknown");
  struct Row {
    std::string protocol;
    std::string category;
    uint32_t duration;
    Lines_ journal;  // after the controller is made
    int status;
    Lines_ errors;
  };
  const Row rows[] = {
      {"accessory.protocol.USB", "accessory.category.GAME_CONTROLLER", 30, StartJournal("USB", "GAME_CONTROLLER", "{30, 0}"), 0, {}},
      {"accessory.protocol.BLUETOOTH", "accessory.category.HEALTH", 4294967295u,
       StartJournal("BLUETOOTH", "HEALTH", "{4294967295, 0}"), 0, {}},
      // Names are compared exactly: anything else is sent as "Unknown", which the service refuses.
      {"", "accessory.category.PHONE", 10,
       {"IDiscoveryController.makeSettingsBuilder()", "IDiscoverySettingsBuilder.addProtocol(Unknown)"}, 4,
       {ClientLine("ERROR", "covertAccessoryProtocol: faild convert protocol, " + kToString),
        ClientLine("ERROR", "handleAccessoryDiscovery: failed, " + kUnknownProtocol),
        TranslationLines("com.tarsil.ozmi.InvalidArgumentError", "unknown protocol: Unknown", 0, 4)[0]}},
      {"accessory.protocol.bluetooth", "accessory.category.PHONE", 10,
       {"IDiscoveryController.makeSettingsBuilder()", "IDiscoverySettingsBuilder.addProtocol(Unknown)"}, 4,
       {ClientLine("ERROR", "covertAccessoryProtocol: faild convert protocol, " + kToString),
        ClientLine("ERROR", "handleAccessoryDiscovery: failed, " + kUnknownProtocol),
        TranslationLines("com.tarsil.ozmi.InvalidArgumentError", "unknown protocol: Unknown", 0, 4)[0]}},
      {"accessory.protocol.USB", "accessory.category.DRONE", 10,
       {"IDiscoveryController.makeSettingsBuilder()", "IDiscoverySettingsBuilder.addProtocol(USB)",
        "IDiscoverySettingsBuilder.addAccessoryCategory(Unknown)"},
       4,
       {ClientLine("ERROR", "covertAccessoryCategory: faild convert category, " + kToString),
        ClientLine("ERROR", "handleAccessoryDiscovery: failed, " + kUnknownCategory),
        TranslationLines("com.tarsil.ozmi.InvalidArgumentError", "unknown category: Unknown", 0, 4)[0]}},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.protocol + " " + row.category);
    Mark();
    EXPECT_EQ(client->startAccessoryDiscovery(row.protocol, row.category, row.duration), row.status);
    EXPECT_EQ(ControllerCalls(), Plus({"IConnectivityController.makeDiscoveryController()"}, row.journal));
    Idle();
    EXPECT_EQ(LinesFromInfo(mark),
              row.status == 0 ? Lines_{ClientLine("INFO", "onAccessoryDiscoveryStateChange: state:1")} : row.errors);
    // Refused or not, the controller stays until a stop is reported.
    Mark();
    EXPECT_EQ(client->cancelAccessoryDiscovery(row.protocol), 0);
    EXPECT_EQ(ControllerCalls(), Lines_{"IDiscoveryController.stop()"});
    Idle();
    if (row.status == 0) {
      EXPECT_EQ(LinesFromInfo(mark), kStopReleases);
    } else {
      // Nothing ran: nothing stops, and listener and controller stay for the next start of
      // this client. The next row starts with a new one.
      EXPECT_EQ(LinesFromInfo(mark), Lines_{});
      client = std::make_unique<quban::QuorClientConnControl>();
      Initialize();
    }
  }
}

TEST_F(ClientDiscoveryTest, ASecondStartWhileRunningIsRefusedAndKeepsTheDiscovery) {
  const std::string busy = stub::Lineage("Busy");
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.PHONE", 60), 0);
  Idle();
  Mark();
  EXPECT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.TOY", 60), 6);
  // The same controller and listener.
  EXPECT_EQ(ControllerCalls(), StartJournal("BLUETOOTH", "TOY", "{60, 0}"));
  EXPECT_EQ(LinesFromInfo(mark),
            Plus({ClientLine("ERROR", "handleAccessoryDiscovery: failed, " + What(busy, "discovery already running"))},
                 TranslationLines(busy, "discovery already running", 6, 6)));
  Mark();
  ASSERT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(ControllerCalls(), Lines_{"IDiscoveryController.stop()"});
  Idle();
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryDiscoveryStateChange(2)"});
}

TEST_F(ClientDiscoveryTest, AFailingStopIsTranslatedAndReleasesNothing) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.PHONE", 60), 0);
  Idle();
  stub::FailNext({"IDiscoveryController.stop", 1, stub::Lineage("TryAgain"), "not now", ""});
  Mark();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 15);
  EXPECT_EQ(LinesFromInfo(mark),
            Plus({ClientLine("ERROR", "handleAccessoryDiscovery: failed, " + What(stub::Lineage("TryAgain"), "not now"))},
                 TranslationLines(stub::Lineage("TryAgain"), "not now", 15, 15)));
  EXPECT_TRUE(stub::DiscoveryRunning());
  ASSERT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  Idle();
  EXPECT_FALSE(stub::DiscoveryRunning());
}

// Before initialize, after a failed one and after deinitialize there is no delegate to store
// the release in: the start fails with 1 and releases what it made, without a service call.
TEST_F(ClientDiscoveryTest, AStartWithoutAnInitialisedClientFailsWithOne) {
  const std::function<void(quban::QuorClientConnControl&, RecordingCallback&)> situations[] = {
      [](quban::QuorClientConnControl&, RecordingCallback&) {},
      [](quban::QuorClientConnControl& c, RecordingCallback& cb) {
        stub::FailNext({"IConnectivityController.addErrorListener", 1, stub::Lineage("Fail"), "refused", ""});
        ASSERT_EQ(c.initialize(&cb), 1);
      },
      [](quban::QuorClientConnControl& c, RecordingCallback& cb) {
        ASSERT_EQ(c.initialize(&cb), 0);
        ASSERT_EQ(c.deinitialize(), 0);
      },
  };
  for (const auto& situation : situations) {
    situation(*client, callback);
    Mark();
    EXPECT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 10), 1);
    EXPECT_EQ(stub::Journal(), Lines_{});
    EXPECT_EQ(LinesFromInfo(mark),
              UninitialisedLines("getDelegateListener", "delegate listener not initialized",
                                 "startAccessoryDiscovery: failed, ", {ClientLine("INFO", "deinitAccessoryDiscovery: done")}));
    EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  }
}

TEST_F(ClientDiscoveryTest, ADiscoveryOutlivesDeinitializeAndIsStillCancelled) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.TOY", 60), 0);
  Idle();
  ASSERT_EQ(client->deinitialize(), 0);
  Mark();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(stub::Journal(), Lines_{"IDiscoveryController.stop()"});
  Idle();
  // The end is no longer reported to a client that let its callback go, but the run is
  // counted off and what it held released.
  EXPECT_EQ(NewEvents(), Lines_{});
  EXPECT_EQ(LinesOf("[QuorClientDiscoveryListener]", mark),
            (Lines_{"DEBUG\t[QuorClientDiscoveryListener]onDiscoveryStopped:",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscoveryStopped: client not initialized, notification "
                    "dropped",
                    "INFO\t[QuorClientDiscoveryListener]onDiscoveryStopped: discovery resource released"}));
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitAccessoryDiscovery", mark),
            Lines_{ClientLine("INFO", "deinitAccessoryDiscovery: done")});
  EXPECT_FALSE(stub::DiscoveryRunning());
}

TEST_F(ClientDiscoveryTest, AClientDestroyedDuringADiscoveryIsNotReachedByItsEnd) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 5), 0);
  Idle();
  const size_t events = callback.Events().size();
  client.reset();
  Advance(5s);
  EXPECT_EQ(callback.Events().size(), events);
  EXPECT_FALSE(stub::DiscoveryRunning());
  // TearDown: the service gave the listener back.
}

// The listener as the service calls it, with a delegate part that has a client or none.
TEST_F(ClientDiscoveryTest, TheListenerForwardsEachAccessoryInOrderAndSkipsNullOnes) {
  Initialize();
  const ozmi::BasePtr<cc::IAccessory> found[] = {ServiceAccessory("rc-0001"), nullptr, ServiceAccessory("gp-0002")};
  const auto listener = quban::makeListener<quban::QuorClientDiscoveryListener>();
  // Without a client in its delegate part.
  Mark();
  listener->onDiscovered(nullptr, {found, 3});
  listener->onDiscoveryStarted(nullptr);
  listener->onDiscoveryStopped(nullptr);
  EXPECT_EQ(LinesFromInfo(mark), (Lines_{"ERROR\t[QuorClientDiscoveryListener]onDiscovered: invalid client callback",
                                         "ERROR\t[QuorClientDiscoveryListener]onDiscoveryStarted: invalid client callback"}));
  EXPECT_EQ(NewEvents(), Lines_{});

  client->refreshDelegate(listener);
  Mark();
  listener->onDiscovered(nullptr, {found, 0});
  EXPECT_EQ(Lines(mark), Lines_{"DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory count:0"});
  client->refreshDelegate(listener);
  Mark();
  listener->onDiscovered(nullptr, {found, 3});
  EXPECT_EQ(NewEvents(), (Lines_{std::string("onAccessoryDiscovery(") + kRemote + ")",
                                 std::string("onAccessoryDiscovery(") + kPad + ")"}));
  EXPECT_EQ(LinesOf("[QuorClientDiscoveryListener]", mark),
            (Lines_{"DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory count:3",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory identity:rc-0001, name:Living Room Remote",
                    "ERROR\t[QuorClientDiscoveryListener]onDiscovered: accessory is null",
                    "DEBUG\t[QuorClientDiscoveryListener]onDiscovered: accessory identity:gp-0002, name:Player 1 Pad"}));
}

// A stop reported from the service's thread while a start runs: a release between the set-up
// and the start leaves no listener to hand to the service, and the call answers 1 instead of
// starting a discovery that reports to nobody. Otherwise the start is accepted, or refused
// while the previous discovery still runs.
// The end of the running discovery, arriving while a start is between its set-up and its call to
// the service, belongs to that earlier run: it releases nothing the start needs.
TEST_F(ClientDiscoveryTest, AnEndDuringAStartReleasesNothingOfIt) {
  const std::string message = "discovery listener not initialized";
  Initialize();
  EXPECT_EQ(MeetReleases(
                Note(stub::Note::kDiscoveryStopped),
                [&] { return client->startAccessoryDiscovery("accessory.protocol.USB", "accessory.category.ANY", 600); },
                {0, 6}, message, {}, 3000),
            0);
  Idle();
  // Every run the service accepted was counted and ended once: a run started now is stopped by
  // a cancel, whose end releases the feature.
  if (!stub::DiscoveryRunning()) {
    ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.USB", "accessory.category.ANY", 600), 0);
  }
  stub::ClearJournal();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.USB"), 0);
  EXPECT_EQ(stub::Journal(), Lines_{"IDiscoveryController.stop()"});
  Idle();
  Mark();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.USB"), 0);
  EXPECT_EQ(LinesOf("[QuorClientConnControl]cancelAccessoryDiscovery:", mark).back(),
            ClientLine("WARNING", "cancelAccessoryDiscovery: discovering not running"));
  // The service never got a null listener.
  for (const std::string& call : stub::Journal()) EXPECT_NE(call, "IDiscoveryController.start(settings, null)");
}

}  // namespace
}  // namespace client_test
