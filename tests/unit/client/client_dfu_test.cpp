// Remote firmware update against the stand-in service: manual and forced updates, their end
// reported and released, unsupported modes, failures, a second start for an accessory, and
// deinitialize during an update.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;

constexpr char kManual[] = "accessory.dfumode.MANUAL";
constexpr char kForced[] = "accessory.dfumode.FORCED";

// The journal without what is read of accessories.
Lines_ DfuCalls() {
  Lines_ calls;
  for (std::string& call : stub::Journal()) {
    if (!call.starts_with("IAccessory.")) calls.push_back(std::move(call));
  }
  return calls;
}

// The look-ups of a start.
Lines_ LookUpJournal(const std::string& identity) {
  return {"IConnectivityController.getAccessoryByIdentity(\"" + identity + "\")",
          "IRemoteController.getRemoteDfuController(" + identity + ")"};
}

// The look-ups and the registration of a start for an identity not registered yet.
Lines_ RegisterJournal(const std::string& identity) {
  Lines_ journal = LookUpJournal(identity);
  journal.push_back("IRemoteDfuController.addListener(listener) @" + identity);
  return journal;
}

std::string Dfu(const char* basics, int state) {
  return std::string("onAccessoryDfuStateChange(") + basics + ", " + std::to_string(state) + ")";
}

Lines_ EndLines(int state) {
  return {ClientLine("INFO", "onAccessoryDfuStateChange: state:" + std::to_string(state)),
          ClientLine("INFO", "deinitAccessoryDfu: done"),
          ClientLine("INFO", "onAccessoryDfuStateChange: remote dfu resource released")};
}

class ClientDfuTest : public ClientFeatureTest {};

TEST_F(ClientDfuTest, ManualAndForcedUpdatesAreFollowedToTheirEnd) {
  struct Row {
    std::string identity;
    const char* basics;
    const char* mode;
    std::string call;
    int end;  // 1 updated, 2 failed
    std::string listenerLine;  // of the listener's notifications
  };
  const std::string remote = ": accessory identity:rc-0001, name:Living Room Remote";
  const std::string pad = ": accessory identity:gp-0002, name:Player 1 Pad";
  const Row rows[] = {
      {"rc-0001", kRemote, kManual, "IRemoteDfuController.start() @rc-0001", 1, remote},
      {"rc-0001", kRemote, kForced, "IRemoteDfuController2.startForcedDfu() @rc-0001", 1, remote},
      {"gp-0002", kPad, kManual, "IRemoteDfuController.start() @gp-0002", 2, pad},
      {"gp-0002", kPad, kForced, "IRemoteDfuController2.startForcedDfu() @gp-0002", 2, pad},
  };
  const std::string listener = "DEBUG\t[QuorClientRemoteDfuListener]";
  Initialize();
  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identity + " " + row.mode);
    Mark();
    EXPECT_EQ(client->startAccessoryDfu(row.identity, row.mode), 0);
    // The remote controller is asked for once and kept.
    Lines_ journal = first ? Lines_{"IConnectivityController.getRemoteControlController()"} : Lines_{};
    first = false;
    EXPECT_EQ(DfuCalls(), Plus(Plus(journal, RegisterJournal(row.identity)), {row.call}));
    EXPECT_EQ(LinesOf("[QuorClientConnControl]startAccessoryDfu", mark),
              (Lines_{ClientLine("DEBUG", "startAccessoryDfu: identity:" + row.identity + " dfu mode:" + row.mode),
                      ClientLine("INFO", "startAccessoryDfu: done")}));
    EXPECT_EQ(LinesOf("[QuorClientConnControl]initAccessoryDfu", mark),
              Lines_{ClientLine("INFO", "initAccessoryDfu: done")});
    Idle();
    EXPECT_EQ(NewEvents(), Lines_{Dfu(row.basics, 3)});
    EXPECT_EQ(LinesOf("[QuorClientRemoteDfuListener]", mark), Lines_{listener + "onStarted" + row.listenerLine});
    EXPECT_EQ(stub::GetCounters().subscriptions, 5u);

    Mark();
    Advance(2s);
    EXPECT_EQ(NewEvents(), Lines_{Dfu(row.basics, row.end)});
    EXPECT_EQ(LinesFromInfo(mark), Plus(EndLines(row.end), {Parsed(row.basics)}));
    EXPECT_EQ(DfuCalls(), Lines_{"ISubscription.unsubscribe()"});
    EXPECT_EQ(LinesOf("[QuorClientRemoteDfuListener]", mark),
              Lines_{listener + (row.end == 1 ? "onUpdated" : "onFailed") + row.listenerLine});
    EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  }
}

TEST_F(ClientDfuTest, AForcedUpdateNeedsTheSecondControllerInterface) {
  const std::string noInterface = "com.tarsil.ozmi.NoSuchInterfaceError";
  const std::string message = "no such interface: com.tarsil.vantor.connectivity_controller.IRemoteDfuController2";
  Initialize();
  Mark();
  EXPECT_EQ(client->startAccessoryDfu("hs-0003-a-very-long-identity-string", kForced), 1);
  EXPECT_EQ(DfuCalls(), Plus(Plus({"IConnectivityController.getRemoteControlController()"},
                                  RegisterJournal("hs-0003-a-very-long-identity-string")),
                             {"ISubscription.unsubscribe()"}));
  EXPECT_EQ(LinesFromInfo(mark),
            Plus({ClientLine("INFO", "initAccessoryDfu: done"),
                  ClientLine("ERROR", "startAccessoryDfu: failed, " + What(noInterface, message)),
                  ClientLine("INFO", "deinitAccessoryDfu: done")},
                 TranslationLines(noInterface, message, 0, 1)));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientDfuTest, AnUnsupportedModeIsRefusedWithTenAndTheRegistrationFollowsTheNextUpdate) {
  Initialize();
  bool first = true;
  for (const char* mode : {"accessory.dfumode.manual", "MANUAL", "", "accessory.dfumode.MANUAL ",
                           "accessory.dfumode.AUTOMATIC"}) {
    SCOPED_TRACE(mode);
    Mark();
    EXPECT_EQ(client->startAccessoryDfu("rc-0001", mode), 10);
    // Neither start is called. The first call registers the accessory; a later one finds it
    // registered and leaves that registration as it is.
    Lines_ journal = first ? Plus({"IConnectivityController.getRemoteControlController()"}, RegisterJournal("rc-0001"))
                           : LookUpJournal("rc-0001");
    first = false;
    EXPECT_EQ(DfuCalls(), journal);
    EXPECT_EQ(LinesFromInfo(mark), (Lines_{ClientLine("INFO", "initAccessoryDfu: done"),
                                           ClientLine("ERROR", std::string("startAccessoryDfu: unsupported dfu mode:") + mode)}));
    EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
  }
  // The registration left reports the next update, once: the update is started through the
  // controller that registration was made through.
  Mark();
  EXPECT_EQ(client->startAccessoryDfu("rc-0001", kManual), 0);
  EXPECT_EQ(DfuCalls(), Plus(LookUpJournal("rc-0001"), {"IRemoteDfuController.start() @rc-0001"}));
  Advance(2s);
  EXPECT_EQ(NewEvents(), (Lines_{Dfu(kRemote, 3), Dfu(kRemote, 1)}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientDfuTest, AFailedStartIsTranslatedAndEndsTheRegistrationItMade) {
  struct Row {
    std::string identity;
    std::string mode;
    std::string failing;  // made to fail with TryAgain, if any
    int status;
    std::string lineage;
    std::string message;
    int serviceStatus;
    bool registered;  // the listener was made and added
    Lines_ journal;   // after the remote controller
  };
  const std::string notFound = stub::Lineage("NotFound");
  const std::string tryAgain = stub::Lineage("TryAgain");
  const Row rows[] = {
      // The mode is looked at only once the accessory is registered.
      {"zz-9999", "bogus", "", 9, notFound, "no accessory with identity: zz-9999", 9, false,
       {"IConnectivityController.getAccessoryByIdentity(\"zz-9999\")"}},
      {"rc-0001", kManual, "IRemoteController.getRemoteDfuController", 15, tryAgain, "later", 15, false,
       {"IConnectivityController.getAccessoryByIdentity(\"rc-0001\")", "IRemoteController.getRemoteDfuController(rc-0001)"}},
      {"rc-0001", kManual, "IRemoteDfuController.addListener", 15, tryAgain, "later", 15, false,
       Lines_(RegisterJournal("rc-0001"))},
      {"rc-0001", kManual, "IRemoteDfuController.start", 15, tryAgain, "later", 15, true,
       Plus(RegisterJournal("rc-0001"), {"IRemoteDfuController.start() @rc-0001", "ISubscription.unsubscribe()"})},
      {"gp-0002", kForced, "IRemoteDfuController2.startForcedDfu", 15, tryAgain, "later", 15, true,
       Plus(RegisterJournal("gp-0002"),
            {"IRemoteDfuController2.startForcedDfu() @gp-0002", "ISubscription.unsubscribe()"})},
  };
  Initialize();
  ASSERT_EQ(client->startAccessoryDfu("ph-0005", "bogus"), 10);  // the remote controller is kept from here on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identity + " " + row.failing);
    if (!row.failing.empty()) stub::FailNext({row.failing, 1, row.lineage, row.message, ""});
    Mark();
    EXPECT_EQ(client->startAccessoryDfu(row.identity, row.mode), row.status);
    EXPECT_EQ(DfuCalls(), row.journal);
    Lines_ lines = row.registered ? Lines_{ClientLine("INFO", "initAccessoryDfu: done")} : Lines_{};
    lines.push_back(ClientLine("ERROR", "startAccessoryDfu: failed, " + What(row.lineage, row.message)));
    lines.push_back(ClientLine("INFO", "deinitAccessoryDfu: done"));
    EXPECT_EQ(LinesFromInfo(mark), Plus(lines, TranslationLines(row.lineage, row.message, row.serviceStatus, row.status)));
    // Only ph-0005's registration.
    EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
  }
}

// A second start for an accessory whose update runs, refused for any reason (its mode, a
// failed look-up, the service): the running update's registration is left as it was and
// follows that update to its end (also where the service reports an update only to the
// listeners of the controller that started it).
TEST_F(ClientDfuTest, ARefusedSecondStartLeavesTheRunningUpdateItsRegistration) {
  struct Row {
    std::string name;
    const char* mode;
    std::string failing;  // made to fail with TryAgain, if any
    int status;
    Lines_ journal;
  };
  const std::string busy = stub::Lineage("Busy");
  const Row rows[] = {
      {"unsupported mode", "accessory.dfumode.manual", "", 10, LookUpJournal("rc-0001")},
      {"empty mode", "", "", 10, LookUpJournal("rc-0001")},
      {"look-up failed", kManual, "IConnectivityController.getAccessoryByIdentity", 15,
       {"IConnectivityController.getAccessoryByIdentity(\"rc-0001\")"}},
      {"refused by the service", kForced, "", 6,
       Plus(LookUpJournal("rc-0001"), {"IRemoteDfuController2.startForcedDfu() @rc-0001"})},
      {"refused by the service", kManual, "", 6,
       Plus(LookUpJournal("rc-0001"), {"IRemoteDfuController.start() @rc-0001"})},
  };
  Initialize();
  const size_t registered = stub::GetCounters().subscriptions;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + " " + row.mode);
    ASSERT_EQ(client->startAccessoryDfu("rc-0001", kManual), 0);
    Idle();
    Mark();
    if (!row.failing.empty()) stub::FailNext({row.failing, 1, stub::Lineage("TryAgain"), "later", ""});
    EXPECT_EQ(client->startAccessoryDfu("rc-0001", row.mode), row.status);
    EXPECT_EQ(DfuCalls(), row.journal);
    EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitAccessoryDfu", mark), Lines_{});
    EXPECT_EQ(stub::GetCounters().subscriptions, registered + 1);
    Advance(2s);
    EXPECT_EQ(NewEvents(), Lines_{Dfu(kRemote, 1)});
    EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitAccessoryDfu", mark),
              Lines_{ClientLine("INFO", "deinitAccessoryDfu: done")});
    EXPECT_EQ(stub::GetCounters().subscriptions, registered);
  }
}

TEST_F(ClientDfuTest, DeinitializeDuringAnUpdateCancelsItsRegistration) {
  Initialize();
  ASSERT_EQ(client->startAccessoryDfu("rc-0001", kManual), 0);
  ASSERT_EQ(client->startAccessoryDfu("gp-0002", kForced), 0);
  Idle();
  Mark();
  ASSERT_EQ(client->deinitialize(), 0);
  // Error, association, connection, information and both updates.
  EXPECT_EQ(DfuCalls(), Lines_(6, "ISubscription.unsubscribe()"));
  EXPECT_EQ(stub::GetCounters().subscriptions, 0u);
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  Advance(2s);
  EXPECT_EQ(NewEvents(), Lines_{});
  // A new start asks for the remote controller again.
  Initialize();
  ASSERT_EQ(client->startAccessoryDfu("rc-0001", kManual), 0);
  EXPECT_EQ(DfuCalls().front(), "IConnectivityController.getRemoteControlController()");
  Advance(2s);
  EXPECT_EQ(NewEvents(), (Lines_{Dfu(kRemote, 3), Dfu(kRemote, 1)}));
}

TEST_F(ClientDfuTest, NotificationsOfTheServiceReachTheCallbackAndTheEndReleases) {
  struct Row {
    stub::Note note;
    int state;
    bool end;
  };
  const Row rows[] = {{stub::Note::kDfuStarted, 3, false},
                      {stub::Note::kDfuStarted, 3, false},
                      {stub::Note::kDfuFailed, 2, true},
                      {stub::Note::kDfuUpdated, 1, true}};
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    if (stub::GetCounters().subscriptions == 4u) {
      // Registered by a start that did not start anything.
      ASSERT_EQ(client->startAccessoryDfu("kb-0004", "none"), 10);
    }
    Mark();
    stub::Notification n;
    n.kind = row.note;
    n.identity = "kb-0004";
    Deliver(n);
    EXPECT_EQ(NewEvents(), Lines_{Dfu("kb-0004|USB Keyboard|accessory.protocol.USB|accessory.category.PERIPHERAL",
                                      row.state)});
    EXPECT_EQ(stub::GetCounters().subscriptions, row.end ? 4u : 5u);
  }
}

}  // namespace
}  // namespace client_test
