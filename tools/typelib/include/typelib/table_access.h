// Unchecked reads of type-library record fields. Only for a record whose
// structure the verifier has accepted: every offset followed here is in
// bounds then.
#ifndef TYPELIB_TABLE_ACCESS_H
#define TYPELIB_TABLE_ACCESS_H

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <string_view>

#include "typelib/layout.h"

namespace typelib::detail {

using flatbuffers::Table;

inline const Table* AsTable(const std::uint8_t* p) { return reinterpret_cast<const Table*>(p); }

// Where an offset stored at `p` leads.
inline const std::uint8_t* Follow(const std::uint8_t* p) {
  return p + flatbuffers::ReadScalar<flatbuffers::uoffset_t>(p);
}

// Target of an offset field; nullptr when the field is absent.
inline const std::uint8_t* Target(const Table* t, int id) {
  const auto field = t->GetOptionalFieldOffset(layout::FieldOffset(id));
  return field ? Follow(reinterpret_cast<const std::uint8_t*>(t) + field) : nullptr;
}

template <typename T>
T Get(const Table* t, int id, T default_value = T{}) {
  return t->GetField<T>(layout::FieldOffset(id), default_value);
}

inline std::string_view Text(const std::uint8_t* string) {
  const auto* s = reinterpret_cast<const flatbuffers::String*>(string);
  return {s->c_str(), s->size()};
}

inline std::string_view StringField(const Table* t, int id) {
  const auto* p = Target(t, id);
  return p ? Text(p) : std::string_view();
}

// A vector: its length word's address and its length.
struct Vec {
  const std::uint8_t* start = nullptr;
  std::uint32_t size = 0;

  bool present() const { return start != nullptr; }
  const std::uint8_t* Element(std::uint32_t i, std::size_t element_size) const {
    return start + sizeof(std::uint32_t) + i * element_size;
  }
  std::uint8_t Byte(std::uint32_t i) const { return *Element(i, 1); }
  const std::uint8_t* Offset(std::uint32_t i) const { return Follow(Element(i, 4)); }
  const Table* TableAt(std::uint32_t i) const { return AsTable(Offset(i)); }
};

inline Vec VectorAt(const std::uint8_t* p) {
  return p ? Vec{p, flatbuffers::ReadScalar<std::uint32_t>(p)} : Vec{};
}

inline Vec VectorField(const Table* t, int id) { return VectorAt(Target(t, id)); }

// A union field: its tag and where its value lies.
struct UnionRef {
  std::uint8_t tag = 0;
  const std::uint8_t* value = nullptr;
};

inline UnionRef UnionField(const Table* t, int type_id, int value_id) {
  return {Get<std::uint8_t>(t, type_id), Target(t, value_id)};
}

}  // namespace typelib::detail

#endif  // TYPELIB_TABLE_ACCESS_H
