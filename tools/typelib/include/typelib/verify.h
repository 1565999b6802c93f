// Checks a type-library record: FlatBuffers bounds first, then its content.
#ifndef TYPELIB_VERIFY_H
#define TYPELIB_VERIFY_H

#include <cstddef>
#include <string>

namespace typelib {

struct Verdict {
  bool ok = false;
  std::string reason;  // why the record was rejected; empty when ok
};

// Verifies the `size` bytes at `data` (which must be 8-byte aligned). Reads
// nothing outside them, whatever they hold. Safe to call from any thread.
Verdict Verify(const unsigned char* data, std::size_t size);

}  // namespace typelib

#endif  // TYPELIB_VERIFY_H
