// The accessory documents against the stand-in service's fixture, byte for byte: the lists
// of basic information, the information document with its extra fields, the configuration
// document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "client_expected_lines.h"
#include "client_service_fixture.h"

namespace client_test {
namespace {

using Lines_ = std::vector<std::string>;

// Prefix of the qualified error names inside the bracketed lineage of service error lines. It is a
// macro so it can be pasted between other literals by literal concatenation, as in "[" CC
// "NotFound," CC "ConnectivityError]".
#define CC "com.tarsil.vantor.connectivity_controller."
// The bytes the expected documents hold in place of each byte that is not part of valid UTF-8. In
// every row here one copy stands for one such byte, so the two bytes of a cut-off sequence become
// two copies.
#define FFFD "\xEF\xBF\xBD"

// The basic information of the fixture's accessories, as JSON objects.
constexpr char kRemoteBasics[] =
    R"({"category":"accessory.category.REMOTE_CONTROLLER","identity":"rc-0001","name":"Living Room Remote","protocol":"accessory.protocol.BLUETOOTH"})";
constexpr char kPadBasics[] =
    R"({"category":"accessory.category.GAME_CONTROLLER","identity":"gp-0002","name":"Player 1 Pad","protocol":"accessory.protocol.BLUETOOTH"})";
// Written with ordinary escapes rather than a raw string because the name holds quotes. The
// expected JSON escapes them as \" and passes the bytes above 0x7F through unchanged.
constexpr char kHeadsetBasics[] =
    "{\"category\":\"accessory.category.AUDIO_VIDEO\",\"identity\":\"hs-0003-a-very-long-identity-string\","
    "\"name\":\"Casque \\\"\xC3\x89mile\\\" Pro\",\"protocol\":\"accessory.protocol.BLUETOOTH\"}";
constexpr char kKeyboardBasics[] =
    R"({"category":"accessory.category.PERIPHERAL","identity":"kb-0004","name":"USB Keyboard","protocol":"accessory.protocol.USB"})";
constexpr char kToyBasics[] =
    R"({"category":"accessory.category.TOY","identity":"toy-0006","name":"Bear; Toy:1","protocol":"accessory.protocol.BLUETOOTH"})";
// Category and protocol are plain "Unknown", outside the name tables; every list or document
// holding this accessory also logs the two lines of kOddConversionLines.
constexpr char kOddBasics[] = R"({"category":"Unknown","identity":"odd-0007","name":"Odd Thing","protocol":"Unknown"})";
constexpr char kStickBasics[] =
    R"({"category":"accessory.category.GAME_CONTROLLER","identity":"usb-gc-0008","name":"Arcade Stick","protocol":"accessory.protocol.USB"})";

// Wraps one basics object as the document getAccessoryList gives per accessory. It is also what
// getAccessoryInfo gives when no extras are asked, as TheKeysSelectTheExtras checks.
std::string Basics(const std::string& object) { return R"({"basics":)" + object + "}"; }

// Shorter name for ClientLine, called here always with a level and a message.
const auto Line = ClientLine;

// Built from typeid names at run time rather than written out, so the expected text follows
// whatever names the compiler gives the two types.
const std::string kStringToStd =
    std::string("Invalid cast from") + typeid(ozmi::String).name() + " to " + typeid(std::string).name();

// The error lines of the odd accessory's protocol and category, outside the name tables.
const Lines_ kOddConversionLines = {
    Line("ERROR", "covertAccessoryProtocol: faild convert protocol, " + kStringToStd),
    Line("ERROR", "covertAccessoryCategory: faild convert category, " + kStringToStd),
};

// Adds two static helpers that edit the stub service's fixture data or arm a failure before a
// client call.
class ClientDocumentsTest : public ClientServiceTest {
 protected:
  // ASSERT_TRUE inside a void helper returns only from Change, not from the test, so an unknown
  // identity is reported and the test goes on.
  static void Change(const std::string& identity, const std::function<void(stub::Accessory&)>& change) {
    std::optional<stub::Accessory> a = stub::FindAccessory(identity);
    ASSERT_TRUE(a.has_value()) << identity;
    // The change is made on a copy and only takes effect when PutAccessory writes the whole
    // accessory back.
    change(*a);
    stub::PutAccessory(*a);
  }
  // Arms the stub so that `method`, called for `identity`, fails with the lineage of `error` and
  // with `message`. The defaults give "Busy" and "refused"; the list tests pass an empty identity
  // for controller methods.
  static void Fail(const std::string& method, const std::string& identity, const std::string& error = "Busy",
                   const std::string& message = "refused") {
    stub::FailNext({method, 1, stub::Lineage(error), message, identity});
  }
};

// ---- Lists ----

TEST_F(ClientDocumentsTest, EachListTypeGivesItsAccessoriesInServiceOrder) {
  // Without these two edits the discovered list is empty, as AnEmptyListIsNotAnError relies on.
  Change("gp-0002", [](stub::Accessory& a) { a.discovered = true; });
  Change("odd-0007", [](stub::Accessory& a) { a.discovered = true; });
  struct Row {
    std::string listType;
    std::string call;
    Lines_ texts;
  };
  // Each list type maps to exactly one controller call and to its texts in the order the service
  // gives them. For example, PAIRED gives the remote, the keyboard and the stick.
  const Row rows[] = {
      {"accessory.listtype.PAIRED", "IConnectivityController.getAssociatedAccessories(null)",
       {Basics(kRemoteBasics), Basics(kKeyboardBasics), Basics(kStickBasics)}},
      {"accessory.listtype.CONNECTED", "IConnectivityController.getConnectedAccessories(null)",
       {Basics(kRemoteBasics), Basics(kKeyboardBasics)}},
      {"accessory.listtype.DISCOVERED", "IConnectivityController.getDiscoveredAccessories(null)",
       {Basics(kPadBasics), Basics(kOddBasics)}},
  };
  // Initialize runs once. Each row starts with Forget() so that the journal and the log lines
  // compared below are those of that row.
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.listType);
    Forget();
    // The vector starts with "kept" because getAccessoryList appends to it rather than replacing
    // it; the expected vector keeps "kept" first.
    std::vector<std::string> texts = {"kept"};
    EXPECT_EQ(client->getAccessoryList(row.listType, texts), 0);
    Lines_ expected = {"kept"};
    expected.insert(expected.end(), row.texts.begin(), row.texts.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(ControllerCalls(), Lines_{row.call});

    // The expected log is a type line, then a count line, then one json line per accessory, then
    // "done". For DISCOVERED the count reads "2 accessory.listtype.DISCOVERED accessories found".
    Lines_ lines = {Line("DEBUG", "getAccessoryList: accessory list type:" + row.listType),
                    Line("DEBUG", "getAccessoryList: " + std::to_string(row.texts.size()) + " " + row.listType +
                                      " accessories found")};
    for (const std::string& text : row.texts) {
      // The odd accessory is found by its identity inside the text. Its two conversion errors come
      // just before its own json line, because they are logged while its basics are read.
      if (text.find("odd-0007") != std::string::npos) {
        lines.insert(lines.end(), kOddConversionLines.begin(), kOddConversionLines.end());
      }
      lines.push_back(Line("DEBUG", "getAccessoryList: basicInfo in json:" + text));
    }
    lines.push_back(Line("INFO", "getAccessoryList: done"));
    EXPECT_EQ(Lines(mark), lines);
  }
}

TEST_F(ClientDocumentsTest, OtherListTypesAskNothingAndFindNothing) {
  // The types differ from the valid ones by case, a trailing space, another prefix, a missing
  // prefix or being empty; the match is exact, so none of them is a list type.
  const std::string types[] = {"accessory.listtype.paired", "accessory.listtype.PAIRED ", "ACCESSORY.LISTTYPE.CONNECTED",
                               "accessory.dfumode.MANUAL", "PAIRED", ""};
  // The same result both before and after Initialize shows that an unknown type is answered before
  // the initialisation check. Otherwise the call would return 1, as in
  // AFailingListLeavesTheTextsAlone.
  for (const bool initialized : {false, true}) {
    if (initialized) Initialize();
    for (const std::string& type : types) {
      SCOPED_TRACE(type + (initialized ? " initialized" : " not initialized"));
      Forget();
      std::vector<std::string> texts;
      EXPECT_EQ(client->getAccessoryList(type, texts), 0);
      EXPECT_TRUE(texts.empty());
      // An empty journal means no service call at all is made for these types.
      EXPECT_TRUE(stub::Journal().empty());
      EXPECT_EQ(Lines(mark), (Lines_{Line("DEBUG", "getAccessoryList: accessory list type:" + type),
                                     Line("INFO", "getAccessoryList: No " + type + " accessories found"),
                                     Line("INFO", "getAccessoryList: done")}));
    }
  }
}

// Only the lines LinesFromInfo keeps are compared here, which leaves out the debug type line
// checked in the tests above.
TEST_F(ClientDocumentsTest, AnEmptyListIsNotAnError) {
  Initialize();
  std::vector<std::string> texts;
  EXPECT_EQ(client->getAccessoryList("accessory.listtype.DISCOVERED", texts), 0);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(LinesFromInfo(mark), (Lines_{Line("INFO", "getAccessoryList: No accessory.listtype.DISCOVERED accessories found"),
                                         Line("INFO", "getAccessoryList: done")}));
}

TEST_F(ClientDocumentsTest, AFailingListLeavesTheTextsAlone) {
  {
    std::vector<std::string> texts = {"kept"};
    // Before Initialize the call returns 1 and neither appends to nor clears the texts.
    EXPECT_EQ(client->getAccessoryList("accessory.listtype.PAIRED", texts), 1) << "not initialised";
    EXPECT_EQ(texts, Lines_{"kept"});
    EXPECT_EQ(LinesFromInfo(mark), NotInitializedLines("getAccessoryList"));
  }
  Initialize();
  struct Row {
    std::string listType;
    std::string method;
    std::string error;
    int status;
  };
  // Each list method fails with a different error, and each error gives its own status. The texts
  // keep only "kept", so nothing read before the failure is appended.
  const Row rows[] = {
      {"accessory.listtype.PAIRED", "IConnectivityController.getAssociatedAccessories", "Busy", 6},
      {"accessory.listtype.CONNECTED", "IConnectivityController.getConnectedAccessories", "ServerDisconnected", 12},
      {"accessory.listtype.DISCOVERED", "IConnectivityController.getDiscoveredAccessories", "TryAgain", 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.listType);
    Forget();
    // The identity is empty because these are controller methods, not calls on one accessory.
    Fail(row.method, "", row.error, "not now");
    std::vector<std::string> texts = {"kept"};
    EXPECT_EQ(client->getAccessoryList(row.listType, texts), row.status);
    EXPECT_EQ(texts, Lines_{"kept"});
    EXPECT_EQ(LinesFromInfo(mark), ServiceFailureLines("getAccessoryList", row.error, "not now", row.status));
  }
}

TEST_F(ClientDocumentsTest, AnAccessoryReadInPartKeepsWhatWasRead) {
  struct Row {
    std::string method;
    std::string basics;
  };
  // The rows follow the order in which the getters run: name, identity, protocol, category. A
  // failing getter stops the read there, and the members read before it stay, still written in key
  // order. For example, a failing getProtocol leaves identity and name.
  const Row rows[] = {
      {"IAccessory.getName", "{}"},
      {"IAccessory.getIdentity", R"({"name":"USB Keyboard"})"},
      {"IAccessory.getProtocol", R"({"identity":"kb-0004","name":"USB Keyboard"})"},
      {"IAccessory.getCategory",
       R"({"identity":"kb-0004","name":"USB Keyboard","protocol":"accessory.protocol.USB"})"},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    Forget();
    Fail(row.method, "kb-0004", "NotFound", "gone");
    std::vector<std::string> texts;
    // A partial read of one accessory does not fail the list. The call still returns 0, and the
    // other two accessories keep their full basics.
    EXPECT_EQ(client->getAccessoryList("accessory.listtype.PAIRED", texts), 0);
    EXPECT_EQ(texts, (Lines_{Basics(kRemoteBasics), Basics(row.basics), Basics(kStickBasics)}));
    // One error line, naming the failed error and its parent lineage with the message, replaces
    // the keyboard's json debug line in the INFO-and-above view.
    EXPECT_EQ(LinesFromInfo(mark),
              (Lines_{Line("ERROR", "jsonlizeAccessoryBasicInfo: incompletely, [" CC "NotFound," CC
                                    "ConnectivityError]: gone"),
                      Line("INFO", "getAccessoryList: done")}));
  }
}

TEST_F(ClientDocumentsTest, TextsOfAnyBytesAreWrittenAsValidJson) {
  struct Row {
    std::string name;
    std::string identity;
    std::string json;  // the basic information
  };
  const Row rows[] = {
      {"quote \" backslash \\ slash / tab \t", "id",
       R"({"category":"accessory.category.PHONE","identity":"id","name":"quote \" backslash \\ slash / tab \t","protocol":"accessory.protocol.BLUETOOTH"})"},
      {"line\nfeed \x01 \x7F", "id",
       "{\"category\":\"accessory.category.PHONE\",\"identity\":\"id\",\"name\":\"line\\nfeed \\u0001 \x7F\","
       "\"protocol\":\"accessory.protocol.BLUETOOTH\"}"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE", "id",
       "{\"category\":\"accessory.category.PHONE\",\"identity\":\"id\",\"name\":\"\xE6\x97\xA5\xE6\x9C\xAC "
       "\xF0\x9F\x8E\xAE\",\"protocol\":\"accessory.protocol.BLUETOOTH\"}"},
      {"caf\xE9 \xE2\x82", "\xFFid",
       "{\"category\":\"accessory.category.PHONE\",\"identity\":\"" FFFD "id\",\"name\":\"caf" FFFD " " FFFD FFFD
       "\",\"protocol\":\"accessory.protocol.BLUETOOTH\"}"},
  };
  // With every accessory unassociated, the paired list holds only the copy each row adds.
  UnassociateAll();
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    // Each row starts from the untouched ph-0005 and puts an associated copy under the row's
    // identity. The copy is removed at the end of the row, so the next row's list again holds
    // exactly one accessory.
    stub::Accessory a = *stub::FindAccessory("ph-0005");
    a.identity = row.identity;
    a.name = row.name;
    a.associated = true;
    stub::PutAccessory(a);
    std::vector<std::string> texts;
    EXPECT_EQ(client->getAccessoryList("accessory.listtype.PAIRED", texts), 0);
    EXPECT_EQ(texts, Lines_{Basics(row.json)});
    stub::RemoveAccessory(row.identity);
  }
}

// ---- Information ----

// The members of rc-0001's "extras", in key order, as the fields write them.
const std::pair<std::string, std::string> kRemoteExtras[] = {
    {"address", R"("0A:1B:2C:3D:4E:5F")"},
    {"availableVersion", R"("1.3.0")"},
    {"batteryLevel", "87"},
    {"capabilities", R"(["accessory.capability.IR_BLAST","accessory.capability.POINTING"])"},
    {"connectionState", "1"},
    {"pairingState", "true"},
    {"productId", "1"},
    {"serial", R"("RC0001SN9876")"},
    {"timestampConnected", "1700000500"},
    {"timestampDisconnected", "1699990000"},
    {"timestampPaired", "1700000000"},
    {"vendorId", "4660"},
    {"version", R"("1.2.3")"},
};

// rc-0001's "extras" with the members of `keys` (all when empty) but those of `without`.
std::string RemoteExtras(const std::vector<std::string>& keys, const std::string& without = "") {
  std::string object;
  for (const auto& [key, value] : kRemoteExtras) {
    if (key == without) continue;
    // A non-empty `keys` only filters; the order always comes from kRemoteExtras. For example,
    // {"vendorId","address"} gives {"address":"0A:1B:2C:3D:4E:5F","vendorId":4660}.
    if (!keys.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
    // The comma goes before every member but the first, so an empty result is "{}".
    object += (object.empty() ? "" : ",") + ("\"" + key + "\":" + value);
  }
  return "{" + object + "}";
}

// The full information document: the basics, then the extras object.
std::string Document(const std::string& basics, const std::string& extras) {
  return R"({"basics":)" + basics + R"(,"extras":)" + extras + "}";
}

TEST_F(ClientDocumentsTest, EachExtraFieldAloneAndAllThirteen) {
  Initialize();
  for (const auto& [key, value] : kRemoteExtras) {
    SCOPED_TRACE(key);
    // Starting from "before" shows that getAccessoryInfo replaces its output, unlike
    // getAccessoryList, which appends.
    std::string info = "before";
    EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {key}, info), 0);
    EXPECT_EQ(info, Document(kRemoteBasics, "{\"" + key + "\":" + value + "}"));
  }
  std::string info;
  // An empty key list with needExtraInfo true asks for all thirteen fields. The literal below
  // equals Document(kRemoteBasics, RemoteExtras({})), written out in full.
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {}, info), 0);
  EXPECT_EQ(info,
            R"({"basics":{"category":"accessory.category.REMOTE_CONTROLLER","identity":"rc-0001","name":"Living Room Remote","protocol":"accessory.protocol.BLUETOOTH"},)"
            R"("extras":{"address":"0A:1B:2C:3D:4E:5F","availableVersion":"1.3.0","batteryLevel":87,)"
            R"("capabilities":["accessory.capability.IR_BLAST","accessory.capability.POINTING"],"connectionState":1,)"
            R"("pairingState":true,"productId":1,"serial":"RC0001SN9876","timestampConnected":1700000500,)"
            R"("timestampDisconnected":1699990000,"timestampPaired":1700000000,"vendorId":4660,"version":"1.2.3"}})");
}

TEST_F(ClientDocumentsTest, EveryFixtureAccessoryWithAllItsFields) {
  struct Row {
    std::string identity;
    std::string document;
  };
  const Row rows[] = {
      {"gp-0002",
       Document(kPadBasics,
                R"({"address":"00:05:10:A0:B1:C2","availableVersion":"2.1.0","batteryLevel":54,)"
                R"("capabilities":["accessory.capability.POINTING"],"connectionState":2,"pairingState":false,)"
                R"("productId":2508,"serial":"GP0002SN1234","timestampConnected":0,"timestampDisconnected":0,)"
                R"("timestampPaired":0,"vendorId":1356,"version":"2.0.0"})")},
      // No IAccessory2: no "availableVersion".
      {"hs-0003-a-very-long-identity-string",
       Document(kHeadsetBasics,
                R"({"address":"11:22:33:44:55:66","batteryLevel":100,"capabilities":["accessory.capability.AUDIO_SINK",)"
                R"("accessory.capability.AUDIO_SOURCE","accessory.capability.CALL_CLIENT"],"connectionState":2,)"
                R"("pairingState":false,"productId":3,"serial":"HS3","timestampConnected":0,"timestampDisconnected":0,)"
                R"("timestampPaired":0,"vendorId":2,"version":"5.4"})")},
      // No Bluetooth information: no "address"; an empty available version.
      {"kb-0004",
       Document(kKeyboardBasics,
                R"({"availableVersion":"","batteryLevel":0,"capabilities":["accessory.capability.KEYBOARD"],)"
                R"("connectionState":1,"pairingState":true,"productId":49948,"serial":"KB4",)"
                R"("timestampConnected":1690000000,"timestampDisconnected":0,"timestampPaired":1690000000,)"
                R"("vendorId":1133,"version":"0.9"})")},
      {"toy-0006",
       Document(kToyBasics,
                R"({"address":"70:70:70:00:00:06","batteryLevel":12,"capabilities":[],"connectionState":2,)"
                R"("pairingState":false,"productId":6,"serial":"TOY6","timestampConnected":0,)"
                R"("timestampDisconnected":0,"timestampPaired":0,"vendorId":6,"version":"1.0"})")},
      // Neither Bluetooth information nor IAccessory2: eleven members.
      {"odd-0007",
       Document(kOddBasics,
                R"({"batteryLevel":0,"capabilities":["Unknown","accessory.capability.KEYBOARD"],"connectionState":2,)"
                R"("pairingState":false,"productId":7,"serial":"ODD7","timestampConnected":0,)"
                R"("timestampDisconnected":0,"timestampPaired":0,"vendorId":-1,"version":"7"})")},
      // The nanoseconds of the last disconnection are dropped.
      {"usb-gc-0008",
       Document(kStickBasics,
                R"({"batteryLevel":0,"capabilities":["accessory.capability.POINTING"],"connectionState":2,)"
                R"("pairingState":true,"productId":8,"serial":"GC8","timestampConnected":0,)"
                R"("timestampDisconnected":1695000900,"timestampPaired":1695000000,"vendorId":3853,"version":"3.3"})")},
  };
  // The expected documents show fields dropped when an interface is missing, a negative vendorId
  // written signed, and capability names outside the table written as "Unknown" beside the known
  // ones.
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identity);
    std::string info;
    EXPECT_EQ(client->getAccessoryInfo(row.identity, true, {}, info), 0);
    EXPECT_EQ(info, row.document);
  }
  Forget();
  std::string info;
  // Asking only for capabilities still reads the basics. So the odd accessory logs its protocol
  // and category conversion errors first, and then one for its unknown capability.
  EXPECT_EQ(client->getAccessoryInfo("odd-0007", true, {"capabilities"}, info), 0);
  EXPECT_EQ(LinesOf("[QuorClientConnControl]covert", mark),
            (Lines_{kOddConversionLines[0], kOddConversionLines[1],
                    Line("ERROR", "covertAccessoryCapibility: faild convert capibility, " + kStringToStd)}));
}

TEST_F(ClientDocumentsTest, TheKeysSelectTheExtras) {
  struct Row {
    std::string what;
    bool needExtraInfo;
    std::vector<std::string> keys;
    std::string document;
  };
  // With needExtraInfo false there is no "extras" member, whatever the keys. Unknown names,
  // including wrong case, a trailing space and "", are dropped. A name given twice is written
  // once, and members always come in key order. A non-empty list that names no field gives "{}",
  // not all fields.
  const Row rows[] = {
      {"no extras asked", false, {"serial", "batteryLevel"}, Basics(kRemoteBasics)},
      {"no extras, no keys", false, {}, Basics(kRemoteBasics)},
      {"a field and a name that is none", true, {"batteryLevel", "colour"}, Document(kRemoteBasics, R"({"batteryLevel":87})")},
      {"only names that are none", true, {"colour", "Serial", "serial ", ""}, Document(kRemoteBasics, "{}")},
      {"a key twice", true, {"serial", "serial"}, Document(kRemoteBasics, R"({"serial":"RC0001SN9876"})")},
      {"keys in any order", true, {"version", "address", "vendorId"},
       Document(kRemoteBasics, R"({"address":"0A:1B:2C:3D:4E:5F","vendorId":4660,"version":"1.2.3"})")},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Forget();
    std::string info;
    EXPECT_EQ(client->getAccessoryInfo("rc-0001", row.needExtraInfo, row.keys, info), 0);
    EXPECT_EQ(info, row.document);
  }
  // One line for the repeated key, none for the names that are no fields.
  Forget();
  std::string info;
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {"serial", "colour", "serial"}, info), 0);
  // Only the first "serial" is logged as processed; the second is skipped before any line is
  // written.
  EXPECT_EQ(LinesOf("[QuorClientExtraFieldsHandler]", mark),
            Lines_{"DEBUG\t[QuorClientExtraFieldsHandler]processExtraField: processed extra info key: serial"});
}

TEST_F(ClientDocumentsTest, AFillerFailingWithAServiceErrorLeavesOnlyItsField) {
  struct Row {
    std::string key;
    std::string method;
  };
  // Each row names the service call one field uses. Address has two rows because it needs both the
  // Bluetooth information and its MAC read.
  const Row rows[] = {
      {"address", "IAccessory.getBluetoothInformation"},
      {"address", "IBluetoothInformation.getMacAddress"},
      {"capabilities", "IAccessory.getCapabilities"},
      {"vendorId", "IAccessory.getVendorId"},
      {"productId", "IAccessory.getProductId"},
      {"pairingState", "IAccessory.isAssociated"},
      {"timestampPaired", "IAccessory.getLastAssociationDate"},
      {"connectionState", "IAccessory.isConnected"},
      {"timestampConnected", "IAccessory.getLastConnectedDate"},
      {"version", "IAccessory.getFirmwareVersion"},
      {"availableVersion", "IAccessory2.getAvailableFirmwareVersion"},
      {"serial", "IAccessory.getSerialNumber"},
      {"batteryLevel", "IAccessory.getBatteryLevelInPercent"},
      {"timestampDisconnected", "IAccessory.getLastDisconnectedDate"},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    Forget();
    Fail(row.method, "rc-0001", "OutOfResources", "no room");
    std::string info;
    // A failing filler does not fail the call. The result is 0, and the document lacks only that
    // row's field, as RemoteExtras({}, row.key) builds it.
    EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {}, info), 0);
    EXPECT_EQ(info, Document(kRemoteBasics, RemoteExtras({}, row.key)));
    // Thirteen handler lines per row: twelve processed fields plus the one failure line checked
    // next.
    EXPECT_EQ(LinesOf("[QuorClientExtraFieldsHandler]", mark).size(), 13u);
    const Lines_ errors = LinesOf("[QuorClientExtraFieldsHandler]processExtraField: failed", mark);
    EXPECT_EQ(errors, Lines_{"ERROR\t[QuorClientExtraFieldsHandler]processExtraField: failed to retrieve " + row.key +
                             ", [" CC "OutOfResources," CC "ConnectivityError]: no room"});
  }
}

TEST_F(ClientDocumentsTest, InfoLinesShowTheAddressAndSerialMasked) {
  Initialize();
  std::string info;
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {}, info), 0);
  // The INFO line masks all but the last two bytes of the address and the serial. The 17-byte
  // address keeps "5F" after 15 X, and the 12-byte "RC0001SN9876" keeps "76" after 10 X. The DEBUG
  // line carries the unmasked extras.
  const std::string masked =
      R"({"address":"XXXXXXXXXXXXXXX5F","availableVersion":"1.3.0","batteryLevel":87,)"
      R"("capabilities":["accessory.capability.IR_BLAST","accessory.capability.POINTING"],"connectionState":1,)"
      R"("pairingState":true,"productId":1,"serial":"XXXXXXXXXX76","timestampConnected":1700000500,)"
      R"("timestampDisconnected":1699990000,"timestampPaired":1700000000,"vendorId":4660,"version":"1.2.3"})";
  EXPECT_EQ(LinesFromInfo(mark), Lines_{Line("INFO", "getAccessoryInfo: extras info in json:" + masked)});
  EXPECT_EQ(LinesOf("[QuorClientConnControl]getAccessoryInfo: extras", mark),
            (Lines_{Line("INFO", "getAccessoryInfo: extras info in json:" + masked),
                    Line("DEBUG", "getAccessoryInfo: extras info in json:" + RemoteExtras({}))}));

  struct Row {
    std::string serial;
    std::string logged;
  };
  // "HS3" has three bytes, so one X; two bytes or fewer are logged as they are.
  const Row rows[] = {
      {"HS3", "XS3"}, {"AB", "AB"}, {"A", "A"}, {"", ""},
      // Masking counts bytes; a character cut in two is written repaired.
      {"\xC3\x89" "A", "X" FFFD "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.serial);
    Change("rc-0001", [&](stub::Accessory& a) { a.serialNumber = row.serial; });
    Forget();
    // Only the two asked fields appear in the INFO line, in key order.
    EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {"serial", "batteryLevel"}, info), 0);
    EXPECT_EQ(LinesFromInfo(mark),
              Lines_{Line("INFO", "getAccessoryInfo: extras info in json:{\"batteryLevel\":87,\"serial\":\"" +
                                      row.logged + "\"}")});
  }
}

TEST_F(ClientDocumentsTest, InfoOfAnAccessoryTheServiceCannotGive) {
  std::string info = "kept";
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {}, info), 1) << "not initialised";
  EXPECT_EQ(LinesFromInfo(mark), NotInitializedLines("getAccessoryInfo"));
  Initialize();
  // The identity lookup is exact: "RC-0001" is not found, and the call returns 9 even with no
  // extras asked.
  EXPECT_EQ(client->getAccessoryInfo("RC-0001", false, {}, info), 9);
  EXPECT_EQ(LinesFromInfo(mark),
            ServiceFailureLines("getAccessoryInfo", "NotFound", "no accessory with identity: RC-0001", 9));
  Forget();
  // A failing lookup returns its own status, and `info` stays "kept" through all three failures.
  Fail("IConnectivityController.getAccessoryByIdentity", "rc-0001", "Busy", "later");
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", true, {}, info), 6);
  EXPECT_EQ(LinesFromInfo(mark), ServiceFailureLines("getAccessoryInfo", "Busy", "later", 6));
  EXPECT_EQ(info, "kept");

  // A basic-information read that fails is absorbed.
  Fail("IAccessory.getCategory", "rc-0001", "Fail", "broken");
  EXPECT_EQ(client->getAccessoryInfo("rc-0001", false, {}, info), 0);
  EXPECT_EQ(info,
            R"({"basics":{"identity":"rc-0001","name":"Living Room Remote","protocol":"accessory.protocol.BLUETOOTH"}})");
}

TEST_F(ClientDocumentsTest, InfoOfTextsThatAreNotUtf8) {
  Change("gp-0002", [](stub::Accessory& a) {
    a.name = "Pad \xC0\xAF";
    a.serialNumber = "SN\x80";
    a.firmwareVersion = "2.0\xED\xA0\x80";
    a.availableFirmwareVersion = "\xF4\x90\x80\x80";
  });
  Initialize();
  std::string info;
  EXPECT_EQ(client->getAccessoryInfo("gp-0002", true, {"serial", "version", "availableVersion"}, info), 0);
  // Every invalid byte becomes one replacement, in the basics name and in all three asked extras
  // alike.
  EXPECT_EQ(info,
            "{\"basics\":{\"category\":\"accessory.category.GAME_CONTROLLER\",\"identity\":\"gp-0002\",\"name\":\"Pad " FFFD
            FFFD "\",\"protocol\":\"accessory.protocol.BLUETOOTH\"},\"extras\":{\"availableVersion\":\"" FFFD FFFD FFFD FFFD
            "\",\"serial\":\"SN" FFFD "\",\"version\":\"2.0" FFFD FFFD FFFD "\"}}");
  // The serial is masked by bytes before it is repaired. Three bytes give "X", then "N", then the
  // replaced byte.
  EXPECT_EQ(LinesFromInfo(mark),
            Lines_{Line("INFO", "getAccessoryInfo: extras info in json:{\"availableVersion\":\"" FFFD FFFD FFFD FFFD
                                "\",\"serial\":\"XN" FFFD "\",\"version\":\"2.0" FFFD FFFD FFFD "\"}")});
}

// ---- Configuration ----

TEST_F(ClientDocumentsTest, ConfigurationOfEachIconType) {
  struct Row {
    std::string what;
    stub::OrviaIcon icon;  // orvia, mic, orviaMic
    std::string document;
    std::string flags;  // the debug line's three numbers
  };
  // The number follows the first set flag in the order mic, orvia, orvia mic. Mic gives 1, then
  // orvia gives 2, then orvia mic gives 3. For example, {true,false,true} gives 2.
  const Row rows[] = {
      {"mic", {false, true, false}, R"({"orvia":{"icon":1}})", "MIC: 1, ORVIA: 0, ORVIAMIC: 0"},
      {"orvia", {true, false, false}, R"({"orvia":{"icon":2}})", "MIC: 0, ORVIA: 1, ORVIAMIC: 0"},
      {"orvia mic", {false, false, true}, R"({"orvia":{"icon":3}})", "MIC: 0, ORVIA: 0, ORVIAMIC: 1"},
      {"mic and orvia", {true, true, false}, R"({"orvia":{"icon":1}})", "MIC: 1, ORVIA: 1, ORVIAMIC: 0"},
      {"orvia and orvia mic", {true, false, true}, R"({"orvia":{"icon":2}})", "MIC: 0, ORVIA: 1, ORVIAMIC: 1"},
      {"all three", {true, true, true}, R"({"orvia":{"icon":1}})", "MIC: 1, ORVIA: 1, ORVIAMIC: 1"},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Change("rc-0001", [&](stub::Accessory& a) { a.icon = row.icon; });
    Forget();
    std::string configuration;
    EXPECT_EQ(client->getAccessoryConfiguration("rc-0001", configuration), 0);
    EXPECT_EQ(configuration, row.document);
    // The debug line always prints the three flags in the order MIC, ORVIA, ORVIAMIC, whichever
    // number is chosen.
    EXPECT_EQ(Lines(mark), (Lines_{Line("DEBUG", "getAccessoryConfiguration: accessory identity:rc-0001"),
                                   Line("DEBUG", "jsonlizeAccessoryConfiguration: " + row.flags),
                                   Line("INFO", "getAccessoryConfiguration: accessoryConfiguration in json:" +
                                                    row.document)}));
  }
}

TEST_F(ClientDocumentsTest, ConfigurationThatCannotBeGiven) {
  std::string configuration = "kept";
  EXPECT_EQ(client->getAccessoryConfiguration("rc-0001", configuration), 1) << "not initialised";
  EXPECT_EQ(LinesFromInfo(mark), NotInitializedLines("getAccessoryConfiguration"));
  Initialize();

  // No icon flag set.
  EXPECT_EQ(client->getAccessoryConfiguration("kb-0004", configuration), 9);
  Lines_ expected = {Line("DEBUG", "getAccessoryConfiguration: accessory identity:kb-0004"),
                     Line("DEBUG", "jsonlizeAccessoryConfiguration: MIC: 0, ORVIA: 0, ORVIAMIC: 0")};
  const Lines_ notFound =
      ServiceFailureLines("getAccessoryConfiguration", "NotFound", "No feature orvia icon type.", 9);
  expected.insert(expected.end(), notFound.begin(), notFound.end());
  EXPECT_EQ(Lines(mark), expected);

  // No IAccessory3.
  for (const std::string identity : {"gp-0002", "hs-0003-a-very-long-identity-string"}) {
    SCOPED_TRACE(identity);
    Forget();
    EXPECT_EQ(client->getAccessoryConfiguration(identity, configuration), 1);
    const std::string lineage = "com.tarsil.ozmi.NoSuchInterfaceError";
    const std::string what = "[" + lineage + "]: no such interface: " CC "IAccessory3";
    EXPECT_EQ(LinesFromInfo(mark),
              (Lines_{Line("ERROR", "getAccessoryConfiguration: failed, " + what),
                      Line("ERROR", "translateBaseError: Base exception caught, error message:" + what +
                                        " error type:" + lineage + " return status:1")}));
  }

  Forget();
  // An unknown identity gives 9 with the lookup's own message.
  EXPECT_EQ(client->getAccessoryConfiguration("nobody", configuration), 9);
  EXPECT_EQ(LinesFromInfo(mark), ServiceFailureLines("getAccessoryConfiguration", "NotFound",
                                                   "no accessory with identity: nobody", 9));
  struct Row {
    std::string method;
    std::string error;
    int status;
  };
  // A failure of any of these reads returns that error's status.
  const Row rows[] = {
      {"IAccessory3.getConfiguration", "Busy", 6},
      {"IConfigurationEntry.getFeatureOrvia", "TryAgain", 15},
      {"IFeatureOrvia.isIconMic", "ServerDisconnected", 12},
      {"IFeatureOrvia.isIconOrviaMic", "OutOfResources", 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    Forget();
    Fail(row.method, "rc-0001", row.error, "refused");
    EXPECT_EQ(client->getAccessoryConfiguration("rc-0001", configuration), row.status);
    EXPECT_EQ(LinesFromInfo(mark), ServiceFailureLines("getAccessoryConfiguration", row.error, "refused", row.status));
  }
  // `configuration` is only written on success, so every failure above leaves "kept".
  EXPECT_EQ(configuration, "kept");
}

}  // namespace
}  // namespace client_test
