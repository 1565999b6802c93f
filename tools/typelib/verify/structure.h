// Bounds and shape of a type-library record.
#ifndef TYPELIB_VERIFY_STRUCTURE_H
#define TYPELIB_VERIFY_STRUCTURE_H

#include <cstddef>
#include <cstdint>

namespace typelib::detail {

// Checks that every table, vector, string and struct the record's schema
// reaches lies inside the buffer, that unions carry known tags, and that the
// root holds 195 names, definition types 14 to 17 and definitions. Throws
// Rejection otherwise. References to definitions are only bounds-checked
// here; their targets are checked as definitions in their own right.
void CheckStructure(const std::uint8_t* data, std::size_t size);

}  // namespace typelib::detail

#endif  // TYPELIB_VERIFY_STRUCTURE_H
