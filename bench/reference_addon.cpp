// The reference for the benchmarks, written directly on Node-API with no checks beyond what
// the work needs: the same three jobs as the bridge's test module, and the floors of the
// module's paths (an event as a thread started, joined and posting once; a promise settled
// through a thread-safe function of its own).
#include <node_api.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

void get(napi_env env, napi_callback_info info, size_t count, napi_value* args) {
  size_t argc = count;
  napi_get_cb_info(env, info, &argc, args, nullptr, nullptr);
}

std::string readString(napi_env env, napi_value value) {
  size_t length = 0;
  napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  std::string text(length + 1, '\0');
  napi_get_value_string_utf8(env, value, text.data(), length + 1, &length);
  text.resize(length);
  return text;
}

napi_value call(napi_env env, napi_callback_info info) {
  napi_value args[3];
  get(env, info, 3, args);
  const std::string a = readString(env, args[0]);
  const std::string b = readString(env, args[1]);
  int32_t n = 0;
  napi_get_value_int32(env, args[2], &n);
  napi_value result;
  napi_create_int32(env, static_cast<int32_t>(a.size() + b.size()) + n, &result);
  return result;
}

napi_value status(napi_env env, napi_callback_info) {
  napi_deferred deferred;
  napi_value promise;
  napi_create_promise(env, &deferred, &promise);
  napi_value object;
  napi_value zero;
  napi_create_object(env, &object);
  napi_create_int32(env, 0, &zero);
  napi_set_named_property(env, object, "status", zero);
  napi_resolve_deferred(env, deferred, object);
  return promise;
}

struct Event {
  int thread;
  int seq;
};

napi_threadsafe_function gCallback = nullptr;

void callJs(napi_env env, napi_value function, void*, void* data) {
  Event* event = static_cast<Event*>(data);
  if (env != nullptr) {
    napi_value object, seq, thread, undefined, result;
    napi_create_object(env, &object);
    napi_create_int32(env, event->seq, &seq);
    napi_create_int32(env, event->thread, &thread);
    napi_set_named_property(env, object, "seq", seq);
    napi_set_named_property(env, object, "thread", thread);
    napi_get_undefined(env, &undefined);
    napi_call_function(env, undefined, function, 1, &object, &result);
  }
  delete event;
}

napi_value setCallback(napi_env env, napi_callback_info info) {
  napi_value args[1];
  get(env, info, 1, args);
  napi_value name;
  napi_create_string_utf8(env, "reference", NAPI_AUTO_LENGTH, &name);
  napi_create_threadsafe_function(env, args[0], nullptr, name, 0, 1, nullptr, nullptr, nullptr, callJs, &gCallback);
  return nullptr;
}

napi_value clearCallback(napi_env, napi_callback_info) {
  napi_release_threadsafe_function(gCallback, napi_tsfn_release);
  gCallback = nullptr;
  return nullptr;
}

// The two int32 arguments of post and asyncPost: threads, events per thread.
void threadsAndCount(napi_env env, napi_callback_info info, int32_t& threads, int32_t& perThread) {
  napi_value args[2];
  get(env, info, 2, args);
  napi_get_value_int32(env, args[0], &threads);
  napi_get_value_int32(env, args[1], &perThread);
}

napi_value post(napi_env env, napi_callback_info info) {
  int32_t threads = 0, perThread = 0;
  threadsAndCount(env, info, threads, perThread);
  std::vector<std::thread> posting;
  for (int t = 0; t < threads; ++t) {
    posting.emplace_back([t, perThread] {
      for (int i = 0; i < perThread; ++i) {
        napi_call_threadsafe_function(gCallback, new Event{t, i}, napi_tsfn_nonblocking);
      }
    });
  }
  for (auto& thread : posting) thread.join();
  napi_value result;
  napi_create_int32(env, threads * perThread, &result);
  return result;
}

// Posts `count` events, each from a thread of its own that the calling thread waits for:
// std::async, one thread-safe-function call, join.
void postEach(napi_threadsafe_function callback, int thread, int count) {
  for (int i = 0; i < count; ++i) {
    std::async(std::launch::async, [=] {
      napi_call_threadsafe_function(callback, new Event{thread, i}, napi_tsfn_nonblocking);
    }).get();
  }
}

// Each of `threads` new threads posts `perThread` events as postEach does; with no threads,
// the calling thread posts them.
napi_value asyncPost(napi_env env, napi_callback_info info) {
  int32_t threads = 0, perThread = 0;
  threadsAndCount(env, info, threads, perThread);
  if (threads == 0) postEach(gCallback, 0, perThread);
  for (int t = 0; t < threads; ++t) std::thread(postEach, gCallback, t, perThread).detach();
  return nullptr;
}

void settle(napi_env env, napi_value, void*, void* data) {
  auto deferred = static_cast<napi_deferred>(data);
  if (env == nullptr) return;
  napi_value object, zero;
  napi_create_object(env, &object);
  napi_create_int32(env, 0, &zero);
  napi_set_named_property(env, object, "status", zero);
  napi_resolve_deferred(env, deferred, object);
}

// A promise resolved with {status: 0} through a thread-safe function made for it.
napi_value tsfnStatus(napi_env env, napi_callback_info) {
  napi_deferred deferred;
  napi_value promise, name;
  napi_create_promise(env, &deferred, &promise);
  napi_create_string_utf8(env, "promise", NAPI_AUTO_LENGTH, &name);
  napi_threadsafe_function settler;
  napi_create_threadsafe_function(env, nullptr, nullptr, name, 0, 1, nullptr, nullptr, nullptr, settle, &settler);
  napi_call_threadsafe_function(settler, deferred, napi_tsfn_nonblocking);
  napi_release_threadsafe_function(settler, napi_tsfn_release);
  return promise;
}

}  // namespace

NAPI_MODULE_INIT() {
  const napi_property_descriptor properties[] = {
      {"call", nullptr, call, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"status", nullptr, status, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"setCallback", nullptr, setCallback, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"clearCallback", nullptr, clearCallback, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"post", nullptr, post, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"asyncPost", nullptr, asyncPost, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"tsfnStatus", nullptr, tsfnStatus, nullptr, nullptr, nullptr, napi_default, nullptr},
  };
  napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties);
  return exports;
}
