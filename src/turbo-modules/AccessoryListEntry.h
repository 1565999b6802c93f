// The module's reading of one accessory-list text of the client: {"basics": {"category",
// "identity", "name", "protocol"}} to the accessory object handed to JavaScript.
#pragma once

#include "turbomodule/JSValue.h"
#include "utils/json/JsonContainer.h"

namespace com::tarsil::quor::client {

// Sets "identity", "name", "category" and "protocol" of out and returns true; false, after
// an error line naming the first member missing, when the document lacks one.
bool parseAccessoryBasicInfo(const utils::json::JsonContainer& document,
                             com::tarsil::vantor::turbomodule::JSObject& out);

}  // namespace com::tarsil::quor::client
