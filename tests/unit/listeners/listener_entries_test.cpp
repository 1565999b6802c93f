// Every listener slot called as the service calls it: the member it reaches, the
// arguments the member sees, the references taken, and errors in place of exceptions.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "connectivity_controller/errors.h"
#include "listener_harness.h"
#include "ozmi/errors.h"
#include "recording_test.h"

namespace {

using ozmi::abi::AbiError;

// Joins the recorded calls with newlines between them and none at the end; an empty list gives "",
// and a single call gives itself.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : "\n") + line;
  return all;
}

class ListenerEntriesTest : public RecordingTest {
 protected:
  // After the base fixture's teardown, every fake must have as many releases as references taken,
  // so a test that leaks or over-releases a reference fails here with the fake's label.
  void TearDown() override {
    RecordingTest::TearDown();
    for (const FakeServiceObject* fake :
         {&controller, &accessory, &alias, &request, &information, &followed}) {
      EXPECT_EQ(fake->held(), 0) << fake->label;
    }
  }

  // Wraps a fake's face as a View without taking a reference; turning that View into a BasePtr, as
  // the DFU listener's construction does, is what counts one.
  template <class I>
  static View<I> ViewOf(FakeServiceObject& fake) {
    return View<I>::Adopt(static_cast<I*>(fake.face()));
  }

  FakeServiceObject controller{"C"};
  FakeServiceObject accessory{"A"};
  FakeServiceObject alias{"B"};
  FakeServiceObject request{"R"};
  FakeServiceObject information{"I"};
  FakeServiceObject followed{"D"};
};

TEST_F(ListenerEntriesTest, EachSlotCallsItsMemberWithTheCallersArguments) {
  namespace slots = listener_slots;
  // These are raw faces as the service passes them. Each fake's label is the letter the expected
  // call texts use, and a null face prints as "null".
  void* const C = controller.face();
  void* const A = accessory.face();
  void* const B = alias.face();
  void* const R = request.face();
  void* const I = information.face();
  void* const three[] = {A, B, R};
  // The lengths used below cut this buffer to "Kitchen remote" (14), "Kitchen" (7) and "" (0). No
  // terminator follows any of these, so the member must use the given length.
  const char text[] = "Kitchen remote (spare)";  // passed without its last 8 bytes
  const cc::AutoPairState started = cc::AutoPairState::STARTED;
  const cc::AssociationState paired = cc::AssociationState::PAIRED;
  const cc::AssociationState associating = cc::AssociationState::ASSOCIATING;
  const cc::ConnectionState disconnected = cc::ConnectionState::DISCONNECTED;

  const auto error = MakeImplementation<ErrorRecorder>();
  const auto discovery = MakeImplementation<DiscoveryRecorder>();
  const auto visibility = MakeImplementation<VisibilityRecorder>();
  const auto autoPair = MakeImplementation<AutoPairRecorder>();
  const auto association = MakeImplementation<AssociationRecorder>();
  const auto connection = MakeImplementation<ConnectionRecorder>();
  const auto info = MakeImplementation<InfoRecorder>();
  // The DFU listener is made with an owning pointer to followed, which holds one reference for the
  // listener's lifetime; its calls print "for D".
  const auto dfu =
      MakeImplementation<DfuRecorder>(BasePtr<cc::IAccessory>(ViewOf<cc::IAccessory>(followed)));
  const auto pairing = MakeImplementation<PairingRecorder>();

  // expected is the exact text the recorders must log for the call, and call returns the slot's
  // error, where null means none.
  struct Case {
    std::string expected;
    std::function<AbiError()> call;
    const void* inPlace = nullptr;  // the caller's state or text the member must see
  };
  const Case cases[] = {
      {"onCriticalError()",
       [&] {
         return CallSlot<listener_slot::NoArgs>(FaceOf(error),
                                                slots::error_listener::kOnCriticalError);
       }},
      {"onDiscoveryStarted(C)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(
             FaceOf(discovery), slots::discovery_listener::kOnDiscoveryStarted, C);
       }},
      {"onDiscoveryStopped(null)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(
             FaceOf(discovery), slots::discovery_listener::kOnDiscoveryStopped, nullptr);
       }},
      {"onDiscovered(C, [A, B, R])",
       [&] {
         // The array slot gets a pointer and a count; every element up to the count appears in
         // order.
         return CallSlot<listener_slot::InterfaceArrayArgs>(
             FaceOf(discovery), slots::discovery_listener::kOnDiscovered, C, three, size_t{3});
       }},
      {"onDiscovered(C, [])",
       [&] {
         // A count of 0 with a non-null array must give an empty list and must not read the
         // elements.
         return CallSlot<listener_slot::InterfaceArrayArgs>(
             FaceOf(discovery), slots::discovery_listener::kOnDiscovered, C, three, size_t{0});
       }},
      {"onStarted(C)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(FaceOf(visibility),
                                                      slots::visibility_listener::kOnStarted, C);
       }},
      {"onStopped(C)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(FaceOf(visibility),
                                                      slots::visibility_listener::kOnStopped, C);
       }},
      {"onStateChanged(C, STARTED)",
       [&] {
         // The state goes by pointer, and inPlace holds the same address. This lets the loop check
         // that the member was handed the caller's object itself and not a copy.
         return CallSlot<listener_slot::InterfaceStateArgs<cc::AutoPairState>>(
             FaceOf(autoPair), slots::auto_pair_listener::kOnStateChanged, C, &started);
       },
       &started},
      {"onAutoPaired(C, A)",
       [&] {
         return CallSlot<listener_slot::TwoInterfaceArgs>(
             FaceOf(autoPair), slots::auto_pair_listener::kOnAutoPaired, C, A);
       }},
      {"onStateChanged(A, PAIRED, I)",
       [&] {
         return CallSlot<listener_slot::InterfaceStateInterfaceArgs<cc::AssociationState>>(
             FaceOf(association), slots::association_state_listener::kOnStateChanged, A, &paired,
             I);
       },
       &paired},
      {"onStateChanged(A, ASSOCIATING, null)",
       [&] {
         // This case has no inPlace, so only the text is checked; the null last interface prints
         // as "null".
         return CallSlot<listener_slot::InterfaceStateInterfaceArgs<cc::AssociationState>>(
             FaceOf(association), slots::association_state_listener::kOnStateChanged, A,
             &associating, nullptr);
       }},
      {"onStateChanged(A, DISCONNECTED, I)",
       [&] {
         return CallSlot<listener_slot::InterfaceStateInterfaceArgs<cc::ConnectionState>>(
             FaceOf(connection), slots::connection_state_listener::kOnStateChanged, A,
             &disconnected, I);
       },
       &disconnected},
      {"onBatteryLevelChanged(A, 57)",
       [&] {
         return CallSlot<listener_slot::InterfaceI32Args>(
             FaceOf(info), slots::accessory_information_listener::kOnBatteryLevelChanged, A,
             int32_t{57});
       }},
      {"onBatteryLevelChanged(A, -2147483648)",
       [&] {
         // The most negative int32_t must arrive unchanged.
         return CallSlot<listener_slot::InterfaceI32Args>(
             FaceOf(info), slots::accessory_information_listener::kOnBatteryLevelChanged, A,
             INT32_MIN);
       }},
      {"onAliasAdded(A, B)",
       [&] {
         return CallSlot<listener_slot::TwoInterfaceArgs>(
             FaceOf(info), slots::accessory_information_listener::kOnAliasAdded, A, B);
       }},
      {"onAliasRemoved(A, B)",
       [&] {
         return CallSlot<listener_slot::TwoInterfaceArgs>(
             FaceOf(info), slots::accessory_information_listener::kOnAliasRemoved, A, B);
       }},
      {"onNameChanged(A, \"Kitchen remote\")",
       [&] {
         return CallSlot<listener_slot::InterfaceStringArgs>(
             FaceOf(info), slots::accessory_information_listener::kOnNameChanged, A, text,
             size_t{14});
       },
       text},
      {"onNameChanged(A, \"\")",
       [&] {
         // A zero length over non-empty text gives an empty name, while inPlace still checks that
         // the member saw the caller's buffer.
         return CallSlot<listener_slot::InterfaceStringArgs>(
             FaceOf(info), slots::accessory_information_listener::kOnNameChanged, A, text,
             size_t{0});
       },
       text},
      {"onFirmwareVersionAvailable(A, \"Kitchen\")",
       [&] {
         return CallSlot<listener_slot::InterfaceStringArgs>(
             FaceOf(info), slots::accessory_information_listener::kOnFirmwareVersionAvailable, A,
             text, size_t{7});
       },
       text},
      {"onStarted(C, for D)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(FaceOf(dfu),
                                                      slots::remote_dfu_listener::kOnStarted, C);
       }},
      {"onUpdated(C, for D)",
       [&] {
         return CallSlot<listener_slot::InterfaceArg>(FaceOf(dfu),
                                                      slots::remote_dfu_listener::kOnUpdated, C);
       }},
      {"onFailed(null, for D)",
       [&] {
         // A null first argument still reaches the member, which prints "null".
         return CallSlot<listener_slot::InterfaceArg>(
             FaceOf(dfu), slots::remote_dfu_listener::kOnFailed, nullptr);
       }},
      {"onRequestReceived(C, A, R)",
       [&] {
         return CallSlot<listener_slot::ThreeInterfaceArgs>(
             FaceOf(pairing), slots::bluetooth_pairing_listener::kOnRequestReceived, C, A, R);
       }},
      {"onCompleted(C, A, PAIRED)",
       [&] {
         // Two interfaces are followed by a state pointer, checked in place like the other state
         // arguments.
         return CallSlot<listener_slot::TwoInterfacesStateArgs<cc::AssociationState>>(
             FaceOf(pairing), slots::bluetooth_pairing_listener::kOnCompleted, C, A, &paired);
       },
       &paired},
  };
  // Each case starts from empty records so its calls stand alone. The slot must return no error
  // and log exactly the expected text, and where inPlace is set, the member must have seen that
  // address.
  for (const Case& c : cases) {
    gCalls.clear();
    gKept.clear();
    gLastInPlace = nullptr;
    EXPECT_EQ(ErrorText(c.call()), "") << c.expected;
    EXPECT_EQ(Joined(gCalls), c.expected);
    if (c.inPlace != nullptr) {
      EXPECT_EQ(gLastInPlace, c.inPlace) << c.expected;
    }
  }
  // Dropping what members kept gives back their references, so the counts below show only what the
  // entries themselves took.
  gKept.clear();
  // The entries took no reference and the listeners lived on.
  for (const FakeServiceObject* fake : {&controller, &accessory, &alias, &request, &information}) {
    EXPECT_EQ(fake->held(), 0) << fake->label;
  }
  EXPECT_EQ(followed.held(), 1);  // the DFU listener's own
  EXPECT_EQ(gDestroyed, 0);
}

TEST_F(ListenerEntriesTest, AMemberThatKeepsAnArgumentTakesOneReference) {
  // The accessory appears twice, so keeping every element takes two references on it and one on
  // the alias; the controller, passed as the first argument, is not kept.
  void* const kept[] = {accessory.face(), alias.face(), accessory.face()};
  const auto discovery = MakeImplementation<DiscoveryRecorder>();
  EXPECT_EQ(ErrorText(CallSlot<listener_slot::InterfaceArrayArgs>(
                FaceOf(discovery), listener_slots::discovery_listener::kOnDiscovered,
                controller.face(), kept, size_t{3})),
            "");
  EXPECT_EQ(accessory.held(), 2);
  EXPECT_EQ(alias.held(), 1);
  EXPECT_EQ(controller.held(), 0);
  // Clearing the kept list releases those references again.
  gKept.clear();
  EXPECT_EQ(accessory.held(), 0);

  // The DFU listener holds the reference of the copy it was made with, until it goes.
  auto dfu =
      MakeImplementation<DfuRecorder>(BasePtr<cc::IAccessory>(ViewOf<cc::IAccessory>(followed)));
  EXPECT_EQ(followed.held(), 1);
  // A call through the DFU slot neither adds nor drops a reference on followed.
  CallSlot<listener_slot::InterfaceArg>(
      FaceOf(dfu), listener_slots::remote_dfu_listener::kOnUpdated, controller.face());
  EXPECT_EQ(followed.held(), 1);
  // The client's Reset is the last release, so the listener is destroyed and gives back its
  // reference on followed.
  dfu.Reset();
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(followed.held(), 0);
}

TEST_F(ListenerEntriesTest, AThrowingMemberReturnsTheMatchingErrorAndStaysUsable) {
  namespace errors = ozmi::errors;
  // An error text is the comma-separated list of error types, then a colon and the message. For a
  // thrown standard exception, the message is its mangled type name followed by what(). Errors of
  // the framework's own kinds carry only their message, and a thrown non-exception gives "unknown
  // error".
  const std::string kOutOfBounds =
      "com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,"
      "com.tarsil.ozmi.InvalidArgumentError";
  struct Case {
    std::function<void()> thrower;
    std::string error;
  };
  const Case cases[] = {
      {[] { throw std::invalid_argument("bad state"); },
       "com.tarsil.ozmi.ForeignInvalidArgumentError: St16invalid_argument: bad state"},
      {[] { throw std::out_of_range("index 3"); }, kOutOfBounds + ": St12out_of_range: index 3"},
      {[] { throw std::runtime_error("no thread"); },
       "com.tarsil.ozmi.ForeignRuntimeError: St13runtime_error: no thread"},
      {[] { throw std::logic_error("order"); },
       "com.tarsil.ozmi.ForeignLogicError: St11logic_error: order"},
      {[] { throw std::bad_alloc(); },
       "com.tarsil.ozmi.OutOfMemoryError: St9bad_alloc: std::bad_alloc"},
      {[] { throw cc::_ozmi_::NotFound<void>(ozmi::StringView("No such accessory")); },
       "com.tarsil.vantor.connectivity_controller.NotFound,"
       "com.tarsil.vantor.connectivity_controller.ConnectivityError: No such accessory"},
      {[] { throw errors::NullPointerError<void>(ozmi::StringView("accessory is null")); },
       "com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError: accessory is null"},
      {[] { throw 42; }, "com.tarsil.ozmi.ForeignError: unknown error"},
  };
  // Two slots of different shapes share gThrow, so the mapping is checked both for a slot with
  // arguments and for one without.
  const auto connection = MakeImplementation<ConnectionRecorder>();
  const auto error = MakeImplementation<ErrorRecorder>();
  const cc::ConnectionState connected = cc::ConnectionState::CONNECTED;
  const auto callConnection = [&] {
    return CallSlot<listener_slot::InterfaceStateInterfaceArgs<cc::ConnectionState>>(
        FaceOf(connection), listener_slots::connection_state_listener::kOnStateChanged,
        accessory.face(), &connected, nullptr);
  };
  const auto callError = [&] {
    return CallSlot<listener_slot::NoArgs>(FaceOf(error),
                                           listener_slots::error_listener::kOnCriticalError);
  };
  // While gThrow is set, both members throw and both slots return the mapped error. The expected
  // log still holds those two calls, so members record a call before throwing. The third call,
  // with gThrow cleared, must succeed, showing the slot stays usable.
  for (const Case& c : cases) {
    gCalls.clear();
    gThrow = c.thrower;
    EXPECT_EQ(ErrorText(callConnection()), c.error);
    EXPECT_EQ(ErrorText(callError()), c.error);
    gThrow = nullptr;
    EXPECT_EQ(ErrorText(callConnection()), "");
    EXPECT_EQ(Joined(gCalls),
              "onStateChanged(A, CONNECTED, null)\nonCriticalError()\nonStateChanged(A, CONNECTED, "
              "null)");
  }
  // No exception led to a listener being destroyed.
  EXPECT_EQ(gDestroyed, 0);
}

}  // namespace
