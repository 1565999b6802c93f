/*
 * Converts a node to the value type a caller asks for. Int64 and double convert into each other,
 * while bool and string match only their own kind. Any other mismatch is logged and answered with
 * zero, false or an empty value. Container and vector results are deep copies, each in its own
 * document.
 */
#include "JsonContainerImplRapidJson.h"

#include "JsonContainerImplShared.h"

#include <cmath>
#include <limits>

namespace utils::json {

namespace {

// Rounds half away from zero and clamps to the int64_t range.
std::int64_t roundToInt64(double value) {
    // 2^63 is the first double above the int64 range, while -2^63 itself fits, hence the uneven
    // test below.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double rounded = std::round(value);
    if (rounded >= -kTwoTo63 && rounded < kTwoTo63) {
        return static_cast<std::int64_t>(rounded);
    }
    // 1e19 gives INT64_MAX and -1e19 gives INT64_MIN; NaN fails both tests and is not below zero,
    // so it gives INT64_MAX.
    return rounded < 0 ? std::numeric_limits<std::int64_t>::min()
                       : std::numeric_limits<std::int64_t>::max();
}

void logAccessMisuse(const char* what, JsonContainer::Type type) {
    logContainerError(std::string("Attempting to access ") + what + " and type is " +
                      JsonContainer::typeToString(type));
}

} // namespace

template <>
std::int64_t JsonContainer::getValue<std::int64_t>() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsInt64()) {
        return node.GetInt64();
    }
    if (node.IsDouble()) {
        return roundToInt64(node.GetDouble());
    }
    logAccessMisuse("long int", getType());
    return 0;
}

template <>
double JsonContainer::getValue<double>() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsDouble()) {
        return node.GetDouble();
    }
    if (node.IsInt64()) {
        // Magnitudes above 2^53 may lose their low digits.
        return static_cast<double>(node.GetInt64());
    }
    logAccessMisuse("double", getType());
    return 0.0;
}

template <>
bool JsonContainer::getValue<bool>() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsBool()) {
        return node.GetBool();
    }
    logAccessMisuse("bool", getType());
    return false;
}

template <>
std::string JsonContainer::getValue<std::string>() const {
    const rapidjson::Value& node = *m_ImplDetails->m_value;
    if (node.IsString()) {
        // The whole text: an escaped NUL inside it is an ordinary byte.
        return std::string(node.GetString(), node.GetStringLength());
    }
    logAccessMisuse("string", getType());
    return {};
}

template <>
JsonContainer JsonContainer::getValue<JsonContainer>() const {
    return JsonContainer(*this);
}

template <>
std::vector<JsonContainer> JsonContainer::getValue<std::vector<JsonContainer>>() const {
    const Type type = getType();
    // A null node is logged here too, unlike with operator[], and then gets the empty vector.
    assertOperationAllowed(" convert to vector ", Type::ARRAY, type);
    std::vector<JsonContainer> elements;
    if (type != Type::ARRAY) {
        return elements;
    }
    const std::size_t count = size();
    elements.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const JsonContainer element = (*this)[static_cast<int>(index)];
        // emplace_back from a const container calls the copy constructor, so each element gets its
        // own document.
        elements.emplace_back(element);
    }
    return elements;
}

} // namespace utils::json
