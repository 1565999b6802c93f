// The synchronous-final mode: the notifications a call causes, final ones included, arrive
// on the caller's thread before the call returns; those the clock causes still come from the
// service's threads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "service_fixture.h"

namespace service_test {
namespace {

class SyncFinalTest : public ServiceTest {
 protected:
  // Every Install of this fixture, in SetUp and in each test case, uses the synchronous-final
  // scenario.
  stub::Scenario TestScenario() override {
    stub::Scenario s = ServiceTest::TestScenario();
    s.syncFinal = true;
    return s;
  }

  // The lines written so far, each of which must have come from this thread.
  static Lines FromThisThread() {
    Lines lines;
    for (const Line& l : gLog.Entries()) {
      // Any line delivered on another thread fails here, with the line's text as the message.
      EXPECT_EQ(l.thread, std::this_thread::get_id()) << l.text;
      lines.push_back(l.text);
    }
    // The log is emptied after reading, so the next check starts from new lines.
    gLog.Take();
    return lines;
  }
};

// Every listener of the service, registered for the length of a test case.
struct AllListeners {
  // The discovery recorder is not registered here; the cases pass it to start instead.
  explicit AllListeners(const Ctl& c) {
    auto monitor = c->getMonitor();
    // The DFU listener is registered on a controller obtained here for rc-0001, separate from the
    // one a case may start.
    subscriptions = {
        monitor->addAssociationStateListener(View<cc::IAssociationStateListener>(association)),
        monitor->addConnectionStateListener(View<cc::IConnectionStateListener>(connection)),
        c->getVisibilityController()->addStateListener(View<cc::IVisibilityListener>(visibility)),
        c->getAutoPairController()->addListener(View<cc::IAutoPairListener>(autopair)),
        c->getAssociationController()->getBluetoothPairingController()->addRequestListener(
            View<cc::IBluetoothPairingListener>(pairing)),
        c->getRemoteControlController()
            ->getRemoteDfuController(c->getAccessoryByIdentity("rc-0001"))
            ->addListener(View<cc::IRemoteDfuListener>(dfu)),
    };
  }
  // Unsubscribing every registration lets the fixture's teardown find no registration or listener
  // reference left.
  ~AllListeners() {
    for (auto& s : subscriptions) s->unsubscribe();
  }

  // Members are initialised in declaration order before the constructor body runs, so every
  // recorder exists when it is subscribed. subscriptions comes last and is filled only in the
  // body.
  BasePtr<DiscoveryRecorder> discovery = MakeImplementation<DiscoveryRecorder>();
  BasePtr<AssociationRecorder> association = MakeImplementation<AssociationRecorder>();
  BasePtr<ConnectionRecorder> connection = MakeImplementation<ConnectionRecorder>();
  BasePtr<VisibilityRecorder> visibility = MakeImplementation<VisibilityRecorder>();
  BasePtr<AutoPairRecorder> autopair = MakeImplementation<AutoPairRecorder>();
  BasePtr<PairingRecorder> pairing = MakeImplementation<PairingRecorder>();
  BasePtr<DfuRecorder> dfu = MakeImplementation<DfuRecorder>("rc");
  std::vector<BasePtr<ozmi::ISubscription>> subscriptions;
};

TEST_F(SyncFinalTest, FinalNotificationsArriveFromInsideTheCall) {
  struct Case {
    const char* what;
    // Whatever before causes is thrown away; only the lines the call causes are compared.
    std::function<void(const Ctl&, AllListeners&)> before;  // its notifications are not looked at
    std::function<void(const Ctl&, AllListeners&)> call;
    Lines lines;
  };
  // Returns a case step that starts discovery on a new controller, with the given duration in
  // seconds. With 0 seconds, the stop also comes within start.
  const auto discoveryStart = [](int64_t s) {
    return [s](const Ctl& c, AllListeners& l) {
      auto d = c->makeDiscoveryController();
      d->start(d->makeSettingsBuilder()->duration(Seconds(s))->build(), View<cc::IDiscoveryListener>(l.discovery));
    };
  };
  const auto visibilityStart = [](int64_t s) {
    return [s](const Ctl& c, AllListeners&) {
      auto v = c->getVisibilityController();
      v->start(v->makeVisibilitySettingsBuilder()->discoverable(true)->duration(Seconds(s))->build());
    };
  };
  const auto autopairStart = [](int64_t s) {
    return [s](const Ctl& c, AllListeners&) {
      auto a = c->getAutoPairController();
      a->start(a->makeSettingsBuilder()->duration(Seconds(s))->build());
    };
  };
  const auto pairingOf = [](const Ctl& c) { return c->getAssociationController()->getBluetoothPairingController(); };
  const auto none = [](const Ctl&, AllListeners&) {};
  // Each case: a fresh service, every listener subscribed, before run and its lines thrown away,
  // then the call. The lines the call causes must match exactly, in order, and all come from this
  // thread.
  const Case cases[] = {
      {"discovery start", none, discoveryStart(60),
       {"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)"}},
      {"discovery stop", discoveryStart(60), [](const Ctl& c, AllListeners&) { c->makeDiscoveryController()->stop(); },
       {"discoveryStopped"}},
      {"discovery start with no duration", none, discoveryStart(0),
       {"discoveryStarted", "discovered(gp-0002, hs-0003-a-very-long-identity-string)", "discoveryStopped"}},
      {"visibility stop", visibilityStart(60),
       [](const Ctl& c, AllListeners&) { c->getVisibilityController()->stop(); }, {"visibilityStopped"}},
      {"visibility start with no duration", none, visibilityStart(0), {"visibilityStarted", "visibilityStopped"}},
      {"autopair stop", autopairStart(60), [](const Ctl& c, AllListeners&) { c->getAutoPairController()->stop(); },
       {"autoPairState(STOPPED)"}},
      {"autopair start with no duration", none, autopairStart(0),
       {"autoPairState(STARTED)", "association(toy-0006, ASSOCIATING)", "association(toy-0006, PAIRED)",
        "autoPaired(toy-0006)", "autoPairState(STOPPED)"}},
      {"pairing response", [&](const Ctl& c, AllListeners&) { pairingOf(c)->start(c->getAccessoryByIdentity("gp-0002")); },
       [&](const Ctl& c, AllListeners&) {
         // Pairing with gp-0002 was started in before, so accepting with the COMPARE variant
         // finishes it within the call: association PAIRED, then pairingCompleted.
         auto p = pairingOf(c);
         p->sendResponse(c->getAccessoryByIdentity("gp-0002"),
                         p->makeResponseBuilder()->accept(true)->variant(cc::BluetoothPairingVariant::COMPARE)->build());
       },
       {"association(gp-0002, PAIRED)", "pairingCompleted(gp-0002, PAIRED)"}},
      {"unpair", none, [&](const Ctl& c, AllListeners&) { pairingOf(c)->unpair(c->getAccessoryByIdentity("rc-0001")); },
       {"connection(rc-0001, DISCONNECTING, NO_ERROR)", "connection(rc-0001, DISCONNECTED, HOST_USER_TERMINATED)",
        "association(rc-0001, DISASSOCIATING)", "association(rc-0001, UNPAIRED)"}},
      {"firmware update", none,
       [](const Ctl& c, AllListeners&) {
         // Starting the update of rc-0001 must bring both the started and the updated notification
         // within the call.
         c->getRemoteControlController()->getRemoteDfuController(c->getAccessoryByIdentity("rc-0001"))->start();
       },
       {"dfuStarted(rc)", "dfuUpdated(rc)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh install per case, so no discovery, pairing or state from an earlier case carries
    // over.
    stub::Install(TestScenario());
    {
      auto c = Controller();
      AllListeners listeners(c);
      k.before(c, listeners);
      // Throws away what installing, subscribing and before have logged.
      gLog.Take();
      k.call(c, listeners);
      EXPECT_EQ(FromThisThread(), k.lines);
      // Stops whatever the case left running, then throws away those lines before the listeners
      // unsubscribe.
      c->makeDiscoveryController()->stop();
      c->getAutoPairController()->stop();
      c->getVisibilityController()->stop();
      gLog.Take();
    }
    // Waits for the service to go idle once the listeners and the controller are gone, before the
    // next install.
    ASSERT_TRUE(stub::WaitIdle());
  }
}

TEST_F(SyncFinalTest, TheClockStillNotifiesFromTheServiceThreads) {
  auto c = Controller();
  AllListeners listeners(c);
  auto d = c->makeDiscoveryController();
  // A 2-second discovery; its start lines are discarded below.
  d->start(d->makeSettingsBuilder()->duration(Seconds(2))->build(), View<cc::IDiscoveryListener>(listeners.discovery));
  gLog.Take();
  // The clock, not a call, causes the last batch and the stop.
  Advance(2s);
  const std::vector<Line> lines = gLog.Entries();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "discovered(ph-0005, toy-0006)");
  EXPECT_EQ(lines[1].text, "discoveryStopped");
  // The stop the clock caused was delivered on a service thread, not on the test's thread.
  EXPECT_NE(lines[1].thread, std::this_thread::get_id());
  gLog.Take();
  // With synchronous-final turned off, even the notifications a call causes arrive from the
  // service's threads.
  stub::SetSyncFinal(false);
  c->getAssociationController()->getBluetoothPairingController()->unpair(c->getAccessoryByIdentity("usb-gc-0008"));
  ASSERT_TRUE(stub::WaitIdle());
  const std::vector<Line> unpair = gLog.Entries();
  // Unpairing this accessory gives exactly two lines, and neither may come from the test's thread.
  ASSERT_EQ(unpair.size(), 2u);
  for (const Line& l : unpair) EXPECT_NE(l.thread, std::this_thread::get_id()) << l.text;
  gLog.Take();
}

}  // namespace
}  // namespace service_test
