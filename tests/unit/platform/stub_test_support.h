// Helpers for the tests of the framework stand-in: calls through method tables, framework
// string records, and a fixture that resets the stand-in and checks that nothing leaks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "framework_names.h"
#include "ozmi/abi/abi_call.h"
#include "ozmi_stub/control.h"

// The framework library's functions as a library calls them; the records they take are
// written down by the tests themselves.
extern "C" {
// 16 bytes: the row found (0 for none, k for row k - 1), then an owned error when the
// search itself failed.
struct ErrorSearchAnswer {
  size_t indexOffset;
  void* error;
};
void* OzmiRegisterDso(const void* record);
void* OzmiGetProcessObject(uint32_t typeHash);
ErrorSearchAnswer OzmiErrorSearch(void* error, size_t count, const uint32_t* index, const void* descriptions);
}

namespace stub_test {

namespace names = framework_names;
namespace slot = ozmi::abi::slot;
namespace slots = ozmi::abi::slots;
using ozmi::abi::AbiResult;
using ozmi::abi::SlotOf;

inline constexpr uint32_t kCharSchemaWord = 0x380001;
inline constexpr OzmiArraySchema kCharSchema = ozmi::abi::SchemaFromWord(kCharSchemaWord);

inline void AddRef(void* object) { SlotOf<slot::AddRef>(object, slots::kAddRef)(object); }
inline void Release(void* object) { SlotOf<slot::Release>(object, slots::kRelease)(object); }

inline AbiResult Query(void* object, std::string_view name, uint32_t hash, int32_t flags) {
  return SlotOf<slot::TryQueryInterface>(object, slots::kTryQueryInterface)(object, name.data(), name.size(), hash,
                                                                           flags);
}

inline void* AsPointer(uintptr_t word) { return reinterpret_cast<void*>(word); }

// {types, message} of an error of the stand-in, which is then released.
struct ErrorText {
  std::string types;
  std::string message;
  bool operator==(const ErrorText&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ErrorText& e) {
  return os << "[" << e.types << "]: " << e.message;
}
inline ErrorText TakeError(void* error) {
  if (error == nullptr) return {"(no error)", ""};
  ErrorText text{ozmi_stub::ErrorTypes(error).value_or("(not a stand-in error)"),
                 ozmi_stub::ErrorMessage(error).value_or("")};
  Release(error);
  return text;
}

// Text of a character record.
inline std::string TextOf(const OzmiAbiArray& record) {
  return std::string(static_cast<const char*>(OzmiArrayGetData(&record, kCharSchema)),
                     OzmiArrayGetSize(&record, kCharSchema));
}

// Frees a character record's storage.
inline void DestroyString(OzmiAbiArray& record) {
  if (OzmiArrayGetStorage(&record, kCharSchema) == OZMI_ARRAY_LARGE) OzmiArrayFinishDestroy(&record, kCharSchema);
  record = OzmiAbiArray{};
}

// Calls a string-result slot into a fresh record; on success stores the text.
inline void* ReadStringSlot(void* object, size_t s, std::string& text) {
  OzmiAbiArray record{};
  void* error = SlotOf<slot::StringResult>(object, s)(object, &record);
  if (error == nullptr) text = TextOf(record);
  DestroyString(record);
  return error;
}

// Resets the stand-in around each test and checks that the live counters come back.
class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ozmi_stub::Reset();
    blocks_ = ozmi_stub::LiveHeapBlocks();
    errors_ = ozmi_stub::LiveErrorObjects();
    others_ = ozmi_stub::LiveOtherObjects();
  }
  void TearDown() override {
    ozmi_stub::Reset();
    EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks_) << "heap blocks leaked";
    EXPECT_EQ(ozmi_stub::LiveErrorObjects(), errors_) << "error objects leaked";
    EXPECT_EQ(ozmi_stub::LiveOtherObjects(), others_) << "child loggers leaked";
  }

 private:
  size_t blocks_ = 0;
  size_t errors_ = 0;
  size_t others_ = 0;
};

}  // namespace stub_test
