// The client's nine notification operations as a listener calls them: the state line, the
// release routine of a final state (before the callback is looked at), then the event on a
// thread of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client_service_fixture.h"
#include "ozmi/process.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;
using Fields = quban::QuorClientConnDelegateListener::Fields;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using quban::AccessoryAutopairState;
using quban::AccessoryConnectionState;
using quban::AccessoryDfuState;
using quban::AccessoryDiscoveryState;
using quban::AccessoryPairingState;

// The form the callback's event text gives this accessory: identity, name, protocol and category
// joined by '|', as every accessory-taking row expects.
constexpr char kRemote[] = "rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER";
// The INFO line written when the client parses an accessory's basic info; it appears only in rows
// whose operation takes an accessory, and after the state and release lines. The misspelling is
// part of the expected text.
constexpr char kParsed[] =
    "INFO\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:rc-0001, coverted "
    "protocol:accessory.protocol.BLUETOOTH coverted category:accessory.category.REMOTE_CONTROLLER";

class ClientNotificationsTest : public ClientServiceTest {
 protected:
  void SetUp() override {
    ClientServiceTest::SetUp();
    // The accessory rc-0001 is fetched once through the stub component's connectivity controller,
    // so every row hands the same accessory to the operation under test.
    accessory = ozmi::GetProcess()
                    ->getComponent(stub::kComponentPath)
                    .QueryInterface<cc::IConnectivityManager>()
                    ->getConnectivityController()
                    ->getAccessoryByIdentity("rc-0001");
  }
  void TearDown() override {
    // The accessory reference is dropped before the base fixture tears the service down.
    accessory.Reset();
    ClientServiceTest::TearDown();
  }

  // Every routine of the client's delegate records its run; the association routine
  // answers `associated`.
  void RecordReleases(unsigned long associated) {
    quban::QuorClientConnDelegateListener& delegate = client->getDelegateListener();
    // The feature routines release at once.
    auto recorder = [this](const char* name) {
      // Each feature routine appends its name to `ran` and then calls the Released it was given;
      // the connection routine takes no Released and only records.
      return std::function<void(quban::Released)>([this, name](const quban::Released& released) {
        ran.push_back(name);
        released();
      });
    };
    delegate.set(&Fields::discoveryRelease, recorder("discovery"));
    delegate.set(&Fields::autopairRelease, recorder("autopair"));
    delegate.set(&Fields::connectionRelease, std::function<void()>([this] { ran.push_back("connection"); }));
    delegate.set(&Fields::remoteDfuRelease,
                 std::function<void(quban::Released, ozmi::BasePtr<cc::IAccessory>)>(
                     [this](const quban::Released& released, ozmi::BasePtr<cc::IAccessory> a) {
                       // The remote dfu routine records the identity of the accessory it receives,
                       // so the dfu rows expect "dfu rc-0001".
                       ran.push_back("dfu " + a->getIdentity().str());
                       released();
                     }));
    // The returned count decides the association line: with 0 the pairing operation writes
    // "association resource released", with 1 or 2 it writes nothing (see
    // TheAssociationReleaseLineNeedsNoAccessoryLeft).
    delegate.set(&Fields::associationRelease, std::function<unsigned long()>([this, associated] {
                   ran.push_back("association");
                   return associated;
                 }));
  }

  ozmi::BasePtr<cc::IAccessory> accessory;
  Lines_ ran;
};

// One notification call, with the INFO-and-above lines it writes, the release routine it must run
// (empty for none) and the event text the callback must receive.
struct Row {
  std::string name;
  std::function<void(quban::QuorClientConnControl&, const ozmi::BasePtr<cc::IAccessory>&)> notify;
  Lines_ lines;        // at INFO and above, with the callback configured
  std::string ran;     // the routine that ran, if any
  std::string event;   // what reached the callback
};

// The state is the enum's integer, so for example DISCOVERY STOPPED gives
// "onAccessoryDiscoveryStateChange: state:2".
std::string State(const char* operation, int state) {
  return std::string("INFO\t[QuorClientConnControl]") + operation + ": state:" + std::to_string(state);
}
std::string Released(const char* operation, const char* feature) {
  return std::string("INFO\t[QuorClientConnControl]") + operation + ": " + feature + " resource released";
}

const std::vector<Row>& Rows() {
  using C = quban::QuorClientConnControl;
  using A = const ozmi::BasePtr<cc::IAccessory>&;
  // Built once and shared by both tests that iterate it. The rows set the final states: discovery
  // and autopair STOPPED or ABORTED, pairing UNPAIRED or UNPAIRING_ABORTED, connection
  // DISCONNECTED and dfu UPDATED or FAILED run a routine; autopair PAIRED, PAIRING_ABORTED,
  // CONNECTED and dfu STARTED do not.
  static const std::vector<Row> rows = {
      {"discovery", [](C& c, A a) { c.onAccessoryDiscovery(a); }, {kParsed}, "",
       std::string("onAccessoryDiscovery(") + kRemote + ")"},
      {"discovery UNKNOWN", [](C& c, A) { c.onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::UNKNOWN); },
       {State("onAccessoryDiscoveryStateChange", 0)}, "", "onAccessoryDiscoveryStateChange(0)"},
      {"discovery STARTED", [](C& c, A) { c.onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::STARTED); },
       {State("onAccessoryDiscoveryStateChange", 1)}, "", "onAccessoryDiscoveryStateChange(1)"},
      {"discovery STOPPED", [](C& c, A) { c.onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::STOPPED); },
       {State("onAccessoryDiscoveryStateChange", 2), Released("onAccessoryDiscoveryStateChange", "discovery")},
       "discovery", "onAccessoryDiscoveryStateChange(2)"},
      {"discovery ABORTED", [](C& c, A) { c.onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::ABORTED); },
       {State("onAccessoryDiscoveryStateChange", 3), Released("onAccessoryDiscoveryStateChange", "discovery")},
       "discovery", "onAccessoryDiscoveryStateChange(3)"},
      {"autopaired", [](C& c, A a) { c.onAccessoryAutopair(a); }, {kParsed}, "",
       std::string("onAccessoryAutopair(") + kRemote + ")"},
      {"autopair STARTED", [](C& c, A) { c.onAccessoryAutopairStateChange(AccessoryAutopairState::STARTED); },
       {State("onAccessoryAutopairStateChange", 1)}, "", "onAccessoryAutopairStateChange(1)"},
      {"autopair STOPPED", [](C& c, A) { c.onAccessoryAutopairStateChange(AccessoryAutopairState::STOPPED); },
       {State("onAccessoryAutopairStateChange", 2), Released("onAccessoryAutopairStateChange", "autopair")},
       "autopair", "onAccessoryAutopairStateChange(2)"},
      {"autopair ABORTED", [](C& c, A) { c.onAccessoryAutopairStateChange(AccessoryAutopairState::ABORTED); },
       {State("onAccessoryAutopairStateChange", 3), Released("onAccessoryAutopairStateChange", "autopair")},
       "autopair", "onAccessoryAutopairStateChange(3)"},
      {"autopair PAIRED", [](C& c, A) { c.onAccessoryAutopairStateChange(AccessoryAutopairState::PAIRED); },
       {State("onAccessoryAutopairStateChange", 4)}, "", "onAccessoryAutopairStateChange(4)"},
      {"pairing PAIRING_ABORTED",
       [](C& c, A a) { c.onAccessoryPairingStateChange(a, AccessoryPairingState::PAIRING_ABORTED); },
       {State("onAccessoryPairingStateChange", 5), kParsed}, "",
       std::string("onAccessoryPairingStateChange(") + kRemote + ", 5)"},
      {"pairing UNPAIRED", [](C& c, A a) { c.onAccessoryPairingStateChange(a, AccessoryPairingState::UNPAIRED); },
       {State("onAccessoryPairingStateChange", 2), kParsed}, "association",
       std::string("onAccessoryPairingStateChange(") + kRemote + ", 2)"},
      {"pairing UNPAIRING_ABORTED",
       [](C& c, A a) { c.onAccessoryPairingStateChange(a, AccessoryPairingState::UNPAIRING_ABORTED); },
       {State("onAccessoryPairingStateChange", 6), kParsed}, "association",
       std::string("onAccessoryPairingStateChange(") + kRemote + ", 6)"},
      {"connection CONNECTED",
       [](C& c, A a) {
         // The event text adds the state and the reason after the accessory, here ", 1, 0".
         c.onAccessoryConnectionStateChange(a, AccessoryConnectionState::CONNECTED, quban::AccessoryDisconnectionReason{0});
       },
       {State("onAccessoryConnectionStateChange", 1), kParsed}, "",
       std::string("onAccessoryConnectionStateChange(") + kRemote + ", 1, 0)"},
      {"connection DISCONNECTED",
       [](C& c, A a) {
         // DISCONNECTED is final: the connection routine runs and its released line comes between
         // the state line and the parse line.
         c.onAccessoryConnectionStateChange(a, AccessoryConnectionState::DISCONNECTED,
                                            quban::AccessoryDisconnectionReason{1});
       },
       {State("onAccessoryConnectionStateChange", 2), Released("onAccessoryConnectionStateChange", "connection"),
        kParsed},
       "connection", std::string("onAccessoryConnectionStateChange(") + kRemote + ", 2, 1)"},
      {"dfu STARTED", [](C& c, A a) { c.onAccessoryDfuStateChange(a, AccessoryDfuState::STARTED); },
       {State("onAccessoryDfuStateChange", 3), kParsed}, "",
       std::string("onAccessoryDfuStateChange(") + kRemote + ", 3)"},
      {"dfu UPDATED", [](C& c, A a) { c.onAccessoryDfuStateChange(a, AccessoryDfuState::UPDATED); },
       {State("onAccessoryDfuStateChange", 1), Released("onAccessoryDfuStateChange", "remote dfu"), kParsed},
       "dfu rc-0001", std::string("onAccessoryDfuStateChange(") + kRemote + ", 1)"},
      {"dfu FAILED", [](C& c, A a) { c.onAccessoryDfuStateChange(a, AccessoryDfuState::FAILED); },
       {State("onAccessoryDfuStateChange", 2), Released("onAccessoryDfuStateChange", "remote dfu"), kParsed},
       "dfu rc-0001", std::string("onAccessoryDfuStateChange(") + kRemote + ", 2)"},
  };
  return rows;
}

TEST_F(ClientNotificationsTest, FinalStatesRunTheirReleaseThenTheEventIsForwarded) {
  Initialize();
  // The association routine answers 2 here, so the pairing rows run it but write no association
  // released line.
  RecordReleases(2);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    ran.clear();
    Forget();
    // Counting events first lets the row demand exactly one new event, whatever earlier rows left
    // behind.
    const size_t before = callback.Events().size();
    row.notify(*client, accessory);
    EXPECT_EQ(LinesFromInfo(mark), row.lines);
    // A row with no routine expects `ran` to stay empty; otherwise exactly that one routine must
    // have run.
    EXPECT_EQ(ran, row.ran.empty() ? Lines_{} : Lines_{row.ran});
    ASSERT_EQ(callback.Events().size(), before + 1);
    EXPECT_EQ(callback.Events().back().text, row.event);
    // The event must arrive on a thread other than the one that made the notification call.
    EXPECT_NE(callback.Events().back().thread, std::this_thread::get_id());
  }
}

TEST_F(ClientNotificationsTest, WithoutACallbackTheReleaseStillRunsAndNothingIsForwarded) {
  // No callback is configured, so every operation ends in the "client callback not configured"
  // line.
  ASSERT_EQ(client->initialize(nullptr), 0);
  // Answering 0 makes the two UNPAIRED-type rows also write the association released line.
  RecordReleases(0);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    ran.clear();
    Forget();
    row.notify(*client, accessory);
    // The state and release lines, then the missing callback; no parsing.
    Lines_ expected;
    // Without a callback nothing is parsed, so the parse line is dropped from each row's lines
    // while the state and release lines keep their order.
    for (const std::string& line : row.lines) {
      if (line != kParsed) expected.push_back(line);
    }
    // The association released line follows the state line and comes before the missing-callback
    // error.
    if (row.ran == "association") {
      expected.push_back("INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: association resource released");
    }
    // The module's operation has the client's name.
    const std::string operation = row.event.substr(0, row.event.find('('));
    expected.push_back("ERROR\t[QuorClientConnControl]" + operation + ": client callback not configured");
    EXPECT_EQ(LinesFromInfo(mark), expected);
    EXPECT_EQ(ran, row.ran.empty() ? Lines_{} : Lines_{row.ran});
  }
  // Across all the rows, nothing reached the callback.
  EXPECT_EQ(callback.Events().size(), 0u);
}

TEST_F(ClientNotificationsTest, AMissingReleaseIsReportedAndTheEventStillForwarded) {
  Initialize();
  struct Missing {
    std::function<void(quban::QuorClientConnControl&, const ozmi::BasePtr<cc::IAccessory>&)> notify;
    std::string warning;
  };
  // Empty functions replace the association and connection routines; the discovery, autopair and
  // remote dfu routines are left unset by this test, so all five final states find no routine.
  client->getDelegateListener().set(&Fields::associationRelease, std::function<unsigned long()>());
  client->getDelegateListener().set(&Fields::connectionRelease, std::function<void()>());
  const Missing missing[] = {
      {[](auto& c, auto&) { c.onAccessoryDiscoveryStateChange(AccessoryDiscoveryState::STOPPED); },
       "onAccessoryDiscoveryStateChange: discovery release not set"},
      {[](auto& c, auto&) { c.onAccessoryAutopairStateChange(AccessoryAutopairState::ABORTED); },
       "onAccessoryAutopairStateChange: autopair release not set"},
      {[](auto& c, auto& a) { c.onAccessoryPairingStateChange(a, AccessoryPairingState::UNPAIRED); },
       "onAccessoryPairingStateChange: association release not set"},
      {[](auto& c, auto& a) {
         c.onAccessoryConnectionStateChange(a, AccessoryConnectionState::DISCONNECTED,
                                            quban::AccessoryDisconnectionReason{3});
       },
       "onAccessoryConnectionStateChange: connection release not set"},
      {[](auto& c, auto& a) { c.onAccessoryDfuStateChange(a, AccessoryDfuState::FAILED); },
       "onAccessoryDfuStateChange: remote dfu release not set"},
  };
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.warning);
    Forget();
    const size_t before = callback.Events().size();
    m.notify(*client, accessory);
    // Index 1 is the client's second line: the warning comes straight after the state line.
    EXPECT_EQ(LinesOf("[QuorClientConnControl]", mark)[1], "WARNING\t[QuorClientConnControl]" + m.warning);
    // A missing routine does not stop the event: one more event reached the callback.
    EXPECT_EQ(callback.Events().size(), before + 1);
  }
}

TEST_F(ClientNotificationsTest, TheAssociationReleaseLineNeedsNoAccessoryLeft) {
  Initialize();
  // The same UNPAIRED notification is sent with the association routine answering 0, 1 and 2
  // accessories.
  for (const unsigned long associated : {0ul, 1ul, 2ul}) {
    RecordReleases(associated);
    Forget();
    client->onAccessoryPairingStateChange(accessory, AccessoryPairingState::UNPAIRED);
    const Lines_ released = LinesOf("[QuorClientConnControl]onAccessoryPairingStateChange: association", mark);
    // Only an answer of 0 writes the released line; 1 or 2 write none.
    EXPECT_EQ(released.size(), associated == 0 ? 1u : 0u) << associated;
  }
}

}  // namespace
}  // namespace client_test
