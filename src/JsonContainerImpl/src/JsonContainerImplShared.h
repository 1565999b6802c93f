#pragma once

#include <string>

namespace utils::json {

// One error line on the system log under the container's tag.
void logContainerError(const std::string& message);

} // namespace utils::json
