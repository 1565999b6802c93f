// OzmiRegisterDso: keeps a copy of each registration record and of the type libraries
// its cells bound. Runs during the registering library's static initialisation.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "stub_state.h"
#include "typelib/verify.h"

namespace ozmi_stand_in {
namespace {

constexpr uint64_t kMaxCells = 1024;
// 256 << 20 bytes is 256 MiB per type library.
constexpr uintptr_t kMaxTypeLibraryBytes = uintptr_t{256} << 20;

// The registration record: 80 bytes of 8-byte words: its size (80), the number of
// type-library cells, the first cell, one past the last cell, then 48 zero bytes. A cell
// (8 bytes) holds the address of a pair {first byte, one past the last byte}.
constexpr size_t kRecordSize = 80;
// Byte offsets of the words inside the record.
constexpr size_t kSizeWord = 0, kCountWord = 8, kFirstCellWord = 16, kEndCellWord = 24, kReservedAt = 32;

// memcpy reads the word without assuming the record is aligned.
uint64_t WordAt(const unsigned char* record, size_t offset) {
  uint64_t w;
  std::memcpy(&w, record + offset, sizeof w);
  return w;
}

// Only the earliest problem found is kept.
void NoteProblem(Registration& reg, std::string problem) {
  if (reg.problem.empty()) reg.problem = std::move(problem);
}

void CopyCells(const unsigned char* record, Registration& reg) {
  const uint64_t count = WordAt(record, kCountWord);
  const auto* cells = reinterpret_cast<const void* const*>(WordAt(record, kFirstCellWord));
  const auto* end = reinterpret_cast<const void* const*>(WordAt(record, kEndCellWord));
  // Checks count before following any pointer, and returns before reading a cell.
  if (count > kMaxCells) return NoteProblem(reg, "too many cells: " + std::to_string(count));
  if (count != 0 && cells == nullptr) return NoteProblem(reg, "null cells");
  // With count 2 and cells at address A, end must be A plus 16 bytes.
  if (end != cells + count) return NoteProblem(reg, "cell bounds do not match the count");
  // Every cell, even a null or bad one, gets an entry (bad ones with no bytes), so typeLibraries
  // has count entries.
  for (uint64_t i = 0; i < count; ++i) {
    // Fields in order: the cell's address, the pair's address, then first, last and bytes, filled
    // in below.
    RegisteredTypeLibrary lib{reinterpret_cast<uintptr_t>(cells + i), reinterpret_cast<uintptr_t>(cells[i]), 0, 0,
                              {}};
    const auto* pair = static_cast<const void* const*>(cells[i]);
    if (pair == nullptr) {
      NoteProblem(reg, "cell " + std::to_string(i) + " is null");
    } else {
      lib.first = reinterpret_cast<uintptr_t>(pair[0]);
      lib.last = reinterpret_cast<uintptr_t>(pair[1]);
      // Rejects a zero start, a reversed pair or more than 256 MiB. first == last passes as an
      // empty library.
      if (lib.first == 0 || lib.last < lib.first || lib.last - lib.first > kMaxTypeLibraryBytes) {
        NoteProblem(reg, "cell " + std::to_string(i) + " bounds no type library");
      } else {
        const auto* bytes = static_cast<const unsigned char*>(pair[0]);
        lib.bytes.assign(bytes, bytes + (lib.last - lib.first));
      }
    }
    reg.typeLibraries.push_back(std::move(lib));
  }
}

// The record is copied raw before any check, so the stored copy shows exactly what was passed.
// Problems are noted and copying goes on.
Registration CopyRegistration(const void* r) {
  Registration reg{reinterpret_cast<uintptr_t>(r), {}, {}, {}, {}};
  if (r == nullptr) {
    reg.problem = "null record";
    return reg;
  }
  static_assert(sizeof reg.record == kRecordSize);
  const auto* record = static_cast<const unsigned char*>(r);
  std::memcpy(reg.record.data(), record, kRecordSize);
  const uint64_t size = WordAt(record, kSizeWord);
  if (size != kRecordSize) NoteProblem(reg, "size word " + std::to_string(size) + " is not 80");
  // Bytes 32 to 79 must all be zero.
  for (size_t i = kReservedAt; i < kRecordSize; ++i) {
    if (record[i] != 0) {
      NoteProblem(reg, "reserved bytes are not zero");
      break;
    }
  }
  CopyCells(record, reg);
  return reg;
}

RegistrationVerdict Judge(const Registration& reg, const RegistrationVerifier& verifier) {
  // Without a verifier the verdict stays value-initialised.
  if (!verifier) return {};
  // The verifier still runs on entries whose bytes were never copied, each getting zero bytes.
  if (reg.typeLibraries.empty()) return {true, false, "no type library"};
  RegistrationVerdict verdict{true, true, ""};
  for (const RegisteredTypeLibrary& lib : reg.typeLibraries) {
    auto [ok, message] = verifier(lib.bytes.data(), lib.bytes.size());
    verdict.ok = verdict.ok && ok;
    if (!verdict.message.empty()) verdict.message += "; ";
    // Messages are joined with "; ": answers "valid" and "bad" give ok false and "valid; bad".
    verdict.message += message;
  }
  return verdict;
}

}  // namespace
}  // namespace ozmi_stand_in

namespace ozmi_stub {

std::vector<Registration> Registrations() {
  ozmi_stand_in::State& st = ozmi_stand_in::GetState();
  std::lock_guard lock(st.mu);
  // Returns a copy, taken under the lock.
  return st.registrations;
}

void ClearRegistrations() {
  ozmi_stand_in::State& st = ozmi_stand_in::GetState();
  std::lock_guard lock(st.mu);
  st.registrations.clear();
}

void SetRegistrationVerifier(RegistrationVerifier verifier) {
  ozmi_stand_in::State& st = ozmi_stand_in::GetState();
  std::vector<Registration> stored;
  {
    std::lock_guard lock(st.mu);
    // Later registrations use the new verifier; the stored ones are judged again below.
    st.verifier = verifier;
    stored = st.registrations;
  }
  // The verifier is the caller's code: it runs without the lock.
  std::vector<RegistrationVerdict> verdicts;
  for (const Registration& reg : stored) verdicts.push_back(ozmi_stand_in::Judge(reg, verifier));
  std::lock_guard lock(st.mu);
  // Verdicts are written back by index, bounded by both lengths in case registrations were cleared
  // meanwhile.
  for (size_t i = 0; i < verdicts.size() && i < st.registrations.size(); ++i) {
    st.registrations[i].verdict = verdicts[i];
  }
}

}  // namespace ozmi_stub

ozmi_stub::RegistrationVerifier ozmi_stand_in::DefaultRegistrationVerifier() {
  return [](const unsigned char* bytes, size_t size) {
    typelib::Verdict verdict = typelib::Verify(bytes, size);
    // Success reads "valid"; failure carries the verifier's reason.
    return std::pair<bool, std::string>(verdict.ok, verdict.ok ? "valid" : std::move(verdict.reason));
  };
}

extern "C" void* OzmiRegisterDso(const void* registration) {
  using namespace ozmi_stand_in;
  ozmi_stub::Registration reg = CopyRegistration(registration);
  State& st = GetState();
  ozmi_stub::RegistrationVerifier verifier;
  {
    std::lock_guard lock(st.mu);
    // The verifier is copied under the lock, so judging runs unlocked while a concurrent
    // replacement cannot change it.
    verifier = st.verifier;
  }
  reg.verdict = Judge(reg, verifier);
  std::lock_guard lock(st.mu);
  st.registrations.push_back(std::move(reg));
  // Always answers null.
  return nullptr;
}
