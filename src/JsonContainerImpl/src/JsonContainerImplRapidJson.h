#pragma once

#include "utils/json/JsonContainer.h"

// RapidJSON 1.1.0 grows its parse stacks from a null pointer by adding to it, which
// the sanitizer build reports as undefined behaviour; its own functions are exempt
// from that one check.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include <memory>

namespace utils::json {

// A node and the document it lives in; the document stays alive while any node
// of it is held.
struct ImplDetails {
    const rapidjson::Value* m_value;
    std::shared_ptr<rapidjson::Document> m_document;
};

// A position among the members of an object. m_object is null for the empty range
// handed out after a misuse.
struct ImplDetailsKeyIterator {
    const rapidjson::Value* m_object;
    rapidjson::SizeType m_position;
    std::shared_ptr<rapidjson::Document> m_document;
};

// The root of a new document holding null.
std::shared_ptr<ImplDetails> makeNullDetails();

} // namespace utils::json
