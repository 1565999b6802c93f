// Service text made strict UTF-8 for the client's documents: one U+FFFD per byte that is
// not part of a well-formed character, valid text untouched.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "client/Utf8Repair.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;

// The UTF-8 encoding of U+FFFD, joined into the expected texts by string-literal concatenation.
#define FFFD "\xEF\xBF\xBD"

// A named case: the input bytes and the text the repair must produce.
struct RepairRow {
  const char* what;
  std::string text;
  std::string repaired;
};

// Each rejected byte is replaced by itself, so an invalid sequence of n bytes becomes n
// replacements; the overlong two-byte case gives two. A lead cut short by a valid character costs
// only the lead, and the character that follows is kept.
TEST(Utf8RepairTest, EachInvalidByteBecomesOneReplacement) {
  const RepairRow rows[] = {
      {"empty", "", ""},
      {"ASCII", "Living Room Remote", "Living Room Remote"},
      {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two-byte", "Casque \"\xC3\x89mile\" Pro", "Casque \"\xC3\x89mile\" Pro"},
      {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"},
      {"largest of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},
      {"euro and emoji", "\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 byte", "caf\xE9", "caf" FFFD},
      {"stray continuation", "a\x80" "b", "a" FFFD "b"},
      {"overlong two-byte", "\xC0\x80", FFFD FFFD},
      {"C1 lead", "\xC1\xBF", FFFD FFFD},
      {"overlong three-byte", "\xE0\x80\xAF", FFFD FFFD FFFD},
      {"overlong four-byte", "\xF0\x80\x80\x80", FFFD FFFD FFFD FFFD},
      {"surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
      {"F5 lead", "\xF5\x80\x80\x80", FFFD FFFD FFFD FFFD},
      {"FE and FF", "\xFE\xFF", FFFD FFFD},
      {"cut short by the end", "x\xE2\x82", "x" FFFD FFFD},
      {"four-byte cut short by the end", "\xF0\x9F\x98", FFFD FFFD FFFD},
      {"cut short by ASCII", "\xE2\x82" "A", FFFD FFFD "A"},
      {"cut short by a valid character", "\xE2\xC3\xA9", FFFD "\xC3\xA9"},
      {"replacement character itself", FFFD, FFFD},
  };
  // SCOPED_TRACE labels any failure with the row's name.
  for (const RepairRow& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(quban::repairUtf8(row.text), row.repaired);
  }
}

// A named case: a document and the exact text dumpDocument must give for it.
struct DumpRow {
  const char* what;
  nlohmann::json document;
  std::string text;
};

TEST(Utf8RepairTest, DocumentsAreCompactKeyOrderedAndRepaired) {
  const DumpRow rows[] = {
      {"members in key order, no blanks",
       {{"name", "x"}, {"identity", "id"}, {"category", "c"}, {"protocol", "p"}},
       R"({"category":"c","identity":"id","name":"x","protocol":"p"})"},
      {"nested values of every kind",
       {{"b", {{"t", true}, {"f", false}, {"n", nullptr}, {"i", -1}, {"l", 1700000500LL}}}, {"a", {"x", 3}}},
       R"({"a":["x",3],"b":{"f":false,"i":-1,"l":1700000500,"n":null,"t":true}})"},
      {"non-ASCII written as it is", {{"name", "Casque \xC3\x89mile \xF0\x9F\x98\x80"}},
       "{\"name\":\"Casque \xC3\x89mile \xF0\x9F\x98\x80\"}"},
      {"escapes", {{"s", std::string("\"\\/\n\t\x01\x7F", 7)}}, "{\"s\":\"\\\"\\\\/\\n\\t\\u0001\x7F\"}"},
      {"invalid string", {{"name", "caf\xE9"}}, "{\"name\":\"caf" FFFD "\"}"},
      {"invalid strings deep inside",
       {{"extras", {{"capabilities", {"ok", "\xE2\x82"}}, {"serial", "\x80" "1"}}}, {"basics", {{"name", "n"}}}},
       "{\"basics\":{\"name\":\"n\"},\"extras\":{\"capabilities\":[\"ok\",\"" FFFD FFFD "\"],\"serial\":\"" FFFD
       "1\"}}"},
      {"invalid key", {{"k\xFF", 1}, {"a", "\xC3\xA9"}}, "{\"a\":\"\xC3\xA9\",\"k" FFFD "\":1}"},
      {"empty object", nlohmann::json::object(), "{}"},
  };
  for (const DumpRow& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(quban::dumpDocument(row.document), row.text);
  }
}

}  // namespace
