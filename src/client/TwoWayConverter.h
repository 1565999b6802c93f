// A table between framework strings and standard strings. Holds plain copies of its rows, so
// that a table built once may live as long as the process.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // {key, value}, each key once: framework text to standard text, and the other way.
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  Pairs forward;
  Pairs reverse;
};

}  // namespace com::tarsil::quor::client::quban
