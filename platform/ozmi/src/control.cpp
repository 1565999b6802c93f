// The test control functions that read or reset the shared state.
#include <mutex>

#include "component_registry.h"
#include "error_object.h"
#include "logger.h"
#include "ozmi_stub/control.h"
#include "stub_state.h"

namespace ozmi_stub {
namespace {

// Runs f on the state under its mutex and returns what f returns.
template <class F>
auto Locked(F f) {
  ozmi_stand_in::State& st = ozmi_stand_in::GetState();
  std::lock_guard lock(st.mu);
  return f(st);
}

template <class F>
std::optional<std::string> ErrorField(const void* error, F field) {
  return Locked([&](ozmi_stand_in::State&) -> std::optional<std::string> {
    const ozmi_stand_in::ErrorObject* e = ozmi_stand_in::FindErrorLocked(error);
    if (e == nullptr) return std::nullopt;
    return field(*e);
  });
}

}  // namespace

// Replaces any earlier injection for op. Only a positive count raises injectionsPending, and the
// flag is not lowered here.
void FailNext(Op op, int count, std::string types, std::string message) {
  Locked([&](ozmi_stand_in::State& st) {
    st.failures[static_cast<size_t>(op)] = ozmi_stand_in::Injection{count, std::move(types), std::move(message)};
    if (count > 0) st.injectionsPending.store(true, std::memory_order_release);
  });
}

// OzmiErrorSearch takes queued answers first-in, first-out. An answer is used only after an
// injected search failure is checked, and before the search's own null checks.
void ForceNextSearchAnswer(size_t indexOffset) {
  Locked([&](ozmi_stand_in::State& st) { st.forcedSearchAnswers.push_back(indexOffset); });
}

void MakeGetProcessObjectReturnNull(int calls) {
  Locked([&](ozmi_stand_in::State& st) { st.nullProcessObjectCalls = calls; });
}

uint64_t GetProcessObjectCalls() {
  return Locked([](ozmi_stand_in::State& st) { return st.processObjectCalls; });
}

// With HoleOpener::kLibrary, ChangeCapacity opens a requested hole itself and marks the request
// done. Otherwise it only validates the request.
void SetHoleOpener(HoleOpener opener) {
  Locked([&](ozmi_stand_in::State& st) { st.holeOpener = opener; });
}

std::vector<CapacityChangeCall> CapacityChangeCalls() {
  return Locked([](ozmi_stand_in::State& st) { return st.capacityCalls; });
}

size_t RejectedArrayDestroys() {
  return Locked([](ozmi_stand_in::State& st) { return st.rejectedDestroys; });
}

// Counts the LARGE blocks that ChangeCapacity allocated and FinishDestroy has not yet freed.
size_t LiveHeapBlocks() {
  return Locked([](ozmi_stand_in::State& st) { return st.blocks.size(); });
}

// This reads an atomic counter without the state mutex, so concurrent creation or release can make
// the value stale.
size_t LiveErrorObjects() { return ozmi_stand_in::GetState().liveErrors.load(std::memory_order_relaxed); }

// Only child loggers are counted here, which is why ChildLoggersAlive returns the same number.
size_t LiveOtherObjects() { return ozmi_stand_in::GetState().liveChildLoggers.load(std::memory_order_relaxed); }

// The caller owns the one reference of the new error.
void* MakeErrorObject(std::string_view types, std::string_view message) { return ozmi_stand_in::NewError(types, message); }

std::optional<std::string> ErrorTypes(const void* error) {
  return ErrorField(error, [](const ozmi_stand_in::ErrorObject& e) { return e.types; });
}

std::optional<std::string> ErrorMessage(const void* error) {
  return ErrorField(error, [](const ozmi_stand_in::ErrorObject& e) { return e.message; });
}

// Returns 0 for any pointer that is not a tracked object, and checks this before dereferencing it.
uint64_t RefCount(const void* object) {
  return Locked([&](ozmi_stand_in::State& st) -> uint64_t {
    if (st.objects.count(object) == 0) return 0;
    return static_cast<const ozmi_stand_in::ObjectCore*>(object)->refs.load(std::memory_order_relaxed);
  });
}

std::vector<LogRecord> LogRecords() {
  return Locked([](ozmi_stand_in::State& st) { return st.logRecords; });
}

void SetMinimumLogLevel(LogLevel level) {
  Locked([&](ozmi_stand_in::State& st) { st.minimumLevel = level; });
}

LogLevel MinimumLogLevel() {
  return Locked([](ozmi_stand_in::State& st) { return st.minimumLevel.load(); });
}

bool LoggingDisabled() {
  return Locked([](ozmi_stand_in::State& st) { return st.loggingDisabled.load(); });
}

std::vector<ConfiguratorCall> ConfiguratorCalls() {
  return Locked([](ozmi_stand_in::State& st) { return st.configuratorCalls; });
}

// Any hold already in progress is ended before the new thread count is set.
void HoldGetChild(int threads) {
  Locked([&](ozmi_stand_in::State& st) {
    ozmi_stand_in::EndGetChildHoldLocked(st);
    st.barrierExpected = threads;
  });
}

uint64_t ChildLoggersCreated() {
  return Locked([](ozmi_stand_in::State& st) { return st.childLoggersCreated; });
}

size_t ChildLoggersAlive() { return LiveOtherObjects(); }

// Tracked objects, heap blocks and the live counters are not reset, so objects and storage created
// before the reset remain counted.
void Reset() {
  Locked([](ozmi_stand_in::State& st) {
    st.failures = {};
    st.injectionsPending.store(false, std::memory_order_release);
    st.forcedSearchAnswers.clear();
    st.nullProcessObjectCalls = 0;
    st.processObjectCalls = 0;
    st.holeOpener = HoleOpener::kLibrary;
    st.capacityCalls.clear();
    st.rejectedDestroys = 0;
    st.logRecords.clear();
    st.configuratorCalls.clear();
    st.minimumLevel = LogLevel::DEBUG;
    st.loggingDisabled = false;
    st.childLoggersCreated = 0;
    ozmi_stand_in::EndGetChildHoldLocked(st);
  });
  // Components are cleared after the state mutex is released, so their Release calls run without
  // it held.
  ozmi_stand_in::ClearComponents();
}

}  // namespace ozmi_stub
