// The steps of one flow (a feature run, or everything about one accessory), run one after
// another: each step on the notifier thread of its lane, the next posted only when the one
// before has returned. So a flow keeps its order across lanes, and everything posted to one
// lane keeps the order of posting.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lanes.h"

namespace connectivity_sim {

class Sequence : public std::enable_shared_from_this<Sequence> {
 public:
  using Step = std::function<void()>;

  explicit Sequence(Lanes& lanes) : lanes_(lanes) {}

  // Runs step after the steps added before it, on the thread of `lane`.
  void Add(std::string lane, Step step);

  // Runs the steps not yet handed to a lane, then step, on the calling thread, now. A step
  // already handed to a lane still runs there.
  void RunNow(Step step);

 private:
  struct Entry {
    std::string lane;
    Step step;
  };

  void PostNextLocked();

  Lanes& lanes_;
  std::mutex mu_;
  std::deque<Entry> queue_;
  bool posted_ = false;  // a step is with a lane
};

}  // namespace connectivity_sim
