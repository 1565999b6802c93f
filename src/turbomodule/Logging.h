// The bridge's log function: every line of the bridge, and of the program's tagged logger,
// is one framework log message under the logger "VantorScript.TurboModule".
#pragma once

#include <string_view>

namespace com::tarsil::vantor::turbomodule {

// Levels 0 to 3 are written as DEBUG, INFO, WARNING and ERROR; any other level throws
// std::out_of_range and writes nothing. Callable from any thread.
void logMessage(int level, std::string_view text);

}  // namespace com::tarsil::vantor::turbomodule
