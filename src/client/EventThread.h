// The thread of one event: started for it and joined by the calling thread.
#pragma once

#include <functional>

namespace com::tarsil::quor::client::quban {

// Runs `work` on a new thread and waits for it. Throws std::system_error when no thread can
// be started; `work` must not throw.
void runOnEventThread(const std::function<void()>& work);

}  // namespace com::tarsil::quor::client::quban
