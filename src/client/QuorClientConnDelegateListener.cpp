/*
 * Implements the locked copy, teardown and attach of a delegate part, and how a ClientPass enters
 * a client: the gate is read and entered first, and the client pointer is read only once the gate
 * admits the notification open.
 */
#include "client/QuorClientConnDelegateListener.h"

#include <utility>

namespace com::tarsil::quor::client::quban {

QuorClientConnDelegateListener& QuorClientConnDelegateListener::operator=(
    const QuorClientConnDelegateListener& other) {
  // Self-assignment returns early, since locking the same mutex twice below would deadlock.
  if (this == &other) return *this;
  // scoped_lock takes both mutexes with deadlock avoidance, so two assignments running in opposite
  // directions on other threads cannot block each other.
  std::scoped_lock lock(mutex_, other.mutex_);
  fields_ = other.fields_;
  gate_ = other.gate_;
  return *this;
}

QuorClientConnDelegateListener::~QuorClientConnDelegateListener() {
  std::lock_guard<std::mutex> lock(mutex_);
  fields_ = Fields();
  gate_.reset();
}

void QuorClientConnDelegateListener::attach(ClientSideCallback* client,
                                            std::shared_ptr<NotificationGate> gate) {
  std::lock_guard<std::mutex> lock(mutex_);
  fields_.client = client;
  gate_ = std::move(gate);
}

std::shared_ptr<NotificationGate> QuorClientConnDelegateListener::gate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return gate_;
}

ClientPass::ClientPass(ozmi::BasePtr<ozmi::IStandard> keepAlive,
                       const QuorClientConnDelegateListener& delegate, const TaggedLogger& logger,
                       const char* method, NotificationGate::Admit admit)
    : keepAlive_(std::move(keepAlive)) {
  const std::shared_ptr<NotificationGate> gate = delegate.gate();
  // Without a gate the part was never given a client: the caller reports that itself.
  if (gate) {
    ticket_ = NotificationGate::enter(gate, admit);
    // A null ticket means the gate refused entry; a ticket admitted while the gate is closed, as
    // kUntilShut allows, still lets the final state be counted.
    if (!ticket_ || ticket_.whileClosed()) {
      dropped_ = true;
      countsOnly_ = static_cast<bool>(ticket_);
      logger.debug("%s: client not initialized, notification dropped", method);
      return;
    }
  }
  client_ = delegate.get(&QuorClientConnDelegateListener::Fields::client);
}

}  // namespace com::tarsil::quor::client::quban
