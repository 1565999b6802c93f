/*
 * Converts parsed JSON documents into the module's JavaScript value types, and writes JavaScript
 * values back out as compact JSON text. Reading goes from convertJsonContainerToJSObject to
 * convertJsonValue, which recurses through objects and arrays. Writing uses one JsonWriter per
 * call; its value, array and object methods recurse over the variant and append to one buffer. The
 * writer's optional byte limit stops formatting once it is reached, and take trims the overshoot,
 * which the masked, size-capped log text depends on.
 */
#include "turbo-modules/JsonConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <type_traits>
#include <variant>

#include "turbomodule/Logging.h"

namespace com::tarsil::quor::client {
namespace {

using utils::json::JsonContainer;

// Declared ahead because arrays and objects convert their elements through it, and it calls back
// into both.
JSValue convertJsonValue(const JsonContainer& node);

JSValue convertInteger(const JsonContainer& node) {
  const int64_t value = node.getValue<int64_t>();
  // Values that fit int32_t stay exact integers: 5 stays 5, while 3000000000 is above 2147483647
  // and goes on as the double 3e9.
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    return JSValue(static_cast<int32_t>(value));
  }
  // Beyond 32 bits: the nearest double, never the low bits.
  return JSValue(static_cast<double>(value));
}

JSArray convertJsonArray(const JsonContainer& array) {
  JSArray result;
  const auto count = array.size();
  result.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    // The container is indexed by int, so the size_t counter is narrowed for each element.
    result.push_back(convertJsonValue(array[static_cast<int>(index)]));
  }
  return result;
}

JSValue convertJsonValue(const JsonContainer& node) {
  switch (node.getType()) {
    case JsonContainer::Type::BOOL:
      return JSValue(node.getValue<bool>());
    case JsonContainer::Type::DOUBLE:
      return JSValue(node.getValue<double>());
    case JsonContainer::Type::INT64:
      return convertInteger(node);
    case JsonContainer::Type::STRING:
      return JSValue(node.getValue<std::string>());
    case JsonContainer::Type::OBJECT:
      return JSValue(convertJsonContainerToJSObject(node));
    case JsonContainer::Type::ARRAY:
      return JSValue(convertJsonArray(node));
    case JsonContainer::Type::NULLT:
      break;
  }
  return JSValue(std::string("null"));
}

// Six decimals, as std::to_string writes a double; null for NaN and the infinities.
std::string doubleText(double value) { return std::isfinite(value) ? std::to_string(value) : "null"; }

// Writes JSON text, keeping its first `limit` bytes: once it holds them, nothing more is
// formatted, so a cut text costs what it keeps.
class JsonWriter {
 public:
  // With npos as the limit, full() never holds, so a default writer formats everything.
  explicit JsonWriter(std::size_t limit = std::string::npos) : limit_(limit) {}

  std::string take() {
    // raw appends whole pieces while there is room, so the text can pass the limit by part of one
    // piece; this cut brings it back to exactly limit bytes.
    if (text_.size() > limit_) text_.resize(limit_);
    return std::move(text_);
  }

  void value(const JSValue& value) {
    // Dispatches on the held alternative; the cast picks the variant base so that std::visit sees
    // a std::variant.
    std::visit(
        [this](const auto& held) {
          using T = std::decay_t<decltype(held)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            raw("null");
          } else if constexpr (std::is_same_v<T, JSArray>) {
            array(held);
          } else if constexpr (std::is_same_v<T, bool>) {
            raw(held ? "true" : "false");
          } else if constexpr (std::is_same_v<T, JSObject>) {
            object(held);
          } else if constexpr (std::is_same_v<T, std::string>) {
            string(held);
          } else if constexpr (std::is_floating_point_v<T>) {
            raw(doubleText(static_cast<double>(held)));
          } else {
            // Every integer alternative, in decimal.
            raw(std::to_string(held));
          }
        },
        static_cast<const com::tarsil::vantor::turbomodule::JSValueVariant&>(value));
  }

  void array(const JSArray& array) {
    raw("[");
    // Stops between elements once the buffer is full; raw then also skips the closing bracket.
    for (std::size_t index = 0; index < array.size() && !full(); ++index) {
      if (index > 0) raw(",");
      value(array[index]);
    }
    raw("]");
  }

  // The member `masked`, when there is one, is written as one X per byte of its text (one X
  // for a value that is not a string).
  void object(const JSObject& object, std::string_view masked = {}) {
    raw("{");
    bool first = true;
    for (auto member = object.begin(); member != object.end() && !full(); ++member) {
      if (!first) raw(",");
      first = false;
      string(member->first);
      raw(":");
      if (!masked.empty() && member->first == masked) {
        const auto* text = std::get_if<std::string>(&member->second);
        raw("\"");
        // Caps the run of X at the remaining room: a six-byte string gives six X, or only three
        // when three bytes of room remain, and in that case the closing quote and brace are
        // dropped.
        if (!full()) text_.append(std::min(text != nullptr ? text->size() : 1, room()), 'X');
        raw("\"");
      } else {
        value(member->second);
      }
    }
    raw("}");
  }

 private:
  bool full() const { return text_.size() >= limit_; }
  std::size_t room() const { return full() ? 0 : limit_ - text_.size(); }

  void raw(std::string_view text) {
    if (!full()) text_.append(text);
  }

  void string(const std::string& text) {
    raw("\"");
    for (std::size_t index = 0; index < text.size() && !full(); ++index) {
      const char c = text[index];
      switch (c) {
        case '"': raw("\\\""); break;
        case '\\': raw("\\\\"); break;
        case '\b': raw("\\b"); break;
        case '\f': raw("\\f"); break;
        case '\n': raw("\\n"); break;
        case '\r': raw("\\r"); break;
        case '\t': raw("\\t"); break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[7];
            // Other control bytes are written as a backslash-u escape with four hex digits; those
            // six characters plus the terminating NUL fill the seven-byte buffer.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            raw(escaped);
          } else {
            // Ordinary bytes, including UTF-8, go in unchanged; the loop's !full() check means
            // this direct append adds at most the last byte that fits.
            text_ += c;
          }
      }
    }
    raw("\"");
  }

  std::size_t limit_;
  std::string text_;
};

}  // namespace

JSObject convertJsonContainerToJSObject(const JsonContainer& document) {
  JSObject result;
  const JsonContainer::KeyIterator end = document.keyEnd();
  for (JsonContainer::KeyIterator key = document.keyBegin(); key != end; ++key) {
    // The first member of a name stands, as a lookup by that name finds it.
    const auto [member, added] = result.try_emplace(*key);
    // Converting only on insertion means a repeated key is converted once, from the value that the
    // by-name lookup returns.
    if (added) member->second = convertJsonValue(document[member->first]);
  }
  return result;
}

std::string convertNativeJSValueToJsonString(const JSValue& value) {
  JsonWriter writer;
  writer.value(value);
  return writer.take();
}

std::string convertNativeJSValueToMaskedJsonText(const JSValue& value, std::string_view masked, std::size_t limit) {
  JsonWriter writer(limit);
  // Only a top-level object gets the mask; a member with the masked name that sits deeper, or
  // inside an array, is written in full.
  if (const auto* object = std::get_if<JSObject>(&value)) {
    writer.object(*object, masked);
  } else {
    writer.value(value);
  }
  return writer.take();
}

std::string convertNativeJSArrayPointerToJsonString(const JSArray* array) {
  if (array == nullptr) {
    com::tarsil::vantor::turbomodule::logMessage(0, "convertNativeJSArrayPointerToJsonString array NULL");
    return "null";
  }
  JsonWriter writer;
  writer.array(*array);
  return writer.take();
}

std::string convertNativeJSObjectPointerToJsonString(const JSObject* object) {
  if (object == nullptr) {
    com::tarsil::vantor::turbomodule::logMessage(0, "convertNativeJSObjectPointerToJsonString object NULL");
    return "null";
  }
  JsonWriter writer;
  writer.object(*object);
  return writer.take();
}

}  // namespace com::tarsil::quor::client
