// The common part of the stand-in's objects: the method-table word (whose address is the
// interface pointer) and an atomic reference count, plus the query by name, hash and flags.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "ozmi/abi/abi_call.h"
#include "interface_names.h"

namespace ozmi_stand_in {

struct ObjectCore {
  explicit ObjectCore(const void* const* table) : vtable(table) {}
  const void* const* vtable;
  std::atomic<uint64_t> refs{1};
};

// The table word of ObjectCore is the interface pointer.
inline ObjectCore* CoreOf(void* self) { return static_cast<ObjectCore*>(self); }

// Puts an object into / takes it out of the set of live objects.
void TrackObject(const ObjectCore* object);
void UntrackObject(const ObjectCore* object);

// A new object of the stand-in, put into the set of live objects.
template <class T, class... Args>
T* NewTrackedObject(Args&&... args) {
  auto* object = new T(std::forward<Args>(args)...);
  TrackObject(object);
  return object;
}

// Slot 0 of every table.
void ObjectAddRef(void* self);
// Drops one reference; true when it was the last one. A release of a count that is already
// 0 (or, for a singleton, the library's own reference) aborts the process.
bool DropReference(ObjectCore* object, bool singleton);

// A method-table entry, checked against its slot type.
template <class Fn>
const void* Entry(Fn* fn) {
  return reinterpret_cast<const void*>(fn);
}

// An interface an object answers and the object answering it.
struct QueryEntry {
  InterfaceName id;
  ObjectCore* target;
};

// tryQueryInterface: unknown flag bits (above bit 1) are answered with those bits | 1 when
// RETURN_UNKNOWN_FLAGS is set, else fail; a known name with another hash fails with
// "wrong interface hash for <name>"; MOVE_REFERENCE tags an answer that is self with bit 1
// and adds no reference; every other answer carries a new reference; no match answers null.
ozmi::abi::AbiResult AnswerQuery(ObjectCore* self, const char* name, size_t nameSize, uint32_t hash,
                                 int32_t flags, std::initializer_list<QueryEntry> entries);

// A (data, size) argument: null data with a non-zero size is refused.
bool ValidText(const char* data, size_t size);
inline std::string_view TextOf(const char* data, size_t size) {
  return size == 0 ? std::string_view{} : std::string_view{data, size};
}

// Log levels DEBUG to FATAL.
bool ValidLevel(ozmi::abi::LogLevel level);

}  // namespace ozmi_stand_in
