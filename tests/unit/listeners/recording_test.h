// Fixture of the tests that use the recording listeners: clean records and a clean
// framework stand-in around each test.
#pragma once

#include "../ozmi/stub_fixture.h"
#include "recording_listeners.h"

class RecordingTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    ResetRecords();
  }
  void TearDown() override {
    ResetRecords();
    StubTest::TearDown();
  }
};
