// Fixture of the client's long-running features (discovery, visibility, autopair, pairing,
// firmware update) against the stand-in service: the fixture's accessories as the recording
// callback writes them, the events since a mark, and the service's clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client_expected_lines.h"
#include "client_service_fixture.h"
#include "ozmi/process.h"

namespace client_test {

using Lines_ = std::vector<std::string>;

// identity|name|protocol|category of the stand-in's accessories.
inline constexpr char kRemote[] =
    "rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|accessory.category.REMOTE_CONTROLLER";
inline constexpr char kPad[] = "gp-0002|Player 1 Pad|accessory.protocol.BLUETOOTH|accessory.category.GAME_CONTROLLER";
inline constexpr char kHeadset[] =
    "hs-0003-a-very-long-identity-string|Casque \"\xC3\x89mile\" Pro|accessory.protocol.BLUETOOTH|"
    "accessory.category.AUDIO_VIDEO";
inline constexpr char kPhone[] = "ph-0005|Pocket Phone|accessory.protocol.BLUETOOTH|accessory.category.PHONE";
inline constexpr char kToy[] = "toy-0006|Bear; Toy:1|accessory.protocol.BLUETOOTH|accessory.category.TOY";

// The info line of the basic information read for an event of this accessory.
inline std::string Parsed(const std::string& basics) {
  const size_t first = basics.find('|');
  const size_t protocol = basics.find('|', first + 1) + 1;
  const size_t category = basics.find('|', protocol) + 1;
  return ClientLine("INFO", "parseAccessoryBasicInfo: accessory identity:" + basics.substr(0, first) +
                                ", coverted protocol:" + basics.substr(protocol, category - 1 - protocol) +
                                " coverted category:" + basics.substr(category));
}

// lines followed by more.
inline Lines_ Plus(Lines_ lines, const Lines_& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

class ClientFeatureTest : public ClientServiceTest {
 protected:
  // A fresh journal and log, and the events from here on.
  void Mark() {
    Forget();
    events_ = callback.Events().size();
  }
  // The events since the mark.
  Lines_ NewEvents() const {
    const Lines_ all = callback.Texts();
    return Lines_(all.begin() + static_cast<std::ptrdiff_t>(events_), all.end());
  }
  static stub::Notification Note(stub::Note kind, const std::string& identity = "") {
    stub::Notification n;
    n.kind = kind;
    n.identity = identity;
    return n;
  }
  // Moves the service's clock and waits for what came due.
  static void Advance(std::chrono::seconds by) {
    stub::AdvanceClock(by);
    ASSERT_TRUE(stub::WaitIdle());
  }
  static void Idle() { ASSERT_TRUE(stub::WaitIdle()); }
  // An accessory as the service hands it out, for calling a listener directly.
  static ozmi::BasePtr<ozmi::iface::com::tarsil::vantor::connectivity_controller::IAccessory> ServiceAccessory(
      const std::string& identity) {
    namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
    return ozmi::GetProcess()
        ->getComponent(stub::kComponentPath)
        .QueryInterface<cc::IConnectivityManager>()
        ->getConnectivityController()
        ->getAccessoryByIdentity(identity);
  }

  // Calls operation again and again while a thread of the test keeps having the service send
  // `notification` (a final one whose release may come in the middle of the call), until the
  // call has answered 1 five times or `calls` calls were made. Each answer must be one of
  // `allowed`; each 1 must have written the lines `failure`, the only ones that name
  // `message`. Returns how many times it answered 1.
  static int MeetReleases(const stub::Notification& notification, const std::function<int()>& operation,
                          const std::set<int>& allowed,
                          const std::string& message, const Lines_& failure, int calls = 50000) {
    const size_t from = LogMark();
    RepeatingThread service([&] {
      stub::Emit(notification);
      std::this_thread::yield();
    });
    int ones = 0;
    for (int i = 0; i < calls && ones < 5; ++i) {
      const int status = operation();
      EXPECT_EQ(allowed.count(status), 1u) << status;
      ones += status == 1 ? 1 : 0;
    }
    service.Stop();
    // The emitter may leave thousands of notifications queued; on a loaded machine they take
    // longer than the default wait to drain.
    EXPECT_TRUE(stub::WaitIdle(std::chrono::minutes(3)));
    Lines_ expected;
    for (int i = 0; i < ones; ++i) expected.insert(expected.end(), failure.begin(), failure.end());
    Lines_ written;
    for (std::string& line : Lines(from)) {
      if (line.find(message) != std::string::npos) written.push_back(std::move(line));
    }
    EXPECT_EQ(written, expected);
    return ones;
  }

 private:
  size_t events_ = 0;
};

// Final notifications delivered on the caller's thread, from inside the client's own call.
class ClientSyncFinalTest : public ClientFeatureTest {
 protected:
  stub::Scenario TestScenario() override {
    stub::Scenario s;
    s.testClock = true;
    s.syncFinal = true;
    return s;
  }
};

}  // namespace client_test
