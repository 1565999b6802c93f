// Damaged copies of the built record are rejected, without reading outside
// them (the sanitizer build checks every access).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "record_reader.h"
#include "typelib/verify.h"

namespace typelib::test {
namespace {

using Record = std::vector<unsigned char>;

// Writes a 4-byte value in host byte order at a byte position of the record.
void Put32(Record& record, std::size_t position, std::uint32_t value) {
  std::memcpy(record.data() + position, &value, sizeof value);
}

// Redirects the offset stored at `position` to `target`.
void PointAt(Record& record, std::size_t position, std::size_t target) {
  // FlatBuffers offsets count from where they are stored, so the stored value is target minus
  // position; for example, position 100 and target 160 store 60.
  Put32(record, position, static_cast<std::uint32_t>(target - position));
}

// Builds the same "definition N (name)" label that Verify uses in its reasons.
std::string DefinitionLabel(const RecordReader& reader, const std::string& name) {
  return "definition " + std::to_string(reader.Position(name)) + " (" + name + ")";
}

struct Corruption {
  const char* name;
  // Damages `record` (read through `reader` beforehand) and returns the reason expected.
  std::string (*apply)(Record& record, const RecordReader& reader);
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const Corruption& value, std::ostream* out) { *out << value.name; }

class CorruptRecordTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptRecordTest, IsRejectedWithReason) {
  auto record = BuiltRecord();
  // The reader points into record's own buffer. apply only overwrites bytes and never resizes, so
  // the buffer does not move.
  const RecordReader reader(record.data());
  // Each corruption returns the exact reason Verify must give, not just an expectation that the
  // record fails.
  const auto reason = GetParam().apply(record, reader);
  const auto verdict = Verify(record.data(), record.size());
  EXPECT_FALSE(verdict.ok);
  EXPECT_EQ(verdict.reason, reason);
}

const auto kAccessory = kService + "IAccessory";
const auto kAccessory2 = kService + "IAccessory2";

const Corruption kCorruptions[] = {
    {"RootOffsetPastTheEnd",
     [](Record& record, const RecordReader&) -> std::string {
       // Points the root offset 16 bytes past the end of the record.
       Put32(record, 0, static_cast<std::uint32_t>(record.size() + 16));
       return "malformed FlatBuffers data in the root table";
     }},
    {"RootOffsetZero",
     [](Record& record, const RecordReader&) -> std::string {
       // A root offset of zero fails the same FlatBuffers check as one that points outside.
       Put32(record, 0, 0);
       return "malformed FlatBuffers data in the root table";
     }},
    {"HeaderValue",
     [](Record& record, const RecordReader& reader) -> std::string {
       // Only the second header value changes, so the reason reports 1 and 3 against the expected
       // 1 and 2.
       record[reader.FieldPosition(reader.Root(), layout::root::kHeader2)] = 3;
       return "header values are 1 and 3, expected 1 and 2";
     }},
    {"NamesLongerThanTheRecord",
     [](Record& record, const RecordReader& reader) -> std::string {
       // Replaces the names vector's length word with a count far larger than the record can hold.
       Put32(record, reader.PositionOf(detail::Target(reader.Root(), layout::root::kNames)), 0x7fffffff);
       return "malformed FlatBuffers data in the names";
     }},
    {"NameWithoutTerminator",
     [](Record& record, const RecordReader& reader) -> std::string {
       // Overwrites the NUL byte that ends name 0, so the string runs into the bytes after it.
       const auto name = reader.PositionOf(reader.Name(0).data());
       record[name + reader.Name(0).size()] = 'x';
       return "malformed FlatBuffers data in the names";
     }},
    {"NameMissing",
     [](Record& record, const RecordReader& reader) -> std::string {
       // A length of 194 still fits inside the record, so the FlatBuffers check passes and only
       // the count comparison against 195 fails.
       Put32(record, reader.PositionOf(detail::Target(reader.Root(), layout::root::kNames)), 194);
       return "names has 194 entries, expected 195";
     }},
    {"DefinitionOffsetOutside",
     [](Record& record, const RecordReader& reader) -> std::string {
       const auto definitions = reader.PositionOf(detail::Target(reader.Root(), layout::root::kDefinitions));
       // A vector is a 4-byte length followed by 4-byte offsets, so element k is at 4 + 4k. It is
       // redirected to record.size(), the first byte past the end.
       const auto element = definitions + 4 + 4 * reader.Position(kAccessory);
       PointAt(record, element, record.size());
       return "malformed FlatBuffers data in " + DefinitionLabel(reader, kAccessory);
     }},
    {"VTableOutside",
     [](Record& record, const RecordReader& reader) -> std::string {
       // A table begins with a signed offset to its vtable. A very large value puts the vtable
       // outside the record.
       Put32(record, reader.PositionOf(reader.Definition(kAccessory2)), 0x7fff0000);
       return "malformed FlatBuffers data in " + DefinitionLabel(reader, kAccessory2);
     }},
    {"DefinitionUnionType",
     [](Record& record, const RecordReader& reader) -> std::string {
       const auto types = reader.PositionOf(detail::Target(reader.Root(), layout::root::kDefinitionTypes));
       // The union type vector stores one byte per definition after its length word; 20 lies
       // outside the allowed range of 14 to 17.
       record[types + 4 + reader.Position(kAccessory)] = 20;
       return DefinitionLabel(reader, kAccessory) + " has union type 20, expected 14 to 17";
     }},
    {"UnknownTypeTag",
     [](Record& record, const RecordReader& reader) -> std::string {
       record[reader.FieldPosition(reader.Definition(kAccessory2), layout::interface_def::kParentType)] = 99;
       return DefinitionLabel(reader, kAccessory2) + ": unknown type tag 99";
     }},
    {"Index",
     [](Record& record, const RecordReader& reader) -> std::string {
       // IAccessory2 keeps its position but claims index 7.
       Put32(record, reader.FieldPosition(reader.Definition(kAccessory2), layout::definition::kIndex), 7);
       return DefinitionLabel(reader, kAccessory2) + " has index 7";
     }},
    {"FlippedHash",
     [](Record& record, const RecordReader& reader) -> std::string {
       // Flips the lowest bit of the stored hash, so the two values in the reason differ only in
       // that bit.
       record[reader.FieldPosition(reader.Definition(kAccessory2), layout::definition::kHash)] ^= 1;
       return "IAccessory2 has hash 0xbab75e89, expected 0xbab75e88";
     }},
    {"ParentIsNotADefinition",
     [](Record& record, const RecordReader& reader) -> std::string {
       const auto* definition = reader.Definition(kAccessory2);
       // Keeps tag 14 but points the parent offset at a method table: a valid table, yet not a
       // definition.
       PointAt(record, reader.FieldPosition(definition, layout::interface_def::kParent),
               reader.PositionOf(reader.Method(kAccessory2, "getAvailableFirmwareVersion")));
       return "IAccessory2 parent: type tag 14 points at a table that is not a definition";
     }},
    {"ParentOfAnotherKind",
     [](Record& record, const RecordReader& reader) -> std::string {
       // Points the parent at a real definition, Protocol, but a structure is the wrong kind of
       // definition for a parent.
       PointAt(record, reader.FieldPosition(reader.Definition(kAccessory2), layout::interface_def::kParent),
               reader.PositionOf(reader.Definition(kService + "Protocol")));
       return "IAccessory2 parent: type tag 14 refers to the structure Protocol";
     }},
    {"PositionOutOfRange",
     [](Record& record, const RecordReader& reader) -> std::string {
       const auto* method = reader.Method(kOzmi + "IStandard", "tryQueryInterface");
       // Position 500 is beyond the 195 definitions, although the bytes themselves stay in bounds.
       Put32(record, reader.PositionOf(detail::Target(method, layout::method::kReturn)), 500);
       return "IStandard.tryQueryInterface result: position 500 is out of range";
     }},
};

// Each instantiated test is named after its corruption.
INSTANTIATE_TEST_SUITE_P(Record, CorruptRecordTest, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CorruptRecordEdgeTest, ShortOrMissingRecord) {
  const auto record = BuiltRecord();
  // A null record is reported as "no record" even when a size is given.
  EXPECT_EQ(Verify(nullptr, 64).reason, "no record");
  for (const std::size_t size : {0, 4, 7}) {
    EXPECT_EQ(Verify(record.data(), size).reason,
              "record of " + std::to_string(size) + " bytes is shorter than its 8-byte header");
  }
}

// Copies the record to one byte past the start of a heap allocation, so its address is not a
// multiple of 8.
TEST(CorruptRecordEdgeTest, MisalignedRecord) {
  const auto record = BuiltRecord();
  Record shifted(record.size() + 1);
  std::memcpy(shifted.data() + 1, record.data(), record.size());
  EXPECT_EQ(Verify(shifted.data() + 1, record.size()).reason, "record is not 8-byte aligned in memory");
}

TEST(CorruptRecordEdgeTest, FileIdentifierBytes) {
  // Each of bytes 4 to 7 is damaged on its own in a fresh copy, and each gives the same reason.
  for (std::size_t position = 4; position < 8; ++position) {
    auto record = BuiltRecord();
    record[position] = 'T';
    EXPECT_EQ(Verify(record.data(), record.size()).reason, "bytes 4 to 7 are not zero") << position;
  }
}

// Each truncation is a fresh allocation of exactly that size, so any read
// past its end is a heap overflow the sanitizer reports.
TEST(CorruptRecordFuzzTest, TruncationsAreRejected) {
  const auto record = BuiltRecord();
  // Every length below 512 is tried, then every seventh (512, 519, ...). The loop stops before the
  // full size, so every length tried is short.
  for (std::size_t size = 0; size < record.size(); size += size < 512 ? 1 : 7) {
    const Record truncated(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
    const auto verdict = Verify(truncated.data(), truncated.size());
    EXPECT_FALSE(verdict.ok) << size;
    EXPECT_NE(verdict.reason, "") << size;
  }
}

TEST(CorruptRecordFuzzTest, RandomByteChangesNeverReadOutside) {
  const auto record = BuiltRecord();
  // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> position(0, record.size() - 1);
  std::uniform_int_distribution<int> bits(1, 255);
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    auto damaged = record;
    // round % 3 makes one, two or three changes. Each change XORs with a value from 1 to 255, so
    // the chosen byte always changes.
    for (int change = 0; change <= round % 3; ++change) damaged[position(random)] ^= static_cast<unsigned char>(bits(random));
    const auto verdict = Verify(damaged.data(), damaged.size());
    // A verdict must be ok exactly when its reason is empty, whether or not the damage was caught.
    EXPECT_EQ(verdict.ok, verdict.reason.empty()) << round;
    // Counts rejections for the threshold check that follows: more than half of the 3000 rounds.
    rejected += verdict.ok ? 0 : 1;
  }
  // Most bytes matter: offsets, tags, names, hashes, counts.
  EXPECT_GT(rejected, 1500);
}

}  // namespace
}  // namespace typelib::test
