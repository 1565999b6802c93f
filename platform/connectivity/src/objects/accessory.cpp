// Accessory objects and what is read from them: Bluetooth and USB information, the
// configuration entry and its Orvia feature. An accessory object stands for one identity
// and reads the service's record at each call.
#include <array>
#include <iterator>
#include <vector>

#include "faces.h"
#include "misbehaving.h"
#include "object_base.h"

namespace connectivity_sim {
namespace {

// One call of an accessory's own method: journaled, then what `read` answers of the record
// as it is now.
template <class F>
auto ReadFor(const std::string& identity, std::string_view method, F read) {
  // Enter runs before Read, so the call is journaled even when the read then raises for this
  // identity.
  Service& service = Service::Get();
  service.Enter(method, "", identity, true);
  return service.Read(identity, read);
}

// A call that reads nothing of the record: NotFound when the accessory is gone.
void Known(const std::string& identity, std::string_view method) {
  Service& service = Service::Get();
  service.Enter(method, "", identity, true);
  service.CheckKnown(identity);
}

// Reads one member of the record through a pointer to member such as &Accessory::name. The lambda
// returns that member by value, so nothing refers into the record after Read returns.
template <class T>
T FieldFor(const std::string& identity, std::string_view method, T Accessory::*field) {
  return ReadFor(identity, method, [field](const Accessory& a) { return a.*field; });
}

// Maps each name to its enum value in the order given and keeps duplicates. The values are
// gathered in a vector, then moved into the framework array with one insert. An empty list gives
// an empty array.
cc::CapabilityArray Capabilities(const std::vector<std::string>& names) {
  std::vector<cc::Capability> values;
  for (const std::string& n : names) values.push_back(EnumOf<cc::Capability>(n));
  cc::CapabilityArray array;
  array.insert(array.cend(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  return array;
}

// Seconds and nanoseconds carry over unchanged into the framework's real-time instant.
cc::RealTimeInstant InstantOf(const Instant& i) { return cc::RealTimeInstant{cc::RawTimeValue{i.seconds, i.nanoseconds}}; }

// Holds the address given when it was made, so getMacAddress answers that copy even if the record
// changes later. It journals the call but never reads the record.
class BluetoothInformation final
    : public Base<Core<BluetoothInformation, Mirror<cc::IBluetoothInformation, ids::kIBluetoothInformation>>>,
      Counted {
 public:
  BluetoothInformation(std::string identity, const std::array<uint8_t, 6>& address)
      : identity_(std::move(identity)), address_(address) {}

  cc::MacAddress getMacAddress() {
    Service::Get().Enter("IBluetoothInformation.getMacAddress", "", identity_, true);
    // Value-initialized, so the bytes are zero before the six address bytes are copied in.
    cc::MacAddress m{};
    std::copy(address_.begin(), address_.end(), m.bytes);
    return m;
  }

 private:
  const std::string identity_;
  const std::array<uint8_t, 6> address_;
};

// Keeps only the identity and reads the record on each call, so the serial number follows later
// changes to the record.
class UsbInformation final
    : public Base<Core<UsbInformation, Mirror<cc::IUsbInformation, ids::kIUsbInformation>>>,
      Counted {
 public:
  explicit UsbInformation(std::string identity) : identity_(std::move(identity)) {}

  // Empty for an accessory that is not on USB.
  String getUsbSerialNumber() {
    return FrameworkText(ReadFor(identity_, "IUsbInformation.getUsbSerialNumber", [](const Accessory& a) {
      // A non-empty usbPath is what marks an accessory as on USB here. The serial number is shown
      // only then.
      return a.usbPath.empty() ? std::string() : a.serialNumber;
    }));
  }

 private:
  const std::string identity_;
};

// Each getter reads the whole icon record and keeps one flag, so each call is its own journaled
// read.
class FeatureOrvia final : public Base<Core<FeatureOrvia, Mirror<cc::IFeatureOrvia, ids::kIFeatureOrvia>>>, Counted {
 public:
  explicit FeatureOrvia(std::string identity) : identity_(std::move(identity)) {}

  bool isIconOrvia() { return Icon("IFeatureOrvia.isIconOrvia").orvia; }
  bool isIconMic() { return Icon("IFeatureOrvia.isIconMic").mic; }
  bool isIconOrviaMic() { return Icon("IFeatureOrvia.isIconOrviaMic").orviaMic; }

 private:
  connectivity_stub::OrviaIcon Icon(std::string_view method) { return FieldFor(identity_, method, &Accessory::icon); }

  const std::string identity_;
};

class ConfigurationEntry final
    : public Base<Core<ConfigurationEntry, Mirror<cc::IConfigurationEntry, ids::kIConfigurationEntry>>>,
      Counted {
 public:
  explicit ConfigurationEntry(std::string identity) : identity_(std::move(identity)) {}

  BasePtr<cc::IFeatureOrvia> getFeatureOrvia() {
    // Known journals the call and raises for a gone accessory before any feature object is made.
    Known(identity_, "IConfigurationEntry.getFeatureOrvia");
    auto feature = As<cc::IFeatureOrvia>(MakeImplementation<FeatureOrvia>(identity_));
    if (!Service::Get().Strict()) return feature;
    // Only the strict forms wrap the feature in NoisyFeatureOrvia. Otherwise the plain object is
    // answered.
    return NoisyFeatureOrvia(std::move(feature), identity_);
  }

 private:
  const std::string identity_;
};

// M: the mirror of IAccessory, IAccessory2 or IAccessory3.
template <class M>
class AccessoryObject final : public Base<Core<AccessoryObject<M>, M>>, public OwnAccessory, Counted {
 public:
  // Track records this object's face under OwnKind::kAccessory. The identity handed to
  // OwnAccessory is what identity() answers in every method below.
  explicit AccessoryObject(std::string identity) : OwnAccessory(std::move(identity)) {
    Track(detail::FaceOf(*this), OwnKind::kAccessory);
  }

  String getName() { return FrameworkText(Get("IAccessory.getName", &Accessory::name)); }
  String getIdentity() { return FrameworkText(Get("IAccessory.getIdentity", &Accessory::identity)); }
  cc::AccessoryCategory getCategory() { return EnumOf<cc::AccessoryCategory>(Get("IAccessory.getCategory", &Accessory::category)); }
  cc::CapabilityArray getCapabilities() { return Capabilities(Get("IAccessory.getCapabilities", &Accessory::capabilities)); }
  cc::Protocol getProtocol() { return EnumOf<cc::Protocol>(Get("IAccessory.getProtocol", &Accessory::protocol)); }
  cc::AccessoryArray getAliases() {
    // Only checks that the accessory is still known. The answer is always an empty array, and
    // nothing is read from the record.
    Check("IAccessory.getAliases");
    return {};
  }
  String getSerialNumber() { return FrameworkText(Get("IAccessory.getSerialNumber", &Accessory::serialNumber)); }
  String getFirmwareVersion() { return FrameworkText(Get("IAccessory.getFirmwareVersion", &Accessory::firmwareVersion)); }
  int32_t getVendorId() { return Get("IAccessory.getVendorId", &Accessory::vendorId); }
  int32_t getProductId() { return Get("IAccessory.getProductId", &Accessory::productId); }
  String getSkuId() { return FrameworkText(Get("IAccessory.getSkuId", &Accessory::skuId)); }
  int32_t getBatteryLevelInPercent() { return Get("IAccessory.getBatteryLevelInPercent", &Accessory::batteryLevel); }
  // Null for an accessory without a Bluetooth address (USB ones).
  BasePtr<cc::IBluetoothInformation> getBluetoothInformation() {
    // An empty macAddress means no Bluetooth address. Null is then answered, but only after the
    // call has been journaled.
    const auto address = Get("IAccessory.getBluetoothInformation", &Accessory::macAddress);
    if (!address) return nullptr;
    auto information = As<cc::IBluetoothInformation>(MakeImplementation<BluetoothInformation>(identity(), *address));
    if (!Service::Get().Strict()) return information;
    return NoisyBluetoothInformation(std::move(information), identity());
  }
  // Null for an accessory that is not on USB, except in the strict forms: there it is an
  // object whose serial number is empty.
  BasePtr<cc::IUsbInformation> getUsbInformation() {
    // Reads only whether usbPath is set. In the strict forms an object is made even for a non-USB
    // accessory, and its getUsbSerialNumber then answers empty.
    if (!ReadFor(identity(), "IAccessory.getUsbInformation", [](const Accessory& a) { return !a.usbPath.empty(); }) &&
        !Service::Get().Strict()) {
      return nullptr;
    }
    return As<cc::IUsbInformation>(MakeImplementation<UsbInformation>(identity()));
  }
  bool isConnected() { return Get("IAccessory.isConnected", &Accessory::connected); }
  bool isAssociated() { return Get("IAccessory.isAssociated", &Accessory::associated); }
  cc::CapabilityArray getCapabilitiesConnected() {
    // Both the flag and the list come from one read, so they always agree. A disconnected
    // accessory gives an empty array even if it has capabilities.
    return Capabilities(ReadFor(identity(), "IAccessory.getCapabilitiesConnected", [](const Accessory& a) {
      return a.connected ? a.capabilities : std::vector<std::string>{};
    }));
  }
  cc::RealTimeInstant getLastConnectedDate() { return InstantOf(Get("IAccessory.getLastConnectedDate", &Accessory::lastConnected)); }
  cc::RealTimeInstant getLastDisconnectedDate() {
    return InstantOf(Get("IAccessory.getLastDisconnectedDate", &Accessory::lastDisconnected));
  }
  cc::RealTimeInstant getLastAssociationDate() {
    return InstantOf(Get("IAccessory.getLastAssociationDate", &Accessory::lastAssociation));
  }
  String getAvailableFirmwareVersion() {
    return FrameworkText(Get("IAccessory2.getAvailableFirmwareVersion", &Accessory::availableFirmwareVersion));
  }
  BasePtr<cc::IConfigurationEntry> getConfiguration() {
    Check("IAccessory3.getConfiguration");
    return As<cc::IConfigurationEntry>(MakeImplementation<ConfigurationEntry>(identity()));
  }

 private:
  // FieldFor bound to this object's identity.
  template <class T>
  T Get(std::string_view method, T Accessory::*field) {
    return FieldFor(identity(), method, field);
  }
  // Known bound to this object's identity.
  void Check(std::string_view method) { Known(identity(), method); }
};

template <class M>
BasePtr<cc::IAccessory> Made(const std::string& identity) {
  return As<cc::IAccessory>(MakeImplementation<AccessoryObject<M>>(identity));
}

}  // namespace

// interfaceLevel picks the mirror. With 3 or more (for example 5) it is IAccessory3, with 2 it is
// IAccessory2, and with anything else, including 0 or a negative value, it is the base mirror.
// When Peek answers no value, value_or(1) falls back to the base mirror.
BasePtr<cc::IAccessory> MakeAccessory(const std::string& identity) {
  const int level = Service::Get().Peek(identity, [](const Accessory& a) { return a.interfaceLevel; }).value_or(1);
  BasePtr<cc::IAccessory> accessory = level >= 3   ? Made<mirror::Accessory3>(identity)
                                      : level == 2 ? Made<mirror::Accessory2>(identity)
                                                   : Made<mirror::Accessory>(identity);
  // The object is wrapped by MisbehavingAccessory in the strict forms, or when the service has
  // IAccessory misbehaviour set for this identity. Otherwise it is answered as made.
  if (!Service::Get().Strict() && !Service::Get().Misbehaving("IAccessory", identity)) return accessory;
  return MisbehavingAccessory(std::move(accessory), identity, level);
}

void* NewAccessoryFace(const std::string& identity) { return MakeAccessory(identity).Detach(); }

}  // namespace connectivity_sim
