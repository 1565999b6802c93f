// Its own executable: the process object is cached once per process.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ozmi/detail/register_dso.h"
#include "ozmi/process.h"
#include "stub_fixture.h"

namespace {

class ProcessTest : public StubTest {};

TEST_F(ProcessTest, AMissingProcessObjectIsNotCachedAndAFoundOneIs) {
  ozmi_stub::MakeGetProcessObjectReturnNull(1);
  try {
    ozmi::GetProcess();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "OZMI ABI mismatch");
  }
  EXPECT_EQ(ozmi_stub::GetProcessObjectCalls(), 1u);

  // Eight threads racing for the first successful lookup make one call between them.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  std::vector<void*> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < 8) {
      }
      seen[i] = ozmi::GetProcess().get();
    });
  }
  for (auto& t : threads) t.join();
  for (void* p : seen) EXPECT_EQ(p, ozmi_stub::ProcessObject());
  EXPECT_EQ(ozmi_stub::GetProcessObjectCalls(), 2u);
  ozmi_stub::MakeGetProcessObjectReturnNull(1);
  EXPECT_EQ(ozmi::GetProcess().get(), ozmi_stub::ProcessObject());
  EXPECT_EQ(ozmi_stub::GetProcessObjectCalls(), 2u);
}

// This program carries the runtime, so its own loading registered it once.
TEST_F(ProcessTest, RunningTheRegistrationAgainMakesNoCall) {
  ASSERT_EQ(ozmi_stub::Registrations().size(), 1u);
  ozmi::detail::RegisterDsoOnce();
  EXPECT_EQ(ozmi_stub::Registrations().size(), 1u);
}

}  // namespace
