// The module's reading of one accessory-list text into the accessory object for JavaScript.
#include "turbo-modules/AccessoryListEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "client_log.h"
#include "typed_value.h"
#include "utils/json/JsonContainer.h"

namespace {

using com::tarsil::quor::client::parseAccessoryBasicInfo;
using module_test::JSObject;
using module_test::Typed;

class AccessoryListEntryTest : public client_test::StubTest {};

TEST_F(AccessoryListEntryTest, AnEntryNeedsAllFourMembersOfItsBasics) {
  // The prefix of most refusal lines; the name of the member that failed follows it, while the
  // rows without a usable basics object spell out their whole line.
  const std::string kLine = "ERROR\t[QuorClientTurboModule]parseAccessoryBasicInfo: parseAccessoryBasicInfo ";
  struct Row {
    std::string text;
    std::string object;  // typed; {} when refused
    std::vector<std::string> lines;
  };
  // Per the rows, members are checked in the order identity, name, category, protocol, and the
  // first one missing or null ends the reading with its line, as in the row with only identity and
  // name, which names category.
  const Row rows[] = {
      {R"({"basics":{"category":"accessory.category.TOY","identity":"toy-0006","name":"Bear; Toy:1",)"
       R"("protocol":"accessory.protocol.BLUETOOTH"}})",
       R"({"category":"accessory.category.TOY","identity":"toy-0006","name":"Bear; Toy:1",)"
       R"("protocol":"accessory.protocol.BLUETOOTH"})",
       {}},
      // Other members are not looked at.
      {R"({"basics":{"name":"","identity":"x","category":"Unknown","protocol":"Unknown","more":1},"extras":{}})",
       R"({"category":"Unknown","identity":"x","name":"","protocol":"Unknown"})", {}},
      {"not json", "{}", {kLine + "accessoryContainer invalid"}},
      {"null", "{}", {kLine + "accessoryContainer invalid"}},
      {R"({"extras":{}})", "{}",
       {"ERROR\t[QuorClientTurboModule]parseAccessoryBasicInfo:parseAccessoryBasicInfo accessoryContainer basics "
        "invalid"}},
      {R"({"basics":null})", "{}",
       {"ERROR\t[QuorClientTurboModule]parseAccessoryBasicInfo:parseAccessoryBasicInfo accessoryContainer basics "
        "invalid"}},
      {R"({"basics":{}})", "{}", {kLine + "identity invalid"}},
      // An accessory read only in part: the first member missing is named, once.
      {R"({"basics":{"identity":"gp-0002","name":"Player 1 Pad"}})", "{}", {kLine + "category invalid"}},
      {R"({"basics":{"identity":"gp-0002"}})", "{}", {kLine + "name invalid"}},
      {R"({"basics":{"identity":"a","name":"b","category":"c","protocol":null}})", "{}", {kLine + "protocol invalid"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The mark lets Lines return only what this row logged, so lines from earlier rows do not
    // count.
    const size_t mark = client_test::LogMark();
    JSObject out;
    // The result is true exactly for the rows that log no line, and a refused entry leaves out
    // empty even when some members were already read, as the partial rows show.
    EXPECT_EQ(parseAccessoryBasicInfo(utils::json::JsonContainer::parseJson(row.text), out), row.lines.empty());
    EXPECT_EQ(Typed(out), row.object);
    EXPECT_EQ(client_test::Lines(mark), row.lines);
  }
}

}  // namespace
