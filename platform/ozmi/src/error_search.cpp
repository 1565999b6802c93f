// OzmiErrorSearch: the most specific registry row for an error's lineage.
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "abi_string.h"
#include "error_object.h"
#include "ozmi/abi/library.h"
#include "stub_state.h"

namespace ozmi_stand_in {
namespace {

// Row k + 1 whose index word is the name's hash and whose description names exactly the
// name; 0 when there is none.
size_t FindRow(std::string_view name, size_t count, const uint32_t* index, const ErrorDescription* descriptions) {
  const uint32_t hash = ozmi::abi::Fnv1a32(name);
  for (size_t k = 0; k < count; ++k) {
    const ErrorDescription& d = descriptions[k];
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
extern "C" ErrorSearchResult OzmiErrorSearch(void* error, size_t count, const uint32_t* index,
                                             const ErrorDescription* descriptions) {
  if (void* failure = TakeInjectedFailure(ozmi_stub::Op::kErrorSearch)) return {0, failure};
  if (size_t forced = 0; TakeForcedAnswer(forced)) return {forced, nullptr};
  if (error == nullptr) return {0, NewError(lineage::kNullPointer, "null error")};
  if (count != 0 && (index == nullptr || descriptions == nullptr)) {
    return {0, NewError(lineage::kNullPointer, "null registry rows")};
  }
  std::string types;
  if (void* e = ReadAbiString(error, ozmi::abi::slots::kErrorGetTypes, types)) return {0, e};
  std::string_view rest = types;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (!name.empty()) {
      if (size_t row = FindRow(name, count, index, descriptions)) return {row, nullptr};
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return {0, nullptr};
}
