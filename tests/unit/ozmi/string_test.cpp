/*
 * Tests ozmi::String against the ozmi_stub runtime: Format keeps short text inline and asks for
 * one capacity change for longer text, assignment and insert may read from the string's own
 * characters, and construction, copy, move, comparison and hashing agree with std::string_view.
 * StubTest resets the runtime before each test and checks afterwards that no storage leaked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ozmi/detail/format-impl.h"
#include "ozmi/string.h"
#include "stub_fixture.h"

namespace {

using ozmi::String;
using ozmi::StringView;
using ozmi::detail::Format;

// Low bit of the first byte set means the characters sit in separately allocated LARGE storage; a
// clear bit means they are inline.
bool IsLarge(const String& s) { return (s.Abi()->bytes[0] & 1) != 0; }

class StringTest : public StubTest {};

TEST_F(StringTest, FormatKeepsTwentyNineInlineAndMovesThirtyToLarge) {
  struct Case {
    std::string arg;
    bool large;
    size_t askedCapacity;  // 0: no capacity change
  };
  // 29 characters still fit inline with no capacity call; 30 characters go LARGE through exactly
  // one call asking for 31, one more than the length.
  const Case cases[] = {{"", false, 0}, {std::string(29, 'a'), false, 0}, {std::string(30, 'b'), true, 31}};
  for (const Case& c : cases) {
    // Clears the recorded capacity calls so each case sees only its own.
    ozmi_stub::Reset();
    const String s = Format("%s", c.arg.c_str());
    EXPECT_EQ(std::string_view(s), c.arg);
    // The terminator must follow the last character in both the inline and the LARGE form.
    EXPECT_EQ(s.c_str()[s.size()], '\0');
    EXPECT_EQ(IsLarge(s), c.large) << c.arg.size();
    const auto calls = ozmi_stub::CapacityChangeCalls();
    if (c.askedCapacity == 0) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].newCapacity, c.askedCapacity);
    }
  }
  EXPECT_EQ(std::string_view(Format("%d-%s-%c", 42, "x", 'y')), "42-x-y");
}

TEST_F(StringTest, AssignmentFromItsOwnCharactersIsSafe) {
  struct Case {
    std::string text;
    size_t from, count;
  };
  // A middle slice and the whole text, both for a short string and for a 54-character one that
  // lives in LARGE storage.
  const Case cases[] = {{"hello, world", 7, 5},
                        {"hello, world", 0, 12},
                        {std::string(50, 'z') + "tail", 20, 34},
                        {std::string(50, 'z') + "tail", 0, 54}};
  for (const Case& c : cases) {
    String s(c.text.c_str());
    // The view points into s itself, so assignment must read the source before it overwrites or
    // frees those characters.
    s = StringView(s.data() + c.from, c.count);
    EXPECT_EQ(std::string_view(s), c.text.substr(c.from, c.count));
    EXPECT_EQ(s.c_str()[s.size()], '\0');
  }
}

TEST_F(StringTest, InsertChecksTheIndexAndHandlesAliases) {
  String s("abc");
  try {
    // Index 4 is one past the size 3; the throw must come before any change, as the check after
    // the catch shows.
    s.insert(4, "x");
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "index out of range");
  }
  EXPECT_EQ(std::string_view(s), "abc");
  // An index equal to the size appends.
  s.insert(3, "def");
  EXPECT_EQ(std::string_view(s), "abcdef");
  // The view is "cde" inside s itself; inserting it at 1 in "abcdef" gives "a" + "cde" + "bcdef".
  s.insert(1, StringView(s.data() + 2, 3));
  EXPECT_EQ(std::string_view(s), "acdebcdef");
  // All 9 characters must be read even though the append grows the string to 18.
  s.append(StringView(s));
  EXPECT_EQ(std::string_view(s), "acdebcdefacdebcdef");
}

TEST_F(StringTest, ConstructionCopyAndComparison) {
  const char chars[] = "abcdefgh";
  // The pointer-pair constructor copies [chars, chars + 5), so the length comes from the range,
  // not from a terminator.
  const String five(chars, chars + 5);
  EXPECT_EQ(five.size(), 5u);
  EXPECT_STREQ(five.c_str(), "abcde");

  String copy(five);
  EXPECT_EQ(copy, five);
  // Self-assignment through a reference must keep the content.
  String& self = copy;
  copy = self;
  EXPECT_EQ(std::string_view(copy), "abcde");

  EXPECT_TRUE(five == StringView(std::string("abcde")));
  EXPECT_FALSE(five == StringView(std::string("abcd")));
  // Equality checks length too: the trailing '\0' makes six characters, so "abcde" differs.
  EXPECT_FALSE(five == StringView(std::string("abcde\0", 6)));
  // Hashing a String gives the same value as hashing its characters as a std::string_view.
  EXPECT_EQ(std::hash<String>{}(five), std::hash<std::string_view>{}("abcde"));

  String moved(std::move(copy));
  EXPECT_EQ(std::string_view(moved), "abcde");
  // The moved-from string is empty yet still has a terminator to read.
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.c_str()[0], '\0');
}

}  // namespace
