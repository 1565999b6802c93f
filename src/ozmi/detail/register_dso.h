// Registration of the library's type library with the framework library.
#pragma once

namespace ozmi::detail {

// Runs the registration unless it already ran in this load; called by a static
// initialiser of the highest priority.
void RegisterDsoOnce();

}  // namespace ozmi::detail
