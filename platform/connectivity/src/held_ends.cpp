// Run ends held back by the test control, so that a run's final notification can be made to
// arrive after a later start.
#include <utility>

#include "service.h"

namespace connectivity_sim {

void Service::QueueRunEnd(std::string_view flow, Step step, bool now) {
  {
    std::lock_guard lock(mu_);
    if (holdRunEnds_) {
      heldEnds_.push_back({std::string(flow), std::move(step)});
      return;
    }
  }
  QueueFeatureStep(flow, std::move(step), now);
}

std::vector<Service::HeldEnd> Service::TakeHeldEnds() {
  std::lock_guard lock(mu_);
  holdRunEnds_ = false;
  return std::exchange(heldEnds_, {});
}

void Service::HoldRunEnds(bool on) {
  // Turning the hold on keeps what was held already.
  if (on) {
    std::lock_guard lock(mu_);
    holdRunEnds_ = true;
    return;
  }
  for (HeldEnd& end : TakeHeldEnds()) QueueFeatureStep(end.flow, std::move(end.step), false);
}

}  // namespace connectivity_sim
