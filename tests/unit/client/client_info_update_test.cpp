// Accessory information updates: the information listener's notifications, its texts, and
// the client's update with its field handlers and fillers, up to the module's callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/QuorClientAccessoryInfoListener.h"
#include "client_expected_lines.h"
#include "client_service_fixture.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using Fields = quban::QuorClientAccessoryInfoListener::InfoFields;

// The UTF-8 bytes of the replacement character U+FFFD; in the expected extras JSON, each byte that
// is not valid UTF-8 is replaced by one of these. For example, "3.0\xFF\xC3" comes out as "3.0"
// followed by two of them.
#define FFFD "\xEF\xBF\xBD"

// The basic info of rc-0001 as an update event shows it: identity, name, protocol and category
// joined by '|'.
constexpr char kRemote[] = "rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER";
// The part of kRemote that follows the name, so that Renamed can put another name in the middle.
constexpr char kRemoteRest[] = "|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER";

// Builds the text an update event is expected to carry. Update(kRemote, "{}") gives
// "onAccessoryInfoUpdate(rc-0001|Living Room Remote|..., {\"extras\":{}})", with the extras object
// nested under the "extras" key.
std::string Update(const std::string& basics, const std::string& extras) {
  return "onAccessoryInfoUpdate(" + basics + ", {\"extras\":" + extras + "})";
}

// rc-0001 with another name.
std::string Renamed(const std::string& name) { return "rc-0001|" + name + kRemoteRest; }

// Builds a notification for the stub. The rows show which field each kind reads: battery levels go
// in number, while names, versions and alias identities go in text.
stub::Notification Note(stub::Note kind, const std::string& identity, const std::string& text = "",
                        int32_t number = 0) {
  stub::Notification n;
  n.kind = kind;
  n.identity = identity;
  n.text = text;
  n.number = number;
  return n;
}

// Its helpers count the callback's events before and after one step, so each check sees only the
// event that step produced.
class ClientInfoUpdateTest : public ClientServiceTest {
 protected:
  // One notification, and the event it gave (none: "").
  std::string EventOf(const stub::Notification& notification) {
    // This is the count before delivery. If no new event appears, the helper returns "". If more
    // than one appears, the EXPECT fails but the last one is still returned.
    const size_t events = callback.Events().size();
    Deliver(notification);
    const std::vector<Event> all = callback.Events();
    if (all.size() == events) return "";
    EXPECT_EQ(all.size(), events + 1);
    return all.back().text;
  }
  // The client's update of rc-0001 with a hand-written text, and the event it gave.
  std::string EventOfText(const std::string& text) {
    const size_t events = callback.Events().size();
    // Calls the client's update directly with a hand-written text and the controller's rc-0001,
    // without going through the information listener. This tests the text format exactly as the
    // client reads it.
    client->onAccessoryInfoUpdate(client->getConnController()->getAccessoryByIdentity("rc-0001"), text);
    const std::vector<Event> all = callback.Events();
    if (all.size() == events) return "";
    EXPECT_EQ(all.size(), events + 1);
    return all.back().text;
  }
};

// Each notification kind the listener handles, paired with the single event (or none) it gives at
// the module's callback.
TEST_F(ClientInfoUpdateTest, EachNotificationKind) {
  struct Row {
    std::string what;
    stub::Notification notification;
    std::string event;  // "" for none
  };
  // In battery rows, the level passes through unchanged, even negative or INT32_MIN, and the
  // client adds connectionState: 1 for rc-0001 and 2 for gp-0002. An empty name keeps the
  // accessory's own name. An empty version fills availableVersion, serial and version from the
  // accessory, and ph-0005 gets no availableVersion. Alias changes give no event.
  const Row rows[] = {
      {"battery, connected", Note(stub::Note::kBatteryLevel, "rc-0001", "", 42),
       Update(kRemote, R"({"batteryLevel":42,"connectionState":1})")},
      {"battery, not connected", Note(stub::Note::kBatteryLevel, "gp-0002", "", 0),
       Update("gp-0002|Player 1 Pad|accessory.protocol.BLUETOOTH|accessory.category.GAME_CONTROLLER",
              R"({"batteryLevel":0,"connectionState":2})")},
      {"battery, negative", Note(stub::Note::kBatteryLevel, "rc-0001", "", -5),
       Update(kRemote, R"({"batteryLevel":-5,"connectionState":1})")},
      {"battery, lowest", Note(stub::Note::kBatteryLevel, "rc-0001", "", INT32_MIN),
       Update(kRemote, R"({"batteryLevel":-2147483648,"connectionState":1})")},
      {"name", Note(stub::Note::kNameChanged, "rc-0001", "Den Remote"), Update(Renamed("Den Remote"), "{}")},
      {"name with blanks", Note(stub::Note::kNameChanged, "rc-0001", "  two  blanks  "),
       Update(Renamed("  two  blanks  "), "{}")},
      {"empty name: the accessory's own", Note(stub::Note::kNameChanged, "rc-0001", ""), Update(kRemote, "{}")},
      {"firmware", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "2.0.0"),
       Update(kRemote, R"({"availableVersion":"2.0.0","serial":"RC0001SN9876","version":"1.2.3"})")},
      {"empty firmware: all three from the accessory", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", ""),
       Update(kRemote, R"({"availableVersion":"1.3.0","serial":"RC0001SN9876","version":"1.2.3"})")},
      {"empty firmware of an accessory without IAccessory2", Note(stub::Note::kFirmwareVersionAvailable, "ph-0005", ""),
       Update("ph-0005|Pocket Phone|accessory.protocol.BLUETOOTH|accessory.category.PHONE",
              R"({"serial":"PH0005","version":"14.1"})")},
      {"alias added", Note(stub::Note::kAliasAdded, "rc-0001", "gp-0002"), ""},
      {"alias removed", Note(stub::Note::kAliasRemoved, "rc-0001", "gp-0002"), ""},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Forget();
    EXPECT_EQ(EventOf(row.notification), row.event);
    // A notification that gives no event must also write no line.
    if (row.event.empty()) {
      EXPECT_EQ(Lines(mark), Lines_{});
    }
  }
  // Besides the events checked, no handler returned an error to the service.
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
}

TEST_F(ClientInfoUpdateTest, TheLinesOfAnUpdate) {
  Initialize();
  Deliver(Note(stub::Note::kBatteryLevel, "rc-0001", "", 42));
  // One battery update logs, in order: the listener's line, three basic-info parsing lines, the
  // extra-field handler's line for the connectionState it filled, and the client's line with the
  // whole extras JSON.
  EXPECT_EQ(Lines(mark),
            (Lines_{
                "DEBUG\t[QuorClientAccessoryInfoListener]onBatteryLevelChanged: accessory identity:rc-0001, "
                "name:Living Room Remote battery level:42",
                ClientLine("DEBUG", "parseAccessoryBasicInfo: accessory identity:rc-0001, name:Living Room Remote "
                                    "protocol:BLUETOOTH category:REMOTE_CONTROLLER"),
                ClientLine("DEBUG", "parseAccessoryBasicInfo: accessory identity:rc-0001, name:Living Room Remote"),
                ClientLine("INFO", "parseAccessoryBasicInfo: accessory identity:rc-0001, coverted "
                                   "protocol:accessory.protocol.BLUETOOTH coverted category:accessory.category.REMOTE_CONTROLLER"),
                "DEBUG\t[QuorClientExtraFieldsHandler]processExtraField: processed extra info key: connectionState",
                ClientLine("DEBUG", "onAccessoryInfoUpdate accessory identity:rc-0001 name:Living Room Remote "
                                    "category:accessory.category.REMOTE_CONTROLLER protocol:accessory.protocol.BLUETOOTH "
                                    "extraInfo in json:{\"extras\":{\"batteryLevel\":42,\"connectionState\":1}}"),
            }));
  Forget();
  Deliver(Note(stub::Note::kNameChanged, "rc-0001", "Den"));
  Deliver(Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "2.0"));
  // The listener logs both the current and the new name. In the client's line for the later
  // firmware update, the name is the accessory's own again, so the name change is not stored on
  // the accessory.
  EXPECT_EQ(LinesOf("[QuorClientAccessoryInfoListener]", mark),
            (Lines_{"DEBUG\t[QuorClientAccessoryInfoListener]onNameChanged: accessory identity:rc-0001, current: "
                    "name:Living Room Remote new name:Den",
                    "DEBUG\t[QuorClientAccessoryInfoListener]onFirmwareVersionAvailable: accessory identity:rc-0001, "
                    "available version:2.0"}));
  // The new name is in the client's line.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]onAccessoryInfoUpdate", mark),
            (Lines_{ClientLine("DEBUG", "onAccessoryInfoUpdate accessory identity:rc-0001 name:Den "
                                        "category:accessory.category.REMOTE_CONTROLLER protocol:accessory.protocol.BLUETOOTH "
                                        "extraInfo in json:{\"extras\":{}}"),
                    ClientLine("DEBUG", "onAccessoryInfoUpdate accessory identity:rc-0001 name:Living Room Remote "
                                        "category:accessory.category.REMOTE_CONTROLLER protocol:accessory.protocol.BLUETOOTH "
                                        "extraInfo in json:{\"extras\":{\"availableVersion\":\"2.0\",\"serial\":"
                                        "\"RC0001SN9876\",\"version\":\"1.2.3\"}}")}));
}

// Values containing the text format's separators, percent signs, newlines or non-UTF-8 bytes reach
// the event whole, never split into extra fields.
TEST_F(ClientInfoUpdateTest, NamesAndVersionsArriveWhole) {
  struct Row {
    std::string what;
    stub::Notification notification;
    std::string event;
  };
  // A name that is not UTF-8 stays raw in the basic info. A version that is not UTF-8 has its bad
  // bytes replaced in the extras JSON.
  const Row rows[] = {
      {"a name that looks like a field", Note(stub::Note::kNameChanged, "rc-0001", "x;batteryLevel:5"),
       Update(Renamed("x;batteryLevel:5"), "{}")},
      {"colon and semicolon", Note(stub::Note::kNameChanged, "rc-0001", "Bear; Toy:1"), Update(Renamed("Bear; Toy:1"), "{}")},
      {"newline", Note(stub::Note::kNameChanged, "rc-0001", "two\nlines\n"), Update(Renamed("two\nlines\n"), "{}")},
      {"percent signs", Note(stub::Note::kNameChanged, "rc-0001", "100%3B %25 %"), Update(Renamed("100%3B %25 %"), "{}")},
      {"only separators", Note(stub::Note::kNameChanged, "rc-0001", ";;:"), Update(Renamed(";;:"), "{}")},
      {"not UTF-8", Note(stub::Note::kNameChanged, "rc-0001", "caf\xE9"), Update(Renamed("caf\xE9"), "{}")},
      {"a version that looks like fields", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "9;serial:FAKE;version:"),
       Update(kRemote, R"({"availableVersion":"9;serial:FAKE;version:","serial":"RC0001SN9876","version":"1.2.3"})")},
      {"a version with a newline", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "2.0\nbeta"),
       Update(kRemote, R"({"availableVersion":"2.0\nbeta","serial":"RC0001SN9876","version":"1.2.3"})")},
      {"a version that is not UTF-8", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "3.0\xFF\xC3"),
       Update(kRemote, "{\"availableVersion\":\"3.0" FFFD FFFD "\",\"serial\":\"RC0001SN9876\",\"version\":\"1.2.3\"}")},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(EventOf(row.notification), row.event);
  }
  // A name the service reports: separators in the fixture's toy, bytes that are not UTF-8.
  stub::Accessory toy = *stub::FindAccessory("toy-0006");
  // Setting these on the stored toy sends the serial and version through the path that fills them
  // from the accessory. The toy's name already carries ';' and ':'.
  toy.serialNumber = "T\x80;6";
  toy.firmwareVersion = "1.0\xC0";
  stub::PutAccessory(toy);
  EXPECT_EQ(EventOf(Note(stub::Note::kFirmwareVersionAvailable, "toy-0006", "")),
            Update("toy-0006|Bear; Toy:1|accessory.protocol.BLUETOOTH|accessory.category.TOY",
                   "{\"serial\":\"T" FFFD ";6\",\"version\":\"1.0" FFFD "\"}"));
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
}

// The listener's text format on its own: parseInfoFields and stringifyInfoFields, without going
// through the client.
TEST_F(ClientInfoUpdateTest, TextsAreReadAsWritten) {
  struct Row {
    std::string text;
    Fields fields;
  };
  // Pairs are "key:value;". The first ':' splits a pair, and later colons stay in the value. A
  // pair without ':' gets an empty value. A last pair with no ';' is still read. Anything from a
  // newline to the ';' is dropped, duplicates are kept in order, and "" gives no fields.
  const Row rows[] = {
      {"", {}},
      {"name:W;", {{"name", "W"}}},
      {"batteryLevel:42;connectionState:;", {{"batteryLevel", "42"}, {"connectionState", ""}}},
      {"availableVersion:V;version:;serial:;", {{"availableVersion", "V"}, {"version", ""}, {"serial", ""}}},
      {"name:two  words ;", {{"name", "two  words "}}},
      {"name:a\nb;", {{"name", "a"}}},
      {"name:a:b;", {{"name", "a:b"}}},
      {";;", {{"", ""}, {"", ""}}},
      {"batteryLevel:5", {{"batteryLevel", "5"}}},
      {"key;", {{"key", ""}}},
      {":v;", {{"", "v"}}},
      {"a:1;a:2;", {{"a", "1"}, {"a", "2"}}},
      {"name:100%;", {{"name", "100%"}}},
      {"name:%zz%4;", {{"name", "%zz%4"}}},
  };
  Initialize();
  // A listener that was never given the client is enough here, since parsing and writing only use
  // the text.
  const ozmi::BasePtr<quban::QuorClientAccessoryInfoListener> listener =
      quban::makeListener<quban::QuorClientAccessoryInfoListener>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(listener->parseInfoFields(row.text), row.fields);
  }
  // The listener's texts of ordinary values.
  const std::pair<Fields, std::string> written[] = {
      {{}, ""},
      {{{"batteryLevel", "42"}, {"connectionState", ""}}, "batteryLevel:42;connectionState:;"},
      {{{"name", "Den Remote"}}, "name:Den Remote;"},
      {{{"availableVersion", "1.3.0"}, {"version", ""}, {"serial", ""}}, "availableVersion:1.3.0;version:;serial:;"},
  };
  for (const auto& [fields, text] : written) {
    SCOPED_TRACE(text);
    EXPECT_EQ(listener->stringifyInfoFields(fields), text);
  }
  // Any bytes come back whole.
  std::string every;
  // All 256 byte values, including ';', ':', '%', newline and NUL. The round trip below must give
  // them back unchanged, so the writer has to escape the separators.
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  const Fields odd = {{"name", every}, {"serial", "%3B;:\n%"}, {"version", ""}, {"", ";"}};
  EXPECT_EQ(listener->parseInfoFields(listener->stringifyInfoFields(odd)), odd);
  // Only the four codes the writer uses are read back; other '%' text stands as it is.
  EXPECT_EQ(listener->parseInfoFields("name:%41%3a%0D%3B%25%0A%2;serial:%7E%3A;"),
            (Fields{{"name", "%41%3a%0D;%\n%2"}, {"serial", "%7E:"}}));
}

// What the client does with each field of a text, and which ERROR lines that produces.
TEST_F(ClientInfoUpdateTest, TheClientAppliesTheFieldsOfAText) {
  struct Row {
    std::string text;
    std::string event;
    Lines_ errors;
  };
  // An empty value fills the field from the accessory: "batteryLevel:;" gives the stub's 87.
  // Unknown keys are ignored. The battery level goes through stoi, so " -7x" reads as -7, while
  // "abc" logs an error and leaves only that field out. Among repeated serials, "S2" wins. Address
  // and the ids other than connection state are filled only when empty; given values leave them
  // out.
  const Row rows[] = {
      {"name:;", Update(kRemote, "{}"), {}},
      {"batteryLevel:;", Update(kRemote, R"({"batteryLevel":87})"), {}},
      {"colour:blue;", Update(kRemote, "{}"), {}},
      {"colour:;", Update(kRemote, "{}"), {}},
      {";;", Update(kRemote, "{}"), {}},
      {"name:New;batteryLevel:3;", Update(Renamed("New"), R"({"batteryLevel":3})"), {}},
      {"batteryLevel: -7x;", Update(kRemote, R"({"batteryLevel":-7})"), {}},
      {"batteryLevel:abc;serial:S;", Update(kRemote, R"({"serial":"S"})"),
       {ClientLine("ERROR", "operator(): invalid argument stoi")}},
      {"serial:S1;serial:S2;", Update(kRemote, R"({"serial":"S2"})"), {}},
      {"serial:;serial:S1;", Update(kRemote, R"({"serial":"RC0001SN9876"})"), {}},
      {"version:9;availableVersion:8;serial:7;connectionState:;",
       Update(kRemote, R"({"availableVersion":"8","connectionState":1,"serial":"7","version":"9"})"), {}},
      {"address:;capabilities:;vendorId:;productId:;pairingState:;timestampPaired:;timestampConnected:;"
       "timestampDisconnected:;",
       Update(kRemote,
              R"({"address":"0A:1B:2C:3D:4E:5F","capabilities":["accessory.capability.IR_BLAST","accessory.capability.POINTING"],)"
              R"("pairingState":true,"productId":1,"timestampConnected":1700000500,"timestampDisconnected":1699990000,)"
              R"("timestampPaired":1700000000,"vendorId":4660})"),
       {}},
      {"address:00;vendorId:5;", Update(kRemote, "{}"), {}},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Forget();
    EXPECT_EQ(EventOfText(row.text), row.event);
    // Only this text's ERROR lines are compared; debug and info lines may vary.
    Lines_ errors;
    for (std::string& line : LinesFromInfo(mark)) {
      if (line.starts_with("ERROR")) errors.push_back(line);
    }
    EXPECT_EQ(errors, row.errors);
  }
  // A level past int's range makes stoi throw out_of_range, and it leaves onAccessoryInfoUpdate
  // uncaught. Unlike "abc", it is not turned into an ERROR line.
  EXPECT_THROW(EventOfText("batteryLevel:99999999999;"), std::out_of_range);
}

// Each way an update can stop before the module's callback, with the line it writes.
TEST_F(ClientInfoUpdateTest, UpdatesThatGoNowhere) {
  // Made before Initialize and never handed to the client; refreshDelegate below hands it over
  // later.
  const ozmi::BasePtr<quban::QuorClientAccessoryInfoListener> loose =
      quban::makeListener<quban::QuorClientAccessoryInfoListener>();
  Initialize();
  const ozmi::BasePtr<cc::IAccessory> accessory = client->getConnController()->getAccessoryByIdentity("rc-0001");
  Forget();
  // An empty text gives only a warning and no event.
  EXPECT_EQ(EventOfText(""), "");
  EXPECT_EQ(Lines(mark), Lines_{ClientLine("WARNING", "onAccessoryInfoUpdate: empty accessory info")});

  // A listener that was never given the client.
  Forget();
  // Each handler checks for its client first and logs an error instead of forwarding.
  loose->onBatteryLevelChanged(ozmi::View<cc::IAccessory>(accessory), 1);
  loose->onNameChanged(ozmi::View<cc::IAccessory>(accessory), ozmi::StringView("n"));
  loose->onFirmwareVersionAvailable(ozmi::View<cc::IAccessory>(accessory), ozmi::StringView("1"));
  EXPECT_EQ(Lines(mark),
            (Lines_{"ERROR\t[QuorClientAccessoryInfoListener]onBatteryLevelChanged: invalid client callback",
                    "ERROR\t[QuorClientAccessoryInfoListener]onNameChanged: invalid client callback",
                    "ERROR\t[QuorClientAccessoryInfoListener]onFirmwareVersionAvailable: invalid client callback"}));

  // A listener given the client, with no accessory.
  client->refreshDelegate(loose);
  Forget();
  // An empty View stands for a null accessory, which the handler reports after finding the client.
  loose->onNameChanged(ozmi::View<cc::IAccessory>(), ozmi::StringView("n"));
  EXPECT_EQ(Lines(mark), Lines_{"ERROR\t[QuorClientAccessoryInfoListener]onNameChanged: accessory is null"});

  // Connection monitoring released: no information listener.
  client->deinitAccessoryConnection();
  Forget();
  // After deinitAccessoryConnection, the client has no information listener to parse the text
  // with, so it logs an error and sends nothing.
  EXPECT_EQ(EventOfText("name:x;"), "");
  EXPECT_EQ(Lines(mark), Lines_{ClientLine("ERROR", "onAccessoryInfoUpdate: null accessory info listener")});

  // No client callback.
  client->deinitialize();
  Forget();
  // The accessory fetched before deinitialize is still usable here; the missing callback is what
  // stops the update.
  client->onAccessoryInfoUpdate(accessory, "name:x;");
  EXPECT_EQ(Lines(mark), Lines_{ClientLine("ERROR", "onAccessoryInfoUpdate: client callback not configured")});
  // No step in this test delivered an update to the callback.
  EXPECT_EQ(callback.Events().size(), 0u);
}

// A service error while filling one field leaves only that field out. An error while reading the
// accessory itself ends the handler.
TEST_F(ClientInfoUpdateTest, ServiceErrorsDuringAnUpdate) {
  Initialize();
  // A filler's error leaves its field out; the update goes on.
  stub::FailNext({"IAccessory.isConnected", 1, stub::Lineage("Busy"), "later", "rc-0001"});
  EXPECT_EQ(EventOf(Note(stub::Note::kBatteryLevel, "rc-0001", "", 42)), Update(kRemote, R"({"batteryLevel":42})"));
  EXPECT_EQ(LinesOf("[QuorClientExtraFieldsHandler]", mark),
            Lines_{"ERROR\t[QuorClientExtraFieldsHandler]processExtraField: failed to retrieve connectionState, " +
                   What(ServiceLineage("Busy"), "later")});
  // An error reading the accessory itself is returned to the service; nothing is forwarded.
  const struct {
    std::string method;
    stub::Notification notification;
    std::string listenerMethod;
  } rows[] = {
      {"IAccessory.getIdentity", Note(stub::Note::kBatteryLevel, "rc-0001", "", 1),
       "IAccessoryInformationListener.onBatteryLevelChanged"},
      {"IAccessory.getName", Note(stub::Note::kNameChanged, "rc-0001", "n"), "IAccessoryInformationListener.onNameChanged"},
      {"IAccessory.getProtocol", Note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "1"),
       "IAccessoryInformationListener2.onFirmwareVersionAvailable"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // Cleared so that each row sees only its own error.
    stub::ClearListenerErrors();
    stub::FailNext({row.method, 1, stub::Lineage("NotFound"), "gone", "rc-0001"});
    EXPECT_EQ(EventOf(row.notification), "");
    EXPECT_EQ(stub::ListenerErrors(),
              (std::vector<stub::ListenerError>{{row.listenerMethod, stub::Lineage("NotFound"), "gone"}}));
  }
}

// Serial numbers and MAC addresses must never appear as quoted values in any info line.
TEST_F(ClientInfoUpdateTest, NoInfoLineShowsAnAddressOrSerial) {
  Initialize();
  for (const stub::Accessory& a : stub::Accessories()) {
    std::string info;
    // For every accessory, each path that may log its details runs: its info, the paired list, and
    // the two notifications that make an update.
    EXPECT_EQ(client->getAccessoryInfo(a.identity, true, {}, info), 0);
    std::vector<std::string> texts;
    EXPECT_EQ(client->getAccessoryList("accessory.listtype.PAIRED", texts), 0);
    Deliver(Note(stub::Note::kFirmwareVersionAvailable, a.identity, ""));
    Deliver(Note(stub::Note::kBatteryLevel, a.identity, "", 1));
  }
  EXPECT_EQ(callback.Events().size(), 16u);
  const Lines_ lines = LinesFromInfo(mark);
  for (const stub::Accessory& a : stub::Accessories()) {
    std::vector<std::string> secrets = {a.serialNumber};
    if (a.macAddress) {
      // Six pairs of hex digits and five colons make 17 characters, plus the terminator.
      char address[18];
      const auto& b = *a.macAddress;
      std::snprintf(address, sizeof address, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
      secrets.push_back(address);
    }
    for (const std::string& secret : secrets) {
      for (const std::string& line : lines) {
        // The secret is searched with quotes around it, the form a value takes in the logged JSON.
        EXPECT_EQ(line.find("\"" + secret + "\""), std::string::npos) << line;
      }
    }
  }
}

}  // namespace
}  // namespace client_test
