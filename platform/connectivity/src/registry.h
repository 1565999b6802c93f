// Listener registrations. Each holds one reference on its listener, taken when it is added
// and given back when it is removed. Delivering a notification takes one more reference
// per listener for the call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace connectivity_sim {

enum class ListenerKind {
  kError,
  kVisibility,
  kAutoPair,
  kAssociationState,
  kConnectionState,
  kAccessoryInformation,
  kBluetoothPairing,
  kRemoteDfu,  // scope: the accessory's identity
  kCapabilityState,
  kCapabilitySupported,
  kConnectedList,
};

// References the service holds on listener objects, counted.
class ListenerReferences {
 public:
  void Take(void* listener);
  void Give(void* listener);
  size_t Held() const { return held_.load(std::memory_order_relaxed); }

 private:
  std::atomic<size_t> held_{0};
};

class Registry {
 public:
  explicit Registry(ListenerReferences& refs) : refs_(refs) {}

  struct Target {
    uint64_t id;
    void* listener;
  };

  // The caller lends `listener` for the call; the registration takes its own reference.
  // owner: the object it was registered through (0: none).
  uint64_t Add(ListenerKind kind, void* listener, std::string scope, uint64_t owner = 0);
  // Gives the registration's reference back; false when it was not registered (any more).
  bool Remove(uint64_t id);
  // The registered listeners of a kind and scope (empty for the kinds without one) and, unless
  // owner is 0, registered through owner, in registration order, each with a new reference
  // that the caller gives back after the call.
  std::vector<Target> Collect(ListenerKind kind, std::string_view scope, uint64_t owner = 0);
  bool Active(uint64_t id);
  // Removes every registration.
  void Clear();
  size_t Size();

 private:
  struct Entry {
    ListenerKind kind;
    void* listener;
    std::string scope;
    uint64_t owner;
  };

  ListenerReferences& refs_;
  std::mutex mu_;
  uint64_t nextId_ = 1;
  std::map<uint64_t, Entry> entries_;
};

}  // namespace connectivity_sim
