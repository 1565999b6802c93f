// The process object (IProcess: getComponent slot 3, tryGetComponent slot 4, makeError
// slot 5) and OzmiGetProcessObject. A process-lifetime singleton.
#include <mutex>
#include <string>

#include "component_registry.h"
#include "error_object.h"
#include "logger.h"
#include "stub_state.h"

namespace ozmi_stand_in {
namespace {

namespace slot = ozmi::abi::slot;
using ozmi::abi::AbiResult;

// A singleton: releasing its last reference aborts.
void ProcessRelease(void* self) { DropReference(CoreOf(self), true); }

AbiResult ProcessQuery(void* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags) {
  // The injected failure comes before the flag, name and hash checks.
  if (void* failure = TakeInjectedFailure(Op::kProcessQuery)) return {0, failure};
  ObjectCore* core = CoreOf(self);
  // The root logger and configurator are answered through the process object, each with a new
  // reference, since neither is self.
  return AnswerQuery(core, name, nameSize, hash, flags,
                     {{kProcess, core},
                      {kStandard, core},
                      {kLogger, RootLoggerObject()},
                      {kLoggerConfigurator, ConfiguratorObject()}});
}

// {component with a reference, null} or {0, error}; a missing path is an error only when required.
AbiResult LookUpComponent(const char* path, size_t pathSize, bool required) {
  if (void* failure = TakeInjectedFailure(Op::kGetComponent)) return {0, failure};
  if (!ValidText(path, pathSize)) return {0, NewError(lineage::kNullPointer, "null component path")};
  const std::string_view p = TextOf(path, pathSize);
  // A found component is returned as the value, with no error.
  if (void* component = AcquireComponent(p)) return {reinterpret_cast<uintptr_t>(component), nullptr};
  // tryGetComponent answers a missing path with {0, null}.
  if (!required) return {0, nullptr};
  return {0, NewError(lineage::kNoSuchComponent, "no such component: " + std::string(p))};
}

// Both lookups share the kGetComponent injection, so one injected failure hits whichever runs
// first.
AbiResult ProcessGetComponent(void*, const char* path, size_t pathSize) { return LookUpComponent(path, pathSize, true); }

AbiResult ProcessTryGetComponent(void*, const char* path, size_t pathSize) {
  return LookUpComponent(path, pathSize, false);
}

AbiResult ProcessMakeError(void*, const char* types, size_t typesSize, const char* message, size_t messageSize) {
  if (void* failure = TakeInjectedFailure(Op::kMakeError)) return {0, failure};
  if (!ValidText(types, typesSize)) return {0, NewError(lineage::kNullPointer, "null error types")};
  if (!ValidText(message, messageSize)) return {0, NewError(lineage::kNullPointer, "null error message")};
  // The new error object is the successful value; the error slot stays null.
  return {reinterpret_cast<uintptr_t>(NewError(TextOf(types, typesSize), TextOf(message, messageSize))), nullptr};
}

const void* const* ProcessTable() {
  static const void* const table[] = {
      Entry<slot::AddRef>(&ObjectAddRef),
      Entry<slot::Release>(&ProcessRelease),
      Entry<slot::TryQueryInterface>(&ProcessQuery),
      Entry<slot::StringArgObject>(&ProcessGetComponent),
      Entry<slot::StringArgObject>(&ProcessTryGetComponent),
      Entry<slot::MakeError>(&ProcessMakeError),
  };
  return table;
}

// Created on the first call by thread-safe static initialisation.
ObjectCore* ProcessObjectCore() {
  static ObjectCore* const process = NewTrackedObject<ObjectCore>(ProcessTable());
  return process;
}

}  // namespace
}  // namespace ozmi_stand_in

namespace ozmi_stub {

// Returns the singleton without adding a reference.
void* ProcessObject() { return ozmi_stand_in::ProcessObjectCore(); }

}  // namespace ozmi_stub

// The runtime keeps the answer without a reference.
extern "C" void* OzmiGetProcessObject(uint32_t typeHash) {
  {
    ozmi_stand_in::State& st = ozmi_stand_in::GetState();
    std::lock_guard lock(st.mu);
    // Every call is counted, null answers included.
    ++st.processObjectCalls;
    // Forced null answers are used up before the hash is checked, even for calls whose hash would
    // not match.
    if (st.nullProcessObjectCalls > 0) {
      --st.nullProcessObjectCalls;
      return nullptr;
    }
  }
  // A wrong hash answers null without using up a forced null.
  if (typeHash != ozmi_stand_in::kProcess.hash) return nullptr;
  return ozmi_stand_in::ProcessObjectCore();
}
