// Test control of the stand-in framework library libozmi.so. Every function here is
// exported from libozmi.so and may be called from any thread, also during library
// loading and after main returns.
//
// Objects of the stand-in:
// - the process object, its root logger (named "root") and its logger configurator are
//   process-lifetime singletons: they start with one reference held by the library and
//   are never destroyed, so they count in no live counter;
// - error objects (made by makeError, by failures of the stand-in and by MakeErrorObject)
//   count in LiveErrorObjects() until their last release;
// - child loggers (made by getChild) count in LiveOtherObjects() until their last release.
//   A child of a logger named P with the suffix S is named "P.S".
// - LARGE array storage blocks count in LiveHeapBlocks() until OzmiArrayFinishDestroy or a
//   capacity change moves the elements out of them.
//
// Every message given to a logger's log slot is recorded, whatever the minimum level; with
// the environment variable OZMI_STUB_LOG_FILE set, each record is also appended to that file
// as one line "<logger>\t<LEVEL>\t<message>\n", LEVEL one of DEBUG, INFO, WARNING, ERROR,
// FATAL, and in the message "\" written as "\\", a newline as "\n" and a carriage return
// as "\r". With the environment variable OZMI_STUB_LOG_RECORDS set to 0 when the library is
// loaded, records are not kept in memory (LogRecords() answers none); with OZMI_STUB_CALL_RECORDS
// set to 0, neither are capacity-change calls nor configurator calls (CapacityChangeCalls()
// and ConfiguratorCalls() answer none): for long runs, such as benchmarks, whose memory is
// measured.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ozmi/abi/abi_call.h"

namespace ozmi_stub {

using ozmi::abi::LogLevel;

// Operations whose next calls can be made to fail.
enum class Op {
  kChangeCapacity,   // OzmiArrayChangeCapacity (the array is left unchanged)
  kErrorSearch,      // OzmiErrorSearch (answer {0, error})
  kMakeError,        // IProcess makeError
  kErrorGetTypes,    // IError getTypes of the stand-in's errors, also the read inside OzmiErrorSearch
  kErrorGetMessage,  // IError getMessage of the stand-in's errors
  kLoggerLog,        // ILogger log (nothing is recorded)
  kLoggerIsEnabled,  // ILogger isEnabled
  kLoggerGetChild,   // ILogger getChild (no child is made)
  kProcessQuery,     // tryQueryInterface of the process object
  kGetComponent,     // IProcess getComponent and tryGetComponent
  kConfigurator,     // IDefaultLoggerConfigurator setDisabled and setMinimumLogLevel (nothing changes)
};

// The next `count` calls of `op` return a new error object whose getTypes yields `types`
// and whose getMessage yields `message`. Replaces an earlier injection for the same op;
// count 0 cancels it.
void FailNext(Op op, int count, std::string types, std::string message);

// The next search answers {indexOffset, null} without looking at the error or the rows.
// Several calls queue answers in order.
void ForceNextSearchAnswer(size_t indexOffset);

// The next `calls` calls of OzmiGetProcessObject return null.
void MakeGetProcessObjectReturnNull(int calls);
// Calls of OzmiGetProcessObject since load or the last Reset.
uint64_t GetProcessObjectCalls();
// The process object's IProcess pointer (no reference is added).
void* ProcessObject();

// Who moves the tail behind a requested hole when a capacity change comes with a request:
// the library (sets the request's done byte; the default) or the caller.
enum class HoleOpener { kLibrary, kCaller };
void SetHoleOpener(HoleOpener opener);

// One call of OzmiArrayChangeCapacity, valid or not.
struct CapacityChangeCall {
  uint32_t schemaWord;
  size_t newCapacity;
  bool hasRequest;
  uint64_t holeIndex;  // 0 without a request
  uint64_t holeSize;   // 0 without a request
  int32_t flags;
};
std::vector<CapacityChangeCall> CapacityChangeCalls();

// OzmiArrayFinishDestroy calls refused since load or the last Reset (a null or SMALL-looking
// bad record, storage the stand-in did not allocate, a schema that does not fit the storage,
// a second destroy of the same record). Each refusal is also written to stderr.
size_t RejectedArrayDestroys();

// Live counters (never reset).
size_t LiveHeapBlocks();
size_t LiveErrorObjects();
size_t LiveOtherObjects();

// A new error object with one reference for the caller.
void* MakeErrorObject(std::string_view types, std::string_view message);
// The types and message of an error object of the stand-in; nullopt for any other pointer.
std::optional<std::string> ErrorTypes(const void* error);
std::optional<std::string> ErrorMessage(const void* error);
// The reference count of a live object of the stand-in; 0 for any other pointer.
uint64_t RefCount(const void* object);

// Components by path (a null object removes the path). The registry holds one reference of
// each object: taken here, given back by UnregisterComponent, by re-registering the path
// and by Reset.
void RegisterComponent(std::string path, void* object);
bool UnregisterComponent(std::string_view path);

// Loggers.
struct LogRecord {
  std::string logger;
  LogLevel level;
  std::string message;  // the exact bytes passed
  bool hasAssociatedError;
  std::thread::id thread;
};
std::vector<LogRecord> LogRecords();
void* RootLogger();            // ILogger pointer, no reference added
void* LoggerConfigurator();    // IDefaultLoggerConfigurator pointer, no reference added

// isEnabled(level) answers level >= minimum level and not disabled.
void SetMinimumLogLevel(LogLevel level);  // default DEBUG
LogLevel MinimumLogLevel();
bool LoggingDisabled();

struct ConfiguratorCall {
  enum class Kind { kSetDisabled, kSetMinimumLogLevel };
  Kind kind;
  LogLevel level;  // DEBUG for kSetDisabled
};
std::vector<ConfiguratorCall> ConfiguratorCalls();

// The next `threads` getChild calls each wait until all `threads` have arrived (at most
// 30 seconds), then all go on to make their child.
void HoldGetChild(int threads);
uint64_t ChildLoggersCreated();  // since load or the last Reset
size_t ChildLoggersAlive();

// Registrations of type libraries (OzmiRegisterDso), kept across Reset: the library
// registers once per load, usually before main.
struct RegisteredTypeLibrary {
  uintptr_t cellAddress;            // address of the 8-byte cell
  uintptr_t pairAddress;            // what the cell holds
  uintptr_t first, last;            // the pair
  std::vector<unsigned char> bytes;  // copy of [first, last)
};
struct RegistrationVerdict {
  bool checked = false;
  bool ok = false;
  std::string message = "not checked";
};
struct Registration {
  uintptr_t address;                    // of the record
  std::array<unsigned char, 80> record;  // copy of the 80 bytes (zeros for a null record)
  std::string problem;                   // empty when the record was well formed
  std::vector<RegisteredTypeLibrary> typeLibraries;
  RegistrationVerdict verdict;
};
std::vector<Registration> Registrations();
void ClearRegistrations();

// Judges the bytes of one type library: {ok, message}. A registration is ok when every
// type library of it is; its message is the messages of the type libraries joined by "; ".
// Setting a verifier (re)judges every stored registration and each later one; an empty
// function returns them all to "not checked".
using RegistrationVerifier = std::function<std::pair<bool, std::string>(const unsigned char*, size_t)>;
void SetRegistrationVerifier(RegistrationVerifier verifier);

// Clears injections, forced answers, recordings (capacity calls, log records, configurator
// calls, call counters, refused destroys), releases the registered components, restores the
// minimum level DEBUG, enabled logging and the library opening holes, and lets any thread
// held in getChild go. Keeps live counters, registrations and the verifier.
void Reset();

}  // namespace ozmi_stub
