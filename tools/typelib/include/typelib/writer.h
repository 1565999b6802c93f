// Writes the type-library record from parsed definitions.
#ifndef TYPELIB_WRITER_H
#define TYPELIB_WRITER_H

#include <cstdint>
#include <vector>

#include "typelib/model.h"

namespace typelib {

// Serializes `library` as the FlatBuffers record, definitions in file order.
// Tables are written leaves first; a reference to a definition whose table is
// not written yet (itself, or the other side of a cycle) is written by
// position. Throws std::runtime_error "source:line: message" for an unknown
// name or a type that does not fit where it is used.
std::vector<std::uint8_t> WriteRecord(const Library& library);

}  // namespace typelib

#endif  // TYPELIB_WRITER_H
