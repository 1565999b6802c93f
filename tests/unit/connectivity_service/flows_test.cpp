// The stand-in service's flows, driven through the bindings as the client drives them:
// what each call notifies, in which order, from which threads, and what the accessories
// read afterwards.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "connectivity_controller/errors.h"
#include "service_fixture.h"

namespace service_test {
namespace {

namespace err = cc::_ozmi_;

// Wraps a recorder implementation as a View of listener interface J, which is the form the
// bindings' add-listener and start calls take. J must be written out; Impl is deduced from the
// pointer.
template <class J, class Impl>
View<J> ViewOf(const BasePtr<Impl>& listener) {
  return View<J>(listener);
}

// Each test here gets ServiceTest's setup and teardown. The class adds no members, so the tests
// share no state through it.
class FlowsTest : public ServiceTest {};

// Discovery over ANY protocol and category for 3 seconds. The clock moves only through Advance, so
// batch timing is exact: two accessories at start, two more at 1s, one at 2s, and the stop at 3s.
TEST_F(FlowsTest, DiscoveryReportsMatchingAccessoriesInBatchesAndStopsAtTheEndOfItsDuration) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController();
  auto listener = MakeImplementation<DiscoveryRecorder>();
  auto settings = discovery->makeSettingsBuilder()
                      ->addProtocol(cc::Protocol::ANY)
                      ->addAccessoryCategory(cc::AccessoryCategory::ANY)
                      ->duration(Seconds(3))
                      ->build();
  // The list is empty before any run, so the list read at the end holds only what this run found.
  EXPECT_TRUE(c->getDiscoveredAccessories(nullptr).size() == 0);
  // The caller's thread is kept so that each logged entry can be checked against it. Every
  // notification must come from another thread, never synchronously from inside start.
  const std::thread::id caller = std::this_thread::get_id();
  discovery->start(settings, ViewOf<cc::IDiscoveryListener>(listener));
  EXPECT_TRUE(stub::DiscoveryRunning());
  // Waits until the service has nothing left to deliver before reading the log. ASSERT stops the
  // test, because reading entries before that would race with delivery.
  ASSERT_TRUE(stub::WaitIdle());
  for (const Line& l : gLog.Entries()) EXPECT_NE(l.thread, caller) << "notified from inside the call";
  // The first batch is delivered as one discovered call carrying two identities, right after
  // discoveryStarted.
  EXPECT_EQ(Delivered(), (Lines{"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)"}));
  Advance(1s);
  EXPECT_EQ(gLog.Take(), (Lines{"discovered(ph-0005, toy-0006)"}));
  Advance(1s);
  EXPECT_EQ(gLog.Take(), (Lines{"discovered(odd-0007)"}));
  // 999ms leaves the total at 2.999s and nothing arrives. The next 1ms reaches exactly 3s and
  // brings the stop, so the duration ends neither early nor late.
  Advance(999ms);
  EXPECT_EQ(gLog.Take(), Lines{});
  Advance(1ms);
  EXPECT_EQ(gLog.Take(), (Lines{"discoveryStopped"}));
  // After the timed stop, the service itself reports discovery as no longer running.
  EXPECT_FALSE(stub::DiscoveryRunning());

  Lines discovered;
  // The accumulated list keeps the order in which the batches were reported.
  for (const auto& a : c->getDiscoveredAccessories(nullptr)) discovered.push_back(Text(a->getIdentity()));
  EXPECT_EQ(discovered, (Lines{"gp-0002", "hs-0003-a-very-long-identity-string", "ph-0005", "toy-0006", "odd-0007"}));
}

// Duration 0 makes each run start and stop inside start, so the expected lines end in
// discoveryStopped without any Advance. USB matches no accessory, so that run reports only start
// and stop.
TEST_F(FlowsTest, DiscoveryFiltersByProtocolAndCategory) {
  struct Case {
    cc::Protocol protocol;
    cc::AccessoryCategory category;
    Lines lines;
  };
  const Case cases[] = {
      {cc::Protocol::BLUETOOTH, cc::AccessoryCategory::GAME_CONTROLLER,
       {"discoveryStarted", "discovered(gp-0002)", "discoveryStopped"}},
      {cc::Protocol::USB, cc::AccessoryCategory::ANY, {"discoveryStarted", "discoveryStopped"}},
      {cc::Protocol::ANY, cc::AccessoryCategory::PHONE, {"discoveryStarted", "discovered(ph-0005)", "discoveryStopped"}},
  };
  auto c = Controller();
  // A new controller and listener per case on the same service. The zero-length run of the
  // previous case has already ended, otherwise this start would throw Busy as the next test shows.
  for (const Case& k : cases) {
    auto discovery = c->makeDiscoveryController();
    auto listener = MakeImplementation<DiscoveryRecorder>();
    discovery->start(discovery->makeSettingsBuilder()
                         ->addProtocol(k.protocol)
                         ->addAccessoryCategory(k.category)
                         ->duration(Seconds(0))
                         ->build(),
                     ViewOf<cc::IDiscoveryListener>(listener));
    // The protocol and category values are printed so a failure names its row.
    EXPECT_EQ(Delivered(), k.lines) << Text(k.protocol.value) << " " << Text(k.category.value);
  }
}

// Only one discovery may run per service, and stop ends it at once.
TEST_F(FlowsTest, DiscoveryIsBusyWhileRunningAndStopsOnStop) {
  auto c = Controller();
  auto discovery = c->makeDiscoveryController();
  auto first = MakeImplementation<DiscoveryRecorder>();
  auto second = MakeImplementation<DiscoveryRecorder>();
  // Sixty seconds keeps the run alive until the explicit stop. No protocol or category is added
  // here.
  auto settings = discovery->makeSettingsBuilder()->duration(Seconds(60))->build();
  discovery->start(settings, ViewOf<cc::IDiscoveryListener>(first));
  // A different controller object from the same service is still refused with Busy, so the busy
  // state belongs to the service, not to the controller object.
  EXPECT_THROW(c->makeDiscoveryController()->start(settings, ViewOf<cc::IDiscoveryListener>(second)), err::Busy<void>);
  EXPECT_EQ(Delivered(), (Lines{"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)"}));
  // One reference means the refused start above kept no hold on the second listener.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 1u) << "the running discovery holds its listener";
  discovery->stop();
  EXPECT_EQ(Delivered(), Lines{"discoveryStopped"});
  // Stopping releases the listener reference the run held.
  EXPECT_EQ(stub::GetCounters().listenerReferences, 0u);
  discovery->stop();  // nothing runs: nothing happens
  // Advancing past the original 60 seconds shows the stopped run left no timer that would still
  // fire.
  Advance(60s);
  EXPECT_EQ(gLog.Take(), Lines{});
  // The same controller starts again after stop. Only the last line is checked because this start
  // delivers its own first batch before the stop.
  discovery->start(settings, ViewOf<cc::IDiscoveryListener>(second));
  discovery->stop();
  EXPECT_EQ(Delivered().back(), "discoveryStopped");
}

// Visibility has one state per service and ends on its duration, on a duration of 0 at once, or on
// stop from any controller object.
TEST_F(FlowsTest, VisibilityStartsAndStopsAtTheEndOfItsDurationOrOnStop) {
  auto c = Controller();
  auto visibility = c->getVisibilityController();
  auto listener = MakeImplementation<VisibilityRecorder>();
  auto subscription = visibility->addStateListener(ViewOf<cc::IVisibilityListener>(listener));
  // Builds Bluetooth visibility settings. s is the duration in seconds, and 0 means stop right
  // after starting.
  const auto settings = [&](bool discoverable, bool connectable, int64_t s) {
    return visibility->makeVisibilitySettingsBuilder()
        ->addProtocol(cc::Protocol::BLUETOOTH)
        ->discoverable(discoverable)
        ->connectable(connectable)
        ->duration(Seconds(s))
        ->build();
  };
  // Discoverable but not connectable for 120s. The stop arrives when exactly 120s have been
  // advanced.
  visibility->start(settings(true, false, 120));
  EXPECT_EQ(Delivered(), Lines{"visibilityStarted"});
  EXPECT_TRUE(stub::VisibilityStarted());
  Advance(120s);
  EXPECT_EQ(gLog.Take(), Lines{"visibilityStopped"});
  visibility->stop();  // not started: nothing
  // With duration 0, start and stop are both delivered from this one call.
  visibility->start(settings(true, true, 0));
  EXPECT_EQ(Delivered(), (Lines{"visibilityStarted", "visibilityStopped"}));
  visibility->start(settings(true, true, 30));
  c->getVisibilityController()->stop();  // another controller object, the same visibility
  EXPECT_EQ(Delivered(), (Lines{"visibilityStarted", "visibilityStopped"}));
  // A second unsubscribe of the same subscription must not throw; gtest would fail the test on an
  // escaping exception.
  subscription->unsubscribe();
  subscription->unsubscribe();
}

// Auto-pair pairs every matching unpaired accessory it finds, then runs until its duration ends.
TEST_F(FlowsTest, AutopairPairsItsTargetThenStopsAtTheEndOfItsDuration) {
  auto c = Controller();
  auto autopair = c->getAutoPairController();
  auto listener = MakeImplementation<AutoPairRecorder>();
  auto association = MakeImplementation<AssociationRecorder>();
  auto s1 = autopair->addListener(ViewOf<cc::IAutoPairListener>(listener));
  auto s2 = c->getMonitor()->addAssociationStateListener(ViewOf<cc::IAssociationStateListener>(association));
  // Find looks an accessory up by its exact identity. toy-0006 starts unpaired in the scenario.
  auto toy = Find(c, "toy-0006");
  EXPECT_FALSE(toy->isAssociated());
  autopair->start(autopair->makeSettingsBuilder()
                      ->addProtocol(cc::Protocol::BLUETOOTH)
                      ->addAccessoryCategory(cc::AccessoryCategory::ANY)
                      ->duration(Seconds(60))
                      ->build());
  // While auto-pair runs, another start is refused with Busy even with default settings.
  EXPECT_THROW(autopair->start(autopair->makeSettingsBuilder()->build()), err::Busy<void>);
  // Both listeners write to the same log, so this fixes the interleaving. The state change comes
  // first, then the association steps, then autoPaired after PAIRED.
  EXPECT_EQ(Delivered(), (Lines{"autoPairState(STARTED)", "association(toy-0006, ASSOCIATING)",
                                "association(toy-0006, PAIRED)", "autoPaired(toy-0006)"}));
  EXPECT_TRUE(toy->isAssociated());
  // No time has been advanced, so the association date is the test clock's start with a zero
  // fraction.
  EXPECT_EQ(toy->getLastAssociationDate(), (cc::RealTimeInstant{cc::RawTimeValue{stub::kTestClockStart.seconds, 0}}));
  Advance(60s);
  // Only the stop arrives at 60s. toy-0006 is already paired, so nothing else is paired during the
  // run.
  EXPECT_EQ(gLog.Take(), Lines{"autoPairState(STOPPED)"});

  // Nothing left to pair; stop ends it.
  autopair->start(autopair->makeSettingsBuilder()->duration(Seconds(60))->build());
  // Stop ends the run early, and its STOPPED follows STARTED in the same delivery.
  autopair->stop();
  EXPECT_EQ(Delivered(), (Lines{"autoPairState(STARTED)", "autoPairState(STOPPED)"}));
  s1->unsubscribe();
  s2->unsubscribe();
}

// Pairing: ASSOCIATING and the accessory's request; the response decides PAIRED or
// ASSOCIATION_ABORTED, told to the association listeners and as the pairing's completion.
TEST_F(FlowsTest, PairingRequestsAreAnsweredByTheResponse) {
  struct Case {
    const char* identity;
    bool accept;
    const char* key;
    cc::BluetoothPairingVariant variant;
    const char* request;
    const char* state;
  };
  // The request's variant and key come from the accessory, not the response. In these rows, a
  // response with the wrong variant aborts even when accept is true. The DISPLAY and INPUT rows
  // pair with accept false when the key fits, and abort when it doesn't.
  const Case cases[] = {
      {"gp-0002", true, "", cc::BluetoothPairingVariant::COMPARE, "gp-0002, COMPARE, \"482913\"", "PAIRED"},
      {"gp-0002", false, "", cc::BluetoothPairingVariant::COMPARE, "gp-0002, COMPARE, \"482913\"",
       "ASSOCIATION_ABORTED"},
      {"gp-0002", true, "", cc::BluetoothPairingVariant::CONSENT, "gp-0002, COMPARE, \"482913\"",
       "ASSOCIATION_ABORTED"},
      {"hs-0003-a-very-long-identity-string", false, "1234", cc::BluetoothPairingVariant::DISPLAY,
       "hs-0003-a-very-long-identity-string, DISPLAY, \"1234\"", "PAIRED"},
      {"hs-0003-a-very-long-identity-string", true, "4321", cc::BluetoothPairingVariant::DISPLAY,
       "hs-0003-a-very-long-identity-string, DISPLAY, \"1234\"", "ASSOCIATION_ABORTED"},
      {"ph-0005", false, "246810", cc::BluetoothPairingVariant::INPUT, "ph-0005, INPUT, \"\"", "PAIRED"},
      {"ph-0005", true, "", cc::BluetoothPairingVariant::INPUT, "ph-0005, INPUT, \"\"", "ASSOCIATION_ABORTED"},
      {"toy-0006", true, "YES", cc::BluetoothPairingVariant::CONSENT, "toy-0006, CONSENT, \"\"", "PAIRED"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.identity + std::string(" ") + k.state);
    // Reinstalling the scenario per row undoes the previous row's pairing; starting on a paired
    // accessory throws Fail.
    stub::Install(TestScenario());
    auto c = Controller();
    auto pairing = c->getAssociationController()->getBluetoothPairingController();
    auto listener = MakeImplementation<PairingRecorder>();
    auto association = MakeImplementation<AssociationRecorder>();
    auto s1 = pairing->addRequestListener(ViewOf<cc::IBluetoothPairingListener>(listener));
    auto s2 = c->getMonitor()->addAssociationStateListener(ViewOf<cc::IAssociationStateListener>(association));
    auto accessory = Find(c, k.identity);
    pairing->start(accessory);
    EXPECT_EQ(Delivered(), (Lines{"association(" + std::string(k.identity) + ", ASSOCIATING)",
                                  "pairingRequest(" + std::string(k.request) + ")"}));
    // The request stays pending until a response or its timeout.
    EXPECT_EQ(stub::PendingPairingRequests(), Lines{k.identity});
    pairing->sendResponse(accessory,
                          pairing->makeResponseBuilder()->accept(k.accept)->key(k.key)->variant(k.variant)->build());
    EXPECT_EQ(Delivered(), (Lines{"association(" + std::string(k.identity) + ", " + k.state + ")",
                                  "pairingCompleted(" + std::string(k.identity) + ", " + k.state + ")"}));
    // Only a PAIRED outcome leaves the accessory associated.
    EXPECT_EQ(accessory->isAssociated(), std::string(k.state) == "PAIRED");
    // The first response consumed the pending request, so a second one finds nothing and throws
    // NotFound.
    EXPECT_THROW(pairing->sendResponse(accessory, pairing->makeResponseBuilder()->build()), err::NotFound<void>);
    s1->unsubscribe();
    s2->unsubscribe();
  }
}

// An unanswered request is aborted after exactly 30 seconds.
TEST_F(FlowsTest, APairingRequestWithoutResponseIsAbortedAfterThirtySeconds) {
  auto c = Controller();
  auto pairing = c->getAssociationController()->getBluetoothPairingController();
  auto listener = MakeImplementation<PairingRecorder>();
  auto s = pairing->addRequestListener(ViewOf<cc::IBluetoothPairingListener>(listener));
  pairing->start(Find(c, "ph-0005"));
  EXPECT_EQ(stub::PendingPairingRequests(), Lines{"ph-0005"});
  // A second start for the accessory whose request is pending is Busy. An already paired accessory
  // fails with Fail instead.
  EXPECT_THROW(pairing->start(Find(c, "ph-0005")), err::Busy<void>);
  EXPECT_THROW(pairing->start(Find(c, "rc-0001")), err::Fail<void>) << "already paired";
  EXPECT_EQ(Delivered(), Lines{"pairingRequest(ph-0005, INPUT, \"\")"});
  // 29s delivers nothing; the next second brings the abort, so the timeout is exactly 30s.
  Advance(29s);
  EXPECT_EQ(gLog.Take(), Lines{});
  Advance(1s);
  // Only pairingCompleted is logged because no association listener is subscribed here.
  EXPECT_EQ(gLog.Take(), Lines{"pairingCompleted(ph-0005, ASSOCIATION_ABORTED)"});
  EXPECT_EQ(stub::PendingPairingRequests(), Lines{});
  s->unsubscribe();
}

// Each row runs on a freshly installed scenario and checks the exact notifications. Calls that
// would not change an accessory's state produce none and throw nothing.
TEST_F(FlowsTest, UnpairDisconnectsFirstAndConnectionsChangeInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(const BasePtr<cc::IConnectivityController>&)> call;
    Lines lines;
  };
  // Returns a closure for one identity. It stores the literal's pointer, which stays valid for the
  // whole program.
  const auto unpair = [](const char* id) {
    return [id](const BasePtr<cc::IConnectivityController>& c) {
      c->getAssociationController()->getBluetoothPairingController()->unpair(Find(c, id));
    };
  };
  // Unpairing a connected accessory first runs the full disconnect, with HOST_USER_TERMINATED, and
  // only then the disassociation.
  const Case cases[] = {
      {"unpair a connected accessory", unpair("rc-0001"),
       {"connection(rc-0001, DISCONNECTING, NO_ERROR)", "connection(rc-0001, DISCONNECTED, HOST_USER_TERMINATED)",
        "association(rc-0001, DISASSOCIATING)", "association(rc-0001, UNPAIRED)"}},
      {"unpair a paired accessory", unpair("usb-gc-0008"),
       {"association(usb-gc-0008, DISASSOCIATING)", "association(usb-gc-0008, UNPAIRED)"}},
      {"connect", [](auto& c) { c->getConnectionController()->connect(Find(c, "usb-gc-0008")); },
       {"connection(usb-gc-0008, CONNECTING, NO_ERROR)", "connection(usb-gc-0008, CONNECTED, NO_ERROR)"}},
      {"connect a connected accessory", [](auto& c) { c->getConnectionController()->connect(Find(c, "kb-0004")); }, {}},
      {"disconnect", [](auto& c) { c->getConnectionController()->disconnect(Find(c, "kb-0004")); },
       {"connection(kb-0004, DISCONNECTING, NO_ERROR)", "connection(kb-0004, DISCONNECTED, HOST_USER_TERMINATED)"}},
      {"disconnect an accessory that is not connected",
       [](auto& c) { c->getConnectionController()->disconnect(Find(c, "usb-gc-0008")); }, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh scenario per row, so an earlier row's connect or unpair can't change this row's
    // starting state.
    stub::Install(TestScenario());
    auto c = Controller();
    auto association = MakeImplementation<AssociationRecorder>();
    auto connection = MakeImplementation<ConnectionRecorder>();
    auto monitor = c->getMonitor();
    auto s1 = monitor->addAssociationStateListener(ViewOf<cc::IAssociationStateListener>(association));
    auto s2 = monitor->addConnectionStateListener(ViewOf<cc::IConnectionStateListener>(connection));
    k.call(c);
    EXPECT_EQ(Delivered(), k.lines);
    s1->unsubscribe();
    s2->unsubscribe();
  }
}

// Connects and unpairs show up in the associated and connected lists and in the accessory objects'
// state and dates.
TEST_F(FlowsTest, StateChangesShowInTheListsAndTheAccessories) {
  auto c = Controller();
  // Collects identities in list order, so the comparisons also check ordering.
  const auto identities = [](const cc::AccessoryArray& list) {
    Lines ids;
    for (const auto& a : list) ids.push_back(Text(a->getIdentity()));
    return ids;
  };
  EXPECT_EQ(identities(c->getAssociatedAccessories(nullptr)), (Lines{"rc-0001", "kb-0004", "usb-gc-0008"}));
  EXPECT_EQ(identities(c->getConnectedAccessories(nullptr)), (Lines{"rc-0001", "kb-0004"}));
  c->getConnectionController()->connect(Find(c, "usb-gc-0008"));
  c->getAssociationController()->getBluetoothPairingController()->unpair(Find(c, "rc-0001"));
  // Waits until both calls have taken effect before reading the lists.
  ASSERT_TRUE(stub::WaitIdle());
  // rc-0001 leaves both lists after unpair, and usb-gc-0008 is added at the end of the connected
  // list.
  EXPECT_EQ(identities(c->getAssociatedAccessories(nullptr)), (Lines{"kb-0004", "usb-gc-0008"}));
  EXPECT_EQ(identities(c->getConnectedAccessories(nullptr)), (Lines{"kb-0004", "usb-gc-0008"}));
  const auto stick = Find(c, "usb-gc-0008");
  EXPECT_TRUE(stick->isConnected());
  // Both dates equal the clock's start because no time was advanced.
  EXPECT_EQ(stick->getLastConnectedDate().time, (cc::RawTimeValue{stub::kTestClockStart.seconds, 0}));
  EXPECT_EQ(Find(c, "rc-0001")->getLastDisconnectedDate().time, (cc::RawTimeValue{stub::kTestClockStart.seconds, 0}));
  // gp-0002 isn't paired, so both connect and unpair fail.
  EXPECT_THROW(c->getConnectionController()->connect(Find(c, "gp-0002")), err::Fail<void>) << "not paired";
  EXPECT_THROW(c->getAssociationController()->getBluetoothPairingController()->unpair(Find(c, "gp-0002")),
               err::Fail<void>);
}

// rc starts at 0s and gp at 1s; each update ends 2s after its start. rc reports updated at 2s and
// gp reports failed at 3s.
TEST_F(FlowsTest, FirmwareUpdatesEndAfterTwoSecondsUpdatedOrFailed) {
  auto c = Controller();
  auto remote = c->getRemoteControlController();
  // The label marks which controller's recorder wrote a line.
  auto rcListener = MakeImplementation<DfuRecorder>("rc");
  auto gpListener = MakeImplementation<DfuRecorder>("gp");
  auto rc = remote->getRemoteDfuController(Find(c, "rc-0001"));
  auto gp = remote->getRemoteDfuController(Find(c, "gp-0002"));
  auto s1 = rc->addListener(ViewOf<cc::IRemoteDfuListener>(rcListener));
  auto s2 = gp->addListener(ViewOf<cc::IRemoteDfuListener>(gpListener));
  rc->start();
  EXPECT_THROW(rc->start(), err::Busy<void>);
  EXPECT_EQ(Delivered(), Lines{"dfuStarted(rc)"});
  Advance(1s);
  // Forced updates are reached through the second interface, which gp-0002's controller offers.
  gp.QueryInterface<cc::IRemoteDfuController2>()->startForcedDfu();
  EXPECT_EQ(Delivered(), Lines{"dfuStarted(gp)"});
  Advance(1s);
  EXPECT_EQ(gLog.Take(), Lines{"dfuUpdated(rc)"});
  Advance(1s);
  EXPECT_EQ(gLog.Take(), Lines{"dfuFailed(gp)"});
  // The successful update changed rc-0001's firmware version; gp-0002 reads 2.0.0 after its
  // failure.
  EXPECT_EQ(Text(Find(c, "rc-0001")->getFirmwareVersion()), "1.3.0");
  EXPECT_EQ(Text(Find(c, "gp-0002")->getFirmwareVersion()), "2.0.0");
  // kb-0004's controller doesn't offer the second interface, so the query comes back empty.
  EXPECT_FALSE(remote->getRemoteDfuController(Find(c, "kb-0004")).TryQueryInterface<cc::IRemoteDfuController2>())
      << "no forced updates for kb-0004";
  s1->unsubscribe();
  s2->unsubscribe();
}

// Notifications injected with stub::Emit reach every subscribed listener with their text
// unchanged.
TEST_F(FlowsTest, EmittedNotificationsReachTheirListenersWithAnyText) {
  auto c = Controller();
  auto monitor = c->getMonitor();
  auto information = MakeImplementation<InformationRecorder>();
  auto information1 = MakeImplementation<InformationRecorder1>();
  auto association = MakeImplementation<AssociationRecorder>();
  auto connection = MakeImplementation<ConnectionRecorder>();
  auto pairing = MakeImplementation<PairingRecorder>();
  auto error = MakeImplementation<ErrorRecorder>();
  auto autopair = MakeImplementation<AutoPairRecorder>();
  auto visibility = MakeImplementation<VisibilityRecorder>();
  // Two information listeners are subscribed, so most information notifications appear twice in
  // the expected lines.
  std::vector<BasePtr<ozmi::ISubscription>> subscriptions = {
      monitor->addAccessoryInformationListener(ViewOf<cc::IAccessoryInformationListener>(information)),
      monitor->addAccessoryInformationListener(ViewOf<cc::IAccessoryInformationListener>(information1)),
      monitor->addAssociationStateListener(ViewOf<cc::IAssociationStateListener>(association)),
      monitor->addConnectionStateListener(ViewOf<cc::IConnectionStateListener>(connection)),
      c->getAssociationController()->getBluetoothPairingController()->addRequestListener(
          ViewOf<cc::IBluetoothPairingListener>(pairing)),
      c->addErrorListener(ViewOf<cc::IErrorListener>(error)),
      c->getAutoPairController()->addListener(ViewOf<cc::IAutoPairListener>(autopair)),
      c->getVisibilityController()->addStateListener(ViewOf<cc::IVisibilityListener>(visibility)),
  };
  // Arbitrary bytes, quotes, a semicolon and a newline. The expected line holds them unchanged
  // between quotes.
  const std::string odd = "Bad \xC3\x28 \"quoted\"; key:value\nnext";
  struct Case {
    stub::Notification note;
    Lines lines;
  };
  // Builds a notification of a kind with an identity and optional text. Service-wide kinds get an
  // empty identity.
  const auto note = [](stub::Note kind, std::string id, std::string text = {}) {
    stub::Notification n;
    n.kind = kind;
    n.identity = std::move(id);
    n.text = std::move(text);
    return n;
  };
  stub::Notification battery = note(stub::Note::kBatteryLevel, "rc-0001");
  // A negative battery level is passed through as is.
  battery.number = -5;
  stub::Notification nullInfo = note(stub::Note::kConnectionState, "kb-0004", "REJECTED");
  // Without information, the third field is written as null.
  nullInfo.withInformation = false;
  stub::Notification reason = note(stub::Note::kConnectionState, "kb-0004", "DISCONNECTED");
  // The reason field is delivered as the connection's reason.
  reason.reason = "GENERAL_ERROR";
  stub::Notification nullAssociation = note(stub::Note::kAssociationState, "gp-0002", "paired");
  nullAssociation.withInformation = false;
  stub::Notification request = note(stub::Note::kPairingRequest, "gp-0002", "COMPARE");
  // The key bytes appear unchanged in the recorded request.
  request.key = "\xFF\xFE" "999";
  // firmwareAvailable appears once while the other information kinds appear twice, so only one of
  // the two information recorders records it.
  const Case cases[] = {
      {battery, {"battery(rc-0001, -5)", "battery(rc-0001, -5)"}},
      {note(stub::Note::kNameChanged, "toy-0006", odd), {"name(toy-0006, \"" + odd + "\")", "name(toy-0006, \"" + odd + "\")"}},
      {note(stub::Note::kFirmwareVersionAvailable, "rc-0001", "9.9.9"), {"firmwareAvailable(rc-0001, \"9.9.9\")"}},
      {note(stub::Note::kAliasAdded, "rc-0001", "kb-0004"), {"aliasAdded(rc-0001, kb-0004)", "aliasAdded(rc-0001, kb-0004)"}},
      {note(stub::Note::kAliasRemoved, "rc-0001", "kb-0004"),
       {"aliasRemoved(rc-0001, kb-0004)", "aliasRemoved(rc-0001, kb-0004)"}},
      {nullInfo, {"connection(kb-0004, REJECTED, null)"}},
      {reason, {"connection(kb-0004, DISCONNECTED, GENERAL_ERROR)"}},
      {nullAssociation, {"association(gp-0002, paired, null)"}},
      {request, {"pairingRequest(gp-0002, COMPARE, \"\xFF\xFE" "999\")"}},
      {note(stub::Note::kPairingCompleted, "gp-0002", "ASSOCIATION_ABORTED"),
       {"pairingCompleted(gp-0002, ASSOCIATION_ABORTED)"}},
      {note(stub::Note::kCriticalError, ""), {"criticalError"}},
      {note(stub::Note::kAutoPairState, "", "ABORTED"), {"autoPairState(ABORTED)"}},
      {note(stub::Note::kAutoPaired, "toy-0006"), {"autoPaired(toy-0006)"}},
      {note(stub::Note::kVisibilityStopped, ""), {"visibilityStopped"}},
  };
  for (const Case& k : cases) {
    stub::Emit(k.note);
    // The first expected line names the case when a check fails.
    EXPECT_EQ(Delivered(), k.lines) << k.lines.front();
  }
  // The emitted request waits for its response.
  EXPECT_EQ(stub::PendingPairingRequests(), Lines{"gp-0002"});
  // Releases every listener added above.
  for (auto& s : subscriptions) s->unsubscribe();
}

// Each lookup or list call creates new accessory objects. Lookups match the identity exactly, and
// old objects don't keep a removed accessory alive.
TEST_F(FlowsTest, EveryListOrLookupHandsOutNewAccessoryObjects) {
  auto c = Controller();
  auto a = Find(c, "rc-0001");
  auto b = Find(c, "rc-0001");
  // Two lookups of the same identity give two distinct objects.
  EXPECT_NE(a.get(), b.get());
  // Each list call builds its own objects, so the first entries of two calls differ.
  EXPECT_NE(c->getConnectedAccessories(nullptr).begin()->get(), c->getConnectedAccessories(nullptr).begin()->get());
  // The objects from the two list calls are already gone, leaving the controller plus a and b.
  EXPECT_EQ(stub::GetCounters().objects, 3u) << "the controller and two accessories";
  // The match is exact: letter case and a trailing space both make the lookup fail.
  EXPECT_THROW(Find(c, "RC-0001"), err::NotFound<void>);
  EXPECT_THROW(Find(c, "rc-0001 "), err::NotFound<void>);
  EXPECT_TRUE(stub::RemoveAccessory("rc-0001"));
  // After removal, a call on an object handed out earlier throws NotFound.
  EXPECT_THROW(a->getName(), err::NotFound<void>) << "an object of a removed accessory";
}

}  // namespace
}  // namespace service_test
