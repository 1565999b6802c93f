// A service-side object built on the implementation core answers the bindings through its
// table: value words, result objects, arguments, errors in place of exceptions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../ozmi/stub_fixture.h"
#include "service_recorders.h"

namespace {

// This object has a single fixed MAC address, which the test compares byte for byte after fetching
// it through the accessory.
class BluetoothInformation : public Base<Core<BluetoothInformation, cc::IBluetoothInformation>> {
 public:
  cc::MacAddress getMacAddress() { return {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}; }
};

// The implementation is built on IAccessory2. The test expects a query for IAccessory2 to succeed
// and one for IAccessory3 to come back empty.
class Accessory : public Base<Core<Accessory, cc::IAccessory2>> {
 public:
  // The test sets this through its impl pointer after the normal calls, to make getName throw from
  // then on.
  bool failName = false;

  String getName() {
    // A Busy exception thrown here must reach the caller through the binding as the same Busy
    // type, with the error type names prefixed to the message.
    if (failName) throw cc::_ozmi_::Busy<void>("name busy");
    return "Living Room Remote";
  }
  String getIdentity() { return "rc-0001"; }
  cc::AccessoryCategory getCategory() { return cc::AccessoryCategory::REMOTE_CONTROLLER; }
  cc::CapabilityArray getCapabilities() {
    cc::CapabilityArray all;
    // The order is kept through the binding: the test expects index 0 to be KEYBOARD and index 1
    // to be RINGABLE.
    const cc::Capability two[] = {cc::Capability::KEYBOARD, cc::Capability::RINGABLE};
    all.insert(all.end(), std::begin(two), std::end(two));
    return all;
  }
  cc::Protocol getProtocol() { return cc::Protocol::BLUETOOTH; }
  cc::AccessoryArray getAliases() { return {}; }
  String getSerialNumber() { return "RC0001SN9876"; }
  String getFirmwareVersion() { return "1.2.3"; }
  // A negative value checks that a signed 32-bit answer comes back as -2, not as a large unsigned
  // number.
  int32_t getVendorId() { return -2; }
  int32_t getProductId() { return 77; }
  String getSkuId() { return ""; }
  int32_t getBatteryLevelInPercent() { return 87; }
  BasePtr<cc::IBluetoothInformation> getBluetoothInformation() {
    return BasePtr<cc::IBluetoothInformation>(MakeImplementation<BluetoothInformation>());
  }
  BasePtr<cc::IUsbInformation> getUsbInformation() { throw std::runtime_error("no usb"); }
  bool isConnected() { return true; }
  bool isAssociated() { return false; }
  cc::CapabilityArray getCapabilitiesConnected() { return {}; }
  // Seconds and nanoseconds are returned separately. 5 ns and 999999999 ns, the largest
  // whole-second remainder, must arrive unchanged.
  cc::RealTimeInstant getLastConnectedDate() { return {{1700000000, 5}}; }
  cc::RealTimeInstant getLastDisconnectedDate() { return {{-1, 0}}; }
  cc::RealTimeInstant getLastAssociationDate() { return {{0, 999999999}}; }
  String getAvailableFirmwareVersion() { return "1.3.0"; }
};

using ServiceCoreTest = StubTest;

TEST_F(ServiceCoreTest, AnAccessoryAnswersTheBindingsThroughItsTable) {
  // The impl pointer is kept so that failName can be changed later. All calls go through the
  // IAccessory binding view below.
  const auto impl = MakeImplementation<Accessory>();
  const BasePtr<cc::IAccessory> accessory(impl);

  EXPECT_EQ(accessory->getName().str(), "Living Room Remote");
  EXPECT_EQ(accessory->getIdentity().str(), "rc-0001");
  EXPECT_EQ(accessory->getCategory(), cc::AccessoryCategory::REMOTE_CONTROLLER);
  const cc::CapabilityArray capabilities = accessory->getCapabilities();
  ASSERT_EQ(capabilities.size(), 2u);
  EXPECT_EQ(capabilities[0].value.str(), "KEYBOARD");
  EXPECT_EQ(capabilities[1].value.str(), "RINGABLE");
  EXPECT_EQ(accessory->getProtocol().value.str(), "BLUETOOTH");
  EXPECT_EQ(accessory->getVendorId(), -2);
  EXPECT_EQ(accessory->getBatteryLevelInPercent(), 87);
  EXPECT_TRUE(accessory->isConnected());
  EXPECT_FALSE(accessory->isAssociated());
  EXPECT_EQ(accessory->getLastConnectedDate().time.seconds, 1700000000);
  EXPECT_EQ(accessory->getLastConnectedDate().time.nanoseconds, 5);
  EXPECT_EQ(accessory->getLastAssociationDate().time.nanoseconds, 999999999);
  const auto bluetooth = accessory->getBluetoothInformation();
  ASSERT_TRUE(bluetooth);
  EXPECT_EQ(bluetooth->getMacAddress(), (cc::MacAddress{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}));

  // TryQueryInterface returns an empty pointer for an interface the object lacks, which is why
  // IAccessory3 tests false.
  const auto second = accessory.TryQueryInterface<cc::IAccessory2>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getAvailableFirmwareVersion().str(), "1.3.0");
  EXPECT_FALSE(accessory.TryQueryInterface<cc::IAccessory3>());

  // This is set only after the normal calls have passed, so the earlier getName still returned the
  // name.
  impl->failName = true;
  try {
    accessory->getName();
    // This line is reached only if getName returned instead of throwing.
    ADD_FAILURE() << "no exception";
  } catch (const cc::_ozmi_::Busy<void>& e) {
    // The message lists the thrown type and its base error type, comma-separated in brackets, then
    // a colon and the message text.
    EXPECT_STREQ(e.what(),
                 "[com.tarsil.vantor.connectivity_controller.Busy,"
                 "com.tarsil.vantor.connectivity_controller.ConnectivityError]: name busy");
  }
}

}  // namespace
