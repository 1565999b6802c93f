// The start and the release routine shared by discovery and autopair.
#include <stdexcept>

#include "client/QuorClientConnControl.h"
#include "client/SearchSettings.h"

namespace com::tarsil::quor::client::quban {

int QuorClientConnControl::startSearch(const char* function, const SearchFeature& feature,
                                       const std::string& protocol, const std::string& category,
                                       uint32_t duration, const std::function<void()>& init,
                                       const std::function<int(const SearchSettings&)>& run) {
  logger.debug("%s: protocol:%s category:%s duration:%u seconds", function, protocol.c_str(),
               category.c_str(), duration);
  SearchSettings settings;
  const std::function<void()> setUp = [&] {
    // A name outside the tables is sent as "Unknown" (the conversion logs it).
    settings = {covertAccessoryProtocol(protocol), covertAccessoryCategory(category),
                secondsDuration(duration)};
    init();
  };
  const std::function<void()> release = [this, &feature] { releaseSearch(feature, false); };
  try {
    if (const std::optional<int> failed = runTranslated(function, "%s: failed, %s", setUp, release)) {
      return *failed;
    }
  } catch (const std::runtime_error& error) {
    // A failed lock among them (std::system_error).
    logger.error("%s: failed, %s", function, error.what());
    release();
    return NOT_SUPPORTED;
  }
  logger.debug("%s: converted protocol:%s converted category:%s duration:%u seconds", function,
               settings.protocol.value.c_str(), settings.category.value.c_str(), duration);
  int status = SUCCESS;
  try {
    status = run(settings);
  } catch (...) {
    // Not a framework error (std::bad_alloc, a failed lock): the claim goes back all the same.
    giveBackRun(feature.mutex, feature.runs);
    throw;
  }
  if (status != SUCCESS) giveBackRun(feature.mutex, feature.runs);
  return status;
}

void QuorClientConnControl::releaseSearch(const SearchFeature& feature, bool runEnded,
                                          const Released& released) {
  releaseUnder(
      feature.mutex, feature.releaseName,
      [this, &feature, runEnded, released] { releaseSearch(feature, runEnded, released); },
      [&feature, runEnded] { return runEnded ? feature.runs.ended() : feature.runs.none(); },
      [this, &feature] { (this->*feature.release)(); }, released);
}

}  // namespace com::tarsil::quor::client::quban
