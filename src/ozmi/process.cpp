#include "ozmi/process.h"

#include "ozmi/abi/library.h"

namespace ozmi {

View<IProcess> GetProcess() {
  // A throwing initialiser leaves the static uninitialised, so the next call tries again.
  static const View<IProcess> process = [] {
    void* raw = OzmiGetProcessObject(IProcess::kId.hash);
    if (raw == nullptr) throw detail::ProcessAbiMismatchErrorT<void>();
    return View<IProcess>::Adopt(static_cast<IProcess*>(raw));
  }();
  return process;
}

}  // namespace ozmi
