// What the service's source files share of its flows: the flows' names and the state of the
// feature runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service.h"

namespace connectivity_sim {

inline constexpr std::string_view kDiscoveryFlow = "discovery";
inline constexpr std::string_view kVisibilityFlow = "visibility";
inline constexpr std::string_view kAutoPairFlow = "autopair";
inline constexpr std::string_view kErrorFlow = "error";

inline std::string AccessoryFlow(const std::string& identity) { return "accessory:" + identity; }

// What every feature run has: the timers that end it (or deliver its later steps), guarded
// by Service::mu_.
struct Service::Run {
  std::vector<uint64_t> timers;
};

// A discovery or autopair run. The discovery listener is held by the run until its STOPPED
// notification has been delivered (or the run is dropped).
struct Service::SearchRun : Run {
  explicit SearchRun(ListenerReferences& r) : refs(r) {}
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;
  ~SearchRun() {
    if (listener != nullptr) refs.Give(listener);
  }

  ListenerReferences& refs;
  SearchSettings settings;
  void* listener = nullptr;  // guarded by Service::mu_
  bool ended = false;        // STOPPED delivered; guarded by Service::mu_
};

struct Service::VisibilityRun : Run {
  VisibilitySettings settings;
};

}  // namespace connectivity_sim
