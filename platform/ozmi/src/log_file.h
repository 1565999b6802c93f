// The log file named by OZMI_STUB_LOG_FILE: one line per record.
#pragma once

#include <string>
#include <string_view>

#include "ozmi/abi/abi_call.h"

namespace ozmi_stand_in {

std::string_view LevelName(ozmi::abi::LogLevel level);

// "<logger>\t<LEVEL>\t<message>\n" with "\", newline and carriage return escaped.
std::string LogLine(std::string_view logger, ozmi::abi::LogLevel level, std::string_view message);

// Whether OZMI_STUB_LOG_FILE names a file now.
bool LogFileNamed();

// Appends the record's line when OZMI_STUB_LOG_FILE is set. Callers serialise.
void AppendToLogFile(std::string_view logger, ozmi::abi::LogLevel level, std::string_view message);

}  // namespace ozmi_stand_in
