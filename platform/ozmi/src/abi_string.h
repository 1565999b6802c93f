// Framework strings (character arrays, schema 0x380001) as the stand-in writes and reads them.
#pragma once

#include <string>
#include <string_view>

#include "ozmi/abi/array-inl.h"

namespace ozmi_stand_in {

inline constexpr uint32_t kCharSchemaWord = 0x380001;

// Replaces the contents of the string record at out with text (growing it through the
// stand-in's own storage); returns an owned error, null on success.
void* WriteAbiString(OzmiAbiArray* out, std::string_view text);

// Calls a string-result slot of the object and copies the string it wrote into text; the
// record is freed afterwards. Returns an owned error, null on success.
void* ReadAbiString(void* object, size_t slot, std::string& text);

}  // namespace ozmi_stand_in
