// Connecting and disconnecting accessories by identity, against the stand-in service: the
// statuses, the lines, what is asked of the service, and the connection-state listener's
// use of the state information.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "client_expected_lines.h"
#include "client_service_fixture.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;

// Accessory descriptions as the callback text embeds them: identity, name, protocol and category,
// separated by bars.
constexpr char kStick[] = "usb-gc-0008|Arcade Stick|accessory.protocol.USB|accessory.category.GAME_CONTROLLER";
constexpr char kKeyboard[] = "kb-0004|USB Keyboard|accessory.protocol.USB|accessory.category.PERIPHERAL";

// The lines of the operations and of what they run, without the notifications' lines.
Lines_ OperationLines(size_t mark) {
  Lines_ lines;
  // Notification lines are dropped because their place among the operation's own lines depends on
  // when deliveries run.
  for (std::string& line : Lines(mark)) {
    const bool notification = line.find("]onAccessory") != std::string::npos ||
                              line.find("]parseAccessoryBasicInfo") != std::string::npos ||
                              line.find("[QuorClientConnectionStateListener]") != std::string::npos;
    if (!notification) lines.push_back(std::move(line));
  }
  return lines;
}

// Concatenates the line lists in the order given.
Lines_ Joined(std::initializer_list<Lines_> parts) {
  Lines_ all;
  for (const Lines_& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The two monitoring registrations a connect makes again, in this order, after they have been
// released.
const Lines_ kReconnectJournal = {
    "IMonitor.addConnectionStateListener(listener)",
    "IMonitor.addAccessoryInformationListener(listener)",
};

class ClientAccessoryConnectionTest : public ClientServiceTest {
 protected:
  // The named method fails with the error's lineage and the text "refused". When an identity is
  // given, it aims the failure at that accessory's object.
  static void Fail(const std::string& method, const std::string& error, const std::string& identity = "") {
    stub::FailNext({method, 1, stub::Lineage(error), "refused", identity});
  }
};

// A connect lists the associated accessories, finds the identity, then asks for a connection
// controller and connects through it. The state changes arrive afterwards.
TEST_F(ClientAccessoryConnectionTest, ConnectingAnAssociatedAccessory) {
  Initialize();
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 0);
  EXPECT_EQ(ControllerCalls(), (Lines_{"IConnectivityController.getAssociatedAccessories(null)",
                                       "IConnectivityController.getConnectionController()",
                                       "IConnectionController.connect(usb-gc-0008)"}));
  EXPECT_EQ(OperationLines(mark), (Lines_{ClientLine("DEBUG", "connectAccessory: identity:usb-gc-0008"),
                                          ClientLine("INFO", "initAccessoryConnection: done"),
                                          ClientLine("INFO", "handleAccessoryConnection: done")}));
  // State notifications come after the call returns, so the test waits before it reads the
  // callback.
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(callback.Texts(), (Lines_{std::string("onAccessoryConnectionStateChange(") + kStick + ", 3, 0)",
                                      std::string("onAccessoryConnectionStateChange(") + kStick + ", 1, 0)"}));

  // Connected now: the service is not asked again.
  Forget();
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 0);
  // The accessory found reports itself connected, so only the list is asked for.
  EXPECT_EQ(ControllerCalls(), Lines_{"IConnectivityController.getAssociatedAccessories(null)"});
  EXPECT_EQ(OperationLines(mark),
            (Lines_{ClientLine("DEBUG", "connectAccessory: identity:usb-gc-0008"),
                    ClientLine("INFO", "initAccessoryConnection: done"),
                    ClientLine("INFO", "connectAccessory: Accessory:usb-gc-0008 already connected")}));
}

// A disconnect lists the connected accessories and, unlike a connect, logs no monitoring set-up.
TEST_F(ClientAccessoryConnectionTest, DisconnectingAConnectedAccessory) {
  Initialize();
  EXPECT_EQ(client->disconnectAccessory("kb-0004"), 0);
  EXPECT_EQ(ControllerCalls(), (Lines_{"IConnectivityController.getConnectedAccessories(null)",
                                       "IConnectivityController.getConnectionController()",
                                       "IConnectionController.disconnect(kb-0004)"}));
  EXPECT_EQ(OperationLines(mark), (Lines_{ClientLine("DEBUG", "disconnectAccessory: identity:kb-0004"),
                                          ClientLine("INFO", "handleAccessoryConnection: done")}));
  ASSERT_TRUE(stub::WaitIdle());
  // The final state change carries reason 2.
  EXPECT_EQ(callback.Texts(), (Lines_{std::string("onAccessoryConnectionStateChange(") + kKeyboard + ", 4, 0)",
                                      std::string("onAccessoryConnectionStateChange(") + kKeyboard + ", 2, 2)"}));
  // A disconnection releases nothing: the error, association, connection and information
  // registrations stay.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);

  // Associated but not connected any more.
  Forget();
  // After the disconnect the keyboard is no longer in the connected list, so this returns 0 with
  // an INFO line.
  EXPECT_EQ(client->disconnectAccessory("kb-0004"), 0);
  EXPECT_EQ(ControllerCalls(), Lines_{"IConnectivityController.getConnectedAccessories(null)"});
  EXPECT_EQ(OperationLines(mark), (Lines_{ClientLine("DEBUG", "disconnectAccessory: identity:kb-0004"),
                                          ClientLine("INFO", "disconnectAccessory: Accessory:kb-0004 not connected")}));
}

// Identities are compared exactly: case, surrounding spaces and prefixes never match. A connect to
// an unmatched identity fails with 9, while a disconnect of one returns 0.
TEST_F(ClientAccessoryConnectionTest, IdentitiesMatchExactly) {
  struct Row {
    std::string identity;
    bool connect;
    int status;
    std::string line;
  };
  const Row rows[] = {
      // The fixture's associated accessories: rc-0001, kb-0004, usb-gc-0008; connected: rc-0001, kb-0004.
      {"USB-GC-0008", true, 9, ClientLine("ERROR", "connectAccessory: Accessory:USB-GC-0008 not associated")},
      {"usb-gc-0008 ", true, 9, ClientLine("ERROR", "connectAccessory: Accessory:usb-gc-0008  not associated")},
      {" usb-gc-0008", true, 9, ClientLine("ERROR", "connectAccessory: Accessory: usb-gc-0008 not associated")},
      {"usb-gc-000", true, 9, ClientLine("ERROR", "connectAccessory: Accessory:usb-gc-000 not associated")},
      {"gp-0002", true, 9, ClientLine("ERROR", "connectAccessory: Accessory:gp-0002 not associated")},
      {"", true, 9, ClientLine("ERROR", "connectAccessory: Accessory: not associated")},
      {"KB-0004", false, 0, ClientLine("INFO", "disconnectAccessory: Accessory:KB-0004 not connected")},
      {"kb-0004 ", false, 0, ClientLine("INFO", "disconnectAccessory: Accessory:kb-0004  not connected")},
      {"usb-gc-0008", false, 0, ClientLine("INFO", "disconnectAccessory: Accessory:usb-gc-0008 not connected")},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identity);
    // Each row starts from a cleared journal and mark, so it sees only its own call.
    Forget();
    EXPECT_EQ(row.connect ? client->connectAccessory(row.identity) : client->disconnectAccessory(row.identity),
              row.status);
    // LinesFromInfo leaves out the DEBUG entry line. A connect always logs its monitoring set-up
    // before its result.
    EXPECT_EQ(LinesFromInfo(mark), row.connect ? (Lines_{ClientLine("INFO", "initAccessoryConnection: done"), row.line})
                                               : Lines_{row.line});
    // Only the list call is made, because no accessory matched.
    EXPECT_EQ(ControllerCalls(), Lines_{row.connect ? "IConnectivityController.getAssociatedAccessories(null)"
                                                    : "IConnectivityController.getConnectedAccessories(null)"});
  }
}

// An empty list gives 9 with its own line, not the not-associated or not-connected line.
TEST_F(ClientAccessoryConnectionTest, EmptyListsAreNotFound) {
  Initialize();
  UnassociateAll();
  EXPECT_EQ(client->connectAccessory("rc-0001"), 9);
  EXPECT_EQ(LinesFromInfo(mark), (Lines_{ClientLine("INFO", "initAccessoryConnection: done"),
                                         ClientLine("ERROR", "connectAccessory: No associated accessories found")}));
  // Each accessory is copied, marked disconnected and put back, so the connected list ends up
  // empty.
  for (stub::Accessory a : stub::Accessories()) {
    a.connected = false;
    stub::PutAccessory(a);
  }
  Forget();
  EXPECT_EQ(client->disconnectAccessory("rc-0001"), 9);
  EXPECT_EQ(LinesFromInfo(mark), Lines_{ClientLine("ERROR", "disconnectAccessory: No connected accessories found")});
}

// Status 1 and no service call at all. The connect still releases monitoring, which the disconnect
// does not.
TEST_F(ClientAccessoryConnectionTest, BeforeInitializeBothFail) {
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 1);
  EXPECT_EQ(LinesFromInfo(mark),
            NotInitializedLines("connectAccessory", {ClientLine("INFO", "deinitAccessoryConnection: done")}));
  Forget();
  EXPECT_EQ(client->disconnectAccessory("kb-0004"), 1);
  EXPECT_EQ(LinesFromInfo(mark), NotInitializedLines("disconnectAccessory"));
  // An empty journal shows that neither call reached the service.
  EXPECT_TRUE(stub::Journal().empty());
}

// A failing service call gives the status its error translates to, and the failure line names the
// function whose step failed. Only a failing associated list during a connect releases connection
// and information monitoring, which drops subscriptions from 4 to 2.
TEST_F(ClientAccessoryConnectionTest, AFailingStepGivesItsTranslatedStatus) {
  struct Row {
    std::string what;
    std::string identity;
    bool connect;
    std::string method;
    std::string error;
    int status;
    std::string function;  // whose failure line
    bool monitoringReleased;
  };
  const Row rows[] = {
      {"list of connect", "usb-gc-0008", true, "IConnectivityController.getAssociatedAccessories", "TryAgain", 15,
       "connectAccessory", true},
      {"connection controller of connect", "usb-gc-0008", true, "IConnectivityController.getConnectionController",
       "OutOfResources", 8, "handleAccessoryConnection", false},
      {"connect", "usb-gc-0008", true, "IConnectionController.connect", "Busy", 6, "handleAccessoryConnection", false},
      {"list of disconnect", "kb-0004", false, "IConnectivityController.getConnectedAccessories", "ServerDisconnected",
       12, "disconnectAccessory", false},
      {"connection controller of disconnect", "kb-0004", false, "IConnectivityController.getConnectionController",
       "NotFound", 9, "handleAccessoryConnection", false},
      {"disconnect", "kb-0004", false, "IConnectionController.disconnect", "TryAgain", 15, "handleAccessoryConnection",
       false},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Forget();
    Fail(row.method, row.error);
    EXPECT_EQ(row.connect ? client->connectAccessory(row.identity) : client->disconnectAccessory(row.identity),
              row.status);
    Lines_ expected = row.connect ? Lines_{ClientLine("INFO", "initAccessoryConnection: done")} : Lines_{};
    // Expected order: the monitoring set-up (connect only), the failure line, the release when it
    // happens, then the translation lines.
    expected.push_back(ClientLine("ERROR", row.function + ": failed, " + What(ServiceLineage(row.error), "refused")));
    if (row.monitoringReleased) expected.push_back(ClientLine("INFO", "deinitAccessoryConnection: done"));
    for (const std::string& line : TranslationLines(ServiceLineage(row.error), "refused", row.status, row.status)) {
      expected.push_back(line);
    }
    EXPECT_EQ(LinesFromInfo(mark), expected);
    EXPECT_TRUE(stub::WaitIdle());
    // No state change is reported after a failure.
    EXPECT_EQ(callback.Texts(), Lines_{}) << "nothing connected or disconnected";
    EXPECT_EQ(stub::GetCounters().subscriptions, row.monitoringReleased ? 2u : 4u);
    // After a release, the next connect registers both listeners again before it lists, which
    // brings subscriptions back to 4.
    if (row.monitoringReleased) {
      // The next connect makes connection and information monitoring again before it asks.
      Forget();
      // rc-0001 is associated, so this connect succeeds once monitoring is back.
      EXPECT_EQ(client->connectAccessory("rc-0001"), 0);
      EXPECT_EQ(ControllerCalls(),
                Joined({kReconnectJournal, {"IConnectivityController.getAssociatedAccessories(null)"}}));
      EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
    }
  }
}

TEST_F(ClientAccessoryConnectionTest, MonitoringThatCannotBeMadeFailsTheConnect) {
  Initialize();
  // Releasing monitoring first makes the connect attempt both registrations.
  client->deinitAccessoryConnection();
  struct Row {
    std::string method;
    std::string error;
    int status;
  };
  const Row rows[] = {
      {"IMonitor.addConnectionStateListener", "Busy", 6},
      {"IMonitor.addAccessoryInformationListener", "OutOfResources", 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    Forget();
    Fail(row.method, row.error);
    // The failing registration's translated status becomes the connect's result.
    EXPECT_EQ(client->connectAccessory("usb-gc-0008"), row.status);
    EXPECT_EQ(LinesFromInfo(mark),
              Joined({{ClientLine("ERROR", "connectAccessory: failed, " + What(ServiceLineage(row.error), "refused")),
                       ClientLine("INFO", "deinitAccessoryConnection: done")},
                      TranslationLines(ServiceLineage(row.error), "refused", row.status, row.status)}));
    // The error and association registrations alone are left.
    EXPECT_EQ(stub::GetCounters().subscriptions, 2u);
  }
}

// The connection controller is not kept between calls, so each operation asks for it again.
TEST_F(ClientAccessoryConnectionTest, EveryConnectAsksForTheConnectionControllerAgain) {
  Initialize();
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 0);
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(client->disconnectAccessory("usb-gc-0008"), 0);
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 0);
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(ControllerCalls(), (Lines_{"IConnectivityController.getAssociatedAccessories(null)",
                                       "IConnectivityController.getConnectionController()",
                                       "IConnectionController.connect(usb-gc-0008)",
                                       "IConnectivityController.getConnectedAccessories(null)",
                                       "IConnectivityController.getConnectionController()",
                                       "IConnectionController.disconnect(usb-gc-0008)",
                                       "IConnectivityController.getAssociatedAccessories(null)",
                                       "IConnectivityController.getConnectionController()",
                                       "IConnectionController.connect(usb-gc-0008)"}));
  // Two state changes for each of the three operations.
  EXPECT_EQ(callback.Texts().size(), 6u);
}

// A failing IAccessory read during the list walk escapes as quban::ConnectivityError instead of a
// status. A failed read on an accessory other than the target counts too, because the walk reads
// other entries while it searches.
TEST_F(ClientAccessoryConnectionTest, AFailingReadDuringTheWalkLeavesAsAnException) {
  Initialize();
  Fail("IAccessory.getIdentity", "Fail", "kb-0004");
  EXPECT_THROW(client->connectAccessory("usb-gc-0008"), quban::ConnectivityError);
  Fail("IAccessory.isConnected", "Busy", "usb-gc-0008");
  EXPECT_THROW(client->connectAccessory("usb-gc-0008"), quban::ConnectivityError);
  Fail("IAccessory.getIdentity", "TryAgain", "rc-0001");
  EXPECT_THROW(client->disconnectAccessory("kb-0004"), quban::ConnectivityError);
  // Monitoring stays and nothing was asked to connect.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  // Each throw came after only the list call, so no controller was asked for.
  EXPECT_EQ(ControllerCalls(), (Lines_{"IConnectivityController.getAssociatedAccessories(null)",
                                       "IConnectivityController.getAssociatedAccessories(null)",
                                       "IConnectivityController.getConnectedAccessories(null)"}));
}

// Only a DISCONNECTED state that comes with state information asks for the disconnection reason,
// which is then reported as 1. Without information the reason is 3, and the other states report 0.
TEST_F(ClientAccessoryConnectionTest, OnlyADisconnectionAsksForItsReason) {
  struct Row {
    std::string state;
    bool withInformation;
    int reason;
    bool asked;
  };
  const Row rows[] = {
      {"CONNECTED", true, 0, false},     {"CONNECTING", true, 0, false},   {"DISCONNECTING", true, 0, false},
      {"REJECTED", true, 0, false},      {"UNKNOWN", true, 0, false},      {"DISCONNECTED", true, 1, true},
      {"DISCONNECTED", false, 3, false},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state + (row.withInformation ? "" : " without information"));
    // Clearing the journal for each row lets the count below see only this delivery's calls.
    stub::ClearJournal();
    const size_t events = callback.Events().size();
    Deliver(Connection("usb-gc-0008", row.state, "REMOTE_USER_TERMINATED", row.withInformation));
    ASSERT_EQ(callback.Events().size(), events + 1);
    // The reason is the last number in the callback text.
    EXPECT_TRUE(callback.Events().back().text.ends_with(", " + std::to_string(row.reason) + ")"));
    size_t asked = 0;
    for (const std::string& call : stub::Journal()) {
      if (call.starts_with("IConnectionStateInformation.getDisconnectionReason")) ++asked;
    }
    EXPECT_EQ(asked, row.asked ? 1u : 0u);
  }
  // No listener raised an error during any delivery.
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
}

// Runs the same fixture with syncFinal set, so the final states are delivered from inside the
// service call.
class ClientSyncConnectionTest : public ClientAccessoryConnectionTest {
 protected:
  stub::Scenario TestScenario() override {
    // Starts from the base scenario so that only syncFinal differs.
    stub::Scenario s = ClientServiceTest::TestScenario();
    s.syncFinal = true;
    return s;
  }
};

TEST_F(ClientSyncConnectionTest, StatesDeliveredFromInsideTheCallArriveBeforeItReturns) {
  Initialize();
  // No WaitIdle here: both state changes must already be present when connectAccessory returns.
  EXPECT_EQ(client->connectAccessory("usb-gc-0008"), 0);
  EXPECT_EQ(callback.Texts(), (Lines_{std::string("onAccessoryConnectionStateChange(") + kStick + ", 3, 0)",
                                      std::string("onAccessoryConnectionStateChange(") + kStick + ", 1, 0)"}));
  EXPECT_EQ(client->disconnectAccessory("usb-gc-0008"), 0);
  // Four texts: two from the connect and two from the disconnect, the last with reason 2.
  EXPECT_EQ(callback.Texts().size(), 4u);
  EXPECT_EQ(callback.Texts().back(), std::string("onAccessoryConnectionStateChange(") + kStick + ", 2, 2)");
  // The monitoring registrations stay at 4 after both operations.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

}  // namespace
}  // namespace client_test
