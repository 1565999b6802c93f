// The common shape of the client's listener objects: the framework core for the service's
// listener interface, then the delegate part (which, being polymorphic, lies first in the
// object). The service holds the core's face; the count starts at 1.
//
//   class QuorClientXListener : public ListenerCore<QuorClientXListener, cc::IXListener>,
//                               public QuorClientConnDelegateListener { ... };
//
// A listener method runs on a service thread and begins with
//   TaggedLogger logger("QuorClientXListener", 0);
//   const ClientPass pass = ClientPass::enter(*this, logger, "onY");
//   if (pass.dropped()) return;
// Anything it throws is returned to the service as an error object by the core's entry.
#pragma once

#include <cstddef>
#include <utility>

#include "client/AccessoryIdentityAndName.h"
#include "client/QuorClientConnDelegateListener.h"
#include "connectivity_controller/listener_cores.h"
#include "ozmi/detail/ozmi_base-impl.h"

namespace com::tarsil::quor::client::quban {

template <class Listener, class Interface>
using ListenerCore =
    ozmi::detail::ozmi_base::Base<ozmi::detail::ozmi_base::Core<Listener, Interface>>;

// A new listener object, owned by the returned pointer alone (count 1, no extra reference).
template <class Listener, class... Args>
ozmi::BasePtr<Listener> makeListener(Args&&... args) {
  return ozmi::detail::ozmi_base::MakeImplementation<Listener>(std::forward<Args>(args)...);
}

// The client's number for a service state, by a table of (service constant, number);
// `otherwise` for any other text.
template <class State, class Number, size_t N>
Number numberOfState(const std::pair<const State&, Number> (&table)[N], const State& state,
                     Number otherwise) {
  for (const auto& [serviceState, number] : table) {
    if (state == serviceState) return number;
  }
  return otherwise;
}

// The debug line "<method>: accessory identity:<identity>, name:<name>" of a listener.
template <class AccessoryPointer>
void logAccessory(const TaggedLogger& logger, const char* method, const AccessoryPointer& accessory) {
  const AccessoryIdentityAndName read = readIdentityAndName(accessory);
  logger.debug("%s: accessory identity:%s, name:%s", method, read.identity.c_str(), read.name.c_str());
}

// The client that a notification which entered with `pass` reports to, or null: when it was
// dropped (the pass logged it) or when the delegate part has no client, which is logged
// "<method>: invalid client callback".
inline ClientSideCallback* reportingClient(const ClientPass& pass, const TaggedLogger& logger,
                                           const char* method) {
  if (!pass.dropped() && pass.client() == nullptr) {
    logger.error("%s: invalid client callback", method);
  }
  return pass.client();
}

// A run's final state that entered with `pass` while the client is deinitialised (countsOnly):
// the run is counted off through the listener's own `release` routine, and true is returned.
inline bool countRunEnd(const ClientPass& pass, const QuorClientConnDelegateListener& listener,
                        std::function<void(Released)> QuorClientConnDelegateListener::Fields::*release,
                        const TaggedLogger& logger, const char* method, const char* feature) {
  if (!pass.countsOnly()) return false;
  runReportedRelease(&listener, release, logger, method, feature);
  return true;
}

// Whether a notification about `accessory` that entered with `pass` goes on to the client;
// when not, its line is written (none for a dropped one).
inline bool passesWithAccessory(const ClientPass& pass, const TaggedLogger& logger, const char* method,
                                ozmi::View<cc::IAccessory> accessory) {
  if (reportingClient(pass, logger, method) == nullptr) return false;
  if (!accessory) {
    logger.error("%s: accessory is null", method);
    return false;
  }
  return true;
}

// A state notification of one accessory (association or connection listener), with the
// method name "onStateChanged": enters the client, checks the client and the accessory,
// logs the change, then forward(client, accessory) hands it over and returns false for a
// state it does not know, which is logged after the call.
template <class Listener, class State, class Forward>
void reportStateChange(Listener& listener, const char* tag, ozmi::View<cc::IAccessory> accessory,
                       const State& state, Forward&& forward) {
  const char* const method = "onStateChanged";
  const TaggedLogger logger(tag, 0);
  const ClientPass pass = ClientPass::enter(listener, logger, method);
  if (!passesWithAccessory(pass, logger, method, accessory)) return;
  {
    const AccessoryIdentityAndName read = readIdentityAndName(accessory);
    logger.debug("%s: accessory identity:%s, name:%s state:%s", method, read.identity.c_str(),
                 read.name.c_str(), state.value.c_str());
  }
  if (!forward(*pass.client(), ozmi::BasePtr<cc::IAccessory>(accessory))) {
    logger.warn("%s: unknown state %s", method, state.value.c_str());
  }
}

}  // namespace com::tarsil::quor::client::quban
