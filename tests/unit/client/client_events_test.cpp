// Association and connection notifications through the client's listeners to the module's
// callback: states, basic information, release routines, event threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client_service_fixture.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;
using namespace std::chrono_literals;

// The callback's text for rc-0001 is identity|name|protocol|category, as the expected event
// strings below splice it in.
constexpr char kRemote[] = "rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER";
// The last client INFO line of every rc-0001 event in these tables, written once the accessory's
// protocol and category have been converted.
constexpr char kRemoteParsed[] =
    "INFO\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:rc-0001, coverted "
    "protocol:accessory.protocol.BLUETOOTH coverted category:accessory.category.REMOTE_CONTROLLER";

// Adds nothing to ClientServiceTest; Initialize, Deliver, Forget, callback and mark all come from
// it.
class ClientEventsTest : public ClientServiceTest {};

// Each association state name is converted to a pairing-state number before the callback sees it.
// A name outside the six known ones still produces exactly one event, with number 0. This includes
// the lowercase "paired" and the empty string, so matching is exact and case-sensitive. For those
// rows the listener adds an unknown-state warning after the parsing line.
TEST_F(ClientEventsTest, AssociationStatesReachTheCallbackAsPairingStates) {
  struct Row {
    std::string state;
    int number;
    Lines_ lines;  // between the state line and the parsing
  };
  // Initialize leaves three accessories associated. So the two states that try to release pairing,
  // UNPAIRED (2) and DISASSOCIATION_ABORTED (6), stop with this warning and keep monitoring alive
  // for the later rows.
  const Lines_ stillAssociated = {
      "WARNING\t[QuorClientConnControl]deinitAccessoryPairing: 3 accessories still associated, cannot deinit"};
  // Each row gives a state, its expected number, and the lines between the state line and the
  // parsing line. For example, "DISASSOCIATION_ABORTED" expects 6, followed by the
  // still-associated warning.
  const Row rows[] = {
      {"PAIRED", 1, {}},
      {"UNPAIRED", 2, stillAssociated},
      {"ASSOCIATING", 3, {}},
      {"DISASSOCIATING", 4, {}},
      {"ASSOCIATION_ABORTED", 5, {}},
      {"DISASSOCIATION_ABORTED", 6, stillAssociated},
      {"UNKNOWN", 0, {}},
      {"paired", 0, {}},
      {"", 0, {}},
  };
  // Initialize runs once for all rows, which works only because no row manages to release
  // monitoring.
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // Forget gives each row a fresh journal and log, so the log comparison sees only this
    // delivery's lines.
    Forget();
    // Events accumulate across rows, so the count is taken before delivering.
    const size_t events = callback.Events().size();
    Deliver(Association("rc-0001", row.state));
    // ASSERT rather than EXPECT, so back() is never read when the delivery produced no event or
    // more than one.
    ASSERT_EQ(callback.Events().size(), events + 1);
    EXPECT_EQ(callback.Events().back().text,
              "onAccessoryPairingStateChange(" + std::string(kRemote) + ", " + std::to_string(row.number) + ")");
    // The DEBUG lines the delivery also writes are absent from these expectations, so
    // LinesFromInfo is compared only against INFO, WARNING and ERROR lines.
    Lines_ expected = {"INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: state:" + std::to_string(row.number)};
    expected.insert(expected.end(), row.lines.begin(), row.lines.end());
    expected.push_back(kRemoteParsed);
    // The unknown-state warning follows the parsing line, so the listener writes it after the
    // client has already forwarded number 0.
    if (row.number == 0) {
      expected.push_back("WARNING\t[QuorClientAssociationStateListener]onStateChanged: unknown state " + row.state);
    }
    EXPECT_EQ(LinesFromInfo(mark), expected);
  }
  // Neither unknown states nor the refused release made a listener return an error to the service.
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
}

// Connection states map to 1–4, or to 0 for any other name. The reason is converted only for
// DISCONNECTED: CONNECTED with GENERAL_ERROR and CONNECTING with HOST_USER_TERMINATED both report
// reason 0.
TEST_F(ClientEventsTest, ConnectionStatesAndReasonsReachTheCallback) {
  struct Row {
    std::string state;
    std::string reason;
    // When false, the notification carries no disconnection details, and DISCONNECTED then reports
    // reason 3 even with NO_ERROR.
    bool withInformation;
    int number;
    int reasonNumber;
  };
  // For DISCONNECTED, NO_ERROR gives 0, REMOTE_USER_TERMINATED 1, HOST_USER_TERMINATED 2, and
  // GENERAL_ERROR or an unrecognised reason such as SOMETHING_NEW gives 3. REJECTED and both
  // aborted states are not among the known ones and give 0, like UNKNOWN.
  const Row rows[] = {
      {"CONNECTED", "GENERAL_ERROR", true, 1, 0},
      {"DISCONNECTED", "NO_ERROR", true, 2, 0},
      {"DISCONNECTED", "REMOTE_USER_TERMINATED", true, 2, 1},
      {"DISCONNECTED", "HOST_USER_TERMINATED", true, 2, 2},
      {"DISCONNECTED", "GENERAL_ERROR", true, 2, 3},
      {"DISCONNECTED", "SOMETHING_NEW", true, 2, 3},
      {"DISCONNECTED", "NO_ERROR", false, 2, 3},
      {"CONNECTING", "HOST_USER_TERMINATED", true, 3, 0},
      {"DISCONNECTING", "NO_ERROR", false, 4, 0},
      {"REJECTED", "NO_ERROR", true, 0, 0},
      {"CONNECTING_ABORTED", "NO_ERROR", true, 0, 0},
      {"DISCONNECTING_ABORTED", "NO_ERROR", true, 0, 0},
      {"UNKNOWN", "NO_ERROR", true, 0, 0},
  };
  // Initialize runs once; the DISCONNECTED rows release only the connection resource, so the rows
  // that follow still reach the callback.
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state + " " + row.reason);
    Forget();
    const size_t events = callback.Events().size();
    Deliver(Connection("rc-0001", row.state, row.reason, row.withInformation));
    ASSERT_EQ(callback.Events().size(), events + 1);
    EXPECT_EQ(callback.Events().back().text, "onAccessoryConnectionStateChange(" + std::string(kRemote) + ", " +
                                                 std::to_string(row.number) + ", " +
                                                 std::to_string(row.reasonNumber) + ")");
    Lines_ expected = {"INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: state:" + std::to_string(row.number)};
    // Only state 2 writes the connection release, and it comes before the accessory is parsed.
    if (row.number == 2) expected.push_back("INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: connection resource released");
    expected.push_back(kRemoteParsed);
    if (row.number == 0) {
      expected.push_back("WARNING\t[QuorClientConnectionStateListener]onStateChanged: unknown state " + row.state);
    }
    EXPECT_EQ(LinesFromInfo(mark), expected);
  }
  // A disconnection releases nothing: monitoring stays.
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

// The basic information is read from the accessory itself, and values the conversion rejects
// become "Unknown".
TEST_F(ClientEventsTest, BasicInformationOfAnEventIsReadFromTheAccessory) {
  Initialize();
  // A long identity and a name with quotes and non-ASCII bytes pass into the callback text
  // unchanged.
  Deliver(Connection("hs-0003-a-very-long-identity-string", "CONNECTED"));
  // odd-0007 reports ZIGBEE and DRONE. Both conversions fail, each writes an ERROR line whose text
  // is built from the two typeid names, and the event carries Unknown|Unknown.
  Deliver(Connection("odd-0007", "CONNECTING"));
  Deliver(Association("usb-gc-0008", "PAIRED"));
  EXPECT_EQ(callback.Texts(),
            (Lines_{"onAccessoryConnectionStateChange(hs-0003-a-very-long-identity-string|Casque \"\xC3\x89mile\" "
                    "Pro|accessory.protocol.BLUETOOTH|accessory.category.AUDIO_VIDEO, 1, 0)",
                    "onAccessoryConnectionStateChange(odd-0007|Odd Thing|Unknown|Unknown, 3, 0)",
                    "onAccessoryPairingStateChange(usb-gc-0008|Arcade Stick|accessory.protocol.USB|"
                    "accessory.category.GAME_CONTROLLER, 1)"}));
  // Lines(mark) keeps DEBUG lines, and the order for each event is: the listener's line; the state
  // line; the four raw values; any conversion errors; identity and name; the converted values.
  EXPECT_EQ(Lines(mark),
            (Lines_{
                "DEBUG\t[QuorClientConnectionStateListener]onStateChanged: accessory identity:hs-0003-a-very-long-"
                "identity-string, name:Casque \"\xC3\x89mile\" Pro state:CONNECTED",
                "INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: state:1",
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:hs-0003-a-very-long-"
                "identity-string, name:Casque \"\xC3\x89mile\" Pro protocol:BLUETOOTH category:AUDIO_VIDEO",
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:hs-0003-a-very-long-"
                "identity-string, name:Casque \"\xC3\x89mile\" Pro",
                "INFO\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:hs-0003-a-very-long-"
                "identity-string, coverted protocol:accessory.protocol.BLUETOOTH coverted "
                "category:accessory.category.AUDIO_VIDEO",
                "DEBUG\t[QuorClientConnectionStateListener]onStateChanged: accessory identity:odd-0007, name:Odd "
                "Thing state:CONNECTING",
                "INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: state:3",
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:odd-0007, name:Odd Thing "
                "protocol:ZIGBEE category:DRONE",
                "ERROR\t[QuorClientConnControl]covertAccessoryProtocol: faild convert protocol, Invalid cast from" +
                    std::string(typeid(ozmi::String).name()) + " to " + typeid(std::string).name(),
                "ERROR\t[QuorClientConnControl]covertAccessoryCategory: faild convert category, Invalid cast from" +
                    std::string(typeid(ozmi::String).name()) + " to " + typeid(std::string).name(),
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:odd-0007, name:Odd Thing",
                "INFO\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:odd-0007, coverted "
                "protocol:Unknown coverted category:Unknown",
                "DEBUG\t[QuorClientAssociationStateListener]onStateChanged: accessory identity:usb-gc-0008, "
                "name:Arcade Stick state:PAIRED",
                "INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: state:1",
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:usb-gc-0008, name:Arcade "
                "Stick protocol:USB category:GAME_CONTROLLER",
                "DEBUG\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:usb-gc-0008, name:Arcade Stick",
                "INFO\t[QuorClientConnControl]parseAccessoryBasicInfo: accessory identity:usb-gc-0008, coverted "
                "protocol:accessory.protocol.USB coverted category:accessory.category.GAME_CONTROLLER",
            }));
}

TEST_F(ClientEventsTest, TheAccessoryIsReadInTheOrderOfTheLines) {
  // What the client asks of the accessory to make the basic information of an event: the
  // four values for the first line, protocol and category to convert, identity and name for
  // the second line, identity for the third, identity and name for the record.
  const Lines_ basics = {"IAccessory.getIdentity()", "IAccessory.getName()",     "IAccessory.getProtocol()",
                         "IAccessory.getCategory()", "IAccessory.getProtocol()", "IAccessory.getCategory()",
                         "IAccessory.getIdentity()", "IAccessory.getName()",     "IAccessory.getIdentity()",
                         "IAccessory.getIdentity()", "IAccessory.getName()"};
  // Builds an rc-0001 notification of another kind, with its text (new name, firmware version) and
  // number (battery level).
  const auto note = [](stub::Note kind, const std::string& text, int32_t number) {
    stub::Notification n;
    n.kind = kind;
    n.identity = "rc-0001";
    n.text = text;
    n.number = number;
    return n;
  };
  // The expected reads are this row's listener reads, then the shared basics, then this row's
  // extras.
  struct Row {
    std::string what;
    stub::Notification notification;
    Lines_ listener;  // the listener's own reads, before the basic information
    Lines_ after;     // the reads of the extras, after it
  };
  // Every listener except the firmware one reads identity and then name before the basic
  // information; the firmware listener reads only the identity.
  const Lines_ identityThenName = {"IAccessory.getIdentity()", "IAccessory.getName()"};
  // The battery-level event reads isConnected after the basics, and the firmware event reads
  // version and serial number.
  const Row rows[] = {
      {"connection", Connection("rc-0001", "CONNECTED"), identityThenName, {}},
      {"association", Association("rc-0001", "PAIRED"), identityThenName, {}},
      {"battery level", note(stub::Note::kBatteryLevel, "", 42), identityThenName, {"IAccessory.isConnected()"}},
      {"name", note(stub::Note::kNameChanged, "Den", 0), identityThenName, {}},
      {"firmware", note(stub::Note::kFirmwareVersionAvailable, "2.0", 0), {"IAccessory.getIdentity()"},
       {"IAccessory.getFirmwareVersion()", "IAccessory.getSerialNumber()"}},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Forget();
    Deliver(row.notification);
    Lines_ expected = row.listener;
    expected.insert(expected.end(), basics.begin(), basics.end());
    expected.insert(expected.end(), row.after.begin(), row.after.end());
    // Journal entries for calls on this accessory end in " @rc-0001"; filtering on that suffix
    // drops controller and monitor calls.
    for (std::string& call : expected) call += " @rc-0001";
    Lines_ reads;
    for (const std::string& call : stub::Journal()) {
      if (call.ends_with(" @rc-0001")) reads.push_back(call);
    }
    EXPECT_EQ(reads, expected);
  }
  // Each of the five rows forwarded exactly one event.
  EXPECT_EQ(callback.Events().size(), 5u);
}

TEST_F(ClientEventsTest, EachEventIsDeliveredOnAThreadOfItsOwnWhileTheServiceThreadWaits) {
  Initialize();
  std::atomic<bool> returned{false};
  // The hook delays the callback by 50 ms before setting the flag. If Deliver came back before the
  // callback finished, the flag would still be false at the check.
  callback.hook = [&] {
    std::this_thread::sleep_for(50ms);
    returned = true;
  };
  Deliver(Association("gp-0002", "ASSOCIATING"));
  EXPECT_TRUE(returned) << "the notification returned to the service before the callback had";
  const std::vector<Event> events = callback.Events();
  ASSERT_EQ(events.size(), 1u);
  // The listener's line was written on the service's thread.
  const auto records = ozmi_stub::LogRecords();
  std::thread::id serviceThread;
  for (const auto& r : records) {
    // The listener's DEBUG line for gp-0002 was written on the thread the service called the
    // listener on.
    if (r.message.starts_with("[QuorClientAssociationStateListener]onStateChanged: accessory identity:gp-0002")) {
      serviceThread = r.thread;
    }
  }
  // The line must have been found, and on a thread other than the test's. The callback then ran on
  // a third thread, neither the service's nor the test's.
  EXPECT_NE(serviceThread, std::thread::id());
  EXPECT_NE(serviceThread, std::this_thread::get_id());
  EXPECT_NE(events[0].thread, serviceThread);
  EXPECT_NE(events[0].thread, std::this_thread::get_id());
}

// Emit, unlike Deliver, does not wait: 10 rounds × 3 accessories × 2 notifications queue 60 events
// before anything is checked.
TEST_F(ClientEventsTest, EventsOfOneAccessoryArriveInTheirOrder) {
  Initialize();
  const std::string connection[] = {"CONNECTING", "CONNECTED", "DISCONNECTING", "DISCONNECTED"};
  const std::string association[] = {"ASSOCIATING", "PAIRED", "DISASSOCIATING", "ASSOCIATION_ABORTED"};
  std::map<std::string, Lines_> sent;
  for (int round = 0; round < 10; ++round) {
    for (const std::string& identity : {std::string("rc-0001"), std::string("kb-0004"), std::string("gp-0002")}) {
      // round % 4 cycles through the states; round 5, for example, sends CONNECTED and PAIRED.
      const auto& c = connection[round % 4];
      const auto& a = association[round % 4];
      stub::Emit(Connection(identity, c));
      stub::Emit(Association(identity, a));
      sent[identity].push_back("connection " + c);
      sent[identity].push_back("association " + a);
    }
  }
  // The queued notifications must drain before the callback's events are read.
  ASSERT_TRUE(stub::WaitIdle());
  // What each accessory's events say, in arrival order, against what was sent.
  const std::map<std::string, int> connectionNumbers = {
      {"CONNECTING", 3}, {"CONNECTED", 1}, {"DISCONNECTING", 4}, {"DISCONNECTED", 2}};
  // Association names map to the same numbers as in the first table: ASSOCIATING 3, PAIRED 1,
  // DISASSOCIATING 4, ASSOCIATION_ABORTED 5.
  const std::map<std::string, int> associationNumbers = {
      {"ASSOCIATING", 3}, {"PAIRED", 1}, {"DISASSOCIATING", 4}, {"ASSOCIATION_ABORTED", 5}};
  // Keyed by identity, so only each accessory's own order is compared; events of different
  // accessories may interleave freely.
  std::map<std::string, Lines_> expected, received;
  for (const auto& [identity, notes] : sent) {
    for (const std::string& note : notes) {
      const bool isConnection = note.starts_with("connection ");
      const std::string state = note.substr(note.find(' ') + 1);
      expected[identity].push_back(isConnection ? "connection " + std::to_string(connectionNumbers.at(state))
                                                : "association " + std::to_string(associationNumbers.at(state)));
    }
  }
  for (const Event& e : callback.Events()) {
    // The identity lies between '(' and the first '|'; "onAccessoryPairingStateChange(kb-0004|USB
    // Keyboard|..." gives kb-0004.
    const std::string identity = e.text.substr(e.text.find('(') + 1, e.text.find('|') - e.text.find('(') - 1);
    const bool isConnection = e.text.starts_with("onAccessoryConnectionStateChange(");
    // The first ", " after the identity comes right before the state number. One character is
    // enough because every number sent here is between 1 and 5.
    const size_t comma = e.text.find(", ", e.text.find('|'));
    received[identity].push_back((isConnection ? "connection " : "association ") + e.text.substr(comma + 2, 1));
  }
  EXPECT_EQ(received, expected);
}

// initialize(nullptr) sets up the client with no callback. UnassociateAll leaves nothing
// associated, so both final states can complete their releases.
TEST_F(ClientEventsTest, FinalStatesRunTheirReleaseRoutinesAlsoWithoutACallback) {
  ASSERT_EQ(client->initialize(nullptr), 0);
  UnassociateAll();
  Forget();
  Deliver(Connection("rc-0001", "DISCONNECTED"));
  Deliver(Association("rc-0001", "UNPAIRED"));
  EXPECT_EQ(LinesFromInfo(mark),
            (Lines_{
                "INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: state:2",
                "INFO\t[QuorClientConnControl]onAccessoryConnectionStateChange: connection resource released",
                "ERROR\t[QuorClientConnControl]onAccessoryConnectionStateChange: client callback not configured",
                "INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: state:2",
                "INFO\t[QuorClientConnControl]deinitAccessoryPairing: no accessory associated",
                "INFO\t[QuorClientConnControl]deinitAccessoryConnection: done",
                "INFO\t[QuorClientConnControl]deinitAccessoryAssociation: done",
                "INFO\t[QuorClientConnControl]deinitBluetoothPairing: done",
                "INFO\t[QuorClientConnControl]deinitAccessoryPairing: done",
                "INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: association resource released",
                "ERROR\t[QuorClientConnControl]onAccessoryPairingStateChange: client callback not configured",
            }));
  // The association release cancelled the monitoring registrations from inside its own
  // notification; only the error listener's stays.
  EXPECT_EQ(ControllerCalls(), (Lines_{"IConnectivityController.getAssociatedAccessories(null)",
                                     "ISubscription.unsubscribe()", "ISubscription.unsubscribe()",
                                     "ISubscription.unsubscribe()"}));
  // The three unsubscribes drop the registrations from 4 to 1.
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
  // A later set-up makes monitoring again.
  Forget();
  // initAccessoryAssociation registers the association listener again after the release.
  client->initAccessoryAssociation();
  EXPECT_EQ(stub::Journal(), (Lines_{"IMonitor.addAssociationStateListener(listener)",
                                     "IConnectivityController.getAssociationController()"}));
}

// With nothing associated, DISASSOCIATION_ABORTED releases association monitoring, and number 6
// still reaches the callback.
TEST_F(ClientEventsTest, TheEndOfTheLastAssociationReleasesMonitoringAndIsStillForwarded) {
  Initialize();
  UnassociateAll();
  Deliver(Association("kb-0004", "DISASSOCIATION_ABORTED"));
  EXPECT_EQ(callback.Texts(), (Lines_{"onAccessoryPairingStateChange(kb-0004|USB Keyboard|accessory.protocol.USB|"
                                      "accessory.category.PERIPHERAL, 6)"}));
  EXPECT_EQ(LinesOf("[QuorClientConnControl]onAccessoryPairingStateChange:", mark),
            (Lines_{"INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: state:6",
                    "INFO\t[QuorClientConnControl]onAccessoryPairingStateChange: association resource released"}));
  // Only the error listener's registration is left.
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
  // Nothing is registered to report further association changes.
  Deliver(Association("kb-0004", "PAIRED"));
  EXPECT_EQ(callback.Events().size(), 1u);
}

// The next getAssociatedAccessories call fails with TryAgain and "later". The release therefore
// fails, the listener returns that error to the service, and the callback is never called.
TEST_F(ClientEventsTest, AFailingReleaseIsReturnedToTheServiceAndTheEventIsNotForwarded) {
  Initialize();
  stub::FailNext({"IConnectivityController.getAssociatedAccessories", 1, stub::Lineage("TryAgain"), "later", ""});
  Deliver(Association("rc-0001", "UNPAIRED"));
  EXPECT_EQ(callback.Texts(), Lines_{});
  EXPECT_EQ(stub::ListenerErrors(),
            (std::vector<stub::ListenerError>{{"IAssociationStateListener.onStateChanged",
                                               stub::Lineage("TryAgain"), "later"}}));
}

// Each call is recorded before the hook throws, so two events are counted, and the exception never
// reaches the service as a listener error.
TEST_F(ClientEventsTest, ACallbackThatThrowsChangesNothingForTheService) {
  Initialize();
  callback.hook = [] { throw std::runtime_error("callback failed"); };
  Deliver(Association("rc-0001", "PAIRED"));
  Deliver(Connection("rc-0001", "CONNECTED"));
  EXPECT_EQ(callback.Events().size(), 2u);
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
}

// deinitialize called from inside the callback finishes ("done") and removes every registration,
// so the next PAIRED is not forwarded.
TEST_F(ClientEventsTest, ACallbackThatDeinitialisesTheClientDoesNotWaitForItself) {
  Initialize();
  callback.hook = [&] { client->deinitialize(); };
  Deliver(Association("rc-0001", "PAIRED"));
  EXPECT_EQ(callback.Events().size(), 1u);
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitialize:", mark),
            Lines_{"INFO\t[QuorClientConnControl]deinitialize: done"});
  EXPECT_EQ(stub::GetCounters().subscriptions, 0u);
  callback.hook = nullptr;
  Deliver(Association("rc-0001", "PAIRED"));
  EXPECT_EQ(callback.Events().size(), 1u);
}

// Destroying the client inside its own callback returns, and every service counter goes back to
// its default-constructed value.
TEST_F(ClientEventsTest, ACallbackThatDestroysTheClientDoesNotWaitForItself) {
  Initialize();
  callback.hook = [&] { client.reset(); };
  Deliver(Connection("rc-0001", "CONNECTED"));
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(callback.Events().size(), 1u);
  EXPECT_EQ(stub::GetCounters(), stub::Counters{});
}

}  // namespace
}  // namespace client_test
