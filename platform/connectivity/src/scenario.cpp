// The scenario named by the environment, and the service's error names.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "connectivity_stub/control.h"
#include "lineages.h"

namespace connectivity_stub {
namespace {

// Empty pieces are kept: "a,,b" gives "a", "", "b", and "" gives one empty piece. Callers decide
// what an empty piece means.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

void Complain(std::string_view variable, std::string_view item) {
  std::fprintf(stderr, "connectivity stand-in: %.*s: cannot read \"%.*s\"\n", static_cast<int>(variable.size()),
               variable.data(), static_cast<int>(item.size()), item.data());
}

// Unknown words give false. An empty word is accepted, so doubled or trailing commas are not
// reported.
bool ApplyWord(Scenario& scenario, std::string_view word) {
  if (word == "realtime") {
    scenario.testClock = false;
  } else if (word == "testclock") {
    scenario.testClock = true;
  } else if (word == "sync-final") {
    scenario.syncFinal = true;
  } else if (word == "no-component") {
    scenario.component = Component::kNone;
  } else if (word == "no-manager") {
    scenario.component = Component::kWithoutManager;
  } else if (word == "empty") {
    scenario.fixture = false;
  } else if (word == "strict") {
    // Read by StrictFromEnvironment: it lasts for the process, not for one installation.
  } else {
    return word.empty();
  }
  return true;
}

// METHOD[@IDENTITY]=ERROR[*COUNT][:MESSAGE]
bool ReadFailure(std::string_view item, Failure& failure) {
  // The item needs an '=' that is not its first character, so "Busy" and "=Busy" are unreadable.
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  std::string_view target = item.substr(0, eq);
  std::string_view rest = item.substr(eq + 1);
  // Example: "connect@acc1=Busy*2:gone" gives method "connect", identity "acc1", message "gone",
  // count 2 and the lineage for "Busy".
  if (const size_t at = target.find('@'); at != std::string_view::npos) {
    failure.identity = std::string(target.substr(at + 1));
    target = target.substr(0, at);
  }
  failure.method = std::string(target);
  failure.message = "injected failure";
  // The message starts after the first ':' to the right of '=', so it may itself contain ':' or
  // '*'.
  if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
    failure.message = std::string(rest.substr(colon + 1));
    rest = rest.substr(0, colon);
  }
  failure.count = 1;
  if (const size_t star = rest.find('*'); star != std::string_view::npos) {
    const std::string count(rest.substr(star + 1));
    char* end = nullptr;
    const long n = std::strtol(count.c_str(), &end, 10);
    // The count must be a whole decimal from 1 to 1000000; "*", "*0", "*x" and "*3x" make the item
    // unreadable.
    if (count.empty() || *end != '\0' || n < 1 || n > 1000000) return false;
    failure.count = static_cast<int>(n);
    rest = rest.substr(0, star);
  }
  // An empty error name or method is unreadable, as in "connect=*2".
  if (rest.empty() || failure.method.empty()) return false;
  failure.lineage = Lineage(rest);
  return true;
}

}  // namespace

// Turns a short error name into lineage text. A name not in the table passes through unchanged, so
// full lineage text may be given directly.
std::string Lineage(std::string_view errorName) {
  namespace lineage = connectivity_sim::lineage;
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"ConnectivityError", lineage::kConnectivityError},
      {"Busy", lineage::kBusy},
      {"Fail", lineage::kFail},
      {"NotFound", lineage::kNotFound},
      {"OutOfResources", lineage::kOutOfResources},
      {"ServerDisconnected", lineage::kServerDisconnected},
      {"TryAgain", lineage::kTryAgain},
  };
  for (const auto& [name, text] : kNames) {
    if (name == errorName) return std::string(text);
  }
  return std::string(errorName);
}

bool StrictFromEnvironment() {
  // Only whether "strict" appears matters here; other words, readable or not, are ignored.
  const char* words = std::getenv("QUOR_SIM_SCENARIO");
  if (words == nullptr) return false;
  for (std::string_view word : Split(words, ',')) {
    if (word == "strict") return true;
  }
  return false;
}

// Words are applied in order, so the later of "realtime" and "testclock" wins. Unreadable words
// and items are reported on stderr and skipped, and the rest still apply.
Scenario ScenarioFromEnvironment() {
  Scenario scenario;
  if (const char* words = std::getenv("QUOR_SIM_SCENARIO")) {
    for (std::string_view word : Split(words, ',')) {
      if (!ApplyWord(scenario, word)) Complain("QUOR_SIM_SCENARIO", word);
    }
  }
  if (const char* items = std::getenv("QUOR_SIM_FAIL")) {
    for (std::string_view item : Split(items, ';')) {
      // Empty items are skipped silently, so a trailing ';' is harmless.
      if (item.empty()) continue;
      Failure failure;
      if (ReadFailure(item, failure)) {
        scenario.failures.push_back(std::move(failure));
      } else {
        Complain("QUOR_SIM_FAIL", item);
      }
    }
  }
  return scenario;
}

}  // namespace connectivity_stub
