/*
 * Implements the module's lifecycle and event routing. init builds a fresh client and sink.
 * initialize connects the client and, on success, publishes the sink and the JavaScript event
 * function together under eventMutex_. sendEvent, called from event threads, forwards only those
 * events whose sink is the published one, and releaseEventFunction clears both under the same
 * lock.
 */
#include "turbo-modules/QuorClientTurboModule.h"

#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "turbo-modules/ModuleStrings.h"

namespace com::tarsil::quor::client {
namespace {

// A new T, or null when making it throws (the caller reports that).
template <class T, class... Arguments>
std::unique_ptr<T> makeOrNull(Arguments&&... arguments) {
  // Only std::exception is turned into null; a throw of any other type leaves this function.
  try {
    return std::make_unique<T>(std::forward<Arguments>(arguments)...);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

QuorClientTurboModule::QuorClientTurboModule() : logger_("QuorClientTurboModule", 0) {}

// Explicit because members are destroyed in reverse declaration order; without it the sink, the
// event function and the mutex would be destroyed before the client.
QuorClientTurboModule::~QuorClientTurboModule() { client_.reset(); }

int QuorClientTurboModule::init() {
  logger_.debug("QuorClientTurboModule::init");
  // The client before is destroyed once the new one is made, which deinitialises it: its
  // sink is unreachable.
  client_ = makeOrNull<quban::QuorClientConnControl>();
  if (!client_) {
    logger_.error("Accessory control client alloc failed");
    return -1;
  }
  {
    const std::lock_guard<std::mutex> lock(eventMutex_);
    // Cleared before the old sink is destroyed below, so a new sink made at the same address
    // cannot match in sendEvent until initialize publishes it.
    eventSink_ = nullptr;
  }
  quorCallback_ = makeOrNull<QuorCallback>(this);
  if (!quorCallback_) {
    logger_.error("QuorCallback alloc failed");
    return -1;
  }
  return 0;
}

int QuorClientTurboModule::initialize(Callback eventCallback) {
  if (init() < 0) {
    logger_.error("%s: init failed", "initialize");
    return 1;
  }
  const int status = client_->initialize(quorCallback_.get());
  if (status == 0) {
    // The function held before is given back here.
    const std::lock_guard<std::mutex> lock(eventMutex_);
    eventCallback_ = std::move(eventCallback);
    eventSink_ = quorCallback_.get();
  }
  logger_.info("initialize status=%d", status);
  return status;
}

void QuorClientTurboModule::sendEvent(const QuorCallback& sink, JSObject event) {
  {
    const std::lock_guard<std::mutex> lock(eventMutex_);
    // Matching by address drops late events from a client that has been replaced or whose function
    // was released.
    if (&sink == eventSink_) {
      // Queued without waiting for the result.
      eventCallback_.post(std::move(event));
      return;
    }
  }
  const auto dispatch = event.find(kDispatchKey);
  const std::string* name = dispatch == event.end() ? nullptr : std::get_if<std::string>(&dispatch->second);
  logger_.warn("%s: no event function for this client, %s dropped", "sendEvent",
               name != nullptr ? name->c_str() : "event");
}

void QuorClientTurboModule::releaseEventFunction() {
  const std::lock_guard<std::mutex> lock(eventMutex_);
  eventSink_ = nullptr;
  eventCallback_ = Callback();
}

int QuorClientTurboModule::getMajorVersion() { return 2; }
int QuorClientTurboModule::getMinorVersion() { return 1; }
int QuorClientTurboModule::getPatchVersion() { return 0; }

}  // namespace com::tarsil::quor::client
