// Renders the record as the C++ source compiled into the product.
#ifndef TYPELIB_CPP_SOURCE_H
#define TYPELIB_CPP_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

namespace typelib {

// A translation unit defining ozmi::detail::kTypeLibrary (8-byte aligned,
// read-only) and kTypeLibrarySize, declared in "ozmi/detail/type_library.h".
std::string CppSource(const std::vector<std::uint8_t>& record);

}  // namespace typelib

#endif  // TYPELIB_CPP_SOURCE_H
