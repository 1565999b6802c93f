// Service-side objects called through the bindings from several threads at once: results
// made on one thread are released on another, and every object goes exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../ozmi/stub_fixture.h"
#include "service_recorders.h"

namespace {

// Both counters change from constructors and destructors that run on the worker threads, so they
// are atomic. They read zero again only when every object made has been destroyed.
std::atomic<int> gLiveAccessories{0};
std::atomic<int> gLiveInformation{0};

class Information : public Base<Core<Information, cc::IBluetoothInformation>> {
 public:
  Information() { ++gLiveInformation; }
  ~Information() { --gLiveInformation; }
  // The releaser threads check only the last byte, 0x5F, to confirm that a handed-over object
  // still answers after its maker thread has ended.
  cc::MacAddress getMacAddress() { return {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}; }
};

class SharedAccessory : public Base<Core<SharedAccessory, cc::IAccessory>> {
 public:
  SharedAccessory() { ++gLiveAccessories; }
  ~SharedAccessory() { --gLiveAccessories; }
  // This name is 44 bytes long, the size each worker compares against.
  String getName() { return "Living Room Remote, a name past thirty bytes"; }
  String getIdentity() { return "rc-0001"; }
  cc::AccessoryCategory getCategory() { return cc::AccessoryCategory::REMOTE_CONTROLLER; }
  cc::CapabilityArray getCapabilities() { return {}; }
  cc::Protocol getProtocol() { return cc::Protocol::BLUETOOTH; }
  cc::AccessoryArray getAliases() { return {}; }
  String getSerialNumber() { return ""; }
  String getFirmwareVersion() { return ""; }
  int32_t getVendorId() { return 1; }
  int32_t getProductId() { return 2; }
  String getSkuId() { return ""; }
  int32_t getBatteryLevelInPercent() { return 87; }
  // A new object for every call.
  BasePtr<cc::IBluetoothInformation> getBluetoothInformation() {
    // Each call adds one to gLiveInformation, so 4 threads × 200 rounds leave 800 live objects
    // before the release phase.
    return BasePtr<cc::IBluetoothInformation>(MakeImplementation<Information>());
  }
  BasePtr<cc::IUsbInformation> getUsbInformation() { return nullptr; }
  bool isConnected() { return true; }
  bool isAssociated() { return true; }
  cc::CapabilityArray getCapabilitiesConnected() { return {}; }
  cc::RealTimeInstant getLastConnectedDate() { return {}; }
  cc::RealTimeInstant getLastDisconnectedDate() { return {}; }
  cc::RealTimeInstant getLastAssociationDate() { return {}; }
};

using BindingThreadsTest = StubTest;

TEST_F(BindingThreadsTest, ResultsCrossThreadsAndObjectsGoOnce) {
  constexpr int kThreads = 4, kRounds = 200;
  // There is one vector per thread, so each writer pushes only into its own vector and needs no
  // lock.
  std::vector<BasePtr<cc::IBluetoothInformation>> handedOver[kThreads];
  {
    // The accessory lives only in this block, so the check after the block shows that the results
    // outlive the object that made them.
    const BasePtr<cc::IAccessory> accessory(MakeImplementation<SharedAccessory>());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
      // The lambda captures accessory, handedOver and wrong by reference and t by value, so each
      // thread keeps its own index.
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRounds; ++i) {
          // A round counts as wrong if either answer differs, including a 44-byte name coming back
          // truncated or mixed with another call's.
          if (accessory->getName().size() != 44 || !accessory->isConnected()) ++wrong;
          // Kept for another thread to read and release.
          handedOver[t].push_back(accessory->getBluetoothInformation());
        }
      });
    }
    // The threads must be joined before wrong is read and before the block ends. Otherwise the
    // accessory could be destroyed while threads still call it.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(gLiveAccessories, 0);
  // All 4 × 200 = 800 results must still be alive, held only by the vectors.
  EXPECT_EQ(gLiveInformation, kThreads * kRounds);
  std::vector<std::thread> releasers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    releasers.emplace_back([&, t] {
      // Thread t takes the vector filled by thread (t + 1) % 4, so thread 3 takes vector 0. Each
      // vector is read and cleared by exactly one thread other than the one that filled it.
      auto& theirs = handedOver[(t + 1) % kThreads];
      for (const auto& information : theirs)
        if (information->getMacAddress().bytes[5] != 0x5F) ++wrong;
      // Clearing drops the last pointer to each object, so the Information destructors run on this
      // thread.
      theirs.clear();
    });
  }
  for (std::thread& thread : releasers) thread.join();
  EXPECT_EQ(wrong, 0);
  // Zero shows that the 800 destructions balanced the 800 constructions, across threads other than
  // the makers.
  EXPECT_EQ(gLiveInformation, 0);
}

}  // namespace
