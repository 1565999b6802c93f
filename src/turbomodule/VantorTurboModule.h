// The base of every native module and its registration with Node-API.
//
// The runtime calls the library's exported entry (RozaZezuInit.h), which registers a
// Node-API module record. For each environment that loads the library, Node-API then calls
// registerVantorTurboModule<Module> on that environment's JavaScript thread: it creates the
// module object, makes it the environment's instance data (deleted when the environment
// goes), lets it declare its methods and defines one property per method on `exports`,
// each served by methodCallback and the method's container.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "turbomodule/private/MethodContainer.h"
#include "turbomodule/private/NodeApi.h"

namespace com::tarsil::vantor::turbomodule {

using MethodMap = std::unordered_map<std::string, std::shared_ptr<MethodContainerInterface>>;

class VantorTurboModule;

// Handed to VantorTurboModule::registerMethods during registration.
struct MethodRegistrar {
  VantorTurboModule* instance;
  MethodMap* methods;

  // Makes the container that calls `method` on the module and enters it under `name`,
  // replacing a container registered before under that name. A declared count that differs
  // from the member function's parameter count is logged and kept.
  template <class Spec, class Ret, class... Args>
  void addMethod(const std::string& name, const MethodArgumentCount& argCount, Ret (Spec::*method)(Args...));
};

class VantorTurboModule {
 public:
  explicit VantorTurboModule(std::string name);
  virtual ~VantorTurboModule();
  VantorTurboModule(const VantorTurboModule&) = delete;
  VantorTurboModule& operator=(const VantorTurboModule&) = delete;

  // Declares the module's methods; the base declares none.
  virtual void registerMethods(MethodRegistrar& registrar);

  // A null environment ends the process.
  void setEnv(napi_env env);

  const std::string& getName() const { return name; }
  napi_env getEnv() const { return env; }

 private:
  friend napi_value registerModule(napi_env env, napi_value exports, VantorTurboModule* (*create)());

  std::string name;
  napi_env env = nullptr;
  MethodMap methods;
};

void logMethodCountMismatch(const std::string& name);

template <class Spec, class Ret, class... Args>
void MethodRegistrar::addMethod(const std::string& name, const MethodArgumentCount& argCount,
                                Ret (Spec::*method)(Args...)) {
  if (argCount != sizeof...(Args)) logMethodCountMismatch(name);
  std::shared_ptr<MethodContainerInterface> container = std::make_shared<MethodContainer<Spec, Ret, Args...>>(
      static_cast<Spec*>(instance), name, argCount, std::function<Ret(Spec&, Args...)>(method));
  (*methods)[name] = std::move(container);
}

// Registration of a module object made by `create`; JavaScript thread. A failure throws a
// JavaScript Error for the loading code and returns null.
napi_value registerModule(napi_env env, napi_value exports, VantorTurboModule* (*create)());

// The registration function of the module record for Module.
template <class Module>
napi_value registerVantorTurboModule(napi_env env, napi_value exports) {
  return registerModule(env, exports, []() -> VantorTurboModule* { return new Module(); });
}

// The Node-API callback of every method property.
napi_value methodCallback(napi_env env, napi_callback_info info);

// Deletes the environment's module object.
void finalizeInstanceData(napi_env env, void* data, void* hint);

// The exported entry's work: registers the record and logs the entry line. Never throws.
void enterModule(napi_module* record) noexcept;

}  // namespace com::tarsil::vantor::turbomodule
