// What a type-library record must hold: every definition's name and kind, and
// the hashes, parents, methods, fields, constants and members fixed for the
// types the library uses. Types are written as the definitions file writes them.
#ifndef TYPELIB_VERIFY_EXPECTED_H
#define TYPELIB_VERIFY_EXPECTED_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "typelib/layout.h"

namespace typelib::detail {

inline constexpr std::size_t kDefinitionCount = 195;
inline constexpr std::string_view kRootInterface = "com.tarsil.ozmi.IStandard";
inline constexpr std::string_view kRootError = "com.tarsil.ozmi.BaseError";

// Definitions of one kind in one namespace; `names` separated by spaces.
struct NameGroup {
  std::string_view name_space;
  layout::Kind kind;
  std::string_view names;
};

// `methods`: "slot name(parameters) -> result" joined by "; ", or "none".
struct ListedInterface {
  std::string_view name;
  std::uint32_t hash;
  std::string_view parent;  // empty: none
  std::string_view methods;
};

// `fields`: "name: TYPE" joined by ", "; `constants`: a structure-valued
// constant by its name, a scalar one as "NAME: KIND = value"; "none" when empty.
struct ListedStruct {
  std::string_view name;
  std::uint32_t hash;  // 0: any hash
  std::string_view fields;
  std::string_view constants;
};

struct ListedEnum {
  std::string_view name;
  std::uint32_t hash;  // 0: any hash
  std::string_view underlying;
  std::string_view members;  // "NAME = value" joined by ", "
};

// Errors whose parent is `parent`; `children` separated by spaces.
struct ErrorGroup {
  std::string_view parent;
  std::string_view children;
};

std::span<const NameGroup> ExpectedNames();
std::span<const ListedInterface> ListedInterfaces();
std::span<const ListedStruct> ListedStructs();
std::span<const ListedEnum> ListedEnums();
std::span<const ErrorGroup> ErrorParents();
// Every attribute in the record as "target: attribute type", sorted.
std::span<const std::string_view> ExpectedAttributes();

}  // namespace typelib::detail

#endif  // TYPELIB_VERIFY_EXPECTED_H
