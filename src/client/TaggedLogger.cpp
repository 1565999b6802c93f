#include "client/TaggedLogger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/process.h"
#include "turbomodule/Logging.h"

namespace com::tarsil::quor::client::quban {

namespace {
constexpr int kHighestLevel = 3;
// The message, its terminating zero included; the tag goes in front of it.
constexpr size_t kMessageBufferSize = TaggedLogger::kKeptMessageBytes + 1;
// A line of a tag up to this length is made on the stack.
constexpr size_t kLineBufferSize = 1024;
}  // namespace

TaggedLogger::TaggedLogger(const char* name, int minimumLevel) : minimumLevel(minimumLevel), name(name) {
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
  try {
    // "[name]" and the message, cut to kMessageBufferSize - 1 bytes, in one buffer.
    const size_t nameSize = std::strlen(name);
    char stackLine[kLineBufferSize];
    std::string heapLine;
    char* line = stackLine;
    if (nameSize + 2 + kMessageBufferSize > sizeof stackLine) {
      heapLine.resize(nameSize + 2 + kMessageBufferSize);
      line = heapLine.data();
    }
    line[0] = '[';
    std::memcpy(line + 1, name, nameSize);
    line[nameSize + 1] = ']';
    char* const message = line + nameSize + 2;
    const int written = std::vsnprintf(message, kMessageBufferSize, format, arguments);
    std::string_view text(line, nameSize + 2);
    if (written < 0) {
      // A format the formatter refuses is written as it stands rather than lost.
      heapLine = std::string(text) + format;
      text = heapLine;
    } else {
      text = std::string_view(line, nameSize + 2 + std::min<size_t>(static_cast<size_t>(written),
                                                                      kMessageBufferSize - 1));
    }
    com::tarsil::vantor::turbomodule::logMessage(level, text);
  } catch (...) {
    // Logging never fails its caller.
  }
}

std::string TaggedLogger::keptMessage(const char* format, ...) {
  char message[kMessageBufferSize];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (written < 0) return {};
  return std::string(message, std::min<size_t>(static_cast<size_t>(written), kMessageBufferSize - 1));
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
