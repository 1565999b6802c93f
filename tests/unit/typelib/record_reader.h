// Locates definitions, methods and fields in a type-library record that the
// verifier has accepted, for tests that inspect or corrupt particular bytes.
#ifndef TESTS_UNIT_TYPELIB_RECORD_READER_H
#define TESTS_UNIT_TYPELIB_RECORD_READER_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ozmi/detail/type_library.h"
#include "typelib/table_access.h"

namespace typelib::test {

using detail::Table;

inline const std::string kOzmi = "com.tarsil.ozmi.";
inline const std::string kService = "com.tarsil.vantor.connectivity_controller.";

// A heap copy of the built record; operator new aligns it for any scalar.
inline std::vector<unsigned char> BuiltRecord() {
  return {ozmi::detail::kTypeLibrary, ozmi::detail::kTypeLibrary + ozmi::detail::kTypeLibrarySize};
}

class RecordReader {
 public:
  explicit RecordReader(const unsigned char* data)
      : data_(data),
        root_(detail::AsTable(detail::Follow(data))),
        names_(detail::VectorField(root_, layout::root::kNames)),
        tables_(detail::VectorField(root_, layout::root::kDefinitions)) {}

  const Table* Root() const { return root_; }
  std::size_t Count() const { return tables_.size; }
  std::string_view Name(std::size_t k) const { return detail::Text(names_.Offset(static_cast<std::uint32_t>(k))); }
  const Table* Definition(std::size_t k) const { return tables_.TableAt(static_cast<std::uint32_t>(k)); }

  std::size_t Position(std::string_view full_name) const {
    for (std::size_t k = 0; k < Count(); ++k) {
      if (Name(k) == full_name) return k;
    }
    throw std::out_of_range("no definition " + std::string(full_name));
  }
  const Table* Definition(std::string_view full_name) const { return Definition(Position(full_name)); }

  // Member `name` of a vector of named tables (methods, fields, constants).
  static const Table* Named(const Table* owner, int vector_id, std::string_view name) {
    const auto vector = detail::VectorField(owner, vector_id);
    for (std::uint32_t i = 0; i < vector.size; ++i) {
      if (detail::StringField(vector.TableAt(i), 0) == name) return vector.TableAt(i);
    }
    throw std::out_of_range("no member " + std::string(name));
  }

  const Table* Method(std::string_view interface_name, std::string_view method) const {
    return Named(Definition(interface_name), layout::interface_def::kMethods, method);
  }

  // Byte position of field `id` of table `t` within the record.
  std::size_t FieldPosition(const Table* t, int id) const {
    const auto* address = t->GetAddressOf(layout::FieldOffset(id));
    if (address == nullptr) throw std::out_of_range("field " + std::to_string(id) + " is absent");
    return static_cast<std::size_t>(address - data_);
  }

  std::size_t PositionOf(const void* p) const {
    return static_cast<std::size_t>(static_cast<const unsigned char*>(p) - data_);
  }

 private:
  const unsigned char* data_;
  const Table* root_;
  detail::Vec names_;
  detail::Vec tables_;
};

}  // namespace typelib::test

#endif  // TESTS_UNIT_TYPELIB_RECORD_READER_H
