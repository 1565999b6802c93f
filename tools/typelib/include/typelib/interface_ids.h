// Renders the full names and type hashes of one namespace's interfaces as a C++ header.
#ifndef TYPELIB_INTERFACE_IDS_H
#define TYPELIB_INTERFACE_IDS_H

#include <string>
#include <string_view>

#include "typelib/model.h"

namespace typelib {

// A header defining, in the C++ namespace `cppNamespace`, one constant
// `::ozmi::abi::InterfaceId kNAME{"FULL NAME", HASH}` for each interface of the
// definitions namespace `nameSpace`, in definition order. Throws
// std::runtime_error when the namespace has no interface.
std::string InterfaceIdsHeader(const Library& library, std::string_view nameSpace,
                               std::string_view cppNamespace);

}  // namespace typelib

#endif  // TYPELIB_INTERFACE_IDS_H
