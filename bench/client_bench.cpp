// The client's event path, measured in one process against the cost of what it is made of:
// service threads call the connection-state listener of an initialised client through its
// method table, each for an accessory of its own; each call goes through the client, a thread
// of its own for the event, and a module callback that only counts. Printed at 1, 2, 4, 8 and
// 16 service threads beside the cost of starting and joining one thread on as many threads,
// measured in the same run, the ratio first. Run with OZMI_STUB_LOG_RECORDS=0 and
// OZMI_STUB_CALL_RECORDS=0: the framework stand-in then keeps none of its records.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

constexpr std::array<int, 5> kThreadCounts = {1, 2, 4, 8, 16};
constexpr int kServiceThreads = 16;  // the most
constexpr int kWarmUp = 2000;
constexpr int kEventsPerRun = 20000;  // unless the first argument gives another count
// The accessory of service thread k: "bench-" and two digits k.
constexpr char kIdentityPrefix[] = "bench-";
std::string IdentityOf(int k) { return std::string(kIdentityPrefix) + (k < 10 ? "0" : "") + std::to_string(k); }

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
    const int k = std::atoi(identity.c_str() + sizeof kIdentityPrefix - 1);
    if (k >= 0 && k < kServiceThreads) arrived[k].store(now, std::memory_order_release);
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
  double cpuUs = 0;  // per event
  double medianUs = 0;
  double p99Us = 0;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Figures Summarise(std::vector<double> latenciesUs, double seconds, double cpuSeconds) {
  std::sort(latenciesUs.begin(), latenciesUs.end());
  Figures f;
  f.perSecond = static_cast<double>(latenciesUs.size()) / seconds;
  f.cpuUs = cpuSeconds * 1e6 / static_cast<double>(latenciesUs.size());
  f.medianUs = latenciesUs[latenciesUs.size() / 2];
  f.p99Us = latenciesUs[latenciesUs.size() * 99 / 100];
  return f;
}

// Runs `perThread` rounds of job(k) on each of `count` threads at once; job returns one
// latency in microseconds.
template <class Job>
Figures RunOnThreads(int count, int perThread, Job job) {
  std::vector<std::vector<double>> latencies(count);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  const double cpuStart = CpuSeconds();
  const Clock::time_point start = Clock::now();
  for (int k = 0; k < count; ++k) {
    threads.emplace_back([&, k] {
      latencies[k].reserve(perThread);
      ready.fetch_add(1);
      while (ready.load() < count) {
      }
      for (int i = 0; i < perThread; ++i) latencies[k].push_back(job(k));
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpuSeconds = CpuSeconds() - cpuStart;
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  return Summarise(std::move(all), seconds, cpuSeconds);
}

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// One thread started and joined.
Figures ThreadStartAndJoin(int count, int perThread) {
  return RunOnThreads(count, perThread, [](int) {
    const Clock::time_point start = Clock::now();
    std::thread([] {}).join();
    return MicrosecondsSince(start);
  });
}

void Row(int threads, const char* what, double value, double reference, const char* unit) {
  std::printf("  %7d  %-16s %7.2f %12.1f %12.1f  %s\n", threads, what, value / reference, value, reference, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const int eventsPerRun = argc > 1 ? std::max(16, std::atoi(argv[1])) : kEventsPerRun;
  connectivity_stub::Scenario scenario;  // real time, the eight fixture accessories
  connectivity_stub::Install(scenario);
  connectivity_stub::Accessory model = *connectivity_stub::FindAccessory("rc-0001");
  for (int k = 0; k < kServiceThreads; ++k) {
    model.identity = IdentityOf(k);
    connectivity_stub::PutAccessory(model);
  }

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
  for (int k = 0; k < kServiceThreads; ++k) accessories.push_back(controller->getAccessoryByIdentity(IdentityOf(k)));

  auto notify = [&](int k) {
    using Slot = cc::abi::slot::InterfaceStateInterfaceArgs<cc::ConnectionState>;
    const Clock::time_point start = Clock::now();
    void* const error = ozmi::abi::SlotOf<Slot>(face.get(), cc::abi::slots::connection_state_listener::kOnStateChanged)(
        face.get(), accessories[k].get(), &cc::ConnectionState::CONNECTED, nullptr);
    if (error != nullptr) std::abort();
    const Clock::rep arrived = callback.arrived[k].load(std::memory_order_acquire);
    return std::chrono::duration<double, std::micro>(Clock::duration(arrived) - start.time_since_epoch()).count();
  };

  RunOnThreads(4, std::min(kWarmUp, eventsPerRun) / 4, notify);
  ThreadStartAndJoin(4, std::min(kWarmUp, eventsPerRun) / 4);
  std::printf("client event path: notifications through the connection-state listener, %d per run\n",
              eventsPerRun);
  std::printf("floor: one thread started and joined, on as many threads at once\n");
  std::printf("  %7s  %-16s %7s %12s %12s  %s\n", "threads", "figure", "ratio", "client", "floor", "unit");
  long expected = 0;
  const long before = callback.events.load();
  for (const int threads : kThreadCounts) {
    const int perThread = eventsPerRun / threads;
    expected += static_cast<long>(perThread) * threads;
    const Figures events = RunOnThreads(threads, perThread, notify);
    const Figures floor = ThreadStartAndJoin(threads, perThread);
    Row(threads, "rate", events.perSecond, floor.perSecond, "per s");
    Row(threads, "CPU per event", events.cpuUs, floor.cpuUs, "us");
    Row(threads, "latency median", events.medianUs, floor.medianUs, "us");
    Row(threads, "latency p99", events.p99Us, floor.p99Us, "us");
  }
  const long delivered = callback.events.load() - before;

  client.deinitialize();
  return delivered == expected ? 0 : 1;
}
