/*
 * Runs a fake Node-API event loop in which Impl doubles as the napi_env, so the extern "C" entry
 * points recover it by casting either the environment or the function's loop pointer. Any thread
 * queues Entry records under the one mutex and signals the condition variable. The JavaScript
 * thread pops those entries in runUntil or drain and runs each with the lock released, so a
 * call-JS callback or finaliser may queue or release more. A function's last release queues a
 * finalising entry behind its calls, while tearDown instead refuses new calls, flushes the queue
 * with a null environment and finalises whatever remains.
 */
#include "FakeEventLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace fake_napi {
namespace {

// One thread-safe function, whose napi_threadsafe_function handle is this struct's address.
// `threads` counts thread references, starting at initialThreadCount. `finalized` is set once the
// finaliser has returned, and is read and written under the loop's mutex.
struct Function {
  FakeEventLoop::Impl* loop;
  napi_value function;
  void* finalizeData;
  napi_finalize finalize;
  void* context;
  // Called for each delivered call with the loop's environment, or with a null environment and
  // null function for calls still queued at teardown.
  napi_threadsafe_function_call_js callJs;
  size_t threads;
  bool finalized = false;
};

// A queued call, or the finalisation queued by the last release behind the function's calls.
struct Entry {
  Function* function;
  void* data;
  // True for the finalising entry, whose data is null.
  bool finalize;
};

// A promise's record, whose napi_deferred handle is this struct's address. `state` stays "pending"
// until settle writes "fulfilled VALUE" or "rejected VALUE".
struct Deferred {
  napi_value promise;
  std::string state = "pending";
};

}  // namespace

// Shared state of one loop, whose address is the napi_env handed out. Its mutex guards the queue,
// functions, misuses and tornDown.
struct FakeEventLoop::Impl {
  // Captured at construction, so the thread that builds the loop is the JavaScript thread.
  const std::thread::id jsThread = std::this_thread::get_id();
  mutable std::mutex mutex;
  std::condition_variable queued;
  std::deque<Entry> queue;
  std::vector<std::unique_ptr<Function>> functions;  // kept after finalisation: calls then are misuses
  std::vector<std::unique_ptr<Deferred>> deferreds;  // JavaScript thread only
  std::vector<std::string> misuses;
  bool tornDown = false;

  // The environment is just this pointer reinterpreted, and loopOf undoes the cast.
  napi_env env() { return reinterpret_cast<napi_env>(this); }

  // Takes the lock itself, so a caller must not already hold it.
  void misuse(std::string text) {
    std::lock_guard<std::mutex> lock(mutex);
    misuses.push_back(std::move(text));
  }

  // Records the call as a misuse when made on another thread.
  bool onJsThread(const char* name) {
    if (std::this_thread::get_id() == jsThread) return true;
    misuse(std::string(name) + " off the JavaScript thread");
    return false;
  }

  // JavaScript thread, the lock not held.
  void run(const Entry& entry) {
    Function& function = *entry.function;
    // An ordinary call goes straight to callJs. No lock is held, so the callback may itself call
    // or release functions, which lock the mutex.
    if (!entry.finalize) {
      function.callJs(env(), function.function, function.context, entry.data);
      return;
    }
    // As in Node.js the function stays valid until its finaliser has returned.
    if (function.finalize != nullptr) function.finalize(env(), function.finalizeData, function.context);
    // `finalized` becomes true only after the finaliser has returned, so liveFunctions still
    // counts the function while its finaliser runs.
    std::lock_guard<std::mutex> lock(mutex);
    function.finalized = true;
  }

  // Takes the front entry under the lock and answers false when the queue is empty. The caller
  // runs the entry after the lock is released.
  bool popNext(Entry& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.empty()) return false;
    entry = queue.front();
    queue.pop_front();
    return true;
  }
};

namespace {

// Inverse of Impl::env; it is meaningful only for environments a loop produced.
FakeEventLoop::Impl* loopOf(napi_env env) { return reinterpret_cast<FakeEventLoop::Impl*>(env); }

}  // namespace

// reset clears fake_napi::jsThread along with the values, so jsThread is set only afterwards. From
// then on, value calls from other threads are noted as off-thread.
FakeEventLoop::FakeEventLoop() : impl_(std::make_unique<Impl>()) {
  reset();
  jsThread = impl_->jsThread;
}

// With jsThread cleared, answer() counts calls from every thread again.
FakeEventLoop::~FakeEventLoop() {
  if (!impl_->tornDown) tearDown();
  jsThread = std::thread::id();
}

napi_env FakeEventLoop::env() const { return impl_->env(); }

// done() is asked before each wait. Example: with a 60 s timeout and nothing ever queued, it waits
// in 2 ms slices, re-asking done each time, and answers false after 60 s.
bool FakeEventLoop::runUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
  impl_->onJsThread("runUntil");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Entry entry{};
    {
      std::unique_lock<std::mutex> lock(impl_->mutex);
      // Woken now and then to ask `done` again: it may wait for something other than a call.
      if (!impl_->queued.wait_for(lock, std::chrono::milliseconds(2), [&] { return !impl_->queue.empty(); })) continue;
      // The entry is popped under the lock but run after the lock is released, so the callback can
      // queue more calls.
      entry = impl_->queue.front();
      impl_->queue.pop_front();
    }
    impl_->run(entry);
  }
  return true;
}

// Pops until popNext finds the queue empty, which includes calls queued by the callbacks it runs.
// It never waits for calls from other threads.
void FakeEventLoop::drain() {
  impl_->onJsThread("drain");
  Entry entry{};
  while (impl_->popNext(entry)) impl_->run(entry);
}

void FakeEventLoop::tearDown(const std::function<void()>& whileClosing) {
  impl_->onJsThread("tearDown");
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set first, under the lock. From here on napi_call_threadsafe_function refuses every call and
    // hands back the caller's thread reference. A last release also queues no finalising entry.
    impl_->tornDown = true;
  }
  // whileClosing runs with tornDown set but the queue not yet taken, so any calls it makes are
  // refused rather than queued.
  if (whileClosing) whileClosing();
  std::deque<Entry> left;
  std::vector<Function*> open;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The queue is swapped out and the unfinalised functions are collected under the lock, and
    // both are then processed unlocked.
    left.swap(impl_->queue);
    for (const auto& function : impl_->functions) {
      if (!function->finalized) open.push_back(function.get());
    }
  }
  // Queued finalising entries are skipped here. Their functions are still unfinalised, so each is
  // already in `open`.
  for (const Entry& entry : left) {
    if (!entry.finalize) entry.function->callJs(nullptr, nullptr, entry.function->context, entry.data);
  }
  // Each function not yet finalised is finalised now, in creation order, whatever its thread
  // count.
  for (Function* function : open) impl_->run(Entry{function, nullptr, true});
}

// Linear search that reads without the lock. Deferreds are created and settled only after the
// JavaScript-thread check passes.
std::string FakeEventLoop::promiseState(napi_value promise) const {
  for (const auto& deferred : impl_->deferreds) {
    if (deferred->promise == promise) return deferred->state;
  }
  return "not a promise";
}

size_t FakeEventLoop::liveFunctions() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  size_t live = 0;
  for (const auto& function : impl_->functions) live += function->finalized ? 0 : 1;
  return live;
}

// Finalising entries are not counted, so a function whose last release is queued adds nothing.
size_t FakeEventLoop::queuedCalls() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  size_t calls = 0;
  for (const Entry& entry : impl_->queue) calls += entry.finalize ? 0 : 1;
  return calls;
}

std::vector<std::string> FakeEventLoop::misuses() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->misuses;
}

namespace {

// Shared by resolve and reject. A null environment or handle gives napi_invalid_arg. An off-thread
// call or a second settlement is recorded as a misuse and gives napi_generic_failure. The first
// settlement stores outcome and describe(value), e.g. fulfilled {"status":1}.
napi_status settle(napi_env env, napi_deferred handle, napi_value value, const char* name, const char* outcome) {
  auto* deferred = reinterpret_cast<Deferred*>(handle);
  if (env == nullptr || deferred == nullptr) return napi_invalid_arg;
  if (!loopOf(env)->onJsThread(name)) return napi_generic_failure;
  if (deferred->state != "pending") {
    loopOf(env)->misuse(std::string(name) + " of a settled deferred");
    return napi_generic_failure;
  }
  deferred->state = std::string(outcome) + " " + describe(value);
  return napi_ok;
}

// The loop's lock held: nothing while `function` has a thread reference, else the misuse of
// calling `name` on it.
std::optional<std::string> withoutReference(const Function& function, const std::string& name) {
  // Finalisation is checked first, so a function both finalised and at zero threads reports "after
  // finalisation".
  if (function.finalized) return name + " after finalisation";
  if (function.threads == 0) return name + " after the last release";
  return std::nullopt;
}

}  // namespace
}  // namespace fake_napi

using fake_napi::FakeEventLoop;

extern "C" {

// The resource arguments and queue size are ignored, and a missing callJs or a zero initial thread
// count is rejected. loop.functions owns the Function.
napi_status napi_create_threadsafe_function(napi_env env, napi_value function, napi_value, napi_value, size_t,
                                            size_t initialThreadCount, void* finalizeData, napi_finalize finalize,
                                            void* context, napi_threadsafe_function_call_js callJs,
                                            napi_threadsafe_function* result) {
  if (env == nullptr || callJs == nullptr || initialThreadCount == 0) return napi_invalid_arg;
  FakeEventLoop::Impl& loop = *fake_napi::loopOf(env);
  if (!loop.onJsThread("napi_create_threadsafe_function")) return napi_generic_failure;
  auto made = std::make_unique<fake_napi::Function>(
      fake_napi::Function{&loop, function, finalizeData, finalize, context, callJs, initialThreadCount});
  *result = reinterpret_cast<napi_threadsafe_function>(made.get());
  // The lock is taken only after onJsThread, because a misuse there locks the mutex itself.
  std::lock_guard<std::mutex> lock(loop.mutex);
  loop.functions.push_back(std::move(made));
  return napi_ok;
}

napi_status napi_call_threadsafe_function(napi_threadsafe_function handle, void* data,
                                          napi_threadsafe_function_call_mode) {
  auto* function = reinterpret_cast<fake_napi::Function*>(handle);
  if (function == nullptr) return napi_invalid_arg;
  FakeEventLoop::Impl& loop = *function->loop;
  std::unique_lock<std::mutex> lock(loop.mutex);
  // The check and the queueing share one lock hold, so no release or teardown can slip in between
  // them.
  if (auto misuse = fake_napi::withoutReference(*function, "napi_call_threadsafe_function")) {
    loop.misuses.push_back(*misuse);
    // After finalisation the call answers napi_closing, after only the last release
    // napi_invalid_arg; both cases are recorded as misuses.
    return function->finalized ? napi_closing : napi_invalid_arg;
  }
  if (loop.tornDown) {
    // As in Node.js: the refused call gives the caller's thread reference back.
    --function->threads;
    return napi_closing;
  }
  // Queued in call order, so each thread's calls reach callJs in the order that thread made them.
  loop.queue.push_back(fake_napi::Entry{function, data, false});
  // Notifies after unlocking, so the woken JavaScript thread need not wait for the mutex.
  lock.unlock();
  loop.queued.notify_one();
  return napi_ok;
}

napi_status napi_release_threadsafe_function(napi_threadsafe_function handle, napi_threadsafe_function_release_mode) {
  auto* function = reinterpret_cast<fake_napi::Function*>(handle);
  if (function == nullptr) return napi_invalid_arg;
  FakeEventLoop::Impl& loop = *function->loop;
  std::unique_lock<std::mutex> lock(loop.mutex);
  if (auto misuse = fake_napi::withoutReference(*function, "napi_release_threadsafe_function")) {
    loop.misuses.push_back(*misuse);
    return napi_invalid_arg;
  }
  // Example: a function created with initialThreadCount 2 is finalised only after the second
  // release, behind any calls queued before it. Once torn down, reaching zero queues nothing,
  // because tearDown's own pass finalises the function.
  if (--function->threads == 0 && !loop.tornDown) {
    loop.queue.push_back(fake_napi::Entry{function, nullptr, true});
    lock.unlock();
    loop.queued.notify_one();
  }
  return napi_ok;
}

napi_status napi_create_promise(napi_env env, napi_deferred* deferred, napi_value* promise) {
  if (env == nullptr) return napi_invalid_arg;
  FakeEventLoop::Impl& loop = *fake_napi::loopOf(env);
  if (!loop.onJsThread("napi_create_promise")) return napi_generic_failure;
  *promise = fake_napi::make(fake_napi::FakeValue{napi_object});
  // The promise is a fresh empty fake object. loop.deferreds owns its Deferred, which promiseState
  // matches by napi_value identity.
  loop.deferreds.push_back(std::make_unique<fake_napi::Deferred>(fake_napi::Deferred{*promise}));
  *deferred = reinterpret_cast<napi_deferred>(loop.deferreds.back().get());
  return napi_ok;
}

napi_status napi_resolve_deferred(napi_env env, napi_deferred deferred, napi_value value) {
  return fake_napi::settle(env, deferred, value, "napi_resolve_deferred", "fulfilled");
}

napi_status napi_reject_deferred(napi_env env, napi_deferred deferred, napi_value value) {
  return fake_napi::settle(env, deferred, value, "napi_reject_deferred", "rejected");
}

}  // extern "C"
