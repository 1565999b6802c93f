// The notifier threads. A task posted under a key runs on the thread that key maps to, after
// every task posted earlier under a key of that thread: tasks of one key keep their order,
// tasks of different keys may run at the same time on different threads. A key is given the
// next thread in turn when it is first posted and keeps it, so that keys posted one after
// another spread over all the threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <thread>
#include <vector>

#include "activity.h"

namespace connectivity_sim {

class Lanes {
 public:
  using Task = std::function<void()>;

  Lanes(Activity& activity, size_t threads);
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

  // Counted in the activity until the task has returned.
  void Post(std::string_view key, Task task);

  // Whether the calling thread is one of the notifier threads.
  static bool OnLaneThread();

 private:
  struct Worker {
    std::deque<Task> queue;
    std::condition_variable wake;
    std::thread thread;
  };

  void Run(Worker& worker);

  Activity& activity_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::unordered_map<std::string, size_t> threadOf_;  // key: index into workers_
  size_t nextThread_ = 0;
};

}  // namespace connectivity_sim
