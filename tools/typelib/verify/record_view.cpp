/*
 * Wraps a record that has passed CheckStructure and renders its parts as text for comparison with
 * the expected lists. The constructor reads the root's names, definition kinds and definition
 * tables once. It also maps each definition table's address to its position, so Resolve can turn
 * either a table reference or a stored position into the same index. TypeText builds a type's
 * notation recursively through pointer and array wrappers, using Resolve and ShortName for named
 * types, and ScalarText renders constant and member values. Inconsistencies go through Reject, so
 * callers get either a result or a Rejection.
 */
#include "record_view.h"

#include <charconv>
#include <cmath>

#include "rejection.h"

namespace typelib::detail {
namespace {

using flatbuffers::ReadScalar;
using layout::PrimitiveKind;

// std::to_chars without a format gives the shortest text that reads back as the same double, so a
// float is promoted first and prints with its double digits: 0.1f becomes 0.10000000149011612. NaN
// and infinities get fixed words instead.
std::string DoubleText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string TagText(std::uint8_t tag) { return "type tag " + std::to_string(tag); }

}  // namespace

std::string_view KindName(layout::Kind kind) {
  switch (kind) {
    case layout::Kind::Interface:
      return "interface";
    case layout::Kind::Struct:
      return "structure";
    case layout::Kind::Enum:
      return "enumeration";
    case layout::Kind::Error:
      return "error";
  }
  // Reached only for a byte outside the four known kinds, since every case above returns.
  return "definition";
}

RecordView::RecordView(const std::uint8_t* data)
    : root_(AsTable(Follow(data))),
      names_(VectorField(root_, layout::root::kNames)),
      kinds_(VectorField(root_, layout::root::kDefinitionTypes)),
      tables_(VectorField(root_, layout::root::kDefinitions)) {
  // Keyed by table address so that Resolve can recognise a definition-valued reference; a
  // reference to any other table finds no entry.
  for (std::uint32_t k = 0; k < tables_.size; ++k) positions_.emplace(tables_.Offset(k), k);
}

layout::Kind RecordView::KindOf(std::size_t k) const {
  return static_cast<layout::Kind>(kinds_.Byte(static_cast<std::uint32_t>(k)));
}

std::string_view RecordView::FullName(std::size_t k) const {
  return Text(names_.Offset(static_cast<std::uint32_t>(k)));
}

std::string_view RecordView::ShortName(std::size_t k) const {
  const auto name = FullName(k);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::size_t RecordView::Resolve(const UnionRef& ref, const std::string& context) const {
  std::size_t k = 0;
  // Both shapes leave k in range: a table found in positions_, or a stored position below Count().
  // Every other shape is rejected, and Reject never returns.
  switch (layout::ShapeOf(ref.tag)) {
    case layout::TagShape::Definition: {
      const auto found = positions_.find(ref.value);
      if (found == positions_.end()) {
        Reject(context + ": " + TagText(ref.tag) + " points at a table that is not a definition");
      }
      k = found->second;
      break;
    }
    case layout::TagShape::ByPosition:
      k = ReadScalar<std::uint32_t>(ref.value);
      if (k >= Count()) Reject(context + ": position " + std::to_string(k) + " is out of range");
      break;
    default:
      Reject(context + ": " + TagText(ref.tag) + " names no definition");
  }
  // An expected kind of 0 accepts a definition of any kind; otherwise the tag fixes the kind, and
  // a mismatch message names what was actually found.
  const auto expected = layout::ExpectedKindOf(ref.tag);
  if (expected != 0 && static_cast<std::uint8_t>(KindOf(k)) != expected) {
    Reject(context + ": " + TagText(ref.tag) + " refers to the " + std::string(KindName(KindOf(k))) +
           " " + std::string(ShortName(k)));
  }
  return k;
}

std::string RecordView::TypeText(const UnionRef& ref, const std::string& context) const {
  namespace tag = layout::tag;
  if (ref.tag == tag::kNone) Reject(context + " has no type");
  switch (layout::ShapeOf(ref.tag)) {
    case layout::TagShape::EmptyTable:
      if (ref.tag <= tag::kLastPrimitive) return std::string(layout::kPrimitiveNames[ref.tag - 1]);
      if (ref.tag == tag::kOptionalString) return "STRING?";
      if (ref.tag == tag::kBytes) return "U8[]";
      return "STRING[]";
    case layout::TagShape::Definition:
    case layout::TagShape::ByPosition: {
      // These two tags are the ones parent references use, so seeing them in a type position is
      // rejected.
      if (ref.tag == tag::kInterface || ref.tag == tag::kError) {
        Reject(context + ": " + TagText(ref.tag) + " names a parent, not a type");
      }
      const auto k = Resolve(ref, context);
      const std::string name(ShortName(k));
      // A by-position reference is rendered as a value, so it may name a structure or enumeration
      // but not an interface or error.
      if (ref.tag == tag::kByPosition &&
          (KindOf(k) == layout::Kind::Interface || KindOf(k) == layout::Kind::Error)) {
        Reject(context + ": " + TagText(ref.tag) + " refers to the " + std::string(KindName(KindOf(k))) +
               " " + name + " by value");
      }
      // The tag sets the decoration: a const reference to the structure Protocol renders as "const
      // Protocol&", and any tag not listed gives the bare short name.
      switch (ref.tag) {
        case tag::kNullableInterfacePtr:
        case tag::kNullableInterfacePtrByPosition:
          return name + "?";
        case tag::kStructConstRef:
          return "const " + name + "&";
        case tag::kNullableStructPtr:
          return "const " + name + "*";
        case tag::kStructArray:
          return name + "[]";
        default:
          return name;
      }
    }
    case layout::TagShape::Pointer:
      return TypeText(UnionField(AsTable(ref.value), layout::pointer_ref::kPointeeType,
                                 layout::pointer_ref::kPointee),
                      context) +
             "*";
    case layout::TagShape::Array: {
      const auto* array = AsTable(ref.value);
      const auto element = TypeText(
          UnionField(array, layout::array_ref::kElementType, layout::array_ref::kElement), context);
      const auto count = Get<std::uint32_t>(array, layout::array_ref::kCount);
      // A count of 0 leaves the brackets empty: element U8 with count 16 gives "U8[16]", and with
      // count 0 it gives "U8[]".
      return element + "[" + (count ? std::to_string(count) : "") + "]";
    }
    case layout::TagShape::Unknown:
      break;
  }
  Reject(context + ": unknown " + TagText(ref.tag));
}

std::string RecordView::ScalarText(const UnionRef& value) {
  const auto* p = value.value;
  // The value tag is read directly as a PrimitiveKind; any tag outside the listed cases gives "?".
  switch (static_cast<PrimitiveKind>(value.tag)) {
    case PrimitiveKind::I8:
      return std::to_string(ReadScalar<std::int8_t>(p));
    case PrimitiveKind::U8:
      return std::to_string(ReadScalar<std::uint8_t>(p));
    case PrimitiveKind::I16:
      return std::to_string(ReadScalar<std::int16_t>(p));
    case PrimitiveKind::U16:
      return std::to_string(ReadScalar<std::uint16_t>(p));
    case PrimitiveKind::I32:
      return std::to_string(ReadScalar<std::int32_t>(p));
    case PrimitiveKind::U32:
      return std::to_string(ReadScalar<std::uint32_t>(p));
    case PrimitiveKind::I64:
      return std::to_string(ReadScalar<std::int64_t>(p));
    case PrimitiveKind::U64:
      return std::to_string(ReadScalar<std::uint64_t>(p));
    case PrimitiveKind::Float:
      return DoubleText(ReadScalar<float>(p));
    case PrimitiveKind::Double:
      return DoubleText(ReadScalar<double>(p));
    case PrimitiveKind::String:
      // The string is wrapped in double quotes as stored, without escaping.
      return "\"" + std::string(Text(p)) + "\"";
    default:
      return "?";
  }
}

}  // namespace typelib::detail
