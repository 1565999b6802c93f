// JSON documents of the accessory control client to JavaScript values, and JavaScript values
// to JSON text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "turbomodule/JSValue.h"
#include "utils/json/JsonContainer.h"

namespace com::tarsil::quor::client {

using com::tarsil::vantor::turbomodule::JSArray;
using com::tarsil::vantor::turbomodule::JSObject;
using com::tarsil::vantor::turbomodule::JSValue;

// The members of an object document, converted recursively. Integers inside the 32-bit range
// become int32_t, others double; JSON null becomes the text "null". Anything but an object
// gives an empty object after the container's misuse line.
JSObject convertJsonContainerToJSObject(const utils::json::JsonContainer& document);

// Compact JSON text of a value: objects in key order, numbers from JavaScript (double) with
// six decimals, a double that is not finite as null.
std::string convertNativeJSValueToJsonString(const JSValue& value);
// The first `limit` bytes of the value's JSON text, for a log line: when the value is an object,
// its member `masked` is written as one X per byte of its text (one X for a value that is not a
// string). Nothing beyond the limit is formatted.
std::string convertNativeJSValueToMaskedJsonText(const JSValue& value, std::string_view masked, std::size_t limit);
// "null", after a debug line, for a null pointer.
std::string convertNativeJSArrayPointerToJsonString(const JSArray* array);
std::string convertNativeJSObjectPointerToJsonString(const JSObject* object);

}  // namespace com::tarsil::quor::client
