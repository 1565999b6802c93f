/*
 * Turns a JsonContainer back into compact JSON text so tests can compare whole documents as
 * strings. render switches on the node's type and reads scalars through getValue. It recurses into
 * arrays by index from zero to size, and into objects by walking keys from keyBegin to keyEnd and
 * looking each key up again.
 */
#include "JsonRender.h"

#include <charconv>
#include <cstdint>

namespace utils::json::test {

namespace {

std::string quote(const std::string& text) {
    // Wraps the text in quotes as it stands, with no escaping.
    return "\"" + text + "\"";
}

std::string renderDouble(double value) {
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double, so 2.5
    // renders as 2.5 and 100.0 as 100.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string renderArray(const JsonContainer& node) {
    std::string text = "[";
    for (std::size_t index = 0; index < node.size(); ++index) {
        text += (index == 0 ? "" : ",") + render(node[static_cast<int>(index)]);
    }
    return text + "]";
}

std::string renderObject(const JsonContainer& node) {
    std::string text = "{";
    const JsonContainer::KeyIterator end = node.keyEnd();
    for (JsonContainer::KeyIterator it = node.keyBegin(); it != end; ++it) {
        // text.size() is 1 only before the first member, which decides whether a comma goes first;
        // each value is fetched again with node[*it].
        text += (text.size() == 1 ? "" : ",") + quote(*it) + ":" + render(node[*it]);
    }
    return text + "}";
}

} // namespace

std::string render(const JsonContainer& node) {
    using Type = JsonContainer::Type;
    switch (node.getType()) {
    case Type::NULLT:
        return "null";
    case Type::BOOL:
        return node.getValue<bool>() ? "true" : "false";
    case Type::INT64:
        return std::to_string(node.getValue<std::int64_t>());
    case Type::DOUBLE:
        return renderDouble(node.getValue<double>());
    case Type::STRING:
        return quote(node.getValue<std::string>());
    case Type::ARRAY:
        return renderArray(node);
    case Type::OBJECT:
        return renderObject(node);
    }
    // Reached only for a type value outside the seven cases above.
    return "?";
}

} // namespace utils::json::test
