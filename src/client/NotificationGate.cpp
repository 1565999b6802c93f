/*
 * Counts the notifications inside a client under one mutex, and keeps a per-thread list of the
 * gates whose tickets or deliveries that thread holds. enter() admits or refuses a notification
 * and hands back a Ticket, which adds the gate to the list; leave() takes it off again, counts it
 * out of inside_ and wakes close(). Delivering marks a thread on the list without counting it.
 * close() counts the caller's own entries and waits until inside_ falls to that number.
 */
#include "client/NotificationGate.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace com::tarsil::quor::client::quban {

namespace {

// The gates whose tickets or deliveries the calling thread holds, once per hold.
thread_local std::vector<const NotificationGate*> tHeld;

// Searches from the back, so the latest hold is erased first and nested holds of one gate unwind
// one at a time; std::next(found).base() is the forward iterator of that same element. A gate not
// on the list is ignored.
void forget(const NotificationGate* gate) {
  const auto found = std::find(tHeld.rbegin(), tHeld.rend(), gate);
  if (found != tHeld.rend()) tHeld.erase(std::next(found).base());
}

}  // namespace

NotificationGate::Ticket::Ticket(std::shared_ptr<NotificationGate> gate, bool whileClosed)
    : gate_(std::move(gate)), whileClosed_(whileClosed) {
  tHeld.push_back(gate_.get());
}

NotificationGate::Ticket& NotificationGate::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // The gate this ticket held is left before the other's is taken, so the old hold is counted
    // off; the moved-from ticket keeps a null gate and leaves nothing.
    leave();
    gate_ = std::move(other.gate_);
    whileClosed_ = other.whileClosed_;
  }
  return *this;
}

NotificationGate::Ticket::~Ticket() { leave(); }

void NotificationGate::Ticket::leave() {
  if (!gate_) return;
  forget(gate_.get());
  // Moving the pointer out makes a second leave() do nothing, and keeps the gate alive while its
  // mutex is locked even when this was its last reference.
  const std::shared_ptr<NotificationGate> gate = std::move(gate_);
  std::lock_guard<std::mutex> lock(gate->mutex_);
  --gate->inside_;
  gate->left_.notify_all();
}

NotificationGate::Delivering::Delivering(const NotificationGate& gate) : gate_(gate) {
  tHeld.push_back(&gate_);
}

NotificationGate::Delivering::~Delivering() { forget(&gate_); }

NotificationGate::Ticket NotificationGate::enter(const std::shared_ptr<NotificationGate>& gate, Admit admit) {
  bool whileClosed = false;
  {
    std::lock_guard<std::mutex> lock(gate->mutex_);
    if (!gate->open_) {
      // Example: a client that is deinitialised (closed, not shut) admits a kUntilShut entry with
      // whileClosed true, and refuses a kOpen one.
      if (admit != Admit::kUntilShut || gate->shutDown_) return Ticket();
      whileClosed = true;
    }
    ++gate->inside_;
  }
  return Ticket(gate, whileClosed);
}

void NotificationGate::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shutDown_) open_ = true;
}

size_t NotificationGate::heldByThisThread() const {
  return static_cast<size_t>(std::count(tHeld.begin(), tHeld.end(), this));
}

void NotificationGate::close() {
  // tHeld is thread_local, so it is read without the lock. Example: this thread holds one ticket
  // and inside_ is 2; close() returns once the other ticket leaves and inside_ is 1.
  const size_t own = heldByThisThread();
  std::unique_lock<std::mutex> lock(mutex_);
  open_ = false;
  left_.wait(lock, [&] { return inside_ <= own; });
}

void NotificationGate::shutDown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before close(), so from here kUntilShut is refused too and open() can no longer reopen
    // the gate.
    shutDown_ = true;
  }
  close();
}

}  // namespace com::tarsil::quor::client::quban
