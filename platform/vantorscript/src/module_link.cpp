// Runs while Node.js opens this object: opens the libraries listed in the environment
// variable VANTORSCRIPT_PRELOAD (paths separated by ':', as a device has its platform
// components in place before an application starts: the stand-in connectivity service
// registers itself with the framework when it is loaded), then the module library named by
// VANTORSCRIPT_MODULE (default: the product, found through the library search path), and
// calls the module's entry. The libraries stay loaded for the life of the process.
// Problems are written to stderr; Node.js then fails the load with "Module did not
// self-register".
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char kDefaultModule[] = "libQuorClientTurboModule.so";
constexpr const char kEntry[] = "rozaZezuVantorTurboModulesV1";

void preload() {
  const char* list = std::getenv("VANTORSCRIPT_PRELOAD");
  if (list == nullptr) return;
  const std::string paths(list);
  for (size_t start = 0; start <= paths.size();) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    const std::string path = paths.substr(start, end - start);
    if (!path.empty() && dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "vantorscript host: cannot preload %s: %s\n", path.c_str(), dlerror());
    }
    start = end + 1;
  }
}

void linkModule() {
  preload();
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
