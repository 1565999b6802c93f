#include "ozmi/detail/error-impl.h"

#include <stdexcept>

#include "ozmi/detail/format-impl.h"
#include "ozmi/process.h"

namespace ozmi::detail {

ErrorImpl<void>::ErrorImpl(StringView types, StringView message)
    : error_(GetProcess()->makeError(types, message)) {}

const char* ErrorImpl<void>::what() const noexcept {
  std::unique_lock lock(mutex_);
  if (cache_.empty()) {
    String text;
    lock.unlock();
    // The framework calls run without the lock; concurrent first callers agree on the
    // text published first.
    try {
      BasePtr<IError> error = GetError();
      if (!error) throw std::logic_error("error moved out");
      const String types = error->getTypes();
      const String message = error->getMessage();
      text = Format("[%s]: %s", types.c_str(), message.c_str());
    } catch (...) {
      try {
        text = "[error making error message]";
      } catch (...) {
        // Nothing to cache; the empty text is returned below.
      }
    }
    lock.lock();
    if (cache_.empty()) cache_ = std::move(text);
  }
  return cache_.c_str();
}

}  // namespace ozmi::detail
