// OzmiErrorSearch: the most specific registry row for an error's lineage.
#include <cstring>
#include <string>
#include <vector>

#include "stub_test_support.h"

namespace stub_test {
namespace {

// A description row: 16 bytes, the types string (zero-terminated), its length, the length
// of the own name, 4 zero bytes.
struct DescriptionRow {
  const char* types;
  uint16_t typesSize;
  uint16_t nameSize;
  uint32_t zero;
};
// 8 + 2 + 2 + 4 bytes: the size holds only with 8-byte pointers.
static_assert(sizeof(DescriptionRow) == 16);

// The row points into types, so the string must outlive it; nameSize is the length of the part
// before the first comma.
DescriptionRow RowOf(const std::string& types, uint16_t nameSize) {
  return DescriptionRow{types.c_str(), static_cast<uint16_t>(types.size()), nameSize, 0};
}

// A registry of rows built from types strings, as the library's sections hold them.
class Registry {
 public:
  explicit Registry(std::vector<std::string> types) : types_(std::move(types)) {
    for (const std::string& t : types_) {
      // With no comma find gives npos and the whole string is the own name.
      const std::string own = t.substr(0, t.find(','));
      // The index entry is the FNV-1a hash of the own name, in the same order as the rows.
      index_.push_back(names::Fnv1a(own));
      descriptions_.push_back(RowOf(t, static_cast<uint16_t>(own.size())));
    }
  }
  ErrorSearchAnswer Search(void* error) const {
    // Passes the row count, the index and the rows as separate arrays.
    return OzmiErrorSearch(error, descriptions_.size(), index_.data(), descriptions_.data());
  }
  // Writable accessors let a test replace a single row after construction.
  std::vector<uint32_t>& index() { return index_; }
  std::vector<DescriptionRow>& descriptions() { return descriptions_; }

 private:
  // The rows point into these strings, so types_ must not change once the rows are built.
  std::vector<std::string> types_;
  std::vector<uint32_t> index_;
  std::vector<DescriptionRow> descriptions_;
};

const std::vector<std::string> kRows = {
    "com.tarsil.ozmi.InvalidArgumentError",
    "com.tarsil.ozmi.AbiBreakError",
    "com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError",
    "com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError",
    "com.tarsil.vantor.connectivity_controller.NotFound,com.tarsil.vantor.connectivity_controller."
    "ConnectivityError",
    "com.tarsil.vantor.connectivity_controller.ConnectivityError",
};

class ErrorSearchTest : public StubTest {};

struct SearchCase {
  const char* lineage;
  size_t expected;
};

TEST_F(ErrorSearchTest, AnswersTheMostDerivedNameWithARow) {
  const Registry registry(kRows);
  // The answer is the 1-based row of the first lineage name that has a row, 0 for none: the range
  // error finds row 4 before its ancestor at row 1, an unknown subtype falls to its parent's row
  // 3, and wrong case, a missing letter or an empty lineage give 0; empty names are skipped, so
  // ",,AbiBreakError" finds row 2.
  const SearchCase cases[] = {
      {"com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError", 4},
      {"com.tarsil.ozmi.InvalidArgumentError", 1},
      {"com.tarsil.ozmi.ForeignOutOfBoundsError,com.tarsil.ozmi.OutOfBoundsError,"
       "com.tarsil.ozmi.InvalidArgumentError",
       3},
      {"com.tarsil.vantor.connectivity_controller.NotFound,com.tarsil.vantor.connectivity_controller."
       "ConnectivityError",
       5},
      {"com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller."
       "ConnectivityError",
       6},
      {"com.tarsil.ozmi.TimeoutError", 0},
      {"com.tarsil.ozmi.abibreakerror", 0},
      {"com.tarsil.ozmi.AbiBreakErro", 0},
      {"", 0},
      {",,com.tarsil.ozmi.AbiBreakError", 2},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.lineage);
    void* error = ozmi_stub::MakeErrorObject(c.lineage, "m");
    const ErrorSearchAnswer result = registry.Search(error);
    EXPECT_EQ(result.indexOffset, c.expected);
    EXPECT_EQ(TakeError(result.error), TakeError(nullptr));
    // Search must not consume the caller's reference.
    EXPECT_EQ(ozmi_stub::RefCount(error), 1u) << "the caller keeps its reference";
    Release(error);
  }
}

TEST_F(ErrorSearchTest, RowsMustMatchHashLengthAndBytes) {
  const std::string name = "com.tarsil.ozmi.IoError";
  const std::string sameLength = "com.tarsil.ozmi.IoErrox";
  struct RowCase {
    const char* what;
    uint32_t hash;
    const std::string* types;
    uint16_t nameSize;
    size_t expected;
  };
  // The name has 23 characters; each case breaks just one of hash, own-name length and bytes.
  const RowCase cases[] = {
      {"exact row", names::Fnv1a(name), &name, 23, 2},
      {"own-name length differs", names::Fnv1a(name), &name, 22, 0},
      {"bytes differ", names::Fnv1a(name), &sameLength, 23, 0},
      {"hash differs", names::Fnv1a(sameLength), &name, 23, 0},
  };
  void* error = ozmi_stub::MakeErrorObject(name, "m");
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 1 never matches, and row 2 is replaced per case with a row pointing at name or
    // sameLength, both of which outlive the search.
    Registry registry({"com.tarsil.ozmi.AbiBreakError", "placeholder"});
    registry.index()[1] = c.hash;
    registry.descriptions()[1] = RowOf(*c.types, c.nameSize);
    const ErrorSearchAnswer result = registry.Search(error);
    EXPECT_EQ(result.indexOffset, c.expected);
    EXPECT_EQ(result.error, nullptr);
  }
  Release(error);
}

// The library's sections are 4-aligned: rows may start 4 bytes past an 8-byte boundary.
TEST_F(ErrorSearchTest, RowsAreReadAtAnyFourByteAlignment) {
  const std::string types = "com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError";
  const DescriptionRow row = RowOf(types, 26);
  // The row starts 4 bytes into an 8-aligned buffer, so it sits at 4 mod 8.
  alignas(8) unsigned char descriptions[4 + sizeof row];
  std::memcpy(descriptions + 4, &row, sizeof row);
  // index + 1 is likewise only 4-aligned; 26 is the length of the own name.
  alignas(8) uint32_t index[2] = {0, names::Fnv1a("com.tarsil.ozmi.RangeError")};
  void* error = ozmi_stub::MakeErrorObject(types, "m");
  const ErrorSearchAnswer result = OzmiErrorSearch(error, 1, index + 1, descriptions + 4);
  EXPECT_EQ(result.indexOffset, 1u);
  EXPECT_EQ(result.error, nullptr);
  Release(error);
}

TEST_F(ErrorSearchTest, ForcedAnswersAndFailures) {
  const Registry registry(kRows);
  void* error = ozmi_stub::MakeErrorObject("com.tarsil.ozmi.InvalidArgumentError", "m");

  // Forced answers are returned first in, first out, and a forced 0 is returned as given; the real
  // search then runs again and answers 1.
  ozmi_stub::ForceNextSearchAnswer(99);
  ozmi_stub::ForceNextSearchAnswer(0);
  EXPECT_EQ(registry.Search(error).indexOffset, 99u);
  EXPECT_EQ(registry.Search(error).indexOffset, 0u);
  EXPECT_EQ(registry.Search(error).indexOffset, 1u);

  // A failed search answers 0 and hands back the injected error.
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorSearch, 1, "com.tarsil.ozmi.MalformedErrorError", "search broke");
  ErrorSearchAnswer failed = registry.Search(error);
  EXPECT_EQ(failed.indexOffset, 0u);
  EXPECT_EQ(TakeError(failed.error), (ErrorText{"com.tarsil.ozmi.MalformedErrorError", "search broke"}));

  // A failure reading the error's types comes back as the search's error.
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetTypes, 1, "com.tarsil.ozmi.IoError", "types unreadable");
  failed = registry.Search(error);
  EXPECT_EQ(failed.indexOffset, 0u);
  EXPECT_EQ(TakeError(failed.error), (ErrorText{"com.tarsil.ozmi.IoError", "types unreadable"}));

  failed = registry.Search(nullptr);
  EXPECT_EQ(TakeError(failed.error),
            (ErrorText{"com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError", "null error"}));
  // None of the searches, failed or forced, took the caller's reference.
  EXPECT_EQ(ozmi_stub::RefCount(error), 1u);
  Release(error);
}

}  // namespace
}  // namespace stub_test
