// Base fixture of the client's tests: a clean framework stand-in before each test, and no
// array storage, error object or framework object of the test left after it. The bridge's
// logger, fetched once and kept for the process, is made before the count is taken.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "ozmi_stub/control.h"
#include "client/QuorClientConnControl.h"
#include "turbomodule/Logging.h"

namespace client_test {

class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com::tarsil::vantor::turbomodule::logMessage(0, "");
    ozmi_stub::Reset();
    otherObjects_ = ozmi_stub::LiveOtherObjects();
  }
  void TearDown() override {
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u) << "array storage leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), otherObjects_) << "framework objects leaked";
  }

 private:
  size_t otherObjects_ = 0;
};

// With a client that was never initialised.
class ClientTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    client = std::make_unique<com::tarsil::quor::client::quban::QuorClientConnControl>();
  }
  void TearDown() override {
    client.reset();
    StubTest::TearDown();
  }
  std::unique_ptr<com::tarsil::quor::client::quban::QuorClientConnControl> client;
};

}  // namespace client_test
