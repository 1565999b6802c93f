/*
 * Wraps objects of the service in forwarding objects whose face points at a static slot array:
 * AddRef, Release and query first, then one Forward::Entry per interface method. Each entry calls
 * the same declaration on the inner object. For every kind but kPlain, it first asks the Service
 * for an abnormal answer pending under "Interface.method" and this object's identity, then
 * reshapes the inner answer through Answer or AnswerObject. In the strict forms, one-word bool,
 * int32 and MAC answers also get noise through WithNoise. The makers at the end choose a table and
 * Role. Each Forwarding deletes itself when its count drops to zero, releasing the inner object
 * and any kept values.
 */
#include "misbehaving.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "faces.h"
#include "lineages.h"
#include "ozmi/detail/exception_to_error.h"

namespace connectivity_sim {
namespace {

namespace abi = ozmi::abi;
namespace slots = cc::abi::slots;

// The bits of noise (the strict forms).
constexpr uintptr_t kNoise = 0xA55AC33C5AA5C3B4u;

class Forwarding;

// The interface pointer: the address of the table word.
struct ForwardingFace {
  // Must stay the first member, as the static_assert checks: the face's address is then the
  // address of its table word, which is what callers index slots through.
  const void* const* vtable;
  // Lets every entry get from the face back to its Forwarding (see From).
  Forwarding* owner;
};
static_assert(std::is_standard_layout_v<ForwardingFace> && offsetof(ForwardingFace, vtable) == 0);

// Owns one reference on inner_ and a count starting at 1. The component role is left out of the
// live-object count and reports its end to the Service instead.
class Forwarding final : public OwnAccessory, Counted {
 public:
  // kOther: an object read from an accessory (counted, not found as an accessory).
  enum class Role { kAccessory, kController, kComponent, kOther };

  // Takes over the reference on inner.
  Forwarding(const void* const* table, void* inner, std::string interfaceName, std::string identity, Role role)
      : OwnAccessory(std::move(identity)),
        Counted(role != Role::kComponent),
        face_{table, this},
        inner_(inner),
        interfaceName_(std::move(interfaceName)),
        role_(role) {
    // Track runs only after face_ is built, so FindOwn can find accessory faces. The other roles
    // are never tracked.
    if (role_ == Role::kAccessory) Track(&face_, OwnKind::kAccessory);
  }

  // The kept values from kValueWithError answers are released first, then the inner object.
  ~Forwarding() {
    if (role_ == Role::kComponent) Service::Get().ComponentGone(&face_);
    for (void* v : kept_) ReleaseFace(v);
    ReleaseFace(inner_);
  }

  // Valid only for faces built by Wrap below; any other pointer gives undefined behaviour.
  static Forwarding& From(void* self) { return *static_cast<ForwardingFace*>(self)->owner; }

  void* face() { return &face_; }
  void* inner() const { return inner_; }
  const std::string& interfaceName() const { return interfaceName_; }
  // A relaxed snapshot; other threads may change the count right after it is read.
  uint64_t References() const { return refs_.load(std::memory_order_relaxed); }

  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    // acq_rel makes every earlier use by other holders visible before the last one deletes the
    // object.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // The key joins interface and method with a dot: "IAccessory" and "tryQueryInterface" give
  // "IAccessory.tryQueryInterface". Controllers and components have an empty identity.
  std::optional<Abnormal> Take(std::string_view interfaceName, std::string_view method) {
    std::string full(interfaceName);
    full.append(1, '.').append(method);
    return Service::Get().TakeAbnormal(full, identity());
  }

  // A one-word answer of the wrapped object, made abnormal.
  abi::AbiResult Answer(abi::AbiResult r, Abnormal kind, bool interfaceWord) {
    if (r.error != nullptr) return r;
    switch (kind) {
      case Abnormal::kNullResult:
        if (!interfaceWord) return r;
        ReleaseFace(reinterpret_cast<void*>(r.value));
        return {0, nullptr};
      case Abnormal::kValueWithError:
        // The value's reference stays here: a caller that adopted it would give back one
        // reference too many.
        if (interfaceWord) Keep(reinterpret_cast<void*>(r.value));
        return {r.value, NewErrorObject(lineage::kFail, "abnormal answer: a value word with an error")};
      case Abnormal::kBoolWord2:
        if (interfaceWord) return r;
        return {2, nullptr};
      case Abnormal::kBoolWord3:
        if (interfaceWord) return r;
        return {3, nullptr};
      default:
        return r;
    }
  }

  // A result-object answer of the wrapped object, made abnormal: filled, and an error.
  abi::AbiError AnswerObject(abi::AbiError error, Abnormal kind) {
    // The result object the inner call filled stays filled; only the error is added.
    if (error != nullptr || kind != Abnormal::kFilledResultWithError) return error;
    return NewErrorObject(lineage::kFail, "abnormal answer: a filled result object with an error");
  }

 private:
  void Keep(void* value) {
    // Entries can run on several threads at once, so kept_ is guarded.
    std::lock_guard lock(keptMu_);
    kept_.push_back(value);
  }

  ForwardingFace face_;
  std::atomic<uint64_t> refs_{1};
  void* const inner_;
  const std::string interfaceName_;
  const Role role_;
  std::mutex keptMu_;
  std::vector<void*> kept_;
};

// ---- The entries.

void ForwardAddRef(void* self) { Forwarding::From(self).AddRef(); }
void ForwardRelease(void* self) { Forwarding::From(self).Release(); }

// Answers for what the wrapped object answers, with this object: with flags 2 tagged with
// bit 1 and no reference added (in the strict forms: a new reference, bit 1 clear), or, when
// a tagged answer is pending, with bit 0 set.
abi::AbiResult ForwardQuery(void* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags) {
  Forwarding& f = Forwarding::From(self);
  try {
    // The move bit is stripped before asking the inner object, so the inner answer only shows
    // whether the interface exists.
    const bool move = (flags & abi::MOVE_REFERENCE) != 0;
    void* inner = f.inner();
    const abi::AbiResult r = abi::SlotOf<abi::slot::TryQueryInterface>(inner, abi::slots::kTryQueryInterface)(
        inner, name, nameSize, hash, flags & ~abi::MOVE_REFERENCE);
    // Errors, zero (interface missing) and words with bit 0 set are handed back exactly as the
    // inner object gave them.
    if (r.error != nullptr || r.value == 0 || (r.value & 1) != 0) return r;
    // A successful inner answer carries a reference, which is dropped at once: the caller is given
    // this face, never the inner one.
    ReleaseFace(reinterpret_cast<void*>(r.value));
    // Every supported interface answers with this same face, so later calls keep going through
    // this object's table.
    const auto word = reinterpret_cast<uintptr_t>(self);
    if (move) {
      const std::optional<Abnormal> abnormal = f.Take(f.interfaceName(), "tryQueryInterface");
      if (abnormal == Abnormal::kTaggedQueryAnswer) return {word | 1, nullptr};
      // Outside the strict forms a move query gets the tagged word and no new reference. In the
      // strict forms it falls through and gets a plain word with a new reference.
      if (!Service::Get().Strict()) return {word | abi::MOVE_REFERENCE, nullptr};
    }
    f.AddRef();
    return {word, nullptr};
  } catch (...) {
    // No exception crosses the table: it becomes an error object with a zero word.
    return {0, ozmi::detail::CurrentExceptionToError().Detach()};
  }
}

// How a slot's answer can be abnormal: kBool, kInt32 and kMac are one-word answers.
enum class Kind { kPlain, kInterface, kBool, kInt32, kMac, kObject };

// A one-word answer with noise in the bits that do not count (the strict forms): above the
// lowest bit of a bool, above the low 32 bits of an int32, above the six bytes of a MAC
// address (the two highest-addressed bytes of the word).
template <Kind K>
abi::AbiResult WithNoise(abi::AbiResult r) {
  // Errors and the non-strict forms are left alone, as are kPlain, kInterface and kObject answers.
  // For a bool only bit 0 is kept, for an int32 the low 32 bits, for a MAC address the low 48
  // bits; the rest comes from kNoise.
  if (r.error != nullptr || !Service::Get().Strict()) return r;
  if constexpr (K == Kind::kBool) r.value = (r.value & 1) | (kNoise & ~uintptr_t{1});
  if constexpr (K == Kind::kInt32) r.value = (r.value & 0xFFFFFFFFu) | (kNoise & ~uintptr_t{0xFFFFFFFFu});
  if constexpr (K == Kind::kMac) r.value = (r.value & 0xFFFFFFFFFFFFu) | (kNoise & ~uintptr_t{0xFFFFFFFFFFFFu});
  return r;
}

// Declared only: the specialization below takes the declaration's function type apart into its
// result R and arguments after self.
template <const auto& Decl, Kind K, const char* Interface,
          class Fn = typename std::remove_cvref_t<decltype(Decl)>::Function>
struct Forward;

template <const auto& Decl, Kind K, const char* Interface, class R, class... Args>
struct Forward<Decl, K, Interface, R(void*, Args...)> {
  // R is either a one-word AbiResult or a bare error for methods that fill a result object through
  // an argument. A pending abnormal answer is taken before the inner call, even when that call
  // then fails and the error passes through untouched.
  static R Entry(void* self, Args... args) {
    Forwarding& f = Forwarding::From(self);
    try {
      std::optional<Abnormal> abnormal;
      if constexpr (K != Kind::kPlain) abnormal = f.Take(Interface, Decl.method);
      // The same slot of the inner object, with the same arguments, including any result-object
      // pointer.
      const R r = abi::SlotOf(f.inner(), Decl)(f.inner(), args...);
      if constexpr (std::is_same_v<R, abi::AbiResult>) {
        if (!abnormal) return WithNoise<K>(r);
        return WithNoise<K>(f.Answer(r, *abnormal, K == Kind::kInterface));
      } else {
        if (!abnormal) return r;
        return f.AnswerObject(r, *abnormal);
      }
    } catch (...) {
      // As in ForwardQuery, an exception becomes an error; for AbiResult it comes with a zero
      // word.
      void* error = ozmi::detail::CurrentExceptionToError().Detach();
      if constexpr (std::is_same_v<R, abi::AbiResult>) {
        return {0, error};
      } else {
        return error;
      }
    }
  }
};

template <class... Entries>
struct Table {
  // A position in this array is the slot number callers use, so the order of each table's
  // arguments decides which method each slot reaches. Table<> has only the three fixed entries.
  static inline const void* const kSlots[] = {
      reinterpret_cast<const void*>(&ForwardAddRef), reinterpret_cast<const void*>(&ForwardRelease),
      reinterpret_cast<const void*>(&ForwardQuery), reinterpret_cast<const void*>(&Entries::Entry)...};
};

template <class T, class... More>
struct With;
// Appends entries to an existing table: AccessoryTable has 3 + 20 slots, Accessory2Table 24,
// Accessory3Table 25.
template <class... Entries, class... More>
struct With<Table<Entries...>, More...> {
  using type = Table<Entries..., More...>;
};

// These arrays serve both as template arguments and as the key prefixes for Take. Entries added by
// IAccessory2 and IAccessory3 use their own names, while queries use the wrapped interface name.
constexpr char kIAccessory[] = "IAccessory";
constexpr char kIAccessory2[] = "IAccessory2";
constexpr char kIAccessory3[] = "IAccessory3";
constexpr char kIConnectivityController[] = "IConnectivityController";
constexpr char kIConnectivityManager[] = "IConnectivityManager";

// kInterface answers count as interface words for Answer; kObject answers go through AnswerObject.
template <const auto& Decl, Kind K>
using A1 = Forward<Decl, K, kIAccessory>;
namespace acc = slots::accessory;
using AccessoryTable = Table<
    A1<acc::kGetName, Kind::kObject>, A1<acc::kGetIdentity, Kind::kObject>, A1<acc::kGetCategory, Kind::kObject>,
    A1<acc::kGetCapabilities, Kind::kObject>, A1<acc::kGetProtocol, Kind::kObject>,
    A1<acc::kGetAliases, Kind::kObject>, A1<acc::kGetSerialNumber, Kind::kObject>,
    A1<acc::kGetFirmwareVersion, Kind::kObject>, A1<acc::kGetVendorId, Kind::kInt32>,
    A1<acc::kGetProductId, Kind::kInt32>, A1<acc::kGetSkuId, Kind::kObject>,
    A1<acc::kGetBatteryLevelInPercent, Kind::kInt32>, A1<acc::kGetBluetoothInformation, Kind::kInterface>,
    A1<acc::kGetUsbInformation, Kind::kInterface>, A1<acc::kIsConnected, Kind::kBool>,
    A1<acc::kIsAssociated, Kind::kBool>, A1<acc::kGetCapabilitiesConnected, Kind::kObject>,
    A1<acc::kGetLastConnectedDate, Kind::kObject>, A1<acc::kGetLastDisconnectedDate, Kind::kObject>,
    A1<acc::kGetLastAssociationDate, Kind::kObject>>;
using Accessory2Table =
    With<AccessoryTable, Forward<acc::kGetAvailableFirmwareVersion, Kind::kObject, kIAccessory2>>::type;
using Accessory3Table = With<Accessory2Table, Forward<acc::kGetConfiguration, Kind::kInterface, kIAccessory3>>::type;

// Every controller entry is kInterface or kObject, so WithNoise never changes a controller's
// answers.
template <const auto& Decl, Kind K>
using C = Forward<Decl, K, kIConnectivityController>;
namespace ctl = slots::connectivity_controller;
using ControllerTable =
    Table<C<ctl::kGetProjectionController, Kind::kInterface>, C<ctl::kMakeDiscoveryController, Kind::kInterface>,
          C<ctl::kGetProtocolController, Kind::kInterface>, C<ctl::kGetAutoPairController, Kind::kInterface>,
          C<ctl::kGetMonitor, Kind::kInterface>, C<ctl::kGetConnectionController, Kind::kInterface>,
          C<ctl::kGetVisibilityController, Kind::kInterface>, C<ctl::kGetRemoteControlController, Kind::kInterface>,
          C<ctl::kGetAssociationController, Kind::kInterface>, C<ctl::kMakeAccessoryFilterBuilder, Kind::kInterface>,
          C<ctl::kGetConnectedAccessories, Kind::kObject>, C<ctl::kGetAssociatedAccessories, Kind::kObject>,
          C<ctl::kGetDiscoveredAccessories, Kind::kObject>, C<ctl::kGetAccessoryByAddress, Kind::kInterface>,
          C<ctl::kGetAccessoryByIdentity, Kind::kInterface>, C<ctl::kAddErrorListener, Kind::kInterface>>;

constexpr char kIBluetoothInformation[] = "IBluetoothInformation";
constexpr char kIFeatureOrvia[] = "IFeatureOrvia";
using BluetoothInformationTable =
    Table<Forward<slots::bluetooth_information::kGetMacAddress, Kind::kMac, kIBluetoothInformation>>;
namespace orvia = slots::feature_orvia;
using FeatureOrviaTable = Table<Forward<orvia::kIsIconOrvia, Kind::kBool, kIFeatureOrvia>,
                                Forward<orvia::kIsIconMic, Kind::kBool, kIFeatureOrvia>,
                                Forward<orvia::kIsIconOrviaMic, Kind::kBool, kIFeatureOrvia>>;

using ManagerTable =
    Table<Forward<slots::connectivity_manager::kGetConnectivityController, Kind::kInterface, kIConnectivityManager>>;
using StandardTable = Table<>;

template <class T, class I>
BasePtr<I> Wrap(BasePtr<I> inner, std::string interfaceName, std::string identity, Forwarding::Role role) {
  // The inner reference is detached into the Forwarding, whose count of 1 Adopt takes over without
  // adding another.
  auto* f = new Forwarding(T::kSlots, inner.Detach(), std::move(interfaceName), std::move(identity), role);
  return BasePtr<I>::Adopt(static_cast<I*>(f->face()));
}

}  // namespace

BasePtr<cc::IAccessory> MisbehavingAccessory(BasePtr<cc::IAccessory> inner, std::string identity, int level) {
  const auto role = Forwarding::Role::kAccessory;
  // 3 or more picks the IAccessory3 table and 2 the IAccessory2 one; any other level, including 0
  // or a negative one, gets the plain table. The query name stays "IAccessory" at every level.
  if (level >= 3) return Wrap<Accessory3Table>(std::move(inner), kIAccessory, std::move(identity), role);
  if (level == 2) return Wrap<Accessory2Table>(std::move(inner), kIAccessory, std::move(identity), role);
  return Wrap<AccessoryTable>(std::move(inner), kIAccessory, std::move(identity), role);
}

BasePtr<cc::IConnectivityController> MisbehavingController(BasePtr<cc::IConnectivityController> inner) {
  // No identity, so Take looks up controller answers under an empty identity.
  return Wrap<ControllerTable>(std::move(inner), kIConnectivityController, {}, Forwarding::Role::kController);
}

void* NewForwardingComponent(BasePtr<IStandard> inner, bool manager) {
  const auto role = Forwarding::Role::kComponent;
  // Detach hands the single reference to the caller. Being a component, it is not counted as a
  // live object and calls ComponentGone when destroyed.
  if (manager) return Wrap<ManagerTable>(std::move(inner), kIConnectivityManager, {}, role).Detach();
  return Wrap<StandardTable>(std::move(inner), "IStandard", {}, role).Detach();
}

BasePtr<cc::IBluetoothInformation> NoisyBluetoothInformation(BasePtr<cc::IBluetoothInformation> inner,
                                                              std::string identity) {
  // kOther: counted as a live object but never found as an accessory.
  return Wrap<BluetoothInformationTable>(std::move(inner), kIBluetoothInformation, std::move(identity),
                                         Forwarding::Role::kOther);
}

BasePtr<cc::IFeatureOrvia> NoisyFeatureOrvia(BasePtr<cc::IFeatureOrvia> inner, std::string identity) {
  return Wrap<FeatureOrviaTable>(std::move(inner), kIFeatureOrvia, std::move(identity), Forwarding::Role::kOther);
}

// Only for faces made by the functions above, because From assumes a Forwarding face.
uint64_t ForwardingReferences(void* face) { return Forwarding::From(face).References(); }

}  // namespace connectivity_sim
