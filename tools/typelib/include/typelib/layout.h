// Field ids and union tags of the type-library record, a FlatBuffers buffer
// (little-endian, root offset at byte 0, bytes 4 to 7 zero, no identifier).
// Shared by the generator that writes the record and the verifier that reads it.
#ifndef TYPELIB_LAYOUT_H
#define TYPELIB_LAYOUT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace typelib::layout {

// Byte offset of field `id` inside a vtable (two 16-bit header words first).
constexpr std::uint16_t FieldOffset(int id) {
  return static_cast<std::uint16_t>(4 + 2 * id);
}

// Root table.
namespace root {
inline constexpr int kHeader1 = 0;
inline constexpr int kHeader2 = 1;
inline constexpr int kNames = 2;
inline constexpr int kDefinitionTypes = 3;
inline constexpr int kDefinitions = 4;
inline constexpr int kLastVector = 5;
inline constexpr std::uint16_t kHeader1Value = 1;
inline constexpr std::uint16_t kHeader2Value = 2;
}  // namespace root

// Fields every definition table starts with.
namespace definition {
inline constexpr int kHash = 0;
inline constexpr int kIndex = 1;
}  // namespace definition

namespace interface_def {
inline constexpr int kParentType = 2;
inline constexpr int kParent = 3;
inline constexpr int kMethods = 4;
inline constexpr int kConstants = 5;
inline constexpr int kAttributes = 6;
}  // namespace interface_def

namespace struct_def {
inline constexpr int kFields = 2;
inline constexpr int kConstants = 3;
inline constexpr int kAttributes = 4;
}  // namespace struct_def

namespace enum_def {
inline constexpr int kUnderlyingType = 2;
inline constexpr int kUnderlying = 3;
inline constexpr int kMembers = 4;
inline constexpr int kAttributes = 5;
}  // namespace enum_def

namespace error_def {
inline constexpr int kShortName = 2;
inline constexpr int kParentType = 3;
inline constexpr int kParent = 4;
inline constexpr int kAttributes = 5;
}  // namespace error_def

namespace method {
inline constexpr int kName = 0;
inline constexpr int kReturnType = 1;
inline constexpr int kReturn = 2;
inline constexpr int kParameters = 3;
inline constexpr int kInfallible = 4;
inline constexpr int kAttributes = 5;
}  // namespace method

namespace parameter {
inline constexpr int kName = 0;
inline constexpr int kTypeType = 1;
inline constexpr int kType = 2;
inline constexpr int kDirection = 3;
inline constexpr int kAttributes = 4;
}  // namespace parameter

namespace field {
inline constexpr int kName = 0;
inline constexpr int kTypeType = 1;
inline constexpr int kType = 2;
inline constexpr int kAttributes = 3;
}  // namespace field

// Constant and EnumMember share this layout.
namespace constant {
inline constexpr int kName = 0;
inline constexpr int kValueType = 1;
inline constexpr int kValue = 2;
inline constexpr int kAttributes = 3;
}  // namespace constant

namespace struct_value {
inline constexpr int kTypeType = 0;
inline constexpr int kType = 1;
inline constexpr int kValueTypes = 2;
inline constexpr int kValues = 3;
}  // namespace struct_value

// Value of TypeRef tag 19.
namespace pointer_ref {
inline constexpr int kPointeeType = 0;
inline constexpr int kPointee = 1;
}  // namespace pointer_ref

// Value of TypeRef tag 53.
namespace array_ref {
inline constexpr int kElementType = 0;
inline constexpr int kElement = 1;
inline constexpr int kCount = 2;
}  // namespace array_ref

// Union type of a definition.
enum class Kind : std::uint8_t { Interface = 14, Struct = 15, Enum = 16, Error = 17 };

// The framework's PrimitiveKind; TypeRef tag = kind + 1, Value tag = kind.
enum class PrimitiveKind : std::uint8_t {
  Void, Bool, I8, U8, I16, U16, I32, U32, I64, U64, Float, Double, String
};
inline constexpr std::array<std::string_view, 13> kPrimitiveNames = {
    "VOID", "BOOL", "I8", "U8", "I16", "U16", "I32",
    "U32", "I64", "U64", "FLOAT", "DOUBLE", "STRING"};

// TypeRef union tags.
namespace tag {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kFirstPrimitive = 1;   // VOID
inline constexpr std::uint8_t kLastPrimitive = 13;   // STRING
inline constexpr std::uint8_t kInterface = 14;       // parent
inline constexpr std::uint8_t kStruct = 15;          // by value
inline constexpr std::uint8_t kEnum = 16;            // by value
inline constexpr std::uint8_t kError = 17;           // parent
inline constexpr std::uint8_t kByPosition = 18;
inline constexpr std::uint8_t kPointer = 19;
inline constexpr std::uint8_t kInterfacePtr = 32;
inline constexpr std::uint8_t kStructConstRef = 33;
inline constexpr std::uint8_t kInterfacePtrByPosition = 35;
inline constexpr std::uint8_t kOptionalString = 48;
inline constexpr std::uint8_t kNullableInterfacePtr = 49;
inline constexpr std::uint8_t kNullableStructPtr = 50;
inline constexpr std::uint8_t kNullableInterfacePtrByPosition = 52;
inline constexpr std::uint8_t kArray = 53;
inline constexpr std::uint8_t kBytes = 56;
inline constexpr std::uint8_t kStringArray = 65;
inline constexpr std::uint8_t kStructArray = 66;

constexpr std::uint8_t ForPrimitive(PrimitiveKind kind) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(kind) + 1);
}
}  // namespace tag

// What the value of a TypeRef tag is.
enum class TagShape {
  Unknown,
  EmptyTable,   // primitives, STRING?, U8[], STRING[]
  Definition,   // offset of the table `definitions` holds
  ByPosition,   // DefinitionIndex struct
  Pointer,      // table {pointee}
  Array,        // table {element, count}
};

constexpr TagShape ShapeOf(std::uint8_t t) {
  if (t >= tag::kFirstPrimitive && t <= tag::kLastPrimitive) return TagShape::EmptyTable;
  switch (t) {
    case tag::kOptionalString:
    case tag::kBytes:
    case tag::kStringArray:
      return TagShape::EmptyTable;
    case tag::kInterface:
    case tag::kStruct:
    case tag::kEnum:
    case tag::kError:
    case tag::kInterfacePtr:
    case tag::kStructConstRef:
    case tag::kNullableInterfacePtr:
    case tag::kNullableStructPtr:
    case tag::kStructArray:
      return TagShape::Definition;
    case tag::kByPosition:
    case tag::kInterfacePtrByPosition:
    case tag::kNullableInterfacePtrByPosition:
      return TagShape::ByPosition;
    case tag::kPointer:
      return TagShape::Pointer;
    case tag::kArray:
      return TagShape::Array;
    default:
      return TagShape::Unknown;
  }
}

// Kind of definition a definition-valued or by-position tag may name, as its
// union type; 0 when any kind will do (tag 18).
constexpr std::uint8_t ExpectedKindOf(std::uint8_t t) {
  switch (t) {
    case tag::kInterface:
    case tag::kInterfacePtr:
    case tag::kNullableInterfacePtr:
    case tag::kInterfacePtrByPosition:
    case tag::kNullableInterfacePtrByPosition:
      return static_cast<std::uint8_t>(Kind::Interface);
    case tag::kStruct:
    case tag::kStructConstRef:
    case tag::kNullableStructPtr:
    case tag::kStructArray:
      return static_cast<std::uint8_t>(Kind::Struct);
    case tag::kEnum:
      return static_cast<std::uint8_t>(Kind::Enum);
    case tag::kError:
      return static_cast<std::uint8_t>(Kind::Error);
    default:
      return 0;
  }
}

// Value union tags (the PrimitiveKind values, plus 14 for a structure value).
namespace value_tag {
inline constexpr std::uint8_t kStructValue = 14;
}

// Size of the scalar a Value tag holds; 0 for STRING, structure values and unknown tags.
constexpr std::size_t ScalarSizeOf(std::uint8_t value_tag) {
  switch (static_cast<PrimitiveKind>(value_tag)) {
    case PrimitiveKind::I8:
    case PrimitiveKind::U8:
      return 1;
    case PrimitiveKind::I16:
    case PrimitiveKind::U16:
      return 2;
    case PrimitiveKind::I32:
    case PrimitiveKind::U32:
    case PrimitiveKind::Float:
      return 4;
    case PrimitiveKind::I64:
    case PrimitiveKind::U64:
    case PrimitiveKind::Double:
      return 8;
    default:
      return 0;
  }
}

// The framework's ParameterDirection.
enum class Direction : std::uint8_t { In = 0, Out = 1, InOut = 2 };

}  // namespace typelib::layout

#endif  // TYPELIB_LAYOUT_H
