/*
 * Backs JsonContainer with RapidJSON. parseJson reads text through a depth-limited handler into a
 * document whose values live in a pool sized from the text. Every container then holds a node
 * pointer plus a shared pointer to the document that owns that node. Lookups hand out containers
 * for child nodes of the same document, so a child keeps the whole parsed tree alive, while
 * copying a container deep-copies its node into a fresh document. Misuse of a node's kind is
 * logged and answered with a null container, zero size or an empty key range rather than an
 * exception.
 */
#include "JsonContainerImplRapidJson.h"

#include "JsonContainerImplShared.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace utils::json {

namespace {

using Type = JsonContainer::Type;

// Parser kinds other than numbers; numbers are told apart before this is read.
constexpr std::array<std::pair<rapidjson::Type, Type>, 6> rapidJsonTypeMap{{
    {rapidjson::kNullType, Type::NULLT},
    {rapidjson::kFalseType, Type::BOOL},
    {rapidjson::kTrueType, Type::BOOL},
    {rapidjson::kObjectType, Type::OBJECT},
    {rapidjson::kArrayType, Type::ARRAY},
    {rapidjson::kStringType, Type::STRING},
}};

// Arrays and objects nested deeper than this are refused on parse, so that the parser,
// copies and every later walk of a document recurse at most this deep.
constexpr unsigned kMaxNestingDepth = 2000;

// Hands the parser's events on to `Handler` (the document being built) and stops the parse
// at an array or object nested deeper than kMaxNestingDepth.
template <typename Handler>
class DepthLimit {
public:
    explicit DepthLimit(Handler& handler) : m_handler(handler) {}

    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_handler.Null(); }
    bool Bool(bool value) { return m_handler.Bool(value); }
    bool Int(int value) { return m_handler.Int(value); }
    bool Uint(unsigned value) { return m_handler.Uint(value); }
    bool Int64(std::int64_t value) { return m_handler.Int64(value); }
    bool Uint64(std::uint64_t value) { return m_handler.Uint64(value); }
    bool Double(double value) { return m_handler.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return m_handler.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_handler.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return m_handler.Key(text, length, copy);
    }
    // A refused start returns false before the document sees it, so the parser ends with an error
    // that parseJson reports as too deep.
    bool StartObject() { return enter() && m_handler.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        // Only nesting that enter() accepted reaches its end event, so the count never goes below
        // zero.
        --m_depth;
        return m_handler.EndObject(members);
    }
    bool StartArray() { return enter() && m_handler.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --m_depth;
        return m_handler.EndArray(elements);
    }

private:
    bool enter() {
        // Depth counts the open arrays and objects, so 2000 levels are accepted and the 2001st
        // opening bracket stops the parse; a text of 2001 '[' is refused.
        if (m_depth == kMaxNestingDepth) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        return true;
    }

    Handler& m_handler;
    unsigned m_depth = 0;
    bool m_tooDeep = false;
};

// Parses a NUL-terminated text into the document that Populate hands it.
struct LimitedParse {
    const char* text;
    bool failed = false;
    bool tooDeep = false;

    template <typename Handler>
    bool operator()(Handler& handler) {
        DepthLimit<Handler> limited(handler);
        rapidjson::StringStream stream(text);
        rapidjson::Reader reader;
        // Any error counts as failure, including the termination that the depth limit causes;
        // tooDeep tells that case apart.
        failed = reader.Parse<rapidjson::kParseNoFlags>(stream, limited).IsError();
        tooDeep = limited.tooDeep();
        return !failed;
    }
};

JsonContainer nullContainer() {
    return JsonContainer(makeNullDetails());
}

// Lookups on a null node quietly find nothing; on another kind they are misuse.
bool lookupAllowed(Type wanted, Type actual) {
    // A null node, including the null container returned for a missing key, can be indexed again
    // without a log line, so a chain like a["x"]["y"] ends quietly in null.
    if (actual == Type::NULLT) {
        return false;
    }
    JsonContainer::assertOperationAllowed(" Access ", wanted, actual);
    return actual == wanted;
}

std::shared_ptr<ImplDetailsKeyIterator> keyPosition(const ImplDetails& details, bool atEnd) {
    const rapidjson::Value& node = *details.m_value;
    if (!node.IsObject()) {
        // Begin and end of a non-object both get a null object at position 0, so they compare
        // equal and a loop over them runs zero times.
        return std::make_shared<ImplDetailsKeyIterator>(
            ImplDetailsKeyIterator{nullptr, 0, details.m_document});
    }
    return std::make_shared<ImplDetailsKeyIterator>(ImplDetailsKeyIterator{
        &node, atEnd ? node.MemberCount() : 0, details.m_document});
}

} // namespace

std::shared_ptr<ImplDetails> makeNullDetails() {
    auto document = std::make_shared<rapidjson::Document>();
    // The details point at the document's own root value, which a default-constructed Document
    // holds as null.
    return std::make_shared<ImplDetails>(ImplDetails{document.get(), document});
}

namespace {

// A parsed document and the pool its values live in, sized from the text: the library's
// own pool starts with a 64 KiB block, which a short document would pay for on every parse.
struct PooledDocument {
    // A 100-byte text, for example, gives a first pool block of 456 bytes; a larger document makes
    // the pool add further blocks.
    explicit PooledDocument(size_t textSize)
        : pool(2 * textSize + kPoolSlack), document(&pool, kParseStackBytes) {}

    static constexpr size_t kPoolSlack = 256;
    static constexpr size_t kParseStackBytes = 256;
    rapidjson::MemoryPoolAllocator<> pool;
    rapidjson::Document document;  // declared after the pool: destroyed before it
};

} // namespace

JsonContainer JsonContainer::parseJson(const std::string& text) {
    const auto pooled = std::make_shared<PooledDocument>(text.size());
    // Aliasing shared_ptr: it points at the document but owns the whole PooledDocument, so the
    // pool lives as long as any node handed out from it.
    std::shared_ptr<rapidjson::Document> document(pooled, &pooled->document);
    LimitedParse parse{text.c_str()};
    document->Populate(parse);
    if (parse.failed) {
        // The parser stops at the first NUL; so does the text in the line.
        const std::string reason =
            parse.tooDeep ? " (nested deeper than " + std::to_string(kMaxNestingDepth) + " levels)"
                          : "";
        logContainerError("Could not parse Json" + reason + ": " + text.c_str());
        return nullContainer();
    }
    // The root container shares the document with every child container later taken from it.
    return JsonContainer(std::make_shared<ImplDetails>(ImplDetails{document.get(), document}));
}

JsonContainer::JsonContainer() : m_ImplDetails(makeNullDetails()) {}

JsonContainer::JsonContainer(std::shared_ptr<ImplDetails> details)
    : m_ImplDetails(std::move(details)) {}

// Deep copy: the new container gets its own document, so it never shares nodes or lifetime with
// other; a null source leaves the fresh null document as it is, with nothing copied.
JsonContainer::JsonContainer(const JsonContainer& other) : m_ImplDetails(makeNullDetails()) {
    const rapidjson::Value& source = *other.m_ImplDetails->m_value;
    if (!source.IsNull()) {
        rapidjson::Document& document = *m_ImplDetails->m_document;
        document.CopyFrom(source, document.GetAllocator());
    }
}

JsonContainer::JsonContainer(JsonContainer&& other)
    : m_ImplDetails(std::exchange(other.m_ImplDetails, makeNullDetails())) {}

JsonContainer::~JsonContainer() = default;

JsonContainer::Type JsonContainer::getType() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsNumber()) {
        // Every non-double number, including unsigned ones, reports INT64.
        return node.IsDouble() ? Type::DOUBLE : Type::INT64;
    }
    const auto entry = std::find_if(rapidJsonTypeMap.begin(), rapidJsonTypeMap.end(),
                                    [&](const auto& e) { return e.first == node.GetType(); });
    // The fallback is not reached for RapidJSON's seven kinds, since numbers are handled above and
    // the table lists the other six.
    return entry != rapidJsonTypeMap.end() ? entry->second : Type::NULLT;
}

std::size_t JsonContainer::size() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsArray()) {
        return node.Size();
    }
    if (node.IsObject()) {
        return node.MemberCount();
    }
    if (node.IsString()) {
        // Length in bytes of the UTF-8 text, counting any escaped NUL.
        return node.GetStringLength();
    }
    // Null, bool and number nodes end here: they are logged and measured as 0.
    logContainerError("Attempting to measure size of unsupported type and my type is " +
                      typeToString(getType()));
    return 0;
}

JsonContainer JsonContainer::operator[](const std::string& key) const {
    if (!lookupAllowed(Type::OBJECT, getType())) {
        return nullContainer();
    }
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    // The key is passed as a C string, so it is matched only up to its first NUL.
    const auto member = node.FindMember(key.c_str());
    if (member == node.MemberEnd()) {
        return nullContainer();
    }
    // The child points into this document and shares ownership of it, so it stays valid after this
    // container is destroyed.
    return JsonContainer(
        std::make_shared<ImplDetails>(ImplDetails{&member->value, m_ImplDetails->m_document}));
}

JsonContainer JsonContainer::operator[](int index) const {
    if (!lookupAllowed(Type::ARRAY, getType())) {
        return nullContainer();
    }
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    // A negative index wraps to a large value (-1 becomes 4294967295), which the size check below
    // turns into a null result.
    const auto position = static_cast<std::uint32_t>(index);
    if (position >= node.Size()) {
        return nullContainer();
    }
    return JsonContainer(std::make_shared<ImplDetails>(
        ImplDetails{node.Begin() + position, m_ImplDetails->m_document}));
}

JsonContainer::KeyIterator JsonContainer::keyBegin() const {
    // Unlike operator[], this also logs a null node before the empty range is returned.
    assertOperationAllowed(" Iterator ", Type::OBJECT, getType());
    return KeyIterator(keyPosition(*m_ImplDetails, false));
}

JsonContainer::KeyIterator JsonContainer::keyEnd() const {
    assertOperationAllowed(" Iterator ", Type::OBJECT, getType());
    return KeyIterator(keyPosition(*m_ImplDetails, true));
}

} // namespace utils::json
