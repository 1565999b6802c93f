/*
 * Native module for the bridge's JavaScript tests. registerMethods exposes methods that exercise
 * argument counts and conversion, native exceptions, pending JavaScript exceptions, promise
 * settlement from bodies and threads, and callbacks posted from native threads. Threads that
 * outlive a call go through startThread into threads_ under threadsMutex_. The destructor sets
 * destroying_, wakes waitLater sleepers and joins the stored threads. pause() adds the delay set
 * by setPause before the promise-returning methods build their promise.
 */
#include "BridgeTestModule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <utility>

#include "ozmi_stub/control.h"
#include "turbomodule/Logging.h"

namespace bridge_test {
namespace {

using com::tarsil::vantor::turbomodule::JSArray;
using com::tarsil::vantor::turbomodule::JSValue;
using com::tarsil::vantor::turbomodule::logMessage;

// Counts constructions over all instances; the pre-increment gives the first instance the id 1.
std::atomic<int> gInstances{0};

// A result computed in 64 bits; one that does not fit an int throws (a JavaScript error).
int intResult(int64_t value, const char* method) {
  // For example, countBytes with two 2-byte strings and extra 2147483647 sums to 2147483651, above
  // INT32_MAX, so it throws.
  if (value < INT32_MIN || value > INT32_MAX) {
    throw std::range_error(std::string(method) + ": the result does not fit in an int");
  }
  return static_cast<int>(value);
}

// Builds the object {"status": value} that several promise methods resolve with.
JSObject statusObject(int value) {
  JSObject object;
  object["status"] = static_cast<int32_t>(value);
  return object;
}

}  // namespace

// The id is taken before the refusal check, so a refused construction still uses up a number.
BridgeTestModule::BridgeTestModule() : VantorTurboModule("BridgeTestModule"), instanceId_(++gInstances) {
  // Only whether the variable is set matters; its value is ignored.
  if (std::getenv("BRIDGE_TEST_REFUSE") != nullptr) throw std::runtime_error("refused by BRIDGE_TEST_REFUSE");
  if (const char* micros = std::getenv("BRIDGE_TEST_CREATE_DELAY_US")) {
    // atoi gives 0 for a non-numeric value, and that means no delay.
    std::this_thread::sleep_for(std::chrono::microseconds(std::atoi(micros)));
  }
}

BridgeTestModule::~BridgeTestModule() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    // Set under the lock so that a waitLater waiter cannot miss it. threads_ is swapped out so the
    // joins run without the lock, which waiters must retake to wake.
    destroying_ = true;
    threads.swap(threads_);
  }
  destroyingSet_.notify_all();
  for (auto& thread : threads) thread.join();
  logMessage(1, "BridgeTestModule: destroyed instance " + std::to_string(instanceId_));
}

void BridgeTestModule::registerMethods(MethodRegistrar& r) {
  r.addMethod("instanceId", 0, &BridgeTestModule::instanceId);
  r.addMethod("version", 0, &BridgeTestModule::version);
  // A later registration under the same name replaces the earlier one.
  r.addMethod("dup", 0, &BridgeTestModule::one);
  r.addMethod("dup", 0, &BridgeTestModule::two);
  // Declared with a count that differs from the signature.
  r.addMethod("mismatch", 2, &BridgeTestModule::version);
  r.addMethod("echoInt", 1, &BridgeTestModule::echoInt);
  r.addMethod("countBytes", 3, &BridgeTestModule::countBytes);
  r.addMethod("throwing", 1, &BridgeTestModule::throwing);
  r.addMethod("pendingAndThrow", 1, &BridgeTestModule::pendingAndThrow);
  r.addMethod("status", 0, &BridgeTestModule::status);
  r.addMethod("setLogLevel", 1, &BridgeTestModule::setLogLevel);
  r.addMethod("echoString", 1, &BridgeTestModule::echoString);
  r.addMethod("repeatString", 2, &BridgeTestModule::repeatString);
  r.addMethod("triple", 3, &BridgeTestModule::triple);
  r.addMethod("info", 3, &BridgeTestModule::info);
  r.addMethod("echoObject", 2, &BridgeTestModule::echoObject);
  r.addMethod("nativeValues", 0, &BridgeTestModule::nativeValues);
  r.addMethod("promiseCase", 1, &BridgeTestModule::promiseCase);
  r.addMethod("leavePending", 1, &BridgeTestModule::leavePending);
  r.addMethod("bodyRuns", 0, &BridgeTestModule::bodyRuns);
  r.addMethod("setPause", 1, &BridgeTestModule::setPause);
  r.addMethod("setCallback", 1, &BridgeTestModule::setCallback);
  r.addMethod("clearCallback", 0, &BridgeTestModule::clearCallback);
  r.addMethod("emit", 2, &BridgeTestModule::emit);
  r.addMethod("emitLater", 3, &BridgeTestModule::emitLater);
  r.addMethod("resolveLater", 1, &BridgeTestModule::resolveLater);
  r.addMethod("callCallback", 1, &BridgeTestModule::callCallback);
}

int BridgeTestModule::instanceId() { return instanceId_; }
int BridgeTestModule::version() { return 7; }
int BridgeTestModule::one() { return 1; }
int BridgeTestModule::two() { return 2; }
int BridgeTestModule::echoInt(int value) { return value; }

int BridgeTestModule::countBytes(std::string a, std::string b, int extra) {
  // The sizes are summed in 64 bits so that intResult can detect a sum outside the int range.
  return intResult(static_cast<int64_t>(a.size()) + static_cast<int64_t>(b.size()) + extra, "countBytes");
}

int BridgeTestModule::throwing(std::string message) { throw std::runtime_error(message); }

int BridgeTestModule::pendingAndThrow(std::string message) {
  // Leaves a JavaScript exception pending and then throws natively. throwError then finds the
  // pending exception, no Error of its own is thrown, and the caller sees `message`.
  napi_throw_error(getEnv(), nullptr, message.c_str());
  throw std::runtime_error("native failure");
}

Promise BridgeTestModule::status() {
  pause();
  return Promise([](std::shared_ptr<Promise> promise) { promise->resolve(statusObject(0)); });
}

// The minimum level of the stand-in framework logger: 0 DEBUG to 3 ERROR.
int BridgeTestModule::setLogLevel(int level) {
  ozmi_stub::SetMinimumLogLevel(static_cast<ozmi_stub::LogLevel>(level));
  return 0;
}

Promise BridgeTestModule::echoString(std::string value) {
  pause();
  return Promise([value](std::shared_ptr<Promise> promise) {
    JSObject result;
    result["value"] = value;
    result["length"] = static_cast<int32_t>(value.size());
    promise->resolve(result);
  });
}

// Resolves with {"value": unit repeated count times}, built natively.
Promise BridgeTestModule::repeatString(std::string unit, int count) {
  pause();
  return Promise([unit, count](std::shared_ptr<Promise> promise) {
    // A negative count is treated as zero.
    const size_t size = unit.size() * static_cast<size_t>(std::max(count, 0));
    std::string value;
    value.reserve(size);
    // Starts from one unit and then doubles, capped by what is left. Unit "ab" with count 5 gives
    // size 10, and the lengths grow 2, 4, 8, 10.
    if (size > 0) value = unit;
    while (value.size() < size) value.append(value, 0, std::min(value.size(), size - value.size()));
    JSObject result;
    result["value"] = std::move(value);
    promise->resolve(result);
  });
}

Promise BridgeTestModule::triple(std::string text, int a, int b) {
  pause();
  return Promise([text, a, b](std::shared_ptr<Promise> promise) {
    promise->resolve(JSObject{{"a", a}, {"b", b}, {"text", text}});
  });
}

Promise BridgeTestModule::info(std::string name, bool flag, std::vector<std::string> keys) {
  pause();
  return Promise([name, flag, keys](std::shared_ptr<Promise> promise) {
    JSArray array;
    for (const auto& key : keys) array.emplace_back(key);
    promise->resolve(JSObject{{"flag", flag}, {"keys", array}, {"name", name}});
  });
}

Promise BridgeTestModule::echoObject(std::string tag, JSObject object) {
  pause();
  return Promise([tag, object](std::shared_ptr<Promise> promise) {
    promise->resolve(JSObject{{"object", object}, {"tag", tag}});
  });
}

// Every alternative of JSValue as native code builds it.
Promise BridgeTestModule::nativeValues() {
  pause();
  return Promise([](std::shared_ptr<Promise> promise) {
    JSObject values;
    values["null"] = nullptr;
    values["bool"] = true;
    values["int8"] = int8_t{-1};
    values["uint8"] = uint8_t{255};
    values["int16"] = int16_t{-32768};
    values["uint16"] = uint16_t{65535};
    values["int32"] = int32_t{-2147483647 - 1};
    values["uint32"] = uint32_t{4294967295u};
    // 2^53 - 1, the largest integer that a double holds exactly.
    values["int64"] = int64_t{9007199254740991};
    values["float"] = 0.1f;
    values["double"] = 0.5;
    // Five bytes: an embedded NUL and two non-ASCII bytes, so the length must not stop at the NUL.
    values["string"] = std::string("a\0b\xC3\xA9", 5);
    values["array"] = JSArray{JSValue(1.5), JSValue("x"), JSValue(nullptr), JSValue(JSArray{}), JSValue(JSObject{})};
    values["object"] = JSObject{{"z", 1}, {"a", JSObject{{"y", 2}, {"b", 3}}}};
    // A key with an embedded NUL, eight bytes long.
    values[std::string("cut\0here", 8)] = 1;
    promise->resolve(values);
  });
}

Promise BridgeTestModule::promiseCase(std::string mode) {
  pause();
  // A Promise built from an empty Body, with nothing to run.
  if (mode == "empty") return Promise(Promise::Body());
  return Promise([this, mode](std::shared_ptr<Promise> promise) {
    if (mode == "sync") {
      promise->resolve(statusObject(0));
    } else if (mode == "thread") {
      // The thread is stored by startThread, so the destructor joins it.
      startThread(std::thread([promise] { promise->resolve(statusObject(1)); }));
    } else if (mode == "reject") {
      promise->reject("rejected by the body");
    } else if (mode == "twice") {
      promise->resolve(statusObject(1));
      promise->resolve(statusObject(2));
      promise->reject("too late");
    } else if (mode == "race") {
      // Eight threads settle at once; exactly one settlement counts.
      auto start = std::make_shared<std::promise<void>>();
      // A shared_future lets all eight threads wait on one start signal, so they are released
      // together.
      std::shared_future<void> go = start->get_future().share();
      for (int i = 0; i < 8; ++i) {
        startThread(std::thread([promise, go, i] {
          go.wait();
          promise->resolve(statusObject(100 + i));
        }));
      }
      // Given only after all eight threads exist.
      start->set_value();
    } else if (mode == "throw") {
      // Thrown from inside the body, after the promise object was made.
      throw std::runtime_error("body failed");
    } else if (mode == "keepAndThrow") {
      // A thread keeps the promise and settles it after the body threw.
      startThread(std::thread([promise] {
        // The 50 ms sleep makes the rejection come after the body has thrown.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        promise->reject("after the throw");
      }));
      throw std::runtime_error("body failed after sharing");
    }
    // "never": returns without settling and without keeping the promise.
  });
}

Promise BridgeTestModule::leavePending(std::string message) {
  // Leaves a JavaScript exception pending before the Promise is returned, so callNativeAndConvert
  // skips converting it. bodyRuns_ counts the runs of this body, and the test reads it through
  // bodyRuns.
  napi_throw_error(getEnv(), nullptr, message.c_str());
  return Promise([this](std::shared_ptr<Promise> promise) {
    ++bodyRuns_;
    promise->resolve(statusObject(0));
  });
}

int BridgeTestModule::bodyRuns() { return bodyRuns_; }

int BridgeTestModule::setPause(int micros) {
  // Read by pause() on later promise calls; zero or a negative value turns the delay off.
  pauseMicros_ = micros;
  return 0;
}

void BridgeTestModule::pause() const {
  if (pauseMicros_ > 0) std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros_));
}

int BridgeTestModule::setCallback(Callback callback) {
  callback_ = std::move(callback);
  return 0;
}

int BridgeTestModule::clearCallback() {
  // A default Callback replaces the stored one, so later invoke calls go to an empty callback.
  callback_ = Callback();
  return 0;
}

// Each thread posts {"thread": t, "seq": i} for i = 0 .. perThread - 1; all posts are made
// before the call returns.
int BridgeTestModule::emit(int threads, int perThread) {
  std::vector<std::thread> posting;
  for (int t = 0; t < threads; ++t) {
    posting.emplace_back([this, t, perThread] {
      for (int i = 0; i < perThread; ++i) callback_.invoke(JSObject{{"seq", i}, {"thread", t}});
    });
  }
  for (auto& thread : posting) thread.join();
  // For example, 4 threads posting 3 each return 12. The product is formed in 64 bits, so an
  // out-of-range total throws only after all posts were made.
  return intResult(int64_t{threads} * perThread, "emit");
}

// Like emit, but the threads post after a delay, after the call has returned.
int BridgeTestModule::emitLater(int threads, int perThread, int delayMs) {
  for (int t = 0; t < threads; ++t) {
    // A negative delayMs makes these threads wait until the destructor runs, so they post during
    // teardown.
    startThread(std::thread([this, t, perThread, delayMs] {
      waitLater(delayMs);
      for (int i = 0; i < perThread; ++i) callback_.invoke(JSObject{{"seq", i}, {"thread", t}});
    }));
  }
  return intResult(int64_t{threads} * perThread, "emitLater");
}

Promise BridgeTestModule::resolveLater(int delayMs) {
  pause();
  return Promise([this, delayMs](std::shared_ptr<Promise> promise) {
    startThread(std::thread([this, promise, delayMs] {
      waitLater(delayMs);
      promise->resolve(statusObject(0));
    }));
  });
}

// Calls the stored callback with `argument`; a native thread waits for the result and
// resolves with {"result": value} or {"error": text}.
Promise BridgeTestModule::callCallback(JSObject argument) {
  pause();
  return Promise([this, argument](std::shared_ptr<Promise> promise) {
    // invoke gives a future for the JavaScript result. It is shared into the thread so the body
    // returns at once while the thread blocks on get().
    auto future = std::make_shared<std::future<JSValue>>(callback_.invoke(argument));
    startThread(std::thread([promise, future] {
      try {
        JSValue value = future->get();
        // "type" is the index of the JSValue alternative that the callback returned.
        promise->resolve(JSObject{{"result", value}, {"type", static_cast<int32_t>(value.index())}});
      } catch (const std::exception& e) {
        // An exception rethrown by get() resolves the promise, not rejects it, with the
        // exception's text under "error".
        promise->resolve(JSObject{{"error", std::string(e.what())}});
      }
    }));
  });
}

void BridgeTestModule::waitLater(int delayMs) {
  // Zero or positive means a plain sleep; negative means block until the destructor sets
  // destroying_.
  if (delayMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return;
  }
  std::unique_lock<std::mutex> lock(threadsMutex_);
  // The predicate covers spurious wakeups and a notify_all that came before this wait began.
  destroyingSet_.wait(lock, [this] { return destroying_; });
}

void BridgeTestModule::startThread(std::thread thread) {
  // Threads are kept, never detached, so the destructor can join the ones stored before it swaps
  // the list.
  std::lock_guard<std::mutex> lock(threadsMutex_);
  threads_.push_back(std::move(thread));
}

}  // namespace bridge_test
