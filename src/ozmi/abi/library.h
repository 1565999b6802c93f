// The functions the framework library libozmi.so exports, and the records they take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ozmi/abi/abi_call.h"
#include "ozmi/abi/array-inl.h"

extern "C" {

// 80 bytes: size (80), cell count, first cell, one past the last cell, 48 zero bytes.
// A cell (8 bytes) points at a pair {first byte, one past the last byte} of a type library.
struct DsoRegistration {
  uint64_t size;
  uint64_t cellCount;
  const void* const* cellsBegin;
  const void* const* cellsEnd;
  unsigned char reserved[48];
};
static_assert(sizeof(DsoRegistration) == 80 && offsetof(DsoRegistration, reserved) == 32);

// 16 bytes, 4-aligned like every row of the registry: types string (zero-terminated), its
// length, the own-name length, 4 zero bytes.
struct [[gnu::packed, gnu::aligned(4)]] ErrorDescription {
  const char* types;
  uint16_t typesSize;
  uint16_t nameSize;
  uint32_t zero;
};
static_assert(sizeof(ErrorDescription) == 16 && alignof(ErrorDescription) == 4);
static_assert(offsetof(ErrorDescription, typesSize) == 8 && offsetof(ErrorDescription, nameSize) == 10);

// 16 bytes: 0 = no row, k = row k - 1; then an owned IError when the search itself failed.
struct ErrorSearchResult {
  size_t index_offset;
  void* error;
};
static_assert(sizeof(ErrorSearchResult) == 16);

void* OzmiRegisterDso(const DsoRegistration* registration);
void* OzmiGetProcessObject(uint32_t typeHash);
ErrorSearchResult OzmiErrorSearch(void* error, size_t count, const uint32_t* index,
                                  const ErrorDescription* descriptions);
// OzmiArrayChangeCapacity and OzmiArrayFinishDestroy are declared with the array record.

}  // extern "C"
