// A release routine reached on the thread that holds its feature's mutex (a final
// notification delivered from inside the start or stop call made under it) runs when that
// thread unlocks, instead of waiting for itself.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "client_log.h"

namespace client_test {
namespace {

namespace quban = com::tarsil::quor::client::quban;
using quban::FeatureMutex;
using quban::QuorClientConnControl;
using Lines_ = std::vector<std::string>;

// Takes the client from client_test::ClientTest; each test builds its own local FeatureMutex.
class ReleaseDeferralTest : public ClientTest {};

// While this thread holds the lock, releaseWhenUnlocked returns true and only logs that the
// release is put off. The release's own "done" line appears only once the lock_guard's scope ends
// and the mutex unlocks.
TEST_F(ReleaseDeferralTest, AReleaseOnTheHoldingThreadRunsWhenItUnlocks) {
  FeatureMutex mutex;
  {
    std::lock_guard<FeatureMutex> lock(mutex);
    EXPECT_TRUE(client->releaseWhenUnlocked(mutex, "deinitBluetoothPairing",
                                            &QuorClientConnControl::deinitBluetoothPairing));
    EXPECT_EQ(Lines(), Lines_{"DEBUG\t[QuorClientConnControl]deinitBluetoothPairing: release put off until the "
                              "running call returns"});
  }
  EXPECT_EQ(Lines(), (Lines_{"DEBUG\t[QuorClientConnControl]deinitBluetoothPairing: release put off until the "
                             "running call returns",
                             "INFO\t[QuorClientConnControl]deinitBluetoothPairing: done"}));
}

// With the mutex not held by this thread, releaseWhenUnlocked returns false and logs nothing; no
// release is queued for a later unlock.
TEST_F(ReleaseDeferralTest, AReleaseElsewhereRunsAtOnce) {
  FeatureMutex mutex;
  EXPECT_FALSE(client->releaseWhenUnlocked(mutex, "deinitBluetoothPairing",
                                           &QuorClientConnControl::deinitBluetoothPairing));
  EXPECT_EQ(Lines(), Lines_{});
}

// A put-off routine that fails still runs and reports when the mutex unlocks. With no controller
// initialized, initAccessoryAssociation logs the lookup error and then its own failure with the
// error lineage. LinesFromInfo leaves out the DEBUG deferral line.
TEST_F(ReleaseDeferralTest, APutOffReleaseThatFailsIsLogged) {
  FeatureMutex mutex;
  {
    std::lock_guard<FeatureMutex> lock(mutex);
    client->releaseWhenUnlocked(mutex, "initAccessoryAssociation",
                                &QuorClientConnControl::initAccessoryAssociation);
  }
  EXPECT_EQ(LinesFromInfo(),
            (Lines_{"ERROR\t[QuorClientConnControl]getConnController: connectivity controller not initialized",
                    "ERROR\t[QuorClientConnControl]initAccessoryAssociation: failed, "
                    "[com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError]: connectivity "
                    "controller not initialized"}));
}

}  // namespace
}  // namespace client_test
