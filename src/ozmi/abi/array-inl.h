// The 32-byte array record shared with the framework library, its schema word and
// the inline record accessors both sides use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ozmi/detail/assert-inl.h"

extern "C" {

// Bit 0 of byte 0 of a record.
enum OzmiArrayStorage : unsigned char { OZMI_ARRAY_SMALL = 0, OZMI_ARRAY_LARGE = 1 };
inline constexpr unsigned OzmiArrayLengthBitMask = 1;

// 32 bytes, 8-aligned. SMALL: byte 0 = size << 1, elements inline from byte A = 1 << alignLog2.
// LARGE: word 0 = size << 1 | 1, word 1 = data, word 2 = capacity (terminator excluded),
// word 3 = the framework library's own.
struct alignas(8) OzmiAbiArray {
  unsigned char bytes[32];
};
static_assert(sizeof(OzmiAbiArray) == 32 && alignof(OzmiAbiArray) == 8);

// 4 bytes, passed by value: elsz bits 0-15, alignLog2 16-18, bit 19 (characters only),
// noDestroy 20, z 21, bits 22-31 zero.
struct OzmiArraySchema {
  uint32_t elsz : 16;
  uint32_t alignLog2 : 3;
  uint32_t charFlag : 1;
  uint32_t noDestroy : 1;
  uint32_t z : 1;
  uint32_t reserved : 10;
};
static_assert(sizeof(OzmiArraySchema) == 4);

// Moves count elements to dst (then destroys the sources), or destroys them when dst is null.
// Never throws.
typedef void (*OzmiArrayElementFn)(void* elements, void* dst, size_t count, uintptr_t user);

// {function, user value}: two words passed with every capacity change.
struct ArrayElementCallback {
  OzmiArrayElementFn fn;
  uintptr_t user;
};
static_assert(sizeof(ArrayElementCallback) == 16);

// 24 bytes: hole start index, hole size, done byte (set by the library when it opened the hole).
struct ArrayHoleRequest {
  uint64_t index;
  uint64_t holeSize;
  unsigned char done;
};
static_assert(sizeof(ArrayHoleRequest) == 24);
static_assert(offsetof(ArrayHoleRequest, holeSize) == 8 && offsetof(ArrayHoleRequest, done) == 16);

// Imports of the framework library. ChangeCapacity gives the array room for newCapacity
// elements plus its terminator; it returns an owned IError, null on success, and leaves
// the array unchanged on failure. FinishDestroy frees a LARGE array's storage.
void* OzmiArrayChangeCapacity(OzmiAbiArray* array, OzmiArraySchema schema, OzmiArrayElementFn fn,
                              uintptr_t user, size_t newCapacity, ArrayHoleRequest* request,
                              int32_t flags);
void OzmiArrayFinishDestroy(OzmiAbiArray* array, OzmiArraySchema schema);

}  // extern "C"

namespace ozmi::abi {

inline uint32_t SchemaWord(OzmiArraySchema s) {
  return uint32_t{s.elsz} | uint32_t{s.alignLog2} << 16 | uint32_t{s.charFlag} << 19 |
         uint32_t{s.noDestroy} << 20 | uint32_t{s.z} << 21;
}

constexpr OzmiArraySchema SchemaFromWord(uint32_t w) {
  return OzmiArraySchema{w & 0xffffu, (w >> 16) & 7u, (w >> 19) & 1u, (w >> 20) & 1u, (w >> 21) & 1u,
                         0};
}

inline uint64_t LoadWord(const OzmiAbiArray* a, size_t offset) {
  uint64_t w;
  __builtin_memcpy(&w, a->bytes + offset, sizeof w);
  return w;
}

inline void StoreWord(OzmiAbiArray* a, size_t offset, uint64_t w) {
  __builtin_memcpy(a->bytes + offset, &w, sizeof w);
}

}  // namespace ozmi::abi

inline OzmiArrayStorage OzmiArrayGetStorage(const OzmiAbiArray* array, OzmiArraySchema) {
  const unsigned lsb = array->bytes[0] & OzmiArrayLengthBitMask;
  OZMI_ASSERT("ozmi/abi/array-inl", lsb <= OzmiArrayLengthBitMask);
  return static_cast<OzmiArrayStorage>(lsb);
}

inline void* OzmiArrayGetData(const OzmiAbiArray* array, OzmiArraySchema schema) {
  OZMI_ASSERT("ozmi/abi/array-inl", schema.elsz >= 1);
  if (OzmiArrayGetStorage(array, schema) == OZMI_ARRAY_SMALL) {
    return const_cast<unsigned char*>(array->bytes) + (size_t{1} << schema.alignLog2);
  }
  return reinterpret_cast<void*>(ozmi::abi::LoadWord(array, 8));
}

inline size_t OzmiArrayGetSize(const OzmiAbiArray* array, OzmiArraySchema schema) {
  switch (OzmiArrayGetStorage(array, schema)) {
    case OZMI_ARRAY_SMALL:
      return array->bytes[0] >> 1;
    case OZMI_ARRAY_LARGE:
      return ozmi::abi::LoadWord(array, 0) >> 1;
  }
  std::abort();
}

// Capacity of the LARGE form (word 2); meaningless for SMALL records.
inline size_t OzmiArrayGetLargeCapacity(const OzmiAbiArray* array) {
  return ozmi::abi::LoadWord(array, 16);
}

// Destroys the elements (unless the schema says they need none) and frees LARGE storage.
// The record itself is left as it is.
inline void OzmiArrayDestroy(OzmiAbiArray* array, OzmiArraySchema schema, ArrayElementCallback callback) {
  switch (OzmiArrayGetStorage(array, schema)) {
    case OZMI_ARRAY_SMALL:
      if (!schema.noDestroy) callback.fn(OzmiArrayGetData(array, schema), nullptr, OzmiArrayGetSize(array, schema), callback.user);
      return;
    case OZMI_ARRAY_LARGE:
      if (!schema.noDestroy) callback.fn(OzmiArrayGetData(array, schema), nullptr, OzmiArrayGetSize(array, schema), callback.user);
      OzmiArrayFinishDestroy(array, schema);
      return;
  }
  std::abort();
}
