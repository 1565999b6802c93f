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

// One call of an accessory's own method: journaled, then the record as it is now.
Accessory ReadFor(const std::string& identity, std::string_view method) {
  Service& service = Service::Get();
  service.Enter(method, "", identity, true);
  return service.Read(identity);
}

cc::CapabilityArray Capabilities(const std::vector<std::string>& names) {
  std::vector<cc::Capability> values;
  for (const std::string& n : names) values.push_back(EnumOf<cc::Capability>(n));
  cc::CapabilityArray array;
  array.insert(array.cend(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  return array;
}

cc::RealTimeInstant InstantOf(const Instant& i) { return cc::RealTimeInstant{cc::RawTimeValue{i.seconds, i.nanoseconds}}; }

class BluetoothInformation final
    : public Base<Core<BluetoothInformation, Mirror<cc::IBluetoothInformation, ids::kIBluetoothInformation>>>,
      Counted {
 public:
  BluetoothInformation(std::string identity, const std::array<uint8_t, 6>& address)
      : identity_(std::move(identity)), address_(address) {}

  cc::MacAddress getMacAddress() {
    Service::Get().Enter("IBluetoothInformation.getMacAddress", "", identity_, true);
    cc::MacAddress m{};
    std::copy(address_.begin(), address_.end(), m.bytes);
    return m;
  }

 private:
  const std::string identity_;
  const std::array<uint8_t, 6> address_;
};

class UsbInformation final
    : public Base<Core<UsbInformation, Mirror<cc::IUsbInformation, ids::kIUsbInformation>>>,
      Counted {
 public:
  explicit UsbInformation(std::string identity) : identity_(std::move(identity)) {}

  String getUsbSerialNumber() { return FrameworkText(ReadFor(identity_, "IUsbInformation.getUsbSerialNumber").serialNumber); }

 private:
  const std::string identity_;
};

class FeatureOrvia final : public Base<Core<FeatureOrvia, Mirror<cc::IFeatureOrvia, ids::kIFeatureOrvia>>>, Counted {
 public:
  explicit FeatureOrvia(std::string identity) : identity_(std::move(identity)) {}

  bool isIconOrvia() { return ReadFor(identity_, "IFeatureOrvia.isIconOrvia").icon.orvia; }
  bool isIconMic() { return ReadFor(identity_, "IFeatureOrvia.isIconMic").icon.mic; }
  bool isIconOrviaMic() { return ReadFor(identity_, "IFeatureOrvia.isIconOrviaMic").icon.orviaMic; }

 private:
  const std::string identity_;
};

class ConfigurationEntry final
    : public Base<Core<ConfigurationEntry, Mirror<cc::IConfigurationEntry, ids::kIConfigurationEntry>>>,
      Counted {
 public:
  explicit ConfigurationEntry(std::string identity) : identity_(std::move(identity)) {}

  BasePtr<cc::IFeatureOrvia> getFeatureOrvia() {
    ReadFor(identity_, "IConfigurationEntry.getFeatureOrvia");
    return As<cc::IFeatureOrvia>(MakeImplementation<FeatureOrvia>(identity_));
  }

 private:
  const std::string identity_;
};

// M: the mirror of IAccessory, IAccessory2 or IAccessory3.
template <class M>
class AccessoryObject final : public Base<Core<AccessoryObject<M>, M>>, public OwnAccessory, Counted {
 public:
  explicit AccessoryObject(std::string identity) : OwnAccessory(std::move(identity)) {
    Track(detail::FaceOf(*this), OwnKind::kAccessory);
  }

  String getName() { return FrameworkText(Get("IAccessory.getName").name); }
  String getIdentity() { return FrameworkText(Get("IAccessory.getIdentity").identity); }
  cc::AccessoryCategory getCategory() { return EnumOf<cc::AccessoryCategory>(Get("IAccessory.getCategory").category); }
  cc::CapabilityArray getCapabilities() { return Capabilities(Get("IAccessory.getCapabilities").capabilities); }
  cc::Protocol getProtocol() { return EnumOf<cc::Protocol>(Get("IAccessory.getProtocol").protocol); }
  cc::AccessoryArray getAliases() {
    Get("IAccessory.getAliases");
    return {};
  }
  String getSerialNumber() { return FrameworkText(Get("IAccessory.getSerialNumber").serialNumber); }
  String getFirmwareVersion() { return FrameworkText(Get("IAccessory.getFirmwareVersion").firmwareVersion); }
  int32_t getVendorId() { return Get("IAccessory.getVendorId").vendorId; }
  int32_t getProductId() { return Get("IAccessory.getProductId").productId; }
  String getSkuId() { return FrameworkText(Get("IAccessory.getSkuId").skuId); }
  int32_t getBatteryLevelInPercent() { return Get("IAccessory.getBatteryLevelInPercent").batteryLevel; }
  // Null for an accessory without a Bluetooth address (USB ones).
  BasePtr<cc::IBluetoothInformation> getBluetoothInformation() {
    const Accessory a = Get("IAccessory.getBluetoothInformation");
    if (!a.macAddress) return nullptr;
    return As<cc::IBluetoothInformation>(MakeImplementation<BluetoothInformation>(identity(), *a.macAddress));
  }
  // Null for an accessory that is not on USB.
  BasePtr<cc::IUsbInformation> getUsbInformation() {
    if (Get("IAccessory.getUsbInformation").usbPath.empty()) return nullptr;
    return As<cc::IUsbInformation>(MakeImplementation<UsbInformation>(identity()));
  }
  bool isConnected() { return Get("IAccessory.isConnected").connected; }
  bool isAssociated() { return Get("IAccessory.isAssociated").associated; }
  cc::CapabilityArray getCapabilitiesConnected() {
    const Accessory a = Get("IAccessory.getCapabilitiesConnected");
    return Capabilities(a.connected ? a.capabilities : std::vector<std::string>{});
  }
  cc::RealTimeInstant getLastConnectedDate() { return InstantOf(Get("IAccessory.getLastConnectedDate").lastConnected); }
  cc::RealTimeInstant getLastDisconnectedDate() {
    return InstantOf(Get("IAccessory.getLastDisconnectedDate").lastDisconnected);
  }
  cc::RealTimeInstant getLastAssociationDate() {
    return InstantOf(Get("IAccessory.getLastAssociationDate").lastAssociation);
  }
  String getAvailableFirmwareVersion() {
    return FrameworkText(Get("IAccessory2.getAvailableFirmwareVersion").availableFirmwareVersion);
  }
  BasePtr<cc::IConfigurationEntry> getConfiguration() {
    Get("IAccessory3.getConfiguration");
    return As<cc::IConfigurationEntry>(MakeImplementation<ConfigurationEntry>(identity()));
  }

 private:
  Accessory Get(std::string_view method) { return ReadFor(identity(), method); }
};

template <class M>
BasePtr<cc::IAccessory> Made(const std::string& identity) {
  return As<cc::IAccessory>(MakeImplementation<AccessoryObject<M>>(identity));
}

}  // namespace

BasePtr<cc::IAccessory> MakeAccessory(const std::string& identity) {
  const std::optional<Accessory> record = Service::Get().Find(identity);
  const int level = record ? record->interfaceLevel : 1;
  BasePtr<cc::IAccessory> accessory = level >= 3   ? Made<mirror::Accessory3>(identity)
                                      : level == 2 ? Made<mirror::Accessory2>(identity)
                                                   : Made<mirror::Accessory>(identity);
  if (!Service::Get().Misbehaving("IAccessory", identity)) return accessory;
  return MisbehavingAccessory(std::move(accessory), identity, level);
}

void* NewAccessoryFace(const std::string& identity) { return MakeAccessory(identity).Detach(); }

}  // namespace connectivity_sim
