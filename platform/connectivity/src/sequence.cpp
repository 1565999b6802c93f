#include "sequence.h"

#include <utility>

namespace connectivity_sim {

void Sequence::Add(std::string lane, Step step) {
  std::lock_guard lock(mu_);
  queue_.push_back({std::move(lane), std::move(step)});
  PostNextLocked();
}

void Sequence::RunNow(Step step) {
  std::deque<Entry> now;
  {
    std::lock_guard lock(mu_);
    now.swap(queue_);
  }
  for (Entry& e : now) e.step();
  step();
}

void Sequence::PostNextLocked() {
  if (posted_ || queue_.empty()) return;
  posted_ = true;
  Entry next = std::move(queue_.front());
  queue_.pop_front();
  // The next step is posted before this task returns, so the activity never drops to zero
  // between two steps.
  lanes_.Post(next.lane, [self = shared_from_this(), step = std::move(next.step)] {
    struct PostNext {
      Sequence& s;
      ~PostNext() {
        std::lock_guard lock(s.mu_);
        s.posted_ = false;
        s.PostNextLocked();
      }
    } postNext{*self};
    step();
  });
}

}  // namespace connectivity_sim
