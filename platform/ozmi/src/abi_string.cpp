#include "abi_string.h"

#include <cstring>

#include "array_storage.h"
#include "error_object.h"

namespace ozmi_stand_in {
namespace {

using ozmi::abi::StoreWord;

constexpr OzmiArraySchema kCharSchema = ozmi::abi::SchemaFromWord(kCharSchemaWord);

size_t CapacityOf(const OzmiAbiArray* a) {
  // A SMALL record is taken to hold 30 characters inline. A LARGE record reports the capacity
  // stored in its own words.
  return OzmiArrayGetStorage(a, kCharSchema) == OZMI_ARRAY_SMALL ? 30 : OzmiArrayGetLargeCapacity(a);
}

}  // namespace

void* WriteAbiString(OzmiAbiArray* out, std::string_view text) {
  if (out == nullptr) return NewError(lineage::kNullPointer, "null result string");
  if (std::string p = CheckRecord(out, kCharSchema); !p.empty()) return NewError(lineage::kInvalidArgument, p);
  if (text.size() > CapacityOf(out)) {
    // Only growth reallocates, so a shorter text reuses the present storage. ChangeCapacity keeps
    // the old size in the record, which is why the size is rewritten below.
    if (void* e = ChangeCapacity(out, kCharSchema, nullptr, 0, text.size(), nullptr, 0)) return e;
  }
  auto* data = static_cast<char*>(OzmiArrayGetData(out, kCharSchema));
  if (!text.empty()) std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  if (OzmiArrayGetStorage(out, kCharSchema) == OZMI_ARRAY_SMALL) {
    // The size is stored shifted left by one, so for "hello" byte 0 becomes 10. A LARGE record
    // stores the shifted size with the LARGE tag in its first word instead.
    out->bytes[0] = static_cast<unsigned char>(text.size() << 1);
  } else {
    StoreWord(out, 0, uint64_t{text.size()} << 1 | OZMI_ARRAY_LARGE);
  }
  return nullptr;
}

void* ReadAbiString(void* object, size_t slot, std::string& text) {
  OzmiAbiArray record{};
  void* error = ozmi::abi::SlotOf<ozmi::abi::slot::StringResult>(object, slot)(object, &record);
  if (error == nullptr) {
    if (std::string p = CheckRecord(&record, kCharSchema); !p.empty()) {
      return NewError(lineage::kMalformedError, "string result: " + p);
    }
    text.assign(static_cast<const char*>(OzmiArrayGetData(&record, kCharSchema)),
                OzmiArrayGetSize(&record, kCharSchema));
  }
  // This runs on the slot's error path too, so any LARGE storage the slot allocated is freed. When
  // the slot fails, text is left unchanged.
  FinishDestroy(&record, kCharSchema);
  return error;
}

}  // namespace ozmi_stand_in
