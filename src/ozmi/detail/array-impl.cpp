/*
 * Implements the type-erased record operations of ArrayTe<void>, each taking the element schema.
 * Size, data pointer, storage kind and large capacity come from the framework's OzmiArray calls,
 * while inline capacity, maximum size and the size word are computed here. Growth goes through
 * OzmiArrayChangeCapacity, and an error it returns is raised as an exception. The size word holds
 * the count shifted left by one, with the low bit set only in the large form.
 */
#include "ozmi/detail/array-impl.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "ozmi/detail/error_throw.h"

namespace ozmi::detail {

void* ArrayTe<void>::Data(OzmiArraySchema schema) const {
  OZMI_ASSERT(kArraySource, schema.elsz >= 1);
  void* data = OzmiArrayGetData(&abi_, schema);
  // A null data pointer is accepted only for an empty array.
  if (data == nullptr) OZMI_ASSERT(kArraySource, this->Size(schema) == 0);
  return data;
}

ArrayStorage ArrayTe<void>::Storage(OzmiArraySchema schema) const {
  const auto stype = static_cast<ArrayStorage>(OzmiArrayGetStorage(&abi_, schema));
  OZMI_ASSERT(kArraySource, stype == ArrayStorage::SMALL || stype == ArrayStorage::LARGE);
  return stype;
}

size_t ArrayTe<void>::SmallCapacityRaw(OzmiArraySchema schema) {
  OZMI_ASSERT(kArraySource, schema.elsz >= 1);
  const size_t padding = (size_t{1} << schema.alignLog2) - 1;
  // Example: elsz 4 and alignLog2 2 give padding 3 and (31 - 3) / 4 = 7 inline elements, while
  // elsz 29 with the same padding gives 0.
  if (schema.elsz + padding > 31) return 0;
  return (31 - padding) / schema.elsz;
}

size_t ArrayTe<void>::CapacityRaw(OzmiArraySchema schema) const {
  OZMI_ASSERT(kArraySource, schema.elsz >= 1);
  if (Storage(schema) == ArrayStorage::SMALL) return SmallCapacityRaw(schema);
  // The stored large capacity leaves out the terminator slot, so z is added back to give the raw
  // count that Capacity later reduces by z.
  return OzmiArrayGetLargeCapacity(&abi_) + schema.z;
}

size_t ArrayTe<void>::Capacity(OzmiArraySchema schema) const {
  const size_t raw_capacity = CapacityRaw(schema);
  OZMI_ASSERT(kArraySource, raw_capacity >= schema.z);
  return raw_capacity - schema.z;
}

size_t ArrayTe<void>::MaxSize(OzmiArraySchema schema) {
  uint64_t limit = SIZE_MAX / 2;
  // Keeps the byte size of size + z elements within ptrdiff_t, and the result never exceeds
  // INT_MAX.
  limit = std::min<uint64_t>(limit, PTRDIFF_MAX / schema.elsz - schema.z);
  return std::min<uint64_t>(limit, INT_MAX);
}

void ArrayTe<void>::ChangeCapacity(OzmiArraySchema schema, ArrayElementCallback callback,
                                   size_t newCapacity, int32_t flags, ArrayHoleRequest* request) {
  // Capacities at or beyond MaxSize are rejected here, before the library is asked for room.
  if (newCapacity >= MaxSize(schema)) throw std::length_error("");
  if (void* error = OzmiArrayChangeCapacity(&abi_, schema, callback.fn, callback.user, newCapacity,
                                            request, flags)) {
    ThrowErrorAsException(error);
  }
}

void ArrayTe<void>::SetSize(OzmiArraySchema schema, size_t size) {
  if (Storage(schema) == ArrayStorage::SMALL) {
    abi_.bytes[0] = IntCastAssume<unsigned char>(size << 1);
  } else {
    abi::StoreWord(&abi_, 0, size << 1 | 1);
  }
}

void ArrayTe<void>::InitEmpty(OzmiArraySchema schema) {
  abi_.bytes[0] = 0;
  // With a terminator, a zeroed element is written at offset 1 << alignLog2, past the size byte,
  // so an empty character array still ends in zero.
  if (schema.z != 0) std::memset(abi_.bytes + (size_t{1} << schema.alignLog2), 0, schema.elsz);
}

}  // namespace ozmi::detail
