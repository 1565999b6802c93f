// Read access to a structurally sound type-library record: definitions by
// position, and references and types rendered in the definitions-file notation.
#ifndef TYPELIB_VERIFY_RECORD_VIEW_H
#define TYPELIB_VERIFY_RECORD_VIEW_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "typelib/table_access.h"

namespace typelib::detail {

class RecordView {
 public:
  // `data` must have passed CheckStructure.
  explicit RecordView(const std::uint8_t* data);

  std::size_t Count() const { return tables_.size; }
  const Table* Root() const { return root_; }
  const Table* Definition(std::size_t k) const { return tables_.TableAt(static_cast<std::uint32_t>(k)); }
  layout::Kind KindOf(std::size_t k) const;
  std::string_view FullName(std::size_t k) const;
  std::string_view ShortName(std::size_t k) const;  // the last dotted component

  // Position of the definition that a definition-valued or by-position
  // reference names. Rejects a reference to a table `definitions` does not
  // hold, a position out of range and a definition of the wrong kind.
  std::size_t Resolve(const UnionRef& ref, const std::string& context) const;

  // A type as the definitions file writes it, e.g. "const Protocol&" or "IAccessory[]".
  std::string TypeText(const UnionRef& ref, const std::string& context) const;

  // A scalar or string Value: "127", "nan", "\"text\"".
  static std::string ScalarText(const UnionRef& value);

 private:
  const Table* root_;
  Vec names_;
  Vec kinds_;
  Vec tables_;
  std::unordered_map<const std::uint8_t*, std::size_t> positions_;  // definition table -> position
};

// "interface", "structure", "enumeration" or "error".
std::string_view KindName(layout::Kind kind);

}  // namespace typelib::detail

#endif  // TYPELIB_VERIFY_RECORD_VIEW_H
