// The binding call: reads the slot from the receiver's table, calls it with the receiver,
// the result object if any and the argument words, raises a returned error and turns the
// rest into the binding's result.
#pragma once

#include "ozmi/abi/abi_call.h"
#include "ozmi/detail/abi_result-inl.h"
#include "ozmi/detail/ptr-impl.h"

namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::binding_detail {

using ::ozmi::abi::SlotDecl;
// A bool argument is one word like a bool result: AbiValue<bool>::Wrap.
using ::ozmi::detail::AbiValue;

// The table is read anew from the receiver on every call.
template <class I, class Fn, class... Words>
auto CallSlot(I* self, const SlotDecl<Fn>& decl, Words... words) {
  return ::ozmi::abi::SlotOf(self, decl)(self, words...);
}

// No result: only the error word.
template <class I, class Fn, class... Words>
void Call(I* self, const SlotDecl<Fn>& decl, Words... words) {
  ::ozmi::detail::CheckAbiError(CallSlot(self, decl, words...));
}

// A result of one word (bool, int32, MacAddress) or an interface that may be null.
template <class R, class I, class Fn, class... Words>
R ValueCall(I* self, const SlotDecl<Fn>& decl, Words... words) {
  return ::ozmi::detail::ValueAbiResult<R>(CallSlot(self, decl, words...));
}

// A result that breaks the calling convention: "<interface>.<method> returned <what>".
template <class I, class Fn>
[[noreturn]] void ThrowBrokenResult(const SlotDecl<Fn>& decl, const char* what) {
  ::ozmi::detail::ThrowBrokenResult(I::kId.name, decl.method, what);
}

// An interface result declared never null: a null answer without an error breaks the
// calling convention and is raised as AbiBreakError instead of being handed on.
template <class J, class I, class Fn, class... Words>
::ozmi::BasePtr<J> InterfaceCall(I* self, const SlotDecl<Fn>& decl, Words... words) {
  ::ozmi::BasePtr<J> result = ValueCall<::ozmi::BasePtr<J>>(self, decl, words...);
  if (!result) ThrowBrokenResult<I>(decl, "null");
  return result;
}

// A result object: made empty here, filled by the callee; on an error it is destroyed
// before the exception leaves.
template <class R, class I, class Fn, class... Words>
R ObjectCall(I* self, const SlotDecl<Fn>& decl, Words... words) {
  R result{};
  ::ozmi::detail::CheckAbiError(CallSlot(self, decl, &result, words...));
  return result;
}

// An array of interfaces declared never null: a null element breaks the calling convention
// like a null result; the array and the elements it came with are released before the raise.
template <class A, class I, class Fn, class... Words>
A InterfaceArrayCall(I* self, const SlotDecl<Fn>& decl, Words... words) {
  A result = ObjectCall<A>(self, decl, words...);
  for (const auto& element : result) {
    if (element) continue;
    result = A();
    ThrowBrokenResult<I>(decl, "a null element");
  }
  return result;
}

}  // namespace ozmi::iface::com::tarsil::vantor::connectivity_controller::binding_detail
