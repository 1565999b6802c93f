// Promise and Callback driven from native threads against a fake JavaScript thread; these
// tests are the ones that run under ThreadSanitizer (Node.js itself cannot).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <future>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BridgeLog.h"
#include "FakeEventLoop.h"
#include "turbomodule/Callback.h"
#include "turbomodule/Promise.h"

namespace {

using namespace com::tarsil::vantor::turbomodule;
using fake_napi::FakeValue;

// Number of threads NativeThreads starts, and the size of every per-thread table.
constexpr int kThreads = 8;

// Logged once for each settlement after the first, which is the one that wins.
const std::string kIgnored = "ERROR\t[Promise::invoke] Promise already settled. Ignoring this settlement.";
const std::string kDeveloperError =
    R"(rejected {"message":"Promise destroyed before it was settled. This is a developer error."})";
const std::string kTornDownLine =
    "ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling JS callback. thread-safe function is being torn "
    "down.";
const std::string kTornDownError = "error Error calling JS callback. thread-safe function is being torn down.";
const std::string kRefusedLine =
    "ERROR\t(Callback.cpp:N) - napi_status: 16, [Callback::invokeInternal] napi_call_threadsafe_function failed. "
    "Deleting callbackData (failed assertion: false)";
const std::string kRefusedError = "error Error calling JS callback.";

// The bridge's log lines with source line numbers written as N.
std::vector<std::string> logLines() {
  // Masks source line numbers, which change with the bridge's sources: "Callback.cpp:123)" becomes
  // "Callback.cpp:N)".
  static const std::regex kLineNumber(R"(\.cpp:\d+\))");
  std::vector<std::string> lines;
  for (const auto& line : bridge_test::bridgeLines()) lines.push_back(std::regex_replace(line, kLineNumber, ".cpp:N)"));
  return lines;
}

// Numbers print truncated to integers, e.g. 14.0 as "14", and unhandled kinds print as their
// variant index.
std::string render(const JSValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) return "null";
  if (const auto* number = std::get_if<double>(&value)) return std::to_string(static_cast<long long>(*number));
  if (const auto* object = std::get_if<JSObject>(&value)) {
    std::string text = "{";
    for (const auto& [key, member] : *object) text += (text.size() > 1 ? "," : "") + key + ":" + render(member);
    return text + "}";
  }
  return "index " + std::to_string(value.index());
}

// What a future holds: "value ...", "error ..." or "not ready".
std::string outcome(std::future<JSValue>& future) {
  // A zero wait, so an unsettled future shows "not ready" instead of blocking the test.
  if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return "not ready";
  try {
    return "value " + render(future.get());
  } catch (const std::exception& error) {
    return std::string("error ") + error.what();
  }
}

// Reads a numeric member of a fake object, or answers -1 when the key is absent.
double member(napi_value object, const std::string& key) {
  for (const auto& [name, value] : fake_napi::get(object).members) {
    if (name == key) return fake_napi::get(value).number;
  }
  return -1;
}

// The argument of call `seq` of native thread `thread`.
JSObject event(int thread, int seq) {
  return JSObject{{"seq", JSValue(int32_t{seq})}, {"thread", JSValue(int32_t{thread})}};
}

// JavaScript thread: notes, by thread, the sequence number of the event a call received.
void noteArrival(std::vector<std::vector<int>>& arrived, const std::vector<napi_value>& args) {
  // at() throws for an out-of-range thread index instead of writing past the table.
  arrived.at(static_cast<size_t>(member(args.at(0), "thread"))).push_back(static_cast<int>(member(args.at(0), "seq")));
}

// Runs a copy of `work` as work(index) on each of kThreads native threads, started together.
class NativeThreads {
 public:
  template <class Work>
  explicit NativeThreads(Work work) {
    for (int index = 0; index < kThreads; ++index) {
      // `work` is copied into each thread, so state it captured by value, such as a shared_ptr,
      // has one copy per thread.
      threads_.emplace_back([this, work, index]() mutable {
        while (!go_.load(std::memory_order_acquire)) std::this_thread::yield();
        work(index);
      });
    }
    go_.store(true, std::memory_order_release);
  }
  // Joining on destruction means a temporary NativeThreads blocks until every thread has finished.
  ~NativeThreads() { join(); }
  void join() {
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::atomic<bool> go_{false};
  std::vector<std::thread> threads_;
};

class BridgeThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ozmi_stub::Reset(); }
  void TearDown() override {
    // Drained first, so finalisations queued by the test's last releases run before the checks.
    // Each test must end with every function finalised, nothing queued, and no misuse or
    // off-thread call.
    loop.drain();
    EXPECT_EQ(loop.liveFunctions(), 0u);
    EXPECT_EQ(loop.queuedCalls(), 0u);
    EXPECT_EQ(loop.misuses(), std::vector<std::string>{});
    EXPECT_EQ(fake_napi::offThreadCalls(), std::vector<std::string>{});
    ozmi_stub::Reset();
  }

  // A promise method's result converted for JavaScript; its body hands the bound Promise
  // to `kept`.
  napi_value startPromise(std::shared_ptr<Promise>& kept) {
    // The Promise body is expected to run during the conversion and fill `kept`; callers check
    // this with ASSERT_NE.
    return convertToNapiValue(loop.env(),
                              Promise([&kept](std::shared_ptr<Promise> bound) { kept = std::move(bound); }));
  }

  // Runs the JavaScript thread until the promise is settled and every function finalised.
  void runUntilSettled(napi_value promise) {
    // Waiting for liveFunctions to reach zero as well means the bridge's thread-safe function has
    // also been released and finalised.
    EXPECT_TRUE(loop.runUntil([&] { return loop.promiseState(promise) != "pending" && loop.liveFunctions() == 0; }));
  }

  fake_napi::FakeEventLoop loop;  // this thread is its JavaScript thread
};

TEST_F(BridgeThreadsTest, APromiseHeldByANativeThreadIsSettledOnceOnTheJavaScriptThread) {
  struct Case {
    const char* name;
    void (*onThread)(std::shared_ptr<Promise>& promise);  // ends by dropping the last pointer
    std::string state;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"resolved",
       [](std::shared_ptr<Promise>& promise) {
         promise->resolve(JSObject{{"status", JSValue(int32_t{1})}});
         promise.reset();
       },
       R"(fulfilled {"status":1})",
       {}},
      {"rejected",
       [](std::shared_ptr<Promise>& promise) {
         promise->reject("failed");
         promise.reset();
       },
       R"(rejected {"message":"failed"})",
       {}},
      {"resolved, then rejected and resolved again",
       [](std::shared_ptr<Promise>& promise) {
         // The first settlement wins, and each of the two later ones logs kIgnored.
         promise->resolve(JSObject{{"status", JSValue(int32_t{2})}});
         promise->reject("late");
         promise->resolve(JSObject{});
         promise.reset();
       },
       R"(fulfilled {"status":2})",
       {kIgnored, kIgnored}},
      {"destroyed unsettled", [](std::shared_ptr<Promise>& promise) { promise.reset(); }, kDeveloperError, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Log records are reset per case, so each case's lines are compared alone.
    ozmi_stub::Reset();
    std::shared_ptr<Promise> kept;
    const napi_value promise = startPromise(kept);
    ASSERT_NE(kept, nullptr);
    // The native thread settles and drops its pointer while this thread runs the loop, so the
    // settlement must cross threads through the bridge.
    std::thread native([&] { c.onThread(kept); });
    runUntilSettled(promise);
    native.join();
    EXPECT_EQ(loop.promiseState(promise), c.state);
    EXPECT_EQ(logLines(), c.lines);
  }
}

TEST_F(BridgeThreadsTest, EightThreadsSettlingAtOnceSettleThePromiseOnce) {
  struct Case {
    const char* name;
    bool (*resolves)(int thread);
  };
  const Case kCases[] = {
      {"all resolve", [](int) { return true; }},
      {"all reject", [](int) { return false; }},
      {"half resolve, half reject", [](int thread) { return thread % 2 == 0; }},
  };
  // Rounds repeat with a fresh promise each time, to meet more thread interleavings.
  constexpr int kRounds = 25;
  for (const Case& c : kCases) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      ozmi_stub::Reset();
      std::shared_ptr<Promise> kept;
      const napi_value promise = startPromise(kept);
      {
        // Each thread holds a pointer; the last to finish destroys the Promise.
        std::vector<std::shared_ptr<Promise>> holders(kThreads, kept);
        // The test's own pointer is dropped, so the eight holders alone keep the Promise alive.
        kept.reset();
        NativeThreads threads([&](int thread) {
          // Moved out, so this thread's reference is released when its work ends.
          std::shared_ptr<Promise> mine = std::move(holders[thread]);
          if (c.resolves(thread)) {
            mine->resolve(JSObject{{"status", JSValue(int32_t{100 + thread})}});
          } else {
            mine->reject("thread " + std::to_string(thread));
          }
        });
        // Runs while the threads may still be settling; NativeThreads joins them at the end of the
        // block.
        runUntilSettled(promise);
      }
      std::vector<std::string> winners;
      for (int thread = 0; thread < kThreads; ++thread) {
        // Any thread's settlement may win, and the other seven each log kIgnored. Example: in the
        // half-and-half case, odd thread 3 winning gives rejected {"message":"thread 3"}.
        winners.push_back(c.resolves(thread) ? "fulfilled {\"status\":" + std::to_string(100 + thread) + "}"
                                             : "rejected {\"message\":\"thread " + std::to_string(thread) + "\"}");
      }
      EXPECT_NE(std::find(winners.begin(), winners.end(), loop.promiseState(promise)), winners.end())
          << loop.promiseState(promise);
      EXPECT_EQ(logLines(), std::vector<std::string>(kThreads - 1, kIgnored));
    }
  }
}

// Invoked, a call's future holds the function's result; posted, the result is not read.
TEST_F(BridgeThreadsTest, InvokedAndPostedCallsFromEightThreadsReachTheFunctionInOrder) {
  constexpr int kCalls = 100;  // per thread
  const std::string kCallFailed =
      "ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling the JS callback. napi_call_function errored out.";
  struct Case {
    const char* name;
    // The JavaScript function's result for its argument; null when it throws.
    napi_value (*result)(napi_value argument);
    // What the future of call `seq` of `thread` holds.
    std::string (*expected)(int thread, int seq);
    std::string line;        // logged once an invoked call
    std::string postedLine;  // logged once a posted call; empty: none
  };
  const Case kCases[] = {
      {"returns a number",
       [](napi_value argument) {
         // Example: the event with seq 7 yields 14, so that call's future holds "value 14".
         return fake_napi::make(FakeValue{napi_number, false, false, 2 * member(argument, "seq")});
       },
       [](int, int seq) { return "value " + std::to_string(2 * seq); },
       "DEBUG\t[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type 10", ""},
      {"returns its argument", [](napi_value argument) { return argument; },
       [](int thread, int seq) {
         return "value {seq:" + std::to_string(seq) + ",thread:" + std::to_string(thread) + "}";
       },
       "DEBUG\t[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type 13", ""},
      {"returns nothing", [](napi_value) { return fake_napi::make(FakeValue{napi_undefined}); },
       [](int, int) { return std::string("value null"); },
       "DEBUG\t[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type 0", ""},
      {"returns a BigInt", [](napi_value) { return fake_napi::make(FakeValue{napi_bigint}); },
       [](int, int) {
         return std::string("error [nativeJsValueFromNapiValue] BigInt is not supported within JSArray or JSObject.");
       },
       "ERROR\t(NapiConversions.cpp:N) - [nativeJsValueFromNapiValue] BigInt is not supported within JSArray or "
       "JSObject. (failed assertion: valueType != napi_bigint)",
       ""},
      {"throws", [](napi_value) { return napi_value{nullptr}; },
       [](int, int) { return std::string("error Error calling the JS callback. napi_call_function errored out."); },
       kCallFailed, kCallFailed},
  };
  for (const Case& c : kCases) {
    for (const bool posted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (posted ? ", posted" : ", invoked"));
      ozmi_stub::Reset();
      std::vector<std::vector<int>> arrived(kThreads);  // sequence numbers by thread, as they reached the function
      // The body runs on the JavaScript thread only, so `arrived` needs no lock.
      const napi_value function = fake_napi::makeFunction([&](const std::vector<napi_value>& args) {
        noteArrival(arrived, args);
        return c.result(args.at(0));
      });
      std::vector<std::vector<std::future<JSValue>>> futures(kThreads);
      {
        // Each thread holds the Callback; the last to finish gives the function back.
        auto callback = std::make_shared<Callback>(loop.env(), function);
        // Each thread gets its own copy of the shared_ptr and drops it after its last call.
        NativeThreads threads([&, callback](int thread) mutable {
          for (int seq = 0; seq < kCalls; ++seq) {
            if (posted) {
              callback->post(event(thread, seq));
            } else {
              futures[thread].push_back(callback->invoke(event(thread, seq)));
            }
          }
          callback.reset();
        });
        // This thread's copy is dropped before the loop runs, so the function is given back when
        // the last native thread finishes.
        callback.reset();
        // Finalisation is queued behind every call, so liveFunctions reaching zero means all 800
        // calls were delivered first.
        EXPECT_TRUE(loop.runUntil([&] { return loop.liveFunctions() == 0; }));
      }
      for (int thread = 0; thread < kThreads; ++thread) {
        std::vector<int> inOrder(kCalls);
        for (int seq = 0; seq < kCalls; ++seq) inOrder[seq] = seq;
        // Threads interleave, but each thread's calls arrive in seq order.
        EXPECT_EQ(arrived[thread], inOrder) << "thread " << thread;
        // Posted calls produce no futures, so only invoked calls are checked here.
        for (size_t seq = 0; seq < futures[thread].size(); ++seq) {
          EXPECT_EQ(outcome(futures[thread][seq]), c.expected(thread, static_cast<int>(seq)))
              << "thread " << thread << ", call " << seq;
        }
      }
      const std::string& line = posted ? c.postedLine : c.line;
      // One line per call, 8 × 100 = 800 lines, or none when the case logs nothing for posted
      // calls.
      EXPECT_EQ(logLines(), std::vector<std::string>(line.empty() ? 0 : kThreads * kCalls, line));
    }
  }
}

TEST_F(BridgeThreadsTest, CallsAroundTeardownFailTheirFuturesAndAreLogged) {
  constexpr int kCalls = 10;  // per thread
  int ran = 0;
  auto callback = std::make_shared<Callback>(loop.env(), fake_napi::makeFunction([&](const std::vector<napi_value>&) {
    ++ran;
    return fake_napi::make(FakeValue{napi_undefined});
  }));
  std::vector<std::vector<std::future<JSValue>>> queued(kThreads);
  // A temporary that joins before the statement ends: all 80 calls are queued, but none run, as
  // the loop is never run.
  NativeThreads([&](int thread) {
    for (int seq = 0; seq < kCalls; ++seq) queued[thread].push_back(callback->invoke(event(thread, seq)));
  }).join();
  std::vector<std::future<JSValue>> refused;
  const auto callTwice = [&] {
    // From a native thread. Once tornDown is set, each call is refused, fails its future with
    // kRefusedError and logs kRefusedLine.
    std::thread([&] {
      for (int seq = 0; seq < 2; ++seq) refused.push_back(callback->invoke(event(0, kCalls + seq)));
    }).join();
  };
  // tearDown sets tornDown before running callTwice, so those two calls are refused. The 80 queued
  // calls then reach the bridge with a null environment.
  loop.tearDown(callTwice);  // refused while the environment closes
  callTwice();               // and once it has gone
  // The last pointer is dropped on a native thread.
  std::thread([&] { callback.reset(); }).join();

  EXPECT_EQ(ran, 0);
  for (auto& calls : queued) {
    for (auto& future : calls) EXPECT_EQ(outcome(future), kTornDownError);
  }
  for (auto& future : refused) EXPECT_EQ(outcome(future), kRefusedError);
  std::vector<std::string> expected(2, kRefusedLine);
  // Expected order: 2 refusals while closing, then 80 torn-down lines as the queue is flushed,
  // then 2 refusals after.
  expected.insert(expected.end(), kThreads * kCalls, kTornDownLine);
  expected.insert(expected.end(), 2, kRefusedLine);
  EXPECT_EQ(logLines(), expected);
}

TEST_F(BridgeThreadsTest, PromisesAroundTeardownStayPendingAndNeverEndTheProcess) {
  enum When { kBefore, kWhileClosing, kAfter };
  struct Case {
    const char* name;
    When settled;  // kAfter: never
    When dropped;
    std::vector<std::string> lines;
  };
  const std::string kRefused =
      "ERROR\t(Promise.cpp:N) - napi_status: 16, [Promise::invokeInternal] napi_call_threadsafe_function failed. "
      "Deleting data (failed assertion: false)";
  const Case kCases[] = {
      {"settlement queued at teardown", kBefore, kAfter, {}},
      {"settled and destroyed while closing", kWhileClosing, kWhileClosing, {kRefused}},
      {"destroyed unsettled while closing", kAfter, kWhileClosing, {kRefused}},
      {"destroyed unsettled after teardown", kAfter, kAfter, {kRefused}},
  };
  // One promise per case, all made before anything is settled or dropped.
  std::vector<std::shared_ptr<Promise>> kept(std::size(kCases));
  std::vector<napi_value> promises;
  for (auto& promise : kept) promises.push_back(startPromise(promise));
  // Settles and drops, on a native thread, the promises whose cases say so for `when`.
  const auto act = [&](When when) {
    std::thread([&] {
      for (size_t index = 0; index < kept.size(); ++index) {
        // No case is settled at kAfter, so a case marked kAfter for settling is never settled.
        if (kCases[index].settled == when && when != kAfter) kept[index]->resolve(JSObject{{"status", JSValue(1)}});
        if (kCases[index].dropped == when) kept[index].reset();
      }
    }).join();
  };
  act(kBefore);
  // The settlement queued before teardown is flushed with a null environment, and those attempted
  // while closing are refused.
  loop.tearDown([&] { act(kWhileClosing); });
  act(kAfter);

  for (size_t index = 0; index < kept.size(); ++index) {
    SCOPED_TRACE(kCases[index].name);
    // No promise settles, not even the one resolved before teardown, since its settlement was only
    // queued.
    EXPECT_EQ(loop.promiseState(promises[index]), "pending");
  }
  // The lines come in the order the promises were destroyed: while closing, then after.
  std::vector<std::string> expected;
  for (When when : {kWhileClosing, kAfter}) {
    for (const Case& c : kCases) {
      if (c.dropped == when) expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    }
  }
  EXPECT_EQ(logLines(), expected);
}

TEST_F(BridgeThreadsTest, TeardownWhileEightThreadsCallSettlesEveryFuture) {
  // An upper bound; the threads stop calling as soon as tornDown is set.
  constexpr int kMostCalls = 100000;  // per thread before teardown
  constexpr int kCallsAfter = 3;    // per thread once the environment is gone
  std::vector<std::vector<int>> arrived(kThreads);
  const napi_value function = fake_napi::makeFunction([&](const std::vector<napi_value>& args) {
    noteArrival(arrived, args);
    return fake_napi::make(FakeValue{napi_undefined});
  });
  auto callback = std::make_shared<Callback>(loop.env(), function);
  std::vector<std::vector<std::future<JSValue>>> futures(kThreads);
  std::atomic<bool> tornDown{false};
  {
    // The threads call on, at the pace of the JavaScript thread, while the environment goes,
    // and a few times after.
    NativeThreads threads([&, callback](int thread) mutable {
      // Each thread yields while more than 4 × kThreads = 32 calls are queued, so its calls keep
      // pace with the JavaScript thread.
      for (int seq = 0; seq < kMostCalls && !tornDown.load(); ++seq) {
        futures[thread].push_back(callback->invoke(event(thread, seq)));
        while (loop.queuedCalls() > 4 * kThreads && !tornDown.load()) std::this_thread::yield();
      }
      while (!tornDown.load()) std::this_thread::yield();
      for (int after = 0; after < kCallsAfter; ++after) {
        futures[thread].push_back(callback->invoke(event(thread, kMostCalls + after)));
      }
      callback.reset();
    });
    callback.reset();
    // Runs until the first and last threads together have had 50 calls delivered, so teardown
    // lands mid-stream.
    loop.runUntil([&] { return arrived[0].size() + arrived[kThreads - 1].size() >= 50; });
    loop.tearDown();
    // Set only after tearDown returns, so each thread's final three calls meet a closed
    // environment and are refused.
    tornDown.store(true);
  }

  size_t delivered = 0;
  std::map<std::string, size_t> outcomes;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (size_t seq = 0; seq < arrived[thread].size(); ++seq) {
      EXPECT_EQ(arrived[thread][seq], static_cast<int>(seq)) << "thread " << thread;
    }
    delivered += arrived[thread].size();
    for (auto& future : futures[thread]) ++outcomes[outcome(future)];
  }
  size_t calls = 0;
  for (const auto& made : futures) calls += made.size();
  // Each delivered call's future holds "value null". Every other call was either flushed at
  // teardown or refused.
  EXPECT_EQ(outcomes["value null"], delivered);
  // At least 8 × 3 = 24 refusals come from the calls made after teardown, and calls made during it
  // may add more.
  EXPECT_GE(outcomes[kRefusedError], static_cast<size_t>(kThreads * kCallsAfter));
  EXPECT_EQ(outcomes["value null"] + outcomes[kTornDownError] + outcomes[kRefusedError], calls);
  std::map<std::string, size_t> expectedLines{
      {"DEBUG\t[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type 0", delivered},
      {kTornDownLine, outcomes[kTornDownError]},
      {kRefusedLine, outcomes[kRefusedError]}};
  // Kinds that never occurred are dropped, since the counted map holds no zero entries.
  std::erase_if(expectedLines, [](const auto& entry) { return entry.second == 0; });
  std::map<std::string, size_t> lines;
  for (const auto& line : logLines()) ++lines[line];
  EXPECT_EQ(lines, expectedLines);
}

}  // namespace
