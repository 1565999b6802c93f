// The door between the service's notifications and one client. A listener method enters
// before it touches the client and leaves when it returns; the client opens the door when
// it is initialised, and closes it, waiting for the notifications inside, when it is
// deinitialised or destroyed. The listeners share the door with their client, so a
// listener that outlives the client finds it shut and touches nothing. A run's final state
// may also enter while the door is closed but not shut (the client lives, deinitialised),
// to count the run off.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace com::tarsil::quor::client::quban {

class NotificationGate {
 public:
  // Held by one notification while it is inside the client; empty when it was refused.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept = default;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

    explicit operator bool() const { return gate_ != nullptr; }
    // Admitted while the door was closed: only the client's run counts may be touched.
    bool whileClosed() const { return whileClosed_; }

   private:
    friend class NotificationGate;
    Ticket(std::shared_ptr<NotificationGate> gate, bool whileClosed);
    void leave();

    std::shared_ptr<NotificationGate> gate_;
    bool whileClosed_ = false;
  };

  // Who enter() admits.
  enum class Admit {
    kOpen,        // while the door is open
    kUntilShut,   // also while it is closed, until shutDown
  };

  // Marks the calling thread, for its lifetime, as one that delivers a notification of an
  // admitted ticket (a client's event thread): close() from that thread does not wait for
  // the ticket it serves.
  class Delivering {
   public:
    explicit Delivering(const NotificationGate& gate);
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;
    ~Delivering();

   private:
    const NotificationGate& gate_;
  };

  NotificationGate() = default;
  NotificationGate(const NotificationGate&) = delete;
  NotificationGate& operator=(const NotificationGate&) = delete;

  // A ticket when `admit` lets the caller in; an empty one otherwise.
  static Ticket enter(const std::shared_ptr<NotificationGate>& gate, Admit admit = Admit::kOpen);

  // Lets notifications in (not after shutDown).
  void open();
  // Refuses new notifications (but those admitted until shutDown) and waits until those
  // inside have left, except the ones the calling thread itself carries or delivers (waiting
  // for them could never end).
  void close();
  // Closes for good, also to tickets admitted until shutDown, and waits as close() does.
  void shutDown();

 private:
  // Tickets and deliveries of this gate on the calling thread.
  size_t heldByThisThread() const;

  std::mutex mutex_;
  std::condition_variable left_;
  size_t inside_ = 0;
  bool open_ = false;
  bool shutDown_ = false;
};

}  // namespace com::tarsil::quor::client::quban
