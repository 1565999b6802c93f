// OzmiErrorSearch: the most specific registry row for an error's lineage.
#include <string>
#include <vector>

#include "stub_test_support.h"

namespace stub_test {
namespace {

// A registry of rows built from types strings, as the library's sections hold them.
class Registry {
 public:
  explicit Registry(std::vector<std::string> types) : types_(std::move(types)) {
    for (const std::string& t : types_) {
      const std::string own = t.substr(0, t.find(','));
      index_.push_back(ozmi::abi::Fnv1a32(own));
      descriptions_.push_back(ErrorDescription{t.c_str(), static_cast<uint16_t>(t.size()),
                                               static_cast<uint16_t>(own.size()), 0});
    }
  }
  ErrorSearchResult Search(void* error) const {
    return OzmiErrorSearch(error, descriptions_.size(), index_.data(), descriptions_.data());
  }
  std::vector<uint32_t>& index() { return index_; }
  std::vector<ErrorDescription>& descriptions() { return descriptions_; }

 private:
  std::vector<std::string> types_;
  std::vector<uint32_t> index_;
  std::vector<ErrorDescription> descriptions_;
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
    const ErrorSearchResult result = registry.Search(error);
    EXPECT_EQ(result.index_offset, c.expected);
    EXPECT_EQ(TakeError(result.error), TakeError(nullptr));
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
  const RowCase cases[] = {
      {"exact row", ozmi::abi::Fnv1a32(name), &name, 23, 2},
      {"own-name length differs", ozmi::abi::Fnv1a32(name), &name, 22, 0},
      {"bytes differ", ozmi::abi::Fnv1a32(name), &sameLength, 23, 0},
      {"hash differs", ozmi::abi::Fnv1a32(sameLength), &name, 23, 0},
  };
  void* error = ozmi_stub::MakeErrorObject(name, "m");
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    Registry registry({"com.tarsil.ozmi.AbiBreakError", "placeholder"});
    registry.index()[1] = c.hash;
    registry.descriptions()[1] = ErrorDescription{c.types->c_str(), static_cast<uint16_t>(c.types->size()),
                                                  c.nameSize, 0};
    const ErrorSearchResult result = registry.Search(error);
    EXPECT_EQ(result.index_offset, c.expected);
    EXPECT_EQ(result.error, nullptr);
  }
  Release(error);
}

TEST_F(ErrorSearchTest, ForcedAnswersAndFailures) {
  const Registry registry(kRows);
  void* error = ozmi_stub::MakeErrorObject("com.tarsil.ozmi.InvalidArgumentError", "m");

  ozmi_stub::ForceNextSearchAnswer(99);
  ozmi_stub::ForceNextSearchAnswer(0);
  EXPECT_EQ(registry.Search(error).index_offset, 99u);
  EXPECT_EQ(registry.Search(error).index_offset, 0u);
  EXPECT_EQ(registry.Search(error).index_offset, 1u);

  ozmi_stub::FailNext(ozmi_stub::Op::kErrorSearch, 1, "com.tarsil.ozmi.MalformedErrorError", "search broke");
  ErrorSearchResult failed = registry.Search(error);
  EXPECT_EQ(failed.index_offset, 0u);
  EXPECT_EQ(TakeError(failed.error), (ErrorText{"com.tarsil.ozmi.MalformedErrorError", "search broke"}));

  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetTypes, 1, "com.tarsil.ozmi.IoError", "types unreadable");
  failed = registry.Search(error);
  EXPECT_EQ(failed.index_offset, 0u);
  EXPECT_EQ(TakeError(failed.error), (ErrorText{"com.tarsil.ozmi.IoError", "types unreadable"}));

  failed = registry.Search(nullptr);
  EXPECT_EQ(TakeError(failed.error),
            (ErrorText{"com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError", "null error"}));
  EXPECT_EQ(ozmi_stub::RefCount(error), 1u);
  Release(error);
}

}  // namespace
}  // namespace stub_test
