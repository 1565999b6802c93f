/*
 * Shared helpers of the container: error lines go to the system log under the tag JsonContainer,
 * type names come from a table indexed by Type's numeric value, and kind checks only log.
 */
#include "JsonContainerImplShared.h"

#include "utils/json/JsonContainer.h"
#include "utils/json/SyslogLogger.h"

#include <array>

namespace utils::json {

namespace {

constexpr std::array<const char*, 7> kTypeNames{
    "NULLT", "ARRAY", "BOOL", "DOUBLE", "INT64", "OBJECT", "STRING",
};

} // namespace

void logContainerError(const std::string& message) {
    syslogError(message, "JsonContainer");
}

std::string JsonContainer::typeToString(const Type& type) {
    const auto index = static_cast<int>(type);
    // Values outside the table's seven entries print UNKNOWN instead of reading past its end.
    if (index < 0 || static_cast<std::size_t>(index) >= kTypeNames.size()) {
        return "UNKNOWN";
    }
    return kTypeNames[static_cast<std::size_t>(index)];
}

void JsonContainer::assertOperationAllowed(const std::string& operation, const Type& allowed,
                                           const Type& actual) {
    // Only logs on a mismatch; each caller decides what to return.
    if (actual == allowed) {
        return;
    }
    logContainerError("Attempt Operation " + operation + " to non-" + typeToString(allowed) +
                      ", myType " + typeToString(actual));
}

bool JsonContainer::isNotNull() const {
    return getType() != Type::NULLT;
}

} // namespace utils::json
