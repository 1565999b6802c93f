// Faults of the stand-in service as the bindings meet them: failed calls with each error
// lineage, abnormal answers, a missing component or manager, the scenario from the
// environment; and the names and hashes its objects answer for, the journal of calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "connectivity_controller/errors.h"
#include "ozmi/errors.h"
#include "service_fixture.h"

namespace service_test {
namespace {

namespace err = cc::_ozmi_;
using AccessoryFn = std::function<std::string(const Ctl&)>;

// The interface result of a method the bindings do not call, through its slot.
template <class I, class Decl>
BasePtr<ozmi::IStandard> Raw(const BasePtr<I>& object, const Decl& decl) {
  // Calls the slot function directly, passing the object as an untyped self pointer.
  auto* self = static_cast<void*>(object.get());
  // SlotOf finds the function for decl on the object. The call returns a value word and an error
  // pointer, and the error must be null here.
  const ozmi::abi::AbiResult r = ozmi::abi::SlotOf(self, decl)(self);
  EXPECT_EQ(r.error, nullptr);
  // Adopt takes over the reference the call returned without adding another one, so it is released
  // once, when the BasePtr goes.
  return BasePtr<ozmi::IStandard>::Adopt(reinterpret_cast<ozmi::IStandard*>(r.value));
}

// Prefix of the full interface names and of the AbiBreakError texts checked below.
constexpr char kCc[] = "com.tarsil.vantor.connectivity_controller.";

// What a call ends in: its result, or the text of the framework error it threw.
std::string Outcome(const std::function<std::string()>& call) {
  // Only framework errors are turned into text, as "[lineage]: message"; any other exception
  // propagates and fails the test.
  try {
    return call();
  } catch (const ozmi::BaseError<void>& e) {
    return e.what();
  }
}

class FaultsTest : public ServiceTest {};

// The bindings turn an injected lineage into a typed exception. A controller error is caught as
// its own class, the framework TimeoutError as TimeoutError, and an unknown lineage only as
// BaseError.
TEST_F(FaultsTest, AFailedCallRaisesTheExceptionClassOfItsLineage) {
  // The most derived class that catches it.
  const auto caught = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const err::Busy<void>&) {
      return "Busy";
    } catch (const err::Fail<void>&) {
      return "Fail";
    } catch (const err::NotFound<void>&) {
      return "NotFound";
    } catch (const err::OutOfResources<void>&) {
      return "OutOfResources";
    } catch (const err::ServerDisconnected<void>&) {
      return "ServerDisconnected";
    } catch (const err::TryAgain<void>&) {
      return "TryAgain";
    } catch (const err::ConnectivityError<void>&) {
      return "ConnectivityError";
    } catch (const ozmi::errors::TimeoutError<void>&) {
      return "TimeoutError";
    } catch (const ozmi::BaseError<void>&) {
      return "BaseError";
    }
    return "none";
  };
  struct Case {
    const char* error;
    const char* lineage;
  };
  const Case cases[] = {
      {"ConnectivityError", "com.tarsil.vantor.connectivity_controller.ConnectivityError"},
      {"Busy", "com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller.ConnectivityError"},
      {"Fail", "com.tarsil.vantor.connectivity_controller.Fail,com.tarsil.vantor.connectivity_controller.ConnectivityError"},
      {"NotFound",
       "com.tarsil.vantor.connectivity_controller.NotFound,com.tarsil.vantor.connectivity_controller.ConnectivityError"},
      {"OutOfResources",
       "com.tarsil.vantor.connectivity_controller.OutOfResources,com.tarsil.vantor.connectivity_controller."
       "ConnectivityError"},
      {"ServerDisconnected",
       "com.tarsil.vantor.connectivity_controller.ServerDisconnected,com.tarsil.vantor.connectivity_controller."
       "ConnectivityError"},
      {"TryAgain",
       "com.tarsil.vantor.connectivity_controller.TryAgain,com.tarsil.vantor.connectivity_controller.ConnectivityError"},
      {"com.tarsil.ozmi.TimeoutError", "com.tarsil.ozmi.TimeoutError"},
      {"com.example.Unknown", "com.example.Unknown"},
  };
  auto c = Controller();
  for (const Case& k : cases) {
    // Lineage leaves a dotted name as it is and expands a short controller name into its own class
    // followed by ConnectivityError.
    ASSERT_EQ(stub::Lineage(k.error), k.lineage);
    stub::FailNext({"IConnectivityController.getMonitor", 1, stub::Lineage(k.error), "no monitor now", ""});
    // A name without a dot is a controller error caught as itself. The framework TimeoutError has
    // its own handler, and any other dotted name reaches only BaseError.
    const std::string expected = std::string(k.error).find('.') == std::string::npos ? k.error
                                 : std::string(k.error) == "com.tarsil.ozmi.TimeoutError" ? "TimeoutError"
                                                                                           : "BaseError";
    EXPECT_EQ(caught([&] { c->getMonitor(); }), expected) << k.error;
    // A count of 1 fails only the next call, so the call right after succeeds.
    EXPECT_EQ(Outcome([&] { return c->getMonitor() ? "a monitor" : "null"; }), "a monitor") << "only the next call";
    // Passing the full lineage string directly gives the same failure, and its text is the lineage
    // in brackets followed by the message.
    stub::FailNext({"IConnectivityController.getMonitor", 1, k.lineage, "no monitor now", ""});
    EXPECT_EQ(Outcome([&] { return c->getMonitor() ? "a monitor" : "null"; }),
              "[" + std::string(k.lineage) + "]: no monitor now");
  }
}

// A failure with an identity counts only calls on that accessory. Calls on rc-0001 pass through
// between the two gp-0002 failures and do not use up the count of 2.
TEST_F(FaultsTest, AFailureCountsItsCallsAndMayConcernOneAccessory) {
  auto c = Controller();
  stub::FailNext({"IAccessory.getName", 2, stub::Lineage("Busy"), "busy", "gp-0002"});
  const auto name = [&](const char* id) { return Outcome([&] { return Text(Find(c, id)->getName()); }); };
  const std::string busy =
      "[com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller.ConnectivityError]: "
      "busy";
  EXPECT_EQ(name("rc-0001"), "Living Room Remote");
  EXPECT_EQ(name("gp-0002"), busy);
  EXPECT_EQ(name("rc-0001"), "Living Room Remote");
  EXPECT_EQ(name("gp-0002"), busy);
  // Both failures are spent, so the third gp-0002 call answers normally.
  EXPECT_EQ(name("gp-0002"), "Player 1 Pad");

  // Failing getAccessoryByIdentity for kb-0004 makes Find throw before getName runs, while rc-0001
  // is still looked up normally.
  stub::FailNext({"IConnectivityController.getAccessoryByIdentity", 1, stub::Lineage("NotFound"), "gone", "kb-0004"});
  EXPECT_EQ(name("rc-0001"), "Living Room Remote");
  EXPECT_EQ(name("kb-0004"),
            "[com.tarsil.vantor.connectivity_controller.NotFound,com.tarsil.vantor.connectivity_controller."
            "ConnectivityError]: gone");
  // A count of 0 takes a failure back.
  stub::FailNext({"IConnectivityController.getMonitor", 3, stub::Lineage("Fail"), "x", ""});
  stub::FailNext({"IConnectivityController.getMonitor", 0, "", "", ""});
  // With the count-3 failure taken back, the first getMonitor already succeeds.
  EXPECT_TRUE(c->getMonitor());
}

// Each case arms one abnormal answer and checks the outcome of the call it affects. A second call
// must match the same call made on a freshly installed scenario. Once the service is idle, no
// counters, error objects or heap blocks may remain.
TEST_F(FaultsTest, AbnormalAnswersEndInAnErrorOrTheDocumentedReading) {
  struct Case {
    stub::AbnormalAnswer answer;
    AccessoryFn call;
    std::string outcome;
  };
  // An abnormal answer that carries an error becomes this Fail error, with a message naming the
  // anomaly. A null where an object is required becomes AbiBreakError instead.
  const std::string fail = "[com.tarsil.vantor.connectivity_controller.Fail,com.tarsil.vantor.connectivity_controller."
                           "ConnectivityError]: ";
  const std::string abiBreak = "[com.tarsil.ozmi.AbiBreakError]: ";
  const Case cases[] = {
      {{"IConnectivityController.getMonitor", stub::Abnormal::kNullResult, 1, ""},
       [](const Ctl& c) { return c->getMonitor() ? "a monitor" : "null"; },
       abiBreak + kCc + "IConnectivityController.getMonitor returned null"},
      {{"IConnectivityController.getAccessoryByIdentity", stub::Abnormal::kValueWithError, 1, ""},
       [](const Ctl& c) { return Text(Find(c, "rc-0001")->getName()); }, fail + "abnormal answer: a value word with an error"},
      {{"IConnectivityController.getAssociatedAccessories", stub::Abnormal::kFilledResultWithError, 1, ""},
       [](const Ctl& c) { return std::to_string(c->getAssociatedAccessories(nullptr).size()); },
       fail + "abnormal answer: a filled result object with an error"},
      {{"IAccessory.getIdentity", stub::Abnormal::kFilledResultWithError, 1, ""},
       [](const Ctl& c) { return Text(Find(c, "hs-0003-a-very-long-identity-string")->getIdentity()); },
       fail + "abnormal answer: a filled result object with an error"},
      {{"IAccessory.getCapabilities", stub::Abnormal::kFilledResultWithError, 1, ""},
       [](const Ctl& c) { return std::to_string(Find(c, "hs-0003-a-very-long-identity-string")->getCapabilities().size()); },
       fail + "abnormal answer: a filled result object with an error"},
      {{"IAccessory.isConnected", stub::Abnormal::kValueWithError, 1, "rc-0001"},
       [](const Ctl& c) { return Find(c, "rc-0001")->isConnected() ? "true" : "false"; },
       fail + "abnormal answer: a value word with an error"},
      {{"IAccessory.getBluetoothInformation", stub::Abnormal::kValueWithError, 1, ""},
       [](const Ctl& c) { return Find(c, "rc-0001")->getBluetoothInformation() ? "information" : "null"; },
       fail + "abnormal answer: a value word with an error"},
      {{"IAccessory.getVendorId", stub::Abnormal::kValueWithError, 1, ""},
       [](const Ctl& c) { return std::to_string(Find(c, "rc-0001")->getVendorId()); },
       fail + "abnormal answer: a value word with an error"},
      // Only bit 0 of a bool word counts.
      {{"IAccessory.isConnected", stub::Abnormal::kBoolWord2, 1, ""},
       [](const Ctl& c) { return Find(c, "rc-0001")->isConnected() ? "true" : "false"; }, "false"},
      {{"IAccessory.isAssociated", stub::Abnormal::kBoolWord3, 1, ""},
       [](const Ctl& c) { return Find(c, "gp-0002")->isAssociated() ? "true" : "false"; }, "true"},
      {{"IAccessory3.getConfiguration", stub::Abnormal::kNullResult, 1, ""},
       [](const Ctl& c) {
         return Find(c, "rc-0001").TryQueryInterface<cc::IAccessory3>()->getConfiguration() ? "configuration" : "null";
       },
       abiBreak + kCc + "IAccessory3.getConfiguration returned null"},
      // The bindings pass a null Bluetooth information on: no address.
      {{"IAccessory.getBluetoothInformation", stub::Abnormal::kNullResult, 1, ""},
       [](const Ctl& c) { return Find(c, "rc-0001")->getBluetoothInformation() ? "information" : "null"; }, "null"},
      {{"IAccessory.tryQueryInterface", stub::Abnormal::kTaggedQueryAnswer, 1, ""},
       [](const Ctl& c) { return std::move(Find(c, "rc-0001")).TryQueryInterface<cc::IAccessory3>() ? "found" : "null"; },
       abiBreak + "tryQueryInterface answered a word with bit 0 set"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.method);
    stub::AnswerAbnormally(k.answer);
    {
      // The controller lives in this inner scope, so its references are dropped before the
      // leftover checks below.
      auto c = Controller();
      EXPECT_EQ(Outcome([&] { return k.call(c); }), k.outcome);
      // The right side reinstalls the scenario and calls through a new controller, which gives the
      // outcome an undisturbed call produces.
      EXPECT_EQ(Outcome([&] { return k.call(c); }), Outcome([&] {
                  stub::Install(TestScenario());
                  return k.call(Controller());
                })) << "one abnormal answer only";
    }
    // Waits for the service to go idle before counting; the assertion stops the case if it never
    // does.
    ASSERT_TRUE(stub::WaitIdle());
    // Compared with a default-constructed Counters: nothing the case created may still be counted.
    EXPECT_EQ(stub::GetCounters(), stub::Counters{}) << "nothing left";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u);
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u);
  }
}

// The null manager answer makes the controller lookup throw AbiBreakError. With its single count
// spent, the next lookup returns a controller.
TEST_F(FaultsTest, AMisbehavingManagerAnswersFromTheComponentAtOnce) {
  stub::AnswerAbnormally({"IConnectivityManager.getConnectivityController", stub::Abnormal::kNullResult, 1, ""});
  EXPECT_EQ(Outcome([] { return Controller() ? "a controller" : "null"; }),
            std::string("[com.tarsil.ozmi.AbiBreakError]: ") + kCc +
                "IConnectivityManager.getConnectivityController returned null");
  EXPECT_TRUE(Controller());
}

// isConnected answers abnormally for usb-gc-0008 up to five times. The accessory can still be
// passed to connect, the service marks it connected, and its identity still reads back.
TEST_F(FaultsTest, AMisbehavingAccessoryStillServesAsAnArgument) {
  stub::AnswerAbnormally({"IAccessory.isConnected", stub::Abnormal::kBoolWord2, 5, "usb-gc-0008"});
  auto c = Controller();
  auto stick = Find(c, "usb-gc-0008");
  c->getConnectionController()->connect(stick);
  ASSERT_TRUE(stub::WaitIdle());
  // FindAccessory reads the service's own record of the accessory, not the bindings' object.
  EXPECT_TRUE(stub::FindAccessory("usb-gc-0008")->connected);
  EXPECT_EQ(Text(stick->getIdentity()), "usb-gc-0008");
}

// Overrides the scenario the fixture installs, so the controller's component is not there.
class NoComponentTest : public ServiceTest {
  stub::Scenario TestScenario() override {
    stub::Scenario s = ServiceTest::TestScenario();
    s.component = stub::Component::kNone;
    return s;
  }
};

TEST_F(NoComponentTest, TheLookupFails) {
  EXPECT_EQ(Outcome([] { return Controller() ? "a controller" : "null"; }),
            "[com.tarsil.ozmi.NoSuchComponentError]: no such component: /com.tarsil.vantor.connectivity_controller");
  // The failed lookup leaves no component reference behind.
  EXPECT_EQ(stub::ComponentReferences(), 0u);
}

// Here the component exists but does not offer IConnectivityManager.
class NoManagerTest : public ServiceTest {
  stub::Scenario TestScenario() override {
    stub::Scenario s = ServiceTest::TestScenario();
    s.component = stub::Component::kWithoutManager;
    return s;
  }
};

TEST_F(NoManagerTest, TheComponentDoesNotOfferTheManager) {
  EXPECT_EQ(Outcome([] { return Controller() ? "a controller" : "null"; }),
            std::string("[com.tarsil.ozmi.NoSuchInterfaceError]: no such interface: ") + kCc + "IConnectivityManager");
}

// ozmi_stub::Reset drops the component's registration, so the lookup throws until
// stub::RegisterComponent adds it again and holds one reference to it.
TEST_F(FaultsTest, TheComponentIsRegisteredAgainAfterTheFrameworkWasReset) {
  ozmi_stub::Reset();
  EXPECT_EQ(stub::ComponentReferences(), 0u);
  EXPECT_THROW(Controller(), ozmi::BaseError<void>);
  stub::RegisterComponent();
  EXPECT_EQ(stub::ComponentReferences(), 1u);
  EXPECT_TRUE(Controller());
}

// QUOR_SIM_SCENARIO holds comma-separated words: testclock, sync-final, realtime, no-component,
// no-manager, empty. Unknown words such as bogus are ignored, and unset variables give the first
// row's defaults. QUOR_SIM_FAIL holds ';'-separated entries of the form
// method[@identity]=lineage[*count][:message]. A short lineage is expanded by Lineage, the count
// defaults to 1 and the message to "injected failure".
TEST_F(FaultsTest, TheEnvironmentNamesTheScenario) {
  struct Case {
    const char* words;
    const char* failures;
    bool testClock, syncFinal, fixture;
    stub::Component component;
    std::vector<stub::Failure> expected;
  };
  const std::string busy = stub::Lineage("Busy");
  // The last row shows that entries with no '=' ("bad"), an empty lineage ("X=") or a zero count
  // ("A=B*0") are dropped.
  const Case cases[] = {
      {nullptr, nullptr, false, false, true, stub::Component::kService, {}},
      {"testclock,sync-final", "", true, true, true, stub::Component::kService, {}},
      {"realtime,no-component,empty", nullptr, false, false, false, stub::Component::kNone, {}},
      {"no-manager,bogus", nullptr, false, false, true, stub::Component::kWithoutManager, {}},
      {"", "IMonitor.addConnectionStateListener=Busy*2:busy now;IAccessory.getName@gp-0002=com.x.Y;bad;X=;A=B*0",
       false, false, true, stub::Component::kService,
       {{"IMonitor.addConnectionStateListener", 2, busy, "busy now", ""},
        {"IAccessory.getName", 1, "com.x.Y", "injected failure", "gp-0002"}}},
  };
  // A null value unsets the variable instead of setting it to an empty string.
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  };
  for (const Case& k : cases) {
    set("QUOR_SIM_SCENARIO", k.words);
    set("QUOR_SIM_FAIL", k.failures);
    const stub::Scenario s = stub::ScenarioFromEnvironment();
    EXPECT_EQ(s.testClock, k.testClock) << k.words;
    EXPECT_EQ(s.syncFinal, k.syncFinal) << k.words;
    EXPECT_EQ(s.fixture, k.fixture) << k.words;
    EXPECT_EQ(s.component, k.component) << k.words;
    ASSERT_EQ(s.failures.size(), k.expected.size()) << k.failures;
    for (size_t i = 0; i < s.failures.size(); ++i) {
      EXPECT_EQ(s.failures[i].method, k.expected[i].method);
      EXPECT_EQ(s.failures[i].count, k.expected[i].count);
      EXPECT_EQ(s.failures[i].lineage, k.expected[i].lineage);
      EXPECT_EQ(s.failures[i].message, k.expected[i].message);
      EXPECT_EQ(s.failures[i].identity, k.expected[i].identity);
    }
  }
  // Both variables are cleared so that later tests see the defaults.
  unsetenv("QUOR_SIM_SCENARIO");
  unsetenv("QUOR_SIM_FAIL");
}

// Every object of the service answers for the names and hashes that the type library gives
// its interfaces, and refuses another hash for a known name.
TEST_F(FaultsTest, ObjectsAnswerForTheirInterfacesNamesAndHashes) {
  // An object to probe and the short name and hash of each interface it must answer for, besides
  // IStandard.
  struct Case {
    const char* what;
    std::function<BasePtr<ozmi::IStandard>(const Ctl&)> object;
    std::vector<std::pair<const char*, uint32_t>> interfaces;
  };
  // Detaches the typed pointer's reference and adopts it as IStandard, so the reference count is
  // unchanged.
  const auto as = [](auto p) { return BasePtr<ozmi::IStandard>::Adopt(reinterpret_cast<ozmi::IStandard*>(p.Detach())); };
  // The listener subscribed in the "subscription" case.
  auto visibility = MakeImplementation<VisibilityRecorder>();
  // Objects that extend older interfaces list each of them; rc-0001, for example, answers for
  // IAccessory3, IAccessory2 and IAccessory. The subscription lists none under kCc and is checked
  // for ISubscription below.
  const Case cases[] = {
      {"component", [&](const Ctl&) { return ozmi::GetProcess()->getComponent(kPath); }, {{"IConnectivityManager", 0x4fc88bc1}}},
      {"controller", [&](const Ctl& c) { return as(c); }, {{"IConnectivityController", 0xc158be81}}},
      {"monitor", [&](const Ctl& c) { return as(c->getMonitor()); }, {{"IMonitor", 0xaa28c5ec}}},
      {"discovery", [&](const Ctl& c) { return as(c->makeDiscoveryController()); }, {{"IDiscoveryController", 0x2efe6f18}}},
      {"discovery builder", [&](const Ctl& c) { return as(c->makeDiscoveryController()->makeSettingsBuilder()); },
       {{"IDiscoverySettingsBuilder", 0x6232710b}}},
      {"discovery settings", [&](const Ctl& c) { return as(c->makeDiscoveryController()->makeSettingsBuilder()->build()); },
       {{"IDiscoverySettings", 0x946a9c0b}}},
      {"visibility", [&](const Ctl& c) { return as(c->getVisibilityController()); }, {{"IVisibilityController", 0xfc126fca}}},
      {"visibility builder", [&](const Ctl& c) { return as(c->getVisibilityController()->makeVisibilitySettingsBuilder()); },
       {{"IVisibilitySettingsBuilder", 0x10710be0}}},
      {"visibility settings",
       [&](const Ctl& c) { return as(c->getVisibilityController()->makeVisibilitySettingsBuilder()->build()); },
       {{"IVisibilitySettings", 0x4131eacb}}},
      {"autopair", [&](const Ctl& c) { return as(c->getAutoPairController()); }, {{"IAutoPairController", 0xc4df5766}}},
      {"autopair builder", [&](const Ctl& c) { return as(c->getAutoPairController()->makeSettingsBuilder()); },
       {{"IAutoPairSettingsBuilder", 0x44c02c7c}}},
      {"autopair settings", [&](const Ctl& c) { return as(c->getAutoPairController()->makeSettingsBuilder()->build()); },
       {{"IAutoPairSettings", 0xcfc340f4}}},
      {"association", [&](const Ctl& c) { return as(c->getAssociationController()); }, {{"IAssociationController", 0x6ea516c7}}},
      {"pairing", [&](const Ctl& c) { return as(c->getAssociationController()->getBluetoothPairingController()); },
       {{"IBluetoothPairingController", 0x1abbd2be}}},
      {"response builder",
       [&](const Ctl& c) { return as(c->getAssociationController()->getBluetoothPairingController()->makeResponseBuilder()); },
       {{"IBluetoothPairingResponseBuilder", 0x6f491733}}},
      {"response",
       [&](const Ctl& c) {
         return as(c->getAssociationController()->getBluetoothPairingController()->makeResponseBuilder()->build());
       },
       {{"IBluetoothPairingResponse", 0x648a1987}}},
      {"connection", [&](const Ctl& c) { return as(c->getConnectionController()); }, {{"IConnectionController", 0x4cefd961}}},
      {"remote", [&](const Ctl& c) { return as(c->getRemoteControlController()); }, {{"IRemoteController", 0xd80c6c62}}},
      {"dfu with forced updates",
       [&](const Ctl& c) { return as(c->getRemoteControlController()->getRemoteDfuController(Find(c, "rc-0001"))); },
       {{"IRemoteDfuController2", 0x85970361}, {"IRemoteDfuController", 0xc1d23e44}}},
      {"dfu", [&](const Ctl& c) { return as(c->getRemoteControlController()->getRemoteDfuController(Find(c, "kb-0004"))); },
       {{"IRemoteDfuController", 0xc1d23e44}}},
      {"accessory 3", [&](const Ctl& c) { return as(Find(c, "rc-0001")); },
       {{"IAccessory3", 0xdd43910c}, {"IAccessory2", 0xbab75e88}, {"IAccessory", 0x0198f806}}},
      {"accessory 2", [&](const Ctl& c) { return as(Find(c, "gp-0002")); },
       {{"IAccessory2", 0xbab75e88}, {"IAccessory", 0x0198f806}}},
      {"accessory", [&](const Ctl& c) { return as(Find(c, "ph-0005")); }, {{"IAccessory", 0x0198f806}}},
      {"bluetooth", [&](const Ctl& c) { return as(Find(c, "rc-0001")->getBluetoothInformation()); },
       {{"IBluetoothInformation", 0x57558a92}}},
      {"configuration",
       [&](const Ctl& c) { return as(Find(c, "rc-0001").TryQueryInterface<cc::IAccessory3>()->getConfiguration()); },
       {{"IConfigurationEntry", 0xc023c8f2}}},
      {"orvia",
       [&](const Ctl& c) {
         return as(Find(c, "rc-0001").TryQueryInterface<cc::IAccessory3>()->getConfiguration()->getFeatureOrvia());
       },
       {{"IFeatureOrvia", 0xbb42b170}}},
      {"subscription", [&](const Ctl& c) { return as(c->getVisibilityController()->addStateListener(View<cc::IVisibilityListener>(visibility))); },
       {}},
  };
  auto c = Controller();
  // Calls tryQueryInterface directly and reports "answered", "null", or the error's lineage and
  // message. A returned reference or error object is adopted at once, so the query leaves no
  // reference behind.
  const auto query = [](const BasePtr<ozmi::IStandard>& object, const std::string& name, uint32_t hash) {
    const ozmi::abi::AbiResult r = object->tryQueryInterface(name, hash, 0);
    std::string outcome = r.value != 0 ? "answered" : "null";
    if (r.value != 0) BasePtr<ozmi::IStandard>::Adopt(reinterpret_cast<ozmi::IStandard*>(r.value));
    if (r.error != nullptr) {
      outcome = ozmi_stub::ErrorTypes(r.error).value_or("?") + ": " + ozmi_stub::ErrorMessage(r.error).value_or("?");
      BasePtr<ozmi::IError>::Adopt(static_cast<ozmi::IError*>(r.error));
    }
    return outcome;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BasePtr<ozmi::IStandard> object = k.object(c);
    auto interfaces = k.interfaces;
    // The subscription must also answer for ISubscription and is then ended, so the listener is
    // detached before the next case.
    if (std::string(k.what) == "subscription") {
      EXPECT_EQ(query(object, "com.tarsil.ozmi.ISubscription", 0xb65bca57), "answered");
      object.QueryInterface<ozmi::ISubscription>()->unsubscribe();
    }
    EXPECT_EQ(query(object, "com.tarsil.ozmi.IStandard", 0xb9e8c75c), "answered");
    for (const auto& [name, hash] : interfaces) {
      const std::string full = kCc + std::string(name);
      EXPECT_EQ(query(object, full, hash), "answered") << name;
      // A known name with its hash off by one is refused with AbiBreakError, not answered null.
      EXPECT_EQ(query(object, full, hash + 1), "com.tarsil.ozmi.AbiBreakError: wrong interface hash for " + full);
    }
    // A name the object does not implement gives null without an error.
    EXPECT_EQ(query(object, std::string(kCc) + "IAccessoryFilter", 0x825da294), "null");
  }
  // Interfaces without a hash of their own in the type library: the FNV-1a of the name.
  struct Unhashed {
    std::function<BasePtr<ozmi::IStandard>()> object;
    const char* name;
    uint32_t hash;
  };
  // These objects come from slots the bindings do not call, so Raw fetches them.
  const Unhashed unhashed[] = {
      {[&] { return Raw(c->getVisibilityController(), cc::abi::slots::visibility_controller::kGetState); },
       "IVisibilityState", 0x5de5c8c5},
      {[&] { return Raw(Find(c, "kb-0004"), cc::abi::slots::accessory::kGetUsbInformation); }, "IUsbInformation",
       0xe356a720},
  };
  for (const Unhashed& u : unhashed) EXPECT_EQ(query(u.object(), kCc + std::string(u.name), u.hash), "answered");
}

// The journal records each service call in order with its arguments. Accessory calls end in " @"
// and the identity, and Seconds(30) appears as {30, 0}.
TEST_F(FaultsTest, TheJournalHasEveryCallInOrder) {
  auto c = Controller();
  auto listener = MakeImplementation<DiscoveryRecorder>();
  auto discovery = c->makeDiscoveryController();
  discovery->start(discovery->makeSettingsBuilder()
                       ->addProtocol(cc::Protocol::USB)
                       ->addAccessoryCategory(cc::AccessoryCategory::GAME_CONTROLLER)
                       ->duration(Seconds(30))
                       ->build(),
                   View<cc::IDiscoveryListener>(listener));
  auto rc = Find(c, "rc-0001");
  rc->getName();
  c->getConnectionController()->disconnect(rc);
  discovery->stop();
  // The journal is read only after the service is idle.
  ASSERT_TRUE(stub::WaitIdle());
  EXPECT_EQ(stub::Journal(), (Lines{
                                 "IConnectivityManager.getConnectivityController()",
                                 "IConnectivityController.makeDiscoveryController()",
                                 "IDiscoveryController.makeSettingsBuilder()",
                                 "IDiscoverySettingsBuilder.addProtocol(USB)",
                                 "IDiscoverySettingsBuilder.addAccessoryCategory(GAME_CONTROLLER)",
                                 "IDiscoverySettingsBuilder.duration({30, 0})",
                                 "IDiscoverySettingsBuilder.build()",
                                 "IDiscoveryController.start(settings, listener)",
                                 "IConnectivityController.getAccessoryByIdentity(\"rc-0001\")",
                                 "IAccessory.getName() @rc-0001",
                                 "IConnectivityController.getConnectionController()",
                                 "IConnectionController.disconnect(rc-0001)",
                                 "IDiscoveryController.stop()",
                             }));
  // ClearJournal empties the record, so later calls start from nothing.
  stub::ClearJournal();
  EXPECT_EQ(stub::Journal(), Lines{});
}

// 100002 calls are made after clearing. Only the newest 100000 remain, so the getIdentity call and
// the first getName drop out, leaving 99999 getName lines before getProtocol.
TEST_F(FaultsTest, TheJournalKeepsTheMostRecentHundredThousandCalls) {
  auto rc = Find(Controller(), "rc-0001");
  stub::ClearJournal();
  rc->getIdentity();
  for (int i = 0; i < 100000; ++i) rc->getName();
  rc->getProtocol();
  const Lines journal = stub::Journal();
  ASSERT_EQ(journal.size(), 100000u);
  EXPECT_EQ(std::count(journal.begin(), journal.end() - 1, "IAccessory.getName() @rc-0001"), 99999);
  EXPECT_EQ(journal.back(), "IAccessory.getProtocol() @rc-0001");
}

// Four threads each call two methods 500 times on their own accessory. The journal must hold all
// 4000 entries, and each accessory's entries must keep that thread's order whatever the
// interleaving.
TEST_F(FaultsTest, TheJournalKeepsEachThreadsCallsInTheirOrder) {
  const std::vector<std::string> identities = {"rc-0001", "gp-0002", "kb-0004", "ph-0005"};
  constexpr int kRounds = 500;
  auto c = Controller();
  std::vector<BasePtr<cc::IAccessory>> accessories;
  for (const std::string& identity : identities) accessories.push_back(Find(c, identity));
  stub::ClearJournal();
  std::vector<std::thread> threads;
  for (const auto& accessory : accessories) {
    // Each thread captures its accessory by reference; the vector is not changed while the threads
    // run, so those references stay valid.
    threads.emplace_back([&accessory] {
      for (int i = 0; i < kRounds; ++i) {
        accessory->getName();
        accessory->getIdentity();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const Lines journal = stub::Journal();
  ASSERT_EQ(journal.size(), identities.size() * 2 * kRounds);
  for (const std::string& identity : identities) {
    Lines own;
    for (const std::string& line : journal) {
      // Matching the " @identity" suffix picks out one thread's calls, because each thread uses
      // its own accessory.
      if (line.ends_with(" @" + identity)) own.push_back(line);
    }
    Lines expected;
    for (int i = 0; i < kRounds; ++i) {
      expected.push_back("IAccessory.getName() @" + identity);
      expected.push_back("IAccessory.getIdentity() @" + identity);
    }
    EXPECT_EQ(own, expected) << identity;
  }
}

}  // namespace
}  // namespace service_test
