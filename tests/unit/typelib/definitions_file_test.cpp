// Faults in a definitions file stop the generator with the line at fault.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "typelib/parser.h"
#include "typelib/writer.h"

namespace typelib {
namespace {

// One case: its gtest name, the definitions text, and the exact message expected, location prefix
// included.
struct FaultyFile {
  const char* name;
  const char* text;
  const char* message;
};

// Makes gtest print a case by its name, not as raw struct bytes.
void PrintTo(const FaultyFile& value, std::ostream* out) { *out << value.name; }

class DefinitionsFileTest : public ::testing::TestWithParam<FaultyFile> {};

TEST_P(DefinitionsFileTest, FailsWithLocation) {
  try {
    // Parsing and writing both sit inside the try, so a fault from either step is caught the same
    // way. The source name t.txt given here is the prefix every expected message carries.
    WriteRecord(ParseDefinitions(GetParam().text, "t.txt"));
    // Reached only when neither step threw.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // Compares the whole string, so source, line number and wording must all match.
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

const FaultyFile kFaultyFiles[] = {
    {"OutsideNamespace", "interface I\n", "t.txt:1: I is outside a namespace"},
    {"UnknownKeyword", "namespace n\n# comment\n\nclass C\n", "t.txt:4: unknown keyword 'class'"},
    {"BodyFirst", "  f()\n", "t.txt:1: indented line outside a definition"},
    {"DuplicateName", "namespace n\nerror E\nnamespace m\nerror E\n", "t.txt:4: E is already defined at line 2"},
    {"ShortHash", "namespace n\ninterface I 0x1234\n", "t.txt:2: invalid hash '0x1234'"},
    {"EnumWithoutUnderlying", "namespace n\nenum E\n", "t.txt:2: enum E needs ': I8' or ': U8'"},
    {"MemberOutOfRange", "namespace n\nenum E : I8\n  A = 0\n  B = 128\n", "t.txt:4: '128' is out of range for I8"},
    {"VoidParameter", "namespace n\ninterface I\n  f(x: VOID)\n", "t.txt:3: VOID is only a result type"},
    {"TrailingWord", "namespace n\ninterface I\n  f() flag\n", "t.txt:3: unexpected 'flag' after the parameters of f"},
    {"ErrorBody", "namespace n\nerror E\n  x: I32\n", "t.txt:3: error E has no body"},
    {"UnknownType", "namespace n\ninterface I\n  f() -> IMissing\n", "t.txt:3: unknown name IMissing"},
    {"NullableStructure", "namespace n\nstruct S\ninterface I\n  f(s: S?)\n", "t.txt:4: '?' needs an interface, not S"},
    {"ErrorAsType", "namespace n\nerror E\ninterface I\n  f(e: E)\n", "t.txt:4: error E is not a type"},
    {"ParentOfOtherKind", "namespace n\nstruct S\ninterface I : S\n", "t.txt:3: S is not an interface"},
    {"ConstantOfNonEnumeration", "namespace n\nstruct S\n  a: I32\n  const A\n",
     "t.txt:4: constant A needs a structure with one STRING field"},
};

// Each instance is named after its name field, so names must stay unique and be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Faults, DefinitionsFileTest, ::testing::ValuesIn(kFaultyFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace typelib
