/*
 * Exercises lookup by key and by index, size, and key iteration on parsed documents, including
 * each one applied to the wrong kind of node. Results are rendered with render and compared as
 * text, while LogCapture records the log lines each call writes. Key and index access on a null
 * node or a missing member give null silently. Other misuses give null, zero or no keys, each with
 * a log line naming the node's type. OperationsByKind also re-renders each node afterwards to show
 * the operation left it unchanged.
 */
#include "JsonRender.h"
#include "LogCapture.h"

#include "utils/json/JsonContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace utils::json::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Holds the edge cases the key tests need: a duplicated k, an empty key, keys that differ only in
// case, and a key with an escaped NUL.
const char* const kDocument =
    "{\"int\":1,\"dbl\":2.5,\"str\":\"text\",\"t\":true,\"nil\":null,"
    "\"arr\":[10,\"x\",[1,2],{\"k\":\"v\"}],"
    "\"obj\":{\"inner\":{\"deep\":42}},"
    "\"k\":1,\"k\":2,\"\":\"empty\",\"Key\":\"upper\",\"a\\u0000b\":\"nul\"}";

struct KeyCase {
    std::string key;
    std::string expected;
};

TEST(JsonContainerNavigation, MemberByKey) {
    const KeyCase cases[] = {
        {"int", "1"},
        {"dbl", "2.5"},
        {"str", "\"text\""},
        {"t", "true"},
        {"nil", "null"},
        {"arr", "[10,\"x\",[1,2],{\"k\":\"v\"}]"},
        {"obj", "{\"inner\":{\"deep\":42}}"},
        {"k", "1"},
        {"", "\"empty\""},
        {"Key", "\"upper\""},
        {"key", "null"},
        {"KEY", "null"},
        {"int ", "null"},
        {"missing", "null"},
        {"a", "null"},
        // The key ends at its first NUL.
        {std::string("int\0xyz", 7), "1"},
        {std::string("a\0b", 3), "null"},
    };
    const JsonContainer document = JsonContainer::parseJson(kDocument);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const LogCapture log;
        // Lookup is exact and case-sensitive, a duplicated key gives its first value (k is 1), and
        // a miss returns null without logging.
        EXPECT_EQ(render(document[c.key]), c.expected);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerNavigation, ElementByIndex) {
    // Indexes past the end, negative indexes and both int extremes all return null and write no
    // log line.
    const std::pair<int, std::string> cases[] = {
        {0, "10"},     {1, "\"x\""},     {2, "[1,2]"},     {3, "{\"k\":\"v\"}"},
        {4, "null"},   {-1, "null"},     {INT_MIN, "null"}, {INT_MAX, "null"},
    };
    const JsonContainer array = JsonContainer::parseJson(kDocument)["arr"];
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        const LogCapture log;
        EXPECT_EQ(render(array[index]), expected);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerNavigation, ChainedLookups) {
    const LogCapture log;
    const JsonContainer document = JsonContainer::parseJson(kDocument);
    EXPECT_EQ(document["obj"]["inner"]["deep"].getValue<std::int64_t>(), 42);
    EXPECT_EQ(document["arr"][2][1].getValue<std::int64_t>(), 2);
    EXPECT_EQ(document["arr"][3]["k"].getValue<std::string>(), "v");
    // A missing member yields null, and every further key or index on that null stays null without
    // logging.
    EXPECT_EQ(document["missing"]["x"][0]["y"].getType(), JsonContainer::Type::NULLT);
    EXPECT_THAT(log.messages(), IsEmpty());
}

std::string byKey(const JsonContainer& node) {
    return render(node["a"]);
}

std::string byIndex(const JsonContainer& node) {
    return render(node[0]);
}

std::string sizeOf(const JsonContainer& node) {
    return std::to_string(node.size());
}

std::string keys(const JsonContainer& node) {
    std::string names;
    // keyEnd is fetched before keyBegin, and on a non-object each call writes one log line, which
    // is why those cases expect two identical lines.
    const JsonContainer::KeyIterator end = node.keyEnd();
    for (JsonContainer::KeyIterator it = node.keyBegin(); it != end; ++it) {
        names += "<" + *it + ">";
    }
    return names;
}

struct OperationCase {
    std::string text;
    std::string (*operation)(const JsonContainer&);
    std::string expected;
    std::vector<std::string> log;
};

// Expected log prefixes; each case appends the type name of the node being misused.
const std::string kNotObject = "Attempt Operation  Access  to non-OBJECT, myType ";
const std::string kNotArray = "Attempt Operation  Access  to non-ARRAY, myType ";
const std::string kNoSize = "Attempting to measure size of unsupported type and my type is ";
const std::string kNoKeys = "Attempt Operation  Iterator  to non-OBJECT, myType ";

TEST(JsonContainerNavigation, OperationsByKind) {
    const OperationCase cases[] = {
        {"{\"a\":3}", byKey, "3", {}},
        {"null", byKey, "null", {}},
        {"[1]", byKey, "null", {kNotObject + "ARRAY"}},
        {"\"a\"", byKey, "null", {kNotObject + "STRING"}},
        {"5", byKey, "null", {kNotObject + "INT64"}},
        {"2.5", byKey, "null", {kNotObject + "DOUBLE"}},
        {"true", byKey, "null", {kNotObject + "BOOL"}},

        {"[3]", byIndex, "3", {}},
        {"null", byIndex, "null", {}},
        {"{\"a\":3}", byIndex, "null", {kNotArray + "OBJECT"}},
        {"\"a\"", byIndex, "null", {kNotArray + "STRING"}},
        {"5", byIndex, "null", {kNotArray + "INT64"}},
        {"2.5", byIndex, "null", {kNotArray + "DOUBLE"}},
        {"false", byIndex, "null", {kNotArray + "BOOL"}},

        {"[]", sizeOf, "0", {}},
        {"[1,[2,3]]", sizeOf, "2", {}},
        {"{}", sizeOf, "0", {}},
        {"{\"a\":1,\"a\":2}", sizeOf, "2", {}},
        {"\"\"", sizeOf, "0", {}},
        {"\"h\\u00e9llo\"", sizeOf, "6", {}},
        {"\"a\\u0000b\"", sizeOf, "3", {}},
        {"null", sizeOf, "0", {kNoSize + "NULLT"}},
        {"true", sizeOf, "0", {kNoSize + "BOOL"}},
        {"5", sizeOf, "0", {kNoSize + "INT64"}},
        {"18446744073709551615", sizeOf, "0", {kNoSize + "INT64"}},
        {"2.5", sizeOf, "0", {kNoSize + "DOUBLE"}},

        {"{}", keys, "", {}},
        {"{\"b\":1,\"a\":2,\"b\":3}", keys, "<b><a><b>", {}},
        {"{\"a\\u0000b\":1,\"\":2,\"A\":3}", keys, "<a><><A>", {}},
        {"null", keys, "", {kNoKeys + "NULLT", kNoKeys + "NULLT"}},
        {"[1]", keys, "", {kNoKeys + "ARRAY", kNoKeys + "ARRAY"}},
        {"\"a\"", keys, "", {kNoKeys + "STRING", kNoKeys + "STRING"}},
        {"1", keys, "", {kNoKeys + "INT64", kNoKeys + "INT64"}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonContainer node = JsonContainer::parseJson(c.text);
        // The capture starts after parsing, so only lines written by the operation itself are
        // compared.
        const LogCapture log;
        EXPECT_EQ(c.operation(node), c.expected);
        EXPECT_THAT(log.messages(), ElementsAreArray(c.log));
        // The rendered node must match a fresh parse of the same text, so no operation, not even a
        // logged misuse, changes the node.
        EXPECT_EQ(render(node), render(JsonContainer::parseJson(c.text)));
    }
}

TEST(JsonContainerNavigation, MisuseOnChildNamesTheChildsType) {
    const JsonContainer document = JsonContainer::parseJson(kDocument);
    const LogCapture log;
    EXPECT_EQ(document["str"]["x"].getType(), JsonContainer::Type::NULLT);
    EXPECT_EQ(document["obj"][0].getType(), JsonContainer::Type::NULLT);
    // The child {"k":"v"} is an object, so size gives 1 silently; only the first two lookups log,
    // each naming the child's type rather than the document's.
    EXPECT_EQ(document["arr"][1].size(), 1U);
    EXPECT_THAT(log.messages(), ElementsAreArray({kNotObject + "STRING", kNotArray + "OBJECT"}));
}

} // namespace
} // namespace utils::json::test
