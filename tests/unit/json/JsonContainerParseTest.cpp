/*
 * Checks parseJson: which Type each valid text yields, and that invalid or too deeply nested text
 * yields null with one log line quoting the input. It also checks that valid documents render back
 * unchanged. A local nested builder makes deep arrays or objects to probe the depth limit, and the
 * deep results are also copied and converted to vectors. Smaller tests cover typeToString and the
 * default-constructed container, and each case gets its own LogCapture.
 */
#include "JsonRender.h"
#include "LogCapture.h"

#include "utils/json/JsonContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace utils::json::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Type = JsonContainer::Type;

struct TypeCase {
    std::string text;
    Type type;
};

TEST(JsonContainerParse, TypesOfParsedValues) {
    // Integers stay INT64 up to 18446744073709551615 and become DOUBLE one past it or below
    // -9223372036854775808. -0 stays INT64, any fraction or exponent gives DOUBLE, and surrounding
    // whitespace is accepted.
    const TypeCase cases[] = {
        {"null", Type::NULLT},
        {"true", Type::BOOL},
        {"false", Type::BOOL},
        {"5", Type::INT64},
        {"-5", Type::INT64},
        {"0", Type::INT64},
        {"-0", Type::INT64},
        {"5.0", Type::DOUBLE},
        {"1e2", Type::DOUBLE},
        {"-1.5E-3", Type::DOUBLE},
        {"9223372036854775807", Type::INT64},
        {"-9223372036854775808", Type::INT64},
        {"9223372036854775808", Type::INT64},
        {"18446744073709551615", Type::INT64},
        {"18446744073709551616", Type::DOUBLE},
        {"-9223372036854775809", Type::DOUBLE},
        {"\"\"", Type::STRING},
        {"\"a\\\"b\\\\c\\n\\u00e9\"", Type::STRING},
        {"[]", Type::ARRAY},
        {"[[1,[2]],{\"a\":[]}]", Type::ARRAY},
        {"{}", Type::OBJECT},
        {"{\"a\":{\"b\":{\"c\":null}}}", Type::OBJECT},
        {"{\"k\":1,\"k\":2}", Type::OBJECT},
        {" \t\r\n7 \n", Type::INT64},
        // The text ends at its first NUL.
        {std::string("5\0garbage", 9), Type::INT64},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const LogCapture log;
        const JsonContainer document = JsonContainer::parseJson(c.text);
        EXPECT_EQ(document.getType(), c.type);
        // isNotNull must agree with getType for every case.
        EXPECT_EQ(document.isNotNull(), c.type != Type::NULLT);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerParse, InvalidTextLogsItAndGivesNull) {
    // Trailing commas, single quotes, comments, NaN, Infinity, two values, truncated literals, an
    // unclosed string, an exponent too large for a double and a missing colon must all fail.
    const std::string cases[] = {
        "",
        "   ",
        "{\"a\":1,}",
        "[1,]",
        "{'a':1}",
        "// comment\n1",
        "NaN",
        "-Infinity",
        "1 2",
        "tru",
        "\"open",
        "1e400",
        "{\"a\" 1}",
        "100% %s %n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const LogCapture log;
        const JsonContainer document = JsonContainer::parseJson(text);
        EXPECT_EQ(document.getType(), Type::NULLT);
        EXPECT_FALSE(document.isNotNull());
        // The input follows the prefix verbatim, so the printf-style directives in the last case
        // appear in the log as plain text.
        EXPECT_THAT(log.messages(), ElementsAre("Could not parse Json: " + text));
    }
}

TEST(JsonContainerParse, InvalidTextWithNulIsLoggedUpToTheNul) {
    const LogCapture log;
    const JsonContainer document = JsonContainer::parseJson(std::string("{\0}", 3));
    EXPECT_EQ(document.getType(), Type::NULLT);
    // Only the text before the NUL reaches the parser and the log, so the message shows just the
    // opening brace.
    EXPECT_THAT(log.messages(), ElementsAre("Could not parse Json: {"));
}

TEST(JsonContainerParse, DocumentsReadBackUnchanged) {
    const std::string cases[] = {
        "[]",
        "{}",
        "[1,-2,2.5,true,false,null,\"s\"]",
        "[[[]],[[1]],[{},{\"a\":[{\"b\":null}]}]]",
        "{\"z\":1,\"a\":{\"y\":[1,{\"x\":\"deep\"}],\"b\":{}},\"m\":[]}",
        "{\"list\":[{\"id\":\"aa:bb\",\"name\":\"pad\"},{\"id\":\"cc\",\"name\":\"\"}]}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const LogCapture log;
        // Key order, nesting and number text round-trip exactly, so objects keep document order
        // rather than sorting their keys.
        EXPECT_EQ(render(JsonContainer::parseJson(text)), text);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

// `depth` arrays (or objects with the member "a") around the number 1.
std::string nested(std::size_t depth, bool objects) {
    std::string text;
    // Each level adds at most six characters, five for the object opener and one for its closer,
    // plus one for the digit; depth 2 objects gives {"a":{"a":1}}, 13 characters.
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i) {
        text += objects ? "{\"a\":" : "[";
    }
    text += "1";
    text.append(depth, objects ? '}' : ']');
    return text;
}

// Up to 2000 levels of arrays and objects are read, walked and copied; deeper documents are
// refused before the parser, a copy or a walk could exhaust the stack.
TEST(JsonContainerParse, NestingUpTo2000LevelsIsRead) {
    struct DepthCase {
        std::size_t depth;
        bool objects;
    };
    const DepthCase cases[] = {{1000, false}, {1000, true}, {2000, false}, {2000, true}};
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.objects ? " objects" : " arrays"));
        const LogCapture log;
        const std::string text = nested(c.depth, c.objects);
        const JsonContainer document = JsonContainer::parseJson(text);
        EXPECT_EQ(document.getType(), c.objects ? Type::OBJECT : Type::ARRAY);
        EXPECT_EQ(render(document), text);
        // The getValue copy must reach the full depth too, not only parsing and rendering.
        EXPECT_EQ(render(document.getValue<JsonContainer>()), text);
        if (!c.objects) {
            const std::vector<JsonContainer> elements =
                document.getValue<std::vector<JsonContainer>>();
            ASSERT_EQ(elements.size(), 1U);
            // Unwrapping one array level leaves the same nesting one level shallower.
            EXPECT_EQ(render(elements[0]), nested(c.depth - 1, false));
        }
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerParse, NestingDeeperThan2000LevelsGivesNull) {
    const std::string deepestValid = nested(1999, true);
    // In the mixed case the outer bracket makes the left branch exactly 2000 deep and the right
    // branch 2001, so only the right branch crosses the limit.
    const std::string cases[] = {
        nested(2001, false),
        nested(2001, true),
        // One more level inside a document that is otherwise 2000 deep and wide.
        "[" + deepestValid + "," + nested(2000, false) + "]",
        nested(100000, false),
        nested(100000, true),
        nested(1000000, false),
        // Refused for its depth before the missing end is seen.
        std::string(2001, '['),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 12) + "... (" + std::to_string(text.size()) + " characters)");
        const LogCapture log;
        const JsonContainer document = JsonContainer::parseJson(text);
        EXPECT_EQ(document.getType(), Type::NULLT);
        // The null result still converts to a null copy without a further log line.
        EXPECT_EQ(render(document.getValue<JsonContainer>()), "null");
        // The depth failure has its own message, distinct from the plain parse failure, and it
        // also quotes the whole input.
        EXPECT_THAT(log.messages(),
                    ElementsAre("Could not parse Json (nested deeper than 2000 levels): " + text));
    }
}

TEST(JsonContainerParse, TypeNames) {
    const std::pair<int, std::string> cases[] = {
        {0, "NULLT"},  {1, "ARRAY"},  {2, "BOOL"},    {3, "DOUBLE"}, {4, "INT64"},
        {5, "OBJECT"}, {6, "STRING"}, {7, "UNKNOWN"}, {-1, "UNKNOWN"},
    };
    for (const auto& [value, name] : cases) {
        // Values 0 through 6 give the seven names in the order listed; out-of-range values such as
        // 7 and -1 give UNKNOWN.
        EXPECT_EQ(JsonContainer::typeToString(static_cast<Type>(value)), name) << value;
    }
}

TEST(JsonContainerParse, DefaultContainerHoldsNull) {
    const LogCapture log;
    const JsonContainer container;
    EXPECT_EQ(container.getType(), Type::NULLT);
    EXPECT_FALSE(container.isNotNull());
    EXPECT_THAT(log.messages(), IsEmpty());
}

} // namespace
} // namespace utils::json::test
