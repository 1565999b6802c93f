#include "turbo-modules/JsonConversions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <variant>

#include "turbomodule/Logging.h"

namespace com::tarsil::quor::client {
namespace {

using utils::json::JsonContainer;

JSValue convertJsonValue(const JsonContainer& node);

JSValue convertInteger(const JsonContainer& node) {
  const int64_t value = node.getValue<int64_t>();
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

void appendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[7];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Six decimals, as std::to_string writes a double; null for NaN and the infinities.
std::string doubleText(double value) { return std::isfinite(value) ? std::to_string(value) : "null"; }

}  // namespace

JSObject convertJsonContainerToJSObject(const JsonContainer& document) {
  JSObject result;
  const JsonContainer::KeyIterator end = document.keyEnd();
  for (JsonContainer::KeyIterator key = document.keyBegin(); key != end; ++key) {
    const std::string name = *key;
    // The first member of a name stands, as a lookup by that name finds it.
    if (result.find(name) != result.end()) continue;
    result[name] = convertJsonValue(document[name]);
  }
  return result;
}

std::string convertNativeJSValueToJsonString(const JSValue& value) {
  return std::visit(
      [](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return "null";
        } else if constexpr (std::is_same_v<T, JSArray>) {
          return convertNativeJSArrayPointerToJsonString(&held);
        } else if constexpr (std::is_same_v<T, bool>) {
          return held ? "true" : "false";
        } else if constexpr (std::is_same_v<T, JSObject>) {
          return convertNativeJSObjectPointerToJsonString(&held);
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::string text;
          appendJsonString(text, held);
          return text;
        } else if constexpr (std::is_floating_point_v<T>) {
          return doubleText(static_cast<double>(held));
        } else {
          // Every integer alternative, in decimal.
          return std::to_string(held);
        }
      },
      static_cast<const com::tarsil::vantor::turbomodule::JSValueVariant&>(value));
}

std::string convertNativeJSArrayPointerToJsonString(const JSArray* array) {
  if (array == nullptr) {
    com::tarsil::vantor::turbomodule::logMessage(0, "convertNativeJSArrayPointerToJsonString array NULL");
    return "null";
  }
  std::string text = "[";
  for (std::size_t index = 0; index < array->size(); ++index) {
    if (index > 0) text += ',';
    text += convertNativeJSValueToJsonString((*array)[index]);
  }
  return text + "]";
}

std::string convertNativeJSObjectPointerToJsonString(const JSObject* object) {
  if (object == nullptr) {
    com::tarsil::vantor::turbomodule::logMessage(0, "convertNativeJSObjectPointerToJsonString object NULL");
    return "null";
  }
  std::string text = "{";
  for (const auto& [key, member] : *object) {
    if (text.size() > 1) text += ',';
    appendJsonString(text, key);
    text += ':';
    text += convertNativeJSValueToJsonString(member);
  }
  return text + "}";
}

}  // namespace com::tarsil::quor::client
