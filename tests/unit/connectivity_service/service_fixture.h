// Base fixture of the stand-in service's tests: a fresh framework stand-in and service (test
// clock) before each test; after it, everything delivered and nothing left: no service
// object, registration or listener reference, the component held by the framework alone,
// and no framework object.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "connectivity_controller/interfaces.h"
#include "connectivity_stub/control.h"
#include "ozmi/process.h"
#include "ozmi_stub/control.h"
#include "recorders.h"

namespace service_test {

namespace stub = connectivity_stub;
using namespace std::chrono_literals;

inline constexpr char kPath[] = "/com.tarsil.vantor.connectivity_controller";

using Lines = std::vector<std::string>;
using Ctl = BasePtr<cc::IConnectivityController>;

inline cc::RealTimeDuration Seconds(int64_t s) { return cc::RealTimeDuration{cc::RawTimeValue{s, 0}}; }

class ServiceTest : public ::testing::Test {
 protected:
  virtual stub::Scenario TestScenario() {
    stub::Scenario s;
    s.testClock = true;
    return s;
  }

  void SetUp() override {
    ozmi_stub::Reset();
    stub::Install(TestScenario());
    gLog.Take();
  }

  void TearDown() override {
    EXPECT_TRUE(stub::WaitIdle());
    EXPECT_EQ(stub::GetCounters(), stub::Counters{}) << "service objects, registrations or listener references left";
    if (TestScenario().component != stub::Component::kNone) {
      EXPECT_EQ(stub::ComponentReferences(), 1u) << "references on the component left";
    }
    stub::Install(TestScenario());
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u) << "array storage leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), 0u) << "framework objects leaked";
  }

  // The connectivity controller, reached as the client reaches it.
  static Ctl Controller() {
    BasePtr<ozmi::IStandard> component = ozmi::GetProcess()->getComponent(kPath);
    return component.QueryInterface<cc::IConnectivityManager>()->getConnectivityController();
  }

  static BasePtr<cc::IAccessory> Find(const Ctl& c, const std::string& identity) {
    return c->getAccessoryByIdentity(identity);
  }

  // Moves the test clock and waits for what it caused.
  static void Advance(std::chrono::milliseconds by) {
    stub::AdvanceClock(by);
    ASSERT_TRUE(stub::WaitIdle());
  }

  static std::vector<std::string> Delivered() {
    EXPECT_TRUE(stub::WaitIdle());
    return gLog.Take();
  }
};

}  // namespace service_test
