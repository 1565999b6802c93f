// The client that a listener method of the features reports to.
#pragma once

#include "client/QuorClientConnDelegateListener.h"
#include "client/TaggedLogger.h"

namespace com::tarsil::quor::client::quban {

// After ClientPass::enter: null when the notification was dropped (the pass logged it) or
// when the delegate part has no client, which is logged "<method>: invalid client callback".
inline ClientSideCallback* reportingClient(const ClientPass& pass, const TaggedLogger& logger,
                                           const char* method) {
  if (!pass.dropped() && pass.client() == nullptr) {
    logger.error("%s: invalid client callback", method);
  }
  return pass.client();
}

}  // namespace com::tarsil::quor::client::quban
