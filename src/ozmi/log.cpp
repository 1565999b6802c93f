/*
 * Builds and writes framework log messages. A LogMessage collects text in a streambuf that starts
 * inline and grows on the heap, then writes it from its destructor. CxxLogger makes a child of the
 * process logger on first use and caches it atomically, and LogText writes one ready text
 * directly. Both paths go through WriteRepaired, which sends ASCII or valid UTF-8 unchanged and
 * otherwise sends a repaired copy. Write failures are swallowed, and FATAL aborts after the
 * attempt.
 */
#include "ozmi/log-inl.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "ozmi/detail/assert-inl.h"
#include "ozmi/detail/encoding-inl.h"
#include "ozmi/detail/int_cast-inl.h"
#include "ozmi/process.h"

namespace ozmi {
namespace {

constexpr const char kLogSource[] = "ozmi/log-inl";
constexpr StringView kReplacement("\xEF\xBF\xBD", 3);

// Whether every byte is below 0x80: such text is valid UTF-8. No early exit, so that the
// loop stays a plain reduction.
bool AllAscii(StringView text) {
  unsigned char bits = 0;
  for (const char c : text) bits |= static_cast<unsigned char>(c);
  // Example: "ab" ORs 0x61 and 0x62 to 0x63, which is below 0x80; any byte from 0x80 up sets the
  // high bit and fails the test.
  return bits < 0x80;
}

// Hands text to the logger, each invalid UTF-8 sequence replaced by U+FFFD. Throws what the
// logger throws.
void WriteRepaired(View<ILogger> logger, LogLevel level, StringView text, View<IError> associatedError) {
  if (AllAscii(text)) {
    logger->log(level, text, associatedError);
    return;
  }
  // One pass tells whether the text is valid and how long its repaired form is.
  bool valid = true;
  size_t repairedSize = 0;
  detail::ReplaceInvalidUtf8(
      text.data(), text.data() + text.size(),
      [&](StringView piece, bool replaced) {
        if (replaced) valid = false;
        // Counts every piece, replaced or not, so the total is the exact length of the repaired
        // text built below.
        repairedSize += piece.size();
        return false;
      },
      kReplacement);
  if (valid) {
    logger->log(level, text, associatedError);
    return;
  }
  String repaired;
  repaired.reserve(repairedSize);  // the only growth
  detail::ReplaceInvalidUtf8(
      text.data(), text.data() + text.size(),
      [&](StringView piece, bool) {
        repaired.append(piece);
        return false;
      },
      kReplacement);
  logger->log(level, repaired, associatedError);
}

}  // namespace

LogMessage<void>::Stream::Buffer::Buffer() { setp(inline_, inline_ + sizeof inline_); }

LogMessage<void>::Stream::Buffer::~Buffer() {
  if (pbase() != inline_) std::free(pbase());
}

ArrayView<const char> LogMessage<void>::Stream::Buffer::GetAv() const {
  const std::ptrdiff_t ssize = pptr() - pbase();
  OZMI_ASSERT(kLogSource, ssize >= 0);
  return {pbase(), static_cast<size_t>(ssize)};
}

// Example: with the 64 inline bytes full, old_size is 64 and new_size is 128. realloc(nullptr,
// 128) allocates fresh memory, and the 64 bytes are copied over. A heap buffer is resized by
// realloc itself. Returning eof after a doubling overflow or a failed realloc leaves the old
// buffer in use and the character unwritten, which the ostream reports as a failure.
LogMessage<void>::Stream::Buffer::int_type LogMessage<void>::Stream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
  OZMI_ASSERT(kLogSource, this->pptr() == nullptr || this->pptr() == this->epptr());
  char* old_base = pbase();
  OZMI_ASSERT(kLogSource, old_base < this->pptr());
  const int64_t old_size = pptr() - pbase();
  OZMI_ASSERT(kLogSource, old_size > 0);
  const std::optional<int64_t> doubled = detail::SafeMul<int64_t>(old_size, 2);
  if (!doubled) return traits_type::eof();
  const int64_t new_size = *doubled;
  OZMI_ASSERT(kLogSource, new_size > 0);
  const bool wasInline = old_base == inline_;
  char* fresh = static_cast<char*>(std::realloc(wasInline ? nullptr : old_base, static_cast<size_t>(new_size)));
  if (fresh == nullptr) return traits_type::eof();
  if (wasInline) std::memcpy(fresh, inline_, static_cast<size_t>(old_size));
  setp(fresh, fresh + new_size);
  // setp put the write position back at the start. pbump takes an int, so the old length is
  // restored in chunks of at most INT_MAX.
  for (int64_t nr_to_bump = old_size; nr_to_bump > 0;) {
    const int bump_chunk = static_cast<int>(std::min<int64_t>(nr_to_bump, INT_MAX));
    OZMI_ASSERT(kLogSource, bump_chunk <= nr_to_bump);
    pbump(bump_chunk);
    nr_to_bump -= bump_chunk;
  }
  sputc(traits_type::to_char_type(c));
  return traits_type::to_int_type(traits_type::to_char_type(c));
}

LogMessage<void>::LogMessage(View<ILogger> logger, LogLevel level) : logger(logger), level(level) {
  OZMI_ASSERT(kLogSource, this->logger);
}

LogMessage<void>::~LogMessage() {
  if (stream) {
    WriteLog();
    OZMI_ASSERT(kLogSource, !this->stream);
  }
  // FATAL aborts even when no stream was ever opened.
  if (level == LogLevel::FATAL) std::abort();
}

bool LogMessage<void>::IsEnabled() const { return logger->isEnabled(level); }

std::ostream& LogMessage<void>::GetStream(View<IError> associatedError) {
  OZMI_ASSERT(kLogSource, !this->stream);
  stream.emplace();
  this->associatedError = associatedError;
  return *stream;
}

void LogMessage<void>::WriteLog() noexcept {
  OZMI_ASSERT(kLogSource, this->stream);
  try {
    const ArrayView<const char> text = stream->buffer().GetAv();
    WriteRepaired(logger, level, StringView(text.data(), text.size()), associatedError);
  } catch (...) {
    // The message is lost.
  }
  // Runs after success and after a swallowed failure alike, freeing the buffer and meeting the
  // destructor's check.
  stream.reset();
}

View<ILogger> CxxLogger<void>::GetLogger() const {
  // Acquire pairs with the release exchange below, so a thread that sees the pointer also sees the
  // finished logger.
  ILogger* logger = logger_.load(std::memory_order_acquire);
  if (logger == nullptr) {
    BasePtr<ILogger> processLogger = View<IProcess>(GetProcess()).QueryInterface<ILogger>();
    BasePtr<ILogger> new_logger = processLogger->getChild(StringView(tag_));
    processLogger.Reset();
    OZMI_ASSERT(kLogSource, new_logger);
    OZMI_ASSERT(kLogSource, !logger);
    ILogger* expected = nullptr;
    // Racing threads may each make a child. Only the first exchange wins; a loser takes the
    // winner's pointer, and its own new_logger drops its reference at scope exit.
    if (logger_.compare_exchange_strong(expected, new_logger.get(), std::memory_order_release,
                                        std::memory_order_acquire)) {
      logger = new_logger.Detach();  // the cache keeps this reference for good
    } else {
      logger = expected;
    }
  }
  OZMI_ASSERT(kLogSource, logger);
  return View<ILogger>::Adopt(logger);
}

void LogText(const CxxLogger<void>& logger, LogLevel level, StringView text) noexcept {
  try {
    const View<ILogger> target = logger.GetLogger();
    // isEnabled is asked first, so a disabled level costs no UTF-8 scan. A throwing GetProcess or
    // getChild is caught here too.
    if (target->isEnabled(level)) WriteRepaired(target, level, text, View<IError>());
  } catch (...) {
    // Getting the logger, asking isEnabled or writing failed: the message is lost.
  }
  if (level == LogLevel::FATAL) std::abort();
}

}  // namespace ozmi
