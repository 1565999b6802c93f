// The record compiled into the product and written to typelib.bin.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "ozmi/detail/type_library.h"
#include "record_reader.h"
#include "typelib/verify.h"

namespace typelib::test {
namespace {

using detail::Get;
using detail::UnionField;
using detail::VectorField;
namespace tag = layout::tag;

// The compiled bytes must pass Verify with an empty reason, which the layout tests below take for
// granted.
TEST(BuiltRecordTest, PassesVerification) {
  const auto verdict = Verify(ozmi::detail::kTypeLibrary, ozmi::detail::kTypeLibrarySize);
  EXPECT_TRUE(verdict.ok);
  EXPECT_EQ(verdict.reason, "");
}

// The file on disk must equal BuiltRecord() byte for byte. The compiled array must also sit on an
// 8-byte boundary, which Verify requires.
TEST(BuiltRecordTest, FileHoldsTheCompiledBytes) {
  std::ifstream in(TYPELIB_RECORD_PATH, std::ios::binary);
  ASSERT_TRUE(in) << TYPELIB_RECORD_PATH;
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, BuiltRecord());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ozmi::detail::kTypeLibrary) % 8, 0u);
}

// Encoding details of the record (it has passed verification above).
class BuiltRecordLayoutTest : public ::testing::Test {
 protected:
  // Union {tag, value} of the result of a method.
  detail::UnionRef Result(const std::string& interface_name, const char* method) const {
    // Reads the method's return type as a union of its tag field and its value field.
    return UnionField(reader_.Method(interface_name, method), layout::method::kReturnType, layout::method::kReturn);
  }
  // Union of the type of a method's parameter.
  detail::UnionRef ParameterType(const std::string& interface_name, const char* method, const char* parameter) const {
    // Finds the parameter by name in the method's parameter list, then reads its type union.
    const auto* p = RecordReader::Named(reader_.Method(interface_name, method), layout::method::kParameters, parameter);
    return UnionField(p, layout::parameter::kTypeType, layout::parameter::kType);
  }
  // For a by-position reference, the value is a uint32 index into the definitions.
  std::uint32_t PositionIn(const detail::UnionRef& by_position) const {
    return flatbuffers::ReadScalar<std::uint32_t>(by_position.value);
  }
  // Full name of the definition a reference names, by position or by offset;
  // empty when an offset leads to no definition table.
  std::string_view Referenced(const detail::UnionRef& ref) const {
    // A by-position reference is resolved by its index. Otherwise the value's address is compared
    // against each definition table in turn, which costs one pass over all Count() definitions.
    if (layout::ShapeOf(ref.tag) == layout::TagShape::ByPosition) return reader_.Name(PositionIn(ref));
    for (std::size_t k = 0; k < reader_.Count(); ++k) {
      if (reinterpret_cast<const std::uint8_t*>(reader_.Definition(k)) == ref.value) return reader_.Name(k);
    }
    return {};
  }

  // Reads the record compiled into this binary, not a copy of it.
  RecordReader reader_{ozmi::detail::kTypeLibrary};
};

// In FlatBuffers, a vtable offset of 0 means the field is absent. Definition 0 leaves its index
// out, and every other definition k stores k.
TEST_F(BuiltRecordLayoutTest, IndexFieldIsLeftOutOnlyAtPositionZero) {
  ASSERT_EQ(reader_.Count(), 195u);
  EXPECT_EQ(reader_.Definition(std::size_t{0})->GetOptionalFieldOffset(layout::FieldOffset(layout::definition::kIndex)), 0);
  for (std::size_t k = 1; k < reader_.Count(); ++k) {
    ASSERT_NE(reader_.Definition(k)->GetOptionalFieldOffset(layout::FieldOffset(layout::definition::kIndex)), 0) << k;
    EXPECT_EQ(Get<std::uint32_t>(reader_.Definition(k), layout::definition::kIndex), k);
  }
}

TEST_F(BuiltRecordLayoutTest, RootInterfaceRefersToItselfByPosition) {
  const auto standard = kOzmi + "IStandard";
  // IStandard has no parent. Its tryQueryInterface result names IStandard itself by position, and
  // addRef and release both carry the infallible byte 1.
  EXPECT_FALSE(reader_.Definition(standard)->CheckField(layout::FieldOffset(layout::interface_def::kParentType)));
  const auto result = Result(standard, "tryQueryInterface");
  EXPECT_EQ(result.tag, tag::kNullableInterfacePtrByPosition);
  EXPECT_EQ(Referenced(result), standard);
  for (const char* method : {"addRef", "release"}) {
    EXPECT_EQ(Get<std::uint8_t>(reader_.Method(standard, method), layout::method::kInfallible), 1) << method;
  }
}

// Tag kInterface is a by-offset reference, so Referenced finds it by matching the address of the
// IAccessory definition table.
TEST_F(BuiltRecordLayoutTest, ParentByOffsetIsTheTableDefinitionsHolds) {
  const auto parent = UnionField(reader_.Definition(kService + "IAccessory2"), layout::interface_def::kParentType,
                                 layout::interface_def::kParent);
  EXPECT_EQ(parent.tag, tag::kInterface);
  EXPECT_EQ(Referenced(parent), kService + "IAccessory");
}

// With the count field absent, the array has variable length. Its elements are interface pointers
// that reach IAccessory by offset.
TEST_F(BuiltRecordLayoutTest, VariableLengthArrayLeavesOutItsCount) {
  const auto result = Result(kService + "IConnectivityController", "getConnectedAccessories");
  ASSERT_EQ(result.tag, tag::kArray);
  const auto* array = detail::AsTable(result.value);
  EXPECT_FALSE(array->CheckField(layout::FieldOffset(layout::array_ref::kCount)));
  const auto element = UnionField(array, layout::array_ref::kElementType, layout::array_ref::kElement);
  EXPECT_EQ(element.tag, tag::kInterfacePtr);
  EXPECT_EQ(Referenced(element), kService + "IAccessory");
}

// A fixed-length array stores its count: six elements of the U8 primitive tag.
TEST_F(BuiltRecordLayoutTest, MacAddressBytesAreSixU8) {
  const auto* field = RecordReader::Named(reader_.Definition(kService + "MacAddress"), layout::struct_def::kFields, "bytes");
  const auto type = UnionField(field, layout::field::kTypeType, layout::field::kType);
  ASSERT_EQ(type.tag, tag::kArray);
  const auto* array = detail::AsTable(type.value);
  EXPECT_EQ(UnionField(array, layout::array_ref::kElementType, layout::array_ref::kElement).tag,
            tag::ForPrimitive(layout::PrimitiveKind::U8));
  EXPECT_EQ(Get<std::uint32_t>(array, layout::array_ref::kCount), 6u);
}

// A reference from a definition to itself, here IAccessory's getAliases elements, uses the
// by-position tag.
TEST_F(BuiltRecordLayoutTest, SelfReferenceIsByPosition) {
  const auto accessory = kService + "IAccessory";
  const auto result = Result(accessory, "getAliases");
  ASSERT_EQ(result.tag, tag::kArray);
  const auto element = UnionField(detail::AsTable(result.value), layout::array_ref::kElementType, layout::array_ref::kElement);
  EXPECT_EQ(element.tag, tag::kInterfacePtrByPosition);
  EXPECT_EQ(Referenced(element), accessory);
}

// A controller and its listener name each other: the side written first can
// only name the other by position, the other side names it by offset.
TEST_F(BuiltRecordLayoutTest, CycleIsBrokenByPositionOnOneSide) {
  // Which side is written first is not fixed here; the checks only require one by-position tag and
  // one by-offset tag between the two sides.
  const auto controller = kService + "IDiscoveryController";
  const auto listener = kService + "IDiscoveryListener";
  const auto to_listener = ParameterType(controller, "start", "listener");
  const auto to_controller = ParameterType(listener, "onDiscoveryStarted", "controller");
  EXPECT_EQ(Referenced(to_listener), listener);
  EXPECT_EQ(Referenced(to_controller), controller);
  EXPECT_EQ((to_listener.tag == tag::kInterfacePtrByPosition) + (to_controller.tag == tag::kInterfacePtrByPosition), 1);
  EXPECT_EQ((to_listener.tag == tag::kInterfacePtr) + (to_controller.tag == tag::kInterfacePtr), 1);
}

// The USB constant's value is a structure value whose type refers back to Protocol by position. It
// holds exactly one value, typed String, with the text "USB".
TEST_F(BuiltRecordLayoutTest, EnumerationConstantIsAValueOfItsOwnStructure) {
  const auto protocol = kService + "Protocol";
  const auto* constant = RecordReader::Named(reader_.Definition(protocol), layout::struct_def::kConstants, "USB");
  const auto value = UnionField(constant, layout::constant::kValueType, layout::constant::kValue);
  ASSERT_EQ(value.tag, layout::value_tag::kStructValue);
  const auto* structure_value = detail::AsTable(value.value);
  const auto type = UnionField(structure_value, layout::struct_value::kTypeType, layout::struct_value::kType);
  EXPECT_EQ(type.tag, tag::kByPosition);
  EXPECT_EQ(Referenced(type), protocol);
  const auto values = VectorField(structure_value, layout::struct_value::kValues);
  ASSERT_EQ(values.size, 1u);
  EXPECT_EQ(VectorField(structure_value, layout::struct_value::kValueTypes).Byte(0),
            static_cast<std::uint8_t>(layout::PrimitiveKind::String));
  EXPECT_EQ(detail::Text(values.Offset(0)), "USB");
}

}  // namespace
}  // namespace typelib::test
