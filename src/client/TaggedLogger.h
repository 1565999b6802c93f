// The program's logger: each line is the bracketed tag of its owner followed by a printf-style
// message, written through the bridge's log function at level 0 (debug) to 3 (error).
#pragma once

#include <cstdarg>
#include <string>

namespace com::tarsil::quor::client::quban {

class TaggedLogger {
 public:
  // Also sets the process's default framework logger to DEBUG; a failure to do so is ignored.
  TaggedLogger(const char* name, int minimumLevel);

  // Writes nothing below the minimum level or above 3. The message is cut to 511 bytes.
  // Never throws; callable from any thread.
  void log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  void write(int level, const char* format, va_list arguments) const;

  int minimumLevel;
  std::string tag;
};

}  // namespace com::tarsil::quor::client::quban
