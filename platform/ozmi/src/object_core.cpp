#include "object_core.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "error_object.h"
#include "stub_state.h"

namespace ozmi_stand_in {

using ozmi::abi::AbiResult;

// Set semantics: inserting twice or erasing an untracked pointer changes nothing.
void TrackObject(const ObjectCore* object) {
  State& st = GetState();
  std::lock_guard lock(st.mu);
  st.objects.insert(object);
}

void UntrackObject(const ObjectCore* object) {
  State& st = GetState();
  std::lock_guard lock(st.mu);
  st.objects.erase(object);
}

// Relaxed ordering suffices, since the caller already holds a reference.
void ObjectAddRef(void* self) { CoreOf(self)->refs.fetch_add(1, std::memory_order_relaxed); }

bool DropReference(ObjectCore* object, bool singleton) {
  // Release ordering here, plus the acquire fence on the last reference, makes every thread's
  // earlier writes visible before the object is destroyed.
  const uint64_t old = object->refs.fetch_sub(1, std::memory_order_release);
  // old 0 means the count is already exhausted. For a singleton, old 1 would drop the library's
  // own reference.
  if (old == 0 || (singleton && old == 1)) {
    std::fprintf(stderr, "ozmi stub: release of object %p without a reference\n", static_cast<void*>(object));
    std::abort();
  }
  if (old != 1) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

AbiResult AnswerQuery(ObjectCore* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags,
                      std::initializer_list<QueryEntry> entries) {
  const auto bits = static_cast<uint32_t>(flags);
  const uint32_t known = ozmi::abi::RETURN_UNKNOWN_FLAGS | ozmi::abi::MOVE_REFERENCE;
  // Flag bits are checked before the name, so a null name still gets the flag answer.
  // RETURN_UNKNOWN_FLAGS|8 answers 8|RETURN_UNKNOWN_FLAGS as the value, with no error.
  if ((bits & ~known) != 0) {
    if ((bits & ozmi::abi::RETURN_UNKNOWN_FLAGS) == 0) {
      return {0, NewError(lineage::kInvalidArgument, "unknown flags")};
    }
    const auto answer = static_cast<int32_t>((bits & ~known) | ozmi::abi::RETURN_UNKNOWN_FLAGS);
    return {static_cast<uintptr_t>(static_cast<int64_t>(answer)), nullptr};
  }
  if (!ValidText(name, nameSize)) return {0, NewError(lineage::kNullPointer, "null interface name")};
  const std::string_view requested = TextOf(name, nameSize);
  for (const QueryEntry& e : entries) {
    // The first entry with a matching name decides, and only then is its hash compared.
    if (requested != e.id.name) continue;
    if (hash != e.id.hash) {
      return {0, NewError(lineage::kAbiBreak, "wrong interface hash for " + std::string(requested))};
    }
    // The reference moves only when the answer is self, and the pointer is tagged. Any other
    // target gets a new reference even with MOVE_REFERENCE set.
    if (e.target == self && (bits & ozmi::abi::MOVE_REFERENCE) != 0) {
      return {reinterpret_cast<uintptr_t>(self) | ozmi::abi::MOVE_REFERENCE, nullptr};
    }
    ObjectAddRef(e.target);
    return {reinterpret_cast<uintptr_t>(e.target), nullptr};
  }
  // An unknown name is answered with null and no error.
  return {0, nullptr};
}

bool ValidText(const char* data, size_t size) { return data != nullptr || size == 0; }

bool ValidLevel(ozmi::abi::LogLevel level) {
  const auto v = static_cast<int>(level);
  return v >= static_cast<int>(ozmi::abi::LogLevel::DEBUG) && v <= static_cast<int>(ozmi::abi::LogLevel::FATAL);
}

}  // namespace ozmi_stand_in
