// OzmiRegisterDso: the copy of each registration record and of its type libraries.
#include <cstring>
#include <string>
#include <vector>

#include "stub_test_support.h"

namespace stub_test {
namespace {

// The registration record: 80 bytes, its size, the number of cells, the first cell, one
// past the last cell, 48 zero bytes.
struct Record {
  // Must be 80; any other value, such as 72, is kept as the problem "size word 72 is not 80".
  uint64_t size;
  // Must equal cellsEnd - cellsBegin, otherwise the problem is "cell bounds do not match the
  // count".
  uint64_t cellCount;
  const void* const* cellsBegin;
  const void* const* cellsEnd;
  // Every byte must be zero; setting even the last one to 1 is recorded as a problem.
  unsigned char reserved[48];
};
// Four 8-byte words plus 48 reserved bytes make 80.
static_assert(sizeof(Record) == 80);

// A registering library's static data: one type library, its bounds pair, one cell, the record.
struct Dso {
  // Byte i of the library is i * 7 truncated to 8 bits, so byte 1 is 7, which the verifier in the
  // second test checks. pair holds the first byte and one past the last, cell[0] points at pair,
  // and the record describes one cell.
  Dso() : library(300) {
    for (size_t i = 0; i < library.size(); ++i) library[i] = static_cast<unsigned char>(i * 7);
    pair[0] = library.data();
    pair[1] = library.data() + library.size();
    cell[0] = pair;
    record.size = 80;
    record.cellCount = 1;
    record.cellsBegin = cell;
    record.cellsEnd = cell + 1;
  }
  std::vector<unsigned char> library;
  const void* pair[2];
  const void* cell[1];
  // Value-initialised so that the reserved bytes start at zero.
  Record record{};
};

class RegistrationTest : public StubTest {
 protected:
  // Registrations survive Reset (the first test shows this), so they and the verifier are cleared
  // explicitly around each test.
  void SetUp() override {
    StubTest::SetUp();
    ozmi_stub::ClearRegistrations();
    ozmi_stub::SetRegistrationVerifier(nullptr);
  }
  void TearDown() override {
    ozmi_stub::SetRegistrationVerifier(nullptr);
    ozmi_stub::ClearRegistrations();
    StubTest::TearDown();
  }
};

// The kept entry holds the record's address, a byte copy of all 80 bytes, and for each cell the
// addresses and a copy of its type library. With no verifier set, the verdict is unchecked and
// says "not checked".
TEST_F(RegistrationTest, KeepsTheRecordAndTheTypeLibraryAcrossReset) {
  Dso dso;
  EXPECT_EQ(OzmiRegisterDso(&dso.record), nullptr);
  ozmi_stub::Reset();
  const auto regs = ozmi_stub::Registrations();
  ASSERT_EQ(regs.size(), 1u);
  const ozmi_stub::Registration& r = regs[0];
  EXPECT_EQ(r.address, reinterpret_cast<uintptr_t>(&dso.record));
  EXPECT_EQ(std::memcmp(r.record.data(), &dso.record, 80), 0);
  EXPECT_EQ(r.problem, "");
  ASSERT_EQ(r.typeLibraries.size(), 1u);
  const ozmi_stub::RegisteredTypeLibrary& lib = r.typeLibraries[0];
  EXPECT_EQ(lib.cellAddress, reinterpret_cast<uintptr_t>(dso.cell));
  EXPECT_EQ(lib.pairAddress, reinterpret_cast<uintptr_t>(dso.pair));
  EXPECT_EQ(lib.first, reinterpret_cast<uintptr_t>(dso.library.data()));
  EXPECT_EQ(lib.last - lib.first, 300u);
  EXPECT_EQ(lib.bytes, dso.library);
  EXPECT_FALSE(r.verdict.checked);
  EXPECT_EQ(r.verdict.message, "not checked");
}

// A verifier set after a registration still judges that registration. Moving late.pair[1] to 10
// bytes past the start gives the failing message "size 10". Clearing the verifier makes earlier
// verdicts read as unchecked again.
TEST_F(RegistrationTest, VerifierJudgesEarlierAndLaterRegistrations) {
  Dso early;
  OzmiRegisterDso(&early.record);
  ozmi_stub::SetRegistrationVerifier([](const unsigned char* bytes, size_t size) {
    const bool ok = size == 300 && bytes[1] == 7;
    return std::pair<bool, std::string>{ok, ok ? "300 bytes" : "size " + std::to_string(size)};
  });
  Dso late;
  late.pair[1] = late.library.data() + 10;
  OzmiRegisterDso(&late.record);

  auto regs = ozmi_stub::Registrations();
  ASSERT_EQ(regs.size(), 2u);
  EXPECT_TRUE(regs[0].verdict.checked);
  EXPECT_TRUE(regs[0].verdict.ok);
  EXPECT_EQ(regs[0].verdict.message, "300 bytes");
  EXPECT_TRUE(regs[1].verdict.checked);
  EXPECT_FALSE(regs[1].verdict.ok);
  EXPECT_EQ(regs[1].verdict.message, "size 10");

  ozmi_stub::SetRegistrationVerifier(nullptr);
  regs = ozmi_stub::Registrations();
  EXPECT_FALSE(regs[0].verdict.checked);
  EXPECT_EQ(regs[1].verdict.message, "not checked");
}

// Registration returns null even for a malformed record and keeps the record with its problem. The
// libraries column gives how many type-library entries are still copied: none when the cell range
// itself is unusable, one otherwise.
TEST_F(RegistrationTest, MalformedRecordsAreRecordedWithTheirProblem) {
  const struct {
    const char* what;
    void (*spoil)(Dso&);
    const char* problem;
    size_t libraries;
  } cases[] = {
      {"size word", [](Dso& d) { d.record.size = 72; }, "size word 72 is not 80", 1},
      {"reserved bytes", [](Dso& d) { d.record.reserved[47] = 1; }, "reserved bytes are not zero", 1},
      {"end does not match the count", [](Dso& d) { d.record.cellsEnd = d.cell; }, "cell bounds do not match the count",
       0},
      {"null cells", [](Dso& d) { d.record.cellsBegin = d.record.cellsEnd = nullptr; }, "null cells", 0},
      {"null cell", [](Dso& d) { d.cell[0] = nullptr; }, "cell 0 is null", 1},
      {"reversed bounds", [](Dso& d) { std::swap(d.pair[0], d.pair[1]); }, "cell 0 bounds no type library", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing before each case leaves exactly one registration to inspect.
    ozmi_stub::ClearRegistrations();
    Dso dso;
    c.spoil(dso);
    EXPECT_EQ(OzmiRegisterDso(&dso.record), nullptr);
    const auto regs = ozmi_stub::Registrations();
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].problem, c.problem);
    EXPECT_EQ(regs[0].typeLibraries.size(), c.libraries);
  }
  ozmi_stub::ClearRegistrations();
  // A null record is accepted the same way and kept with the problem "null record".
  EXPECT_EQ(OzmiRegisterDso(nullptr), nullptr);
  ASSERT_EQ(ozmi_stub::Registrations().size(), 1u);
  EXPECT_EQ(ozmi_stub::Registrations()[0].problem, "null record");
}

}  // namespace
}  // namespace stub_test
