#pragma once

#include "utils/json/JsonContainer.h"

#include <string>

namespace utils::json::test {

// Compact JSON text of a node read through the container's own accessors: members
// in key-iteration order, each looked up by name (so a repeated name shows the
// first value each time). Strings are quoted without escaping.
std::string render(const JsonContainer& node);

} // namespace utils::json::test
