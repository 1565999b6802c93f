// Records written from altered definitions: the verifier names the first fault.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "typelib/parser.h"
#include "typelib/verify.h"
#include "typelib/writer.h"

namespace typelib {
namespace {

// Reads the whole definitions file from the path the build supplies. If it cannot be opened, the
// text comes back empty and the first assertion of every case fails.
std::string DefinitionsText() {
  std::ifstream in(TYPELIB_DEFINITIONS_PATH);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses the text under the name definitions.txt, writes the record, then hands its bytes and size
// to the verifier. An alteration with a syntax fault throws here and fails the case without a
// verdict.
Verdict VerifyWritten(const std::string& text) {
  const auto record = WriteRecord(ParseDefinitions(text, "definitions.txt"));
  return Verify(record.data(), record.size());
}

// An alteration names the gtest case, the exact text to replace, its replacement and the reason
// the verifier must give. after may be empty, which deletes the matched line, as in MissingMethod
// and MissingConstant.
struct Alteration {
  const char* name;
  const char* before;  // occurs once in the definitions file
  const char* after;
  const char* reason;
};

// Prints a case as its name in gtest output.
void PrintTo(const Alteration& value, std::ostream* out) { *out << value.name; }

class MutatedDefinitionsTest : public ::testing::TestWithParam<Alteration> {};

TEST_P(MutatedDefinitionsTest, IsRejected) {
  // Each case starts from a fresh copy of the file, so alterations never build on each other.
  auto text = DefinitionsText();
  const auto at = text.find(GetParam().before);
  ASSERT_NE(at, std::string::npos) << GetParam().before;
  // Searching again from one past the first hit proves that before is unique. Otherwise the
  // replacement could land on an occurrence other than the one the reason describes.
  ASSERT_EQ(text.find(GetParam().before, at + 1), std::string::npos) << GetParam().before;
  // Replaces exactly the length of before. after may be longer, shorter or empty.
  text.replace(at, std::string(GetParam().before).size(), GetParam().after);
  const auto verdict = VerifyWritten(text);
  // Both checks are EXPECTs, so a wrong ok flag still lets the reason comparison run and show what
  // the verifier said.
  EXPECT_FALSE(verdict.ok);
  EXPECT_EQ(verdict.reason, GetParam().reason);
}

// Each alteration changes one checked fact: a listed hash, a parent, a method's presence, order,
// signature or infallible mark, an error's parent or kind, a constant, an enum's underlying type
// or member value, or an attribute. Some edits are small in text but change a signature, such as
// dropping '?' from a parameter or passing a structure by value instead of const&. ExtraMethod
// doubles a line, MethodOrder swaps two adjacent lines, and ParentCycle repoints IEnvironment so
// its chain does not end at IStandard.
const Alteration kAlterations[] = {
    {"ListedHash", "interface IAccessory2 0xbab75e88", "interface IAccessory2 0xbab75e89",
     "IAccessory2 has hash 0xbab75e89, expected 0xbab75e88"},
    {"SharedHash", "interface IRunnable : IStandard", "interface IRunnable 0xb9e8c75c : IStandard",
     "IStandard and IRunnable share the hash 0xb9e8c75c"},
    {"ListedParent", "interface IAccessory3 0xdd43910c : IAccessory2", "interface IAccessory3 0xdd43910c : IAccessory",
     "IAccessory3 has parent \"IAccessory\", expected \"IAccessory2\""},
    {"MissingMethod", "  getLastAssociationDate() -> RealTimeInstant\n", "",
     "IAccessory lacks the method \"22 getLastAssociationDate() -> RealTimeInstant\""},
    {"ExtraMethod", "  getAvailableFirmwareVersion() -> STRING\n",
     "  getAvailableFirmwareVersion() -> STRING\n  getAvailableFirmwareVersion() -> STRING\n",
     "IAccessory2 has the extra method \"24 getAvailableFirmwareVersion() -> STRING\""},
    {"MethodOrder", "  isIconOrvia() -> BOOL\n  isIconMic() -> BOOL\n", "  isIconMic() -> BOOL\n  isIconOrvia() -> BOOL\n",
     "IFeatureOrvia has the method \"3 isIconMic() -> BOOL\", expected \"3 isIconOrvia() -> BOOL\""},
    {"NullableArgument", "getConnectedAccessories(filter: IAccessoryFilter?)", "getConnectedAccessories(filter: IAccessoryFilter)",
     "IConnectivityController has the method \"13 getConnectedAccessories(filter: IAccessoryFilter) -> IAccessory[]\", "
     "expected \"13 getConnectedAccessories(filter: IAccessoryFilter?) -> IAccessory[]\""},
    {"StructureByValue", "setMaximumConnections(protocol: const Protocol&, max: I32)",
     "setMaximumConnections(protocol: Protocol, max: I32)",
     "IConnectionController has the method \"5 setMaximumConnections(protocol: Protocol, max: I32)\", "
     "expected \"5 setMaximumConnections(protocol: const Protocol&, max: I32)\""},
    {"Direction", "  onCriticalError()\n", "  onCriticalError(out code: I32)\n",
     "IErrorListener has the method \"3 onCriticalError(out code: I32)\", expected \"3 onCriticalError()\""},
    {"InfallibleElsewhere", "  unsubscribe()\n", "  unsubscribe() infallible\n",
     "ISubscription.unsubscribe is marked infallible"},
    {"AddRefFallible", "  addRef() infallible\n", "  addRef()\n", "IStandard.addRef is not marked infallible"},
    {"RootInterfaceWithParent", "interface IStandard 0xb9e8c75c\n", "interface IStandard 0xb9e8c75c : ICloseable\n",
     "IStandard has a parent"},
    {"InterfaceWithoutParent", "interface ICloseable : IStandard", "interface ICloseable", "ICloseable has no parent"},
    {"ParentCycle", "interface IEnvironment : IStandard", "interface IEnvironment : IEnvironment2",
     "IEnvironment has a parent chain that does not end at IStandard"},
    {"ErrorParent", "error Busy : ConnectivityError", "error Busy : BaseError",
     "Busy has parent \"BaseError\", expected \"ConnectivityError\""},
    {"ErrorWithoutParent", "error IoError : BaseError", "error IoError", "IoError has no parent"},
    {"WrongKind", "error TryAgain : ConnectivityError", "struct TryAgain",
     "com.tarsil.vantor.connectivity_controller.TryAgain is a structure, expected an error"},
    {"UnexpectedName", "interface IConnectionSettings : IStandard", "interface IConnectionSetting : IStandard",
     "unexpected definition com.tarsil.vantor.connectivity_controller.IConnectionSetting"},
    {"ConstantNotItsName", "  const BLUETOOTH\n", "  const BLUETOOTH = \"USB\"\n",
     "Protocol.BLUETOOTH holds \"USB\", not its own name"},
    {"MissingConstant", "  const TOY\n", "", "AccessoryCategory lacks the constant \"TOY\""},
    {"VariableMacAddress", "bytes: U8[6]", "bytes: U8[]",
     "MacAddress has the field \"bytes: U8[]\", expected \"bytes: U8[6]\""},
    {"ConstantKind", "const MOVE_REFERENCE: I32 = 2", "const MOVE_REFERENCE: U32 = 2",
     "QiFlags has the constant \"MOVE_REFERENCE: U32 = 2\", expected \"MOVE_REFERENCE: I32 = 2\""},
    {"SpecialDouble", "const NOT_A_NUMBER: DOUBLE = nan", "const NOT_A_NUMBER: DOUBLE = 0",
     "NumericConstants has the constant \"NOT_A_NUMBER: DOUBLE = 0\", expected \"NOT_A_NUMBER: DOUBLE = nan\""},
    {"UnderlyingType", "enum LogLevel 0xc2b8d64e : I8", "enum LogLevel 0xc2b8d64e : U8",
     "LogLevel has underlying type \"U8\", expected \"I8\""},
    {"MemberValue", "  FATAL = 4\n", "  FATAL = 5\n", "LogLevel has the member \"FATAL = 5\", expected \"FATAL = 4\""},
    {"MissingAttribute", "  getFd() -> I32 @Unsafe\n", "  getFd() -> I32\n",
     "the attribute \"IFileDescriptor.getFd: Unsafe\" is missing"},
    {"ExtraAttribute", "interface IRunnable : IStandard", "interface IRunnable : IStandard @Deprecated",
     "unexpected attribute \"IRunnable: Deprecated\""},
};

// Names each instance after its name field, so gtest needs these names to be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Definitions, MutatedDefinitionsTest, ::testing::ValuesIn(kAlterations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace typelib
