// Local device visibility against the stand-in service: the four modes and the unsupported
// ones, the release when the service reports the end, refusals and a client that is not
// initialised.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;

const Lines_ kSetUpJournal = {"IConnectivityController.getVisibilityController()",
                              "IVisibilityController.addStateListener(listener)"};
const Lines_ kFetch = {"IConnectivityController.getVisibilityController()"};

Lines_ StartJournal(const char* discoverable, const char* connectable, const std::string& protocol = "BLUETOOTH") {
  return {"IVisibilityController.makeVisibilitySettingsBuilder()",
          "IVisibilitySettingsBuilder.addProtocol(" + protocol + ")",
          std::string("IVisibilitySettingsBuilder.discoverable(") + discoverable + ")",
          std::string("IVisibilitySettingsBuilder.connectable(") + connectable + ")",
          "IVisibilitySettingsBuilder.duration({120, 0})",
          "IVisibilitySettingsBuilder.build()",
          "IVisibilityController.start(settings)"};
}

const Lines_ kReleasedByTheService = {ClientLine("INFO", "deinitVisibility: done"),
                                      "INFO\t[QuorClientVisibilityListener]onStopped: visibility resource released"};

class ClientVisibilityTest : public ClientFeatureTest {};

TEST_F(ClientVisibilityTest, EachModeStartsOrStopsAndAnUnsupportedOneFailsWithTen) {
  const std::string notSupported = "com.tarsil.ozmi.NotSupportedError";
  struct Row {
    int mode;
    int status;
    Lines_ journal;  // after the set-up
    Lines_ lines;    // after "initVisibility: done"
    std::string flags;  // the debug line of a start
  };
  auto unsupported = [&](const std::string& mode) {
    const std::string message = "Unsupoorted local device visibility:" + mode;
    return Plus({ClientLine("ERROR", "setLocalDeviceVisibility: Start failed, " + What(notSupported, message)),
                 ClientLine("INFO", "deinitVisibility: done")},
                TranslationLines(notSupported, message, 0, 10));
  };
  const Row rows[] = {
      {2, 0, Plus(kFetch, StartJournal("true", "true")), {ClientLine("INFO", "setLocalDeviceVisibility: Start done")},
       "discoverable:1 connectable:1"},
      {3, 0, Plus(kFetch, StartJournal("true", "false")), {ClientLine("INFO", "setLocalDeviceVisibility: Start done")},
       "discoverable:1 connectable:0"},
      // Only the discoverable flag decides: modes 0 and 1 stop.
      {0, 0, Plus(kFetch, {"IVisibilityController.stop()"}), {ClientLine("INFO", "setLocalDeviceVisibility: Stop done")}, ""},
      {1, 0, Plus(kFetch, {"IVisibilityController.stop()"}), {ClientLine("INFO", "setLocalDeviceVisibility: Stop done")}, ""},
      {4, 10, {"ISubscription.unsubscribe()"}, unsupported("4"), ""},
      {-1, 10, {"ISubscription.unsubscribe()"}, unsupported("-1"), ""},
      {2147483647, 10, {"ISubscription.unsubscribe()"}, unsupported("2147483647"), ""},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Mark();
    EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", row.mode, 120), row.status);
    EXPECT_EQ(ControllerCalls(), Plus(kSetUpJournal, row.journal));
    EXPECT_EQ(LinesFromInfo(mark), Plus({ClientLine("INFO", "initVisibility: done")}, row.lines));
    Lines_ debug = {ClientLine("DEBUG", "setLocalDeviceVisibility: protocol:accessory.protocol.BLUETOOTH mode:" +
                                            std::to_string(row.mode) + " duration:120 seconds")};
    if (!row.flags.empty()) {
      debug.push_back(ClientLine("DEBUG", "setLocalDeviceVisibility: protocol:accessory.protocol.BLUETOOTH " +
                                              row.flags + " duration:120 seconds"));
    }
    Lines_ written;
    for (const std::string& line : LinesOf("[QuorClientConnControl]setLocalDeviceVisibility:", mark)) {
      if (line.starts_with("DEBUG")) written.push_back(line);
    }
    EXPECT_EQ(written, debug);
    Idle();
    if (row.status != 0) {
      EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
    } else if (!row.flags.empty()) {
      // Started: the service ends it after the duration, and the listener releases.
      EXPECT_TRUE(stub::VisibilityStarted());
      Mark();
      Advance(120s);
      EXPECT_EQ(LinesFromInfo(mark), kReleasedByTheService);
    } else {
      // Nothing was running, so nothing stops: still registered.
      EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
      client->deinitVisibility();
    }
    EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  }
}

TEST_F(ClientVisibilityTest, AStopIsReleasedWhenTheServiceReportsIt) {
  Initialize();
  ASSERT_EQ(client->setLocalDeviceVisibility("accessory.protocol.USB", 2, 600), 0);
  Idle();
  Mark();
  // A second call keeps the registration and fetches the controller anew.
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.ANY", 3, 120), 0);
  EXPECT_EQ(ControllerCalls(), Plus(kFetch, StartJournal("true", "false", "ANY")));
  EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
  Idle();
  Mark();
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.ANY", 0, 0), 0);
  Idle();
  // The release runs on the service's thread, once the stop has returned.
  EXPECT_EQ(ControllerCalls(),
            Plus(kFetch, {"IVisibilityController.stop()", "ISubscription.unsubscribe()"}));
  EXPECT_EQ(LinesOf("[QuorClientConnControl]setLocalDeviceVisibility: Stop", mark),
            Lines_{ClientLine("INFO", "setLocalDeviceVisibility: Stop done")});
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitVisibility", mark), Lines_{kReleasedByTheService[0]});
  EXPECT_EQ(LinesOf("[QuorClientVisibilityListener]", mark),
            (Lines_{"DEBUG\t[QuorClientVisibilityListener]onStopped:", kReleasedByTheService[1]}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  // Visibility produces no event.
  EXPECT_EQ(callback.Texts(), Lines_{});
}

TEST_F(ClientVisibilityTest, AFailureOfTheServiceIsTranslatedAndReleasesEverything) {
  const std::string busy = stub::Lineage("Busy");
  const std::string invalid = "com.tarsil.ozmi.InvalidArgumentError";
  const std::string toString =
      std::string("Invalid cast from") + typeid(std::string).name() + " to " + typeid(ozmi::String).name();
  struct Row {
    std::string failing;  // method failing with Busy, if any
    std::string protocol;
    int mode;
    int status;
    Lines_ lines;  // after "initVisibility: done"
  };
  const Row rows[] = {
      // A failing stop is reported as a failed start.
      {"IVisibilityController.stop", "accessory.protocol.BLUETOOTH", 0, 6,
       Plus({ClientLine("ERROR", "setLocalDeviceVisibility: Start failed, " + What(busy, "no")),
             ClientLine("INFO", "deinitVisibility: done")},
            TranslationLines(busy, "no", 6, 6))},
      {"IVisibilityController.start", "accessory.protocol.BLUETOOTH", 2, 6,
       Plus({ClientLine("ERROR", "setLocalDeviceVisibility: Start failed, " + What(busy, "no")),
             ClientLine("INFO", "deinitVisibility: done")},
            TranslationLines(busy, "no", 6, 6))},
      {"IVisibilitySettingsBuilder.connectable", "accessory.protocol.BLUETOOTH", 2, 6,
       Plus({ClientLine("ERROR", "setLocalDeviceVisibility: Start failed, " + What(busy, "no")),
             ClientLine("INFO", "deinitVisibility: done")},
            TranslationLines(busy, "no", 6, 6))},
      // A name outside the table is sent as "Unknown", which this service refuses on a start.
      {"", "accessory.protocol.Bluetooth", 2, 4,
       Plus({ClientLine("ERROR", "covertAccessoryProtocol: faild convert protocol, " + toString),
             ClientLine("ERROR", "setLocalDeviceVisibility: Start failed, " + What(invalid, "unknown protocol: Unknown")),
             ClientLine("INFO", "deinitVisibility: done")},
            TranslationLines(invalid, "unknown protocol: Unknown", 0, 4))},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.failing + " " + row.protocol);
    if (!row.failing.empty()) stub::FailNext({row.failing, 1, busy, "no", ""});
    Mark();
    EXPECT_EQ(client->setLocalDeviceVisibility(row.protocol, row.mode, 120), row.status);
    EXPECT_EQ(LinesFromInfo(mark), Plus({ClientLine("INFO", "initVisibility: done")}, row.lines));
    EXPECT_EQ(ControllerCalls().back(), "ISubscription.unsubscribe()");
    EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  }
  // A stop with an unknown name stops all the same.
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.Bluetooth", 0, 120), 0);
  client->deinitVisibility();
}

TEST_F(ClientVisibilityTest, WithoutAnInitialisedClientTheCallFailsWithOne) {
  // Never initialised: no controller to fetch.
  Mark();
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 120), 1);
  EXPECT_EQ(stub::Journal(), Lines_{});
  EXPECT_EQ(LinesFromInfo(mark),
            UninitialisedLines("getConnController", "connectivity controller not initialized",
                               "setLocalDeviceVisibility: Start failed, ", {ClientLine("INFO", "deinitVisibility: done")}));

  // Deinitialised while visibility is registered: the controller is still held, the delegate
  // is gone.
  Initialize();
  ASSERT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 120), 0);
  Idle();
  ASSERT_EQ(client->deinitialize(), 0);
  Mark();
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 3, 120), 1);
  EXPECT_EQ(stub::Journal(), Lines_{"ISubscription.unsubscribe()"});
  EXPECT_EQ(LinesFromInfo(mark),
            UninitialisedLines("getDelegateListener", "delegate listener not initialized",
                               "setLocalDeviceVisibility: Start failed, ", {ClientLine("INFO", "deinitVisibility: done")}));
  // The running visibility ends with its duration; nobody is told.
  Advance(120s);
}

TEST_F(ClientVisibilityTest, TheListenerWithoutAReleaseRoutineReleasesNothing) {
  Initialize();
  const auto listener = quban::makeListener<quban::QuorClientVisibilityListener>();
  // The client's delegate has no visibility routine before the first set-up.
  client->refreshDelegate(listener);
  Mark();
  listener->onStarted(nullptr);
  listener->onStopped(nullptr);
  EXPECT_EQ(Lines(mark), (Lines_{"DEBUG\t[QuorClientVisibilityListener]onStarted:",
                                 "DEBUG\t[QuorClientVisibilityListener]onStopped:",
                                 "WARNING\t[QuorClientVisibilityListener]onStopped: visibility release not set"}));
}

// The service reports the end of visibility from its own thread while a start runs: between
// the fetch of the controller and the start, the start is counted, so that end releases
// nothing the start needs and the call never meets a released controller.
TEST_F(ClientVisibilityTest, AStopDuringAStartReleasesNothingOfIt) {
  const std::string message = "visibility controller not initialized";
  Initialize();
  EXPECT_EQ(MeetReleases(
                Note(stub::Note::kVisibilityStopped),
                [&] { return client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 600); }, {0},
                message, {}, 3000),
            0);
  Advance(600s);
  client->deinitVisibility();
}

}  // namespace
}  // namespace client_test
