// The caller side of the listener tables, as the service uses them: the table is read
// from the interface pointer and each slot is called through its declared function type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "connectivity_controller/abi/listener_slots.h"
#include "ozmi/abi/abi_call.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi_stub/control.h"

namespace listener_slot = ozmi::iface::com::tarsil::vantor::connectivity_controller::abi::slot;
namespace listener_slots = ozmi::iface::com::tarsil::vantor::connectivity_controller::abi::slots;

template <class Fn, class... Args>
auto CallSlot(void* face, size_t slot, Args... args) {
  return ozmi::abi::SlotOf<Fn>(face, slot)(face, args...);
}

inline void AddRefThrough(void* face) {
  CallSlot<ozmi::abi::slot::AddRef>(face, ozmi::abi::slots::kAddRef);
}
inline void ReleaseThrough(void* face) {
  CallSlot<ozmi::abi::slot::Release>(face, ozmi::abi::slots::kRelease);
}
inline ozmi::abi::AbiResult QueryThrough(void* face, std::string_view name, uint32_t hash,
                                         int32_t flags) {
  return CallSlot<ozmi::abi::slot::TryQueryInterface>(face, ozmi::abi::slots::kTryQueryInterface,
                                                      name.data(), name.size(), hash, flags);
}

// The face a listener is handed to the service with (no reference taken).
template <class Impl>
void* FaceOf(const ozmi::BasePtr<Impl>& listener) {
  return ozmi::View<ozmi::IStandard>(listener).get();
}

// "" for no error; otherwise "<types>: <message>" of the returned error, whose reference
// this takes over and gives back.
inline std::string ErrorText(ozmi::abi::AbiError error) {
  if (error == nullptr) return "";
  const auto owned = ozmi::BasePtr<ozmi::IError>::Adopt(static_cast<ozmi::IError*>(error));
  return ozmi_stub::ErrorTypes(error).value_or("?") + ": " +
         ozmi_stub::ErrorMessage(error).value_or("?");
}
