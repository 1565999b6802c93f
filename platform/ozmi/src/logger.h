// Loggers (ILogger: log slot 3, isEnabled slot 4, getChild slot 5) and the logger
// configurator (IDefaultLoggerConfigurator: setDisabled slot 3, setMinimumLogLevel slot 4).
#pragma once

#include "object_core.h"

namespace ozmi_stand_in {

// Process-lifetime singletons, named by the process object's queries.
ObjectCore* RootLoggerObject();
ObjectCore* ConfiguratorObject();

struct State;

// Ends a getChild hold and lets every held thread go. Needs the state mutex.
void EndGetChildHoldLocked(State& st);

}  // namespace ozmi_stand_in
