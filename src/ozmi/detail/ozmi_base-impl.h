// Implementation cores: the framework part of a native class that other components call
// through a method table, from any thread.
//
//   class Listener : public Base<Core<Listener, IErrorListener>> { void onCriticalError(); };
//   class Accessory : public Base<Core<Accessory, IAccessory3>> { String getName(); ... };
//
// The object's interface pointer (its face) is the address of the table word inside its
// Base part; slot 0 adds a reference, slot 1 releases one, slot 2 answers queries by name
// and type hash, slots 3 and up call members of the class, listed per interface by a
// specialisation of InterfaceMethods. A member's result leaves its entry in the form its
// slot declares: nothing (the error word alone), the value word of an AbiResult (an owning
// interface pointer, which the entry detaches; bool; int32; a structure of one word), or
// a result object the caller passes right after the receiver (any other type, moved in).
// No exception leaves an entry: it is returned to the caller as an error object.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ozmi/abi/abi_call.h"
#include "ozmi/array_view.h"
#include "ozmi/detail/abi_result-inl.h"
#include "ozmi/detail/assert-inl.h"
#include "ozmi/detail/exception_to_error.h"
#include "ozmi/detail/format-impl.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/standard.h"
#include "ozmi/iface/time.h"
#include "ozmi/string.h"

#if defined(__SANITIZE_THREAD__)
#define OZMI_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OZMI_THREAD_SANITIZER 1
#endif
#endif

namespace ozmi::detail::ozmi_base {

inline constexpr const char kBaseSource[] = "ozmi/detail/ozmi_base-impl";

template <class... Ts>
struct TypeList {};

template <class... Lists>
struct ConcatT;
template <>
struct ConcatT<> {
  using type = TypeList<>;
};
template <class... A>
struct ConcatT<TypeList<A...>> {
  using type = TypeList<A...>;
};
template <class... A, class... B, class... Rest>
struct ConcatT<TypeList<A...>, TypeList<B...>, Rest...> {
  using type = typename ConcatT<TypeList<A..., B...>, Rest...>::type;
};
template <class... Lists>
using Concat = typename ConcatT<Lists...>::type;

template <class T>
inline constexpr bool kNever = false;

template <class List, class T>
inline constexpr bool kContains = false;
template <class... Ts, class T>
inline constexpr bool kContains<TypeList<Ts...>, T> = (std::is_same_v<Ts, T> || ...);

// Names the implementation class and its interfaces; only ever a template argument.
// A Base holds one table word, so the cores here name exactly one interface.
template <class Impl, class... Interfaces>
struct Core {};

// The parent of an interface binding: its `Parent` alias, IStandard when it has none.
template <class J>
struct ParentOf {
  using type = IStandard;
};
template <class J>
  requires requires { typename J::Parent; }
struct ParentOf<J> {
  using type = typename J::Parent;
  static_assert(std::is_base_of_v<type, J> && !std::is_same_v<type, J>);
};

// J and its ancestors below IStandard, nearest first.
template <class J>
struct LineageT {
  using type = Concat<TypeList<J>, typename LineageT<typename ParentOf<J>::type>::type>;
};
template <>
struct LineageT<IStandard> {
  using type = TypeList<>;
};

// The table word; its address is what other components hold as the interface pointer.
template <class I>
class VTableHolder {
 protected:
  explicit constexpr VTableHolder(const void* vtable) noexcept : vtable_(vtable) {}

 private:
  const void* vtable_;
};
static_assert(sizeof(VTableHolder<IStandard>) == sizeof(void*));

template <class C>
struct CoreTraits;
template <class Impl, class I>
struct CoreTraits<Core<Impl, I>> {
  using Implementation = Impl;
  using Interface = I;
  using Face = VTableHolder<I>;
  // Query order: the interface, its ancestors, IStandard.
  using Lookup = Concat<typename LineageT<I>::type, TypeList<IStandard>>;
};

template <class Interface, class Implementation>
struct CanStaticQi
    : std::bool_constant<
          kContains<typename CoreTraits<typename Implementation::OzmiImplementationCore>::Lookup,
                    Interface>> {};

// The face of an implementation object for Interface (the core's interface, one of its
// ancestors or IStandard: all the same address).
template <class Interface, class Implementation>
Interface* StaticQueryInterface(Implementation* const implementation) {
  static_assert(CanStaticQi<Interface, Implementation>::value,
                "the implementation does not answer for this interface");
  using Face = typename CoreTraits<typename Implementation::OzmiImplementationCore>::Face;
  OZMI_ASSERT(kBaseSource, implementation != nullptr);
  return reinterpret_cast<Interface*>(static_cast<Face*>(implementation));
}

// Casts between the words a method table receives and the object behind them.
namespace entry_detail {

template <class C>
typename CoreTraits<C>::Implementation* ImplFromSelf(void* self) noexcept {
  using Traits = CoreTraits<C>;
  return static_cast<typename Traits::Implementation*>(static_cast<typename Traits::Face*>(self));
}

// Runs f; anything it throws becomes the returned error object, owned by the caller.
template <class F>
abi::AbiError Guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    return CurrentExceptionToError().Detach();
  }
  return nullptr;
}

}  // namespace entry_detail

// An array lent through a method table: no element is copied and no reference taken.
using ::ozmi::ArrayView;

// The ABI words of a member's parameter type P (Words) and how they become P (Unwrap).
template <class P>
struct AbiArg;

// An interface pointer: one word, lent for the call.
template <class I>
struct AbiArg<BasePtr<I, ViewPtrPolicy>> {
  using Words = TypeList<void*>;
  static View<I> Unwrap(void* p) { return View<I>::Adopt(static_cast<I*>(p)); }
};

// Text: data pointer and length in bytes, read in place.
template <>
struct AbiArg<StringView> {
  using Words = TypeList<const char*, size_t>;
  static StringView Unwrap(const char* data, size_t size) { return {data, size}; }
};

template <>
struct AbiArg<int32_t> {
  using Words = TypeList<int32_t>;
  static int32_t Unwrap(int32_t v) { return v; }
};

// A bool: one word, read like a bool result.
template <>
struct AbiArg<bool> {
  using Words = TypeList<uintptr_t>;
  static bool Unwrap(uintptr_t word) { return AbiValue<bool>::Unwrap(word); }
};

// A duration by value: the 16-byte structure in two words.
template <>
struct AbiArg<RealTimeDuration> {
  using Words = TypeList<RealTimeDuration>;
  static RealTimeDuration Unwrap(RealTimeDuration v) { return v; }
};

// A structure by constant reference: the address of the caller's structure.
template <class S>
struct AbiArg<const S&> {
  using Words = TypeList<const S*>;
  static const S& Unwrap(const S* p) { return *p; }
};

// An array of interface pointers: first element and count; the elements are the
// caller's own pointers, read in place as owning pointers.
template <class I>
struct AbiArg<ArrayView<const BasePtr<I>>> {
  static_assert(sizeof(BasePtr<I>) == sizeof(void*) && std::is_standard_layout_v<BasePtr<I>>);
  using Words = TypeList<void* const*, size_t>;
  static ArrayView<const BasePtr<I>> Unwrap(void* const* first, size_t count) {
    return {reinterpret_cast<const BasePtr<I>*>(first), count};
  }
};

template <class List>
inline constexpr size_t kListSize = 0;
template <class... Ts>
inline constexpr size_t kListSize<TypeList<Ts...>> = sizeof...(Ts);

template <class P>
inline constexpr size_t kWordCount = kListSize<typename AbiArg<P>::Words>;

// Parameter P from the received words that start at Offset.
template <class P, size_t Offset, class Words>
P UnwrapAbiArg(const Words& words) {
  return [&]<size_t... K>(std::index_sequence<K...>)->P {
    return AbiArg<P>::Unwrap(std::get<Offset + K>(words)...);
  }
  (std::make_index_sequence<kWordCount<P>>{});
}

// A method slot of an interface: its number, its declared slot function type, the
// interface method's result and parameters as the member has them (R(P...)) and the
// member of the implementation class that it calls.
template <size_t Slot, class SlotFn, class Signature, auto Member>
struct Method {};

// The same from the slot's one declaration (abi::SlotDecl).
template <const auto& Decl, class Signature, auto Member>
using SlotMethod =
    Method<Decl.index, typename std::remove_cvref_t<decltype(Decl)>::Function, Signature, Member>;

// TypeList<Method<...>...> of interface I for class Impl in slot order, the ancestors'
// methods first (slots 3 and up). Specialised once per interface.
template <class Impl, class I>
struct InterfaceMethods;
template <class Impl>
struct InterfaceMethods<Impl, IStandard> {
  using type = TypeList<>;
};

template <class M>
struct MemberOf;
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...)> {
  using Result = R;
  using Params = TypeList<P...>;
};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...) const> : MemberOf<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...) noexcept> : MemberOf<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...) const noexcept> : MemberOf<R (C::*)(P...)> {};

template <class Signature>
struct SignatureOf;
template <class R, class... P>
struct SignatureOf<R(P...)> {
  using Result = R;
  using Params = TypeList<P...>;
};

// Calls Member of the object behind self with the parameters unwrapped from the slot
// words; the member's parameters must take exactly those words, in order.
template <class C, auto Member, class Params, class Words>
struct MemberCall;
template <class C, auto Member, class... Params, class... SlotWords>
struct MemberCall<C, Member, TypeList<Params...>, TypeList<SlotWords...>> {
  static_assert(std::is_same_v<Concat<typename AbiArg<Params>::Words...>, TypeList<SlotWords...>>,
                "the member's parameters do not match the slot's arguments");

  static decltype(auto) Invoke(void* self, SlotWords&... words) {
    auto* impl = entry_detail::ImplFromSelf<C>(self);
    const std::tuple<SlotWords&...> args(words...);
    return Call(*impl, args, std::index_sequence_for<Params...>{});
  }

 private:
  // Position of each parameter's first word among the slot words.
  static constexpr auto kOffsets = [] {
    constexpr size_t counts[] = {kWordCount<Params>..., 0};
    std::array<size_t, sizeof...(Params) + 1> offsets{};
    for (size_t k = 0; k < sizeof...(Params); ++k) offsets[k + 1] = offsets[k] + counts[k];
    return offsets;
  }();

  template <size_t... K>
  static decltype(auto) Call(typename CoreTraits<C>::Implementation& impl,
                             const std::tuple<SlotWords&...>& args, std::index_sequence<K...>) {
    return (impl.*Member)(UnwrapAbiArg<Params, kOffsets[K]>(args)...);
  }
};

// The entry of a method slot: its type is exactly the declared SlotFn, whose form follows
// the member's result R.
template <class C, class SlotFn, auto Member,
          class Params = typename MemberOf<decltype(Member)>::Params,
          class R = typename MemberOf<decltype(Member)>::Result>
struct MethodEntry {
  static_assert(kNever<SlotFn>,
                "the slot's form does not fit the member's result: void members return the "
                "error word, one-word results an AbiResult, others take a result object R* "
                "right after the receiver");
};

// No result: the error word alone.
template <class C, class... SlotWords, auto Member, class Params>
struct MethodEntry<C, abi::AbiError(void*, SlotWords...), Member, Params, void> {
  static abi::AbiError Entry(void* self, SlotWords... words) noexcept {
    return entry_detail::Guarded(
        [&] { MemberCall<C, Member, Params, TypeList<SlotWords...>>::Invoke(self, words...); });
  }
};

// A result of one word: the value word of an AbiResult, 0 when an error is returned.
template <class C, class... SlotWords, auto Member, class Params, class R>
struct MethodEntry<C, abi::AbiResult(void*, SlotWords...), Member, Params, R> {
  static abi::AbiResult Entry(void* self, SlotWords... words) noexcept {
    abi::AbiResult result{0, nullptr};
    result.error = entry_detail::Guarded([&] {
      result.value = AbiValue<R>::Wrap(
          MemberCall<C, Member, Params, TypeList<SlotWords...>>::Invoke(self, words...));
    });
    return result;
  }
};

// A result object: the caller's (empty) R, passed right after the receiver, receives the
// member's result; it is left as it was when the member throws.
template <class C, class R, class... SlotWords, auto Member, class Params>
  requires(!std::is_void_v<R>)
struct MethodEntry<C, abi::AbiError(void*, R*, SlotWords...), Member, Params, R> {
  static abi::AbiError Entry(void* self, R* result, SlotWords... words) noexcept {
    return entry_detail::Guarded([&] {
      *result = MemberCall<C, Member, Params, TypeList<SlotWords...>>::Invoke(self, words...);
    });
  }
};

// Consecutive slots from Slot on, one entry word each.
template <class C, size_t Slot, class... Ms>
struct MethodRow {};
template <class C, size_t Slot, size_t S, class SlotFn, class Signature, auto Member, class... Rest>
struct MethodRow<C, Slot, Method<S, SlotFn, Signature, Member>, Rest...> {
  static_assert(S == Slot, "methods must be listed in slot order, without gaps");
  static_assert(std::is_same_v<typename MemberOf<decltype(Member)>::Params,
                               typename SignatureOf<Signature>::Params>,
                "the member's parameters differ from the interface method's");
  static_assert(std::is_same_v<typename MemberOf<decltype(Member)>::Result,
                               typename SignatureOf<Signature>::Result>,
                "the member's result differs from the interface method's");
  SlotFn* entry = &MethodEntry<C, SlotFn, Member>::Entry;
  [[no_unique_address]] MethodRow<C, Slot + 1, Rest...> rest;
};

template <class C, size_t Slot, class List>
struct MethodRowOfT;
template <class C, size_t Slot, class... Ms>
struct MethodRowOfT<C, Slot, TypeList<Ms...>> {
  using type = MethodRow<C, Slot, Ms...>;
  static constexpr size_t kEnd = Slot + sizeof...(Ms);
};

template <class C>
class AtomicAddRefReleaseImplementation;
template <class C>
class TryQueryInterfaceImplementation;

template <class C>
void AbiAddRef(void* self) noexcept {
  static_cast<AtomicAddRefReleaseImplementation<C>*>(entry_detail::ImplFromSelf<C>(self))->addRef();
}

template <class C>
void AbiRelease(void* self) noexcept {
  static_cast<AtomicAddRefReleaseImplementation<C>*>(entry_detail::ImplFromSelf<C>(self))
      ->release();
}

template <class C>
abi::AbiResult AbiTryQueryInterface(void* self, const char* name, size_t nameSize, uint32_t hash,
                                    int32_t flags) noexcept {
  auto* impl =
      static_cast<TryQueryInterfaceImplementation<C>*>(entry_detail::ImplFromSelf<C>(self));
  abi::AbiResult result{0, nullptr};
  result.error = entry_detail::Guarded(
      [&] { result.value = impl->tryQueryInterface(StringView(name, nameSize), hash, flags); });
  return result;
}

// The method table of core C for interface I: slot s at byte 8 * s.
template <class C, class I>
struct AbiVTable {
  using Methods =
      MethodRowOfT<C, abi::slots::kTryQueryInterface + 1,
                   typename InterfaceMethods<typename CoreTraits<C>::Implementation, I>::type>;

  abi::slot::AddRef* addRef = &AbiAddRef<C>;
  abi::slot::Release* release = &AbiRelease<C>;
  abi::slot::TryQueryInterface* tryQueryInterface = &AbiTryQueryInterface<C>;
  [[no_unique_address]] typename Methods::type methods;
};

// One constant table per core, shared by all its objects.
template <class C, class I>
inline constexpr AbiVTable<C, I> kAbiVTable{};

struct LastBase1 {};

template <class C, class I>
class Base1 : public LastBase1, public VTableHolder<I> {
 protected:
  Base1() noexcept : VTableHolder<I>(&kAbiVTable<C, I>) {
    static_assert(sizeof(AbiVTable<C, I>) == sizeof(void*) * AbiVTable<C, I>::Methods::kEnd);
  }
};

// The reference count. Any thread may add and release references; the release that
// takes the count to zero destroys the object on its own thread.
template <class C>
class AtomicAddRefReleaseImplementation {
 public:
  AtomicAddRefReleaseImplementation(const AtomicAddRefReleaseImplementation&) = delete;
  AtomicAddRefReleaseImplementation& operator=(const AtomicAddRefReleaseImplementation&) = delete;

  void addRef() noexcept { refcount_.fetch_add(1, std::memory_order_relaxed); }

  void release() noexcept {
    const uint64_t old_refcount = refcount_.fetch_sub(1, std::memory_order_release);
    // More releases than references: stop here rather than destroy twice.
    OZMI_ASSERT(kBaseSource, old_refcount > 0);
    if (old_refcount != 1) return;
    AcquireOtherReleases();
    delete static_cast<typename CoreTraits<C>::Implementation*>(this);
  }

 protected:
  AtomicAddRefReleaseImplementation() noexcept = default;
  ~AtomicAddRefReleaseImplementation() = default;

 private:
  // Makes every holder's writes before its release visible to the destructor.
  void AcquireOtherReleases() noexcept {
#if defined(OZMI_THREAD_SANITIZER)
    // ThreadSanitizer does not model fences; an acquire load of the count reads the last
    // decrement of the release sequence and orders the same.
    (void)refcount_.load(std::memory_order_acquire);
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
  }

  // Born with the reference of the pointer that made the object.
  std::atomic<uint64_t> refcount_{1};
};

// Query by name and type hash.
template <class C>
class TryQueryInterfaceImplementation {
  using Impl = typename CoreTraits<C>::Implementation;

 public:
  // The answer word: null (no such interface), the face with a new reference, the face
  // with bit 1 set and no reference (MOVE_REFERENCE), or, for flags with bits beyond the
  // known two and RETURN_UNKNOWN_FLAGS, those bits with bit 0 set. Throws AbiBreakError for
  // a known name with another hash and std::runtime_error "unknown flags".
  uintptr_t tryQueryInterface(StringView interfaceName, uint32_t hash, int32_t flags) {
    constexpr uint32_t kKnown = abi::RETURN_UNKNOWN_FLAGS | abi::MOVE_REFERENCE;
    const uint32_t bits = static_cast<uint32_t>(flags);
    if ((bits & ~kKnown) != 0) {
      if ((bits & abi::RETURN_UNKNOWN_FLAGS) == 0) throw std::runtime_error("unknown flags");
      const auto unknown = static_cast<int32_t>((bits & ~kKnown) | abi::RETURN_UNKNOWN_FLAGS);
      return static_cast<uintptr_t>(static_cast<intptr_t>(unknown));
    }
    return Lookup(typename CoreTraits<C>::Lookup{}, interfaceName, hash,
                  (bits & abi::MOVE_REFERENCE) != 0);
  }

 protected:
  TryQueryInterfaceImplementation() = default;
  ~TryQueryInterfaceImplementation() = default;

 private:
  template <class... Js>
  uintptr_t Lookup(TypeList<Js...>, StringView name, uint32_t hash, bool moveReference) {
    uintptr_t answer = 0;
    (void)(Visit<Js>(name, hash, moveReference, answer) || ...);
    return answer;
  }

  // Whether J's name matches; the hash is looked at only then.
  template <class J>
  bool Visit(StringView name, uint32_t hash, bool moveReference, uintptr_t& answer) {
    if (name != StringView(J::kId.name)) return false;
    if (hash != J::kId.hash)
      ThrowAbiBreakError(Format("wrong interface hash for %s", String(name).c_str()));
    Impl* implementation = static_cast<Impl*>(this);
    if (moveReference) {
      const uintptr_t raw_ret =
          reinterpret_cast<uintptr_t>(StaticQueryInterface<J>(implementation));
      OZMI_ASSERT(kBaseSource, raw_ret != 0);
      answer = raw_ret | abi::MOVE_REFERENCE;
    } else {
      BasePtr<J> ret(*implementation);
      OZMI_ASSERT(kBaseSource, ret);
      answer = reinterpret_cast<uintptr_t>(ret.Detach());
    }
    return true;
  }
};

template <class C>
class Base;

// The framework part of an implementation object: the table word (the object's face),
// then the 64-bit count. Construction stores the table and sets the count to 1.
template <class Impl, class I>
class Base<Core<Impl, I>> : public Base1<Core<Impl, I>, I>,
                            public AtomicAddRefReleaseImplementation<Core<Impl, I>>,
                            public TryQueryInterfaceImplementation<Core<Impl, I>> {
 public:
  using OzmiImplementationCore = Core<Impl, I>;

 protected:
  Base() noexcept = default;
  ~Base() = default;
};

// Allocates and constructs an implementation object (value-initialised when there are no
// arguments) and adopts its first reference.
template <class Impl, class... Args>
BasePtr<Impl> MakeImplementation(Args&&... args) {
  return BasePtr<Impl>::Adopt(new Impl(std::forward<Args>(args)...));
}

}  // namespace ozmi::detail::ozmi_base
