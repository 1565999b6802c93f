// Accessory autopair against the stand-in service: the set-up with monitoring, the pairings it
// reports, its states, the release on STOPPED and ABORTED, refusals and a client that is not
// initialised.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;

// Builds the journal a start writes after the controller and listener exist: a new settings
// builder, the converted protocol and category, the duration as the stub prints it, the build and
// the start. For example, ("BLUETOOTH", "ANY", "{60, 0}") gives the six calls of the first test's
// 60-second start.
Lines_ StartJournal(const std::string& protocol, const std::string& category, const std::string& duration) {
  return {"IAutoPairController.makeSettingsBuilder()",
          "IAutoPairSettingsBuilder.addProtocol(" + protocol + ")",
          "IAutoPairSettingsBuilder.addAccessoryCategory(" + category + ")",
          "IAutoPairSettingsBuilder.duration(" + duration + ")",
          "IAutoPairSettingsBuilder.build()",
          "IAutoPairController.start(settings)"};
}

// The three lines a final state writes, in this order: the state line, then the deinit, then the
// release line. `state` is the state's number as text, so STOPPED gives Released("2") and ABORTED
// gives Released("3").
Lines_ Released(const char* state) {
  return {ClientLine("INFO", std::string("onAccessoryAutopairStateChange: state:") + state),
          ClientLine("INFO", "deinitAccessoryAutopair: done"),
          ClientLine("INFO", "onAccessoryAutopairStateChange: autopair resource released")};
}

// The client's lines written by the operations themselves (not by notifications).
Lines_ OperationLines(size_t mark) {
  Lines_ lines;
  // The prefixes are read one after another, so the result is grouped by prefix and not by time.
  // The expected lists keep this order: the init lines, then handle, then the rest.
  for (const char* prefix : {"[QuorClientConnControl]init", "[QuorClientConnControl]handle",
                             "[QuorClientConnControl]startAccessoryAutopair", "[QuorClientConnControl]deinit",
                             "[QuorClientConnControl]getConnController", "[QuorClientConnControl]translate"}) {
    // The range-for keeps the returned vector alive for the loop, so each line can be moved out of
    // it. The DEBUG lines are dropped because those of startAccessoryAutopair are checked on their
    // own.
    for (std::string& line : LinesOf(prefix, mark)) {
      if (!line.starts_with("DEBUG")) lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Adds nothing to ClientFeatureTest; it only gives these tests their own suite name.
class ClientAutopairTest : public ClientFeatureTest {};

TEST_F(ClientAutopairTest, AStartRegistersOnceReportsThePairingsAndEndsWithTheDuration) {
  Initialize();
  EXPECT_EQ(client->startAccessoryAutopair("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 60), 0);
  // The controller and its listener show up once, before the settings calls, and Plus appends the
  // start journal after them.
  EXPECT_EQ(ControllerCalls(),
            Plus({"IConnectivityController.getAutoPairController()", "IAutoPairController.addListener(listener)"},
                 StartJournal("BLUETOOTH", "ANY", "{60, 0}")));
  EXPECT_EQ(OperationLines(mark), (Lines_{ClientLine("INFO", "initAccessoryAssociation: done"),
                                          ClientLine("INFO", "initAccessoryConnection: done"),
                                          ClientLine("INFO", "initAccessoryAutopair: done"),
                                          ClientLine("INFO", "handleAccessoryAutopair: done")}));
  // The first DEBUG line echoes the arguments as given and the second shows them converted.
  // "accessory.protocol.BLUETOOTH" becomes "BLUETOOTH", which matches the addProtocol argument in
  // StartJournal.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]startAccessoryAutopair:", mark),
            (Lines_{ClientLine("DEBUG", "startAccessoryAutopair: protocol:accessory.protocol.BLUETOOTH "
                                        "category:accessory.category.ANY duration:60 seconds"),
                    ClientLine("DEBUG", "startAccessoryAutopair: converted protocol:BLUETOOTH converted "
                                        "category:ANY duration:60 seconds")}));
  // Notifications come on the service's thread, so Idle lets them land before NewEvents reads
  // them.
  Idle();
  // The one target of the fixture, paired, and its association followed by monitoring.
  EXPECT_EQ(NewEvents(), (Lines_{"onAccessoryAutopairStateChange(1)",
                                 std::string("onAccessoryPairingStateChange(") + kToy + ", 3)",
                                 std::string("onAccessoryPairingStateChange(") + kToy + ", 1)",
                                 std::string("onAccessoryAutopair(") + kToy + ")"}));
  EXPECT_EQ(LinesOf("[QuorClientAutoPairListener]", mark),
            (Lines_{"DEBUG\t[QuorClientAutoPairListener]onStateChanged: state:STARTED",
                    "DEBUG\t[QuorClientAutoPairListener]onAutoPaired: accessory identity:toy-0006, name:Bear; Toy:1"}));
  // Five subscriptions: the four that initialize registers (error, association state, connection
  // state, accessory information) plus the autopair listener.
  EXPECT_EQ(stub::GetCounters().subscriptions, 5u);

  Mark();
  // Moving the test clock past the 60-second duration ends the run with STOPPED (2). That frees
  // the autopair listener's subscription and leaves the count at 4.
  Advance(60s);
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryAutopairStateChange(2)"});
  EXPECT_EQ(LinesFromInfo(mark), Released("2"));
  EXPECT_EQ(ControllerCalls(), Lines_{"ISubscription.unsubscribe()"});
  // Monitoring stays.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);

  Mark();
  // After the release, a cancel still returns 0 but calls nothing on the service. It only logs
  // that no autopair is running.
  EXPECT_EQ(client->cancelAccessoryAutopair("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(stub::Journal(), Lines_{});
  EXPECT_EQ(Lines(mark), (Lines_{ClientLine("DEBUG", "cancelAccessoryAutopair: protocol:accessory.protocol.BLUETOOTH"),
                                 ClientLine("WARNING", "cancelAccessoryAutopair: autopairing not running")}));
}

TEST_F(ClientAutopairTest, ASecondStartIsRefusedByTheServiceAndCancelStopsTheFirst) {
  const std::string busy = stub::Lineage("Busy");
  Initialize();
  ASSERT_EQ(client->startAccessoryAutopair("accessory.protocol.USB", "accessory.category.PERIPHERAL", 30), 0);
  Idle();
  Mark();
  // The first run is still going, so the stub refuses with Busy, which the client turns into 6.
  EXPECT_EQ(client->startAccessoryAutopair("accessory.protocol.BLUETOOTH", "accessory.category.TOY", 30), 6);
  // One listener, one subscription: only the new settings and the start.
  EXPECT_EQ(ControllerCalls(), StartJournal("BLUETOOTH", "TOY", "{30, 0}"));
  // The failure line sits between the init lines and the translation lines. The handle step logs
  // it, not startAccessoryAutopair.
  EXPECT_EQ(LinesFromInfo(mark),
            Plus({ClientLine("INFO", "initAccessoryAssociation: done"), ClientLine("INFO", "initAccessoryConnection: done"),
                  ClientLine("INFO", "initAccessoryAutopair: done"),
                  ClientLine("ERROR", "handleAccessoryAutopair: failed, " + What(busy, "autopair already running"))},
                 TranslationLines(busy, "autopair already running", 6, 6)));
  // Still five subscriptions: the refused start leaves the first run's registration in place.
  EXPECT_EQ(stub::GetCounters().subscriptions, 5u);

  Mark();
  // The cancel carries the first run's protocol (USB). The stop is called right away, and the
  // unsubscribe follows once Idle lets the STOPPED notification through.
  EXPECT_EQ(client->cancelAccessoryAutopair("accessory.protocol.USB"), 0);
  Idle();
  // The stop, then the release on the service's thread.
  EXPECT_EQ(ControllerCalls(), (Lines_{"IAutoPairController.stop()", "ISubscription.unsubscribe()"}));
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryAutopairStateChange(2)"});
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  EXPECT_FALSE(stub::AutoPairRunning());
}

TEST_F(ClientAutopairTest, EachServiceStateReachesTheCallbackAndTheFinalOnesRelease) {
  // `state` is the text the stub delivers, `number` is what the callback gets, and `final` says
  // whether that state releases the run. Unknown texts, including the lowercase "started" and the
  // empty one, map to 0.
  struct Row {
    std::string state;
    int number;
    bool final;
  };
  const Row rows[] = {
      {"STARTED", 1, false}, {"PAIRED", 4, false}, {"UNKNOWN", 0, false}, {"started", 0, false},
      {"", 0, false},        {"ABORTED", 3, true}, {"STOPPED", 2, true},
  };
  Initialize();
  bool registered = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // A final row frees the registration, so the next row starts a new run first. The order
    // ABORTED then STOPPED therefore starts twice in total, once at the beginning and once after
    // ABORTED.
    if (!registered) {
      ASSERT_EQ(client->startAccessoryAutopair("accessory.protocol.USB", "accessory.category.ANY", 600), 0);
      Idle();
      registered = true;
    }
    Mark();
    stub::Notification n;
    n.kind = stub::Note::kAutoPairState;
    n.text = row.state;
    Deliver(n);
    EXPECT_EQ(NewEvents(), Lines_{"onAccessoryAutopairStateChange(" + std::to_string(row.number) + ")"});
    Lines_ expected =
        row.final ? Released(std::to_string(row.number).c_str())
                  : Lines_{ClientLine("INFO", "onAccessoryAutopairStateChange: state:" + std::to_string(row.number))};
    // A state that maps to 0 also gets an ERROR line from the listener, after the client's INFO
    // line, naming the text it did not know.
    if (row.number == 0) {
      expected.push_back("ERROR\t[QuorClientAutoPairListener]onStateChanged: unknown state " + row.state);
    }
    EXPECT_EQ(LinesFromInfo(mark), expected);
    EXPECT_EQ(stub::GetCounters().subscriptions, row.final ? 4u : 5u);
    registered = !row.final;
  }
}

TEST_F(ClientAutopairTest, TheListenerWithoutClientOrAccessoryForwardsNothing) {
  Initialize();
  const auto accessory = ServiceAccessory("toy-0006");
  // The listener is made with no client delegate. Until refreshDelegate, every callback only logs
  // "invalid client callback" and forwards nothing.
  const auto listener = quban::makeListener<quban::QuorClientAutoPairListener>();
  Mark();
  listener->onStateChanged(nullptr, cc::AutoPairState::STOPPED);
  listener->onAutoPaired(nullptr, accessory);
  client->refreshDelegate(listener);
  // With a delegate in place, a null accessory is caught next and logged as "accessory is null"
  // instead of being forwarded.
  listener->onAutoPaired(nullptr, nullptr);
  EXPECT_EQ(LinesFromInfo(mark), (Lines_{"ERROR\t[QuorClientAutoPairListener]onStateChanged: invalid client callback",
                                         "ERROR\t[QuorClientAutoPairListener]onAutoPaired: invalid client callback",
                                         "ERROR\t[QuorClientAutoPairListener]onAutoPaired: accessory is null"}));
  EXPECT_EQ(NewEvents(), Lines_{});
  // The same listener now forwards a real accessory to the client's callback.
  listener->onAutoPaired(nullptr, accessory);
  EXPECT_EQ(NewEvents(), Lines_{std::string("onAccessoryAutopair(") + kToy + ")"});
}

TEST_F(ClientAutopairTest, AFailedSetUpReleasesWhatItMade) {
  const std::string tryAgain = stub::Lineage("TryAgain");
  struct Row {
    std::string method;
    // `journal` is the set of controller calls up to and including the one that fails.
    Lines_ journal;
  };
  const Row rows[] = {
      {"IConnectivityController.getAutoPairController", {"IConnectivityController.getAutoPairController()"}},
      {"IAutoPairController.addListener",
       {"IConnectivityController.getAutoPairController()", "IAutoPairController.addListener(listener)"}},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    // Only the next call to row.method fails, with TryAgain, so each row fails at a different step
    // of the set-up.
    stub::FailNext({row.method, 1, tryAgain, "busy elsewhere", ""});
    Mark();
    // TryAgain turns into 15. The deinit line after the failure shows the partial set-up being
    // released before the start returns.
    EXPECT_EQ(client->startAccessoryAutopair("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 10), 15);
    EXPECT_EQ(ControllerCalls(), row.journal);
    EXPECT_EQ(LinesFromInfo(mark),
              Plus({ClientLine("INFO", "initAccessoryAssociation: done"),
                    ClientLine("INFO", "initAccessoryConnection: done"),
                    ClientLine("ERROR", "startAccessoryAutopair: failed, " + What(tryAgain, "busy elsewhere")),
                    ClientLine("INFO", "deinitAccessoryAutopair: done")},
                   TranslationLines(tryAgain, "busy elsewhere", 15, 15)));
    // Released: a cancel finds nothing running.
    EXPECT_EQ(client->cancelAccessoryAutopair("accessory.protocol.BLUETOOTH"), 0);
  }
  // After both rows only initialize's four subscriptions are left, so neither failed set-up left a
  // listener behind.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientAutopairTest, AStartWithoutAnInitialisedClientFailsWithOne) {
  // Both a client that was never initialised and one that was initialised and then deinitialised
  // fail with 1, without calling the service.
  for (bool initialisedBefore : {false, true}) {
    SCOPED_TRACE(initialisedBefore);
    if (initialisedBefore) {
      ASSERT_EQ(client->initialize(&callback), 0);
      ASSERT_EQ(client->deinitialize(), 0);
    }
    Mark();
    EXPECT_EQ(client->startAccessoryAutopair("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 10), 1);
    EXPECT_EQ(stub::Journal(), Lines_{});
    EXPECT_EQ(LinesFromInfo(mark),
              UninitialisedLines("getConnController", "connectivity controller not initialized",
                                 "startAccessoryAutopair: failed, ", {ClientLine("INFO", "deinitAccessoryAutopair: done")}));
  }
}

}  // namespace
}  // namespace client_test
