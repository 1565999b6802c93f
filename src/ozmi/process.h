// The framework's process object, fetched once per process.
#pragma once

#include <stdexcept>

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"

namespace ozmi::detail {

template <class = void>
class ProcessAbiMismatchErrorT;

// The framework library offers no process object of our IProcess type hash.
template <>
class ProcessAbiMismatchErrorT<void> : public virtual std::runtime_error {
 public:
  ProcessAbiMismatchErrorT() : std::runtime_error("OZMI ABI mismatch") {}
};

}  // namespace ozmi::detail

namespace ozmi {

// Non-owning: the process object lives for the whole process. Throws
// ProcessAbiMismatchErrorT<void> (nothing cached) when the library gives none.
View<IProcess> GetProcess();

}  // namespace ozmi
