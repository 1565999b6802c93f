// Base fixture of the runtime tests: a clean stand-in before each test, and nothing of
// the stand-in left alive after it.
#pragma once

#include <gtest/gtest.h>

#include "ozmi_stub/control.h"

class StubTest : public ::testing::Test {
 protected:
  void SetUp() override { ozmi_stub::Reset(); }
  void TearDown() override {
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), 0u) << "array storage leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), 0u) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), 0u) << "framework objects leaked";
  }
};
