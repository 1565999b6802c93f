// A framework object written for tests: one interface face with a counted reference and
// a scripted answer to tryQueryInterface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ozmi/abi/abi_call.h"
#include "standard_table.h"

struct Probe {
  const void* const* vtable;
  int addRefs = 0;
  int releases = 0;
  // Answer of the next tryQueryInterface: value word and whether to add a reference.
  uintptr_t answer = 0;
  bool answerAddsRef = false;
  void* answerError = nullptr;
  // Runs when the count reaches 0 (a framework object frees itself there).
  std::function<void()> onLastRelease;
  std::string lastQueryName;
  uint32_t lastQueryHash = 0;
  int32_t lastQueryFlags = -1;

  Probe();
  int count() const { return 1 + addRefs - releases; }
  void* face() { return this; }
  // Answers with this very object.
  void AnswerSelf(bool addRef, uintptr_t tagBits = 0) {
    answer = reinterpret_cast<uintptr_t>(this) | tagBits;
    answerAddsRef = addRef;
  }
};

namespace probe_detail {

inline void AddRef(void* self) { ++static_cast<Probe*>(self)->addRefs; }
inline void Release(void* self) {
  auto* p = static_cast<Probe*>(self);
  ++p->releases;
  if (p->count() == 0 && p->onLastRelease) {
    const std::function<void()> last = std::move(p->onLastRelease);
    last();  // may free p
  }
}
inline ozmi::abi::AbiResult Query(void* self, const char* name, size_t size, uint32_t hash,
                                  int32_t flags) {
  auto* p = static_cast<Probe*>(self);
  p->lastQueryName.assign(name, size);
  p->lastQueryHash = hash;
  p->lastQueryFlags = flags;
  if (p->answerAddsRef) ++p->addRefs;
  return {p->answer, p->answerError};
}

}  // namespace probe_detail

inline Probe::Probe()
    : vtable(kStandardTable<&probe_detail::AddRef, &probe_detail::Release, &probe_detail::Query>) {}

// A heap object whose probe frees it on the last release, with one member of type M:
// a member read after that release is read from freed memory.
template <class M>
struct SelfFreeing {
  Probe probe;
  M member;

  // *freed becomes true when the object is gone.
  static SelfFreeing* New(bool* freed) {
    auto* object = new SelfFreeing;
    *freed = false;
    object->probe.onLastRelease = [object, freed] {
      delete object;
      *freed = true;
    };
    return object;
  }
};
