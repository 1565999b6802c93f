// Starts of discovery, autopair, visibility and a firmware update that the service refuses,
// while allocations of the client fail, one after the other: whichever allocation fails, also
// one made while the service's error is turned into an exception, and whatever leaves the
// start (a status, std::bad_alloc), the run the start counted is given back and what it
// registered is cancelled, so that the next whole run still releases at its end and nothing
// stays registered.
//
// This program replaces operator new: Arm(n) lets n allocations of the calling thread's code
// in this program through and makes the next one throw std::bad_alloc. Allocations made by the
// shared libraries (the stand-ins, the C++ library) and by other threads never fail.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "client_feature_fixture.h"

namespace {

// Allocations to let through before one fails; negative: none fails.
thread_local long tAllocationsBeforeFailure = -1;

void Arm(long allocations) { tAllocationsBeforeFailure = allocations; }
// Disarms; true when the armed failure came.
bool Disarm() {
  const bool failed = tAllocationsBeforeFailure < 0;
  tAllocationsBeforeFailure = -1;
  return failed;
}

// Whether code at `address` is the client's, or the C++ library's on its behalf: not a
// stand-in's (whose failures are errors the client translates).
bool InClientCode(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return true;
  const std::string_view library = info.dli_fname;
  return library.find("libconnectivity_service") == std::string_view::npos &&
         library.find("libozmi") == std::string_view::npos;
}

}  // namespace

void* operator new(std::size_t size) {
  if (tAllocationsBeforeFailure >= 0 && InClientCode(__builtin_return_address(0))) {
    if (tAllocationsBeforeFailure-- == 0) throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace client_test {
namespace {

class ClientAllocationFailureTest : public ClientFeatureTest {};

using namespace std::chrono_literals;

struct Feature {
  std::string name;
  std::function<int(quban::QuorClientConnControl&)> start;
  std::function<void(quban::QuorClientConnControl&)> end;  // ends a run that started
  std::string release;  // the release routine's function name
  std::string refusing;  // the service's method that refuses the start
};

TEST_F(ClientAllocationFailureTest, AStartThatFailsToAllocateGivesItsRunBack) {
  const std::string bluetooth = "accessory.protocol.BLUETOOTH";
  const std::vector<Feature> features = {
      {"discovery",
       [&](quban::QuorClientConnControl& c) { return c.startAccessoryDiscovery(bluetooth, "accessory.category.TOY", 60); },
       [&](quban::QuorClientConnControl& c) { ASSERT_EQ(c.cancelAccessoryDiscovery(bluetooth), 0); },
       "deinitAccessoryDiscovery", "IDiscoveryController.start"},
      {"autopair",
       [&](quban::QuorClientConnControl& c) { return c.startAccessoryAutopair(bluetooth, "accessory.category.ANY", 60); },
       [&](quban::QuorClientConnControl& c) { ASSERT_EQ(c.cancelAccessoryAutopair(bluetooth), 0); },
       "deinitAccessoryAutopair", "IAutoPairController.start"},
      {"visibility", [&](quban::QuorClientConnControl& c) { return c.setLocalDeviceVisibility(bluetooth, 2, 60); },
       [&](quban::QuorClientConnControl& c) { ASSERT_EQ(c.setLocalDeviceVisibility(bluetooth, 0, 0), 0); },
       "deinitVisibility", "IVisibilityController.start"},
      {"firmware update",
       [](quban::QuorClientConnControl& c) { return c.startAccessoryDfu("rc-0001", "accessory.dfumode.MANUAL"); },
       [](quban::QuorClientConnControl&) { stub::AdvanceClock(2s); }, "deinitAccessoryDfu",
       "IRemoteDfuController.start"},
  };
  Initialize();
  const size_t registered = stub::GetCounters().subscriptions;
  for (const Feature& f : features) {
    SCOPED_TRACE(f.name);
    int escaped = 0;
    bool reached = true;
    for (long allocations = 0; reached; ++allocations) {
      SCOPED_TRACE(allocations);
      stub::FailNext({f.refusing, 1, stub::Lineage("Busy"), "busy", ""});
      Arm(allocations);
      try {
        f.start(*client);
      } catch (const std::bad_alloc&) {
        ++escaped;
      }
      reached = Disarm();
      stub::FailNext({f.refusing, 0, "", "", ""});
      Idle();
      // Nothing of this client's goes on; a whole run now releases at its end.
      Mark();
      ASSERT_EQ(f.start(*client), 0);
      Idle();
      f.end(*client);
      Idle();
      EXPECT_EQ(LinesOf("[QuorClientConnControl]" + f.release + ":", mark), Lines_{ClientLine("INFO", f.release + ": done")});
      EXPECT_EQ(stub::GetCounters().subscriptions, registered);
    }
    // Some failures left the start as std::bad_alloc, not as a status.
    EXPECT_GT(escaped, 0);
  }
}

}  // namespace
}  // namespace client_test
