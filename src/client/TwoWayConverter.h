// A table between framework strings and standard strings, built for one conversion.
#pragma once

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

#include "ozmi/string.h"

namespace com::tarsil::quor::client::quban {

class TwoWayConverter {
 public:
  using Row = std::pair<ozmi::String, std::string>;

  // Forward, the first row of a repeated framework string stays; reverse, the last row of a
  // repeated standard string wins.
  TwoWayConverter(std::initializer_list<Row> rows);

  // Exact lookups. Not found: std::runtime_error "Invalid cast from<type> to <type>".
  std::string convert(const ozmi::String& from) const;
  ozmi::String convert(const std::string& from) const;

 private:
  std::unordered_map<ozmi::String, std::string> forwardMap;
  std::unordered_map<std::string, ozmi::String> reverseMap;
};

}  // namespace com::tarsil::quor::client::quban
