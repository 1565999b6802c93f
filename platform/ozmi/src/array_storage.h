// Array storage of the stand-in: capacity changes and destruction of array records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ozmi/abi/array-inl.h"

namespace ozmi_stand_in {

// The capacity change behind OzmiArrayChangeCapacity, without recording or injected failures.
void* ChangeCapacity(OzmiAbiArray* array, OzmiArraySchema schema, OzmiArrayElementFn fn, uintptr_t user,
                     size_t newCapacity, ArrayHoleRequest* request, int32_t flags);

// Checks a record against a schema: empty when it is well formed (for LARGE: storage of the
// stand-in that fits the schema), else what is wrong.
std::string CheckRecord(const OzmiAbiArray* array, OzmiArraySchema schema);

// Frees the LARGE storage of a record and clears its fourth word; refuses (counts, reports
// on stderr) a bad record. A SMALL record has nothing to free.
void FinishDestroy(OzmiAbiArray* array, OzmiArraySchema schema);

}  // namespace ozmi_stand_in
