#include "array_storage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "error_object.h"
#include "recording.h"
#include "stub_state.h"

namespace ozmi_stand_in {
namespace {

using ozmi::abi::LoadWord;
using ozmi::abi::StoreWord;

// Word 3 of a LARGE record: its data pointer mixed with this key ("ozmistub"), so a record
// copied as a whole stays valid and one whose storage was freed (word 3 cleared) does not.
constexpr uint64_t kCanaryKey = 0x6f7a6d6973747562;
// Largest block the stand-in allocates.
constexpr size_t kMaxBlockBytes = size_t{1} << 32;

// The canary lets a check tell a record whose block is still tracked from one whose fourth word
// was cleared by FinishDestroy.
uint64_t CanaryFor(const void* data) { return reinterpret_cast<uintptr_t>(data) ^ kCanaryKey; }

size_t AlignOf(OzmiArraySchema s) { return size_t{1} << s.alignLog2; }

// Inline elements start at offset align, leaving 31 - (align - 1) bytes. For example, element size
// 4 at alignment 4 gives (31 - 3) / 4 = 7 slots, and element size 8 at alignment 8 gives 3. A
// result of 0 means the record has no inline room.
size_t SmallRawCapacity(OzmiArraySchema s) {
  const size_t a = AlignOf(s);
  return s.elsz + (a - 1) > 31 ? 0 : (31 - (a - 1)) / s.elsz;
}

// The z slots past the elements are reserved for the zeroed terminator, so they do not count as
// capacity.
size_t SmallCapacity(OzmiArraySchema s) {
  const size_t raw = SmallRawCapacity(s);
  return raw > s.z ? raw - s.z : 0;
}

std::string CheckSchema(OzmiArraySchema s) {
  if (s.reserved != 0) return "reserved schema bits set";
  if (s.elsz == 0) return "element size 0";
  // For example, an element size of 6 at alignment 4 is refused, because an array of such elements
  // could not keep every element aligned.
  if (s.elsz % AlignOf(s) != 0) {
    return "element size " + std::to_string(s.elsz) + " is not a multiple of the alignment " +
           std::to_string(AlignOf(s));
  }
  return {};
}

struct Record {
  bool large;
  size_t size;
  unsigned char* data;
  size_t capacity;
};

// The caller must hold st.mu. For LARGE records, the canary is checked before the map lookup. A
// record copied as a whole still passes both checks, because the map is keyed by the data pointer.
// The schema and capacity must match the block exactly, so capacity changes must keep the Block
// entry in step.
std::string CheckRecordLocked(State& st, const OzmiAbiArray* array, OzmiArraySchema s, Record& r) {
  r.large = (array->bytes[0] & OzmiArrayLengthBitMask) == OZMI_ARRAY_LARGE;
  if (!r.large) {
    r.size = array->bytes[0] >> 1;
    // No inline room (alignment or element above 31 bytes): no inline data either.
    r.data = SmallRawCapacity(s) == 0 ? nullptr : const_cast<unsigned char*>(array->bytes) + AlignOf(s);
    r.capacity = SmallCapacity(s);
    if (r.size > r.capacity) return "malformed array record: inline size above the inline capacity";
    return {};
  }
  r.size = LoadWord(array, 0) >> 1;
  r.data = reinterpret_cast<unsigned char*>(LoadWord(array, 8));
  r.capacity = LoadWord(array, 16);
  if (LoadWord(array, 24) != CanaryFor(r.data)) return "malformed array record: storage not allocated here";
  const auto it = st.blocks.find(r.data);
  if (it == st.blocks.end()) return "malformed array record: storage not allocated here";
  const Block& b = it->second;
  if (b.elsz != s.elsz || b.alignLog2 != s.alignLog2 || b.z != s.z) {
    return "malformed array record: schema does not fit the storage";
  }
  if (b.capacity != r.capacity) return "malformed array record: capacity does not fit the storage";
  if (r.size > r.capacity) return "malformed array record: size above the capacity";
  return {};
}

// Moves count elements to uninitialised dst through the element function, or copies bytes.
void MoveElements(unsigned char* src, unsigned char* dst, size_t count, size_t elsz, OzmiArrayElementFn fn,
                  uintptr_t user) {
  if (count == 0) return;
  if (fn != nullptr) {
    // The element function is called once for the whole run and must construct count elements at
    // dst from src.
    fn(src, dst, count, user);
  } else {
    std::memcpy(dst, src, count * elsz);
  }
}

// Moves [index, size) up by hole within one storage, last element first.
void ShiftTailUp(unsigned char* data, size_t index, size_t size, size_t hole, size_t elsz, OzmiArrayElementFn fn,
                 uintptr_t user) {
  if (hole == 0 || index == size) return;
  if (fn == nullptr) {
    std::memmove(data + (index + hole) * elsz, data + index * elsz, (size - index) * elsz);
    return;
  }
  // The last element is moved first so that overlapping source and destination do not clobber each
  // other. For example, index 2, size 5 and hole 3 move elements 4, 3 and 2 to slots 7, 6 and 5.
  for (size_t i = size; i-- > index;) fn(data + i * elsz, data + (i + hole) * elsz, 1, user);
}

void RefuseDestroy(const std::string& problem) {
  {
    State& st = GetState();
    std::lock_guard lock(st.mu);
    // Only the counter is updated under the mutex; the message is printed after the mutex is
    // released.
    ++st.rejectedDestroys;
  }
  std::fprintf(stderr, "ozmi stub: OzmiArrayFinishDestroy refused: %s\n", problem.c_str());
}

}  // namespace

std::string CheckRecord(const OzmiAbiArray* array, OzmiArraySchema schema) {
  if (array == nullptr) return "null array";
  if (std::string p = CheckSchema(schema); !p.empty()) return p;
  State& st = GetState();
  std::lock_guard lock(st.mu);
  Record r;
  // This is the locking wrapper; the decoded fields are discarded.
  return CheckRecordLocked(st, array, schema, r);
}

void* ChangeCapacity(OzmiAbiArray* array, OzmiArraySchema schema, OzmiArrayElementFn fn, uintptr_t user,
                     size_t newCapacity, ArrayHoleRequest* request, int32_t flags) {
  if (array == nullptr) return NewError(lineage::kNullPointer, "null array");
  if (std::string p = CheckSchema(schema); !p.empty()) return NewError(lineage::kInvalidArgument, p);
  if (flags != 0) return NewError(lineage::kInvalidArgument, "flags must be 0");
  State& st = GetState();
  Record r;
  bool libraryOpensHoles;
  std::string problem;
  {
    // The mutex is released before allocation and element moves, so element functions run without
    // it held.
    std::lock_guard lock(st.mu);
    problem = CheckRecordLocked(st, array, schema, r);
    libraryOpensHoles = st.holeOpener == HoleOpener::kLibrary;
  }
  if (!problem.empty()) return NewError(lineage::kInvalidArgument, problem);
  if (newCapacity < r.size) {
    return NewError(lineage::kOutOfBounds, "new capacity " + std::to_string(newCapacity) + " below the size " +
                                               std::to_string(r.size));
  }
  if (request != nullptr) {
    if (request->done != 0) return NewError(lineage::kInvalidArgument, "hole request already done");
    // A hole may start anywhere from 0 to the size, so appending at the end is allowed. Its length
    // must fit in the room that the new capacity adds.
    if (request->index > r.size) {
      return NewError(lineage::kOutOfBounds, "hole index " + std::to_string(request->index) +
                                                 " beyond the size " + std::to_string(r.size));
    }
    if (request->holeSize > newCapacity - r.size) {
      return NewError(lineage::kOutOfBounds, "hole of " + std::to_string(request->holeSize) +
                                                 " elements does not fit the new capacity " +
                                                 std::to_string(newCapacity));
    }
  }
  const size_t elsz = schema.elsz;
  size_t slots = 0;
  size_t bytes = 0;
  // The block holds newCapacity + z slots. For example, capacity 10, z 1 and element size 4 make
  // 44 bytes. An overflow in either step, or a size above 4 GiB, is reported as out of memory.
  if (__builtin_add_overflow(newCapacity, size_t{schema.z}, &slots) ||
      __builtin_mul_overflow(slots, elsz, &bytes) || bytes > kMaxBlockBytes) {
    return NewError(lineage::kOutOfMemory, "capacity " + std::to_string(newCapacity) + " exceeds the storage limit");
  }

  // Only when the hole opener is the library does this code open the hole and mark the request
  // done. Otherwise the request is only validated, and no room is shifted.
  const bool open = request != nullptr && libraryOpensHoles;
  const size_t hole = open ? request->holeSize : 0;
  // Without a hole, index is set to the size, so the second move below moves nothing.
  const size_t index = open ? request->index : r.size;
  const size_t termAt = r.size + hole;
  // LARGE storage is reused only at the exact same capacity, because CheckRecordLocked requires
  // the record's capacity to equal the block's. A SMALL record stays inline whenever the new
  // capacity fits, so shrinking LARGE storage always reallocates.
  const bool inPlace = r.large ? newCapacity == r.capacity : newCapacity <= r.capacity;
  if (inPlace) {
    if (open) ShiftTailUp(r.data, index, r.size, hole, elsz, fn, user);
    // A LARGE block always has the z terminator slots. When a SMALL schema has no inline room,
    // data is null and raw capacity 0 fails this test, so no write happens.
    const bool hasTermSlot = r.large || SmallRawCapacity(schema) > termAt;
    if (schema.z != 0 && hasTermSlot) std::memset(r.data + termAt * elsz, 0, elsz);
  } else {
    const std::align_val_t align{AlignOf(schema)};
    // A capacity and z of zero still allocate one element.
    auto* block = static_cast<unsigned char*>(::operator new(bytes == 0 ? elsz : bytes, align, std::nothrow));
    if (block == nullptr) {
      return NewError(lineage::kOutOfMemory, "out of memory for capacity " + std::to_string(newCapacity));
    }
    {
      std::lock_guard lock(st.mu);
      // The new block is registered before the elements move, and the old block is erased and
      // freed only afterwards.
      st.blocks.emplace(block, Block{newCapacity, schema.elsz, schema.alignLog2, schema.z});
    }
    // When the old record is SMALL, r.data points into the record itself. The elements must
    // therefore be moved before the StoreWord calls below overwrite those bytes.
    MoveElements(r.data, block, index, elsz, fn, user);
    MoveElements(r.data + index * elsz, block + (index + hole) * elsz, r.size - index, elsz, fn, user);
    if (schema.z != 0) std::memset(block + termAt * elsz, 0, elsz);
    if (r.large) {
      {
        std::lock_guard lock(st.mu);
        st.blocks.erase(r.data);
      }
      ::operator delete(r.data, align);
    }
    // The stored size stays the old size, so elements in a hole are not counted.
    StoreWord(array, 0, uint64_t{r.size} << 1 | OZMI_ARRAY_LARGE);
    StoreWord(array, 8, reinterpret_cast<uintptr_t>(block));
    StoreWord(array, 16, newCapacity);
    StoreWord(array, 24, CanaryFor(block));
  }
  // If allocation fails earlier, the record and the request are left unchanged.
  if (open) request->done = 1;
  return nullptr;
}

void FinishDestroy(OzmiAbiArray* array, OzmiArraySchema schema) {
  if (array == nullptr) return RefuseDestroy("null array");
  if (std::string p = CheckSchema(schema); !p.empty()) return RefuseDestroy(p);
  // A SMALL record returns silently, without any check or count.
  if ((array->bytes[0] & OzmiArrayLengthBitMask) != OZMI_ARRAY_LARGE) return;
  State& st = GetState();
  Record r;
  std::string problem;
  {
    std::lock_guard lock(st.mu);
    problem = CheckRecordLocked(st, array, schema, r);
    // The record is checked and its block erased under one lock. Destroying a copy after the
    // original therefore fails the map lookup and is refused.
    if (problem.empty()) st.blocks.erase(r.data);
  }
  if (!problem.empty()) return RefuseDestroy(problem);
  // Clearing the canary makes a repeated destroy of this record fail the check instead of freeing
  // the block twice.
  StoreWord(array, 24, 0);
  ::operator delete(r.data, std::align_val_t{AlignOf(schema)});
}

}  // namespace ozmi_stand_in

using namespace ozmi_stand_in;

extern "C" void* OzmiArrayChangeCapacity(OzmiAbiArray* array, OzmiArraySchema schema, OzmiArrayElementFn fn,
                                         uintptr_t user, size_t newCapacity, ArrayHoleRequest* request,
                                         int32_t flags) {
  uint32_t word;
  // The schema's bytes are recorded as a plain word.
  std::memcpy(&word, &schema, sizeof word);
  // The call is recorded before any injected failure is taken, so failed calls also appear in the
  // records.
  if (KeepCallRecords()) {
    State& st = GetState();
    std::lock_guard lock(st.mu);
    st.capacityCalls.push_back(ozmi_stub::CapacityChangeCall{word, newCapacity, request != nullptr,
                                                             request != nullptr ? request->index : 0,
                                                             request != nullptr ? request->holeSize : 0, flags});
  }
  if (void* failure = TakeInjectedFailure(ozmi_stub::Op::kChangeCapacity)) return failure;
  return ChangeCapacity(array, schema, fn, user, newCapacity, request, flags);
}

// Destruction is neither recorded nor subject to injected failures.
extern "C" void OzmiArrayFinishDestroy(OzmiAbiArray* array, OzmiArraySchema schema) {
  FinishDestroy(array, schema);
}
