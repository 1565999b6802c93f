/*
 * Turns the text of a definitions file into a Library of namespaced definitions, one line at a
 * time. ParseDefinitions skips blank and '#' lines, treats unindented lines as a namespace switch
 * or a definition header (ParseHeader), and treats indented lines as body entries of the most
 * recent definition (ParseBodyLine), which picks the method, field, constant or enum-member parser
 * by kind. Types and literals go through ParseType and ParseLiteral. Helpers report faults by
 * throwing SyntaxError with a bare message, which ParseDefinitions rethrows as std::runtime_error
 * prefixed with source and line.
 */
#include "typelib/parser.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace typelib {
namespace {

using layout::PrimitiveKind;

// A syntax error in one line; ParseDefinitions adds the location.
class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every syntax fault goes through here. The catch in ParseDefinitions adds the location only for
// the SyntaxError type, so other exception types pass through without it.
[[noreturn]] void Fail(const std::string& message) { throw SyntaxError(message); }

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings parse
// the same way. An all-blank input gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Splits on runs of space, tab or CR, with no quoting, so a word never contains whitespace: "  f()
// flag" gives "f()" and "flag".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto start = text.find_first_not_of(" \t\r", i);
    if (start == std::string_view::npos) break;
    auto end = text.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    i = end;
  }
  return words;
}

bool IsNameChar(char c, bool dotted) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || (dotted && c == '.');
}

// A plain name (no dots) or, with `dotted`, a dotted one.
std::string RequireName(std::string_view text, std::string_view what, bool dotted = false) {
  // A name is non-empty, does not start with a digit, and uses only letters, digits, '_' and, when
  // dotted, '.': "2x" and "a-b" fail, and "a.b" passes only with dotted.
  bool ok = !text.empty() && !(text[0] >= '0' && text[0] <= '9');
  for (char c : text) ok = ok && IsNameChar(c, dotted);
  if (!ok) Fail("invalid " + std::string(what) + " '" + std::string(text) + "'");
  return std::string(text);
}

// Returns the PrimitiveKind whose index in kPrimitiveNames holds the word, so that table's order
// must follow the enumeration's. Any other word, such as an interface name, gives nullopt.
std::optional<PrimitiveKind> PrimitiveNamed(std::string_view word) {
  for (std::size_t i = 0; i < layout::kPrimitiveNames.size(); ++i) {
    if (layout::kPrimitiveNames[i] == word) return static_cast<PrimitiveKind>(i);
  }
  return std::nullopt;
}

TypeExpr ParseType(std::string_view text) {
  text = Trim(text);
  if (text.empty()) Fail("missing type");
  TypeExpr type;
  // 'const NAME&' and 'const NAME*' take a dotted name and allow no further suffixes. Any other
  // ending after const fails.
  if (StartsWith(text, "const ")) {
    const auto rest = Trim(text.substr(6));
    if (rest.empty() || (rest.back() != '&' && rest.back() != '*')) {
      Fail("expected & or * after 'const " + std::string(rest) + "'");
    }
    type.form = rest.back() == '&' ? TypeExpr::Form::ConstRef : TypeExpr::Form::ConstPtr;
    type.name = RequireName(Trim(rest.substr(0, rest.size() - 1)), "type name", true);
    return type;
  }
  std::size_t i = 0;
  while (i < text.size() && IsNameChar(text[i], true)) ++i;
  // The base is the longest run of name characters from the start, so the suffixes ?, [n] and *
  // must follow it without spaces: "I32 []" fails on the space.
  const auto base = text.substr(0, i);
  if (base.empty()) Fail("invalid type '" + std::string(text) + "'");
  if (const auto primitive = PrimitiveNamed(base)) {
    type.primitive = *primitive;
  } else {
    type.form = TypeExpr::Form::Named;
    type.name = RequireName(base, "type name", true);
  }
  // Suffixes apply left to right, and each wraps the type built so far: "I32[4]*" is a pointer to
  // an array of four I32.
  while (i < text.size()) {
    const char c = text[i];
    if (c == '?') {
      const bool nullable_string = type.form == TypeExpr::Form::Primitive &&
                                   type.primitive == PrimitiveKind::String;
      // '?' is allowed once, and only directly on STRING or a name. "S?[]" is accepted, but "S[]?"
      // fails because the type is an array by then.
      if (type.nullable || !(nullable_string || type.form == TypeExpr::Form::Named)) {
        Fail("'?' follows STRING or an interface name in '" + std::string(text) + "'");
      }
      type.nullable = true;
      ++i;
    } else if (c == '[') {
      const auto close = text.find(']', i);
      if (close == std::string_view::npos) Fail("missing ']' in '" + std::string(text) + "'");
      const auto digits = text.substr(i + 1, close - i - 1);
      std::uint32_t count = 0;
      // Empty brackets leave count at 0, the variable-length form. An explicit 0, a sign or
      // trailing characters are refused, so '[0]' and '[4x]' fail.
      if (!digits.empty()) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (ec != std::errc() || end != digits.data() + digits.size() || count == 0) {
          Fail("invalid element count '" + std::string(digits) + "'");
        }
      }
      TypeExpr array;
      array.form = TypeExpr::Form::Array;
      array.count = count;
      array.inner = std::make_shared<const TypeExpr>(std::move(type));
      type = std::move(array);
      i = close + 1;
    } else if (c == '*') {
      TypeExpr pointer;
      pointer.form = TypeExpr::Form::Pointer;
      pointer.inner = std::make_shared<const TypeExpr>(std::move(type));
      type = std::move(pointer);
      ++i;
    } else {
      Fail("unexpected '" + std::string(1, c) + "' in type '" + std::string(text) + "'");
    }
  }
  return type;
}

// Looks through arrays and pointers via inner. Named and const forms built by ParseType have no
// inner, so they count as not void.
bool ContainsVoid(const TypeExpr& type) {
  if (type.form == TypeExpr::Form::Primitive) return type.primitive == PrimitiveKind::Void;
  return type.inner && ContainsVoid(*type.inner);
}

// A value type: parameters, fields, array elements.
TypeExpr ParseValueType(std::string_view text) {
  // Used wherever a value is stored or passed, so VOID anywhere in the type, even in "VOID[]", is
  // rejected.
  auto type = ParseType(text);
  if (ContainsVoid(type)) Fail("VOID is only a result type");
  return type;
}

// Decimal only: from_chars accepts no '+' sign, no hex prefix and no trailing text. A '-' for an
// unsigned T gives an invalid literal, not an out-of-range one.
template <typename T>
T ParseInteger(std::string_view text, std::string_view kind_name) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    Fail("'" + std::string(text) + "' is out of range for " + std::string(kind_name));
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    Fail("invalid " + std::string(kind_name) + " literal '" + std::string(text) + "'");
  }
  return value;
}

// Narrows after parsing into a 64-bit type, so both overflow routes give the same message: '128'
// as I8 parses as 128, exceeds 127 and fails here.
template <typename Narrow, typename Wide>
Wide CheckRange(Wide value, std::string_view text, std::string_view kind_name) {
  if (value < static_cast<Wide>(std::numeric_limits<Narrow>::min()) ||
      value > static_cast<Wide>(std::numeric_limits<Narrow>::max())) {
    Fail("'" + std::string(text) + "' is out of range for " + std::string(kind_name));
  }
  return value;
}

// Each integer kind is parsed at 64 bits with its own signedness and then range-checked against
// its width. I64 and U64 rely on from_chars alone.
Literal ParseLiteral(std::string_view text, PrimitiveKind kind) {
  const auto kind_name = layout::kPrimitiveNames[static_cast<std::size_t>(kind)];
  Literal literal;
  literal.kind = kind;
  switch (kind) {
    case PrimitiveKind::I8:
      literal.value = CheckRange<std::int8_t>(ParseInteger<std::int64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::I16:
      literal.value = CheckRange<std::int16_t>(ParseInteger<std::int64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::I32:
      literal.value = CheckRange<std::int32_t>(ParseInteger<std::int64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::I64:
      literal.value = ParseInteger<std::int64_t>(text, kind_name);
      break;
    case PrimitiveKind::U8:
      literal.value = CheckRange<std::uint8_t>(ParseInteger<std::uint64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::U16:
      literal.value = CheckRange<std::uint16_t>(ParseInteger<std::uint64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::U32:
      literal.value = CheckRange<std::uint32_t>(ParseInteger<std::uint64_t>(text, kind_name), text, kind_name);
      break;
    case PrimitiveKind::U64:
      literal.value = ParseInteger<std::uint64_t>(text, kind_name);
      break;
    case PrimitiveKind::Float:
    // FLOAT is parsed as a double with no narrowing check. from_chars also accepts forms such as
    // nan and inf.
    case PrimitiveKind::Double: {
      double value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size()) {
        Fail("invalid " + std::string(kind_name) + " literal '" + std::string(text) + "'");
      }
      literal.value = value;
      break;
    }
    case PrimitiveKind::String:
      // A STRING literal needs surrounding double quotes and no inner quote. There are no escapes,
      // so a text containing '"' cannot be written.
      if (text.size() < 2 || text.front() != '"' || text.back() != '"' ||
          text.substr(1, text.size() - 2).find('"') != std::string_view::npos) {
        Fail("invalid STRING literal " + std::string(text));
      }
      literal.value = std::string(text.substr(1, text.size() - 2));
      break;
    // Any other kind, VOID among them, is refused.
    default:
      Fail(std::string(kind_name) + " constants are not supported");
  }
  return literal;
}

// Reuses the STRING literal rules, so a quoted constant text fails the same way a STRING value
// would.
std::string Unquote(std::string_view text) {
  return std::get<std::string>(ParseLiteral(text, PrimitiveKind::String).value);
}

Parameter ParseParameter(std::string_view text) {
  Parameter parameter;
  text = Trim(text);
  // A direction word counts only when a space follows it, and without one the default direction
  // stays. 'in ' cannot match "inout x", because its third character must be a space.
  for (const auto& [word, direction] :
       {std::pair{std::string_view("out "), layout::Direction::Out},
        std::pair{std::string_view("inout "), layout::Direction::InOut},
        std::pair{std::string_view("in "), layout::Direction::In}}) {
    if (StartsWith(text, word)) {
      parameter.direction = direction;
      text = Trim(text.substr(word.size()));
      break;
    }
  }
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) Fail("expected 'name: TYPE' in '" + std::string(text) + "'");
  parameter.name = RequireName(Trim(text.substr(0, colon)), "parameter name");
  parameter.type = ParseValueType(text.substr(colon + 1));
  return parameter;
}

Method ParseMethod(std::string_view text) {
  Method method;
  const auto open = text.find('(');
  const auto close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    Fail("expected 'name(parameters)' in '" + std::string(text) + "'");
  }
  method.name = RequireName(Trim(text.substr(0, open)), "method name");
  const auto parameters = Trim(text.substr(open + 1, close - open - 1));
  std::size_t start = 0;
  // An empty list yields no parameters. Otherwise each comma-separated piece is parsed, and start
  // may reach one past a final comma, so a trailing comma yields an empty piece that fails as a
  // missing 'name: TYPE'.
  while (!parameters.empty() && start <= parameters.size()) {
    auto comma = parameters.find(',', start);
    if (comma == std::string_view::npos) comma = parameters.size();
    method.parameters.push_back(ParseParameter(parameters.substr(start, comma - start)));
    start = comma + 1;
  }
  auto words = Words(text.substr(close + 1));
  std::size_t i = 0;
  // '->' must stand as a word of its own: "f()->I32" gives the single word "->I32", which fails as
  // unexpected.
  if (i < words.size() && words[i] == "->") {
    std::string result;
    // The result type is rebuilt from the words up to 'infallible' or the first attribute, joined
    // by single spaces, so 'const S &' still parses as a const reference.
    for (++i; i < words.size() && words[i] != "infallible" && words[i][0] != '@'; ++i) {
      if (!result.empty()) result += ' ';
      result += words[i];
    }
    method.result = ParseType(result);
    // A bare VOID result is allowed, but VOID inside a pointer or array result is not.
    if (method.result.form != TypeExpr::Form::Primitive && ContainsVoid(method.result)) {
      Fail("VOID is only a result type");
    }
  }
  // After the result, only 'infallible' and '@name' attributes may follow, in any order.
  for (; i < words.size(); ++i) {
    if (words[i] == "infallible") {
      method.infallible = true;
    } else if (words[i][0] == '@') {
      method.attributes.push_back(RequireName(words[i].substr(1), "attribute name", true));
    } else {
      Fail("unexpected '" + std::string(words[i]) + "' after the parameters of " + method.name);
    }
  }
  return method;
}

Constant ParseConstant(std::string_view text) {
  Constant constant;
  // There are three forms. 'NAME: KIND = literal' gives a typed scalar, 'NAME = "text"' gives a
  // text, and a bare NAME gives a text equal to its own name. The colon is looked for only left of
  // '=', so a quoted value may contain one.
  const auto equals = text.find('=');
  const auto left = Trim(text.substr(0, equals));
  const auto colon = left.find(':');
  constant.name = RequireName(Trim(left.substr(0, colon)), "constant name");
  if (colon != std::string_view::npos) {
    if (equals == std::string_view::npos) Fail("constant " + constant.name + " has no value");
    const auto kind = PrimitiveNamed(Trim(left.substr(colon + 1)));
    if (!kind) Fail("constant " + constant.name + " needs a primitive type");
    constant.scalar = ParseLiteral(Trim(text.substr(equals + 1)), *kind);
  } else if (equals != std::string_view::npos) {
    constant.text = Unquote(Trim(text.substr(equals + 1)));
  } else {
    constant.text = constant.name;
  }
  return constant;
}

Field ParseField(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) Fail("expected 'name: TYPE' in '" + std::string(text) + "'");
  Field field;
  field.name = RequireName(Trim(text.substr(0, colon)), "field name");
  field.type = ParseValueType(text.substr(colon + 1));
  return field;
}

EnumMember ParseMember(std::string_view text, PrimitiveKind underlying) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) Fail("expected 'NAME = VALUE' in '" + std::string(text) + "'");
  EnumMember member;
  member.name = RequireName(Trim(text.substr(0, equals)), "member name");
  // Member values are parsed with the enumeration's underlying kind, so an I8 enumeration refuses
  // 128.
  member.value = ParseLiteral(Trim(text.substr(equals + 1)), underlying);
  return member;
}

// Needs exactly eight hex digits in either case after '0x': "0x1234" has four and fails.
std::uint32_t ParseHash(std::string_view word) {
  const auto digits = word.substr(2);
  std::uint32_t hash = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), hash, 16);
  if (digits.size() != 8 || ec != std::errc() || end != digits.data() + digits.size()) {
    Fail("invalid hash '" + std::string(word) + "'");
  }
  return hash;
}

Definition ParseHeader(const std::vector<std::string_view>& words) {
  Definition definition;
  const auto keyword = words[0];
  if (keyword == "interface") {
    definition.kind = layout::Kind::Interface;
  } else if (keyword == "struct") {
    definition.kind = layout::Kind::Struct;
  } else if (keyword == "enum") {
    definition.kind = layout::Kind::Enum;
  } else if (keyword == "error") {
    definition.kind = layout::Kind::Error;
  } else {
    Fail("unknown keyword '" + std::string(keyword) + "'");
  }
  if (words.size() < 2) Fail(std::string(keyword) + " without a name");
  definition.name = RequireName(words[1], "name");
  std::size_t i = 2;
  // A hash, if given, must directly follow the name. ':' must be a word of its own, so in
  // "interface I: S" the name "I:" fails.
  if (i < words.size() && StartsWith(words[i], "0x")) definition.hash = ParseHash(words[i++]);
  const bool has_colon = i < words.size() && words[i] == ":";
  if (has_colon) {
    if (i + 1 >= words.size()) Fail("missing name after ':'");
    const auto after = words[i + 1];
    i += 2;
    if (definition.kind == layout::Kind::Enum) {
      // A non-primitive word yields nullopt, which compares unequal to both kinds, so the
      // dereference below runs only for I8 or U8.
      const auto underlying = PrimitiveNamed(after);
      if (underlying != PrimitiveKind::I8 && underlying != PrimitiveKind::U8) {
        Fail("enum " + definition.name + " needs I8 or U8 as its underlying type");
      }
      definition.underlying = *underlying;
    } else if (definition.kind == layout::Kind::Struct) {
      Fail("struct " + definition.name + " cannot have a parent");
    } else {
      definition.parent = RequireName(after, "parent name", true);
    }
  } else if (definition.kind == layout::Kind::Enum) {
    Fail("enum " + definition.name + " needs ': I8' or ': U8'");
  }
  for (; i < words.size(); ++i) {
    if (words[i][0] != '@') Fail("unexpected '" + std::string(words[i]) + "'");
    definition.attributes.push_back(RequireName(words[i].substr(1), "attribute name", true));
  }
  return definition;
}

void ParseBodyLine(Definition& definition, std::string_view text, int line) {
  switch (definition.kind) {
    case layout::Kind::Interface:
      definition.methods.push_back(ParseMethod(text));
      definition.methods.back().line = line;
      break;
    case layout::Kind::Struct:
      // A struct line starting with 'const ' is a constant, and any other line is a field.
      if (StartsWith(text, "const ")) {
        definition.constants.push_back(ParseConstant(Trim(text.substr(6))));
        definition.constants.back().line = line;
      } else {
        definition.fields.push_back(ParseField(text));
        definition.fields.back().line = line;
      }
      break;
    case layout::Kind::Enum:
      definition.members.push_back(ParseMember(text, definition.underlying));
      definition.members.back().line = line;
      break;
    case layout::Kind::Error:
      Fail("error " + definition.name + " has no body");
  }
}

}  // namespace

// Line numbers start at 1 and count every line, blank and comment lines included.
Library ParseDefinitions(std::string_view text, std::string source) {
  Library library;
  library.source = std::move(source);
  std::string name_space;
  std::unordered_map<std::string, int> defined_at;  // name -> line
  int line_number = 0;
  std::size_t position = 0;
  // A last line without '\n' is still read. position then passes the end of the text, and the loop
  // stops.
  while (position < text.size()) {
    auto end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    const auto raw = text.substr(position, end - position);
    position = end + 1;
    ++line_number;
    const auto content = Trim(raw);
    // Blank lines and lines whose first non-blank character is '#' are skipped before the
    // indentation test, so their indentation never matters. This also keeps raw[0] in range below.
    if (content.empty() || content[0] == '#') continue;
    try {
      // Indentation is judged on the raw line: a leading space or tab makes a body line of the
      // definition appended last.
      if (raw[0] == ' ' || raw[0] == '\t') {
        if (library.definitions.empty()) Fail("indented line outside a definition");
        ParseBodyLine(library.definitions.back(), content, line_number);
        continue;
      }
      const auto words = Words(content);
      // A namespace line sets the namespace for every following header until the next namespace
      // line.
      if (words[0] == "namespace") {
        if (words.size() != 2) Fail("expected 'namespace NAME'");
        name_space = RequireName(words[1], "namespace", true);
        continue;
      }
      auto definition = ParseHeader(words);
      // Checked after ParseHeader, so a header syntax fault is reported before a missing
      // namespace.
      if (name_space.empty()) Fail(definition.name + " is outside a namespace");
      // Keyed by the bare name, without the namespace, so E in two namespaces collides, and the
      // message gives the line of the first E.
      const auto [previous, inserted] = defined_at.emplace(definition.name, line_number);
      if (!inserted) {
        Fail(definition.name + " is already defined at line " + std::to_string(previous->second));
      }
      definition.name_space = name_space;
      definition.line = line_number;
      library.definitions.push_back(std::move(definition));
    } catch (const SyntaxError& error) {
      throw std::runtime_error(library.source + ":" + std::to_string(line_number) + ": " +
                               error.what());
    }
  }
  return library;
}

}  // namespace typelib
