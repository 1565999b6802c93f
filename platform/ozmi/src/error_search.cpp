// OzmiErrorSearch: the most specific registry row for an error's lineage.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "abi_string.h"
#include "error_object.h"
#include "interface_names.h"
#include "stub_state.h"

namespace ozmi_stand_in {

// 16 bytes: the row of the error's class, 0 for none, k for row k - 1; then an owned
// IError when the search itself failed.
struct SearchAnswer {
  size_t indexOffset;
  void* error;
};
static_assert(sizeof(SearchAnswer) == 16);

namespace {

// A description row, 16 bytes at 4-byte alignment: the address of the zero-terminated
// types string (8), its length (2), the length of the own name (2), 4 zero bytes.
struct DescriptionRow {
  const char* types;
  uint16_t typesSize;
  uint16_t nameSize;
};
constexpr size_t kDescriptionRowSize = 16;

DescriptionRow ReadRow(const unsigned char* rows, size_t k) {
  const unsigned char* row = rows + k * kDescriptionRowSize;
  DescriptionRow r{};
  std::memcpy(&r.types, row, 8);
  std::memcpy(&r.typesSize, row + 8, 2);
  std::memcpy(&r.nameSize, row + 10, 2);
  return r;
}

// Row k + 1 whose index word is the name's hash and whose description names exactly the
// name; 0 when there is none.
size_t FindRow(std::string_view name, size_t count, const uint32_t* index, const unsigned char* descriptions) {
  const uint32_t hash = RegistryNameHash(name);
  for (size_t k = 0; k < count; ++k) {
    const DescriptionRow d = ReadRow(descriptions, k);
    if (index[k] != hash || d.nameSize != name.size() || d.types == nullptr || d.typesSize < d.nameSize) continue;
    if (std::memcmp(d.types, name.data(), name.size()) == 0) return k + 1;
  }
  return 0;
}

bool TakeForcedAnswer(size_t& answer) {
  State& st = GetState();
  std::lock_guard lock(st.mu);
  if (st.forcedSearchAnswers.empty()) return false;
  answer = st.forcedSearchAnswers.front();
  st.forcedSearchAnswers.pop_front();
  return true;
}

}  // namespace
}  // namespace ozmi_stand_in

using namespace ozmi_stand_in;

// The lineage is read through the error's getTypes; its names are tried most derived first.
extern "C" SearchAnswer OzmiErrorSearch(void* error, size_t count, const uint32_t* index,
                                        const void* descriptions) {
  if (void* failure = TakeInjectedFailure(ozmi_stub::Op::kErrorSearch)) return {0, failure};
  if (size_t forced = 0; TakeForcedAnswer(forced)) return {forced, nullptr};
  if (error == nullptr) return {0, NewError(lineage::kNullPointer, "null error")};
  if (count != 0 && (index == nullptr || descriptions == nullptr)) {
    return {0, NewError(lineage::kNullPointer, "null registry rows")};
  }
  std::string types;
  if (void* e = ReadAbiString(error, kErrorGetTypesSlot, types)) return {0, e};
  std::string_view rest = types;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (!name.empty()) {
      if (size_t row = FindRow(name, count, index, static_cast<const unsigned char*>(descriptions))) {
        return {row, nullptr};
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return {0, nullptr};
}
