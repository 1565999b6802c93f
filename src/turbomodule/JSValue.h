// Native JavaScript values: JSValue (null, booleans, numbers, text, arrays, objects),
// JSArray (elements in index order) and JSObject (members ordered by key, byte-wise).
// Plain values: copies are deep and a tree is always finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace com::tarsil::vantor::turbomodule {

class JSValue;

class JSArray : public std::vector<JSValue> {
 public:
  using std::vector<JSValue>::vector;
};

class JSObject : public std::map<std::string, JSValue> {
 public:
  using std::map<std::string, JSValue>::map;
};

// The index of each alternative is fixed: log lines name values by it.
using JSValueVariant = std::variant<std::nullptr_t, bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
                                    int64_t, float, double, std::string, JSArray, JSObject>;

class JSValue : public JSValueVariant {
 public:
  using JSValueVariant::JSValueVariant;
  using JSValueVariant::operator=;
  JSValue() = default;
};

}  // namespace com::tarsil::vantor::turbomodule
