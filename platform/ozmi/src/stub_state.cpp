/*
 * Provides the single State instance and consumes injected failures. The atomic injectionsPending
 * lets calls skip the mutex while nothing is injected.
 */
#include "stub_state.h"

#include "error_object.h"

namespace ozmi_stand_in {

State& GetState() {
  // Never destroyed: used while libraries load and after main returns.
  static State* const state = new State;
  return *state;
}

void* TakeInjectedFailure(Op op) {
  std::string types;
  std::string message;
  {
    State& st = GetState();
    // False until an injection is set: return without locking.
    if (!st.injectionsPending.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard lock(st.mu);
    Injection& in = st.failures[static_cast<size_t>(op)];
    if (in.remaining <= 0) return nullptr;
    // Each call uses up one of the pending failures for its op.
    --in.remaining;
    types = in.types;
    message = in.message;
  }
  // The strings were copied, so the error is built after the lock is released.
  return NewError(types, message);
}

}  // namespace ozmi_stand_in
