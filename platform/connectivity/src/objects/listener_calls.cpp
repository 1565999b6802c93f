// The calls the service makes on listener objects, through the listeners' method tables.
#include <cstring>
#include <memory>
#include <string_view>

#include "connectivity_controller/abi/listener_slots.h"
#include "faces.h"
#include "object_base.h"

namespace connectivity_sim::call {
namespace {

namespace abi = ozmi::abi;
namespace lslot = cc::abi::slot;
namespace lslots = cc::abi::slots;

// A text as it is handed to a listener: in the strict forms, a view into a larger buffer that
// holds no zero byte, so that a read past the length meets other bytes, then the buffer's end.
class HandedText {
 public:
  // In the non-strict forms the view points at the caller's own bytes, so they must outlive this
  // object. In the strict forms the text is copied into a buffer of text.size() + 8 bytes with the
  // tail after it: "abc" gives an 11-byte buffer seen as a view of size 3, so a reader that looks
  // for a terminating zero byte reads the tail and then runs off the buffer's end.
  explicit HandedText(std::string_view text) : view_(text) {
    if (!Service::Get().Strict()) return;
    buffer_ = std::make_unique<char[]>(text.size() + sizeof kTail);
    std::memcpy(buffer_.get(), text.data(), text.size());
    std::memcpy(buffer_.get() + text.size(), kTail, sizeof kTail);
    view_ = std::string_view(buffer_.get(), text.size());
  }
  // The pointer stays valid only while this object lives in the strict forms, or while the handed
  // text lives otherwise, so callers keep the HandedText alive across the listener call.
  const char* data() const { return view_.data(); }
  size_t size() const { return view_.size(); }

 private:
  // Brace-initialised without a string literal, so there is no terminating zero and sizeof kTail
  // is 8, every byte nonzero.
  static constexpr char kTail[] = {'#', '~', '#', '~', '#', '~', '#', '~'};
  std::unique_ptr<char[]> buffer_;
  std::string_view view_;
};

// Fetches the function pointer of type Fn at `slot` in the listener's method table and calls it
// with the listener as its first argument. The word the entry returns is handed back unchanged, so
// every On* function below passes the listener's answer straight through.
template <class Fn, class... Args>
void* Call(void* listener, size_t slot, Args... args) {
  return abi::SlotOf<Fn>(listener, slot)(listener, args...);
}

}  // namespace

void* OnCriticalError(void* l) { return Call<lslot::NoArgs>(l, lslots::error_listener::kOnCriticalError); }

void* OnDiscoveryStarted(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::discovery_listener::kOnDiscoveryStarted, controller);
}
void* OnDiscoveryStopped(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::discovery_listener::kOnDiscoveryStopped, controller);
}
void* OnDiscovered(void* l, void* controller, void* const* accessories, size_t count) {
  return Call<lslot::InterfaceArrayArgs>(l, lslots::discovery_listener::kOnDiscovered, controller, accessories, count);
}

void* OnVisibilityStarted(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::visibility_listener::kOnStarted, controller);
}
void* OnVisibilityStopped(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::visibility_listener::kOnStopped, controller);
}

// The state text becomes an enum value on this frame, and the listener gets only a pointer to it,
// valid for the duration of the call.
void* OnAutoPairStateChanged(void* l, void* controller, std::string_view state) {
  const auto value = EnumOf<cc::AutoPairState>(state);
  return Call<lslot::InterfaceStateArgs<cc::AutoPairState>>(l, lslots::auto_pair_listener::kOnStateChanged, controller,
                                                           &value);
}
void* OnAutoPaired(void* l, void* controller, void* accessory) {
  return Call<lslot::TwoInterfaceArgs>(l, lslots::auto_pair_listener::kOnAutoPaired, controller, accessory);
}

void* OnAssociationStateChanged(void* l, void* accessory, std::string_view state, void* information) {
  const auto value = EnumOf<cc::AssociationState>(state);
  return Call<lslot::InterfaceStateInterfaceArgs<cc::AssociationState>>(
      l, lslots::association_state_listener::kOnStateChanged, accessory, &value, information);
}
void* OnConnectionStateChanged(void* l, void* accessory, std::string_view state, void* information) {
  const auto value = EnumOf<cc::ConnectionState>(state);
  return Call<lslot::InterfaceStateInterfaceArgs<cc::ConnectionState>>(
      l, lslots::connection_state_listener::kOnStateChanged, accessory, &value, information);
}

void* OnPairingRequestReceived(void* l, void* controller, void* accessory, void* request) {
  return Call<lslot::ThreeInterfaceArgs>(l, lslots::bluetooth_pairing_listener::kOnRequestReceived, controller,
                                         accessory, request);
}
void* OnPairingCompleted(void* l, void* controller, void* accessory, std::string_view state) {
  const auto value = EnumOf<cc::AssociationState>(state);
  return Call<lslot::TwoInterfacesStateArgs<cc::AssociationState>>(
      l, lslots::bluetooth_pairing_listener::kOnCompleted, controller, accessory, &value);
}

void* OnBatteryLevelChanged(void* l, void* accessory, int32_t level) {
  return Call<lslot::InterfaceI32Args>(l, lslots::accessory_information_listener::kOnBatteryLevelChanged, accessory,
                                       level);
}
void* OnAliasAdded(void* l, void* accessory, void* alias) {
  return Call<lslot::TwoInterfaceArgs>(l, lslots::accessory_information_listener::kOnAliasAdded, accessory, alias);
}
void* OnAliasRemoved(void* l, void* accessory, void* alias) {
  return Call<lslot::TwoInterfaceArgs>(l, lslots::accessory_information_listener::kOnAliasRemoved, accessory, alias);
}
void* OnNameChanged(void* l, void* accessory, std::string_view name) {
  // Kept in a named local so the bytes handed to the listener live until the call returns.
  const HandedText text(name);
  return Call<lslot::InterfaceStringArgs>(l, lslots::accessory_information_listener::kOnNameChanged, accessory,
                                          text.data(), text.size());
}

// The firmware version entry lives only on the second listener interface, so the listener is first
// queried for it with flags 0.
void* OnFirmwareVersionAvailable(void* l, void* accessory, std::string_view version) {
  const abi::AbiResult q = abi::SlotOf<abi::slot::TryQueryInterface>(l, abi::slots::kTryQueryInterface)(
      l, ids::kIAccessoryInformationListener2.name.data(), ids::kIAccessoryInformationListener2.name.size(),
      ids::kIAccessoryInformationListener2.hash, 0);
  // A query error is returned as is. A zero word with no error means the listener lacks the
  // interface: nothing is called and the null error is returned.
  if (q.error != nullptr || q.value == 0) return q.error;
  void* listener2 = reinterpret_cast<void*>(q.value);
  const HandedText text(version);
  void* error = Call<lslot::InterfaceStringArgs>(
      listener2, lslots::accessory_information_listener::kOnFirmwareVersionAvailable, accessory, text.data(),
      text.size());
  // The reference the query gave is released after the call, whatever error the call returned.
  ReleaseFace(listener2);
  return error;
}

void* OnDfuStarted(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::remote_dfu_listener::kOnStarted, controller);
}
void* OnDfuUpdated(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::remote_dfu_listener::kOnUpdated, controller);
}
void* OnDfuFailed(void* l, void* controller) {
  return Call<lslot::InterfaceArg>(l, lslots::remote_dfu_listener::kOnFailed, controller);
}

}  // namespace connectivity_sim::call
