// The client's event path, measured in one process against the cost of what it is made of:
// four threads play the service and call the connection-state listener of an initialised
// client through its method table; each call goes through the client, a thread of its own
// for the event, and a module callback that only counts. Printed beside the cost of
// starting and joining one thread on this machine, measured in the same run, as ratios.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/QuorClientConnControl.h"
#include "connectivity_stub/control.h"
#include "ozmi/process.h"
#include "ozmi_stub/control.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using Clock = std::chrono::steady_clock;

constexpr int kServiceThreads = 4;
constexpr int kWarmUp = 500;
constexpr int kPerThread = 5000;
const std::array<std::string, kServiceThreads> kIdentities = {"rc-0001", "gp-0002", "kb-0004", "ph-0005"};

// Counts the events; stamps the arrival for the service thread whose accessory it names.
class CountingCallback : public quban::ModuleCallback {
 public:
  std::atomic<long> events{0};
  std::array<std::atomic<Clock::rep>, kServiceThreads> arrived{};

  void onAccessoryConnectionStateChange(const std::shared_ptr<quban::AccessoryBasicInfo>& accessory,
                                        quban::AccessoryConnectionState, quban::AccessoryDisconnectionReason) override {
    const Clock::rep now = Clock::now().time_since_epoch().count();
    events.fetch_add(1, std::memory_order_relaxed);
    const std::string& identity = accessory->getIdentity();
    for (int k = 0; k < kServiceThreads; ++k) {
      if (identity == kIdentities[k]) arrived[k].store(now, std::memory_order_release);
    }
  }
  void onAccessoryDiscovery(const std::shared_ptr<quban::AccessoryBasicInfo>&) override {}
  void onAccessoryDiscoveryStateChange(quban::AccessoryDiscoveryState) override {}
  void onAccessoryAutopair(const std::shared_ptr<quban::AccessoryBasicInfo>&) override {}
  void onAccessoryAutopairStateChange(quban::AccessoryAutopairState) override {}
  void onAccessoryPairingRequest(const std::shared_ptr<quban::AccessoryBasicInfo>&, const std::string&) override {}
  void onAccessoryPairingStateChange(const std::shared_ptr<quban::AccessoryBasicInfo>&,
                                     quban::AccessoryPairingState) override {}
  void onAccessoryInfoUpdate(const std::shared_ptr<quban::AccessoryBasicInfo>&, const std::string&) override {}
  void onAccessoryDfuStateChange(const std::shared_ptr<quban::AccessoryBasicInfo>&, quban::AccessoryDfuState) override {}
};

struct Figures {
  double perSecond = 0;
  double medianUs = 0;
  double p99Us = 0;
};

Figures Summarise(std::vector<double> latenciesUs, double seconds) {
  std::sort(latenciesUs.begin(), latenciesUs.end());
  Figures f;
  f.perSecond = static_cast<double>(latenciesUs.size()) / seconds;
  f.medianUs = latenciesUs[latenciesUs.size() / 2];
  f.p99Us = latenciesUs[latenciesUs.size() * 99 / 100];
  return f;
}

// Runs `perThread` rounds of job(k) on each of four threads at once; job returns one
// latency in microseconds.
template <class Job>
Figures RunOnFourThreads(int perThread, Job job) {
  std::vector<std::vector<double>> latencies(kServiceThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int k = 0; k < kServiceThreads; ++k) {
    threads.emplace_back([&, k] {
      latencies[k].reserve(perThread);
      ready.fetch_add(1);
      while (ready.load() < kServiceThreads) {
      }
      for (int i = 0; i < perThread; ++i) latencies[k].push_back(job(k));
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  return Summarise(std::move(all), seconds);
}

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// One thread started and joined.
Figures ThreadStartAndJoin(int perThread) {
  return RunOnFourThreads(perThread, [](int) {
    const Clock::time_point start = Clock::now();
    std::thread([] {}).join();
    return MicrosecondsSince(start);
  });
}

void Row(const char* what, double value, const char* unit, double reference, const char* referenceUnit) {
  std::printf("  %-16s %10.1f %-9s  reference %10.1f %-10s  ratio %6.2f\n", what, value, unit, reference,
              referenceUnit, value / reference);
}

}  // namespace

int main() {
  connectivity_stub::Scenario scenario;  // real time, the eight fixture accessories
  connectivity_stub::Install(scenario);

  CountingCallback callback;
  quban::QuorClientConnControl client;
  if (client.initialize(&callback) != 0) {
    std::fprintf(stderr, "initialize failed\n");
    return 1;
  }
  // A connection-state listener of the client, as the service holds the one it registered.
  const auto listener = quban::makeListener<quban::QuorClientConnectionStateListener>();
  client.refreshDelegate(listener);
  const ozmi::View<cc::IConnectionStateListener> face(listener);
  const auto controller = ozmi::GetProcess()
                              ->getComponent(connectivity_stub::kComponentPath)
                              .QueryInterface<cc::IConnectivityManager>()
                              ->getConnectivityController();
  std::vector<ozmi::BasePtr<cc::IAccessory>> accessories;
  for (const std::string& identity : kIdentities) accessories.push_back(controller->getAccessoryByIdentity(identity));

  auto notify = [&](int k) {
    using Slot = cc::abi::slot::InterfaceStateInterfaceArgs<cc::ConnectionState>;
    const Clock::time_point start = Clock::now();
    void* const error = ozmi::abi::SlotOf<Slot>(face.get(), cc::abi::slots::connection_state_listener::kOnStateChanged)(
        face.get(), accessories[k].get(), &cc::ConnectionState::CONNECTED, nullptr);
    if (error != nullptr) std::abort();
    const Clock::rep arrived = callback.arrived[k].load(std::memory_order_acquire);
    return std::chrono::duration<double, std::micro>(Clock::duration(arrived) - start.time_since_epoch()).count();
  };

  // Every line the client writes is also kept by the framework stand-in: start each run
  // with an empty record.
  auto fresh = [] {
    ozmi_stub::Reset();
    connectivity_stub::RegisterComponent();
  };
  fresh();
  RunOnFourThreads(kWarmUp / kServiceThreads, notify);
  ThreadStartAndJoin(kWarmUp / kServiceThreads);
  fresh();
  const long before = callback.events.load();
  const Figures events = RunOnFourThreads(kPerThread, notify);
  const long delivered = callback.events.load() - before;
  fresh();
  const Figures threads = ThreadStartAndJoin(kPerThread);

  std::printf("client event path: %d service threads, %ld notifications through the connection-state listener\n",
              kServiceThreads, delivered);
  std::printf("reference: one thread started and joined, on %d threads at once\n", kServiceThreads);
  Row("throughput", events.perSecond, "events/s", threads.perSecond, "threads/s");
  Row("latency median", events.medianUs, "us", threads.medianUs, "us");
  Row("latency p99", events.p99Us, "us", threads.p99Us, "us");

  client.deinitialize();
  return delivered == static_cast<long>(kPerThread) * kServiceThreads ? 0 : 1;
}
