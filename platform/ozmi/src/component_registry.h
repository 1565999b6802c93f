// Components by path, as the process object finds them.
#pragma once

#include <string_view>

namespace ozmi_stand_in {

// The component at path with a new reference for the caller, or null.
void* AcquireComponent(std::string_view path);

// Gives back the registry's reference of every component and empties it.
void ClearComponents();

}  // namespace ozmi_stand_in
