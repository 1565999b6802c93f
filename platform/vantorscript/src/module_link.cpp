// Runs while Node.js opens this object: opens the module library named by the environment
// variable VANTORSCRIPT_MODULE (default: the product, found through the library search
// path) and calls its entry. The library stays loaded for the life of the process.
// Problems are written to stderr; Node.js then fails the load with "Module did not
// self-register".
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char kDefaultModule[] = "libQuorClientTurboModule.so";
constexpr const char kEntry[] = "rozaZezuVantorTurboModulesV1";

void linkModule() {
  const char* path = std::getenv("VANTORSCRIPT_MODULE");
  if (path == nullptr || *path == '\0') path = kDefaultModule;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "vantorscript host: cannot open %s: %s\n", path, dlerror());
    return;
  }
  auto* entry = reinterpret_cast<void (*)()>(dlsym(library, kEntry));
  if (entry == nullptr) {
    std::fprintf(stderr, "vantorscript host: %s has no %s\n", path, kEntry);
    return;
  }
  entry();
}

struct ModuleLink {
  ModuleLink() { linkModule(); }
};

const ModuleLink gModuleLink;

}  // namespace
