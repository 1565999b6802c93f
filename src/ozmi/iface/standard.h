// IStandard, the root of every framework interface: slots 0 addRef, 1 release,
// 2 tryQueryInterface.
#pragma once

#include <cstdint>

#include "ozmi/abi/abi_call.h"
#include "ozmi/abi/interface_ids.h"
#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::ozmi {

// An interface pointer is the address of a word holding the method table's address;
// binding types carry no data and are only ever used through such pointers.
struct IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kIStandard;

  IStandard() = delete;
  IStandard(const IStandard&) = delete;
  IStandard& operator=(const IStandard&) = delete;

  void addRef() noexcept { Slot<::ozmi::abi::slot::AddRef>(::ozmi::abi::slots::kAddRef)(this); }
  void release() noexcept { Slot<::ozmi::abi::slot::Release>(::ozmi::abi::slots::kRelease)(this); }
  ::ozmi::abi::AbiResult tryQueryInterface(::ozmi::StringView name, uint32_t hash, int32_t flags) {
    return Slot<::ozmi::abi::slot::TryQueryInterface>(::ozmi::abi::slots::kTryQueryInterface)(
        this, name.data(), name.size(), hash, flags);
  }

 protected:
  template <class Fn>
  Fn* Slot(size_t s) const {
    return ::ozmi::abi::SlotOf<Fn>(this, s);
  }
};

}  // namespace ozmi::iface::com::tarsil::ozmi
