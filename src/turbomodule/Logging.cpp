#include "turbomodule/Logging.h"

#include <array>

#include "ozmi/log-inl.h"

namespace com::tarsil::vantor::turbomodule {
namespace {

using ozmi::LogLevel;

constexpr std::array<LogLevel, 4> kLevels = {LogLevel::DEBUG, LogLevel::INFO, LogLevel::WARNING,
                                             LogLevel::ERROR};

// The framework logger is fetched on first use and cached; nothing runs at load time.
constinit const ozmi::CxxLogger<void> gBridgeLogger("VantorScript.TurboModule");

}  // namespace

void logMessage(int level, std::string_view text) {
  const LogLevel mapped = kLevels.at(static_cast<size_t>(level));
  ozmi::LogText(gBridgeLogger, mapped, ozmi::StringView(text.data(), text.size()));
}

}  // namespace com::tarsil::vantor::turbomodule
