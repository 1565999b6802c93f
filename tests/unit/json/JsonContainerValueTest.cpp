/*
 * Checks getValue for each requested C++ type against every JSON kind, giving the expected value
 * and, on a mismatch, the one log line it must write. Each case is parsed first, and LogCapture
 * starts only afterwards, so parse logs are excluded before the result and captured lines are
 * compared. The tables record the allowed conversions, such as DOUBLE to int64 with rounding and
 * clamping, and INT64 to double. They also show that a mismatched kind returns a zero, false or
 * empty default.
 */
#include "JsonRender.h"
#include "LogCapture.h"

#include "utils/json/JsonContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace utils::json::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The one expected log line, or none for an empty message.
std::vector<std::string> expectedLog(const std::string& misuse) {
    return misuse.empty() ? std::vector<std::string>{} : std::vector<std::string>{misuse};
}

template <typename T>
struct ValueCase {
    std::string text;
    T expected;
    std::string misuse; // message of the one expected log line; empty for none
};

template <typename T>
void expectValues(const std::vector<ValueCase<T>>& cases) {
    for (const ValueCase<T>& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonContainer node = JsonContainer::parseJson(c.text);
        const LogCapture log;
        EXPECT_EQ(node.getValue<T>(), c.expected);
        EXPECT_THAT(log.messages(), ElementsAreArray(expectedLog(c.misuse)));
    }
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(JsonContainerValue, Int64) {
    const std::string misuse = "Attempting to access long int and type is ";
    // Doubles round half away from zero, so 2.5 gives 3, -0.5 gives -1 and -0.4 gives 0, and they
    // clamp to kMax or kMin when out of range. An INT64 node above kMax gives 0 with a log line.
    expectValues<std::int64_t>({
        {"5", 5, ""},
        {"-7", -7, ""},
        {"0", 0, ""},
        {"9223372036854775807", kMax, ""},
        {"-9223372036854775808", kMin, ""},
        {"2.5", 3, ""},
        {"-2.5", -3, ""},
        {"2.4", 2, ""},
        {"0.5", 1, ""},
        {"-0.5", -1, ""},
        {"-0.4", 0, ""},
        {"1e2", 100, ""},
        {"1e300", kMax, ""},
        {"-1e300", kMin, ""},
        {"9223372036854775807.0", kMax, ""},
        {"9223372036854775808.0", kMax, ""},
        {"-9223372036854775808.0", kMin, ""},
        {"-9223372036854775809", kMin, ""},
        {"18446744073709551616", kMax, ""},
        {"9223372036854775808", 0, misuse + "INT64"},
        {"18446744073709551615", 0, misuse + "INT64"},
        {"true", 0, misuse + "BOOL"},
        {"\"5\"", 0, misuse + "STRING"},
        {"null", 0, misuse + "NULLT"},
        {"[5]", 0, misuse + "ARRAY"},
        {"{}", 0, misuse + "OBJECT"},
    });
}

TEST(JsonContainerValue, Double) {
    const std::string misuse = "Attempting to access double and type is ";
    // INT64 converts to the nearest double, so 9223372036854775807 becomes 9223372036854775808.0
    // and 9007199254740993 becomes 9007199254740992.0. INT64 nodes above kMax are refused like any
    // other kind.
    expectValues<double>({
        {"2.5", 2.5, ""},
        {"-0.125", -0.125, ""},
        {"1e2", 100.0, ""},
        {"5", 5.0, ""},
        {"-9223372036854775808", -9223372036854775808.0, ""},
        {"9223372036854775807", 9223372036854775808.0, ""},
        {"9007199254740993", 9007199254740992.0, ""},
        {"18446744073709551616", 18446744073709551616.0, ""},
        {"18446744073709551615", 0.0, misuse + "INT64"},
        {"9223372036854775808", 0.0, misuse + "INT64"},
        {"false", 0.0, misuse + "BOOL"},
        {"\"2.5\"", 0.0, misuse + "STRING"},
        {"null", 0.0, misuse + "NULLT"},
        {"[]", 0.0, misuse + "ARRAY"},
        {"{}", 0.0, misuse + "OBJECT"},
    });
}

TEST(JsonContainerValue, Bool) {
    const std::string misuse = "Attempting to access bool and type is ";
    // Only BOOL nodes convert; a quoted true, the number 1 or 1.0 each give false with a log line.
    expectValues<bool>({
        {"true", true, ""},
        {"false", false, ""},
        {"\"true\"", false, misuse + "STRING"},
        {"1", false, misuse + "INT64"},
        {"1.0", false, misuse + "DOUBLE"},
        {"null", false, misuse + "NULLT"},
        {"[true]", false, misuse + "ARRAY"},
        {"{}", false, misuse + "OBJECT"},
    });
}

TEST(JsonContainerValue, String) {
    const std::string misuse = "Attempting to access string and type is ";
    expectValues<std::string>({
        {"\"text\"", "text", ""},
        {"\"\"", "", ""},
        {"\"100% %s\"", "100% %s", ""},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t", ""},
        {"\"caf\\u00e9\"", "caf\xc3\xa9", ""},
        {"\"caf\xc3\xa9\"", "caf\xc3\xa9", ""},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80", ""},
        {"\"a\\u0000b\"", std::string("a\0b", 3), ""},
        {"5", "", misuse + "INT64"},
        {"5.5", "", misuse + "DOUBLE"},
        {"true", "", misuse + "BOOL"},
        {"null", "", misuse + "NULLT"},
        {"[\"a\"]", "", misuse + "ARRAY"},
        {"{\"a\":\"b\"}", "", misuse + "OBJECT"},
    });
}

TEST(JsonContainerValue, ContainerIsACopyOfAnyKind) {
    const std::string cases[] = {
        "null", "true", "7", "2.5", "\"s\"", "[1,[2]]", "{\"a\":{\"b\":[]}}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const JsonContainer node = JsonContainer::parseJson(text);
        const LogCapture log;
        // Unlike the scalar getters, a JsonContainer can be taken from every kind, null included,
        // without logging.
        const JsonContainer copy = node.getValue<JsonContainer>();
        EXPECT_EQ(copy.getType(), node.getType());
        EXPECT_EQ(render(copy), text);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

std::vector<std::string> renderEach(const std::vector<JsonContainer>& elements) {
    std::vector<std::string> texts;
    for (const JsonContainer& element : elements) {
        texts.push_back(render(element));
    }
    return texts;
}

struct VectorCase {
    std::string text;
    std::vector<std::string> elements;
    std::string misuse;
};

TEST(JsonContainerValue, VectorOfElements) {
    // Only arrays convert; every other kind, null included, gives an empty vector and one log
    // line.
    const std::string misuse = "Attempt Operation  convert to vector  to non-ARRAY, myType ";
    const VectorCase cases[] = {
        {"[]", {}, ""},
        {"[1,\"x\",[2,[3]],{\"k\":null},null,2.5,false]",
         {"1", "\"x\"", "[2,[3]]", "{\"k\":null}", "null", "2.5", "false"},
         ""},
        {"{\"a\":[1]}", {}, misuse + "OBJECT"},
        {"null", {}, misuse + "NULLT"},
        {"\"[1]\"", {}, misuse + "STRING"},
        {"1", {}, misuse + "INT64"},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonContainer node = JsonContainer::parseJson(c.text);
        const LogCapture log;
        EXPECT_EQ(renderEach(node.getValue<std::vector<JsonContainer>>()), c.elements);
        EXPECT_THAT(log.messages(), ElementsAreArray(expectedLog(c.misuse)));
    }
}

} // namespace
} // namespace utils::json::test
