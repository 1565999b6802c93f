// The module against the stand-in service's notifier threads and a fake JavaScript thread:
// its event function replaced and given back while events arrive, its sinks freed, its
// destruction during a flow of events. These run under ThreadSanitizer, and in the
// sanitizer build the leak checker sees every sink and record the module makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeEventLoop.h"
#include "client_log.h"
#include "connectivity_stub/control.h"
#include "ozmi_stub/control.h"
#include "turbo-modules/QuorClientTurboModule.h"
#include "turbomodule/Logging.h"
#include "turbomodule/NapiConversions.h"

namespace {

namespace stub = connectivity_stub;
using com::tarsil::quor::client::QuorClientTurboModule;
using com::tarsil::vantor::turbomodule::Callback;
using com::tarsil::vantor::turbomodule::convertToNapiValue;

class ModuleThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com::tarsil::vantor::turbomodule::logMessage(0, "");
    ozmi_stub::Reset();
    stub::Install(stub::Scenario{});  // real time: notifications come from the notifier threads
    otherObjects_ = ozmi_stub::LiveOtherObjects();
    module = std::make_unique<QuorClientTurboModule>();
    module->setEnv(loop.env());
  }

  void TearDown() override {
    module.reset();
    loop.tearDown();
    EXPECT_TRUE(stub::WaitIdle());
    EXPECT_EQ(stub::GetCounters(), stub::Counters{}) << "service objects, registrations or listener references left";
    EXPECT_EQ(stub::ComponentReferences(), 1u);
    EXPECT_EQ(loop.liveFunctions(), 0u);
    EXPECT_EQ(loop.misuses(), std::vector<std::string>{});
    stub::Install(stub::Scenario{});
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u) << "array storage leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), otherObjects_) << "framework objects leaked";
  }

  // A JavaScript function that counts its calls.
  Callback countingFunction(std::atomic<int>& calls) {
    return Callback(loop.env(), fake_napi::makeFunction([&calls](const std::vector<napi_value>&) {
                      ++calls;
                      return fake_napi::make(fake_napi::FakeValue(napi_undefined));
                    }));
  }

  // Runs the promise of deinitialize on the fake JavaScript thread: its settlement.
  std::string deinitialize() {
    const napi_value promise = convertToNapiValue(loop.env(), module->deinitialize());
    EXPECT_TRUE(loop.runUntil([&] { return loop.promiseState(promise) != "pending"; }));
    return loop.promiseState(promise);
  }

  // Association changes of four accessories, delivered by the notifier threads from now on.
  static void emitAssociationStates(int perAccessory) {
    for (int round = 0; round < perAccessory; ++round) {
      for (const char* identity : {"rc-0001", "gp-0002", "kb-0004", "usb-gc-0008"}) {
        stub::Notification notification;
        notification.kind = stub::Note::kAssociationState;
        notification.identity = identity;
        notification.text = round % 2 ? "PAIRED" : "ASSOCIATING";
        stub::Emit(std::move(notification));
      }
    }
  }

  fake_napi::FakeEventLoop loop;  // this thread is its JavaScript thread
  std::unique_ptr<QuorClientTurboModule> module;

 private:
  size_t otherObjects_ = 0;
};

TEST_F(ModuleThreadsTest, AThousandInitializeDeinitializeCyclesWhileEventsArrive) {
  std::atomic<int> calls{0};
  for (int cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_EQ(module->initialize(countingFunction(calls)), 0) << "cycle " << cycle;
    emitAssociationStates(8);
    if (cycle % 2 == 1) {
      // A second initialize replaces the function while the first client's events arrive.
      ASSERT_EQ(module->initialize(countingFunction(calls)), 0) << "cycle " << cycle;
    }
    loop.drain();
    ASSERT_EQ(deinitialize(), R"(fulfilled {"status":0})") << "cycle " << cycle;
    // Nothing of a cycle stays: the service holds nothing, every function was given back.
    ASSERT_EQ(stub::GetCounters().subscriptions, 0u) << "cycle " << cycle;
    ASSERT_TRUE(loop.runUntil([&] { return loop.liveFunctions() == 0; })) << "cycle " << cycle;
  }
  EXPECT_GT(calls.load(), 0);
}

TEST_F(ModuleThreadsTest, EventsArrivingWhileTheEnvironmentGoesAreDroppedAndReported) {
  std::atomic<int> calls{0};
  ASSERT_EQ(module->initialize(countingFunction(calls)), 0);
  emitAssociationStates(100);
  ASSERT_TRUE(loop.runUntil([&] { return calls.load() >= 20; }));
  const size_t mark = client_test::LogMark();
  // As in Node.js: the environment stops taking calls, then its instance data, the module,
  // is deleted while the notifier threads go on delivering.
  loop.tearDown([&] { module.reset(); });
  for (const std::string& line : client_test::Lines(mark)) {
    if (!line.starts_with("ERROR\t")) continue;
    EXPECT_TRUE(line.find("[Callback::invokeInternal] napi_call_threadsafe_function failed. Deleting callbackData") !=
                    std::string::npos ||
                line.find("[Callback::napiThreadsafeFunctionCallJs] Error calling JS callback. thread-safe function "
                          "is being torn down.") != std::string::npos)
        << line;
  }
}

}  // namespace
