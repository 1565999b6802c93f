/*
 * Turns a record into a verdict in two passes: CheckStructure proves that every offset stays
 * inside the buffer, and only then does ContentCheck read the record through a RecordView.
 * ContentCheck first checks the root, the positions and the names. It then describes every
 * definition into described_ in the definitions-file notation, collecting attributes as it goes.
 * The described lists are compared with the expected tables, and the collected attributes with the
 * expected set. Any Rejection thrown on the way becomes the verdict's reason.
 */
#include "typelib/verify.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expected.h"
#include "record_view.h"
#include "rejection.h"
#include "structure.h"

namespace typelib {
namespace detail {
namespace {

using layout::Kind;

// Splits on single spaces; neighbouring spaces give an empty word, so "a  b" yields "a", "" and
// "b".
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto space = text.find(' ');
    words.push_back(text.substr(0, space));
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  return words;
}

// Items of an expected list: "none", or items joined by `separator`.
std::vector<std::string_view> Items(std::string_view list, std::string_view separator) {
  std::vector<std::string_view> items;
  // Only the exact text "none" means no items. An empty list gives one empty item, and "x, y" with
  // separator ", " gives "x" and "y".
  if (list == "none") return items;
  while (true) {
    const auto end = list.find(separator);
    items.push_back(list.substr(0, end));
    if (end == std::string_view::npos) return items;
    list = list.substr(end + separator.size());
  }
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Eight zero-padded hex digits, e.g. 255 becomes "0x000000ff".
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

std::string WithArticle(Kind kind) {
  const auto name = KindName(kind);
  // Picks the article from the first letter of the kind name: "an interface", "an error", "a
  // structure".
  return (name[0] == 'a' || name[0] == 'e' || name[0] == 'i' ? "an " : "a ") + std::string(name);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

struct MethodInfo {
  std::string name;
  std::string signature;  // "name(parameters) -> result"
  bool infallible = false;
};

// One definition in the definitions-file notation.
struct Described {
  // Set for interfaces and errors that have a parent; empty for the roots and for structures and
  // enumerations.
  std::optional<std::size_t> parent;
  std::vector<MethodInfo> methods;
  std::vector<std::string> fields;     // "name: TYPE"
  std::vector<std::string> constants;  // "NAME" or "NAME: KIND = value"
  std::string underlying;
  std::vector<std::string> members;    // "NAME = value"
};

class ContentCheck {
 public:
  // described_ is sized from view_, which is declared first and so is constructed first.
  explicit ContentCheck(const std::uint8_t* data) : view_(data), described_(view_.Count()) {}

  void Run() {
    CheckRoot();
    CheckIndexes();
    CheckNames();
    for (std::size_t k = 0; k < view_.Count(); ++k) Describe(k);
    // Parent chains are checked before CheckHashes and CheckInterfaces, because FirstSlot walks
    // parents with no step limit and relies on this check having ruled out cycles.
    CheckParentChains(Kind::Interface, kRootInterface);
    CheckParentChains(Kind::Error, kRootError);
    CheckHashes();
    CheckInterfaces();
    CheckInfallible();
    CheckStructs();
    CheckEnums();
    CheckErrors();
    CheckAttributes();
  }

 private:
  std::string Name(std::size_t k) const { return std::string(view_.ShortName(k)); }

  void CheckRoot() const {
    const auto* root = view_.Root();
    const auto first = Get<std::uint16_t>(root, layout::root::kHeader1);
    const auto second = Get<std::uint16_t>(root, layout::root::kHeader2);
    if (first != layout::root::kHeader1Value || second != layout::root::kHeader2Value) {
      Reject("header values are " + std::to_string(first) + " and " + std::to_string(second) +
             ", expected 1 and 2");
    }
    const auto last = VectorField(root, layout::root::kLastVector);
    if (!last.present()) Reject("the last root vector is missing");
    if (last.size != 0) Reject("the last root vector is not empty");
  }

  void CheckIndexes() const {
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      // Each definition's stored index must equal its position in the definitions vector, so index
      // 3 is accepted only at position 3.
      const auto index = Get<std::uint32_t>(view_.Definition(k), layout::definition::kIndex);
      if (index != k) {
        Reject("definition " + std::to_string(k) + " (" + std::string(view_.FullName(k)) + ") has index " +
               std::to_string(index));
      }
    }
  }

  void CheckNames() {
    // Expected full names are namespace, dot and word: namespace com.x with word Foo gives
    // "com.x.Foo".
    std::unordered_map<std::string, Kind> expected;
    for (const auto& group : ExpectedNames()) {
      for (const auto name : SplitWords(group.names)) {
        expected.emplace(std::string(group.name_space) + "." + std::string(name), group.kind);
      }
    }
    std::unordered_set<std::string_view> seen;
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      const auto full_name = view_.FullName(k);
      if (!seen.insert(full_name).second) Reject("name " + std::string(full_name) + " appears twice");
      const auto found = expected.find(std::string(full_name));
      if (found == expected.end()) Reject("unexpected definition " + std::string(full_name));
      if (found->second != view_.KindOf(k)) {
        Reject(std::string(full_name) + " is " + WithArticle(view_.KindOf(k)) + ", expected " +
               WithArticle(found->second));
      }
      // by_name_ is keyed by short name; if two namespaces shared a short name, emplace would keep
      // the first position and Find would return it.
      by_name_.emplace(view_.ShortName(k), k);
      // If no definition carries a root name, root_interface_ or root_error_ keeps its initial 0.
      if (full_name == kRootInterface) root_interface_ = k;
      if (full_name == kRootError) root_error_ = k;
    }
  }

  std::size_t Find(std::string_view name) const {
    const auto found = by_name_.find(name);
    if (found == by_name_.end()) Reject("definition " + std::string(name) + " is missing");
    return found->second;
  }

  // Present vector field of definition k.
  Vec RequiredVector(std::size_t k, int id, const char* what) const {
    const auto vector = VectorField(view_.Definition(k), id);
    if (!vector.present()) Reject(Name(k) + " has no " + what + " vector");
    return vector;
  }

  // The structure a StructValue is a value of.
  std::size_t StructValueType(const Table* value, const std::string& context) const {
    const auto ref = UnionField(value, layout::struct_value::kTypeType, layout::struct_value::kType);
    if (ref.tag != layout::tag::kStruct && ref.tag != layout::tag::kByPosition) {
      Reject(context + ": a structure value has type tag " + std::to_string(ref.tag) + ", expected 15 or 18");
    }
    const auto k = view_.Resolve(ref, context);
    if (view_.KindOf(k) != Kind::Struct) {
      Reject(context + ": a structure value of the " + std::string(KindName(view_.KindOf(k))) + " " +
             Name(k));
    }
    return k;
  }

  void CollectAttributes(const Table* t, int id, const std::string& target) {
    const auto vector = VectorField(t, id);
    for (std::uint32_t i = 0; i < vector.size; ++i) {
      const auto* value = vector.TableAt(i);
      // Each entry is "target: attribute type", with " (with values)" appended when the attribute
      // value carries values, so an attribute with values differs from one without.
      auto entry = target + ": " + Name(StructValueType(value, target + " attribute"));
      if (VectorField(value, layout::struct_value::kValues).size != 0) entry += " (with values)";
      attributes_.push_back(std::move(entry));
    }
  }

  // The attributes vector of definition k, which must be present.
  void DefinitionAttributes(std::size_t k, int id) {
    RequiredVector(k, id, "attributes");
    // RequiredVector only proves presence; the attributes themselves are gathered under the
    // definition's short name.
    CollectAttributes(view_.Definition(k), id, Name(k));
  }

  // by_offset is the kind-specific tag for a parent given as a table reference, and the other
  // accepted form is the by-position tag. A parent must be of the same kind as its child.
  std::optional<std::size_t> Parent(std::size_t k, int type_id, int value_id, std::uint8_t by_offset) const {
    const auto ref = UnionField(view_.Definition(k), type_id, value_id);
    if (ref.tag == layout::tag::kNone) return std::nullopt;
    if (ref.tag != by_offset && ref.tag != layout::tag::kByPosition) {
      Reject(Name(k) + " has a parent of type tag " + std::to_string(ref.tag) + ", expected " +
             std::to_string(by_offset) + " or 18");
    }
    const auto parent = view_.Resolve(ref, Name(k) + " parent");
    if (view_.KindOf(parent) != view_.KindOf(k)) {
      Reject(Name(k) + " has the " + std::string(KindName(view_.KindOf(parent))) + " " + Name(parent) +
             " as its parent");
    }
    return parent;
  }

  std::string ParameterText(const Table* parameter, const std::string& method_context) {
    const std::string name(StringField(parameter, layout::parameter::kName));
    const auto context = method_context + " parameter " + name;
    const auto direction = Get<std::uint8_t>(parameter, layout::parameter::kDirection);
    // Directions above InOut are rejected, which keeps the kDirections index in range; direction 1
    // prefixes "out ", as in "out size: U32".
    if (direction > static_cast<std::uint8_t>(layout::Direction::InOut)) {
      Reject(context + " has direction " + std::to_string(direction));
    }
    const auto type = view_.TypeText(
        UnionField(parameter, layout::parameter::kTypeType, layout::parameter::kType), context);
    if (type == "VOID") Reject(context + " is VOID");
    CollectAttributes(parameter, layout::parameter::kAttributes, method_context + "." + name);
    static constexpr const char* kDirections[] = {"", "out ", "inout "};
    return kDirections[direction] + name + ": " + type;
  }

  void DescribeInterface(std::size_t k) {
    auto& described = described_[k];
    described.parent = Parent(k, layout::interface_def::kParentType, layout::interface_def::kParent,
                              layout::tag::kInterface);
    const auto methods = RequiredVector(k, layout::interface_def::kMethods, "methods");
    for (std::uint32_t i = 0; i < methods.size; ++i) {
      const auto* method = methods.TableAt(i);
      MethodInfo info;
      info.name = StringField(method, layout::method::kName);
      const auto context = Name(k) + "." + info.name;
      const auto result =
          view_.TypeText(UnionField(method, layout::method::kReturnType, layout::method::kReturn), context + " result");
      std::vector<std::string> parameters;
      const auto parameter_tables = VectorField(method, layout::method::kParameters);
      for (std::uint32_t p = 0; p < parameter_tables.size; ++p) {
        parameters.push_back(ParameterText(parameter_tables.TableAt(p), context));
      }
      std::string list;
      for (const auto& parameter : parameters) list += (list.empty() ? "" : ", ") + parameter;
      // A VOID result is left out: read(out size: U32) with result U8[] renders as "read(out size:
      // U32) -> U8[]", and with result VOID as "read(out size: U32)".
      info.signature = info.name + "(" + list + ")" + (result == "VOID" ? "" : " -> " + result);
      info.infallible = Get<std::uint8_t>(method, layout::method::kInfallible) != 0;
      CollectAttributes(method, layout::method::kAttributes, context);
      described.methods.push_back(std::move(info));
    }
    // Interfaces must carry an empty constants vector, not an absent one.
    if (RequiredVector(k, layout::interface_def::kConstants, "constants").size != 0) {
      Reject(Name(k) + " has constants");
    }
    DefinitionAttributes(k, layout::interface_def::kAttributes);
  }

  // A constant of structure k: a scalar, or a value of k holding its own name.
  std::string ConstantText(std::size_t k, const Table* constant) {
    const std::string name(StringField(constant, layout::constant::kName));
    const auto context = Name(k) + "." + name;
    const auto value = UnionField(constant, layout::constant::kValueType, layout::constant::kValue);
    CollectAttributes(constant, layout::constant::kAttributes, context);
    if (value.tag == layout::tag::kNone) Reject(context + " has no value");
    // Scalar and string constants render as "NAME: KIND = value", e.g. "MAX: U8 = 255". Here the
    // kind name is indexed by the value tag, whereas TypeText subtracts one from a type tag.
    if (value.tag != layout::value_tag::kStructValue) {
      return name + ": " + std::string(layout::kPrimitiveNames[value.tag]) + " = " + RecordView::ScalarText(value);
    }
    const auto* structure_value = AsTable(value.value);
    const auto type = StructValueType(structure_value, context);
    if (type != k) Reject(context + " holds a value of " + Name(type) + ", expected " + Name(k));
    const auto tags = VectorField(structure_value, layout::struct_value::kValueTypes);
    const auto values = VectorField(structure_value, layout::struct_value::kValues);
    // A structure-valued constant must hold exactly one value, and it must be a string; the size
    // test comes first so that Byte(0) is read only when an element exists.
    if (values.size != 1 || tags.Byte(0) != static_cast<std::uint8_t>(layout::PrimitiveKind::String)) {
      Reject(context + " does not hold one string");
    }
    const auto text = Text(values.Offset(0));
    if (text != name) Reject(context + " holds " + Quoted(text) + ", not its own name");
    return name;
  }

  void DescribeStruct(std::size_t k) {
    std::vector<std::string> fields;
    // Fields keep their stored order, which ExpectItems later compares item by item with the
    // listed order.
    const auto field_tables = RequiredVector(k, layout::struct_def::kFields, "fields");
    for (std::uint32_t i = 0; i < field_tables.size; ++i) {
      const auto* field = field_tables.TableAt(i);
      const std::string name(StringField(field, layout::field::kName));
      const auto context = Name(k) + "." + name;
      const auto type = view_.TypeText(UnionField(field, layout::field::kTypeType, layout::field::kType), context);
      if (type == "VOID") Reject(context + " is VOID");
      CollectAttributes(field, layout::field::kAttributes, context);
      fields.push_back(name + ": " + type);
    }
    std::vector<std::string> constants;
    const auto constant_tables = RequiredVector(k, layout::struct_def::kConstants, "constants");
    for (std::uint32_t i = 0; i < constant_tables.size; ++i) {
      constants.push_back(ConstantText(k, constant_tables.TableAt(i)));
    }
    DefinitionAttributes(k, layout::struct_def::kAttributes);
    described_[k].fields = std::move(fields);
    described_[k].constants = std::move(constants);
  }

  void DescribeEnum(std::size_t k) {
    const auto underlying =
        UnionField(view_.Definition(k), layout::enum_def::kUnderlyingType, layout::enum_def::kUnderlying);
    const auto i8 = layout::tag::ForPrimitive(layout::PrimitiveKind::I8);
    const auto u8 = layout::tag::ForPrimitive(layout::PrimitiveKind::U8);
    if (underlying.tag != i8 && underlying.tag != u8) {
      Reject(Name(k) + " has underlying type tag " + std::to_string(underlying.tag) + ", expected I8 or U8");
    }
    // A primitive type tag is one above the matching value tag, so each member's value tag must
    // equal underlying.tag - 1. With an underlying U8, every member must be stored as a U8 value.
    const auto value_tag = static_cast<std::uint8_t>(underlying.tag - 1);
    std::vector<std::string> members;
    const auto member_tables = RequiredVector(k, layout::enum_def::kMembers, "members");
    for (std::uint32_t i = 0; i < member_tables.size; ++i) {
      const auto* member = member_tables.TableAt(i);
      const std::string name(StringField(member, layout::constant::kName));
      const auto context = Name(k) + "." + name;
      const auto value = UnionField(member, layout::constant::kValueType, layout::constant::kValue);
      if (value.tag != value_tag) {
        Reject(context + " has value tag " + std::to_string(value.tag) + ", expected " + std::to_string(value_tag));
      }
      CollectAttributes(member, layout::constant::kAttributes, context);
      members.push_back(name + " = " + RecordView::ScalarText(value));
    }
    DefinitionAttributes(k, layout::enum_def::kAttributes);
    described_[k].underlying = layout::kPrimitiveNames[value_tag];
    described_[k].members = std::move(members);
  }

  void DescribeError(std::size_t k) {
    const auto short_name = StringField(view_.Definition(k), layout::error_def::kShortName);
    // The error's own short-name string must equal the last dotted component of its full name.
    if (short_name != view_.ShortName(k)) Reject(Name(k) + " has the short name " + Quoted(short_name));
    described_[k].parent =
        Parent(k, layout::error_def::kParentType, layout::error_def::kParent, layout::tag::kError);
    DefinitionAttributes(k, layout::error_def::kAttributes);
  }

  void Describe(std::size_t k) {
    // No default is needed: CheckStructure has already limited each kind byte to the four kinds.
    switch (view_.KindOf(k)) {
      case Kind::Interface:
        return DescribeInterface(k);
      case Kind::Struct:
        return DescribeStruct(k);
      case Kind::Enum:
        return DescribeEnum(k);
      case Kind::Error:
        return DescribeError(k);
    }
  }

  // Every interface (error) other than the root has a parent, and following
  // parents from any of them reaches the root.
  void CheckParentChains(Kind kind, std::string_view root_name) const {
    const auto root = kind == Kind::Interface ? root_interface_ : root_error_;
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      if (view_.KindOf(k) != kind) continue;
      // The first loop fixes the shape: the root has no parent, and every other definition of this
      // kind has one.
      if (k == root && described_[k].parent) Reject(Name(k) + " has a parent");
      if (k != root && !described_[k].parent) Reject(Name(k) + " has no parent");
    }
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      if (view_.KindOf(k) != kind) continue;
      std::size_t steps = 0;
      for (auto at = described_[k].parent; at; at = described_[*at].parent) {
        // Since only the root lacks a parent, a chain either ends at the root or cycles. More
        // steps than there are definitions means a cycle, e.g. A with parent B and B with parent A
        // repeats forever.
        if (++steps > view_.Count()) {
          Reject(Name(k) + " has a parent chain that does not end at " +
                 std::string(root_name.substr(root_name.rfind('.') + 1)));
        }
      }
    }
  }

  // Slot of the first own method: the methods of all ancestors.
  std::size_t FirstSlot(std::size_t k) const {
    std::size_t slot = 0;
    // Slots continue across inheritance: if the root has 3 methods and its child 2, a grandchild's
    // first own method is slot 5.
    for (auto at = described_[k].parent; at; at = described_[*at].parent) slot += described_[*at].methods.size();
    return slot;
  }

  std::uint32_t Hash(std::size_t k) const { return Get<std::uint32_t>(view_.Definition(k), layout::definition::kHash); }

  void CheckHashes() const {
    std::unordered_map<std::uint32_t, std::size_t> owners;
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      // Hashes must be unique over all definitions, listed or not; the first owner of a hash is
      // kept so that the message can name both.
      const auto [owner, inserted] = owners.emplace(Hash(k), k);
      if (!inserted) Reject(Name(owner->second) + " and " + Name(k) + " share the hash " + Hex(Hash(k)));
    }
  }

  void ExpectHash(std::size_t k, std::uint32_t expected) const {
    // An expected hash of 0 skips the comparison.
    if (expected != 0 && Hash(k) != expected) {
      Reject(Name(k) + " has hash " + Hex(Hash(k)) + ", expected " + Hex(expected));
    }
  }

  // Compares whole rendered texts; both are quoted in the message so that a difference in spacing
  // shows.
  void Expect(std::size_t k, const char* what, const std::string& actual, std::string_view expected) const {
    if (actual != expected) Reject(Name(k) + " has " + what + " " + Quoted(actual) + ", expected " + Quoted(expected));
  }

  // Compares a list item by item and names the first difference.
  void ExpectItems(std::size_t k, const std::string& what, const std::vector<std::string>& actual,
                   std::string_view expected_list, std::string_view separator) const {
    const auto expected = Items(expected_list, separator);
    // Runs to the longer list's length so that a missing or extra item is reported; the first
    // index that differs decides the message.
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
      if (i >= actual.size()) Reject(Name(k) + " lacks the " + what + " " + Quoted(expected[i]));
      if (i >= expected.size()) Reject(Name(k) + " has the extra " + what + " " + Quoted(actual[i]));
      if (actual[i] != expected[i]) {
        Reject(Name(k) + " has the " + what + " " + Quoted(actual[i]) + ", expected " + Quoted(expected[i]));
      }
    }
  }

  std::string ParentName(std::size_t k) const {
    return described_[k].parent ? Name(*described_[k].parent) : "none";
  }

  void CheckInterfaces() const {
    for (const auto& listed : ListedInterfaces()) {
      const auto k = Find(listed.name);
      ExpectHash(k, listed.hash);
      // An empty listed parent stands for "none", the text ParentName gives for a parentless
      // interface.
      Expect(k, "parent", ParentName(k), listed.parent.empty() ? "none" : listed.parent);
      std::vector<std::string> methods;
      auto slot = FirstSlot(k);
      // Each method is listed as "slot signature", with slots numbered on from FirstSlot.
      for (const auto& method : described_[k].methods) methods.push_back(std::to_string(slot++) + " " + method.signature);
      ExpectItems(k, "method", methods, listed.methods, "; ");
    }
  }

  // Only addRef and release of the root interface are infallible.
  void CheckInfallible() const {
    for (std::size_t k = 0; k < view_.Count(); ++k) {
      for (const auto& method : described_[k].methods) {
        const bool expected = k == root_interface_ && (method.name == "addRef" || method.name == "release");
        // Both directions are checked: a flag on any other method and a missing flag on the root's
        // addRef or release are each rejected.
        if (method.infallible && !expected) Reject(Name(k) + "." + method.name + " is marked infallible");
        if (!method.infallible && expected) Reject(Name(k) + "." + method.name + " is not marked infallible");
      }
    }
  }

  void CheckStructs() const {
    for (const auto& listed : ListedStructs()) {
      // Only listed definitions are compared; a structure absent from ListedStructs is described
      // but not matched against a list.
      const auto k = Find(listed.name);
      ExpectHash(k, listed.hash);
      ExpectItems(k, "field", described_[k].fields, listed.fields, ", ");
      ExpectItems(k, "constant", described_[k].constants, listed.constants, ", ");
    }
  }

  void CheckEnums() const {
    for (const auto& listed : ListedEnums()) {
      const auto k = Find(listed.name);
      ExpectHash(k, listed.hash);
      Expect(k, "underlying type", described_[k].underlying, listed.underlying);
      ExpectItems(k, "member", described_[k].members, listed.members, ", ");
    }
  }

  void CheckErrors() const {
    for (const auto& group : ErrorParents()) {
      // Find rejects a child name that is not in the record before its parent is compared.
      for (const auto child : SplitWords(group.children)) Expect(Find(child), "parent", ParentName(Find(child)), group.parent);
    }
  }

  void CheckAttributes() {
    // set_difference needs both ranges sorted; attributes_ is sorted here, and ExpectedAttributes
    // is sorted as its declaration states.
    std::sort(attributes_.begin(), attributes_.end());
    const auto expected = ExpectedAttributes();
    std::vector<std::string_view> missing;
    // Duplicates are counted: an attribute collected twice but expected once leaves one copy in
    // extra.
    std::set_difference(expected.begin(), expected.end(), attributes_.begin(), attributes_.end(),
                        std::back_inserter(missing));
    // Missing attributes are reported before extra ones, each by the first in sorted order.
    if (!missing.empty()) Reject("the attribute " + Quoted(missing.front()) + " is missing");
    std::vector<std::string> extra;
    std::set_difference(attributes_.begin(), attributes_.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    if (!extra.empty()) Reject("unexpected attribute " + Quoted(extra.front()));
  }

  RecordView view_;
  std::vector<Described> described_;
  std::unordered_map<std::string_view, std::size_t> by_name_;  // short name -> position
  std::size_t root_interface_ = 0;
  std::size_t root_error_ = 0;
  std::vector<std::string> attributes_;  // "target: attribute type"
};

}  // namespace
}  // namespace detail

// Only Rejection is caught, so any other exception leaves Verify. The structure check must succeed
// before ContentCheck is built, because RecordView's constructor already follows the root's
// offsets.
Verdict Verify(const unsigned char* data, std::size_t size) {
  try {
    detail::CheckStructure(data, size);
    detail::ContentCheck(data).Run();
    return {true, {}};
  } catch (const detail::Rejection& rejection) {
    return {false, rejection.what()};
  }
}

}  // namespace typelib
