// The stand-in's shared state: one never-destroyed instance, guarded by its mutex.
// Nothing that calls out of the library (element functions, objects of other components,
// the registration verifier) runs while the mutex is held.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ozmi_stub/control.h"

namespace ozmi_stand_in {

using namespace ozmi_stub;

inline constexpr size_t kOpCount = static_cast<size_t>(Op::kConfigurator) + 1;

struct Injection {
  int remaining = 0;
  std::string types;
  std::string message;
};

// One LARGE storage block.
struct Block {
  size_t capacity;  // usable element slots, terminator excluded
  uint32_t elsz;
  uint32_t alignLog2;
  uint32_t z;
};

// The type-library verifier of the build tools: the verdict every registration gets
// unless a test sets another verifier.
RegistrationVerifier DefaultRegistrationVerifier();

struct State {
  std::mutex mu;
  std::condition_variable barrierCv;

  std::array<Injection, kOpCount> failures;
  // Set with the first injection since Reset: until then no call needs the mutex to learn
  // that it does not fail.
  std::atomic<bool> injectionsPending{false};
  std::deque<size_t> forcedSearchAnswers;
  int nullProcessObjectCalls = 0;
  uint64_t processObjectCalls = 0;

  HoleOpener holeOpener = HoleOpener::kLibrary;
  std::vector<CapacityChangeCall> capacityCalls;
  std::unordered_map<const void*, Block> blocks;
  size_t rejectedDestroys = 0;

  // Live objects of the stand-in (interface pointers), singletons included.
  std::unordered_set<const void*> objects;
  std::atomic<size_t> liveErrors{0};
  std::atomic<size_t> liveChildLoggers{0};

  std::vector<LogRecord> logRecords;
  std::vector<ConfiguratorCall> configuratorCalls;
  // Read by isEnabled without the mutex.
  std::atomic<LogLevel> minimumLevel{LogLevel::DEBUG};
  std::atomic<bool> loggingDisabled{false};
  int barrierExpected = 0;
  int barrierArrived = 0;
  uint64_t barrierGeneration = 0;
  uint64_t childLoggersCreated = 0;

  std::vector<Registration> registrations;
  RegistrationVerifier verifier = DefaultRegistrationVerifier();
};

State& GetState();

// Consumes one pending failure of op: a new error object, or null when none is pending.
void* TakeInjectedFailure(Op op);

}  // namespace ozmi_stand_in
