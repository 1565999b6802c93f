#include "client/TaggedLogger.h"

#include <cstdio>

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/process.h"
#include "turbomodule/Logging.h"

namespace com::tarsil::quor::client::quban {

namespace {
constexpr int kHighestLevel = 3;
constexpr size_t kMessageBufferSize = 512;
}  // namespace

TaggedLogger::TaggedLogger(const char* name, int minimumLevel)
    : minimumLevel(minimumLevel), tag(std::string("[") + name + "]") {
  try {
    ozmi::BasePtr<ozmi::IDefaultLoggerConfigurator> configurator =
        ozmi::GetProcess().QueryInterface<ozmi::IDefaultLoggerConfigurator>();
    configurator->setMinimumLogLevel(ozmi::LogLevel::DEBUG);
  } catch (...) {
    // No process object, no configurator or a refused call: the logger works all the same.
  }
}

void TaggedLogger::write(int level, const char* format, va_list arguments) const {
  if (level < minimumLevel || level < 0 || level > kHighestLevel) return;
  char message[kMessageBufferSize];
  const int written = std::vsnprintf(message, sizeof message, format, arguments);
  try {
    // A format the formatter refuses is written as it stands rather than lost.
    com::tarsil::vantor::turbomodule::logMessage(level, tag + (written < 0 ? format : message));
  } catch (...) {
    // Logging never fails its caller.
  }
}

void TaggedLogger::log(int level, const char* format, ...) const {
  va_list arguments;
  va_start(arguments, format);
  write(level, format, arguments);
  va_end(arguments);
}

#define QUBAN_TAGGED_LOGGER_LEVEL(function, level)  \
  void TaggedLogger::function(const char* format, ...) const { \
    va_list arguments;                                \
    va_start(arguments, format);                      \
    write(level, format, arguments);                  \
    va_end(arguments);                                \
  }
QUBAN_TAGGED_LOGGER_LEVEL(debug, 0)
QUBAN_TAGGED_LOGGER_LEVEL(info, 1)
QUBAN_TAGGED_LOGGER_LEVEL(warn, 2)
QUBAN_TAGGED_LOGGER_LEVEL(error, 3)
#undef QUBAN_TAGGED_LOGGER_LEVEL

}  // namespace com::tarsil::quor::client::quban
