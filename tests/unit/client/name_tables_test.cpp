/*
 * Checks the client's name tables, which map connectivity-controller enum values to the JavaScript
 * strings such as "accessory.protocol.USB" and back. Protocols and categories go both ways through
 * client->covertAccessoryProtocol and covertAccessoryCategory. Capabilities go only from value to
 * string, through the free function quban::covertAccessoryCapibility. A conversion that finds its
 * row logs nothing. A name outside a table yields "Unknown" and one ERROR line that ends in the
 * cast message a TwoWayConverter throws. The last two tests drive TwoWayConverter directly: how
 * duplicate rows resolve and what a missing key throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "client/QuorClientConnControl.h"
#include "client/QuorClientNameTables.h"
#include "client/TwoWayConverter.h"
#include "client_log.h"
#include "client_fixture.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using client_test::Lines;

// The exact what() text TwoWayConverter throws when an ozmi::String key has no row. It is built at
// run time because typeid names are implementation-defined. Note there is no space between "from"
// and the first type name.
const std::string kStringToStd =
    std::string("Invalid cast from") + typeid(ozmi::String).name() + " to " + typeid(std::string).name();
// The message for the other direction, a std::string key with no row; every ERROR line expected
// below ends in one of these two strings.
const std::string kStdToString =
    std::string("Invalid cast from") + typeid(std::string).name() + " to " + typeid(ozmi::String).name();

// Takes the client pointer used by the tests from client_test::ClientTest.
class NameTablesTest : public client_test::ClientTest {};

// One table row: the member name handed to the cc type's constructor, and the string the client
// exposes for it.
struct NameRow {
  const char* member;
  const char* javaScript;
};

TEST_F(NameTablesTest, ProtocolsBothWays) {
  const NameRow rows[] = {{"USB", "accessory.protocol.USB"},
                          {"BLUETOOTH", "accessory.protocol.BLUETOOTH"},
                          {"ANY", "accessory.protocol.ANY"}};
  // Each row is checked in both directions, so a row missing from either side of the table fails
  // here.
  for (const NameRow& row : rows) {
    EXPECT_EQ(client->covertAccessoryProtocol(std::string(row.javaScript)), cc::Protocol(row.member));
    EXPECT_EQ(client->covertAccessoryProtocol(cc::Protocol(row.member)), row.javaScript);
  }
  // A lookup that finds its row writes no log line.
  EXPECT_TRUE(Lines().empty());
}

// All thirteen category rows, both ways, including the ANY and UNKNOWN members, which are ordinary
// table rows here.
TEST_F(NameTablesTest, CategoriesBothWays) {
  const NameRow rows[] = {
      {"REMOTE_CONTROLLER", "accessory.category.REMOTE_CONTROLLER"},
      {"GAME_CONTROLLER", "accessory.category.GAME_CONTROLLER"},
      {"PHONE", "accessory.category.PHONE"},
      {"AUDIO_VIDEO", "accessory.category.AUDIO_VIDEO"},
      {"ANY", "accessory.category.ANY"},
      {"UNKNOWN", "accessory.category.UNKNOWN"},
      {"NETWORKING", "accessory.category.NETWORKING"},
      {"PERIPHERAL", "accessory.category.PERIPHERAL"},
      {"COMPUTER", "accessory.category.COMPUTER"},
      {"WEARABLE", "accessory.category.WEARABLE"},
      {"IMAGING", "accessory.category.IMAGING"},
      {"HEALTH", "accessory.category.HEALTH"},
      {"TOY", "accessory.category.TOY"},
  };
  for (const NameRow& row : rows) {
    EXPECT_EQ(client->covertAccessoryCategory(std::string(row.javaScript)),
              cc::AccessoryCategory(row.member));
    EXPECT_EQ(client->covertAccessoryCategory(cc::AccessoryCategory(row.member)), row.javaScript);
  }
  EXPECT_TRUE(Lines().empty());
}

// Capabilities are checked one way only, member to string, because only that direction is offered.
TEST_F(NameTablesTest, Capabilities) {
  const NameRow rows[] = {
      {"AUDIO_SINK", "accessory.capability.AUDIO_SINK"},
      {"AUDIO_SOURCE", "accessory.capability.AUDIO_SOURCE"},
      {"CALL_GATEWAY", "accessory.capability.CALL_GATEWAY"},
      {"CALL_CLIENT", "accessory.capability.CALL_CLIENT"},
      {"WIRELESS_CARPLAY", "accessory.capability.WIRELESS_CARPLAY"},
      {"WIRED_CARPLAY", "accessory.capability.WIRED_CARPLAY"},
      {"IAP2_PHONE", "accessory.capability.IAP2_PHONE"},
      {"ANDROID_AUTO", "accessory.capability.ANDROID_AUTO"},
      {"PHONEBOOK_SERVER", "accessory.capability.PHONEBOOK_SERVER"},
      {"PHONEBOOK_CLIENT", "accessory.capability.PHONEBOOK_CLIENT"},
      {"MESSAGING_SERVER", "accessory.capability.MESSAGING_SERVER"},
      {"MESSAGING_CLIENT", "accessory.capability.MESSAGING_CLIENT"},
      {"KEYBOARD", "accessory.capability.KEYBOARD"},
      {"POINTING", "accessory.capability.POINTING"},
      {"HEARING_AID", "accessory.capability.HEARING_AID"},
      {"IR_BLAST", "accessory.capability.IR_BLAST"},
      {"RINGABLE", "accessory.capability.RINGABLE"},
  };
  for (const NameRow& row : rows) {
    EXPECT_EQ(quban::covertAccessoryCapibility(cc::Capability(row.member)), row.javaScript);
  }
  EXPECT_TRUE(Lines().empty());
}

// Matching is exact: letter case, a leading or trailing space, a missing prefix, a name from
// another table and the empty string all miss. "Unknown" itself is not a key on the string side
// either.
TEST_F(NameTablesTest, JavaScriptNamesOutsideTheTablesBecomeTheValueUnknown) {
  const std::string names[] = {"accessory.protocol.usb", " accessory.protocol.USB",
                               "accessory.protocol.USB ", "USB", "", "accessory.category.TOY",
                               "Unknown"};
  for (const std::string& name : names) {
    // Resets the captured log before each name, so Lines() holds only that name's single error
    // line.
    ozmi_stub::Reset();
    // The converter's exception is caught inside the client, which returns the protocol value
    // "Unknown" instead of passing the exception on.
    EXPECT_EQ(client->covertAccessoryProtocol(name), cc::Protocol("Unknown")) << name;
    // The line is the method name, a fixed text and the std::string-to-ozmi::String cast message;
    // the misspelling is part of the expected text.
    EXPECT_EQ(Lines(), std::vector<std::string>{"ERROR\t[QuorClientConnControl]covertAccessoryProtocol: "
                                                "faild convert protocol, " + kStdToString});
  }
  // The category side rejects the same kinds of near misses. It also rejects
  // "accessory.category.Unknown", although the value side maps unknown values to "Unknown".
  const std::string categories[] = {"accessory.category.toy", "TOY", "", "accessory.protocol.USB",
                                    "accessory.category.Unknown"};
  for (const std::string& name : categories) {
    ozmi_stub::Reset();
    EXPECT_EQ(client->covertAccessoryCategory(name), cc::AccessoryCategory("Unknown")) << name;
    EXPECT_EQ(Lines(), std::vector<std::string>{"ERROR\t[QuorClientConnControl]covertAccessoryCategory: "
                                                "faild convert category, " + kStdToString});
  }
}

// The value-to-string direction. Service values with no row become the plain string "Unknown": an
// unlisted member, the empty string, a lowercase member and an unlisted capability. Each logs the
// ozmi::String-to-std::string message once, so four lines appear in call order.
TEST_F(NameTablesTest, ServiceValuesOutsideTheTablesBecomeUnknown) {
  EXPECT_EQ(client->covertAccessoryProtocol(cc::Protocol("WIFI")), "Unknown");
  EXPECT_EQ(client->covertAccessoryCategory(cc::AccessoryCategory("")), "Unknown");
  EXPECT_EQ(client->covertAccessoryCategory(cc::AccessoryCategory("toy")), "Unknown");
  EXPECT_EQ(quban::covertAccessoryCapibility(cc::Capability("TELEPORT")), "Unknown");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "ERROR\t[QuorClientConnControl]covertAccessoryProtocol: faild convert protocol, " + kStringToStd,
                         "ERROR\t[QuorClientConnControl]covertAccessoryCategory: faild convert category, " + kStringToStd,
                         "ERROR\t[QuorClientConnControl]covertAccessoryCategory: faild convert category, " + kStringToStd,
                         "ERROR\t[QuorClientConnControl]covertAccessoryCapibility: faild convert capibility, " + kStringToStd,
                     }));
}

// The converter is built from (ozmi::String, std::string) pairs. Forward lookup keeps the first
// row for a key, so "A" gives "one", not "two". Reverse lookup keeps the last row for a value, so
// "one" gives "B", the row added after "A".
TEST(TwoWayConverterTest, ForwardKeepsTheFirstRowAndReverseTheLast) {
  const quban::TwoWayConverter converter{{"A", "one"}, {"A", "two"}, {"B", "one"}, {"C", "three"}};
  EXPECT_EQ(converter.convert(ozmi::String("A")), "one");
  EXPECT_EQ(converter.convert(ozmi::String("B")), "one");
  EXPECT_EQ(converter.convert(std::string("one")), ozmi::String("B"));
  EXPECT_EQ(converter.convert(std::string("two")), ozmi::String("A"));
  EXPECT_EQ(converter.convert(std::string("three")), ozmi::String("C"));
}

// A miss in either direction throws std::runtime_error carrying one of the two messages above.
// FAIL() is reached only if convert returns, and lookup is case-sensitive both ways.
TEST(TwoWayConverterTest, MissingKeysThrowTheCastMessage) {
  const quban::TwoWayConverter converter{{"A", "one"}};
  try {
    converter.convert(ozmi::String("a"));
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), kStringToStd);
  }
  try {
    converter.convert(std::string("One"));
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), kStdToString);
  }
}

}  // namespace
