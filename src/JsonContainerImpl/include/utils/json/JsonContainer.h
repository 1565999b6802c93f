#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace utils::json {

struct ImplDetails;
struct ImplDetailsKeyIterator;

class JsonContainer;

// The types getValue<T>() reads.
template <typename T>
concept JsonValueType = std::same_as<T, std::int64_t> || std::same_as<T, double> ||
                        std::same_as<T, bool> || std::same_as<T, std::string> ||
                        std::same_as<T, JsonContainer> ||
                        std::same_as<T, std::vector<JsonContainer>>;

// Read-only view of one node of a parsed JSON document. Children returned by
// operator[] share the document; copies are deep. Misuse is written to the system
// log and answered with a null container or an empty value.
class JsonContainer {
public:
    enum class Type : int {
        NULLT = 0,
        ARRAY = 1,
        BOOL = 2,
        DOUBLE = 3,
        INT64 = 4,
        OBJECT = 5,
        STRING = 6,
    };

    // Walks the member names of an object in document order. Keeps the document
    // alive, so it may outlive the container it came from.
    class KeyIterator {
    public:
        explicit KeyIterator(std::shared_ptr<ImplDetailsKeyIterator> details);
        KeyIterator(const KeyIterator& other);
        KeyIterator& operator=(const KeyIterator& other);
        virtual ~KeyIterator();

        bool operator!=(const KeyIterator& other) const;
        KeyIterator& operator++();
        // Member name up to its first NUL character; empty past the end.
        std::string operator*() const;

    private:
        std::shared_ptr<ImplDetailsKeyIterator> m_ImplDetails;
    };

    // Null container (and one log line) when the text is not valid JSON or nests arrays
    // and objects more than 2000 deep.
    static JsonContainer parseJson(const std::string& text);
    // "NULLT" ... "STRING"; "UNKNOWN" for a value outside the enumeration.
    static std::string typeToString(const Type& type);
    // Logs the misuse when actual differs from allowed.
    static void assertOperationAllowed(const std::string& operation, const Type& allowed,
                                       const Type& actual);

    // A new document holding null.
    JsonContainer();
    explicit JsonContainer(std::shared_ptr<ImplDetails> details);
    // Deep copy into a new document.
    JsonContainer(const JsonContainer& other);
    // Takes the node over; other is left holding a new null document.
    JsonContainer(JsonContainer&& other);
    JsonContainer& operator=(const JsonContainer&) = delete;
    JsonContainer& operator=(JsonContainer&&) = delete;
    virtual ~JsonContainer();

    Type getType() const;
    bool isNotNull() const;
    // Elements of an array, members of an object, bytes of a string; 0 otherwise.
    std::size_t size() const;

    // First member of that name (up to the key's first NUL); null when missing.
    JsonContainer operator[](const std::string& key) const;
    // Element at that index; null when out of range, negative included.
    JsonContainer operator[](int index) const;

    KeyIterator keyBegin() const;
    KeyIterator keyEnd() const;

    template <JsonValueType T>
    T getValue() const;

private:
    std::shared_ptr<ImplDetails> m_ImplDetails;
};

template <>
std::int64_t JsonContainer::getValue<std::int64_t>() const;
template <>
double JsonContainer::getValue<double>() const;
template <>
bool JsonContainer::getValue<bool>() const;
// The whole text of a string, NUL characters inside it included.
template <>
std::string JsonContainer::getValue<std::string>() const;
template <>
JsonContainer JsonContainer::getValue<JsonContainer>() const;
template <>
std::vector<JsonContainer> JsonContainer::getValue<std::vector<JsonContainer>>() const;

} // namespace utils::json
