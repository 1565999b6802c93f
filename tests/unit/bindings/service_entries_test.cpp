// Service-side objects built on the implementation cores, entered the way a caller enters
// them: each entry (numbered as the interface tables give them) reaches its member with the
// caller's arguments and hands back the member's answer in its form; a member that throws
// leaves an error object, a zero value word and the caller's result object as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "../ozmi/stub_fixture.h"
#include "ozmi_stub/control.h"
#include "service_recorders.h"

namespace {

using namespace recorders;
using ozmi::abi::AbiError;
using ozmi::abi::AbiResult;

// This is the text ErrorText must produce for the error each recorder raises while gFail is set.
// The failing cases compare against it exactly or as a prefix.
const std::string kFail =
    "error com.tarsil.vantor.connectivity_controller.Fail,"
    "com.tarsil.vantor.connectivity_controller.ConnectivityError: refused";

// Enter fetches slot `entry` from the face's table as a function of type Fn and calls it with the
// face as the first argument. Fn must match the entry's real signature.
template <class Fn, class... A>
auto Enter(void* face, size_t entry, A... args) {
  return ozmi::abi::SlotOf<Fn>(face, entry)(face, args...);
}

std::string ErrorText(AbiError error) {
  // Adopt takes over the error's reference, so it is released when this function returns, after
  // its type names and message have been read. A missing part shows as "?".
  const auto owned = BasePtr<ozmi::IError>::Adopt(static_cast<ozmi::IError*>(error));
  return "error " + ozmi_stub::ErrorTypes(error).value_or("?") + ": " +
         ozmi_stub::ErrorMessage(error).value_or("?");
}

using Call = std::function<std::string(void* face, size_t entry)>;

// An entry that answers in the value word: "R" for the recorders' result object (whose
// reference is given back here), otherwise the word in hexadecimal.
template <class... A>
Call Value(A... args) {
  // The lambda copies the arguments, so each case can be run again in the failing pass.
  return [=](void* face, size_t entry) -> std::string {
    const AbiResult r = Enter<AbiResult(void*, A...)>(face, entry, args...);
    // 24 bytes holds "0x", up to 16 hex digits and the terminator.
    char word[24];
    std::snprintf(word, sizeof word, "0x%llx", static_cast<unsigned long long>(r.value));
    // On error, the value word is reported only if it is nonzero. A failing entry that leaves the
    // word at zero therefore yields exactly kFail.
    if (r.error != nullptr)
      return ErrorText(r.error) + (r.value != 0 ? " with " + std::string(word) : "");
    // Any word other than gResult's face is printed in hex: true gives "0x1", and an int32_t of -7
    // gives "0xfffffff9", with the upper half of the word zero.
    if (r.value != reinterpret_cast<uintptr_t>(gResult.face())) return word;
    // The returned result object carries a reference for the caller. Releasing it through slot 1
    // brings gResult's held count back to zero, which TearDown checks.
    ozmi::abi::SlotOf<ozmi::abi::slot::Release>(gResult.face(), 1)(gResult.face());
    return "R";
  };
}

template <class T>
T Untouched() {
  // Enumerations and strings get the marker "untouched", an instant gets {-5, -5}, and anything
  // else is default-built. A failing entry is then expected to leave something other than the
  // normal answer.
  if constexpr (cc::Enumeration<T> || std::is_same_v<T, String>) {
    return T("untouched");
  } else if constexpr (std::is_same_v<T, cc::RealTimeInstant>) {
    return {{-5, -5}};
  } else {
    return T();
  }
}

// An entry that fills the caller's result object, which holds a marker before the call.
template <class T, class... A>
Call Object(A... args) {
  return [=](void* face, size_t entry) {
    T out = Untouched<T>();
    // The caller's result object is passed by address right after the face, ahead of the other
    // arguments.
    const AbiError error = Enter<AbiError(void*, T*, A...)>(face, entry, &out, args...);
    // On error, the shown object follows " / ", so the failing pass can check what the entry left
    // in it.
    return error != nullptr ? ErrorText(error) + " / " + Show(out) : Show(out);
  };
}

// Done covers entries that return only an error, with no value word and no result object.
template <class... A>
Call Done(A... args) {
  return [=](void* face, size_t entry) {
    const AbiError error = Enter<AbiError(void*, A...)>(face, entry, args...);
    return error != nullptr ? ErrorText(error) : std::string("done");
  };
}

class ServiceEntriesTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    gLog.clear();
    gFail = false;
  }
  void TearDown() override {
    // gFail is reset before the base teardown, so no teardown work sees recorders still failing.
    gFail = false;
    StubTest::TearDown();
    // Every reference that an entry took on a fake object or handed back through gResult must have
    // been released by the end of each test.
    for (const FakeServiceObject* fake : {&gResult, &accessory, &listener, &settings})
      EXPECT_EQ(fake->held(), 0) << fake->label;
  }

  // The labels A, L and S are how the recorders show these objects in the recorded calls.
  FakeServiceObject accessory{"A"};
  FakeServiceObject listener{"L"};
  FakeServiceObject settings{"S"};
};

template <class Impl>
void* FaceOf(const BasePtr<Impl>& object) {
  // The IStandard view's pointer is the face whose table the entries are fetched from.
  return View<ozmi::IStandard>(object).get();
}

TEST_F(ServiceEntriesTest, EachEntryReachesItsMemberAndAnswersInItsForm) {
  // There is one recorder per interface. Each recorder logs the member reached with its arguments
  // into gLog.
  const auto manager = MakeImplementation<ManagerRec>();
  const auto controller = MakeImplementation<ControllerRec>();
  const auto monitor = MakeImplementation<MonitorRec>();
  const auto subscription = MakeImplementation<SubscriptionRec>();
  const auto discovery = MakeImplementation<DiscoveryRec>();
  const auto discoveryBuilder = MakeImplementation<DiscoveryBuilderRec>();
  const auto visibility = MakeImplementation<VisibilityRec>();
  const auto visibilityBuilder = MakeImplementation<VisibilityBuilderRec>();
  const auto visibilityState = MakeImplementation<VisibilityStateRec>();
  const auto autoPair = MakeImplementation<AutoPairRec>();
  const auto autoPairBuilder = MakeImplementation<AutoPairBuilderRec>();
  const auto association = MakeImplementation<AssociationRec>();
  const auto pairing = MakeImplementation<PairingRec>();
  const auto connection = MakeImplementation<ConnectionRec>();
  const auto remote = MakeImplementation<RemoteRec>();
  const auto connectionInfo = MakeImplementation<ConnectionInfoRec>();
  const auto anAccessory = MakeImplementation<AccessoryRec>();
  const auto bluetooth = MakeImplementation<BluetoothInfoRec>();
  const auto usb = MakeImplementation<UsbInfoRec>();
  const auto configuration = MakeImplementation<ConfigurationRec>();
  const auto orvia = MakeImplementation<OrviaRec>();
  const auto request = MakeImplementation<RequestRec>();
  const auto responseBuilder = MakeImplementation<ResponseBuilderRec>();
  const auto dfu = MakeImplementation<DfuRec>();

  void* const A = accessory.face();
  void* const L = listener.face();
  void* const S = settings.face();
  void* const none = nullptr;
  // The length is passed separately, so with 7 only "rc-0001" reaches the member, with 4 only
  // "rc-0", and with 0 an empty string.
  const char identity[] = "rc-0001 and what follows";  // passed without what follows
  const cc::Protocol usbProtocol = cc::Protocol::USB;
  const cc::Protocol* const usbArg = &usbProtocol;
  // This name matches no constant. It must pass through unchanged and be recorded as
  // addProtocol(Unknown).
  const cc::Protocol odd("Unknown");
  const cc::Protocol* const oddArg = &odd;
  const cc::AccessoryCategory toy = cc::AccessoryCategory::TOY;
  const cc::AccessoryCategory* const toyArg = &toy;
  const cc::BluetoothPairingVariant compare = cc::BluetoothPairingVariant::COMPARE;
  const cc::BluetoothPairingVariant* const compareArg = &compare;
  const cc::MacAddress mac{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
  const cc::MacAddress* const macArg = &mac;
  const cc::RealTimeDuration thirty{{30, 0}};
  const cc::RealTimeDuration odd30{{-30, 999999999}};
  // These are booleans as raw words. The expected records show that only the lowest bit counts: 2
  // is recorded as false and 3 as true.
  const uintptr_t yes = 1, no = 0, two = 2, three = 3;

  struct Case {
    void* face;
    size_t entry;
    Call call;
    std::string member;  // the recorded call
    std::string answer;
  };
  // Entry numbers start at 3 for every interface in this table. An "R" answer means the entry
  // returned gResult itself.
  const Case cases[] = {
      {FaceOf(manager), 3, Value(), "getConnectivityController()", "R"},
      {FaceOf(controller), 3, Value(), "getProjectionController()", "R"},
      {FaceOf(controller), 4, Value(), "makeDiscoveryController()", "R"},
      {FaceOf(controller), 5, Value(), "getProtocolController()", "R"},
      {FaceOf(controller), 6, Value(), "getAutoPairController()", "R"},
      {FaceOf(controller), 7, Value(), "getMonitor()", "R"},
      {FaceOf(controller), 8, Value(), "getConnectionController()", "R"},
      {FaceOf(controller), 9, Value(), "getVisibilityController()", "R"},
      {FaceOf(controller), 10, Value(), "getRemoteControlController()", "R"},
      {FaceOf(controller), 11, Value(), "getAssociationController()", "R"},
      {FaceOf(controller), 12, Value(), "makeAccessoryFilterBuilder()", "R"},
      {FaceOf(controller), 13, Object<cc::AccessoryArray>(none), "getConnectedAccessories(null)",
       "[R]"},
      {FaceOf(controller), 14, Object<cc::AccessoryArray>(S), "getAssociatedAccessories(S)", "[R]"},
      {FaceOf(controller), 15, Object<cc::AccessoryArray>(none), "getDiscoveredAccessories(null)",
       "[R]"},
      {FaceOf(controller), 16, Value(macArg), "getAccessoryByAddress(0A:1B:2C:3D:4E:5F)", "R"},
      {FaceOf(controller), 17, Value(identity, size_t{7}), "getAccessoryByIdentity(\"rc-0001\")",
       "R"},
      {FaceOf(controller), 17, Value(identity, size_t{0}), "getAccessoryByIdentity(\"\")", "R"},
      {FaceOf(controller), 18, Value(L), "addErrorListener(L)", "R"},
      {FaceOf(monitor), 3, Value(L), "addAccessoryInformationListener(L)", "R"},
      {FaceOf(monitor), 4, Value(L), "addConnectionStateListener(L)", "R"},
      {FaceOf(monitor), 5, Value(L), "addAssociationStateListener(L)", "R"},
      {FaceOf(monitor), 6, Value(L), "addCapabilityStateListener(L)", "R"},
      {FaceOf(monitor), 7, Value(L), "addCapabilitySupportedListener(L)", "R"},
      {FaceOf(monitor), 8, Value(L), "addConnectionListListener(L)", "R"},
      {FaceOf(subscription), 3, Done(), "unsubscribe()", "done"},
      {FaceOf(discovery), 3, Value(), "makeSettingsBuilder()", "R"},
      {FaceOf(discovery), 4, Done(S, L), "start(S, L)", "done"},
      {FaceOf(discovery), 5, Done(), "stop()", "done"},
      {FaceOf(discoveryBuilder), 3, Value(usbArg), "addProtocol(USB)", "R"},
      {FaceOf(discoveryBuilder), 4, Value(thirty), "duration(30s 0ns)", "R"},
      {FaceOf(discoveryBuilder), 5, Value(toyArg), "addAccessoryCategory(TOY)", "R"},
      {FaceOf(discoveryBuilder), 6, Value(), "build()", "R"},
      {FaceOf(visibility), 3, Value(), "makeVisibilitySettingsBuilder()", "R"},
      {FaceOf(visibility), 4, Value(L), "addStateListener(L)", "R"},
      {FaceOf(visibility), 5, Done(S), "start(S)", "done"},
      {FaceOf(visibility), 6, Done(), "stop()", "done"},
      {FaceOf(visibility), 7, Value(), "getState()", "R"},
      {FaceOf(visibilityBuilder), 3, Value(oddArg), "addProtocol(Unknown)", "R"},
      {FaceOf(visibilityBuilder), 4, Value(yes), "discoverable(true)", "R"},
      {FaceOf(visibilityBuilder), 4, Value(two), "discoverable(false)", "R"},
      {FaceOf(visibilityBuilder), 5, Value(three), "connectable(true)", "R"},
      {FaceOf(visibilityBuilder), 5, Value(no), "connectable(false)", "R"},
      {FaceOf(visibilityBuilder), 6, Value(odd30), "duration(-30s 999999999ns)", "R"},
      {FaceOf(visibilityBuilder), 7, Value(), "build()", "R"},
      {FaceOf(visibilityState), 3, Value(), "isConnectable()", "0x1"},
      {FaceOf(visibilityState), 4, Value(), "isDiscoverable()", "0x1"},
      {FaceOf(visibilityState), 5, Value(), "isStarted()", "0x1"},
      {FaceOf(autoPair), 3, Value(), "makeSettingsBuilder()", "R"},
      {FaceOf(autoPair), 4, Value(L), "addListener(L)", "R"},
      {FaceOf(autoPair), 5, Done(S), "start(S)", "done"},
      {FaceOf(autoPair), 6, Done(), "stop()", "done"},
      {FaceOf(autoPairBuilder), 3, Value(usbArg), "addProtocol(USB)", "R"},
      {FaceOf(autoPairBuilder), 4, Value(toyArg), "addAccessoryCategory(TOY)", "R"},
      {FaceOf(autoPairBuilder), 5, Value(thirty), "duration(30s 0ns)", "R"},
      {FaceOf(autoPairBuilder), 6, Value(), "build()", "R"},
      {FaceOf(association), 3, Value(), "getBluetoothPairingController()", "R"},
      {FaceOf(association), 4, Value(), "isAssociationInProgress()", "0x1"},
      {FaceOf(pairing), 3, Value(L), "addRequestListener(L)", "R"},
      {FaceOf(pairing), 4, Value(), "makeResponseBuilder()", "R"},
      {FaceOf(pairing), 5, Done(A, S), "sendResponse(A, S)", "done"},
      {FaceOf(pairing), 6, Done(A), "start(A)", "done"},
      {FaceOf(pairing), 7, Done(A), "stop(A)", "done"},
      {FaceOf(pairing), 8, Done(A), "unpair(A)", "done"},
      {FaceOf(connection), 3, Done(A), "connect(A)", "done"},
      {FaceOf(connection), 4, Done(A), "disconnect(A)", "done"},
      {FaceOf(connection), 5, Done(usbArg, int32_t{-3}), "setMaximumConnections(USB, -3)", "done"},
      {FaceOf(connection), 6, Value(usbArg), "getMaximumConnections(USB)", "0xfffffff9"},
      {FaceOf(remote), 3, Value(A), "getRemoteDfuController(A)", "R"},
      {FaceOf(connectionInfo), 3, Object<cc::DisconnectionReason>(), "getDisconnectionReason()",
       "Canned"},
      {FaceOf(anAccessory), 3, Object<String>(), "getName()", "\"text\""},
      {FaceOf(anAccessory), 4, Object<String>(), "getIdentity()", "\"text\""},
      {FaceOf(anAccessory), 5, Object<cc::AccessoryCategory>(), "getCategory()", "Canned"},
      {FaceOf(anAccessory), 6, Object<cc::CapabilityArray>(), "getCapabilities()", "[AUDIO_SINK]"},
      {FaceOf(anAccessory), 7, Object<cc::Protocol>(), "getProtocol()", "Canned"},
      {FaceOf(anAccessory), 8, Object<cc::AccessoryArray>(), "getAliases()", "[R]"},
      {FaceOf(anAccessory), 9, Object<String>(), "getSerialNumber()", "\"text\""},
      {FaceOf(anAccessory), 10, Object<String>(), "getFirmwareVersion()", "\"text\""},
      {FaceOf(anAccessory), 11, Value(), "getVendorId()", "0xfffffff9"},
      {FaceOf(anAccessory), 12, Value(), "getProductId()", "0xfffffff9"},
      {FaceOf(anAccessory), 13, Object<String>(), "getSkuId()", "\"text\""},
      {FaceOf(anAccessory), 14, Value(), "getBatteryLevelInPercent()", "0xfffffff9"},
      {FaceOf(anAccessory), 15, Value(), "getBluetoothInformation()", "R"},
      {FaceOf(anAccessory), 16, Value(), "getUsbInformation()", "R"},
      {FaceOf(anAccessory), 17, Value(), "isConnected()", "0x1"},
      {FaceOf(anAccessory), 18, Value(), "isAssociated()", "0x1"},
      {FaceOf(anAccessory), 19, Object<cc::CapabilityArray>(), "getCapabilitiesConnected()",
       "[AUDIO_SINK]"},
      {FaceOf(anAccessory), 20, Object<cc::RealTimeInstant>(), "getLastConnectedDate()",
       "12s 34ns"},
      {FaceOf(anAccessory), 21, Object<cc::RealTimeInstant>(), "getLastDisconnectedDate()",
       "12s 34ns"},
      {FaceOf(anAccessory), 22, Object<cc::RealTimeInstant>(), "getLastAssociationDate()",
       "12s 34ns"},
      {FaceOf(anAccessory), 23, Object<String>(), "getAvailableFirmwareVersion()", "\"text\""},
      {FaceOf(anAccessory), 24, Value(), "getConfiguration()", "R"},
      {FaceOf(bluetooth), 3, Value(), "getMacAddress()", "0xc0b0a030201"},
      {FaceOf(usb), 3, Object<String>(), "getUsbSerialNumber()", "\"text\""},
      {FaceOf(configuration), 3, Value(), "getFeatureOrvia()", "R"},
      {FaceOf(orvia), 3, Value(), "isIconOrvia()", "0x1"},
      {FaceOf(orvia), 4, Value(), "isIconMic()", "0x1"},
      {FaceOf(orvia), 5, Value(), "isIconOrviaMic()", "0x1"},
      {FaceOf(request), 3, Object<String>(), "getKey()", "\"text\""},
      {FaceOf(request), 4, Object<cc::BluetoothPairingVariant>(), "getVariant()", "Canned"},
      {FaceOf(responseBuilder), 3, Value(yes), "accept(true)", "R"},
      {FaceOf(responseBuilder), 4, Value(identity, size_t{4}), "key(\"rc-0\")", "R"},
      {FaceOf(responseBuilder), 5, Value(compareArg), "variant(COMPARE)", "R"},
      {FaceOf(responseBuilder), 6, Value(), "build()", "R"},
      {FaceOf(dfu), 3, Value(L), "addListener(L)", "R"},
      {FaceOf(dfu), 4, Done(), "start()", "done"},
      {FaceOf(dfu), 5, Done(), "startForcedDfu()", "done"},
  };
  // The whole table runs twice, first with every recorder answering and then with every recorder
  // throwing.
  for (const bool fail : {false, true}) {
    gFail = fail;
    for (const Case& c : cases) {
      // The trace names the member and the pass, so a failing expectation shows which case broke.
      SCOPED_TRACE(c.member + (fail ? " failing" : ""));
      gLog.clear();
      const std::string answer = c.call(c.face, c.entry);
      // In both passes, the member must be reached exactly once with exactly the recorded
      // arguments.
      EXPECT_EQ(gLog, std::vector<std::string>{c.member});
      if (!fail) {
        EXPECT_EQ(answer, c.answer);
      } else if (c.answer == "R" || c.answer.rfind("0x", 0) == 0 || c.answer == "done") {
        EXPECT_EQ(answer, kFail);
      } else {
        // Entries that fill an object must return the error text followed by what they left. For
        // getName, the failing pass must not leave the normal "\"text\"" behind.
        EXPECT_EQ(answer.substr(0, kFail.size() + 3), kFail + " / ");
        EXPECT_NE(answer, kFail + " / " + c.answer);
      }
    }
  }
}

}  // namespace
