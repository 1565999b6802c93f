// Base fixture of the client against the stand-in service (test clock): a fresh framework
// stand-in and service and a new client before each test; after it, the client destroyed,
// every notification delivered and nothing left: no service object, registration or
// listener reference, the component held by the framework alone, and no framework object
// but the bridge's logger, which lives for the process.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/QuorClientConnControl.h"
#include "client_log.h"
#include "connectivity_stub/control.h"
#include "ozmi_stub/control.h"
#include "recording_callback.h"
#include "turbomodule/Logging.h"

namespace client_test {

namespace stub = connectivity_stub;

// Runs step again and again on a thread of its own until Stop() or its own end, so that an
// assertion which ends a test early is reported instead of leaving a thread to be joined.
class RepeatingThread {
 public:
  explicit RepeatingThread(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          while (!stop_) step();
        }) {}
  RepeatingThread(const RepeatingThread&) = delete;
  RepeatingThread& operator=(const RepeatingThread&) = delete;
  ~RepeatingThread() { Stop(); }

  // Returns once the step that runs has ended.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ClientServiceTest : public ::testing::Test {
 protected:
  virtual stub::Scenario TestScenario() {
    stub::Scenario s;
    s.testClock = true;
    return s;
  }

  void SetUp() override {
    com::tarsil::vantor::turbomodule::logMessage(0, "");
    ozmi_stub::Reset();
    stub::Install(TestScenario());
    otherObjects_ = ozmi_stub::LiveOtherObjects();
    client = std::make_unique<quban::QuorClientConnControl>();
  }

  void TearDown() override {
    client.reset();
    EXPECT_TRUE(stub::WaitIdle());
    EXPECT_EQ(stub::GetCounters(), stub::Counters{})
        << "service objects, registrations or listener references left";
    if (TestScenario().component != stub::Component::kNone) {
      EXPECT_EQ(stub::ComponentReferences(), 1u) << "references on the component left";
    }
    stub::Install(TestScenario());
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u) << "array storage leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), otherObjects_) << "framework objects leaked";
  }

  // initialize with the recording callback; then an empty journal and a log mark.
  void Initialize() {
    ASSERT_EQ(client->initialize(&callback), 0);
    Forget();
  }

  // Starts the journal and the log afresh.
  void Forget() {
    stub::ClearJournal();
    mark = LogMark();
  }

  // Emits one notification and waits until it (and what it caused) has been delivered.
  static void Deliver(stub::Notification notification) {
    stub::Emit(std::move(notification));
    ASSERT_TRUE(stub::WaitIdle());
  }

  static stub::Notification Association(const std::string& identity, const std::string& state) {
    stub::Notification n;
    n.kind = stub::Note::kAssociationState;
    n.identity = identity;
    n.text = state;
    return n;
  }

  static stub::Notification Connection(const std::string& identity, const std::string& state,
                                       const std::string& reason = "NO_ERROR",
                                       bool withInformation = true) {
    stub::Notification n;
    n.kind = stub::Note::kConnectionState;
    n.identity = identity;
    n.text = state;
    n.reason = reason;
    n.withInformation = withInformation;
    return n;
  }

  // The journal without what listeners read of the accessories and state information of a
  // notification: the calls that set up, tear down and ask lists.
  static std::vector<std::string> ControllerCalls() {
    std::vector<std::string> calls;
    for (std::string& call : stub::Journal()) {
      if (call.find(" @") != std::string::npos || call.starts_with("IConnectionStateInformation.")) continue;
      calls.push_back(std::move(call));
    }
    return calls;
  }

  // Makes every accessory of the service unassociated.
  static void UnassociateAll() {
    for (stub::Accessory a : stub::Accessories()) {
      a.associated = false;
      stub::PutAccessory(a);
    }
  }

  RecordingCallback callback;
  std::unique_ptr<quban::QuorClientConnControl> client;
  size_t mark = 0;

 private:
  size_t otherObjects_ = 0;
};

}  // namespace client_test
