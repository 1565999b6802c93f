// The object behind one JavaScript method of a native module: fetches the call's
// arguments, checks their number and JavaScript types, converts them, calls the module's
// member function and converts its result. JavaScript thread only.
//
// A call that fails before the member function runs (too few arguments, a wrong type, a
// value that cannot be converted) writes its failure report and throws a JavaScript Error
// with the report's text. A std::exception of the member function, of the result's
// conversion or of a promise body becomes a JavaScript Error with its what() text.
#pragma once

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "turbomodule/Callback.h"
#include "turbomodule/JSValue.h"
#include "turbomodule/NapiConversions.h"
#include "turbomodule/NativeToJSTypeMap.h"
#include "turbomodule/Promise.h"
#include "turbomodule/private/FailureReport.h"
#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

// The declared number of JavaScript arguments of a method.
using MethodArgumentCount = size_t;

class MethodContainerInterface {
 public:
  MethodContainerInterface(const std::string& name, const MethodArgumentCount& argCount)
      : name(name), argCount(argCount) {}
  virtual ~MethodContainerInterface() = default;
  virtual napi_value invoke(napi_env env, napi_callback_info info) = 0;

  std::string name;
  size_t argCount;
};

// Throws a JavaScript Error with `message` unless an exception is already pending, which
// then stays (logged at debug level).
void throwJsError(napi_env env, const std::string& message);
// The error line and the JavaScript Error for an exception that left a native method.
void translateNativeException(napi_env env, const char* what);

template <class Spec, class Ret, class... Args>
class MethodContainer final : public MethodContainerInterface {
  static_assert((!std::is_reference_v<Args> && ...), "module method parameters are taken by value");
  static_assert(std::is_same_v<Ret, int> || std::is_same_v<Ret, Promise>, "module methods return int or Promise");

  static constexpr size_t kNativeArgCount = sizeof...(Args);
  using AllNativeParamIndexSequences = std::index_sequence_for<Args...>;
  using Method = std::function<Ret(Spec&, Args...)>;

 public:
  MethodContainer(Spec* instance, const std::string& name, const MethodArgumentCount& argCount, const Method& method)
      : MethodContainerInterface(name, argCount), instance(instance), method(method), paramsTuple_() {}

  napi_value invoke(napi_env env, napi_callback_info info) override {
    // Sized by the signature, whatever count was declared: the check and the conversions
    // read exactly these handles; slots beyond the arguments given hold undefined.
    std::array<napi_value, kNativeArgCount == 0 ? 1 : kNativeArgCount> args{};
    size_t argc = kNativeArgCount;
    const napi_status status = napi_get_cb_info(env, info, &argc, args.data(), nullptr, nullptr);
    if (status != napi_ok) abortOnStatus(VANTOR_FAILURE_SITE, env, status, "unable to retrieve callback info for method");
    try {
      checkProvidedArgCount(argc);
      if (!areParamsTypeCompatible(env, args.data(), paramsTuple_, AllNativeParamIndexSequences{})) {
        throwOnCheck(VANTOR_FAILURE_SITE, "unable to invoke a method which accepts types: " + nativeTypeList(),
                     "areParamsTypeCompatible(env, args, paramsTuple_, AllNativeParamIndexSequences{})");
      }
      convertParams(env, args.data(), argc, paramsTuple_, AllNativeParamIndexSequences{});
    } catch (const NapiFailure& failure) {
      throwJsError(env, failure.what());
      return nullptr;
    } catch (const std::exception& e) {
      translateNativeException(env, e.what());
      return nullptr;
    }
    return callNativeAndConvert(env, instance, method, paramsTuple_);
  }

 private:
  void checkProvidedArgCount(size_t providedArgCount) {
    const size_t requiredNativeArgCount = kNativeArgCount;
    if (providedArgCount >= requiredNativeArgCount) return;
    throwOnCheck(VANTOR_FAILURE_SITE,
                 "Native method requests " + std::to_string(requiredNativeArgCount) + " args (" +
                     std::to_string(kNativeArgCount) + " total, 0 runtime), but received only " +
                     std::to_string(providedArgCount) + " JavaScript args",
                 "providedArgCount >= requiredNativeArgCount");
  }

  template <size_t... I>
  bool areParamsTypeCompatible([[maybe_unused]] napi_env env, [[maybe_unused]] const napi_value* args,
                               std::tuple<Args...>&, std::index_sequence<I...>) {
    return (isNapiValueOfNativeType(env, typeid(std::tuple_element_t<I, std::tuple<Args...>>), args[I]) && ...);
  }

  // Left to right; the converted values replace the tuple's.
  template <size_t... I>
  void convertParams([[maybe_unused]] napi_env env, [[maybe_unused]] const napi_value* args,
                     [[maybe_unused]] size_t argc, std::tuple<Args...>& paramsTuple, std::index_sequence<I...>) {
    paramsTuple = std::tuple<Args...>{convertFromNapiValue<Args>(args, I, argc, env)...};
  }

  napi_value callNativeAndConvert(napi_env env, Spec* instance, Method& method, std::tuple<Args...>& paramsTuple) {
    napi_value result = nullptr;
    try {
      // The arguments are moved out of the tuple; they are gone before the result is converted.
      std::optional<Ret> r;
      r.emplace(std::apply([&](Args&... params) { return method(*instance, std::move(params)...); }, paramsTuple));
      bool pending = false;
      if (napi_is_exception_pending(env, &pending) == napi_ok && !pending) {
        result = convertToNapiValue(env, std::move(*r));
      }
    } catch (const std::exception& e) {
      translateNativeException(env, e.what());
      result = nullptr;
    } catch (...) {
      translateNativeException(env, "Turbo Module native method threw an exception of unknown type.");
      result = nullptr;
    }
    return result;
  }

  template <class T>
  static std::string nativeTypeName() {
    const char* raw = typeid(T).name();
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, nullptr);
    if (demangled == nullptr) return raw;
    std::string name(demangled);
    std::free(demangled);
    return name;
  }

  static std::string nativeTypeList() {
    std::string list;
    ((list += (list.empty() ? "" : ", ") + nativeTypeName<Args>()), ...);
    return list;
  }

  Spec* instance;
  Method method;
  std::tuple<Args...> paramsTuple_;
};

}  // namespace com::tarsil::vantor::turbomodule
