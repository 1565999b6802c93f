/*
 * Implements logger objects and the logger configurator as tables of free functions over
 * ObjectCore. The root logger and the configurator are created once, on first request, and live
 * for the whole process. getChild builds tracked child loggers named parent name + "." + suffix.
 * log appends records and file lines under the state mutex, while isEnabled reads only the atomic
 * disabled flag and minimum level that the configurator setters store. A getChild hold parks
 * callers until the expected number have arrived or 30 seconds pass.
 */
#include "logger.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "error_object.h"
#include "log_file.h"
#include "recording.h"
#include "stub_state.h"

namespace ozmi_stand_in {
namespace {

namespace slot = ozmi::abi::slot;
using ozmi::abi::AbiError;
using ozmi::abi::AbiResult;
using ozmi::abi::LogLevel;

// Longest a held getChild caller waits; a waiter that times out ends the hold for every other
// waiter too.
constexpr auto kGetChildHoldLimit = std::chrono::seconds(30);

// The root logger has singleton true, so releasing its last reference aborts in DropReference
// instead of deleting it. name is the full dotted name.
struct LoggerObject : ObjectCore {
  LoggerObject(const void* const* table, std::string n, bool s) : ObjectCore(table), name(std::move(n)), singleton(s) {}
  std::string name;
  bool singleton;
};

// Plain downcast; valid only for self pointers whose table is LoggerTable.
LoggerObject* LoggerOf(void* self) { return static_cast<LoggerObject*>(CoreOf(self)); }

// The message carries the raw integer of the rejected level.
void* LevelError(LogLevel level) {
  return NewError(lineage::kRange, "log level out of range: " + std::to_string(static_cast<int>(level)));
}

void LoggerRelease(void* self) {
  LoggerObject* logger = LoggerOf(self);
  // Only a child logger can pass this check, because a singleton aborts at its last reference.
  // That is why the live-child counter below is decremented without checking singleton.
  if (!DropReference(logger, logger->singleton)) return;
  UntrackObject(logger);
  delete logger;
  GetState().liveChildLoggers.fetch_sub(1, std::memory_order_relaxed);
}

// A logger answers its own interfaces only; the configurator is reachable through the process
// object.
AbiResult LoggerQuery(void* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags) {
  ObjectCore* core = CoreOf(self);
  return AnswerQuery(core, name, nameSize, hash, flags,
                     {{kLogger, core}, {kStandard, core}});
}

AbiError LoggerLog(void* self, LogLevel level, const char* message, size_t messageSize, void* associatedError) {
  // The injected failure is taken before validation, so it is returned even when the arguments are
  // bad.
  if (void* failure = TakeInjectedFailure(Op::kLoggerLog)) return failure;
  if (!ValidLevel(level)) return LevelError(level);
  // Null data is accepted when the size is 0 and reads as empty text.
  if (!ValidText(message, messageSize)) return NewError(lineage::kNullPointer, "null message");
  const LoggerObject* logger = LoggerOf(self);
  const std::string_view text = TextOf(message, messageSize);
  // With record keeping off and no log file named, returns without taking the mutex.
  if (!KeepLogRecords() && !LogFileNamed()) return nullptr;
  State& st = GetState();
  // One lock covers both the record and the file line, so both keep the same order across threads.
  std::lock_guard lock(st.mu);
  if (KeepLogRecords()) {
    // Keeps only whether an associated error was passed, not the error itself, plus the calling
    // thread.
    st.logRecords.push_back(
        LogRecord{logger->name, level, std::string(text), associatedError != nullptr, std::this_thread::get_id()});
  }
  AppendToLogFile(logger->name, level, text);
  return nullptr;
}

// self is ignored, so every logger shares one setting. A level is enabled when its integer is at
// least the minimum's. The default minimum, DEBUG, is the lowest valid level, so every valid level
// is on until the configurator changes it.
AbiResult LoggerIsEnabled(void*, LogLevel level) {
  if (void* failure = TakeInjectedFailure(Op::kLoggerIsEnabled)) return {0, failure};
  if (!ValidLevel(level)) return {0, LevelError(level)};
  const State& st = GetState();
  const bool enabled = !st.loggingDisabled.load() && static_cast<int>(level) >= static_cast<int>(st.minimumLevel.load());
  return {enabled ? uintptr_t{1} : uintptr_t{0}, nullptr};
}

// Holds the caller while a getChild hold is set, until every expected thread has arrived.
void WaitForGetChildHold() {
  State& st = GetState();
  std::unique_lock lock(st.mu);
  // No hold set: return at once.
  if (st.barrierExpected <= 0) return;
  // The last arrival ends the hold for everyone. With 3 expected, the first two wait, and the
  // third brings arrived to 3 and releases them.
  if (++st.barrierArrived >= st.barrierExpected) {
    EndGetChildHoldLocked(st);
    return;
  }
  // Each waiter remembers its hold's generation, so a spurious wakeup or a new hold set later does
  // not confuse it.
  const uint64_t generation = st.barrierGeneration;
  // wait_for returns false only on timeout; this waiter then ends the hold, releasing every other
  // waiter.
  if (!st.barrierCv.wait_for(lock, kGetChildHoldLimit, [&] { return st.barrierGeneration != generation; })) {
    EndGetChildHoldLocked(st);
  }
}

// Declared ahead because getChild needs the table and the table lists getChild.
const void* const* LoggerTable();

AbiResult LoggerGetChild(void* self, const char* suffix, size_t suffixSize) {
  if (void* failure = TakeInjectedFailure(Op::kLoggerGetChild)) return {0, failure};
  if (!ValidText(suffix, suffixSize)) return {0, NewError(lineage::kNullPointer, "null logger name")};
  // Arguments are checked before the hold, so a rejected call never counts as an arrival.
  WaitForGetChildHold();
  std::string name = LoggerOf(self)->name;
  // Parent "root" with suffix "net" gives "root.net".
  name.append(1, '.').append(TextOf(suffix, suffixSize));
  // The child starts with one reference, which belongs to the caller.
  auto* child = NewTrackedObject<LoggerObject>(LoggerTable(), std::move(name), false);
  State& st = GetState();
  // liveChildLoggers falls again on release; childLoggersCreated only ever grows here.
  st.liveChildLoggers.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard lock(st.mu);
    ++st.childLoggersCreated;
  }
  // The interface pointer is the address of the ObjectCore base.
  return {reinterpret_cast<uintptr_t>(static_cast<ObjectCore*>(child)), nullptr};
}

// A function's index in the array is its slot number.
const void* const* LoggerTable() {
  static const void* const table[] = {
      Entry<slot::AddRef>(&ObjectAddRef),         Entry<slot::Release>(&LoggerRelease),
      Entry<slot::TryQueryInterface>(&LoggerQuery), Entry<slot::LoggerLog>(&LoggerLog),
      Entry<slot::LoggerIsEnabled>(&LoggerIsEnabled), Entry<slot::StringArgObject>(&LoggerGetChild),
  };
  return table;
}

// A singleton: releasing its last reference aborts instead of deleting.
void ConfiguratorRelease(void* self) { DropReference(CoreOf(self), true); }

AbiResult ConfiguratorQuery(void* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags) {
  ObjectCore* core = CoreOf(self);
  return AnswerQuery(core, name, nameSize, hash, flags,
                     {{kLoggerConfigurator, core}, {kStandard, core}});
}

AbiError ConfiguratorSetDisabled(void*) {
  if (void* failure = TakeInjectedFailure(Op::kConfigurator)) return failure;
  State& st = GetState();
  // The flag is set before the optional record, so it takes effect even when call records are off.
  st.loggingDisabled.store(true);
  if (!KeepCallRecords()) return nullptr;
  std::lock_guard lock(st.mu);
  st.configuratorCalls.push_back({ConfiguratorCall::Kind::kSetDisabled, LogLevel::DEBUG});
  return nullptr;
}

AbiError ConfiguratorSetMinimumLogLevel(void*, LogLevel level) {
  if (void* failure = TakeInjectedFailure(Op::kConfigurator)) return failure;
  // Out-of-range levels never reach minimumLevel.
  if (!ValidLevel(level)) return LevelError(level);
  State& st = GetState();
  st.minimumLevel.store(level);
  if (!KeepCallRecords()) return nullptr;
  std::lock_guard lock(st.mu);
  st.configuratorCalls.push_back({ConfiguratorCall::Kind::kSetMinimumLogLevel, level});
  return nullptr;
}

const void* const* ConfiguratorTable() {
  static const void* const table[] = {
      Entry<slot::AddRef>(&ObjectAddRef),
      Entry<slot::Release>(&ConfiguratorRelease),
      Entry<slot::TryQueryInterface>(&ConfiguratorQuery),
      Entry<slot::NoArgs>(&ConfiguratorSetDisabled),
      Entry<slot::SetLogLevel>(&ConfiguratorSetMinimumLogLevel),
  };
  return table;
}

}  // namespace

ObjectCore* RootLoggerObject() {
  // Thread-safe static initialisation creates the root once. The name "root" prefixes every child
  // name.
  static ObjectCore* const root = NewTrackedObject<LoggerObject>(LoggerTable(), "root", true);
  return root;
}

ObjectCore* ConfiguratorObject() {
  // The configurator needs no fields beyond ObjectCore.
  static ObjectCore* const configurator = NewTrackedObject<ObjectCore>(ConfiguratorTable());
  return configurator;
}

// The caller holds st.mu. Bumping the generation makes every waiter's predicate true before they
// are notified.
void EndGetChildHoldLocked(State& st) {
  st.barrierExpected = 0;
  st.barrierArrived = 0;
  ++st.barrierGeneration;
  st.barrierCv.notify_all();
}

}  // namespace ozmi_stand_in

namespace ozmi_stub {

// Both return the singleton without adding a reference.
void* RootLogger() { return ozmi_stand_in::RootLoggerObject(); }
void* LoggerConfigurator() { return ozmi_stand_in::ConfiguratorObject(); }

}  // namespace ozmi_stub
