// Turning what a method table returns into results: an error word is raised at once.
// AbiValue is how a result of one word travels in the value word, for callers and
// callees alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ozmi/abi/abi_call.h"
#include "ozmi/detail/error_throw.h"
#include "ozmi/detail/ptr-impl.h"

namespace ozmi::detail {

inline void CheckAbiError(abi::AbiError error) {
  if (error != nullptr) ThrowErrorAsException(error);
}

// A result of one word: Wrap makes the value word, Unwrap reads it.
template <class R>
struct AbiValue;

// Only bit 0 counts.
template <>
struct AbiValue<bool> {
  static uintptr_t Wrap(bool v) { return v ? 1 : 0; }
  static bool Unwrap(uintptr_t word) { return (word & 1) != 0; }
};

// The low 32 bits.
template <>
struct AbiValue<int32_t> {
  static uintptr_t Wrap(int32_t v) { return static_cast<uint32_t>(v); }
  static int32_t Unwrap(uintptr_t word) {
    return static_cast<int32_t>(static_cast<uint32_t>(word));
  }
};

// An interface pointer carrying one reference for the receiver.
template <class I>
struct AbiValue<BasePtr<I, OwningPtrPolicy>> {
  static uintptr_t Wrap(BasePtr<I> p) { return reinterpret_cast<uintptr_t>(p.Detach()); }
  static BasePtr<I> Unwrap(uintptr_t word) { return BasePtr<I>::Adopt(reinterpret_cast<I*>(word)); }
};

// A plain structure of at most one word: its bytes in the lowest-addressed bytes of the
// word as it lies in memory, the rest zero.
template <class S>
  requires(std::is_class_v<S> && std::is_trivially_copyable_v<S> && sizeof(S) <= sizeof(uintptr_t))
struct AbiValue<S> {
  static uintptr_t Wrap(const S& v) {
    uintptr_t word = 0;
    std::memcpy(&word, &v, sizeof v);
    return word;
  }
  static S Unwrap(uintptr_t word) {
    S v{};
    std::memcpy(&v, &word, sizeof v);
    return v;
  }
};

// A value result: raised when the error word is set (the value word is then not looked at).
template <class R>
R ValueAbiResult(abi::AbiResult r) {
  CheckAbiError(r.error);
  return AbiValue<R>::Unwrap(r.value);
}

// An interface result: the value word carries one reference for the caller.
template <class I>
BasePtr<I> AdoptAbiResult(abi::AbiResult r) {
  return ValueAbiResult<BasePtr<I>>(r);
}

inline bool BoolAbiResult(abi::AbiResult r) { return ValueAbiResult<bool>(r); }

}  // namespace ozmi::detail
