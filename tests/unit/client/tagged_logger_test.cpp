/*
 * Fixes TaggedLogger's output. Each line is a level word, a tab, the tag in brackets and the
 * printf-formatted message, as Lines() reads it back from the framework logger. The tests cover
 * the four level functions and log(level), and the minimum level given at construction. They check
 * the 511-byte cut, which applies to the message but not the tag, and keptMessage, which builds a
 * message ahead with the same cut and bounded memory. They check that construction sets the
 * framework minimum to DEBUG once, and that framework failures, whether while configuring or
 * logging, are swallowed.
 */
#include "client/TaggedLogger.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "client_log.h"
#include "client_fixture.h"

namespace {

using com::tarsil::quor::client::quban::TaggedLogger;
using client_test::Lines;

class TaggedLoggerTest : public client_test::StubTest {};

TEST_F(TaggedLoggerTest, TheLineIsTheBracketedTagFollowedByTheFormattedText) {
  const TaggedLogger logger("QuorClientConnControl", 0);
  logger.error("%s: Get connectivity controller failed %s", "initialize", "boom");
  logger.info("%s: client callback not configured", "onAccessoryDiscovery");
  // Negative ints and %lu are passed through to the formatter unchanged.
  logger.debug("%s: count:%d size:%lu", "f", -3, 7ul);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "ERROR\t[QuorClientConnControl]initialize: Get connectivity controller failed boom",
                         "INFO\t[QuorClientConnControl]onAccessoryDiscovery: client callback not configured",
                         "DEBUG\t[QuorClientConnControl]f: count:-3 size:7",
                     }));
}

TEST_F(TaggedLoggerTest, EachLevelFunctionWritesItsLevelAndLogPassesLevelsZeroToThree) {
  const TaggedLogger logger("T", 0);
  logger.debug("d");
  logger.info("i");
  logger.warn("w");
  logger.error("e");
  // log() maps 0 to 3 onto DEBUG, INFO, WARNING and ERROR. Levels 4, 5 and -1 write nothing, so
  // only four log lines are expected.
  for (int level : {0, 1, 2, 3, 4, 5, -1}) logger.log(level, "log %d", level);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DEBUG\t[T]d", "INFO\t[T]i", "WARNING\t[T]w",
                                                "ERROR\t[T]e", "DEBUG\t[T]log 0", "INFO\t[T]log 1",
                                                "WARNING\t[T]log 2", "ERROR\t[T]log 3"}));
}

TEST_F(TaggedLoggerTest, LevelsBelowTheMinimumWriteNothing) {
  // A minimum of 2 drops debug and info. Level 4 writes nothing even though it is above the
  // minimum, because it is not a level log() knows.
  const TaggedLogger logger("T", 2);
  logger.debug("d");
  logger.info("i");
  logger.warn("w");
  logger.error("e");
  logger.log(4, "four");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"WARNING\t[T]w", "ERROR\t[T]e"}));
}

TEST_F(TaggedLoggerTest, MessagesAreCutTo511Bytes) {
  struct Case {
    size_t length;
    size_t kept;
  };
  // Lengths around the limit: 510 and 511 pass whole, while 512 and 2000 keep only the first 511
  // bytes.
  const Case cases[] = {{0, 0}, {510, 510}, {511, 511}, {512, 511}, {2000, 511}};
  const TaggedLogger logger("Tag", 0);
  for (const Case& c : cases) {
    // Clears the captured lines so that each case sees only its own line.
    ozmi_stub::Reset();
    const std::string message(c.length, 'm');
    logger.info("%s", message.c_str());
    EXPECT_EQ(Lines(), std::vector<std::string>{"INFO\t[Tag]" + std::string(c.kept, 'm')}) << c.length;
  }
}

// A 700-byte tag is written whole, and only the 600-byte message is cut to 511. The limit
// therefore applies to the formatted message alone.
TEST_F(TaggedLoggerTest, ALongTagIsWrittenWholeBeforeTheCutMessage) {
  const std::string name(700, 't');
  const TaggedLogger logger(name.c_str(), 0);
  const std::string message(600, 'm');
  logger.info("%s", message.c_str());
  EXPECT_EQ(Lines(), std::vector<std::string>{"INFO\t[" + name + "]" + std::string(511, 'm')});
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. Since a peak only grows, a
// difference shows only a new high-water mark.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A message made ahead of its line keeps what the line would keep of the whole text, and
// formats no more: a 64 MB argument leaves the peak of resident memory where it was.
TEST_F(TaggedLoggerTest, AMessageMadeAheadKeepsWhatTheLineKeepsAndFormatsNoMore) {
  struct Case {
    size_t length;
    size_t kept;  // of the argument, after the 24 bytes "pairAccessory accessory="
  };
  // 487 is 511 minus the 24-byte prefix, so the argument keeps at most 487 bytes. The 64 MiB case
  // checks that formatting stops near the limit instead of building the whole text.
  const Case cases[] = {{0, 0}, {486, 486}, {487, 487}, {488, 487}, {size_t{64} << 20, 487}};
  const TaggedLogger logger("Tag", 0);
  for (const Case& c : cases) {
    ozmi_stub::Reset();
    const std::string argument(c.length, 'a');
    const long peakBefore = PeakResidentKilobytes();
    const std::string kept = TaggedLogger::keptMessage("pairAccessory accessory=%s", argument.c_str());
    // The peak may grow by less than 16 MiB, a quarter of the argument, so the full formatted text
    // was never held in memory.
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, 16 * 1024) << c.length;
    EXPECT_EQ(kept, "pairAccessory accessory=" + std::string(c.kept, 'a')) << c.length;
    // A capacity under 1024 shows that the result does not keep an oversized buffer behind the 511
    // bytes.
    EXPECT_LT(kept.capacity(), 1024u) << c.length;
    // The line of the kept message is the line of the whole text, byte for byte.
    logger.info("%s", kept.c_str());
    logger.info("pairAccessory accessory=%s", argument.c_str());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << c.length;
    EXPECT_EQ(lines[0], lines[1]) << c.length;
    EXPECT_EQ(lines[0], "INFO\t[Tag]pairAccessory accessory=" + std::string(c.kept, 'a')) << c.length;
  }
}

TEST_F(TaggedLoggerTest, AMessageTheFormatterRefusesIsKeptEmpty) {
  // A wide character that cannot be converted makes the formatter fail.
  const wchar_t unconvertible[] = {static_cast<wchar_t>(0xD800), 0};
  // keptMessage returns an empty string when the formatter reports failure; it does not throw.
  EXPECT_EQ(TaggedLogger::keptMessage("x%ls", unconvertible), "");
}

TEST_F(TaggedLoggerTest, AnEmptyFormatWritesTheTagAlone) {
  const TaggedLogger logger("Tag", 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  logger.warn("");
#pragma GCC diagnostic pop
  EXPECT_EQ(Lines(), std::vector<std::string>{"WARNING\t[Tag]"});
}

// Whatever the logger's own minimum, construction makes exactly one configurator call, and it
// lowers the framework minimum from ERROR to DEBUG. Filtering is then done by TaggedLogger alone.
TEST_F(TaggedLoggerTest, MakingALoggerSetsTheDefaultFrameworkLoggerToDebug) {
  for (int minimum : {0, 2, 3}) {
    ozmi_stub::Reset();
    ozmi_stub::SetMinimumLogLevel(ozmi_stub::LogLevel::ERROR);
    const TaggedLogger logger("T", minimum);
    const auto calls = ozmi_stub::ConfiguratorCalls();
    ASSERT_EQ(calls.size(), 1u) << minimum;
    EXPECT_EQ(calls[0].kind, ozmi_stub::ConfiguratorCall::Kind::kSetMinimumLogLevel);
    EXPECT_EQ(calls[0].level, ozmi_stub::LogLevel::DEBUG);
    EXPECT_EQ(ozmi_stub::MinimumLogLevel(), ozmi_stub::LogLevel::DEBUG);
  }
}

TEST_F(TaggedLoggerTest, AFailingConfigurationIsIgnoredSilently) {
  // Failing either the process query or the configurator call keeps construction silent, and the
  // logger still writes afterwards.
  const ozmi_stub::Op failures[] = {ozmi_stub::Op::kProcessQuery, ozmi_stub::Op::kConfigurator};
  for (const ozmi_stub::Op op : failures) {
    ozmi_stub::Reset();
    ozmi_stub::FailNext(op, 1, "com.tarsil.ozmi.IoError", "refused");
    const TaggedLogger logger("T", 0);
    EXPECT_TRUE(Lines().empty());
    logger.info("%s: works", "f");
    EXPECT_EQ(Lines(), std::vector<std::string>{"INFO\t[T]f: works"});
  }
}

TEST_F(TaggedLoggerTest, AFailingLogCallReachesNoCaller) {
  const TaggedLogger logger("T", 0);
  // A count of 1 fails only the next log call. That line is lost without an exception, and the
  // following call writes normally.
  ozmi_stub::FailNext(ozmi_stub::Op::kLoggerLog, 1, "com.tarsil.ozmi.IoError", "log refused");
  EXPECT_NO_THROW(logger.error("%s: lost", "f"));
  logger.error("%s: kept", "f");
  EXPECT_EQ(Lines(), std::vector<std::string>{"ERROR\t[T]f: kept"});
}

}  // namespace
