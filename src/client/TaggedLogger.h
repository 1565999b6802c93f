// The program's logger: each line is the bracketed tag of its owner followed by a printf-style
// message, written through the bridge's log function at level 0 (debug) to 3 (error).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace com::tarsil::quor::client::quban {

class TaggedLogger {
 public:
  // Also sets the process's default framework logger to DEBUG; a failure to do so is ignored.
  // The name is kept, not copied: it must outlive the logger (a literal does).
  TaggedLogger(const char* name, int minimumLevel);

  // What a line keeps of its message, in bytes.
  static constexpr size_t kKeptMessageBytes = 511;

  // Writes nothing below the minimum level or above 3. The message is cut to kKeptMessageBytes.
  // Never throws; callable from any thread.
  void log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // A message made ahead of its line, as a line keeps it: the formatted text cut to 511
  // bytes, never formatted further (empty when the formatter refuses the format).
  static std::string keptMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  void write(int level, const char* format, va_list arguments) const;

  int minimumLevel;
  const char* name;
};

}  // namespace com::tarsil::quor::client::quban
