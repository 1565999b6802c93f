// Every feature with a service that delivers the final notifications on the caller's thread,
// from inside the client's own start, stop or response call: nothing waits for itself, a
// release reached under the feature's mutex runs once the call has returned, and everything is
// reported and released before the operation returns.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

const std::string kPutOff = ": release put off until the running call returns";

// The thread that wrote the last log line starting with `text` after `mark`.
std::thread::id WriterOf(const std::string& text, size_t mark) {
  std::thread::id writer;
  const std::vector<ozmi_stub::LogRecord> records = ozmi_stub::LogRecords();
  for (size_t i = mark; i < records.size(); ++i) {
    if (records[i].message.starts_with(text)) writer = records[i].thread;
  }
  return writer;
}

class ClientSyncFinalFeaturesTest : public ClientSyncFinalTest {
 protected:
  // The client's lines of function, at every level.
  Lines_ Of(const std::string& function) const { return LinesOf("[QuorClientConnControl]" + function + ":", mark); }
  // The release ran on this thread, after the call that reached it had unlocked.
  void ExpectPutOff(const std::string& release) const {
    EXPECT_EQ(Of(release), (Lines_{ClientLine("DEBUG", release + kPutOff), ClientLine("INFO", release + ": done")}));
    EXPECT_EQ(WriterOf("[QuorClientConnControl]" + release + ": done", mark), std::this_thread::get_id());
  }
};

TEST_F(ClientSyncFinalFeaturesTest, DiscoveryEndedInsideItsStartAndItsCancel) {
  Initialize();
  Mark();
  EXPECT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 0), 0);
  // Delivered before the start returned.
  EXPECT_EQ(NewEvents(), (Lines_{"onAccessoryDiscoveryStateChange(1)", std::string("onAccessoryDiscovery(") + kPad + ")",
                                 std::string("onAccessoryDiscovery(") + kHeadset + ")",
                                 "onAccessoryDiscoveryStateChange(2)"}));
  ExpectPutOff("deinitAccessoryDiscovery");
  EXPECT_EQ(stub::GetCounters().listenerReferences, 4u);

  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.BLUETOOTH", "accessory.category.TOY", 10), 0);
  Mark();
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryDiscoveryStateChange(2)"});
  ExpectPutOff("deinitAccessoryDiscovery");
  EXPECT_EQ(ControllerCalls(), Lines_{"IDiscoveryController.stop()"});
  // A later cancel finds nothing.
  EXPECT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.BLUETOOTH"), 0);
  EXPECT_EQ(Of("cancelAccessoryDiscovery").back(), ClientLine("WARNING", "cancelAccessoryDiscovery: discovering not running"));
}

TEST_F(ClientSyncFinalFeaturesTest, VisibilityStoppedInsideItsStartAndItsStop) {
  Initialize();
  Mark();
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 2, 0), 0);
  ExpectPutOff("deinitVisibility");
  // The stop's line is written once the release it put off has run.
  EXPECT_EQ(LinesFromInfo(mark), (Lines_{ClientLine("INFO", "initVisibility: done"),
                                         ClientLine("INFO", "deinitVisibility: done"),
                                         "INFO\t[QuorClientVisibilityListener]onStopped: visibility resource released",
                                         ClientLine("INFO", "setLocalDeviceVisibility: Start done")}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);

  ASSERT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 3, 60), 0);
  Mark();
  EXPECT_EQ(client->setLocalDeviceVisibility("accessory.protocol.BLUETOOTH", 1, 60), 0);
  ExpectPutOff("deinitVisibility");
  EXPECT_EQ(Of("setLocalDeviceVisibility").back(), ClientLine("INFO", "setLocalDeviceVisibility: Stop done"));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  EXPECT_FALSE(stub::VisibilityStarted());
}

TEST_F(ClientSyncFinalFeaturesTest, AutopairEndedInsideItsStartAndItsCancel) {
  Initialize();
  Mark();
  EXPECT_EQ(client->startAccessoryAutopair("accessory.protocol.BLUETOOTH", "accessory.category.ANY", 0), 0);
  EXPECT_EQ(NewEvents(), (Lines_{"onAccessoryAutopairStateChange(1)",
                                 std::string("onAccessoryPairingStateChange(") + kToy + ", 3)",
                                 std::string("onAccessoryPairingStateChange(") + kToy + ", 1)",
                                 std::string("onAccessoryAutopair(") + kToy + ")", "onAccessoryAutopairStateChange(2)"}));
  ExpectPutOff("deinitAccessoryAutopair");
  // Released, and its line written, before the runner's last line.
  const Lines_ lines = LinesFromInfo(mark);
  EXPECT_EQ(Lines_(lines.end() - 3, lines.end()),
            (Lines_{ClientLine("INFO", "deinitAccessoryAutopair: done"),
                    ClientLine("INFO", "onAccessoryAutopairStateChange: autopair resource released"),
                    ClientLine("INFO", "handleAccessoryAutopair: done")}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);

  ASSERT_EQ(client->startAccessoryAutopair("accessory.protocol.USB", "accessory.category.ANY", 10), 0);
  Mark();
  EXPECT_EQ(client->cancelAccessoryAutopair("accessory.protocol.USB"), 0);
  EXPECT_EQ(NewEvents(), Lines_{"onAccessoryAutopairStateChange(2)"});
  ExpectPutOff("deinitAccessoryAutopair");
  EXPECT_EQ(ControllerCalls(), (Lines_{"IAutoPairController.stop()", "ISubscription.unsubscribe()"}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientSyncFinalFeaturesTest, PairingCompletedInsideTheResponse) {
  Initialize();
  Mark();
  ASSERT_EQ(client->pairAccessory("gp-0002"), 0);
  // The request arrived inside the start.
  EXPECT_EQ(NewEvents(), (Lines_{std::string("onAccessoryPairingStateChange(") + kPad + ", 3)",
                                 std::string("onAccessoryPairingRequest(") + kPad +
                                     R"(, {"keydata":"482913","variant":"COMPARE"}))"}));
  Mark();
  EXPECT_EQ(client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"YES"})"), 0);
  EXPECT_EQ(NewEvents(), Lines_{std::string("onAccessoryPairingStateChange(") + kPad + ", 1)"});
  // The response is sent without the pairing mutex: the completion releases at once, while the
  // call keeps its own reference to the controller.
  EXPECT_EQ(Of("deinitBluetoothPairing"), Lines_{ClientLine("INFO", "deinitBluetoothPairing: done")});
  EXPECT_EQ(LinesOf("[QuorClientPairingListener]", mark),
            (Lines_{"INFO\t[QuorClientPairingListener]onCompleted: pairing resource released",
                    "INFO\t[QuorClientPairingListener]onCompleted: done"}));
  EXPECT_EQ(Of("sendAccessoryPairingResponse").back(), ClientLine("INFO", "sendAccessoryPairingResponse: done"));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientSyncFinalFeaturesTest, TheLastUnpairReleasesEverythingInsideTheUnpair) {
  Initialize();
  UnassociateAll();
  stub::Accessory remote = *stub::FindAccessory("rc-0001");
  remote.associated = true;
  stub::PutAccessory(remote);
  Mark();
  EXPECT_EQ(client->unpairAccessory("rc-0001"), 0);
  EXPECT_EQ(NewEvents(), (Lines_{std::string("onAccessoryConnectionStateChange(") + kRemote + ", 4, 0)",
                                 std::string("onAccessoryConnectionStateChange(") + kRemote + ", 2, 2)",
                                 std::string("onAccessoryPairingStateChange(") + kRemote + ", 4)",
                                 std::string("onAccessoryPairingStateChange(") + kRemote + ", 2)"}));
  // Monitoring is released at once; the pairing group, whose mutex the unpair holds, after it.
  EXPECT_EQ(Of("deinitAccessoryPairing"), (Lines_{ClientLine("INFO", "deinitAccessoryPairing: no accessory associated"),
                                                 ClientLine("INFO", "deinitAccessoryPairing: done")}));
  ExpectPutOff("deinitBluetoothPairing");
  const Lines_ lines = LinesFromInfo(mark);
  EXPECT_EQ(Lines_(lines.end() - 2, lines.end()), (Lines_{ClientLine("INFO", "deinitBluetoothPairing: done"),
                                                          ClientLine("INFO", "handleAccessoryPairing: done")}));
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
}

TEST_F(ClientSyncFinalFeaturesTest, AFirmwareUpdateEndsInsideItsStart) {
  Initialize();
  for (const char* mode : {"accessory.dfumode.MANUAL", "accessory.dfumode.FORCED"}) {
    SCOPED_TRACE(mode);
    Mark();
    EXPECT_EQ(client->startAccessoryDfu("rc-0001", mode), 0);
    EXPECT_EQ(NewEvents(), (Lines_{std::string("onAccessoryDfuStateChange(") + kRemote + ", 3)",
                                   std::string("onAccessoryDfuStateChange(") + kRemote + ", 1)"}));
    // The end comes from inside the start, before the service's answer is counted.
    EXPECT_EQ(Of("deinitAccessoryDfu"),
              (Lines_{ClientLine("DEBUG", "deinitAccessoryDfu: release put off until the running call returns"),
                      ClientLine("INFO", "deinitAccessoryDfu: done")}));
    EXPECT_EQ(Of("startAccessoryDfu").back(), ClientLine("INFO", "startAccessoryDfu: done"));
    EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  }
}

}  // namespace
}  // namespace client_test
