// A service object written for tests, to be called through the bindings: every entry from
// slot 3 on has the one function type Fn a case gives; each records its own number and the
// words it received after the receiver, and gives the scripted answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ozmi/abi/abi_call.h"
#include "ozmi/iface/time.h"
#include "standard_table.h"

struct SlotProbe {
  static constexpr size_t kSlots = 32;

  const void* const* vtable;
  int addRefs = 0;
  int releases = 0;

  // What the last call of an entry received.
  int entry = -1;
  int calls = 0;
  std::vector<uint64_t> words;

  // The answer: value word and error word (the error is handed over once); for entries
  // that return the error word alone, fill is given the first word as the result object.
  uintptr_t value = 0;
  void* error = nullptr;
  std::function<void(void* resultObject)> fill;

  SlotProbe();
  template <class Fn>
  void Use();

  int held() const { return addRefs - releases; }
  void* face() { return this; }
  template <class I>
  I* As() {
    return static_cast<I*>(face());
  }
};

namespace slot_probe_detail {

inline void Push(std::vector<uint64_t>& out, const void* p) {
  out.push_back(reinterpret_cast<uintptr_t>(p));
}
template <class T>
  requires std::is_integral_v<T>
void Push(std::vector<uint64_t>& out, T v) { out.push_back(static_cast<uint64_t>(v)); }
inline void Push(std::vector<uint64_t>& out, ozmi::RealTimeDuration d) {
  out.push_back(static_cast<uint64_t>(d.time.seconds));
  out.push_back(static_cast<uint32_t>(d.time.nanoseconds));
}

template <class... W>
SlotProbe& Record(void* self, size_t entry, W... w) {
  auto& p = *static_cast<SlotProbe*>(self);
  p.entry = static_cast<int>(entry);
  ++p.calls;
  p.words.clear();
  (Push(p.words, w), ...);
  return p;
}

template <class Fn>
struct Entries;
template <class... W>
struct Entries<ozmi::abi::AbiResult(void*, W...)> {
  template <size_t K>
  static ozmi::abi::AbiResult Entry(void* self, W... w) {
    SlotProbe& p = Record(self, K, w...);
    return {p.value, std::exchange(p.error, nullptr)};
  }
};
template <class... W>
struct Entries<ozmi::abi::AbiError(void*, W...)> {
  template <size_t K>
  static ozmi::abi::AbiError Entry(void* self, W... w) {
    SlotProbe& p = Record(self, K, w...);
    if (p.fill) p.fill(reinterpret_cast<void*>(p.words.at(0)));
    return std::exchange(p.error, nullptr);
  }
};

inline void AddRef(void* self) { ++static_cast<SlotProbe*>(self)->addRefs; }
inline void Release(void* self) { ++static_cast<SlotProbe*>(self)->releases; }
inline ozmi::abi::AbiResult Query(void*, const char*, size_t, uint32_t, int32_t) {
  return {0, nullptr};
}

template <class Fn, size_t... K>
const void* const* Table(std::index_sequence<K...>) {
  static const void* const table[] = {
      reinterpret_cast<const void*>(&AddRef), reinterpret_cast<const void*>(&Release),
      reinterpret_cast<const void*>(&Query),
      reinterpret_cast<const void*>(&Entries<Fn>::template Entry<K + 3>)...};
  return table;
}

}  // namespace slot_probe_detail

inline SlotProbe::SlotProbe()
    : vtable(kStandardTable<&slot_probe_detail::AddRef, &slot_probe_detail::Release,
                            &slot_probe_detail::Query>) {}

template <class Fn>
void SlotProbe::Use() {
  vtable = slot_probe_detail::Table<Fn>(std::make_index_sequence<kSlots - 3>{});
}
