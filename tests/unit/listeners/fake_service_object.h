// A service-side object handed to listener entries: one face with a label, counting the
// references others take and give back through its table (from any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ozmi/abi/abi_call.h"
#include "standard_table.h"

struct FakeServiceObject {
  const void* const* vtable;
  std::string label;
  std::atomic<int> addRefs{0};
  std::atomic<int> releases{0};

  explicit FakeServiceObject(std::string name);
  FakeServiceObject(const FakeServiceObject&) = delete;
  FakeServiceObject& operator=(const FakeServiceObject&) = delete;

  // References held by others right now.
  int held() const { return addRefs.load() - releases.load(); }
  void* face() { return this; }
};

namespace fake_detail {

inline void AddRef(void* self) { static_cast<FakeServiceObject*>(self)->addRefs.fetch_add(1); }
inline void Release(void* self) { static_cast<FakeServiceObject*>(self)->releases.fetch_add(1); }
inline ozmi::abi::AbiResult Query(void*, const char*, size_t, uint32_t, int32_t) {
  return {0, nullptr};
}

}  // namespace fake_detail

inline FakeServiceObject::FakeServiceObject(std::string name)
    : vtable(kStandardTable<&fake_detail::AddRef, &fake_detail::Release, &fake_detail::Query>),
      label(std::move(name)) {}

// The label of the fake behind an interface pointer; "null" for none.
inline std::string LabelOf(const void* face) {
  return face == nullptr ? "null" : static_cast<const FakeServiceObject*>(face)->label;
}
