// The calling convention of method tables: the two-word result and one C function
// type per slot shape. Both the library and the framework stand-in use these types,
// so a slot is declared once for caller and callee.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ozmi/abi/array-inl.h"

namespace ozmi::abi {

// 16 bytes, returned in two registers: value word (interface pointer, bool in bit 0,
// int32 in the low half), then the owned IError pointer, null on success.
struct AbiResult {
  uintptr_t value;
  void* error;
};
static_assert(sizeof(AbiResult) == 16 && std::is_trivially_copyable_v<AbiResult>);
static_assert(offsetof(AbiResult, error) == 8);

// An owned IError pointer, null on success.
using AbiError = void*;

// A method table: slot s at byte 8 * s.
struct AbiVTable {
  void* slots[1];
};

// One word: the address of the interface's method table. An interface pointer points here.
struct AbiObject {
  const void* const* vtable;
};
static_assert(sizeof(AbiObject) == 8);

// Log level: one signed byte, passed zero-extended in one register.
enum class LogLevel : int8_t { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3, FATAL = 4 };

// Query flags of tryQueryInterface.
enum QiFlags : int32_t { RETURN_UNKNOWN_FLAGS = 1, MOVE_REFERENCE = 2 };

// Slot function types. Strings travel as (data, length); result objects of the
// framework calls here are the only argument after the receiver.
namespace slot {
using AddRef = void(void* self);
using Release = void(void* self);
using TryQueryInterface = AbiResult(void* self, const char* name, size_t nameSize, uint32_t hash,
                                    int32_t flags);
using NoArgs = AbiError(void* self);
using StringResult = AbiError(void* self, OzmiAbiArray* result);
using StringArgObject = AbiResult(void* self, const char* text, size_t textSize);
using MakeError = AbiResult(void* self, const char* types, size_t typesSize, const char* message,
                            size_t messageSize);
using LoggerLog = AbiError(void* self, LogLevel level, const char* message, size_t messageSize,
                           void* associatedError);
using LoggerIsEnabled = AbiResult(void* self, LogLevel level);
using SetLogLevel = AbiError(void* self, LogLevel level);
}  // namespace slot

// Slot numbers of the framework interfaces.
namespace slots {
inline constexpr size_t kAddRef = 0, kRelease = 1, kTryQueryInterface = 2;
inline constexpr size_t kErrorGetTypes = 3, kErrorGetMessage = 4;
inline constexpr size_t kProcessGetComponent = 3, kProcessTryGetComponent = 4, kProcessMakeError = 5;
inline constexpr size_t kLoggerLog = 3, kLoggerIsEnabled = 4, kLoggerGetChild = 5;
inline constexpr size_t kConfiguratorSetDisabled = 3, kConfiguratorSetMinimumLogLevel = 4;
inline constexpr size_t kSubscriptionUnsubscribe = 3;
}  // namespace slots

// Reads slot s of the table of the object at self as a function of type Fn.
template <class Fn>
inline Fn* SlotOf(const void* self, size_t s) {
  return reinterpret_cast<Fn*>(const_cast<void*>(static_cast<const AbiObject*>(self)->vtable[s]));
}

// One method slot as caller and callee both declare it: its number, its function type and
// the method's name in the type library.
template <class Fn>
struct SlotDecl {
  using Function = Fn;
  size_t index;
  const char* method;
};

template <class Fn>
inline Fn* SlotOf(const void* self, const SlotDecl<Fn>& decl) {
  return SlotOf<Fn>(self, decl.index);
}

}  // namespace ozmi::abi
