/*
 * Logs a critical error reported by the connectivity controller at error level, tagged with this
 * listener's name, and changes no state.
 */
#include "client/QuorClientConnControllerErrorListener.h"

#include "client/TaggedLogger.h"

namespace com::tarsil::quor::client::quban {

void QuorClientConnControllerErrorListener::onCriticalError() {
  const TaggedLogger logger("QuorClientConnControllerErrorListener", 0);
  logger.error("%s: Critical error occurred", "onCriticalError");
}

}  // namespace com::tarsil::quor::client::quban
