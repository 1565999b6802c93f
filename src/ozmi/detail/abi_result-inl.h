// Turning what a method table returns into results: an error word is raised at once.
#pragma once

#include "ozmi/abi/abi_call.h"
#include "ozmi/detail/error_throw.h"
#include "ozmi/detail/ptr-impl.h"

namespace ozmi::detail {

inline void CheckAbiError(abi::AbiError error) {
  if (error != nullptr) ThrowErrorAsException(error);
}

// An interface result: the value word carries one reference for the caller.
template <class I>
BasePtr<I> AdoptAbiResult(abi::AbiResult r) {
  CheckAbiError(r.error);
  return BasePtr<I>::Adopt(reinterpret_cast<I*>(r.value));
}

inline bool BoolAbiResult(abi::AbiResult r) {
  CheckAbiError(r.error);
  return (r.value & 1) != 0;
}

}  // namespace ozmi::detail
