// The service in its strict forms: the answers a conforming service may give besides the
// convenient ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace service_test {
namespace {

namespace slots = cc::abi::slots;

class StrictFormsTest : public ServiceTest {
 protected:
  // Strict mode is switched on before the base SetUp installs the service, and switched off only
  // after the base TearDown has run its checks and reinstalled. Later tests therefore start in the
  // default mode.
  void SetUp() override {
    stub::SetStrict(true);
    ServiceTest::SetUp();
  }
  void TearDown() override {
    ServiceTest::TearDown();
    stub::SetStrict(false);
  }
};

// The value word of a one-word method, through its slot.
template <class I, class Decl>
uintptr_t Word(const BasePtr<I>& object, const Decl& decl) {
  // The slot is called directly, with the object pointer as self, so the raw word is returned with
  // all of its bits, including those outside the result's type.
  auto* self = static_cast<void*>(object.get());
  const ozmi::abi::AbiResult r = ozmi::abi::SlotOf(self, decl)(self);
  // A non-null error only records a failure; the value word is still returned.
  EXPECT_EQ(r.error, nullptr);
  return r.value;
}

TEST_F(StrictFormsTest, OneWordAnswersCarryNoiseOnlyInTheBitsThatDoNotCount) {
  struct Row {
    const char* what;
    std::function<uintptr_t(const Ctl&)> word;
    // The mask of the bits that carry the answer; the other bits are free for noise.
    uintptr_t counted;  // the bits that count
    uintptr_t expected;
  };
  // Masks for a bool (lowest bit), a 32-bit integer and a 48-bit address.
  constexpr uintptr_t kBool = 1;
  constexpr uintptr_t kInt32 = 0xFFFFFFFFu;
  constexpr uintptr_t kMac = 0xFFFFFFFFFFFFu;
  const Row rows[] = {
      {"rc isConnected", [](const Ctl& c) { return Word(Find(c, "rc-0001"), slots::accessory::kIsConnected); }, kBool, 1},
      {"gp isConnected", [](const Ctl& c) { return Word(Find(c, "gp-0002"), slots::accessory::kIsConnected); }, kBool, 0},
      {"gp isAssociated", [](const Ctl& c) { return Word(Find(c, "gp-0002"), slots::accessory::kIsAssociated); }, kBool, 0},
      {"rc vendor", [](const Ctl& c) { return Word(Find(c, "rc-0001"), slots::accessory::kGetVendorId); }, kInt32, 4660},
      {"odd vendor", [](const Ctl& c) { return Word(Find(c, "odd-0007"), slots::accessory::kGetVendorId); }, kInt32,
       0xFFFFFFFFu},
      {"gp battery", [](const Ctl& c) { return Word(Find(c, "gp-0002"), slots::accessory::kGetBatteryLevelInPercent); },
       kInt32, 54},
      {"rc address",
       [](const Ctl& c) {
         return Word(Find(c, "rc-0001")->getBluetoothInformation(), slots::bluetooth_information::kGetMacAddress);
       },
       kMac, 0x5F4E3D2C1B0Au},
      {"rc orvia icon",
       [](const Ctl& c) {
         auto feature = Find(c, "rc-0001").TryQueryInterface<cc::IAccessory3>()->getConfiguration()->getFeatureOrvia();
         return Word(feature, slots::feature_orvia::kIsIconOrvia);
       },
       kBool, 1},
      {"rc orvia mic",
       [](const Ctl& c) {
         auto feature = Find(c, "rc-0001").TryQueryInterface<cc::IAccessory3>()->getConfiguration()->getFeatureOrvia();
         return Word(feature, slots::feature_orvia::kIsIconMic);
       },
       kBool, 0},
  };
  auto c = Controller();
  for (const Row& row : rows) {
    const uintptr_t word = row.word(c);
    // The counted bits must hold the answer. For "gp isConnected", word & 1 must be 0.
    EXPECT_EQ(word & row.counted, row.expected) << row.what;
    // At least one bit outside the mask must be set, so a word with clean unused bits fails here:
    // the strict service must put noise there.
    EXPECT_NE(word & ~row.counted, 0u) << row.what;
  }
}

// The caller owns the answer and still its own reference: the fixture finds nothing left.
TEST_F(StrictFormsTest, AFlagsTwoQueryAnswersWithANewReference) {
  auto c = Controller();
  BasePtr<cc::IAccessory> accessory = Find(c, "rc-0001");
  // MOVE_REFERENCE asks for the answer to carry a reference that now belongs to the caller.
  const ozmi::abi::AbiResult r =
      accessory->tryQueryInterface(cc::IAccessory3::kId.name, cc::IAccessory3::kId.hash, ozmi::abi::MOVE_REFERENCE);
  ASSERT_EQ(r.error, nullptr);
  ASSERT_NE(r.value, 0u);
  // The two low bits are clear, so the value can be used directly as the object pointer.
  EXPECT_EQ(r.value & 3, 0u);
  // Adopt takes over the moved reference without adding one. Dropping accessory3 then gives back
  // exactly what the query handed out.
  auto accessory3 = BasePtr<cc::IAccessory3>::Adopt(reinterpret_cast<cc::IAccessory3*>(r.value));
  EXPECT_EQ(Text(accessory3->getIdentity()), "rc-0001");
}

TEST_F(StrictFormsTest, ASetterReturnsAnotherBuilder) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController()->makeSettingsBuilder();
  auto autopair = c->getAutoPairController()->makeSettingsBuilder();
  auto visibility = c->getVisibilityController()->makeVisibilitySettingsBuilder();
  auto response = c->getAssociationController()->getBluetoothPairingController()->makeResponseBuilder();
  // Each setter must return an object other than the builder it was called on; only the raw
  // pointers are compared.
  EXPECT_NE(discovery->duration(Seconds(5)).get(), discovery.get());
  EXPECT_NE(autopair->addProtocol(cc::Protocol::ANY).get(), autopair.get());
  EXPECT_NE(visibility->discoverable(true).get(), visibility.get());
  EXPECT_NE(response->accept(true).get(), response.get());
}

// The builder a setter was called on keeps its settings: a discovery built from it stops at
// once (zero duration); one built from the builder returned runs.
TEST_F(StrictFormsTest, TheBuilderASetterWasCalledOnIsLeftAsItWas) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController();
  auto listener = MakeImplementation<DiscoveryRecorder>();
  auto first = discovery->makeSettingsBuilder();
  // second is the builder the setter returned, with 30 seconds; first keeps its original settings.
  auto second = first->duration(Seconds(30));
  // Built from first, whose duration is zero, the discovery stops within start.
  discovery->start(first->build(), View<cc::IDiscoveryListener>(listener));
  EXPECT_EQ(Delivered(), (Lines{"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)",
                                "discoveryStopped"}));
  discovery->start(second->build(), View<cc::IDiscoveryListener>(listener));
  // Built from second, the discovery is still running once start returns; it is stopped at once.
  EXPECT_TRUE(stub::DiscoveryRunning());
  discovery->stop();
  gLog.Take();
}

TEST_F(StrictFormsTest, ADiscoveryThatFindsNothingReportsAnEmptyBatch) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController();
  auto listener = MakeImplementation<DiscoveryRecorder>();
  // The HEALTH filter matches none of the accessories, so the single batch is empty and is logged
  // as "discovered()".
  discovery->start(discovery->makeSettingsBuilder()->addAccessoryCategory(cc::AccessoryCategory::HEALTH)->build(),
                   View<cc::IDiscoveryListener>(listener));
  EXPECT_EQ(Delivered(), (Lines{"discoveryStarted", "discovered()", "discoveryStopped"}));
}

// Never null but as an abnormal answer.
TEST_F(StrictFormsTest, UsbInformationIsAnObjectForEveryAccessory) {
  auto c = Controller();
  for (const char* identity : {"kb-0004", "rc-0001"}) {
    // The raw slot answer carries a reference, which Adopt takes over and releases when
    // information goes away.
    const auto information = BasePtr<ozmi::IStandard>::Adopt(
        reinterpret_cast<ozmi::IStandard*>(Word(Find(c, identity), slots::accessory::kGetUsbInformation)));
    EXPECT_NE(information.get(), nullptr) << identity;
  }
  // The next answer is set to be abnormal, with a null result, which shows as a zero word.
  stub::AnswerAbnormally({"IAccessory.getUsbInformation", stub::Abnormal::kNullResult, 1, ""});
  EXPECT_EQ(Word(Find(c, "kb-0004"), slots::accessory::kGetUsbInformation), 0u);
}

TEST_F(StrictFormsTest, AnUpdateIsReportedToTheListenersOfTheControllerThatStartedIt) {
  auto c = Controller();
  auto remote = c->getRemoteControlController();
  auto first = remote->getRemoteDfuController(Find(c, "rc-0001"));
  // Two controllers for the same accessory, each with its own listener.
  auto second = remote->getRemoteDfuController(Find(c, "rc-0001"));
  auto firstListener = MakeImplementation<DfuRecorder>("first");
  auto secondListener = MakeImplementation<DfuRecorder>("second");
  auto s1 = first->addListener(View<cc::IRemoteDfuListener>(firstListener));
  auto s2 = second->addListener(View<cc::IRemoteDfuListener>(secondListener));
  // Only second is started, so only second's listener may be told of the update.
  second->start();
  EXPECT_EQ(Delivered(), Lines{"dfuStarted(second)"});
  // Two seconds on the test clock bring the progress notification, again only to second.
  Advance(2s);
  EXPECT_EQ(gLog.Take(), Lines{"dfuUpdated(second)"});
  s1->unsubscribe();
  s2->unsubscribe();
}

}  // namespace
}  // namespace service_test
