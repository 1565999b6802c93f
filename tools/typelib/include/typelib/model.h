// In-memory form of the type-library definitions file, as the generator reads it.
#ifndef TYPELIB_MODEL_H
#define TYPELIB_MODEL_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "typelib/layout.h"

namespace typelib {

// A type as written in the definitions file.
struct TypeExpr {
  enum class Form {
    Primitive,  // VOID .. STRING
    Named,      // a definition by name
    ConstRef,   // const S&
    ConstPtr,   // const S*
    Array,      // T[] or T[n]
    Pointer,    // T*
  };
  Form form = Form::Primitive;
  layout::PrimitiveKind primitive = layout::PrimitiveKind::Void;
  std::string name;                        // Named, ConstRef, ConstPtr
  bool nullable = false;                   // STRING? or an interface name with ?
  std::uint32_t count = 0;                 // Array: 0 for variable length
  std::shared_ptr<const TypeExpr> inner;   // Array element, Pointer pointee
};

// A scalar or string constant; the alternative follows the kind.
struct Literal {
  layout::PrimitiveKind kind = layout::PrimitiveKind::I32;
  std::variant<std::int64_t, std::uint64_t, double, std::string> value;
};

struct Parameter {
  std::string name;
  TypeExpr type;
  layout::Direction direction = layout::Direction::In;
};

struct Method {
  std::string name;
  std::vector<Parameter> parameters;
  TypeExpr result;  // VOID when the line has no ->
  bool infallible = false;
  std::vector<std::string> attributes;
  int line = 0;
};

struct Field {
  std::string name;
  TypeExpr type;
  int line = 0;
};

struct Constant {
  std::string name;
  // A scalar or string value; without one the constant is a value of its own
  // structure whose single string field holds `text`.
  std::optional<Literal> scalar;
  std::string text;
  int line = 0;
};

struct EnumMember {
  std::string name;
  Literal value;
  int line = 0;
};

struct Definition {
  layout::Kind kind = layout::Kind::Interface;
  std::string name_space;
  std::string name;
  std::optional<std::uint32_t> hash;  // absent: FNV-1a of the full name
  std::string parent;                 // interfaces and errors; empty for none
  std::vector<Method> methods;        // interfaces
  std::vector<Field> fields;          // structures
  std::vector<Constant> constants;    // structures
  layout::PrimitiveKind underlying = layout::PrimitiveKind::I8;  // enumerations
  std::vector<EnumMember> members;    // enumerations
  std::vector<std::string> attributes;
  int line = 0;

  std::string FullName() const { return name_space + "." + name; }
};

struct Library {
  std::string source;  // file name used in messages
  std::vector<Definition> definitions;
};

// 32-bit FNV-1a, the hash of definitions the file gives none for.
constexpr std::uint32_t Fnv1a32(std::string_view text) {
  std::uint32_t hash = 0x811c9dc5u;
  for (char c : text) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x01000193u;
  }
  return hash;
}

inline std::uint32_t TypeHash(const Definition& definition) {
  return definition.hash ? *definition.hash : Fnv1a32(definition.FullName());
}

}  // namespace typelib

#endif  // TYPELIB_MODEL_H
