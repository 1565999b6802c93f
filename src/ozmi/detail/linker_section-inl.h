// Places a table into a named linker section exactly as declared: the tables are read
// as arrays of rows, so AddressSanitizer must not pad them with redzones.
#pragma once

#if defined(__clang__)
#define OZMI_SECTION_NO_PADDING __attribute__((no_sanitize("address")))
#else
#define OZMI_SECTION_NO_PADDING
#endif

#define OZMI_LINKER_SECTION(name) __attribute__((section(name), used)) OZMI_SECTION_NO_PADDING
