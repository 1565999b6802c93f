/*
 * Checks that JsonContainer values, their copies and key iterators keep their part of a parsed
 * document readable after the document they came from is destroyed. Children are built from a
 * parsed document that goes out of scope on return. Each test then renders or walks the surviving
 * value with render and compares the text, while LogCapture confirms that none of these operations
 * writes a log line. Key iterators are also checked for independent copies, for how they compare
 * with keyBegin and keyEnd, and for staying at the end once they reach it.
 */
#include "JsonRender.h"
#include "LogCapture.h"

#include "utils/json/JsonContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace utils::json::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Type = JsonContainer::Type;

const char* const kDocument = "{\"arr\":[1,{\"k\":[true,\"s\"]},2.5],\"obj\":{\"a\":null,\"b\":\"x\"}}";

// Children are taken from a document that is gone before they are read.
JsonContainer childOfTemporary(const std::string& key) {
    const JsonContainer document = JsonContainer::parseJson(kDocument);
    // The returned copy is the only owner left once document is destroyed at the closing brace, so
    // every later read depends on the child holding its own node.
    return document[key];
}

TEST(JsonContainerLifetime, ChildOutlivesItsParent) {
    const JsonContainer array = childOfTemporary("arr");
    // The unnamed parseJson temporary dies at the end of this statement, before object is
    // rendered.
    const JsonContainer object = JsonContainer::parseJson(kDocument)["obj"];
    EXPECT_EQ(render(array), "[1,{\"k\":[true,\"s\"]},2.5]");
    EXPECT_EQ(render(object), "{\"a\":null,\"b\":\"x\"}");
    // The temporaries here live until the end of the full expression, so this line checks the
    // chained path of three lookups rather than lifetime.
    EXPECT_EQ(render(JsonContainer::parseJson(kDocument)["arr"][1]["k"]), "[true,\"s\"]");
}

struct CopyCase {
    std::string name;
    JsonContainer (*source)();
    std::string expected;
};

TEST(JsonContainerLifetime, CopiesHoldTheNodeAndEverythingBelowIt) {
    const CopyCase cases[] = {
        {"root", [] { return JsonContainer::parseJson(kDocument); }, kDocument},
        {"object child", [] { return childOfTemporary("obj"); }, "{\"a\":null,\"b\":\"x\"}"},
        {"array element", [] { return childOfTemporary("arr")[1]; }, "{\"k\":[true,\"s\"]}"},
        {"scalar element", [] { return childOfTemporary("arr")[2]; }, "2.5"},
        {"null member", [] { return childOfTemporary("obj")["a"]; }, "null"},
        {"default", [] { return JsonContainer(); }, "null"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        std::vector<JsonContainer> copies;
        {
            // source dies at the end of this block, so each copy must carry the node alone: one is
            // made by copy construction and one by getValue<JsonContainer>.
            const JsonContainer source = c.source();
            copies.emplace_back(source);
            copies.push_back(source.getValue<JsonContainer>());
            EXPECT_EQ(copies.front().getType(), source.getType());
        }
        for (const JsonContainer& copy : copies) {
            EXPECT_EQ(render(copy), c.expected);
        }
        EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST(JsonContainerLifetime, VectorElementsOutliveTheArray) {
    const std::vector<JsonContainer> elements =
        childOfTemporary("arr").getValue<std::vector<JsonContainer>>();
    // The three elements are 1, the object holding k, and 2.5; each element keeps its subtree
    // after the array temporary is gone.
    ASSERT_EQ(elements.size(), 3U);
    EXPECT_EQ(render(elements[1]), "{\"k\":[true,\"s\"]}");
    EXPECT_EQ(elements[1]["k"][1].getValue<std::string>(), "s");
}

TEST(JsonContainerLifetime, MoveTakesTheNodeAndLeavesNull) {
    const LogCapture log;
    JsonContainer document = JsonContainer::parseJson(kDocument);
    JsonContainer child = document["arr"];

    const JsonContainer movedDocument(std::move(document));
    const JsonContainer movedChild(std::move(child));

    EXPECT_EQ(render(movedDocument), kDocument);
    EXPECT_EQ(render(movedChild), "[1,{\"k\":[true,\"s\"]},2.5]");
    // Both moved-from containers read as null, and indexing them by key or position returns null
    // without a log line.
    for (const JsonContainer* source : {&document, &child}) {
        EXPECT_EQ(source->getType(), Type::NULLT);
        EXPECT_EQ(source->operator[]("arr").getType(), Type::NULLT);
        EXPECT_EQ(source->operator[](0).getType(), Type::NULLT);
    }
    EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(JsonContainerLifetime, MovedFromContainerStaysUsable) {
    JsonContainer source = JsonContainer::parseJson("[1,2]");
    const JsonContainer first(std::move(source));
    // source is already null after the first move, so the second move hands over null and source
    // stays null.
    const JsonContainer second(std::move(source));
    EXPECT_EQ(render(first), "[1,2]");
    EXPECT_EQ(second.getType(), Type::NULLT);
    EXPECT_EQ(source.getType(), Type::NULLT);
}

// Reads exactly count keys without comparing against keyEnd; the iterator is taken by value, so
// the caller's iterator does not advance.
std::vector<std::string> walk(JsonContainer::KeyIterator it, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i, ++it) {
        names.push_back(*it);
    }
    return names;
}

TEST(JsonContainerKeyIterator, IteratorOfATemporaryKeepsTheDocument) {
    // keyBegin is taken from a temporary that dies at the end of this statement, yet the walk
    // below still yields every key in document order.
    const JsonContainer::KeyIterator fromRoot =
        JsonContainer::parseJson("{\"first\":1,\"second\":{\"x\":2},\"third\":3}").keyBegin();
    const JsonContainer::KeyIterator fromChild = childOfTemporary("obj").keyBegin();
    EXPECT_THAT(walk(fromRoot, 3), ElementsAre("first", "second", "third"));
    EXPECT_THAT(walk(fromChild, 2), ElementsAre("a", "b"));
}

TEST(JsonContainerKeyIterator, CopiesMoveIndependently) {
    const JsonContainer object = JsonContainer::parseJson("{\"a\":1,\"b\":2,\"c\":3}");
    JsonContainer::KeyIterator it = object.keyBegin();
    // it now points at b; advancing its copy to c must leave it on b.
    ++it;
    JsonContainer::KeyIterator copy = it;
    EXPECT_EQ(*++copy, "c");
    EXPECT_EQ(*it, "b");

    JsonContainer::KeyIterator assigned = object.keyBegin();
    EXPECT_EQ(*assigned, "a");
    // assigned now sits on c, so one increment reaches keyEnd, while copy stays on c.
    assigned = copy;
    ++assigned;
    EXPECT_EQ(*copy, "c");
    EXPECT_FALSE(assigned != object.keyEnd());
}

TEST(JsonContainerKeyIterator, EndComparesAndStaysAtEnd) {
    const JsonContainer object = JsonContainer::parseJson("{\"a\":1}");
    const JsonContainer other = JsonContainer::parseJson("{\"a\":1}");
    JsonContainer::KeyIterator it = object.keyBegin();
    EXPECT_TRUE(it != object.keyEnd());
    // Iterators from two equal but separately parsed documents compare unequal, so equality
    // depends on the document as well as the position.
    EXPECT_TRUE(it != other.keyBegin());
    EXPECT_FALSE(it != object.keyBegin());
    EXPECT_FALSE(++it != object.keyEnd());
    // Dereferencing the end iterator gives an empty string, and advancing it again keeps it equal
    // to keyEnd.
    EXPECT_EQ(*it, "");
    EXPECT_FALSE(++it != object.keyEnd());
}

} // namespace
} // namespace utils::json::test
