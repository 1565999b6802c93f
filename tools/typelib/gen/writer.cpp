/*
 * Serializes a parsed Library into one FlatBuffers record: a table per definition (interface,
 * structure, enumeration or error) and a root table listing each definition's full name, kind and
 * table in definition order. RecordWriter builds the tables depth-first, so a definition's
 * dependencies are normally written before it. A reference to a definition that is already written
 * is stored by offset; otherwise it is stored as the definition's index. All tables share one
 * builder, and written_ and in_progress_ carry each definition's state through the recursion.
 * WriteRecord runs a fresh writer for each call.
 */
#include "typelib/writer.h"

#include <flatbuffers/flatbuffers.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace typelib {
namespace {

using flatbuffers::Offset;
using flatbuffers::uoffset_t;
using layout::FieldOffset;
using layout::Kind;
using layout::PrimitiveKind;

// The build is refused on any host where FlatBuffers is not little-endian, so host byte order and
// the record's byte order always agree.
static_assert(FLATBUFFERS_LITTLEENDIAN, "the record is written in host byte order");

// The FlatBuffers struct that a by-position reference holds.
struct DefinitionIndex {
  // Position of the target in library.definitions, which is also its position in the root vectors.
  std::uint32_t index;
};

// Wraps a single scalar so a literal can be stored as an inline FlatBuffers struct in a union
// value.
template <typename T>
struct ScalarStruct {
  T value;
};

// One union field: its tag and the offset of its value.
struct UnionRef {
  // The default tag 0 with a null offset is the empty reference that ParentRef returns; AddUnion
  // then leaves both union fields out.
  std::uint8_t tag = 0;
  Offset<void> value;
};

using OffsetVector = Offset<flatbuffers::Vector<Offset<void>>>;

class RecordWriter {
 public:
  // Each definition is reachable by full and short name. emplace keeps the first entry, so when
  // two definitions share a short name, the one listed earlier wins: with "a.B" at 0 and "c.B" at
  // 1, "B" resolves to 0.
  explicit RecordWriter(const Library& library) : library_(library) {
    const auto count = library.definitions.size();
    // 0 can mean "not written" because an ended table's offset is never zero.
    written_.assign(count, 0);
    in_progress_.assign(count, false);
    for (std::size_t k = 0; k < count; ++k) {
      const auto& definition = library.definitions[k];
      by_name_.emplace(definition.FullName(), k);
      by_name_.emplace(definition.name, k);
    }
  }

  std::vector<std::uint8_t> Write() {
    for (std::size_t k = 0; k < written_.size(); ++k) {
      // Build may already have written later definitions as dependencies, so those are skipped
      // here.
      if (!written_[k]) Build(k);
    }
    std::vector<Offset<flatbuffers::String>> names;
    std::vector<std::uint8_t> kinds;
    std::vector<Offset<void>> tables;
    // The three vectors share definition order, so a by-position index k selects entry k in each
    // of them.
    for (std::size_t k = 0; k < written_.size(); ++k) {
      names.push_back(fbb_.CreateString(library_.definitions[k].FullName()));
      kinds.push_back(static_cast<std::uint8_t>(library_.definitions[k].kind));
      tables.emplace_back(written_[k]);
    }
    const auto names_vector = fbb_.CreateVector(names);
    const auto kinds_vector = fbb_.CreateVector(kinds);
    const auto tables_vector = fbb_.CreateVector(tables);
    const auto last_vector = EmptyVector();
    const auto start = fbb_.StartTable();
    // AddElement leaves out any value equal to its default of 0, so readers see a missing field as
    // 0.
    fbb_.AddElement<std::uint16_t>(FieldOffset(layout::root::kHeader1), layout::root::kHeader1Value, 0);
    fbb_.AddElement<std::uint16_t>(FieldOffset(layout::root::kHeader2), layout::root::kHeader2Value, 0);
    fbb_.AddOffset(FieldOffset(layout::root::kNames), names_vector);
    fbb_.AddOffset(FieldOffset(layout::root::kDefinitionTypes), kinds_vector);
    fbb_.AddOffset(FieldOffset(layout::root::kDefinitions), tables_vector);
    fbb_.AddOffset(FieldOffset(layout::root::kLastVector), last_vector);
    const Offset<void> root(fbb_.EndTable(start));
    // Four zero bytes right after the root offset: the record has no identifier.
    fbb_.Align(8);
    fbb_.PushElement<std::uint32_t>(0);
    fbb_.Finish(root);
    // The bytes are copied because the builder owns its buffer and is destroyed with the writer.
    const auto* data = fbb_.GetBufferPointer();
    return std::vector<std::uint8_t>(data, data + fbb_.GetSize());
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    // Messages read "source:line: message", for example "defs.txt:12: unknown name Foo".
    throw std::runtime_error(library_.source + ":" + std::to_string(line) + ": " + message);
  }

  // Accepts either a full or a short name. An unknown name throws rather than returning an index.
  std::size_t Lookup(const std::string& name, int line) const {
    const auto found = by_name_.find(name);
    if (found == by_name_.end()) Fail(line, "unknown name " + name);
    return found->second;
  }

  const Definition& At(std::size_t k) const { return library_.definitions[k]; }

  // Named, ConstRef and ConstPtr forms contribute their name; arrays and pointers recurse through
  // inner, so an array of structure S lists S.
  void AddTypeNames(const TypeExpr& type, int line, std::vector<std::size_t>& out) const {
    if (type.form == TypeExpr::Form::Named || type.form == TypeExpr::Form::ConstRef ||
        type.form == TypeExpr::Form::ConstPtr) {
      out.push_back(Lookup(type.name, line));
    }
    if (type.inner) AddTypeNames(*type.inner, line, out);
  }

  // Definitions whose tables should be written before definition k.
  std::vector<std::size_t> Dependencies(std::size_t k) const {
    const auto& definition = At(k);
    std::vector<std::size_t> out;
    if (!definition.parent.empty()) out.push_back(Lookup(definition.parent, definition.line));
    for (const auto& attribute : definition.attributes) out.push_back(Lookup(attribute, definition.line));
    for (const auto& method : definition.methods) {
      AddTypeNames(method.result, method.line, out);
      for (const auto& parameter : method.parameters) AddTypeNames(parameter.type, method.line, out);
      for (const auto& attribute : method.attributes) out.push_back(Lookup(attribute, method.line));
    }
    for (const auto& field : definition.fields) AddTypeNames(field.type, field.line, out);
    return out;
  }

  // in_progress_ breaks cycles. If A has a method taking B and B has one taking A, building A
  // starts B; B sees A in progress, does not recurse, and refers to A by position because A has no
  // table yet. A ConstRef or ConstPtr to A inside B would instead fail in WrittenRef.
  void Build(std::size_t k) {
    in_progress_[k] = true;
    for (const auto dependency : Dependencies(k)) {
      if (!written_[dependency] && !in_progress_[dependency]) Build(dependency);
    }
    switch (At(k).kind) {
      case Kind::Interface:
        written_[k] = WriteInterface(k);
        break;
      case Kind::Struct:
        written_[k] = WriteStruct(k);
        break;
      case Kind::Enum:
        written_[k] = WriteEnum(k);
        break;
      case Kind::Error:
        written_[k] = WriteError(k);
        break;
    }
    in_progress_[k] = false;
  }

  // Serves as the value for tags that carry no data, such as primitives, bytes and string arrays.
  Offset<void> EmptyTable() { return Offset<void>(fbb_.EndTable(fbb_.StartTable())); }

  OffsetVector EmptyVector() { return fbb_.CreateVector(std::vector<Offset<void>>{}); }

  template <typename T>
  Offset<void> Struct(T value) {
    // EndianScalar changes nothing here, given the little-endian assertion.
    return Offset<void>(fbb_.CreateStruct(ScalarStruct<T>{flatbuffers::EndianScalar(value)}).o);
  }

  // A reference to definition `target`: `by_offset` once its table is
  // written, `by_position` before.
  UnionRef DefinitionRef(std::size_t target, std::uint8_t by_offset, std::uint8_t by_position) {
    // written_ is checked at the moment of the call, so the same target can be referenced by
    // position early in the build and by offset later.
    if (written_[target]) return {by_offset, Offset<void>(written_[target])};
    return {by_position,
            Offset<void>(fbb_.CreateStruct(DefinitionIndex{static_cast<std::uint32_t>(target)}).o)};
  }

  // A definition-valued tag that has no by-position form.
  UnionRef WrittenRef(std::size_t target, std::uint8_t tag, int line) {
    // Used for tags whose value must be the target's table offset, so the target has to be built
    // before the current definition.
    if (!written_[target]) Fail(line, "cannot refer to " + At(target).name + " before its table is written");
    return {tag, Offset<void>(written_[target])};
  }

  std::size_t LookupKind(const std::string& name, Kind kind, int line, const char* what) const {
    const auto k = Lookup(name, line);
    if (At(k).kind != kind) Fail(line, name + " is not " + what);
    return k;
  }

  UnionRef TypeRef(const TypeExpr& type, int line) {
    namespace tag = layout::tag;
    switch (type.form) {
      case TypeExpr::Form::Primitive:
        // Any nullable primitive gets the optional-string tag, and its primitive kind is not
        // recorded.
        if (type.nullable) return {tag::kOptionalString, EmptyTable()};
        return {tag::ForPrimitive(type.primitive), EmptyTable()};
      case TypeExpr::Form::Named: {
        const auto k = Lookup(type.name, line);
        switch (At(k).kind) {
          case Kind::Interface:
            return type.nullable
                       ? DefinitionRef(k, tag::kNullableInterfacePtr, tag::kNullableInterfacePtrByPosition)
                       : DefinitionRef(k, tag::kInterfacePtr, tag::kInterfacePtrByPosition);
          case Kind::Struct:
          case Kind::Enum:
            // Only interfaces may be nullable as a named type; structures and enumerations share
            // the by-position tag when not yet written.
            if (type.nullable) Fail(line, "'?' needs an interface, not " + type.name);
            return DefinitionRef(k, At(k).kind == Kind::Struct ? tag::kStruct : tag::kEnum, tag::kByPosition);
          case Kind::Error:
            break;
        }
        // Errors fall through to Fail, which never returns, so no value is needed after it.
        Fail(line, "error " + type.name + " is not a type");
      }
      case TypeExpr::Form::ConstRef:
        return WrittenRef(LookupKind(type.name, Kind::Struct, line, "a structure"), tag::kStructConstRef, line);
      case TypeExpr::Form::ConstPtr:
        return WrittenRef(LookupKind(type.name, Kind::Struct, line, "a structure"), tag::kNullableStructPtr, line);
      case TypeExpr::Form::Array:
        return ArrayRef(type, line);
      case TypeExpr::Form::Pointer: {
        // The pointee is built before StartTable because the builder cannot create other objects
        // while a table is open. The same order is kept in every table written below.
        const auto pointee = TypeRef(*type.inner, line);
        const auto start = fbb_.StartTable();
        AddUnion(layout::pointer_ref::kPointeeType, layout::pointer_ref::kPointee, pointee);
        return {tag::kPointer, Offset<void>(fbb_.EndTable(start))};
      }
    }
    Fail(line, "unsupported type");
  }

  UnionRef ArrayRef(const TypeExpr& type, int line) {
    namespace tag = layout::tag;
    const auto& element = *type.inner;
    // An unsized, non-nullable array of U8 or STRING gets a dedicated tag with no element table.
    // Sized arrays of these take the general path.
    if (type.count == 0 && !element.nullable && element.form == TypeExpr::Form::Primitive) {
      if (element.primitive == PrimitiveKind::U8) return {tag::kBytes, EmptyTable()};
      if (element.primitive == PrimitiveKind::String) return {tag::kStringArray, EmptyTable()};
    }
    if (type.count == 0 && element.form == TypeExpr::Form::Named) {
      const auto k = Lookup(element.name, line);
      // An unsized array of a structure that is already written gets the compact struct-array tag.
      // If the structure is not yet written, the general path refers to it by position.
      if (At(k).kind == Kind::Struct && written_[k]) return WrittenRef(k, tag::kStructArray, line);
    }
    const auto element_ref = TypeRef(element, line);
    const auto start = fbb_.StartTable();
    AddUnion(layout::array_ref::kElementType, layout::array_ref::kElement, element_ref);
    // For unsized arrays, count 0 equals the default and is omitted.
    fbb_.AddElement<std::uint32_t>(FieldOffset(layout::array_ref::kCount), type.count, 0);
    return {tag::kArray, Offset<void>(fbb_.EndTable(start))};
  }

  // Must be called while a table is open. A tag of 0 and a null offset are both skipped.
  void AddUnion(int type_id, int value_id, const UnionRef& ref) {
    fbb_.AddElement<std::uint8_t>(FieldOffset(type_id), ref.tag, 0);
    fbb_.AddOffset(FieldOffset(value_id), ref.value);
  }

  // A StructValue of structure `target` holding `values`.
  Offset<void> StructValue(std::size_t target, const std::vector<UnionRef>& values) {
    // When target is the structure being written, it has no table yet, so the type is recorded by
    // position.
    const auto type = DefinitionRef(target, layout::tag::kStruct, layout::tag::kByPosition);
    std::vector<std::uint8_t> tags;
    std::vector<Offset<void>> offsets;
    for (const auto& value : values) {
      tags.push_back(value.tag);
      offsets.push_back(value.value);
    }
    const auto tags_vector = fbb_.CreateVector(tags);
    const auto values_vector = fbb_.CreateVector(offsets);
    const auto start = fbb_.StartTable();
    AddUnion(layout::struct_value::kTypeType, layout::struct_value::kType, type);
    fbb_.AddOffset(FieldOffset(layout::struct_value::kValueTypes), tags_vector);
    fbb_.AddOffset(FieldOffset(layout::struct_value::kValues), values_vector);
    return Offset<void>(fbb_.EndTable(start));
  }

  // Each attribute name must name a structure. It is recorded as a StructValue of that structure
  // with no values.
  OffsetVector Attributes(const std::vector<std::string>& names, int line) {
    std::vector<Offset<void>> attributes;
    for (const auto& name : names) {
      attributes.push_back(StructValue(LookupKind(name, Kind::Struct, line, "a structure"), {}));
    }
    return fbb_.CreateVector(attributes);
  }

  UnionRef Value(const Literal& literal) {
    // The tag is the primitive kind's own number. Narrowing casts truncate: an I8 literal of 300
    // is stored as 44. If the variant holds a different alternative, std::get throws, and main
    // reports it.
    const auto tag = static_cast<std::uint8_t>(literal.kind);
    switch (literal.kind) {
      case PrimitiveKind::I8:
        return {tag, Struct(static_cast<std::int8_t>(std::get<std::int64_t>(literal.value)))};
      case PrimitiveKind::I16:
        return {tag, Struct(static_cast<std::int16_t>(std::get<std::int64_t>(literal.value)))};
      case PrimitiveKind::I32:
        return {tag, Struct(static_cast<std::int32_t>(std::get<std::int64_t>(literal.value)))};
      case PrimitiveKind::I64:
        return {tag, Struct(std::get<std::int64_t>(literal.value))};
      case PrimitiveKind::U8:
        return {tag, Struct(static_cast<std::uint8_t>(std::get<std::uint64_t>(literal.value)))};
      case PrimitiveKind::U16:
        return {tag, Struct(static_cast<std::uint16_t>(std::get<std::uint64_t>(literal.value)))};
      case PrimitiveKind::U32:
        return {tag, Struct(static_cast<std::uint32_t>(std::get<std::uint64_t>(literal.value)))};
      case PrimitiveKind::U64:
        return {tag, Struct(std::get<std::uint64_t>(literal.value))};
      case PrimitiveKind::Float:
        return {tag, Struct(static_cast<float>(std::get<double>(literal.value)))};
      case PrimitiveKind::Double:
        return {tag, Struct(std::get<double>(literal.value))};
      case PrimitiveKind::String:
        return {tag, Offset<void>(fbb_.CreateString(std::get<std::string>(literal.value)).o)};
      default:
        throw std::logic_error("literal of an unsupported kind");
    }
  }

  // The header fields every definition table starts with.
  void AddHeader(std::size_t k) {
    fbb_.AddElement<std::uint32_t>(FieldOffset(layout::definition::kHash), TypeHash(At(k)), 0);
    fbb_.AddElement<std::uint32_t>(FieldOffset(layout::definition::kIndex), static_cast<std::uint32_t>(k), 0);
  }

  // The parent of an interface or error, by offset once written.
  UnionRef ParentRef(const Definition& definition, Kind kind, std::uint8_t by_offset) {
    // Having no parent yields the empty reference, so the parent union is omitted.
    if (definition.parent.empty()) return {};
    const auto parent = LookupKind(definition.parent, kind, definition.line,
                                   kind == Kind::Interface ? "an interface" : "an error");
    return DefinitionRef(parent, by_offset, layout::tag::kByPosition);
  }

  Offset<void> WriteMethod(const Method& method) {
    // The name, types and parameter tables are all created before the method table is started.
    const auto name = fbb_.CreateString(method.name);
    const auto result = TypeRef(method.result, method.line);
    std::vector<Offset<void>> parameters;
    for (const auto& parameter : method.parameters) {
      const auto parameter_name = fbb_.CreateString(parameter.name);
      const auto type = TypeRef(parameter.type, method.line);
      // Each parameter's attribute list is always written empty.
      const auto attributes = EmptyVector();
      const auto start = fbb_.StartTable();
      fbb_.AddOffset(FieldOffset(layout::parameter::kName), parameter_name);
      AddUnion(layout::parameter::kTypeType, layout::parameter::kType, type);
      fbb_.AddElement<std::uint8_t>(FieldOffset(layout::parameter::kDirection),
                                    static_cast<std::uint8_t>(parameter.direction), 0);
      fbb_.AddOffset(FieldOffset(layout::parameter::kAttributes), attributes);
      parameters.emplace_back(fbb_.EndTable(start));
    }
    const auto parameters_vector = fbb_.CreateVector(parameters);
    const auto attributes = Attributes(method.attributes, method.line);
    const auto start = fbb_.StartTable();
    fbb_.AddOffset(FieldOffset(layout::method::kName), name);
    AddUnion(layout::method::kReturnType, layout::method::kReturn, result);
    fbb_.AddOffset(FieldOffset(layout::method::kParameters), parameters_vector);
    // Stored as 1 or 0; false equals the default and is omitted.
    fbb_.AddElement<std::uint8_t>(FieldOffset(layout::method::kInfallible), method.infallible ? 1 : 0, 0);
    fbb_.AddOffset(FieldOffset(layout::method::kAttributes), attributes);
    return Offset<void>(fbb_.EndTable(start));
  }

  uoffset_t WriteInterface(std::size_t k) {
    const auto& definition = At(k);
    const auto parent = ParentRef(definition, Kind::Interface, layout::tag::kInterface);
    std::vector<Offset<void>> methods;
    for (const auto& method : definition.methods) methods.push_back(WriteMethod(method));
    const auto methods_vector = fbb_.CreateVector(methods);
    // An interface's constants vector is always written empty.
    const auto constants = EmptyVector();
    const auto attributes = Attributes(definition.attributes, definition.line);
    const auto start = fbb_.StartTable();
    AddHeader(k);
    AddUnion(layout::interface_def::kParentType, layout::interface_def::kParent, parent);
    fbb_.AddOffset(FieldOffset(layout::interface_def::kMethods), methods_vector);
    fbb_.AddOffset(FieldOffset(layout::interface_def::kConstants), constants);
    fbb_.AddOffset(FieldOffset(layout::interface_def::kAttributes), attributes);
    return fbb_.EndTable(start);
  }

  // A constant or enumeration member: {name, value, attributes}.
  Offset<void> NamedValue(const std::string& name, const UnionRef& value) {
    const auto name_offset = fbb_.CreateString(name);
    const auto attributes = EmptyVector();
    const auto start = fbb_.StartTable();
    fbb_.AddOffset(FieldOffset(layout::constant::kName), name_offset);
    AddUnion(layout::constant::kValueType, layout::constant::kValue, value);
    fbb_.AddOffset(FieldOffset(layout::constant::kAttributes), attributes);
    return Offset<void>(fbb_.EndTable(start));
  }

  // A constant without a scalar must belong to a structure whose only field is a non-nullable
  // STRING. It is then recorded as a StructValue of that same structure holding the constant's
  // text. Since that structure is still being written, its type is referenced by position.
  UnionRef ConstantValue(std::size_t k, const Constant& constant) {
    if (constant.scalar) return Value(*constant.scalar);
    const auto& fields = At(k).fields;
    const bool one_string = fields.size() == 1 && fields[0].type.form == TypeExpr::Form::Primitive &&
                            fields[0].type.primitive == PrimitiveKind::String && !fields[0].type.nullable;
    if (!one_string) {
      Fail(constant.line, "constant " + constant.name + " needs a structure with one STRING field");
    }
    Literal text{PrimitiveKind::String, constant.text};
    return {layout::value_tag::kStructValue, StructValue(k, {Value(text)})};
  }

  uoffset_t WriteStruct(std::size_t k) {
    const auto& definition = At(k);
    std::vector<Offset<void>> fields;
    // A field that names its own structure refers to it by position, since that structure's table
    // is not yet written.
    for (const auto& field : definition.fields) {
      const auto name = fbb_.CreateString(field.name);
      const auto type = TypeRef(field.type, field.line);
      const auto attributes = EmptyVector();
      const auto start = fbb_.StartTable();
      fbb_.AddOffset(FieldOffset(layout::field::kName), name);
      AddUnion(layout::field::kTypeType, layout::field::kType, type);
      fbb_.AddOffset(FieldOffset(layout::field::kAttributes), attributes);
      fields.emplace_back(fbb_.EndTable(start));
    }
    std::vector<Offset<void>> constants;
    for (const auto& constant : definition.constants) {
      // Constants are built before the fields vector, but after all field tables, because each
      // needs objects created outside an open table.
      constants.push_back(NamedValue(constant.name, ConstantValue(k, constant)));
    }
    const auto fields_vector = fbb_.CreateVector(fields);
    const auto constants_vector = fbb_.CreateVector(constants);
    const auto attributes = Attributes(definition.attributes, definition.line);
    const auto start = fbb_.StartTable();
    AddHeader(k);
    fbb_.AddOffset(FieldOffset(layout::struct_def::kFields), fields_vector);
    fbb_.AddOffset(FieldOffset(layout::struct_def::kConstants), constants_vector);
    fbb_.AddOffset(FieldOffset(layout::struct_def::kAttributes), attributes);
    return fbb_.EndTable(start);
  }

  uoffset_t WriteEnum(std::size_t k) {
    const auto& definition = At(k);
    // Only the underlying primitive is set, so that TypeRef reuses its primitive tag for the
    // enumeration.
    TypeExpr underlying_type;
    underlying_type.primitive = definition.underlying;
    const auto underlying = TypeRef(underlying_type, definition.line);
    std::vector<Offset<void>> members;
    for (const auto& member : definition.members) members.push_back(NamedValue(member.name, Value(member.value)));
    const auto members_vector = fbb_.CreateVector(members);
    const auto attributes = Attributes(definition.attributes, definition.line);
    const auto start = fbb_.StartTable();
    AddHeader(k);
    AddUnion(layout::enum_def::kUnderlyingType, layout::enum_def::kUnderlying, underlying);
    fbb_.AddOffset(FieldOffset(layout::enum_def::kMembers), members_vector);
    fbb_.AddOffset(FieldOffset(layout::enum_def::kAttributes), attributes);
    return fbb_.EndTable(start);
  }

  uoffset_t WriteError(std::size_t k) {
    const auto& definition = At(k);
    const auto parent = ParentRef(definition, Kind::Error, layout::tag::kError);
    // The short name is stored alongside the full name that the root table lists.
    const auto short_name = fbb_.CreateString(definition.name);
    const auto attributes = Attributes(definition.attributes, definition.line);
    const auto start = fbb_.StartTable();
    AddHeader(k);
    fbb_.AddOffset(FieldOffset(layout::error_def::kShortName), short_name);
    AddUnion(layout::error_def::kParentType, layout::error_def::kParent, parent);
    fbb_.AddOffset(FieldOffset(layout::error_def::kAttributes), attributes);
    return fbb_.EndTable(start);
  }

  const Library& library_;
  // Starts with 64 KiB, and the builder grows it as needed.
  flatbuffers::FlatBufferBuilder fbb_{64 * 1024};
  std::vector<uoffset_t> written_;  // offset of each written definition table, 0 before
  // True while a definition's dependencies are being built; this stops a cycle from recursing back
  // into it.
  std::vector<bool> in_progress_;
  std::unordered_map<std::string, std::size_t> by_name_;  // full and short names
};

}  // namespace

// Throws runtime_error for any unknown name, wrong kind, invalid constant, or reference that must
// be written first.
std::vector<std::uint8_t> WriteRecord(const Library& library) {
  return RecordWriter(library).Write();
}

}  // namespace typelib
