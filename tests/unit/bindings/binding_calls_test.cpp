// Every binding function called on a scripted service object: the entry it reaches, the
// words the entry receives, what becomes of the answer, and the same call answered with
// null and with an error.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "../listeners/fake_service_object.h"
#include "../ozmi/stub_fixture.h"
#include "connectivity_controller/errors.h"
#include "connectivity_controller/interfaces.h"
#include "ozmi/detail/ozmi_base-impl.h"
#include "ozmi/errors.h"
#include "ozmi/iface/framework.h"
#include "slot_probe.h"

namespace {

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
namespace fw = ozmi::iface::com::tarsil::ozmi::_ozmi_;
using ozmi::BasePtr;
using ozmi::String;
using ozmi::StringView;
using ozmi::View;
using ozmi::abi::AbiError;
using ozmi::abi::AbiResult;

// The lineage of the scripted error, most specific type first and its base after it,
// comma-separated; Bind's error run expects it to arrive as the Busy class.
constexpr std::string_view kBusyTypes =
    "com.tarsil.vantor.connectivity_controller.Busy,"
    "com.tarsil.vantor.connectivity_controller.ConnectivityError";
// Stands for the result object's address among the expected words.
constexpr uint64_t kResultObject = ~uint64_t{0};
// A name past the 30 characters a framework string keeps inline.
constexpr const char* kLongName = "Casque \"\xC3\x89mile\" Pro, the long name of a headset";

// The method-table forms of arguments and results, as the tables of the interfaces give them.
template <class... Ts>
using Words = ozmi::detail::ozmi_base::TypeList<Ts...>;

// Maps each binding parameter type to the word types its slot function takes. With no primary
// definition, a parameter type that lacks a specialization fails to compile rather than producing
// a wrong signature.
template <class P>
struct ArgForm;
// A string view becomes two words, pointer then length, in the same order that Expect records
// them.
template <>
struct ArgForm<StringView> {  // address of the first byte, length
  using type = Words<const char*, size_t>;
};
// Any interface view becomes one untyped pointer word, so the slot sees only the address of the
// interface.
template <class J>
struct ArgForm<View<J>> {  // the interface pointer
  using type = Words<void*>;
};
// The duration goes to the slot as one structure, while Expect records it as two words: seconds,
// then nanoseconds.
template <>
struct ArgForm<cc::RealTimeDuration> {  // the structure by value
  using type = Words<cc::RealTimeDuration>;
};
// Widened to a full word, so the slot signature takes uintptr_t and Expect records 0 or 1.
template <>
struct ArgForm<bool> {  // one word, 0 or 1
  using type = Words<uintptr_t>;
};
// Enumerations go by address. Expect records &e, and call passes the same captured argument by
// reference, so both sides see one address.
template <class E>
  requires cc::Enumeration<E>
struct ArgForm<E> {  // the address of the caller's value
  using type = Words<const E*>;
};

// Result types that come back in the AbiResult value word. Every other non-void result is written
// into a result object whose address the slot takes ahead of the arguments.
template <class R>
inline constexpr bool kValueWord = false;
// Interface results arrive as a pointer in the value word; zero means null.
template <class J>
inline constexpr bool kValueWord<BasePtr<J>> = true;
// Only bit 0 of the word counts, as OnlyTheBitsOfTheResultCountInTheValueWord checks.
template <>
inline constexpr bool kValueWord<bool> = true;
// Only the low 32 bits count; for example, 0x00000000FFFFFFFE reads as -2.
template <>
inline constexpr bool kValueWord<int32_t> = true;
// The six address bytes are packed into the word; the last two bytes are ignored.
template <>
inline constexpr bool kValueWord<cc::MacAddress> = true;

// Builds the slot function type from a result type and the argument words.
template <class R, class W>
struct FnOf;
// Three shapes. A void result gives AbiError(void*, W...). A value-word result gives
// AbiResult(void*, W...). Any other result gives AbiError(void*, R*, W...), with the out-pointer
// ahead of the arguments.
template <class R, class... W>
struct FnOf<R, Words<W...>> {
  using type = std::conditional_t<
      std::is_void_v<R>, AbiError(void*, W...),
      std::conditional_t<kValueWord<R>, AbiResult(void*, W...), AbiError(void*, R*, W...)>>;
};
// Concatenates each parameter's forms in order. For example, sendResponse(View, View) yields a
// slot taking (void*, void*, void*) with whichever result form FnOf picks.
template <class R, class... P>
using SlotFnFor =
    typename FnOf<R, ozmi::detail::ozmi_base::Concat<typename ArgForm<P>::type...>>::type;

// The words a caller's argument becomes.
void Expect(std::vector<uint64_t>& out, const StringView& s) {
  // The data pointer comes first, followed by the byte count.
  out.push_back(reinterpret_cast<uintptr_t>(s.data()));
  out.push_back(s.size());
}
template <class J>
void Expect(std::vector<uint64_t>& out, const View<J>& v) {
  // The address of the viewed interface, unchanged.
  out.push_back(reinterpret_cast<uintptr_t>(v.get()));
}
void Expect(std::vector<uint64_t>& out, const cc::RealTimeDuration& d) {
  // Seconds are widened to 64 bits, so a negative count such as the -1 of odd is recorded
  // sign-extended.
  out.push_back(static_cast<uint64_t>(d.time.seconds));
  // Nanoseconds go through uint32_t, so the recorded word never carries set high bits.
  out.push_back(static_cast<uint32_t>(d.time.nanoseconds));
}
// Matches the 0 or 1 word of ArgForm<bool>.
void Expect(std::vector<uint64_t>& out, bool b) { out.push_back(b ? 1 : 0); }
template <class E>
  requires cc::Enumeration<E>
void Expect(std::vector<uint64_t>& out, const E& e) {
  // The argument's own address, not its value; see ArgForm for enumerations.
  out.push_back(reinterpret_cast<uintptr_t>(&e));
}

// One Env serves every Case in turn, so each run must leave the reference counts of its fakes
// balanced.
struct Env {
  // Plays the called service object. Bind sets its value, fill and error to script the answer,
  // then reads calls, entry and words.
  SlotProbe probe;
  // The object returned by interface answers, labelled R. After each run its references must net
  // to zero.
  FakeServiceObject result{"R"};
  // The elements that the AccessoryArray answer puts into the result object.
  FakeServiceObject first{"A1"};
  FakeServiceObject second{"A2"};
  bool withError = false;  // the answer carries an error too
};

// The elements' texts, joined by blanks.
template <class A, class Text>
std::string Joined(const A& all, Text text) {
  // An empty range gives "". The blank goes only between elements, so "A1 A2" has no trailing
  // space.
  std::string joined;
  for (const auto& e : all) joined += (joined.empty() ? "" : " ") + text(e);
  return joined;
}

// The scripted answer of each result kind, and how the binding's result reads.
template <class R>
struct Answer;
template <class J>
struct Answer<BasePtr<J>> {
  // With withReference the fake gains the reference that the caller adopts and later drops, which
  // keeps held() at zero. The error run passes false, because the binding must take no reference.
  static void Script(Env& env, bool withReference) {
    env.probe.value = reinterpret_cast<uintptr_t>(env.result.face());
    if (withReference) env.result.addRefs++;  // the service's reference for the caller
  }
  // The label of the returned interface, compared with "R".
  static std::string Read(const BasePtr<J>& r) { return LabelOf(r.get()); }
  static constexpr const char* kRead = "R";
};
template <>
struct Answer<bool> {
  // Scripts true as the plain word 1.
  static void Script(Env& env, bool) { env.probe.value = 1; }
  static std::string Read(bool r) { return r ? "true" : "false"; }
  static constexpr const char* kRead = "true";
};
template <>
struct Answer<int32_t> {
  // The low 32 bits as int32_t are -42, which matches kRead.
  static void Script(Env& env, bool) { env.probe.value = 0xFFFFFFD6u; }
  static std::string Read(int32_t r) { return std::to_string(r); }
  static constexpr const char* kRead = "-42";
};
template <>
struct Answer<cc::MacAddress> {
  static void Script(Env& env, bool) {
    // Six address bytes and two zero bytes fill the 8-byte word; Read prints only the first six.
    const unsigned char bytes[8] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0, 0};
    std::memcpy(&env.probe.value, bytes, sizeof bytes);
  }
  static std::string Read(const cc::MacAddress& m) {
    // 17 characters of six hex pairs and five colons, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m.bytes[0], m.bytes[1],
                  m.bytes[2], m.bytes[3], m.bytes[4], m.bytes[5]);
    return text;
  }
  static constexpr const char* kRead = "0A:1B:2C:3D:4E:5F";
};
template <>
struct Answer<String> {
  static void Script(Env& env, bool) {
    // String results are written into the result object rather than the value word. The long name
    // makes the binding carry a string that is not kept inline.
    env.probe.fill = [](void* object) { *static_cast<String*>(object) = kLongName; };
  }
  static std::string Read(const String& r) { return r.str(); }
  static constexpr const char* kRead = kLongName;
};
template <class E>
  requires cc::Enumeration<E>
struct Answer<E> {
  static void Script(Env& env, bool) {
    // An enumeration result is written as its text value into the result object.
    env.probe.fill = [](void* object) { static_cast<E*>(object)->value = "Unknown"; };
  }
  static std::string Read(const E& r) { return r.value.str(); }
  static constexpr const char* kRead = "Unknown";
};
template <>
struct Answer<cc::CapabilityArray> {
  static void Script(Env& env, bool) {
    env.probe.fill = [](void* object) {
      auto* all = static_cast<cc::CapabilityArray*>(object);
      // Two capabilities, which Joined renders as "KEYBOARD RINGABLE".
      const cc::Capability two[] = {cc::Capability::KEYBOARD, cc::Capability::RINGABLE};
      all->insert(all->end(), std::begin(two), std::end(two));
    };
  }
  static std::string Read(const cc::CapabilityArray& r) {
    return Joined(r, [](const cc::Capability& c) { return c.value.str(); });
  }
  static constexpr const char* kRead = "KEYBOARD RINGABLE";
};
template <>
struct Answer<cc::AccessoryArray> {
  // Fills the result object with A1, then A2 or, with nullSecond, a null element.
  static std::function<void(void*)> Filler(Env& env, bool nullSecond) {
    // Captures env by reference. This holds because Env is a fixture member that outlives every
    // call in a test.
    return [&env, nullSecond](void* object) {
      auto* all = static_cast<cc::AccessoryArray*>(object);
      // Left empty when nullSecond is set, so the second element is null.
      BasePtr<cc::IAccessory> second;
      if (!nullSecond)
        second = View<cc::IAccessory>::Adopt(static_cast<cc::IAccessory*>(env.second.face()));
      // A1 first, then A2 or null; this order gives kRead "A1 A2".
      const BasePtr<cc::IAccessory> two[] = {
          View<cc::IAccessory>::Adopt(static_cast<cc::IAccessory*>(env.first.face())),
          std::move(second)};
      all->insert(all->end(), std::begin(two), std::end(two));
    };
  }
  // The plain answer puts both elements in.
  static void Script(Env& env, bool) { env.probe.fill = Filler(env, false); }
  static std::string Read(const cc::AccessoryArray& r) {
    return Joined(r, [](const BasePtr<cc::IAccessory>& a) { return LabelOf(a.get()); });
  }
  static constexpr const char* kRead = "A1 A2";
};
template <>
struct Answer<cc::RealTimeInstant> {
  static void Script(Env& env, bool) {
    env.probe.fill = [](void* object) {
      *static_cast<cc::RealTimeInstant*>(object) = {{1700000000, 42}};
    };
  }
  static std::string Read(const cc::RealTimeInstant& r) {
    // Renders seconds and nanoseconds separately, so "1700000000s 42ns" checks both fields.
    return std::to_string(r.time.seconds) + "s " + std::to_string(r.time.nanoseconds) + "ns";
  }
  static constexpr const char* kRead = "1700000000s 42ns";
};

// One binding call. binding names it for the trace and for NullMessage; entry is the slot index
// the probe must report.
struct Case {
  std::string binding;  // "Interface::method"
  size_t entry;
  std::function<void(Env&, const Case&)> run;
};

// "com.tarsil...IAccessory.getName returned null" for "IAccessory::getName".
std::string NullMessage(const std::string& binding) {
  // rfind at position 0 is a prefix test. Only IProcess bindings belong to the framework
  // namespace; every other binding takes the connectivity namespace.
  const std::string ns = binding.rfind("IProcess", 0) == 0
                             ? "com.tarsil.ozmi."
                             : "com.tarsil.vantor.connectivity_controller.";
  std::string dotted = binding;
  // Only the first "::" becomes a dot; a binding name has just one.
  dotted.replace(dotted.find("::"), 2, ".");
  return "[com.tarsil.ozmi.AbiBreakError]: " + ns + dotted + " returned null";
}

// The call of method on the probe with args: one run per answer (plain, null where the result
// is an interface, with an error), each checked for entry, words and result.
template <class I, class R, class... P, class... A>
std::function<void(Env&, const Case&)> Bind(R (I::*method)(P...), A... args) {
  // The arguments are captured by copy, and the three runs reuse those copies. Addresses recorded
  // for enumerations therefore stay the same between Expect and call.
  return [=](Env& env, const Case& c) mutable {
    SlotProbe& probe = env.probe;
    // Gives the probe the slot type that the binding's entry must have for this result and these
    // parameters.
    probe.template Use<SlotFnFor<R, std::remove_cvref_t<P>...>>();
    std::vector<uint64_t> expected;
    // Out-pointer results put the result object's address first, ahead of the argument words.
    if constexpr (!std::is_void_v<R> && !kValueWord<R>) expected.push_back(kResultObject);
    (Expect(expected, args), ...);
    // The recorded words, with a non-null out-pointer replaced by kResultObject. Its real address
    // is not known here, yet a null out-pointer still fails the comparison.
    auto received = [&] {
      std::vector<uint64_t> words = probe.words;
      if (!expected.empty() && expected[0] == kResultObject && !words.empty() && words[0] != 0)
        words[0] = kResultObject;
      return words;
    };
    auto call = [&] { return (probe.template As<I>()->*method)(args...); };

    // The plain answer.
    probe.calls = 0;
    // A void binding has no answer to read, so only the call itself is checked.
    if constexpr (std::is_void_v<R>) {
      call();
    } else {
      // The plain answer includes the caller's reference for interface results.
      Answer<R>::Script(env, true);
      EXPECT_EQ(Answer<R>::Read(call()), Answer<R>::kRead);
    }
    // Each binding call reaches its entry exactly once.
    EXPECT_EQ(probe.calls, 1);
    // The entry the probe saw must be the slot index that the case names.
    EXPECT_EQ(probe.entry, static_cast<int>(c.entry));
    EXPECT_EQ(received(), expected);
    // The result temporary is gone by now, so any reference the binding took from the answer must
    // have been dropped.
    EXPECT_EQ(env.result.held(), 0);

    // Null where the result is an interface: only getBluetoothInformation hands it on.
    if constexpr (!std::is_void_v<R> && kValueWord<R> && !std::is_same_v<R, bool> &&
                  !std::is_same_v<R, int32_t> && !std::is_same_v<R, cc::MacAddress>) {
      // A zero word for an interface result; bool, int32_t and MacAddress are excluded above
      // because zero is a valid answer for them.
      probe.value = 0;
      // This binding returns an empty pointer for null; every other interface result raises
      // AbiBreakError.
      if (c.binding == "IAccessory::getBluetoothInformation") {
        EXPECT_FALSE(call());
      } else {
        try {
          call();
          ADD_FAILURE() << "null passed on";
        } catch (const fw::AbiBreakError<void>& e) {
          // For example, IAccessory::getName would read "[com.tarsil.ozmi.AbiBreakError]:
          // com.tarsil.vantor.connectivity_controller.IAccessory.getName returned null".
          EXPECT_EQ(e.what(), NullMessage(c.binding));
        }
      }
    }

    // A null element in an array of interfaces: raised; the elements it came with are released.
    if constexpr (std::is_same_v<R, cc::AccessoryArray>) {
      // A1 followed by a null element.
      probe.fill = Answer<R>::Filler(env, true);
      try {
        call();
        ADD_FAILURE() << "null element passed on";
      } catch (const fw::AbiBreakError<void>& e) {
        std::string message = NullMessage(c.binding);
        // The last four characters are "null", so the message ends "returned a null element".
        message.replace(message.size() - 4, 4, "a null element");
        EXPECT_EQ(e.what(), message);
      }
      // The A1 that came with the null element must be released, not leaked.
      EXPECT_EQ(env.first.held(), 0);
    }

    // An error with the answer: raised; neither the value nor the result object survives.
    probe.fill = nullptr;
    // A valid-looking value is scripted along with the error, so the error must win over it. No
    // caller reference is added here.
    if constexpr (!std::is_void_v<R>) Answer<R>::Script(env, false);
    // Every error run answers with the lineage in kBusyTypes.
    probe.error = ozmi_stub::MakeErrorObject(kBusyTypes, "busy now");
    EXPECT_THROW(call(), cc::_ozmi_::Busy<void>);
    // If the binding adopted and released the value, releases would exceed addRefs.
    EXPECT_EQ(env.result.releases.load(), env.result.addRefs.load()) << "value adopted";
    // The call still passes the same words when the answer is an error.
    EXPECT_EQ(received(), expected);
    // Clears the fill so that the next case starts without one.
    probe.fill = nullptr;
  };
}

class BindingCallsTest : public StubTest {
 protected:
  // StubTest's teardown runs first; afterwards no fake and no probe may still hold a reference.
  void TearDown() override {
    StubTest::TearDown();
    for (const FakeServiceObject* fake : {&env.result, &env.first, &env.second, &listener, &other})
      EXPECT_EQ(fake->held(), 0) << fake->label;
    EXPECT_EQ(env.probe.held(), 0);
  }

  template <class J>
  View<J> ViewOf(FakeServiceObject& fake) {
    // Views a fake as interface J so that it can be passed as an argument.
    return View<J>::Adopt(static_cast<J*>(fake.face()));
  }

  Env env;
  // Passed as listener arguments and as the response view in sendResponse.
  FakeServiceObject listener{"L"};
  // Passed as settings and accessory arguments through S and A.
  FakeServiceObject other{"S"};
};

TEST_F(BindingCallsTest, EachBindingCallsItsEntryWithTheArgumentWordsAndReadsTheAnswer) {
  const std::string identity = "rc-0001";
  const std::string empty;
  // Durations of 30 s and zero, and one with negative seconds and the largest nanosecond count
  // below a second.
  const cc::RealTimeDuration thirty{{30, 0}};
  const cc::RealTimeDuration zero{{0, 0}};
  const cc::RealTimeDuration odd{{-1, 999999999}};
  // The typed null pointer only picks J; it is never dereferenced.
  const auto L = [&]<class J>(J*) { return ViewOf<J>(listener); };
  const auto S = [&]<class J>(J*) { return ViewOf<J>(other); };
  // The accessory argument is the S fake viewed as IAccessory.
  const auto A = [&] { return ViewOf<cc::IAccessory>(other); };

  // Some bindings appear twice with different arguments, such as a non-empty and an empty
  // identity, each checked with its own words.
  const Case cases[] = {
      {"IProcess::getComponent", 3,
       Bind(&ozmi::IProcess::getComponent,
            StringView("/com.tarsil.vantor.connectivity_controller"))},
      {"IConnectivityManager::getConnectivityController", 3,
       Bind(&cc::IConnectivityManager::getConnectivityController)},
      {"IConnectivityController::makeDiscoveryController", 4,
       Bind(&cc::IConnectivityController::makeDiscoveryController)},
      {"IConnectivityController::getAutoPairController", 6,
       Bind(&cc::IConnectivityController::getAutoPairController)},
      {"IConnectivityController::getMonitor", 7, Bind(&cc::IConnectivityController::getMonitor)},
      {"IConnectivityController::getConnectionController", 8,
       Bind(&cc::IConnectivityController::getConnectionController)},
      {"IConnectivityController::getVisibilityController", 9,
       Bind(&cc::IConnectivityController::getVisibilityController)},
      {"IConnectivityController::getRemoteControlController", 10,
       Bind(&cc::IConnectivityController::getRemoteControlController)},
      {"IConnectivityController::getAssociationController", 11,
       Bind(&cc::IConnectivityController::getAssociationController)},
      {"IConnectivityController::getConnectedAccessories", 13,
       Bind(&cc::IConnectivityController::getConnectedAccessories, View<cc::IAccessoryFilter>())},
      {"IConnectivityController::getAssociatedAccessories", 14,
       Bind(&cc::IConnectivityController::getAssociatedAccessories, View<cc::IAccessoryFilter>())},
      {"IConnectivityController::getDiscoveredAccessories", 15,
       Bind(&cc::IConnectivityController::getDiscoveredAccessories, View<cc::IAccessoryFilter>())},
      {"IConnectivityController::getAccessoryByIdentity", 17,
       Bind(&cc::IConnectivityController::getAccessoryByIdentity, StringView(identity))},
      {"IConnectivityController::getAccessoryByIdentity", 17,
       Bind(&cc::IConnectivityController::getAccessoryByIdentity, StringView(empty))},
      {"IConnectivityController::addErrorListener", 18,
       Bind(&cc::IConnectivityController::addErrorListener, L((cc::IErrorListener*)nullptr))},
      {"IMonitor::addAccessoryInformationListener", 3,
       Bind(&cc::IMonitor::addAccessoryInformationListener,
            L((cc::IAccessoryInformationListener*)nullptr))},
      {"IMonitor::addConnectionStateListener", 4,
       Bind(&cc::IMonitor::addConnectionStateListener, L((cc::IConnectionStateListener*)nullptr))},
      {"IMonitor::addAssociationStateListener", 5,
       Bind(&cc::IMonitor::addAssociationStateListener,
            L((cc::IAssociationStateListener*)nullptr))},
      {"ISubscription::unsubscribe", 3, Bind(&ozmi::ISubscription::unsubscribe)},
      {"IDiscoveryController::makeSettingsBuilder", 3,
       Bind(&cc::IDiscoveryController::makeSettingsBuilder)},
      {"IDiscoveryController::start", 4,
       Bind(&cc::IDiscoveryController::start, S((cc::IDiscoverySettings*)nullptr),
            L((cc::IDiscoveryListener*)nullptr))},
      {"IDiscoveryController::stop", 5, Bind(&cc::IDiscoveryController::stop)},
      {"IDiscoverySettingsBuilder::addProtocol", 3,
       Bind(&cc::IDiscoverySettingsBuilder::addProtocol, cc::Protocol::USB)},
      {"IDiscoverySettingsBuilder::duration", 4,
       Bind(&cc::IDiscoverySettingsBuilder::duration, thirty)},
      {"IDiscoverySettingsBuilder::duration", 4,
       Bind(&cc::IDiscoverySettingsBuilder::duration, zero)},
      {"IDiscoverySettingsBuilder::addAccessoryCategory", 5,
       Bind(&cc::IDiscoverySettingsBuilder::addAccessoryCategory, cc::AccessoryCategory::TOY)},
      {"IDiscoverySettingsBuilder::build", 6, Bind(&cc::IDiscoverySettingsBuilder::build)},
      {"IVisibilityController::makeVisibilitySettingsBuilder", 3,
       Bind(&cc::IVisibilityController::makeVisibilitySettingsBuilder)},
      {"IVisibilityController::addStateListener", 4,
       Bind(&cc::IVisibilityController::addStateListener, L((cc::IVisibilityListener*)nullptr))},
      {"IVisibilityController::start", 5,
       Bind(&cc::IVisibilityController::start, S((cc::IVisibilitySettings*)nullptr))},
      {"IVisibilityController::stop", 6, Bind(&cc::IVisibilityController::stop)},
      {"IVisibilitySettingsBuilder::addProtocol", 3,
       Bind(&cc::IVisibilitySettingsBuilder::addProtocol, cc::Protocol::BLUETOOTH)},
      {"IVisibilitySettingsBuilder::discoverable", 4,
       Bind(&cc::IVisibilitySettingsBuilder::discoverable, true)},
      {"IVisibilitySettingsBuilder::connectable", 5,
       Bind(&cc::IVisibilitySettingsBuilder::connectable, false)},
      {"IVisibilitySettingsBuilder::duration", 6,
       Bind(&cc::IVisibilitySettingsBuilder::duration, odd)},
      {"IVisibilitySettingsBuilder::build", 7, Bind(&cc::IVisibilitySettingsBuilder::build)},
      {"IAutoPairController::makeSettingsBuilder", 3,
       Bind(&cc::IAutoPairController::makeSettingsBuilder)},
      {"IAutoPairController::addListener", 4,
       Bind(&cc::IAutoPairController::addListener, L((cc::IAutoPairListener*)nullptr))},
      {"IAutoPairController::start", 5,
       Bind(&cc::IAutoPairController::start, S((cc::IAutoPairSettings*)nullptr))},
      {"IAutoPairController::stop", 6, Bind(&cc::IAutoPairController::stop)},
      {"IAutoPairSettingsBuilder::addProtocol", 3,
       Bind(&cc::IAutoPairSettingsBuilder::addProtocol, cc::Protocol::ANY)},
      {"IAutoPairSettingsBuilder::addAccessoryCategory", 4,
       Bind(&cc::IAutoPairSettingsBuilder::addAccessoryCategory, cc::AccessoryCategory::ANY)},
      {"IAutoPairSettingsBuilder::duration", 5,
       Bind(&cc::IAutoPairSettingsBuilder::duration, thirty)},
      {"IAutoPairSettingsBuilder::build", 6, Bind(&cc::IAutoPairSettingsBuilder::build)},
      {"IAssociationController::getBluetoothPairingController", 3,
       Bind(&cc::IAssociationController::getBluetoothPairingController)},
      {"IBluetoothPairingController::addRequestListener", 3,
       Bind(&cc::IBluetoothPairingController::addRequestListener,
            L((cc::IBluetoothPairingListener*)nullptr))},
      {"IBluetoothPairingController::makeResponseBuilder", 4,
       Bind(&cc::IBluetoothPairingController::makeResponseBuilder)},
      {"IBluetoothPairingController::sendResponse", 5,
       Bind(&cc::IBluetoothPairingController::sendResponse, A(),
            ViewOf<cc::IBluetoothPairingResponse>(listener))},
      {"IBluetoothPairingController::start", 6, Bind(&cc::IBluetoothPairingController::start, A())},
      {"IBluetoothPairingController::unpair", 8,
       Bind(&cc::IBluetoothPairingController::unpair, A())},
      {"IConnectionController::connect", 3, Bind(&cc::IConnectionController::connect, A())},
      {"IConnectionController::disconnect", 4, Bind(&cc::IConnectionController::disconnect, A())},
      {"IRemoteController::getRemoteDfuController", 3,
       Bind(&cc::IRemoteController::getRemoteDfuController, A())},
      {"IAccessory::getName", 3, Bind(&cc::IAccessory::getName)},
      {"IAccessory::getIdentity", 4, Bind(&cc::IAccessory::getIdentity)},
      {"IAccessory::getCategory", 5, Bind(&cc::IAccessory::getCategory)},
      {"IAccessory::getCapabilities", 6, Bind(&cc::IAccessory::getCapabilities)},
      {"IAccessory::getProtocol", 7, Bind(&cc::IAccessory::getProtocol)},
      {"IAccessory::getSerialNumber", 9, Bind(&cc::IAccessory::getSerialNumber)},
      {"IAccessory::getFirmwareVersion", 10, Bind(&cc::IAccessory::getFirmwareVersion)},
      {"IAccessory::getVendorId", 11, Bind(&cc::IAccessory::getVendorId)},
      {"IAccessory::getProductId", 12, Bind(&cc::IAccessory::getProductId)},
      {"IAccessory::getBatteryLevelInPercent", 14, Bind(&cc::IAccessory::getBatteryLevelInPercent)},
      {"IAccessory::getBluetoothInformation", 15, Bind(&cc::IAccessory::getBluetoothInformation)},
      {"IAccessory::isConnected", 17, Bind(&cc::IAccessory::isConnected)},
      {"IAccessory::isAssociated", 18, Bind(&cc::IAccessory::isAssociated)},
      {"IAccessory::getLastConnectedDate", 20, Bind(&cc::IAccessory::getLastConnectedDate)},
      {"IAccessory::getLastDisconnectedDate", 21, Bind(&cc::IAccessory::getLastDisconnectedDate)},
      {"IAccessory::getLastAssociationDate", 22, Bind(&cc::IAccessory::getLastAssociationDate)},
      {"IAccessory2::getAvailableFirmwareVersion", 23,
       Bind(&cc::IAccessory2::getAvailableFirmwareVersion)},
      {"IAccessory3::getConfiguration", 24, Bind(&cc::IAccessory3::getConfiguration)},
      {"IBluetoothInformation::getMacAddress", 3, Bind(&cc::IBluetoothInformation::getMacAddress)},
      {"IConfigurationEntry::getFeatureOrvia", 3, Bind(&cc::IConfigurationEntry::getFeatureOrvia)},
      {"IFeatureOrvia::isIconOrvia", 3, Bind(&cc::IFeatureOrvia::isIconOrvia)},
      {"IFeatureOrvia::isIconMic", 4, Bind(&cc::IFeatureOrvia::isIconMic)},
      {"IFeatureOrvia::isIconOrviaMic", 5, Bind(&cc::IFeatureOrvia::isIconOrviaMic)},
      {"IBluetoothPairingRequest::getKey", 3, Bind(&cc::IBluetoothPairingRequest::getKey)},
      {"IBluetoothPairingRequest::getVariant", 4, Bind(&cc::IBluetoothPairingRequest::getVariant)},
      {"IBluetoothPairingResponseBuilder::accept", 3,
       Bind(&cc::IBluetoothPairingResponseBuilder::accept, true)},
      {"IBluetoothPairingResponseBuilder::key", 4,
       Bind(&cc::IBluetoothPairingResponseBuilder::key, StringView("482913"))},
      {"IBluetoothPairingResponseBuilder::variant", 5,
       Bind(&cc::IBluetoothPairingResponseBuilder::variant, cc::BluetoothPairingVariant::COMPARE)},
      {"IBluetoothPairingResponseBuilder::build", 6,
       Bind(&cc::IBluetoothPairingResponseBuilder::build)},
      {"IRemoteDfuController::addListener", 3,
       Bind(&cc::IRemoteDfuController::addListener, L((cc::IRemoteDfuListener*)nullptr))},
      {"IRemoteDfuController::start", 4, Bind(&cc::IRemoteDfuController::start)},
      {"IRemoteDfuController2::startForcedDfu", 5,
       Bind(&cc::IRemoteDfuController2::startForcedDfu)},
      {"IConnectionStateInformation::getDisconnectionReason", 3,
       Bind(&cc::IConnectionStateInformation::getDisconnectionReason)},
  };
  // The cases run in order on the shared env.
  for (const Case& c : cases) {
    // Names the binding in any failure message raised during its run.
    SCOPED_TRACE(c.binding);
    c.run(env, c);
  }
}

}  // namespace

namespace {

TEST_F(BindingCallsTest, OnlyTheBitsOfTheResultCountInTheValueWord) {
  SlotProbe& probe = env.probe;
  // One AbiResult(void*) slot serves all three bindings here, since none of them take arguments.
  probe.Use<AbiResult(void*)>();
  auto* accessory = probe.As<cc::IAccessory>();
  struct BoolCase {
    uintptr_t word;
    bool expected;
  };
  // Only bit 0 decides: 2 reads false, 3 reads true, and all ones except bit 0 reads false.
  for (const BoolCase& c : {BoolCase{0, false}, BoolCase{1, true}, BoolCase{2, false},
                            BoolCase{3, true}, BoolCase{~uintptr_t{1}, false}}) {
    probe.value = c.word;
    EXPECT_EQ(accessory->isConnected(), c.expected) << c.word;
  }
  struct IntCase {
    uintptr_t word;
    int32_t expected;
  };
  // Only the low half counts. 0x...00000057 reads 87, and 0x180000000 has the low half 0x80000000,
  // which reads INT32_MIN.
  for (const IntCase& c : {IntCase{0xFFFFFFFF00000057u, 87}, IntCase{0x00000000FFFFFFFEu, -2},
                           IntCase{0x0000000180000000u, INT32_MIN}}) {
    probe.value = c.word;
    EXPECT_EQ(accessory->getBatteryLevelInPercent(), c.expected) << c.word;
  }
  // The last two bytes are 0xEE, yet they must not show in the address.
  const unsigned char bytes[8] = {0x00, 0xFF, 0x10, 0x01, 0xA0, 0x0A, 0xEE, 0xEE};
  std::memcpy(&probe.value, bytes, sizeof bytes);
  EXPECT_EQ(Answer<cc::MacAddress>::Read(probe.As<cc::IBluetoothInformation>()->getMacAddress()),
            "00:FF:10:01:A0:0A");
}

// The exception class a connect call raises for an error of the given lineage.
template <class T>
bool RaisedAs(SlotProbe& probe, std::string_view types) {
  // The lineage string is given exactly as the case lists it, with the message "refused".
  probe.error = ozmi_stub::MakeErrorObject(types, "refused");
  try {
    // The argument plays no part; the error answer alone decides the outcome.
    probe.As<cc::IConnectionController>()->connect(nullptr);
  } catch (const T& e) {
    // The typeid check rejects a subclass caught through T. The message must be the lineage in
    // brackets, then the text.
    return typeid(e) == typeid(T) && e.what() == "[" + std::string(types) + "]: refused";
  } catch (...) {
  }
  return false;
}

TEST_F(BindingCallsTest, EachServiceErrorArrivesAsItsOwnClass) {
  // connect takes one interface word and returns only an error, so its slot is AbiError(void*,
  // void*).
  env.probe.Use<AbiError(void*, void*)>();
  const std::string ns = "com.tarsil.vantor.connectivity_controller.";
  const std::string base = ns + "ConnectivityError";
  struct Case {
    std::string types;
    bool (*raised)(SlotProbe&, std::string_view);
  };
  // The first known type in the lineage picks the class. An unknown subtype falls back to its
  // known base, and a lineage with no known type becomes fw::BaseError.
  const Case cases[] = {
      {base, &RaisedAs<cc::_ozmi_::ConnectivityError<void>>},
      {ns + "Busy," + base, &RaisedAs<cc::_ozmi_::Busy<void>>},
      {ns + "Fail," + base, &RaisedAs<cc::_ozmi_::Fail<void>>},
      {ns + "NotFound," + base, &RaisedAs<cc::_ozmi_::NotFound<void>>},
      {ns + "OutOfResources," + base, &RaisedAs<cc::_ozmi_::OutOfResources<void>>},
      {ns + "ServerDisconnected," + base, &RaisedAs<cc::_ozmi_::ServerDisconnected<void>>},
      {ns + "TryAgain," + base, &RaisedAs<cc::_ozmi_::TryAgain<void>>},
      {"com.tarsil.ozmi.TimeoutError", &RaisedAs<fw::TimeoutError<void>>},
      {ns + "Unheard," + base, &RaisedAs<cc::_ozmi_::ConnectivityError<void>>},
      {"vendor.Unheard", &RaisedAs<fw::BaseError<void>>},
  };
  // Each case scripts its own error on the probe before calling connect.
  for (const Case& c : cases) EXPECT_TRUE(c.raised(env.probe, c.types)) << c.types;
}

}  // namespace
