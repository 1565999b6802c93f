/*
 * Keeps the service's listener registrations and counts the references it holds on listeners. Add
 * takes a reference before it stores the entry. Remove and Clear give the reference back only
 * after the entry has left the map and mu_ is released. Collect takes one more reference for each
 * listener it returns, and the caller gives that back after the call. mu_ guards entries_ and
 * nextId_; the reference count is a separate atomic.
 */
#include "registry.h"

#include <utility>

#include "ozmi/abi/abi_call.h"

namespace connectivity_sim {

namespace abi = ozmi::abi;

void ListenerReferences::Take(void* listener) {
  abi::SlotOf<abi::slot::AddRef>(listener, abi::slots::kAddRef)(listener);
  held_.fetch_add(1, std::memory_order_relaxed);
}

void ListenerReferences::Give(void* listener) {
  held_.fetch_sub(1, std::memory_order_relaxed);
  abi::SlotOf<abi::slot::Release>(listener, abi::slots::kRelease)(listener);
}

uint64_t Registry::Add(ListenerKind kind, void* listener, std::string scope, uint64_t owner) {
  // The reference is taken before mu_ is locked.
  refs_.Take(listener);
  std::lock_guard lock(mu_);
  // Ids start at 1 and only grow, so an id is never reused; Remove or Active on an old id just
  // reports it gone.
  const uint64_t id = nextId_++;
  entries_.emplace(id, Entry{kind, listener, std::move(scope), owner});
  return id;
}

bool Registry::Remove(uint64_t id) {
  void* listener = nullptr;
  {
    std::lock_guard lock(mu_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    listener = it->second.listener;
    entries_.erase(it);
  }
  // The release slot runs after mu_ is given back.
  refs_.Give(listener);
  return true;
}

std::vector<Registry::Target> Registry::Collect(ListenerKind kind, std::string_view scope, uint64_t owner) {
  std::vector<Target> targets;
  std::lock_guard lock(mu_);
  for (const auto& [id, e] : entries_) {
    // With owner 0, every entry of the kind and scope matches; with owner 7, only entries added
    // with owner 7. The map is ordered by id, which is registration order.
    if (e.kind != kind || e.scope != scope || (owner != 0 && e.owner != owner)) continue;
    // The one listener slot called under a lock: addRef, which cannot call back. Taken here
    // so that a concurrent Remove cannot give back the last reference first.
    refs_.Take(e.listener);
    targets.push_back({id, e.listener});
  }
  return targets;
}

bool Registry::Active(uint64_t id) {
  std::lock_guard lock(mu_);
  return entries_.count(id) != 0;
}

void Registry::Clear() {
  std::map<uint64_t, Entry> old;
  {
    std::lock_guard lock(mu_);
    old.swap(entries_);
  }
  // Every reference is given back outside mu_, once the map is already empty.
  for (auto& [id, e] : old) refs_.Give(e.listener);
}

size_t Registry::Size() {
  std::lock_guard lock(mu_);
  return entries_.size();
}

}  // namespace connectivity_sim
