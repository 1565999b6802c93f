// The error listener registered with the connectivity controller: the framework part alone,
// with no delegate part and no pointer to the client.
#pragma once

#include "client/QuorClientListener.h"

namespace com::tarsil::quor::client::quban {

class QuorClientConnControllerErrorListener
    : public ListenerCore<QuorClientConnControllerErrorListener, cc::IErrorListener> {
 public:
  // Service thread. Logs the error and changes nothing.
  void onCriticalError();
};

}  // namespace com::tarsil::quor::client::quban
