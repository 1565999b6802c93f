#include "turbomodule/VantorTurboModule.h"

#include <sstream>
#include <thread>
#include <vector>

#include "turbomodule/Logging.h"
#include "turbomodule/private/FailureReport.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

// For boundaries whose callers cannot take an exception: the line is lost if logging fails.
void logNoThrow(int level, const std::string& text) noexcept {
  try {
    logMessage(level, text);
  } catch (...) {
  }
}

std::string threadIdText() {
  std::ostringstream text;
  text << std::this_thread::get_id();
  return text.str();
}

}  // namespace

VantorTurboModule::VantorTurboModule(std::string name) : name(std::move(name)) {}

VantorTurboModule::~VantorTurboModule() = default;

void VantorTurboModule::registerMethods(MethodRegistrar&) {}

void VantorTurboModule::setEnv(napi_env env) {
  if (env == nullptr) abortOnCheck(VANTOR_FAILURE_SITE, "Unable to set env since argument is nullptr", "env != nullptr");
  this->env = env;
}

void logMethodCountMismatch(const std::string& name) {
  logMessage(3, "The 'MethodArgumentCount' passed to 'addMethod' for '" + name + "' does not match its signature.");
}

napi_value registerModule(napi_env env, napi_value exports, VantorTurboModule* (*create)()) {
  try {
    VantorTurboModule* module = create();
    module->setEnv(env);
    // From here the environment owns the module, also when a later step fails.
    napi_set_instance_data(env, module, &finalizeInstanceData, nullptr);
    MethodRegistrar registrar{module, &module->methods};
    module->registerMethods(registrar);

    std::vector<napi_property_descriptor> descriptors;
    descriptors.reserve(module->methods.size());
    for (const auto& [methodName, container] : module->methods) {
      descriptors.push_back(napi_property_descriptor{methodName.c_str(), nullptr, &methodCallback, nullptr, nullptr,
                                                     nullptr, napi_default, container.get()});
    }
    const napi_status status = napi_define_properties(env, exports, descriptors.size(), descriptors.data());
    // Refused once the environment is stopping (a worker terminated while it loads the
    // module): reported, and the load fails.
    if (status != napi_ok) {
      throwOnStatus(VANTOR_FAILURE_SITE, env, status, "Unable to define properties in registerVantorTurboModule");
    }
    logMessage(1, "Registered " + module->name);
    logMessage(1, "JS Thread Id: " + threadIdText());
    return exports;
  } catch (const std::exception& e) {
    logNoThrow(3, std::string("[registerVantorTurboModule] Unable to register the module: ") + e.what());
    throwJsError(env, e.what());
  } catch (...) {
    logNoThrow(3, "[registerVantorTurboModule] Unable to register the module: unknown exception");
    throwJsError(env, "Unable to register the module");
  }
  return nullptr;
}

napi_value methodCallback(napi_env env, napi_callback_info info) {
  void* data = nullptr;
  size_t argc = 0;
  const napi_status status = napi_get_cb_info(env, info, &argc, nullptr, nullptr, &data);
  if (status != napi_ok) abortOnStatus(VANTOR_FAILURE_SITE, env, status, "[methodCallback] Unable to get method callback info");
  try {
    return static_cast<MethodContainerInterface*>(data)->invoke(env, info);
  } catch (...) {
    // The container handles what a call can raise; this keeps anything else inside.
    logNoThrow(3, "Turbo Module native method threw an exception. Throwing JS error.");
    try {
      throwJsError(env, "Turbo Module native method failed.");
    } catch (...) {
    }
  }
  return nullptr;
}

void finalizeInstanceData(napi_env, void* data, void*) { delete static_cast<VantorTurboModule*>(data); }

void enterModule(napi_module* record) noexcept {
  // Node-API is a weak import: absent when the library is loaded by a program without it.
  if (napi_module_register == nullptr) {
    logNoThrow(3, std::string("[rozaZezuVantorTurboModulesV1] Node-API is not available; ") + record->nm_modname +
                      " is not registered.");
    return;
  }
  napi_module_register(record);
  logNoThrow(1, std::string("RozaZezu entry function called for ") + record->nm_modname);
}

}  // namespace com::tarsil::vantor::turbomodule
