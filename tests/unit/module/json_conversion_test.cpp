// JSON documents of the client to JavaScript values, and JavaScript values to JSON text.
#include "turbo-modules/JsonConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "client_log.h"
#include "typed_value.h"
#include "utils/json/JsonContainer.h"

namespace {

using namespace com::tarsil::quor::client;
using module_test::Typed;
using utils::json::JsonContainer;

class JsonConversionTest : public client_test::StubTest {};

// Typed writes each value with its kind, i32() or f64() for numbers, and a JSON null comes out in
// the typed text like the string "null".
TEST_F(JsonConversionTest, DocumentsBecomeObjects) {
  struct Row {
    std::string document;
    std::string object;  // typed
  };
  // 2147483647 stays i32 and 2147483648 becomes f64; 9007199254740993 lies above 2^53, where
  // doubles can no longer hold every integer, so it arrives as 9007199254740992.
  const Row rows[] = {
      {R"({"a": 1, "b": 2.5, "c": true, "d": null, "e": "x", "f": [1, "y", null, {"i": false}], "g": {"h": 3}})",
       R"({"a":i32(1),"b":f64(2.5),"c":true,"d":"null","e":"x","f":[i32(1),"y","null",{"i":false}],"g":{"h":i32(3)}})"},
      {"{}", "{}"},
      // Integers inside the 32-bit range stay 32-bit; beyond it they arrive as the number they are.
      {R"({"a": 2147483647, "b": -2147483648, "c": 0, "d": -1})", "{\"a\":i32(2147483647),\"b\":i32(-2147483648),"
                                                                "\"c\":i32(0),\"d\":i32(-1)}"},
      {R"({"a": 2147483648, "b": -2147483649, "c": 4294967297, "d": 1700000500000})",
       R"({"a":f64(2147483648),"b":f64(-2147483649),"c":f64(4294967297),"d":f64(1700000500000)})"},
      {R"({"a": [2147483648, -9223372036854775808]})", R"({"a":[f64(2147483648),f64(-9.2233720368547758e+18)]})"},
      {R"({"max": 9007199254740993})", R"({"max":f64(9007199254740992)})"},
      {R"({"e": 1e2, "z": 5.0, "n": -0.25})", R"({"e":f64(100),"n":f64(-0.25),"z":f64(5)})"},
      // An array inside an array is converted like a member array.
      {R"({"m": [[1, [true, []]], [], [{"k": [null]}]]})", R"({"m":[[i32(1),[true,[]]],[],[{"k":["null"]}]]})"},
      // Members come out ordered by key; of a repeated name the first stands.
      {R"({"z": 1, "a": 2, "k": 3, "k": 4})", R"({"a":i32(2),"k":i32(3),"z":i32(1)})"},
      {R"({"s": "\"q\" \\ \u00e9 \t", "": "empty key"})", "{\"\":\"empty key\",\"s\":\"\"q\" \\ \xC3\xA9 \t\"}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    // Each document goes through the same parse the client uses, so its rules on repeated names
    // and ordering are part of what is checked.
    EXPECT_EQ(Typed(convertJsonContainerToJSObject(JsonContainer::parseJson(row.document))), row.object);
  }
}

TEST_F(JsonConversionTest, ValuesBecomeCompactJsonText) {
  using Null = std::nullptr_t;
  struct Row {
    const char* name;
    JSValue value;
    std::string text;
  };
  // Object keys come out sorted (b is given before a and written after it), doubles take six
  // decimals (0.1234567 gives 0.123457 and 1e-7 gives 0.000000), NaN and both infinities become
  // null, characters below 0x20 are escaped while 0x7f and UTF-8 pass through unchanged.
  const Row rows[] = {
      {"object in key order", JSObject{{"b", JSArray{true, "x"}}, {"a", 1.5}}, R"({"a":1.500000,"b":[true,"x"]})"},
      {"empty object", JSObject{}, "{}"},
      {"empty array", JSArray{}, "[]"},
      {"null", JSValue(Null{}), "null"},
      {"quotation mark", std::string("a\"b"), R"("a\"b")"},
      {"reverse solidus", std::string("a\\b"), R"("a\\b")"},
      {"control characters", std::string("\b\f\n\r\t\x01\x1f\x7f", 8), "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
      {"UTF-8 unchanged", std::string("\xC3\x89mile \xE2\x82\xAC"), "\"\xC3\x89mile \xE2\x82\xAC\""},
      {"booleans", JSArray{true, false}, "[true,false]"},
      {"doubles with six decimals", JSArray{5.0, -0.5, 0.1234567, 1e-7}, "[5.000000,-0.500000,0.123457,0.000000]"},
      {"int32", JSArray{int32_t{-7}, int32_t{2147483647}}, "[-7,2147483647]"},
      {"other numbers in decimal", JSArray{int8_t{-8}, uint8_t{200}, int16_t{-300}, uint16_t{60000}, uint32_t{4000000000},
                                          int64_t{1099511627776}, 0.5f},
       "[-8,200,-300,60000,4000000000,1099511627776,0.500000]"},
      {"not finite as null",
       JSArray{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity()},
       "[null,null,null]"},
      {"keys escaped", JSObject{{"k\"\n", Null{}}}, R"({"k\"\n":null})"},
      {"a pairing response", JSObject{{"keydata", "482913"}, {"variant", "COMPARE"}},
       R"({"keydata":"482913","variant":"COMPARE"})"},
      {"nested", JSObject{{"o", JSObject{{"l", JSArray{JSObject{}, JSArray{JSValue(JSArray{})}}}}}}, R"({"o":{"l":[{},[[]]]}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The text is compact, with no spaces between tokens, which the exact comparisons rely on.
    EXPECT_EQ(convertNativeJSValueToJsonString(row.value), row.text);
  }
}

TEST_F(JsonConversionTest, MaskedTextHidesTheMemberAndKeepsItsFirstBytes) {
  const JSObject answer{{"keydata", "482913"}, {"variant", "COMPARE"}};
  struct Row {
    const char* name;
    JSValue value;
    size_t limit;
    std::string text;
  };
  // Only the top-level member named keydata is masked: a string becomes one X per byte, so six
  // digits give XXXXXX, any other value becomes a single X, and an empty string stays empty; the
  // limit then cuts the text at that many bytes, even inside a name, an escape or the mask.
  const Row rows[] = {
      {"the key's bytes as X", answer, 511, R"({"keydata":"XXXXXX","variant":"COMPARE"})"},
      {"a key that is not a string as one X", JSObject{{"keydata", 5.0}, {"variant", "INPUT"}}, 511,
       R"({"keydata":"X","variant":"INPUT"})"},
      {"an empty key as nothing", JSObject{{"keydata", ""}}, 511, R"({"keydata":""})"},
      {"without the member", JSObject{{"variant", "DISPLAY"}, {"z", JSArray{1.0}}}, 511,
       R"({"variant":"DISPLAY","z":[1.000000]})"},
      {"a deeper member unmasked", JSObject{{"o", JSObject{{"keydata", "1"}}}}, 511, R"({"o":{"keydata":"1"}})"},
      {"a value that is not an object", std::string("keydata"), 511, R"("keydata")"},
      {"null", JSValue(nullptr), 511, "null"},
      {"exactly as long as the limit", answer, 40, R"({"keydata":"XXXXXX","variant":"COMPARE"})"},
      {"cut inside a member name", answer, 5, R"({"key)"},
      {"cut inside the mask", answer, 15, R"({"keydata":"XXX)"},
      {"cut inside an escape", JSObject{{"a", "x\n"}}, 8, R"({"a":"x\)"},
      {"cut inside a nested array", JSObject{{"a", JSArray{JSValue(JSArray{true, false})}}}, 13, R"({"a":[[true,f)"},
      {"nothing", answer, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The 40-byte row is the full text, so a limit equal to the length loses nothing; with 15, the
    // 12 bytes of {"keydata":" leave room for three X.
    EXPECT_EQ(convertNativeJSValueToMaskedJsonText(row.value, "keydata", row.limit), row.text);
  }
  // A key of 64 MiB, cut.
  const JSObject longKey{{"keydata", std::string(64 << 20, '7')}, {"variant", "INPUT"}};
  // The same 12-byte opening plus four X makes the 16 bytes of the cut text.
  EXPECT_EQ(convertNativeJSValueToMaskedJsonText(longKey, "keydata", 16), R"({"keydata":"XXXX)");
}

TEST_F(JsonConversionTest, NullPointersAreWrittenAsNullAfterADebugLine) {
  const size_t mark = client_test::LogMark();
  // A null pointer writes the text null and logs one DEBUG line per call, in call order, as the
  // next check reads.
  EXPECT_EQ(convertNativeJSArrayPointerToJsonString(nullptr), "null");
  EXPECT_EQ(convertNativeJSObjectPointerToJsonString(nullptr), "null");
  EXPECT_EQ(client_test::Lines(mark), (std::vector<std::string>{
                                          "DEBUG\tconvertNativeJSArrayPointerToJsonString array NULL",
                                          "DEBUG\tconvertNativeJSObjectPointerToJsonString object NULL",
                                      }));
}

TEST_F(JsonConversionTest, TextsWrittenReadBackAsTheSameValues) {
  // The value mixes an escaped string, a nested object with a null and an empty object, so each
  // kind of writing is read back once.
  const JSObject value{{"a", JSArray{1.5, "x\"\\\n", true, JSObject{{"n", nullptr}}}}, {"b", JSObject{}}};
  const JSObject back = convertJsonContainerToJSObject(JsonContainer::parseJson(convertNativeJSValueToJsonString(value)));
  // 1.5 survives because its six-decimal text 1.500000 is exact, while a value like 0.1234567
  // would come back as 0.123457; the null member comes back in the typed form that any JSON null
  // takes.
  EXPECT_EQ(Typed(back), R"({"a":[f64(1.5),"x"\)" "\n" R"(",true,{"n":"null"}],"b":{}})");
}

}  // namespace
