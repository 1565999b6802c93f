/*
 * Checks JSValue as a variant whose alternatives keep fixed indices, from null at 0 to JSObject at
 * 13. It also checks which alternative a constructor or assignment picks, how JSObject lookup
 * inserts and orders keys, and that copies of nested values are independent.
 */
#include "turbomodule/JSValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace com::tarsil::vantor::turbomodule;

TEST(JSValueTest, AlternativesKeepTheirIndex) {
  const JSValue kValues[] = {JSValue(nullptr), JSValue(true),     JSValue(int8_t{1}),   JSValue(uint8_t{1}),
                             JSValue(int16_t{1}), JSValue(uint16_t{1}), JSValue(int32_t{1}), JSValue(uint32_t{1}),
                             JSValue(int64_t{1}), JSValue(1.0f),     JSValue(1.0),         JSValue(std::string("s")),
                             JSValue(JSArray{}),  JSValue(JSObject{})};
  // Each value's index must equal its position in the array, so reordering the alternatives fails
  // here.
  for (size_t index = 0; index < std::size(kValues); ++index) EXPECT_EQ(kValues[index].index(), index);
}

TEST(JSValueTest, ConstructionAndAssignment) {
  EXPECT_EQ(JSValue().index(), 0u);
  JSValue value = "text";  // a C string is text, not a boolean
  EXPECT_EQ(std::get<std::string>(value), "text");
  // A plain int literal selects the int32_t alternative.
  value = 7;
  EXPECT_EQ(std::get<int32_t>(value), 7);
  value = JSObject{{"k", false}};
  EXPECT_EQ(std::get<bool>(std::get<JSObject>(value).at("k")), false);
}

TEST(JSValueTest, ObjectsInsertNullAndOrderKeysByteWise) {
  JSObject object;
  EXPECT_EQ(object["missing"].index(), 0u);
  EXPECT_EQ(object.size(), 1u);
  // The "a\0" literal ends at its NUL and repeats "a", so six entries give five keys. Keys sort by
  // byte value, so B comes before a and the 0xC3 byte comes after every ASCII key.
  object = JSObject{{"b", 1}, {"a", 2}, {"B", 3}, {"\xC3\xA9", 4}, {"a\0", 5}, {"", 6}};
  std::string order;
  for (const auto& [key, value] : object) order += "[" + key + "]";
  EXPECT_EQ(order, "[][B][a][b][\xC3\xA9]");
}

TEST(JSValueTest, CopiesAreDeep) {
  JSValue original = JSObject{{"list", JSArray{JSValue(1.0), JSValue(JSObject{{"x", "y"}})}}};
  JSValue copy = original;
  // Changing the copy's nested object must leave the original's object untouched.
  std::get<JSObject>(std::get<JSArray>(std::get<JSObject>(copy)["list"])[1])["x"] = "changed";
  const auto& inner = std::get<JSObject>(std::get<JSArray>(std::get<JSObject>(original)["list"])[1]);
  EXPECT_EQ(std::get<std::string>(inner.at("x")), "y");
}

}  // namespace
