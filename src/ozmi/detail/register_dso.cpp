// Hands the library's type library to the framework library once per load, before any
// other static constant of the library is built.
#include <cstdint>

#include "ozmi/detail/register_dso.h"

#include "ozmi/abi/library.h"
#include "ozmi/detail/linker_section-inl.h"
#include "ozmi/detail/type_library.h"

namespace ozmi::detail {
namespace {

// 16 bytes: first byte and one past the last byte of a type library.
struct TypeLibraryBounds {
  const unsigned char* first;
  const unsigned char* last;
};
static_assert(sizeof(TypeLibraryBounds) == 16);

TypeLibraryBounds gTypeLibraryBounds;  // filled by the registration

// The cells, one 8-byte word per type library; this library has one.
OZMI_LINKER_SECTION(".ozmi_GetTypeBlobs") const TypeLibraryBounds* gTypeBlobCells[1] = {
    &gTypeLibraryBounds};

// The component and test sections: the library registers no components and no tests, so
// they stay empty.
asm(".pushsection .ozmi_GetCompIndex,\"a\",@progbits\n.popsection\n"
    ".pushsection .ozmi_GetCompReg,\"aw\",@progbits\n.popsection\n"
    ".pushsection .ozmi_GetTestList,\"aw\",@progbits\n.popsection\n");

// 80 bytes of zero-initialised storage that stays valid while the library is loaded.
DsoRegistration gRegistration;
// Bit 0: the registration has run. Plain byte: nothing else runs during loading.
unsigned char gRegistered;

}  // namespace

void RegisterDsoOnce() {
  if ((gRegistered & 1) != 0) return;
  gTypeLibraryBounds = {kTypeLibrary, kTypeLibrary + kTypeLibrarySize};
  const uint64_t count = sizeof gTypeBlobCells / sizeof gTypeBlobCells[0];
  gRegistration.size = sizeof gRegistration;
  gRegistration.cellCount = count;
  gRegistration.cellsBegin = reinterpret_cast<const void* const*>(gTypeBlobCells);
  gRegistration.cellsEnd = gRegistration.cellsBegin + count;
  OzmiRegisterDso(&gRegistration);
  gRegistered = 1;
}

namespace {

struct RegisterDso {
  RegisterDso() { RegisterDsoOnce(); }
};

// Priority 101 runs before every initialiser without a priority, in any unit.
__attribute__((init_priority(101))) const RegisterDso gRegisterDso;

}  // namespace

}  // namespace ozmi::detail
