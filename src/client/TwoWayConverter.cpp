/*
 * Fills two vectors of string pairs once, in the constructor: forward from framework text to
 * standard text, reverse from standard text back. Each convert overload scans one vector linearly
 * for an exact key and throws std::runtime_error on a miss.
 */
#include "client/TwoWayConverter.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace com::tarsil::quor::client::quban {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The row whose key is `key`, or the end.
template <class P>
auto find(P& pairs, std::string_view key) {
  return std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
}

template <class From, class To>
const std::string& lookUp(const Pairs& pairs, std::string_view key) {
  const auto found = find(pairs, key);
  if (found == pairs.end()) {
    // typeid names are implementation-defined, so this message's type names vary by compiler.
    throw std::runtime_error(std::string("Invalid cast from") + typeid(From).name() + " to " +
                             typeid(To).name());
  }
  return found->second;
}

}  // namespace

TwoWayConverter::TwoWayConverter(std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    const std::string_view framework = ozmi::StringView(row.first);
    // Example: rows {A,x},{A,y} leave forward holding only A to x, since the second A is skipped.
    if (find(forward, framework) == forward.end()) forward.emplace_back(framework, row.second);
    const auto known = find(reverse, row.second);
    if (known == reverse.end()) {
      reverse.emplace_back(row.second, framework);
    } else {
      // Overwriting keeps one reverse entry per standard string: rows {A,x},{B,x} leave x to B.
      known->second = framework;
    }
  }
}

std::string TwoWayConverter::convert(const ozmi::String& from) const {
  return lookUp<ozmi::String, std::string>(forward, ozmi::StringView(from));
}

ozmi::String TwoWayConverter::convert(const std::string& from) const {
  return ozmi::String(ozmi::StringView(lookUp<std::string, ozmi::String>(reverse, from)));
}

}  // namespace com::tarsil::quor::client::quban
