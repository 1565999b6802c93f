// Framework log messages: a named logger that caches its child of the process logger,
// and one message per record, written when the message ends.
#pragma once

#include <atomic>
#include <optional>
#include <ostream>
#include <streambuf>

#include "ozmi/array_view.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/string.h"

namespace ozmi {

template <class = void>
class LogMessage;

template <>
class LogMessage<void> {
 public:
  class Stream : public std::ostream {
   public:
    // Put area: 64 inline bytes, then heap memory doubling on each overflow.
    class Buffer : public std::streambuf {
     public:
      Buffer();
      ~Buffer() override;
      Buffer(const Buffer&) = delete;
      Buffer& operator=(const Buffer&) = delete;
      // The bytes written so far.
      ArrayView<const char> GetAv() const;

     protected:
      int_type overflow(int_type c) override;

     private:
      char inline_[64];
    };

    Stream() : std::ostream(&buffer_) {}
    const Buffer& buffer() const { return buffer_; }

   private:
    Buffer buffer_;
  };

  LogMessage(View<ILogger> logger, LogLevel level);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  // Writes the text if a stream was opened; a FATAL message then ends the process.
  ~LogMessage();

  bool IsEnabled() const;
  std::ostream& GetStream(View<IError> associatedError = View<IError>());

 private:
  void WriteLog() noexcept;

  View<ILogger> logger;
  LogLevel level;
  View<IError> associatedError;
  std::optional<Stream> stream;
};

template <class = void>
class CxxLogger;

// A child of the process logger named by the tag, made on first use and kept for the
// rest of the process.
template <>
class CxxLogger<void> {
 public:
  explicit constexpr CxxLogger(const char* tag) : tag_(tag) {}

  View<ILogger> GetLogger() const;
  LogMessage<void> Log(LogLevel level) const { return LogMessage<void>(GetLogger(), level); }
  const char* tag() const { return tag_; }

 private:
  const char* tag_;
  mutable std::atomic<ILogger*> logger_{nullptr};
};

// Writes text as one message at level when the logger is enabled for it. A failure of the
// framework loses the message and is not reported: callers are destructors, noexcept
// functions and Node-API callbacks. A FATAL message ends the process.
void LogText(const CxxLogger<void>& logger, LogLevel level, StringView text) noexcept;

}  // namespace ozmi
