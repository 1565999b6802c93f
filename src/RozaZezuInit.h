// The library's exported entry point. A library holds exactly one entry unit, a source
// file that says
//
//   ROZA_ZEZU_INIT(SomeModule, "SomeModule")
//
// for its module class (derived from VantorTurboModule, default-constructible) and the
// module's JavaScript name. The runtime calls rozaZezuVantorTurboModulesV1 when it links
// the library's modules; Node-API then calls the registration for each environment.
#pragma once

#include "turbomodule/VantorTurboModule.h"

#define ROZA_ZEZU_INIT(ModuleClass, moduleName)                                                         \
  namespace {                                                                                           \
  napi_module gRozaZezuModule = {                                                                       \
      1, 0, __FILE__, &::com::tarsil::vantor::turbomodule::registerVantorTurboModule<ModuleClass>,      \
      moduleName, nullptr, {nullptr, nullptr, nullptr, nullptr}};                                       \
  }                                                                                                     \
  extern "C" __attribute__((visibility("default"))) void rozaZezuVantorTurboModulesV1() {               \
    ::com::tarsil::vantor::turbomodule::enterModule(&gRozaZezuModule);                                  \
  }
