// Parses arbitrary bytes and walks the result through every accessor.
#include "utils/json/JsonContainer.h"
#include "utils/json/SyslogLogger.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using utils::json::JsonContainer;
using Type = JsonContainer::Type;

// Bounds the work per input: repeated member names make a walk revisit subtrees.
constexpr int kVisitBudget = 20000;
// Only nodes shallower than this are also deep-copied through getValue<JsonContainer>() and
// compared with their copy.
constexpr int kCopyDepth = 3;

// A failed requirement traps, which the fuzzer records as a crash for this input.
void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Installed as the syslog writer so that parse errors on bad input produce no output.
void discardLine(int, const char*, ...) {}

void readScalars(const JsonContainer& node) {
    // Every type that getType returns must have a name.
    require(JsonContainer::typeToString(node.getType()) != "UNKNOWN");
    require(node.isNotNull() == (node.getType() != Type::NULLT));
    (void)node.size();
    (void)node.getValue<std::int64_t>();
    (void)node.getValue<double>();
    (void)node.getValue<bool>();
    (void)node.getValue<std::string>();
    // Reading a missing member gives NULLT on any non-object; on an object "absent" may be a real
    // key, so anything is allowed there.
    require(node["absent"].getType() == Type::NULLT || node.getType() == Type::OBJECT);
    require(node[-1].getType() == Type::NULLT);
}

// Both containers must hold the same tree.
void requireSame(const JsonContainer& a, const JsonContainer& b, int& budget) {
    // Once the shared budget is spent, the rest of the comparison is skipped and counts as equal.
    if (--budget < 0) {
        return;
    }
    require(a.getType() == b.getType());
    switch (a.getType()) {
    case Type::ARRAY:
        require(a.size() == b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            requireSame(a[static_cast<int>(i)], b[static_cast<int>(i)], budget);
        }
        break;
    case Type::OBJECT: {
        require(a.size() == b.size());
        JsonContainer::KeyIterator other = b.keyBegin();
        const JsonContainer::KeyIterator end = a.keyEnd();
        // Both key sequences are walked in step, so the keys must come out in the same order, not
        // merely as the same set.
        for (JsonContainer::KeyIterator it = a.keyBegin(); it != end; ++it, ++other) {
            require(*it == *other);
            requireSame(a[*it], b[*other], budget);
        }
        break;
    }
    case Type::STRING:
        require(a.getValue<std::string>() == b.getValue<std::string>());
        break;
    default:
        break;
    }
}

void walk(const JsonContainer& node, int depth, int& budget) {
    if (--budget < 0) {
        return;
    }
    readScalars(node);
    if (depth < kCopyDepth) {
        // The copy check spends a copy of the budget, so it leaves the walk's own budget
        // untouched.
        int copyBudget = budget;
        requireSame(node, node.getValue<JsonContainer>(), copyBudget);
    }
    if (node.getType() == Type::ARRAY) {
        const std::size_t count = node.size();
        // Indexing one past the last element must read as NULLT.
        require(node[static_cast<int>(count)].getType() == Type::NULLT);
        for (std::size_t i = 0; i < count; ++i) {
            walk(node[static_cast<int>(i)], depth + 1, budget);
        }
        if (depth < kCopyDepth) {
            require(node.getValue<std::vector<JsonContainer>>().size() == count);
        }
    } else if (node.getType() == Type::OBJECT) {
        std::size_t count = 0;
        const JsonContainer::KeyIterator end = node.keyEnd();
        for (JsonContainer::KeyIterator it = node.keyBegin(); it != end; ++it, ++count) {
            walk(node[*it], depth + 1, budget);
        }
        // The key iterator must yield exactly size() keys.
        require(count == node.size());
    } else {
        (void)node.keyBegin();
        (void)node.getValue<std::vector<JsonContainer>>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function-local static initialises once per process, so the writer is set before the first
    // parse.
    static const bool quiet = (utils::json::setSyslogWriter(&discardLine), true);
    (void)quiet;

    const std::string text(reinterpret_cast<const char*>(data), size);
    JsonContainer document = JsonContainer::parseJson(text);
    int budget = kVisitBudget;
    walk(document, 0, budget);

    // Keys of a temporary: the iterator must keep the document alive.
    if (document.getType() == Type::OBJECT) {
        // The parsed temporary dies at the end of this statement, so stepping size() times over
        // its keys depends on the iterator keeping that data alive.
        JsonContainer::KeyIterator it = JsonContainer::parseJson(text).keyBegin();
        for (std::size_t i = 0; i < document.size(); ++i, ++it) {
            (void)*it;
        }
    }

    const JsonContainer moved(std::move(document));
    // A moved-from container must read as NULLT.
    require(document.getType() == Type::NULLT);
    budget = kVisitBudget;
    // The moved-to container must still match a fresh parse of the same text.
    requireSame(moved, JsonContainer::parseJson(text), budget);
    return 0;
}
