/*
 * Runs posted tasks on a fixed set of detached worker threads. Post counts the task in the
 * activity and maps its key to a worker, the next in turn on first use: with three workers, keys
 * a, b, c, d get 0, 1, 2, 0. It then appends the task to that worker's deque under the one shared
 * mutex and wakes the worker. Each worker's Run loop pops the front and runs it through RunTask
 * outside the lock.
 */
#include "lanes.h"

#include <string_view>

namespace connectivity_sim {
namespace {

// Set by each worker as Run begins; OnLaneThread reads it.
thread_local bool tOnLaneThread = false;

}  // namespace

Lanes::Lanes(Activity& activity, size_t threads) : activity_(activity) {
  for (size_t i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
  // Never joined: the service lives until the process ends.
  for (auto& w : workers_) {
    w->thread = std::thread([this, worker = w.get()] { Run(*worker); });
    w->thread.detach();
  }
}

void Lanes::Post(std::string_view key, Task task) {
  activity_.Enter();
  Worker* w = nullptr;
  {
    std::lock_guard lock(mu_);
    const auto [it, added] = threadOf_.try_emplace(std::string(key), nextThread_);
    if (added) nextThread_ = (nextThread_ + 1) % workers_.size();
    w = workers_[it->second].get();
    w->queue.push_back(std::move(task));
  }
  w->wake.notify_one();
}

bool Lanes::OnLaneThread() { return tOnLaneThread; }

void Lanes::Run(Worker& worker) {
  tOnLaneThread = true;
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mu_);
      worker.wake.wait(lock, [&] { return !worker.queue.empty(); });
      task = std::move(worker.queue.front());
      worker.queue.pop_front();
    }
    RunTask(activity_, task, "notification task");
  }
}

}  // namespace connectivity_sim
