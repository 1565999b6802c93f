// Which recordings the stand-in keeps in memory, fixed by the environment at the first ask.
#pragma once

namespace ozmi_stand_in {

// False when OZMI_STUB_LOG_RECORDS is "0": log records are not kept.
bool KeepLogRecords();

// False when OZMI_STUB_CALL_RECORDS is "0": capacity-change calls and configurator calls are
// not kept.
bool KeepCallRecords();

}  // namespace ozmi_stand_in
