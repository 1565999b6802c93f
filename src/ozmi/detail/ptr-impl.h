// BasePtr: the owning (one reference) and viewing (no reference) interface pointer.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "ozmi/detail/assert-inl.h"
#include "ozmi/detail/error_throw.h"
#include "ozmi/string.h"

namespace ozmi::detail::ozmi_base {
// Defined with the implementation cores (ozmi/detail/ozmi_base-impl.h).
template <class Interface, class Implementation>
Interface* StaticQueryInterface(Implementation* implementation);
template <class Interface, class Implementation>
struct CanStaticQi;
}  // namespace ozmi::detail::ozmi_base

namespace ozmi::detail {

inline constexpr const char kPtrSource[] = "ozmi/detail/ptr-impl";

// A class built on an implementation core whose face answers for Interface.
template <class Interface, class Implementation>
concept ImplementedBy = requires { typename Implementation::OzmiImplementationCore; } &&
                        ozmi_base::CanStaticQi<Interface, Implementation>::value;

struct OwningPtrPolicy {};
struct ViewPtrPolicy {};

// Raise NoSuchInterfaceError "no such interface: <name>".
[[noreturn]] void ThrowNoSuchInterfaceError(StringView interfaceName);
// Raise AbiBreakError with message: an answer of the framework broke the calling convention.
[[noreturn]] void ThrowAbiBreakError(StringView message);
// Raise AbiBreakError "<interface>.<method> returned <what>": a result the interface
// declares (such as never null) broke the calling convention.
[[noreturn]] void ThrowBrokenResult(StringView interfaceName, const char* method, const char* what);

template <class I, class Policy = OwningPtrPolicy>
class BasePtr {
  static constexpr bool kOwning = std::is_same_v<Policy, OwningPtrPolicy>;
  template <class, class>
  friend class BasePtr;

 public:
  constexpr BasePtr() = default;
  constexpr BasePtr(std::nullptr_t) {}  // NOLINT: implicit by design

  // Takes over the reference that came with p (owning), or just the word (view).
  static BasePtr Adopt(I* p) {
    BasePtr r;
    r.p_ = p;
    return r;
  }

  BasePtr(const BasePtr& other) : p_(other.p_) { AddRef(p_); }
  BasePtr(BasePtr&& other) noexcept { CommonMoveCtor(std::move(other)); }

  // Owning pointer from a view: one more reference; a view from an owning pointer: none.
  template <class P2, class = std::enable_if_t<!std::is_same_v<P2, Policy>>>
  BasePtr(const BasePtr<I, P2>& other) : p_(other.get()) {  // NOLINT: implicit by design
    AddRef(p_);
  }

  // The face for I of an implementation object; an owning pointer takes one reference
  // through that face's own table.
  template <class Impl>
    requires ImplementedBy<I, Impl>
  explicit BasePtr(const Impl& implementation)
      : p_(ozmi_base::StaticQueryInterface<I>(const_cast<Impl*>(&implementation))) {
    OZMI_ASSERT(kPtrSource, this->get());
    AddRef(p_);
  }

  // From the owning pointer to an implementation object: null stays null; otherwise the
  // object's face for I, with one more reference when this pointer owns.
  template <class Impl>
    requires ImplementedBy<I, Impl>
  BasePtr(const BasePtr<Impl, OwningPtrPolicy>& implementation)  // NOLINT: implicit by design
      : p_(implementation ? ozmi_base::StaticQueryInterface<I>(implementation.get()) : nullptr) {
    AddRef(p_);
  }

  ~BasePtr() { ReleaseRaw(p_); }

  // Self-assignment changes nothing; the new object is taken before the old is released.
  BasePtr& operator=(const BasePtr& other) {
    if (p_ == other.p_) return *this;
    I* old = p_;
    p_ = other.p_;
    AddRef(p_);
    ReleaseRaw(old);
    return *this;
  }
  BasePtr& operator=(BasePtr&& other) noexcept {
    if (this == &other) return *this;
    I* old = p_;
    p_ = other.p_;
    other.p_ = nullptr;
    ReleaseRaw(old);
    return *this;
  }
  BasePtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  void Reset() {
    if (p_ != nullptr) {
      I* old = p_;
      p_ = nullptr;
      ReleaseRaw(old);
    }
  }

  // Gives up the word without release; the caller owns the reference.
  I* Detach() { return std::exchange(p_, nullptr); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator!() const { return p_ == nullptr; }
  friend bool operator==(const BasePtr& a, const BasePtr& b) { return a.p_ == b.p_; }

  // Flags 0: the source keeps its reference; an empty result when the object lacks I2.
  template <class I2>
  BasePtr<I2> TryQueryInterface() const& {
    OZMI_ASSERT(kPtrSource, *this);
    const auto r = p_->tryQueryInterface(I2::kId.name, I2::kId.hash, 0);
    if (r.error != nullptr) ThrowErrorAsException(r.error);
    return BasePtr<I2>::Adopt(reinterpret_cast<I2*>(r.value));
  }

  // Flags 2: an answer tagged with bit 1 carries no reference of its own and takes over
  // this pointer's reference.
  template <class I2>
  BasePtr<I2> TryQueryInterface() &&
    requires kOwning
  {
    OZMI_ASSERT(kPtrSource, *this);
    const auto r = p_->tryQueryInterface(I2::kId.name, I2::kId.hash, 2);
    if (r.error != nullptr) ThrowErrorAsException(r.error);
    uintptr_t raw_ret = r.value;
    if ((raw_ret & 1) != 0) ThrowAbiBreakError("tryQueryInterface answered a word with bit 0 set");
    if ((raw_ret & 2) != 0) {
      raw_ret &= ~uintptr_t{2};
      Detach();
    }
    return BasePtr<I2>::Adopt(reinterpret_cast<I2*>(raw_ret));
  }

  template <class I2>
  BasePtr<I2> QueryInterface() const& {
    BasePtr<I2> r = TryQueryInterface<I2>();
    if (!r) ThrowNoSuchInterfaceError(I2::kId.name);
    return r;
  }
  template <class I2>
  BasePtr<I2> QueryInterface() &&
    requires kOwning
  {
    BasePtr<I2> r = std::move(*this).template TryQueryInterface<I2>();
    if (!r) ThrowNoSuchInterfaceError(I2::kId.name);
    return r;
  }

 private:
  void CommonMoveCtor(BasePtr&& other) {
    OZMI_ASSERT(kPtrSource, !*this);
    p_ = std::exchange(other.p_, nullptr);
  }
  static void AddRef(I* p) {
    if (kOwning && p != nullptr) p->addRef();
  }
  static void ReleaseRaw(I* p) {
    if (kOwning && p != nullptr) p->release();
  }

  I* p_ = nullptr;
};

}  // namespace ozmi::detail

namespace ozmi {
template <class I>
using BasePtr = detail::BasePtr<I, detail::OwningPtrPolicy>;
template <class I>
using View = detail::BasePtr<I, detail::ViewPtrPolicy>;
}  // namespace ozmi
