// What every object of the service is built from: the implementation cores of the
// bindings, answering queries under the names and hashes of interface_names.h (through the
// Mirror interface types below), counted in the service's live objects.
#pragma once

#include <string>
#include <string_view>

#include "connectivity_controller/service_cores.h"
#include "interface_names.h"
#include "ozmi/iface/framework.h"
#include "service.h"

namespace connectivity_sim {

namespace cc = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;
using ::ozmi::BasePtr;
using ::ozmi::String;
using ::ozmi::StringView;
using ::ozmi::View;
using ::ozmi::detail::ozmi_base::Base;
using ::ozmi::detail::ozmi_base::Core;
using ::ozmi::detail::ozmi_base::MakeImplementation;
using IStandard = ::ozmi::iface::com::tarsil::ozmi::IStandard;

// The interface `Binding` as the service answers for it: the methods of the binding type,
// the name and hash of `Own`, the parent `ParentMirror`.
template <class Binding, const ids::Id& Own, class ParentMirror = IStandard>
struct Mirror : ParentMirror {
  using Parent = ParentMirror;
  using BindingType = Binding;
  static constexpr ::ozmi::abi::InterfaceId kId{Own.name, Own.hash};
};

namespace mirror {
using Accessory = Mirror<cc::IAccessory, ids::kIAccessory>;
using Accessory2 = Mirror<cc::IAccessory2, ids::kIAccessory2, Accessory>;
using Accessory3 = Mirror<cc::IAccessory3, ids::kIAccessory3, Accessory2>;
using RemoteDfuController = Mirror<cc::IRemoteDfuController, ids::kIRemoteDfuController>;
using RemoteDfuController2 = Mirror<cc::IRemoteDfuController2, ids::kIRemoteDfuController2, RemoteDfuController>;
}  // namespace mirror

// Counted in the service's live objects from construction to destruction (the component's
// objects are not).
class Counted {
 public:
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 protected:
  explicit Counted(bool counted = true) : counted_(counted) {
    if (counted_) Service::Get().ObjectMade();
  }
  ~Counted() {
    if (counted_) Service::Get().ObjectGone();
  }

 private:
  const bool counted_;
};

// Objects of the service that come back to it as arguments, found by their face.
enum class OwnKind { kAccessory, kDiscoverySettings, kVisibilitySettings, kAutoPairSettings, kPairingResponse };

class Own {
 public:
  Own(const Own&) = delete;
  Own& operator=(const Own&) = delete;

 protected:
  Own() = default;
  ~Own();
  // Called by the constructor of the object, once its face exists.
  void Track(const void* face, OwnKind kind);

 private:
  const void* face_ = nullptr;
};

// The object of `kind` behind face, or null when face is null or something else.
const Own* FindOwn(const void* face, OwnKind kind);

template <class T>
const T* FindOwnAs(const void* face, OwnKind kind) {
  return static_cast<const T*>(FindOwn(face, kind));
}

// An accessory object of the service (plain or misbehaving): it stands for one identity.
class OwnAccessory : public Own {
 public:
  const std::string& identity() const { return identity_; }

 protected:
  explicit OwnAccessory(std::string identity) : identity_(std::move(identity)) {}

 private:
  const std::string identity_;
};

namespace detail {
// The face of an implementation object (one table word answers all its interfaces).
template <class Impl>
void* FaceOf(const Impl& object) {
  return ::ozmi::detail::ozmi_base::StaticQueryInterface<IStandard>(const_cast<Impl*>(&object));
}
}  // namespace detail

// An owning pointer of binding type J to a new reference on the object.
template <class J, class Impl>
BasePtr<J> As(const BasePtr<Impl>& object) {
  if (!object) return nullptr;
  BasePtr<IStandard> face(object);
  return BasePtr<J>::Adopt(reinterpret_cast<J*>(face.Detach()));
}

// Text for the framework and back.
inline String FrameworkText(std::string_view s) { return String(StringView(s.data(), s.size())); }
inline std::string Text(StringView v) { return std::string(v.data(), v.size()); }
template <class E>
E EnumOf(std::string_view s) {
  E e;
  e.value = FrameworkText(s);
  return e;
}
template <class E>
std::string EnumText(const E& e) {
  return std::string(e.value.data(), e.value.size());
}

// The identity of an accessory argument ("null" or "?" in the journal when it is none of the
// service's); RequireAccessory raises for those.
std::string JournalName(const View<cc::IAccessory>& accessory);
std::string RequireAccessory(const View<cc::IAccessory>& accessory);

// New objects, each with one reference for the caller.
BasePtr<cc::IAccessory> MakeAccessory(const std::string& identity);
BasePtr<ozmi::iface::com::tarsil::ozmi::ISubscription> MakeSubscription(ListenerKind kind, void* listener,
                                                                        std::string scope = {}, uint64_t owner = 0);
BasePtr<cc::IConnectivityController> MakeConnectivityController();

// A listener argument as the word the service keeps; null raises.
void* RequireListener(const void* listener);

}  // namespace connectivity_sim

// The service's mirrors use the methods of their binding types.
namespace ozmi::detail::ozmi_base {
template <class Impl, class J>
  requires requires { typename J::BindingType; }
struct InterfaceMethods<Impl, J> {
  using type = typename InterfaceMethods<Impl, typename J::BindingType>::type;
};
}  // namespace ozmi::detail::ozmi_base
