// The client's connection to the service: initialize, deinitialize, the destructor, the error
// listener and the monitoring set-up and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_expected_lines.h"
#include "client_service_fixture.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;

// Adjacent string literals join, so CC "Busy," CC "ConnectivityError" is one lineage string naming
// the error class and then its base.
#define CC "com.tarsil.vantor.connectivity_controller."

// The seven service calls initialize makes, in order. The error listener comes before monitoring,
// and the association controller is fetched between the association-state and connection-state
// listeners.
const Lines_ kConnectJournal = {
    "IConnectivityManager.getConnectivityController()",
    "IConnectivityController.addErrorListener(listener)",
    "IConnectivityController.getMonitor()",
    "IMonitor.addAssociationStateListener(listener)",
    "IConnectivityController.getAssociationController()",
    "IMonitor.addConnectionStateListener(listener)",
    "IMonitor.addAccessoryInformationListener(listener)",
};

// Deinitialize writes these three lines every time, even when there is nothing to release, as the
// tests with a never-initialised client show.
const Lines_ kDeinitializeLines = {
    "INFO\t[QuorClientConnControl]deinitAccessoryAssociation: done",
    "INFO\t[QuorClientConnControl]deinitAccessoryConnection: done",
    "INFO\t[QuorClientConnControl]deinitialize: done",
};

class ClientConnectionTest : public ClientServiceTest {
 protected:
  // Replaces the fixture's scenario with one that uses the test clock and the given component.
  // Callers put TestScenario() back afterwards.
  static void InstallComponent(stub::Component component) {
    stub::Scenario s;
    s.testClock = true;
    s.component = component;
    stub::Install(s);
  }
};

TEST_F(ClientConnectionTest, InitializeConnectsRegistersTheErrorListenerAndStartsMonitoring) {
  // Forget comes before each phase, so the journal and the log lines compared afterwards begin at
  // that call.
  Forget();
  EXPECT_EQ(client->initialize(&callback), 0);
  EXPECT_EQ(stub::Journal(), kConnectJournal);
  EXPECT_EQ(Lines(mark), (Lines_{ClientLine("INFO", "initAccessoryAssociation: done"),
                                 ClientLine("INFO", "initAccessoryConnection: done"),
                                 ClientLine("INFO", "initialize: done")}));
  // The error, association-state, connection-state and accessory-information registrations.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  // Four listener references go with the four subscriptions. After deinitialize, both counts and
  // every other counter are back to zero.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 4u);

  Forget();
  EXPECT_EQ(client->deinitialize(), 0);
  EXPECT_EQ(stub::Journal(), Lines_(4, "ISubscription.unsubscribe()"));
  EXPECT_EQ(Lines(mark), kDeinitializeLines);
  EXPECT_EQ(stub::GetCounters(), stub::Counters{}) << "the client holds nothing of the service";
}

// Each step of the sequence failing with each error class: the translated status, the
// failure line, the tear-down, and nothing held or registered afterwards.
TEST_F(ClientConnectionTest, InitializeFailingAtEachStepGivesTheTranslatedStatusAndLeavesNothing) {
  struct Step {
    std::string method;
    std::string connectivityLine;  // the failure line of a service error
    std::string baseLine;          // of another framework error
    Lines_ before;                 // lines of the steps that succeeded
  };
  const Lines_ none;
  const Lines_ association = {ClientLine("INFO", "initAccessoryAssociation: done")};
  // The two failure lines differ only for addErrorListener: a service error gives "failed " while
  // a framework error gives "failed, ". The last two steps come after initAccessoryAssociation has
  // finished, so its done line comes first.
  const Step steps[] = {
      {"IConnectivityManager.getConnectivityController", "initialize: Get connectivity controller failed ",
       "initialize: Get connectivity controller failed ", none},
      {"IConnectivityController.addErrorListener", "initialize: Add error listener failed ",
       "initialize: Add error listener failed, ", none},
      {"IConnectivityController.getMonitor", "initialize: Init accessory monitoring failed, ",
       "initialize: Init accessory monitoring failed, ", none},
      {"IMonitor.addAssociationStateListener", "initialize: Init accessory monitoring failed, ",
       "initialize: Init accessory monitoring failed, ", none},
      {"IConnectivityController.getAssociationController", "initialize: Init accessory monitoring failed, ",
       "initialize: Init accessory monitoring failed, ", none},
      {"IMonitor.addConnectionStateListener", "initialize: Init accessory monitoring failed, ",
       "initialize: Init accessory monitoring failed, ", association},
      {"IMonitor.addAccessoryInformationListener", "initialize: Init accessory monitoring failed, ",
       "initialize: Init accessory monitoring failed, ", association},
  };
  // `serviceStatus` is what the translation reports for a service error (0 for a framework error),
  // and `status` is what initialize returns. For example, Busy gives 6 and 6, while TimeoutError
  // gives 0 and 2.
  struct Error {
    std::string lineage;
    int serviceStatus;  // 0: a framework error
    int status;
  };
  const Error errors[] = {
      {CC "ConnectivityError", 1, 1},
      {CC "Busy," CC "ConnectivityError", 6, 6},
      {CC "Fail," CC "ConnectivityError", 1, 1},
      {CC "NotFound," CC "ConnectivityError", 9, 9},
      {CC "OutOfResources," CC "ConnectivityError", 8, 8},
      {CC "ServerDisconnected," CC "ConnectivityError", 12, 12},
      {CC "TryAgain," CC "ConnectivityError", 15, 15},
      {"com.tarsil.ozmi.TimeoutError", 0, 2},
      {"com.tarsil.ozmi.SecurityError", 0, 11},
  };
  // 7 steps times 9 errors gives 63 failing initializes, each checked for its status, its lines
  // and a clean tear-down.
  for (const Step& step : steps) {
    for (const Error& error : errors) {
      SCOPED_TRACE(step.method + " " + error.lineage);
      stub::FailNext({step.method, 1, error.lineage, "refused", ""});
      Forget();
      EXPECT_EQ(client->initialize(&callback), error.status);
      Lines_ expected = step.before;
      // A zero serviceStatus picks the framework line. For example, addErrorListener with
      // TimeoutError gives "initialize: Add error listener failed, [com.tarsil.ozmi.TimeoutError]:
      // refused".
      expected.push_back(ClientLine("ERROR", (error.serviceStatus != 0 ? step.connectivityLine : step.baseLine) +
                                                 "[" + error.lineage + "]: refused"));
      // The tear-down's three lines come after the failure line and before the translation lines,
      // so the client releases before it translates the error.
      expected.insert(expected.end(), kDeinitializeLines.begin(), kDeinitializeLines.end());
      const Lines_ translation = TranslationLines(error.lineage, "refused", error.serviceStatus, error.status);
      expected.insert(expected.end(), translation.begin(), translation.end());
      EXPECT_EQ(Lines(mark), expected);
      // The stub's own threads must finish first, or the counters could still show a release in
      // progress.
      EXPECT_TRUE(stub::WaitIdle());
      EXPECT_EQ(stub::GetCounters(), stub::Counters{}) << "held or registered after the failure";

      // The failed initialize tore down already: a deinitialize cancels nothing.
      Forget();
      // The failed initialize already tore everything down, so this deinitialize makes no service
      // calls and writes only its three lines.
      EXPECT_EQ(client->deinitialize(), 0);
      EXPECT_EQ(stub::Journal(), Lines_{});
      EXPECT_EQ(Lines(mark), kDeinitializeLines);
    }
  }
  // The client still connects afterwards.
  EXPECT_EQ(client->initialize(&callback), 0);
}

TEST_F(ClientConnectionTest, InitializeWithoutAServiceOrWithAbnormalAnswersGivesFailure) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string line;
  };
  // In each case initialize returns 1. The message names the missing component or interface, or
  // the method that returned null.
  const Case cases[] = {
      {"no component", [] { InstallComponent(stub::Component::kNone); },
       "initialize: Get connectivity controller failed [com.tarsil.ozmi.NoSuchComponentError]: no such "
       "component: /com.tarsil.vantor.connectivity_controller"},
      {"no manager interface", [] { InstallComponent(stub::Component::kWithoutManager); },
       "initialize: Get connectivity controller failed [com.tarsil.ozmi.NoSuchInterfaceError]: no such "
       "interface: com.tarsil.vantor.connectivity_controller.IConnectivityManager"},
      {"no controller",
       [] { stub::AnswerAbnormally({"IConnectivityManager.getConnectivityController", stub::Abnormal::kNullResult, 1, ""}); },
       "initialize: Get connectivity controller failed [com.tarsil.ozmi.AbiBreakError]: "
       "com.tarsil.vantor.connectivity_controller.IConnectivityManager.getConnectivityController returned null"},
      {"no monitor",
       [] { stub::AnswerAbnormally({"IConnectivityController.getMonitor", stub::Abnormal::kNullResult, 1, ""}); },
       "initialize: Init accessory monitoring failed, [com.tarsil.ozmi.AbiBreakError]: "
       "com.tarsil.vantor.connectivity_controller.IConnectivityController.getMonitor returned null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    Forget();
    EXPECT_EQ(client->initialize(&callback), 1);
    const Lines_ lines = LinesFromInfo(mark);
    // Five lines: the failure line, the three deinitialize lines and one translateBaseError line.
    // Only the start and end of that last line are fixed here.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], ClientLine("ERROR", c.line));
    EXPECT_EQ(Lines_(lines.begin() + 1, lines.begin() + 4), kDeinitializeLines);
    EXPECT_TRUE(lines[4].starts_with(ClientLine("ERROR", "translateBaseError: Base exception caught, "))) << lines[4];
    EXPECT_TRUE(lines[4].ends_with(" return status:1")) << lines[4];
    EXPECT_TRUE(stub::WaitIdle());
    EXPECT_EQ(stub::GetCounters(), stub::Counters{});
    // Each case put in its own scenario, so the default is restored before the next case.
    stub::Install(TestScenario());
  }
}

// A second initialize first unsubscribes the four old registrations and then connects again. The
// counts stay at four, not eight.
TEST_F(ClientConnectionTest, InitializeOnAnInitialisedClientTearsTheOldConnectionDownFirst) {
  Initialize();
  RecordingCallback second;
  EXPECT_EQ(client->initialize(&second), 0);
  Lines_ expected(4, "ISubscription.unsubscribe()");
  expected.insert(expected.end(), kConnectJournal.begin(), kConnectJournal.end());
  EXPECT_EQ(stub::Journal(), expected);
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  EXPECT_EQ(stub::GetCounters().listenerReferences, 4u);

  // Only the second callback gets the pairing; the first one was dropped with the old connection.
  // PAIRED reaches the callback as state 1.
  Deliver(Association("rc-0001", "PAIRED"));
  EXPECT_EQ(callback.Texts(), Lines_{});
  EXPECT_EQ(second.Texts(), Lines_{"onAccessoryPairingStateChange(rc-0001|Living Room Remote|"
                                   "accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER, 1)"});
}

TEST_F(ClientConnectionTest, DeinitializeOnANeverInitialisedClientOnlyLogsItsSteps) {
  Forget();
  EXPECT_EQ(client->deinitialize(), 0);
  EXPECT_EQ(client->deinitialize(), 0);
  // Deinitializing twice with nothing to release writes the three lines twice and calls nothing on
  // the service.
  Lines_ twice = kDeinitializeLines;
  twice.insert(twice.end(), kDeinitializeLines.begin(), kDeinitializeLines.end());
  EXPECT_EQ(Lines(mark), twice);
  EXPECT_EQ(stub::Journal(), Lines_{});
}

TEST_F(ClientConnectionTest, AnUnsubscribeThatFailsInTheTearDownIsLoggedAndTheRestStillRuns) {
  Initialize();
  // Only the first unsubscribe fails, and that is the association listener's. The other three
  // still run, so all four show up in the journal.
  stub::FailNext({"ISubscription.unsubscribe", 1, stub::Lineage("Busy"), "later", ""});
  EXPECT_EQ(client->deinitialize(), 0);
  EXPECT_EQ(stub::Journal(), Lines_(4, "ISubscription.unsubscribe()"));
  EXPECT_EQ(LinesFromInfo(mark),
            (Lines_{ClientLine("ERROR", "deinitAccessoryAssociation: unsubscribe failed, [" CC "Busy," CC
                                        "ConnectivityError]: later"),
                    kDeinitializeLines[0], kDeinitializeLines[1], kDeinitializeLines[2]}));
  // The association listener stays registered with the service, but reaches no client.
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
  Forget();
  Deliver(Association("rc-0001", "PAIRED"));
  EXPECT_EQ(Lines(mark), Lines_{"DEBUG\t[QuorClientAssociationStateListener]onStateChanged: client not "
                                "initialized, notification dropped"});
  EXPECT_EQ(callback.Texts(), Lines_{});
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
  stub::Install(TestScenario());
}

TEST_F(ClientConnectionTest, TheDestructorDeinitialisesAndLetsNoErrorOut) {
  Initialize();
  // All four unsubscribes fail with ServerDisconnected, and the destructor must still return
  // without throwing.
  stub::FailNext({"ISubscription.unsubscribe", 4, stub::Lineage("ServerDisconnected"), "gone", ""});
  EXPECT_NO_THROW(client.reset());
  EXPECT_EQ(stub::Journal(), Lines_(4, "ISubscription.unsubscribe()"));
  // Only deinitialize's own lines are picked here: a single error line for the failed
  // unsubscribes, then its done line.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitialize:", mark),
            (Lines_{ClientLine("ERROR", "deinitialize: unsubscribe failed, [" CC "ServerDisconnected," CC
                                        "ConnectivityError]: gone"),
                    kDeinitializeLines[2]}));
  // What the service still has registered reaches nothing: the client is gone.
  Forget();
  Deliver(Connection("kb-0004", "CONNECTED"));
  Deliver(Association("kb-0004", "PAIRED"));
  EXPECT_EQ(Lines(mark), (Lines_{"DEBUG\t[QuorClientConnectionStateListener]onStateChanged: client not "
                                 "initialized, notification dropped",
                                 "DEBUG\t[QuorClientAssociationStateListener]onStateChanged: client not "
                                 "initialized, notification dropped"}));
  EXPECT_EQ(callback.Texts(), Lines_{});
  stub::Install(TestScenario());
}

TEST_F(ClientConnectionTest, ACriticalErrorIsLoggedAndChangesNothing) {
  Initialize();
  stub::Notification critical;
  // A notification of the critical-error kind, with no other fields set.
  critical.kind = stub::Note::kCriticalError;
  Deliver(critical);
  EXPECT_EQ(Lines(mark), Lines_{"ERROR\t[QuorClientConnControllerErrorListener]onCriticalError: Critical error occurred"});
  EXPECT_EQ(stub::Journal(), Lines_{});
  EXPECT_EQ(callback.Texts(), Lines_{});
  // After a critical error the client only logs: it calls nothing, reports nothing to the callback
  // and keeps its four subscriptions.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientConnectionTest, MonitoringNeedsTheConnectionBeforeInitializeAndAfterDeinitialize) {
  // Round 0 runs before any initialize and round 1 after a deinitialize. Both must throw
  // NullPointerError and log without touching the service.
  for (int round = 0; round < 2; ++round) {
    Forget();
    EXPECT_THROW(client->deinitAccessoryPairing(), ozmi::errors::NullPointerError<void>);
    EXPECT_THROW(client->initAccessoryAssociation(), ozmi::errors::NullPointerError<void>);
    EXPECT_THROW(client->getAssociationController(), ozmi::errors::NullPointerError<void>);
    EXPECT_EQ(Lines(mark), (Lines_{ClientLine("ERROR", "getConnController: connectivity controller not initialized"),
                                   ClientLine("ERROR", "getConnController: connectivity controller not initialized"),
                                   ClientLine("ERROR", "getAssociationController: association controller not initialized")}));
    EXPECT_EQ(stub::Journal(), Lines_{});
    Initialize();
    client->deinitialize();
  }
}

TEST_F(ClientConnectionTest, MonitoringSetUpMakesOnlyWhatIsMissing) {
  Initialize();
  // With everything already made, both set-up calls make no service calls and only log done.
  client->initAccessoryAssociation();
  client->initAccessoryConnection();
  EXPECT_EQ(stub::Journal(), Lines_{});
  EXPECT_EQ(Lines(mark), (Lines_{ClientLine("INFO", "initAccessoryAssociation: done"),
                                 ClientLine("INFO", "initAccessoryConnection: done")}));

  Forget();
  // Dropping the association also drops its controller, which is why the getter right after it
  // throws.
  client->deinitAccessoryAssociation();
  EXPECT_THROW(client->getAssociationController(), ozmi::errors::NullPointerError<void>);
  client->deinitAccessoryConnection();
  // The second deinitAccessoryConnection has nothing left to release. Three unsubscribes in total
  // come from the association-state, connection-state and accessory-information listeners.
  client->deinitAccessoryConnection();
  EXPECT_EQ(stub::Journal(), Lines_(3, "ISubscription.unsubscribe()"));
  EXPECT_EQ(Lines(mark), (Lines_{ClientLine("INFO", "deinitAccessoryAssociation: done"),
                                 ClientLine("ERROR", "getAssociationController: association controller not initialized"),
                                 ClientLine("INFO", "deinitAccessoryConnection: done"),
                                 ClientLine("INFO", "deinitAccessoryConnection: done")}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u) << "the error listener's";

  // The monitor stays; the rest is made again.
  Forget();
  // The monitor was kept, so getMonitor is not called again. Only the three listeners and the
  // association controller are made again.
  client->initAccessoryAssociation();
  client->initAccessoryConnection();
  EXPECT_EQ(stub::Journal(), (Lines_{"IMonitor.addAssociationStateListener(listener)",
                                     "IConnectivityController.getAssociationController()",
                                     "IMonitor.addConnectionStateListener(listener)",
                                     "IMonitor.addAccessoryInformationListener(listener)"}));
  EXPECT_TRUE(client->getAssociationController());
}

}  // namespace
}  // namespace client_test
