// A JSValue written with the type of each number, for comparing converted values:
// i32(1), f64(2.5), i64(7), "text", [..], {"key":..}.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "turbomodule/JSValue.h"

namespace module_test {

using com::tarsil::vantor::turbomodule::JSArray;
using com::tarsil::vantor::turbomodule::JSObject;
using com::tarsil::vantor::turbomodule::JSValue;

// Declared first so the object overload below can call it for members of any kind.
inline std::string Typed(const JSValue& value);

// Members are written in the object's iteration order. The text holds only "{" until the first
// member is added, which is how the size check knows when to put a comma; an empty object gives
// "{}".
inline std::string Typed(const JSObject& object) {
  std::string text = "{";
  for (const auto& [key, member] : object) {
    if (text.size() > 1) text += ',';
    text += '"' + key + "\":" + Typed(member);
  }
  return text + "}";
}

inline std::string Typed(const JSValue& value) {
  return std::visit(
      [](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        // The buffer is large enough for the longest number form. "%.17g" prints enough digits
        // that distinct doubles never print as the same text.
        char number[64];
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          return held ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int32_t>) {
          std::snprintf(number, sizeof number, "i32(%d)", held);
          return number;
        } else if constexpr (std::is_same_v<T, double>) {
          std::snprintf(number, sizeof number, "f64(%.17g)", held);
          return number;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return '"' + held + '"';
        } else if constexpr (std::is_same_v<T, JSArray>) {
          std::string text = "[";
          // Uses the same comma rule as objects: a comma goes in only once the text holds more
          // than "[".
          for (const JSValue& element : held) text += (text.size() > 1 ? "," : "") + Typed(element);
          return text + "]";
        } else if constexpr (std::is_same_v<T, JSObject>) {
          return Typed(held);
        } else {
          // Any other alternative is written by its index in the variant, so such values compare
          // only by kind.
          return "other#" + std::to_string(JSValue(held).index());
        }
      },
      static_cast<const com::tarsil::vantor::turbomodule::JSValueVariant&>(value));
}

}  // namespace module_test
