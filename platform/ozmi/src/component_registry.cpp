/*
 * Keeps a process-wide map from path to component object, holding one reference for each entry.
 * Lookups add the caller's reference while the mutex is held. Every reference the registry gives
 * up is released only after the mutex is released, so Release callbacks run outside it.
 */
#include "component_registry.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ozmi/abi/abi_call.h"
#include "ozmi_stub/control.h"

namespace ozmi_stand_in {
namespace {

namespace slot = ozmi::abi::slot;
namespace slots = ozmi::abi::slots;

// Guarded by its own mutex: add-references of components run under it, so that an
// unregistration cannot drop the last reference between lookup and add-reference.
struct Components {
  std::mutex mu;
  std::map<std::string, void*, std::less<>> byPath;
};

Components& GetComponents() {
  // The registry is heap-allocated and never deleted, so it remains usable while static objects
  // are being destroyed.
  static Components* const components = new Components;
  return *components;
}

void ReleaseObject(void* object) {
  // A null object is accepted, because RegisterComponent passes null when the path had no earlier
  // entry.
  if (object != nullptr) ozmi::abi::SlotOf<slot::Release>(object, slots::kRelease)(object);
}

}  // namespace

void* AcquireComponent(std::string_view path) {
  Components& c = GetComponents();
  std::lock_guard lock(c.mu);
  const auto it = c.byPath.find(path);
  if (it == c.byPath.end()) return nullptr;
  ozmi::abi::SlotOf<slot::AddRef>(it->second, slots::kAddRef)(it->second);
  return it->second;
}

void ClearComponents() {
  std::map<std::string, void*, std::less<>> old;
  {
    Components& c = GetComponents();
    std::lock_guard lock(c.mu);
    // The swap empties the registry under the lock; the old entries are released afterwards.
    old.swap(c.byPath);
  }
  for (auto& [path, object] : old) ReleaseObject(object);
}

}  // namespace ozmi_stand_in

namespace ozmi_stub {

void RegisterComponent(std::string path, void* object) {
  if (object == nullptr) {
    UnregisterComponent(path);
    return;
  }
  // The new reference is taken before the old one is released. Registering the same object again
  // at the same path therefore leaves its count unchanged.
  ozmi::abi::SlotOf<ozmi::abi::slot::AddRef>(object, ozmi::abi::slots::kAddRef)(object);
  void* old = nullptr;
  {
    ozmi_stand_in::Components& c = ozmi_stand_in::GetComponents();
    std::lock_guard lock(c.mu);
    // For a new path, operator[] inserts a null entry, so old stays null.
    void*& entry = c.byPath[std::move(path)];
    old = entry;
    entry = object;
  }
  ozmi_stand_in::ReleaseObject(old);
}

// Returns false and releases nothing when the path is not registered.
bool UnregisterComponent(std::string_view path) {
  void* old = nullptr;
  {
    ozmi_stand_in::Components& c = ozmi_stand_in::GetComponents();
    std::lock_guard lock(c.mu);
    const auto it = c.byPath.find(path);
    if (it == c.byPath.end()) return false;
    old = it->second;
    c.byPath.erase(it);
  }
  ozmi_stand_in::ReleaseObject(old);
  return true;
}

}  // namespace ozmi_stub
