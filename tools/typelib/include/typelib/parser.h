// Reads the type-library definitions file.
#ifndef TYPELIB_PARSER_H
#define TYPELIB_PARSER_H

#include <string>
#include <string_view>

#include "typelib/model.h"

namespace typelib {

// Parses the definitions text; `source` names it in messages. Throws
// std::runtime_error "source:line: message" on a syntax error. Names are not
// resolved here (the writer does that).
Library ParseDefinitions(std::string_view text, std::string source);

}  // namespace typelib

#endif  // TYPELIB_PARSER_H
