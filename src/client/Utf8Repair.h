// Text from the service may hold any bytes; the client's JSON documents are strict UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace com::tarsil::quor::client::quban {

// The text with each byte that is not part of a well-formed UTF-8 character replaced by
// U+FFFD (EF BF BD): stray continuation bytes, bytes that never occur (C0, C1, F5 to FF),
// each byte of an overlong form, of a surrogate, of a value above U+10FFFF and of a
// sequence cut short. Valid text comes back unchanged.
std::string repairUtf8(std::string_view text);

// The document's compact text: no blanks, object members in key order, non-ASCII written
// as UTF-8. A key or string that is not valid UTF-8 is written as repairUtf8 gives it;
// everything else exactly as nlohmann::json writes it.
std::string dumpDocument(const nlohmann::json& document);

}  // namespace com::tarsil::quor::client::quban
