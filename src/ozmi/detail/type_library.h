// The library's serialized type library: a FlatBuffers record generated at
// build time (tools/typelib) and handed to the framework library at load.
#ifndef OZMI_DETAIL_TYPE_LIBRARY_H
#define OZMI_DETAIL_TYPE_LIBRARY_H

#include <cstddef>

namespace ozmi::detail {

// First byte of the record, in read-only data; kTypeLibrarySize bytes long.
alignas(8) extern const unsigned char kTypeLibrary[];
extern const std::size_t kTypeLibrarySize;

}  // namespace ozmi::detail

#endif  // OZMI_DETAIL_TYPE_LIBRARY_H
