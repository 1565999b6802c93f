// The delegate part of every listener object of the client, and the client's own delegate:
// the pointer to the client that notifications are handed to, the features' seven release
// routines, and the client's notification gate. A listener's part is a copy of the client's
// delegate, taken by assignment when its feature sets it up.
//
// Every part is read on the service's threads and written on the JavaScript thread, so
// its contents are reached only through get/set and assignment, under the part's own lock.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "client/AccessoryControlClientCallback.h"
#include "client/NotificationGate.h"
#include "client/TaggedLogger.h"
#include "connectivity_controller/interfaces.h"

namespace com::tarsil::quor::client::quban {

// Called by a release routine once it has released its feature's resources: at once, when
// the routine was put off until a running call returns, or never, when they are still in use.
using Released = std::function<void()>;

class QuorClientConnDelegateListener {
 public:
  struct Fields {
    ClientSideCallback* client = nullptr;
    std::function<void(Released)> discoveryRelease;
    std::function<void(Released)> visibilityRelease;
    std::function<void(Released)> autopairRelease;
    // With the accessory whose pairing completed.
    std::function<void(Released, ozmi::BasePtr<cc::IAccessory>)> pairingRelease;
    std::function<void()> connectionRelease;
    // With the accessory whose update ended.
    std::function<void(Released, ozmi::BasePtr<cc::IAccessory>)> remoteDfuRelease;
    // Returns the number of accessories still associated.
    std::function<unsigned long()> associationRelease;
  };

  QuorClientConnDelegateListener() = default;
  QuorClientConnDelegateListener(const QuorClientConnDelegateListener&) = delete;
  // Copies the client pointer, the seven routines and the gate.
  QuorClientConnDelegateListener& operator=(const QuorClientConnDelegateListener& other);
  // Empties the routines and forgets the client.
  virtual ~QuorClientConnDelegateListener();

  template <class T>
  T get(T Fields::*field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fields_.*field;
  }
  template <class T>
  void set(T Fields::*field, T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    fields_.*field = std::move(value);
  }

  // The client and the gate its notifications pass (the client's own delegate).
  void attach(ClientSideCallback* client, std::shared_ptr<NotificationGate> gate);
  std::shared_ptr<NotificationGate> gate() const;

 private:
  mutable std::mutex mutex_;
  Fields fields_;
  std::shared_ptr<NotificationGate> gate_;
};

// Runs the release routine `field` of `delegate` (a listener's delegate part or the client's
// own delegate; none when null) with `args`: "<method>: <feature> release not set" (warning)
// when there is none, "<method>: <feature> resource released" after it. A routine that
// returns how much is still held has released only when it returns 0 (no line otherwise).
template <class Result, class... Args>
void runRelease(const QuorClientConnDelegateListener* delegate,
                std::function<Result(Args...)> QuorClientConnDelegateListener::Fields::*field,
                const TaggedLogger& logger, const char* method, const char* feature,
                const std::type_identity_t<Args>&... args) {
  const std::function<Result(Args...)> release = delegate != nullptr ? delegate->get(field) : nullptr;
  if (!release) {
    logger.warn("%s: %s release not set", method, feature);
    return;
  }
  if constexpr (std::is_void_v<Result>) {
    release(args...);
  } else if (release(args...) != 0) {
    return;
  }
  logger.info("%s: %s resource released", method, feature);
}

// The same for a routine that reports its release itself: "<method>: <feature> resource
// released" is written when it calls back, which may be later or never.
template <class... Args>
void runReportedRelease(const QuorClientConnDelegateListener* delegate,
                        std::function<void(Released, Args...)> QuorClientConnDelegateListener::Fields::*field,
                        const TaggedLogger& logger, const char* method, const char* feature,
                        const std::type_identity_t<Args>&... args) {
  const std::function<void(Released, Args...)> release = delegate != nullptr ? delegate->get(field) : nullptr;
  if (!release) {
    logger.warn("%s: %s release not set", method, feature);
    return;
  }
  release([logger, method, feature] { logger.info("%s: %s resource released", method, feature); }, args...);
}

// What a listener method holds while it reports one notification: a reference to its
// listener object (a release inside the call may drop the client's last one), the ticket of
// the client's gate, and the client pointer of its delegate part as it was at entry.
class ClientPass {
 public:
  // The listener's client is deinitialised or gone: report nothing.
  bool dropped() const { return dropped_; }
  // Dropped, but the client lives, deinitialised, until the pass ends: a run's final state
  // is still counted off, through the listener's own release routine.
  bool countsOnly() const { return countsOnly_; }
  // Null when the delegate part has no client.
  ClientSideCallback* client() const { return client_; }

  // Enters the client of `listener`, a listener object of the client; logs at debug level
  // "<method>: client not initialized, notification dropped" when the gate is closed.
  template <class Listener>
  static ClientPass enter(Listener& listener, const TaggedLogger& logger, const char* method) {
    return ClientPass(ozmi::BasePtr<ozmi::IStandard>(listener), listener, logger, method,
                      NotificationGate::Admit::kOpen);
  }
  // The same for a run's final state (discovery, autopair, visibility stopped): while the
  // client is deinitialised, the pass is dropped but countsOnly.
  template <class Listener>
  static ClientPass enterFinal(Listener& listener, const TaggedLogger& logger, const char* method) {
    return ClientPass(ozmi::BasePtr<ozmi::IStandard>(listener), listener, logger, method,
                      NotificationGate::Admit::kUntilShut);
  }

 private:
  ClientPass(ozmi::BasePtr<ozmi::IStandard> keepAlive, const QuorClientConnDelegateListener& delegate,
             const TaggedLogger& logger, const char* method, NotificationGate::Admit admit);

  // Released last: the object may go with it.
  ozmi::BasePtr<ozmi::IStandard> keepAlive_;
  NotificationGate::Ticket ticket_;
  ClientSideCallback* client_ = nullptr;
  bool dropped_ = false;
  bool countsOnly_ = false;
};

}  // namespace com::tarsil::quor::client::quban
