#include "error_object.h"

#include <mutex>

#include "abi_string.h"
#include "stub_state.h"

namespace ozmi_stand_in {
namespace {

namespace slot = ozmi::abi::slot;
using ozmi::abi::AbiError;
using ozmi::abi::AbiResult;

ErrorObject* ErrorOf(void* self) { return static_cast<ErrorObject*>(CoreOf(self)); }

void ErrorRelease(void* self) {
  ErrorObject* e = ErrorOf(self);
  // The object is untracked and deleted only when DropReference reports that the last reference is
  // gone.
  if (!DropReference(e, false)) return;
  UntrackObject(e);
  delete e;
  GetState().liveErrors.fetch_sub(1, std::memory_order_relaxed);
}

AbiResult ErrorQuery(void* self, const char* name, size_t nameSize, uint32_t hash, int32_t flags) {
  ObjectCore* core = CoreOf(self);
  // IError and IStandard are both answered with the same core pointer.
  return AnswerQuery(core, name, nameSize, hash, flags,
                     {{kError, core}, {kStandard, core}});
}

AbiError ErrorGetTypes(void* self, OzmiAbiArray* result) {
  if (void* failure = TakeInjectedFailure(Op::kErrorGetTypes)) return failure;
  return WriteAbiString(result, ErrorOf(self)->types);
}

AbiError ErrorGetMessage(void* self, OzmiAbiArray* result) {
  if (void* failure = TakeInjectedFailure(Op::kErrorGetMessage)) return failure;
  return WriteAbiString(result, ErrorOf(self)->message);
}

const void* const* ErrorTable() {
  // Entry order gives the slot numbers, so getTypes is slot 3 and getMessage is slot 4. There is
  // one static table, and FindErrorLocked compares against its address.
  static const void* const table[] = {
      Entry<slot::AddRef>(&ObjectAddRef),
      Entry<slot::Release>(&ErrorRelease),
      Entry<slot::TryQueryInterface>(&ErrorQuery),
      Entry<slot::StringResult>(&ErrorGetTypes),
      Entry<slot::StringResult>(&ErrorGetMessage),
  };
  return table;
}

}  // namespace

ErrorObject::ErrorObject(std::string_view t, std::string_view m) : ObjectCore(ErrorTable()), types(t), message(m) {}

void* NewError(std::string_view types, std::string_view message) {
  auto* e = NewTrackedObject<ErrorObject>(types, message);
  GetState().liveErrors.fetch_add(1, std::memory_order_relaxed);
  // The returned interface pointer is the ObjectCore address, which is what FindErrorLocked casts
  // back from.
  return static_cast<ObjectCore*>(e);
}

const ErrorObject* FindErrorLocked(const void* pointer) {
  const State& st = GetState();
  // Membership in st.objects is checked before any read, so foreign pointers are never
  // dereferenced.
  if (st.objects.count(pointer) == 0) return nullptr;
  const auto* core = static_cast<const ObjectCore*>(pointer);
  return core->vtable == ErrorTable() ? static_cast<const ErrorObject*>(core) : nullptr;
}

}  // namespace ozmi_stand_in
