#include "JsonRender.h"
#include "LogCapture.h"

#include "utils/json/JsonContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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
        EXPECT_EQ(document.isNotNull(), c.type != Type::NULLT);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerParse, InvalidTextLogsItAndGivesNull) {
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
        EXPECT_THAT(log.messages(), ElementsAre("Could not parse Json: " + text));
    }
}

TEST(JsonContainerParse, InvalidTextWithNulIsLoggedUpToTheNul) {
    const LogCapture log;
    const JsonContainer document = JsonContainer::parseJson(std::string("{\0}", 3));
    EXPECT_EQ(document.getType(), Type::NULLT);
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
        EXPECT_EQ(render(JsonContainer::parseJson(text)), text);
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerParse, TypeNames) {
    const std::pair<int, std::string> cases[] = {
        {0, "NULLT"},  {1, "ARRAY"},  {2, "BOOL"},    {3, "DOUBLE"}, {4, "INT64"},
        {5, "OBJECT"}, {6, "STRING"}, {7, "UNKNOWN"}, {-1, "UNKNOWN"},
    };
    for (const auto& [value, name] : cases) {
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
