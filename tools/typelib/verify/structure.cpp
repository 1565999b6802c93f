/*
 * Walks a record with a FlatBuffers verifier before anything reads it, following the schema from
 * the root through each definition to its methods, parameters, fields, constants, enum members and
 * attribute values. Each table is bracketed by Start and End so the verifier's depth and table
 * counters track nesting, and the root's Start in Run is closed by the final EndTable. context_
 * names the part being checked and prefixes the rejection messages. Union values are followed
 * according to the shape of their tag, except references to definition tables, which are left for
 * the content check to resolve.
 */
#include "structure.h"

#include <string>

#include "expected.h"
#include "rejection.h"
#include "typelib/table_access.h"

namespace typelib::detail {
namespace {

using layout::FieldOffset;

flatbuffers::Verifier::Options VerifierOptions() {
  flatbuffers::Verifier::Options options;
  // The verifier counts nested tables against max_depth and all started tables against max_tables,
  // which bounds recursion through nested pointer, array and structure-value types.
  options.max_depth = 64;
  options.max_tables = 200000;  // a sound record has a few thousand
  options.check_alignment = true;
  return options;
}

class StructureCheck {
 public:
  StructureCheck(const std::uint8_t* data, std::size_t size)
      : data_(data), verifier_(data, size, VerifierOptions()) {}

  void Run() {
    context_ = "the root table";
    // The root offset sits in the first four bytes; FollowAt bounds-checks it before the root
    // table is touched.
    const auto* root = TableAt(data_);
    Start(root);
    Scalar<std::uint16_t>(root, layout::root::kHeader1);
    Scalar<std::uint16_t>(root, layout::root::kHeader2);

    context_ = "the names";
    const auto names = Vector(root, layout::root::kNames, 4);
    for (std::uint32_t k = 0; k < names.size; ++k) StringAt(names.Element(k, 4));
    context_ = "the definition types";
    const auto kinds = Vector(root, layout::root::kDefinitionTypes, 1);
    context_ = "the definitions";
    const auto tables = Vector(root, layout::root::kDefinitions, 4);
    context_ = "the last root vector";
    Vector(root, layout::root::kLastVector, 1);

    // The four root vectors are verified before their counts are compared, so RequireCount only
    // reads sizes that lie inside the buffer.
    RequireCount(names, "names");
    RequireCount(kinds, "definition types");
    RequireCount(tables, "definitions");
    // Indexing up to kDefinitionCount in all three vectors relies on RequireCount having fixed
    // each size just above.
    for (std::uint32_t k = 0; k < kDefinitionCount; ++k) {
      context_ = "definition " + std::to_string(k) + " (" + std::string(Text(names.Offset(k))) + ")";
      const auto kind = kinds.Byte(k);
      if (kind < static_cast<std::uint8_t>(layout::Kind::Interface) ||
          kind > static_cast<std::uint8_t>(layout::Kind::Error)) {
        Reject(context_ + " has union type " + std::to_string(kind) + ", expected 14 to 17");
      }
      Definition(static_cast<layout::Kind>(kind), TableAt(tables.Element(k, 4)));
    }
    // Closes the root table opened by Start at the top of Run.
    verifier_.EndTable();
  }

 private:
  void Require(bool ok) const {
    if (!ok) Reject("malformed FlatBuffers data in " + context_);
  }

  std::size_t Position(const void* p) const {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - data_);
  }

  // Follows the offset stored at `p`, which must stay inside the buffer.
  const std::uint8_t* FollowAt(const std::uint8_t* p) const {
    // VerifyOffset returns 0 for an offset that leaves the buffer or is malformed, and a stored
    // offset of 0 would point back at itself, so both are rejected.
    const auto offset = verifier_.VerifyOffset(Position(p));
    Require(offset != 0);
    return p + offset;
  }

  const Table* TableAt(const std::uint8_t* offset_position) const { return AsTable(FollowAt(offset_position)); }

  void Start(const Table* t) { Require(t->VerifyTableStart(verifier_)); }
  void End() { verifier_.EndTable(); }

  template <typename T>
  void Scalar(const Table* t, int id) const {
    Require(t->VerifyField<T>(verifier_, FieldOffset(id), sizeof(T)));
  }

  // Target of an offset field, nullptr when absent.
  const std::uint8_t* OffsetField(const Table* t, int id, bool required) const {
    const auto field = t->GetOptionalFieldOffset(FieldOffset(id));
    if (!field) {
      Require(!required);
      return nullptr;
    }
    return FollowAt(reinterpret_cast<const std::uint8_t*>(t) + field);
  }

  Vec Vector(const Table* t, int id, std::size_t element_size) const {
    const auto* p = OffsetField(t, id, false);
    // An absent vector is not verified and passes nullptr to VectorAt; callers that need the
    // vector test present().
    if (p) Require(verifier_.VerifyVectorOrString(p, element_size));
    return VectorAt(p);
  }

  void StringAt(const std::uint8_t* offset_position) const {
    Require(verifier_.VerifyString(reinterpret_cast<const flatbuffers::String*>(FollowAt(offset_position))));
  }

  void String(const Table* t, int id) const {
    if (const auto* p = OffsetField(t, id, false)) {
      Require(verifier_.VerifyString(reinterpret_cast<const flatbuffers::String*>(p)));
    }
  }

  void RequireCount(const Vec& vector, const char* what) const {
    if (!vector.present()) Reject(std::string("the root table has no ") + what);
    if (vector.size != kDefinitionCount) {
      Reject(std::string(what) + " has " + std::to_string(vector.size) + " entries, expected " +
             std::to_string(kDefinitionCount));
    }
  }

  template <typename Check>
  void Tables(const Table* t, int id, Check check) {
    const auto vector = Vector(t, id, 4);
    // Each element is an offset to a table, which is followed and then handed to the member
    // function, and that function opens and closes the table itself.
    for (std::uint32_t i = 0; i < vector.size; ++i) (this->*check)(TableAt(vector.Element(i, 4)));
  }

  void TypeRef(const Table* t, int type_id, int value_id) {
    Scalar<std::uint8_t>(t, type_id);
    // Get reads the tag only after Scalar has bounds-checked it.
    const auto tag = Get<std::uint8_t>(t, type_id);
    // No type at all: the value field is then not required and is not looked at.
    if (tag == layout::tag::kNone) return;
    const auto* value = OffsetField(t, value_id, true);
    switch (layout::ShapeOf(tag)) {
      case layout::TagShape::EmptyTable:
        Start(AsTable(value));
        End();
        return;
      case layout::TagShape::Definition:
        return;  // must be one of the definition tables, checked with the content
      case layout::TagShape::ByPosition:
        // Only the four bytes of the position are checked here; whether it is below the definition
        // count is checked later by Resolve.
        Require(verifier_.Verify<std::uint32_t>(Position(value)));
        return;
      case layout::TagShape::Pointer:
        Start(AsTable(value));
        // Pointer and array wrappers recurse into their own type union, so a nested type such as a
        // pointer to an array is verified to whatever depth the verifier's max_depth allows.
        TypeRef(AsTable(value), layout::pointer_ref::kPointeeType, layout::pointer_ref::kPointee);
        End();
        return;
      case layout::TagShape::Array:
        Start(AsTable(value));
        TypeRef(AsTable(value), layout::array_ref::kElementType, layout::array_ref::kElement);
        Scalar<std::uint32_t>(AsTable(value), layout::array_ref::kCount);
        End();
        return;
      case layout::TagShape::Unknown:
        break;
    }
    Reject(context_ + ": unknown type tag " + std::to_string(tag));
  }

  void Value(std::uint8_t tag, const std::uint8_t* value) {
    // A nonzero ScalarSizeOf marks a fixed-size scalar, checked for alignment and bounds at the
    // value's position; strings and structure values are checked as objects.
    if (const auto size = layout::ScalarSizeOf(tag)) {
      Require(verifier_.VerifyAlignment(Position(value), size) && verifier_.Verify(Position(value), size));
    } else if (tag == static_cast<std::uint8_t>(layout::PrimitiveKind::String)) {
      Require(verifier_.VerifyString(reinterpret_cast<const flatbuffers::String*>(value)));
    } else if (tag == layout::value_tag::kStructValue) {
      StructValue(AsTable(value));
    } else {
      Reject(context_ + ": unknown value tag " + std::to_string(tag));
    }
  }

  void StructValue(const Table* t) {
    Start(t);
    TypeRef(t, layout::struct_value::kTypeType, layout::struct_value::kType);
    const auto tags = Vector(t, layout::struct_value::kValueTypes, 1);
    const auto values = Vector(t, layout::struct_value::kValues, 4);
    // Value types and values are parallel vectors, so element i of each describes the same value;
    // unequal sizes would leave a value without a tag.
    if (tags.size != values.size) {
      Reject(context_ + ": a structure value has " + std::to_string(tags.size) + " value types and " +
             std::to_string(values.size) + " values");
    }
    // A value may itself be a structure value, so this recursion is bounded only by the verifier's
    // depth limit.
    for (std::uint32_t i = 0; i < values.size; ++i) Value(tags.Byte(i), FollowAt(values.Element(i, 4)));
    End();
  }

  void Attributes(const Table* t, int id) { Tables(t, id, &StructureCheck::StructValue); }

  void Parameter(const Table* t) {
    Start(t);
    String(t, layout::parameter::kName);
    TypeRef(t, layout::parameter::kTypeType, layout::parameter::kType);
    Scalar<std::uint8_t>(t, layout::parameter::kDirection);
    Attributes(t, layout::parameter::kAttributes);
    End();
  }

  void Method(const Table* t) {
    Start(t);
    String(t, layout::method::kName);
    TypeRef(t, layout::method::kReturnType, layout::method::kReturn);
    Tables(t, layout::method::kParameters, &StructureCheck::Parameter);
    Scalar<std::uint8_t>(t, layout::method::kInfallible);
    Attributes(t, layout::method::kAttributes);
    End();
  }

  void Field(const Table* t) {
    Start(t);
    String(t, layout::field::kName);
    TypeRef(t, layout::field::kTypeType, layout::field::kType);
    Attributes(t, layout::field::kAttributes);
    End();
  }

  // A Constant or an EnumMember.
  void NamedValue(const Table* t) {
    Start(t);
    String(t, layout::constant::kName);
    Scalar<std::uint8_t>(t, layout::constant::kValueType);
    // A value type of 0 means no value, so the value field is then neither required nor followed.
    if (const auto tag = Get<std::uint8_t>(t, layout::constant::kValueType)) {
      Value(tag, OffsetField(t, layout::constant::kValue, true));
    }
    Attributes(t, layout::constant::kAttributes);
    End();
  }

  // The kind comes from the definition-types vector, already checked to lie between Interface and
  // Error, so each switch case matches one definition layout.
  void Definition(layout::Kind kind, const Table* t) {
    Start(t);
    Scalar<std::uint32_t>(t, layout::definition::kHash);
    Scalar<std::uint32_t>(t, layout::definition::kIndex);
    switch (kind) {
      case layout::Kind::Interface:
        TypeRef(t, layout::interface_def::kParentType, layout::interface_def::kParent);
        Tables(t, layout::interface_def::kMethods, &StructureCheck::Method);
        Tables(t, layout::interface_def::kConstants, &StructureCheck::NamedValue);
        Attributes(t, layout::interface_def::kAttributes);
        break;
      case layout::Kind::Struct:
        Tables(t, layout::struct_def::kFields, &StructureCheck::Field);
        Tables(t, layout::struct_def::kConstants, &StructureCheck::NamedValue);
        Attributes(t, layout::struct_def::kAttributes);
        break;
      case layout::Kind::Enum:
        TypeRef(t, layout::enum_def::kUnderlyingType, layout::enum_def::kUnderlying);
        Tables(t, layout::enum_def::kMembers, &StructureCheck::NamedValue);
        Attributes(t, layout::enum_def::kAttributes);
        break;
      case layout::Kind::Error:
        String(t, layout::error_def::kShortName);
        TypeRef(t, layout::error_def::kParentType, layout::error_def::kParent);
        Attributes(t, layout::error_def::kAttributes);
        break;
    }
    End();
  }

  const std::uint8_t* data_;
  flatbuffers::Verifier verifier_;
  std::string context_;
};

}  // namespace

// Checks that need no verifier come first: a null pointer, a buffer too short for the 8-byte
// header or too large for FlatBuffers, a start not 8-byte aligned, and nonzero bytes 4 to 7. Only
// after these does StructureCheck walk the tables.
void CheckStructure(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) Reject("no record");
  if (size < 8) Reject("record of " + std::to_string(size) + " bytes is shorter than its 8-byte header");
  if (size >= FLATBUFFERS_MAX_BUFFER_SIZE) Reject("record of " + std::to_string(size) + " bytes is too large");
  if (reinterpret_cast<std::uintptr_t>(data) % 8 != 0) Reject("record is not 8-byte aligned in memory");
  if (data[4] != 0 || data[5] != 0 || data[6] != 0 || data[7] != 0) Reject("bytes 4 to 7 are not zero");
  StructureCheck(data, size).Run();
}

}  // namespace typelib::detail
