#include "client/TwoWayConverter.h"

#include <stdexcept>
#include <typeinfo>

namespace com::tarsil::quor::client::quban {

namespace {

template <class From, class To>
const To& lookUp(const std::unordered_map<From, To>& map, const From& from) {
  const auto found = map.find(from);
  if (found == map.end()) {
    throw std::runtime_error(std::string("Invalid cast from") + typeid(From).name() + " to " +
                             typeid(To).name());
  }
  return found->second;
}

}  // namespace

TwoWayConverter::TwoWayConverter(std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    forwardMap.emplace(row.first, row.second);
    reverseMap.insert_or_assign(row.second, row.first);
  }
}

std::string TwoWayConverter::convert(const ozmi::String& from) const {
  return lookUp(forwardMap, from);
}

ozmi::String TwoWayConverter::convert(const std::string& from) const {
  return lookUp(reverseMap, from);
}

}  // namespace com::tarsil::quor::client::quban
