// Capacity changes and destruction of array records by the stand-in.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "stub_test_support.h"

namespace stub_test {
namespace {

using ozmi::abi::LoadWord;
using ozmi::abi::StoreWord;

// Copies the word's bytes straight into the schema, so the invalid cases can hand the library
// words with bad fields without going through SchemaFromWord.
OzmiArraySchema RawSchema(uint32_t word) {
  OzmiArraySchema s;
  std::memcpy(&s, &word, sizeof s);
  return s;
}

// A SMALL character record holding text (at most 30 characters).
OzmiAbiArray CharRecord(std::string_view text) {
  // Zero-filled, so the byte after the text is already the terminator.
  OzmiAbiArray a{};
  // The size sits in byte 0 shifted up one with the low bit clear, the SMALL mark; for "abc" that
  // byte is 6, and the characters begin at byte 1.
  a.bytes[0] = static_cast<unsigned char>(text.size() << 1);
  std::memcpy(a.bytes + 1, text.data(), text.size());
  return a;
}

// The characters [0, n) of a record's data.
std::string Chars(const OzmiAbiArray& a, size_t n) {
  // Reads n characters regardless of the size, so a layout can cover hole slots and the terminator
  // past the size.
  return std::string(static_cast<const char*>(OzmiArrayGetData(&a, kCharSchema)), n);
}

class ArrayStorageTest : public StubTest {};

// One capacity change with a hole request, the party that opens the hole, and the expected record
// afterwards.
struct HoleCase {
  const char* name;
  std::string_view contents;
  size_t newCapacity;
  // Fields are index, size and done; done must start at 0.
  ArrayHoleRequest request;
  // Whether the library shifts the tail to open the hole itself or leaves the characters where
  // they were.
  ozmi_stub::HoleOpener opener;
  OzmiArrayStorage storage;
  // size + hole + 1 characters after the call; '?' for hole slots, '|' for the terminator.
  std::string layout;
  // Expected request.done afterwards: 1 when the library opened the hole, 0 when it was left to
  // the caller.
  unsigned char done;
};

TEST_F(ArrayStorageTest, CharacterGrowthPlacesTailAndTerminator) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  // With 30 characters, a 3-slot hole at index 10 into capacity 33 puts "klm..." after three open
  // slots when the library opens it, but leaves the text and terminator untouched when the caller
  // does; even an empty hole into capacity 40 moves "abc" to LARGE and counts as done.
  const HoleCase cases[] = {
      {"library opens, to LARGE", thirty, 33, {10, 3, 0}, ozmi_stub::HoleOpener::kLibrary, OZMI_ARRAY_LARGE,
       "abcdefghij???klmnopqrstuvwxyz0123|", 1},
      {"caller opens, to LARGE", thirty, 33, {10, 3, 0}, ozmi_stub::HoleOpener::kCaller, OZMI_ARRAY_LARGE,
       "abcdefghijklmnopqrstuvwxyz0123|???", 0},
      {"library opens at the end", thirty, 31, {30, 1, 0}, ozmi_stub::HoleOpener::kLibrary, OZMI_ARRAY_LARGE,
       "abcdefghijklmnopqrstuvwxyz0123?|", 1},
      {"library opens in place", "abc", 10, {1, 2, 0}, ozmi_stub::HoleOpener::kLibrary, OZMI_ARRAY_SMALL, "a??bc|",
       1},
      {"caller opens in place", "abc", 10, {1, 2, 0}, ozmi_stub::HoleOpener::kCaller, OZMI_ARRAY_SMALL, "abc|??", 0},
      {"empty hole", "abc", 40, {3, 0, 0}, ozmi_stub::HoleOpener::kLibrary, OZMI_ARRAY_LARGE, "abc|", 1},
  };
  for (const HoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets the same input be checked with either party opening the hole.
    ozmi_stub::SetHoleOpener(c.opener);
    OzmiAbiArray a = CharRecord(c.contents);
    ArrayHoleRequest request = c.request;
    ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, c.newCapacity, &request, 0)),
              TakeError(nullptr));
    EXPECT_EQ(OzmiArrayGetStorage(&a, kCharSchema), c.storage);
    // Hole slots are not counted in the size; for "abc" with a 2-slot hole the size stays 3 until
    // the caller stores a new one.
    EXPECT_EQ(OzmiArrayGetSize(&a, kCharSchema), c.contents.size()) << "the caller's size word is kept";
    if (c.storage == OZMI_ARRAY_LARGE) {
      EXPECT_EQ(OzmiArrayGetLargeCapacity(&a), c.newCapacity);
    }
    EXPECT_EQ(request.done, c.done);
    std::string layout = Chars(a, c.layout.size());
    // Hole slots hold unspecified characters, so they are masked to '?'; a '|' position must hold
    // '\0' and otherwise turns into '!' so the mismatch shows in the layout.
    for (size_t i = 0; i < layout.size(); ++i) {
      if (c.layout[i] == '?') layout[i] = '?';
      if (c.layout[i] == '|') layout[i] = layout[i] == '\0' ? '|' : '!';
    }
    EXPECT_EQ(layout, c.layout);
    DestroyString(a);
  }
}

// An element that records its own address, so a bytewise copy that skipped the element function
// leaves self pointing at the old slot.
struct Tracked {
  uint64_t value;
  const Tracked* self;  // its own address while constructed, null once destroyed
};

// Counts across every call of TrackedFn, so the test can check running totals after each capacity
// change.
struct MoveLog {
  int moves = 0;
  int destroys = 0;
};

// The element function of Tracked; user points at a MoveLog.
void TrackedFn(void* elements, void* dst, size_t count, uintptr_t user) {
  // user carries the MoveLog address as an integer.
  auto* log = reinterpret_cast<MoveLog*>(user);
  auto* src = static_cast<Tracked*>(elements);
  auto* to = static_cast<Tracked*>(dst);
  for (size_t i = 0; i < count; ++i) {
    // Catches sources that were copied bytewise or already destroyed.
    if (src[i].self != &src[i]) ADD_FAILURE() << "element " << i << " is not a constructed element";
    // With a null destination the call only destroys, which is how the test tears the elements
    // down before freeing the storage.
    if (to != nullptr) {
      to[i] = Tracked{src[i].value, &to[i]};
      ++log->moves;
    }
    // Marks the source destroyed whether or not it was moved, so each move also counts one
    // destroy.
    src[i].self = nullptr;
    ++log->destroys;
  }
}

constexpr uint32_t kTrackedSchemaWord = 0x30010;  // 16 bytes, 8-aligned

// Reads n values and checks each element's self still matches its slot, which holds only for
// elements built by Construct or moved through TrackedFn.
std::vector<uint64_t> Values(const OzmiAbiArray& a, size_t n) {
  auto* data = static_cast<const Tracked*>(OzmiArrayGetData(&a, ozmi::abi::SchemaFromWord(kTrackedSchemaWord)));
  std::vector<uint64_t> values;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(data[i].self, &data[i]) << "element " << i << " was not moved through the element function";
    values.push_back(data[i].value);
  }
  return values;
}

void Construct(OzmiAbiArray& a, size_t index, uint64_t value) {
  auto* data = static_cast<Tracked*>(OzmiArrayGetData(&a, ozmi::abi::SchemaFromWord(kTrackedSchemaWord)));
  data[index] = Tracked{value, &data[index]};
}

// After filling a hole the caller writes the new size itself: size shifted up one, with the LARGE
// bit in the low bit.
void SetLargeSize(OzmiAbiArray& a, size_t size) { StoreWord(&a, 0, uint64_t{size} << 1 | OZMI_ARRAY_LARGE); }

TEST_F(ArrayStorageTest, ClassElementsMoveThroughTheElementFunction) {
  const OzmiArraySchema schema = ozmi::abi::SchemaFromWord(kTrackedSchemaWord);
  MoveLog log;
  const auto user = reinterpret_cast<uintptr_t>(&log);
  const size_t blocks = ozmi_stub::LiveHeapBlocks();

  OzmiAbiArray a{};
  Construct(a, 0, 7);  // the one inline slot, at offset 8
  // Size 1 in byte 0, SMALL.
  a.bytes[0] = 1 << 1;
  // A 2-slot hole at the front into capacity 4 moves the record to the heap; element 7 lands at
  // index 2 through one move.
  ArrayHoleRequest front{0, 2, 0};
  ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, schema, &TrackedFn, user, 4, &front, 0)), TakeError(nullptr));
  EXPECT_EQ(front.done, 1);
  EXPECT_EQ(log.moves, 1);
  const auto* tail = static_cast<const Tracked*>(OzmiArrayGetData(&a, schema)) + 2;
  EXPECT_EQ(tail->self, tail);
  EXPECT_EQ(tail->value, 7u);
  Construct(a, 0, 5);
  Construct(a, 1, 6);
  // The test fills the hole with 5 and 6 and sets size 3, since the library leaves the size alone.
  SetLargeSize(a, 3);
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks + 1);

  // Same capacity: the hole is opened in place, one element at a time from the last.
  const void* storage = OzmiArrayGetData(&a, schema);
  // Hole at 1 in [5, 6, 7]: 7 moves from 2 to 3, then 6 from 1 to 2, bringing the move count from
  // 1 to 3.
  ArrayHoleRequest middle{1, 1, 0};
  ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, schema, &TrackedFn, user, 4, &middle, 0)), TakeError(nullptr));
  EXPECT_EQ(OzmiArrayGetData(&a, schema), storage);
  EXPECT_EQ(log.moves, 3);
  Construct(a, 1, 9);
  SetLargeSize(a, 4);
  EXPECT_EQ(Values(a, 4), (std::vector<uint64_t>{5, 9, 6, 7}));

  // Growth without a request moves everything to new storage and frees the old block.
  ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, schema, &TrackedFn, user, 8, nullptr, 0)), TakeError(nullptr));
  EXPECT_NE(OzmiArrayGetData(&a, schema), storage);
  EXPECT_EQ(log.moves, 7);
  EXPECT_EQ(log.destroys, 7);
  EXPECT_EQ(Values(a, 4), (std::vector<uint64_t>{5, 9, 6, 7}));
  // The old block is freed and the new one counted, so the live count is still one above the
  // start.
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks + 1);

  // Destroys the four elements first, since OzmiArrayFinishDestroy only frees the storage.
  TrackedFn(OzmiArrayGetData(&a, schema), nullptr, 4, user);
  OzmiArrayFinishDestroy(&a, schema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 0u);
}

TEST_F(ArrayStorageTest, LargeStorageHasTheElementAlignmentAndATerminator) {
  // Each schema's data address must be a multiple of 1 << alignLog2.
  for (uint32_t word : {0x380001u, 0x30008u, 0x30020u, 0x40010u, 0x70080u}) {
    SCOPED_TRACE(word);
    const OzmiArraySchema schema = ozmi::abi::SchemaFromWord(word);
    OzmiAbiArray a{};
    ASSERT_EQ(TakeError(OzmiArrayChangeCapacity(&a, schema, nullptr, 0, 40, nullptr, 0)), TakeError(nullptr));
    ASSERT_EQ(OzmiArrayGetStorage(&a, schema), OZMI_ARRAY_LARGE);
    EXPECT_EQ(OzmiArrayGetSize(&a, schema), 0u);
    EXPECT_EQ(OzmiArrayGetLargeCapacity(&a), 40u);
    const auto address = reinterpret_cast<uintptr_t>(OzmiArrayGetData(&a, schema));
    EXPECT_EQ(address % (uintptr_t{1} << schema.alignLog2), 0u);
    // For schemas with z set, even empty storage must start with '\0'.
    if (schema.z != 0) {
      EXPECT_EQ(*static_cast<const char*>(OzmiArrayGetData(&a, schema)), '\0');
    }
    OzmiArrayFinishDestroy(&a, schema);
  }
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 0u);
}

struct InvalidCase {
  const char* name;
  uint32_t schemaWord;
  std::string_view contents;
  void (*shape)(OzmiAbiArray&);  // turns the record into a bad one, or null
  size_t newCapacity;
  std::optional<ArrayHoleRequest> request;
  int32_t flags;
  // The error's lineage and message that the call must return.
  ErrorText expected;
};

constexpr std::string_view kInvalid = "com.tarsil.ozmi.InvalidArgumentError";
// A lineage lists the error's own type first and then its ancestors, separated by commas.
constexpr std::string_view kOutOfBounds = "com.tarsil.ozmi.OutOfBoundsError,com.tarsil.ozmi.InvalidArgumentError";

// A static buffer the library never allocated, for records whose LARGE pointer must be refused.
unsigned char g_foreignStorage[64];

TEST_F(ArrayStorageTest, InvalidCallsFailAndLeaveTheArrayUnchanged) {
  // Each case must fail before touching the record; in the last, 1 << 33 is 8589934592 characters.
  const InvalidCase cases[] = {
      {"element size 0", 0x380000, "abc", nullptr, 10, std::nullopt, 0, {std::string(kInvalid), "element size 0"}},
      {"reserved bits", 0x380001 | 1u << 22, "abc", nullptr, 10, std::nullopt, 0,
       {std::string(kInvalid), "reserved schema bits set"}},
      {"size not a multiple of the alignment", 0x3000c, "", nullptr, 10, std::nullopt, 0,
       {std::string(kInvalid), "element size 12 is not a multiple of the alignment 8"}},
      {"flags", kCharSchemaWord, "abc", nullptr, 10, std::nullopt, 1, {std::string(kInvalid), "flags must be 0"}},
      {"capacity below the size", kCharSchemaWord, "abcde", nullptr, 4, std::nullopt, 0,
       {std::string(kOutOfBounds), "new capacity 4 below the size 5"}},
      {"hole index beyond the size", kCharSchemaWord, "abcde", nullptr, 40, ArrayHoleRequest{6, 1, 0}, 0,
       {std::string(kOutOfBounds), "hole index 6 beyond the size 5"}},
      {"hole larger than the room", kCharSchemaWord, "abcde", nullptr, 40, ArrayHoleRequest{0, 36, 0}, 0,
       {std::string(kOutOfBounds), "hole of 36 elements does not fit the new capacity 40"}},
      {"request already done", kCharSchemaWord, "abcde", nullptr, 40, ArrayHoleRequest{0, 1, 1}, 0,
       {std::string(kInvalid), "hole request already done"}},
      {"inline size above the inline capacity", kCharSchemaWord, "", [](OzmiAbiArray& a) { a.bytes[0] = 31 << 1; },
       40, std::nullopt, 0,
       {std::string(kInvalid), "malformed array record: inline size above the inline capacity"}},
      {"foreign LARGE storage", kCharSchemaWord, "",
       [](OzmiAbiArray& a) {
         // Low bit set with size 0: a LARGE record.
         StoreWord(&a, 0, 1);
         // The data pointer at offset 8 points at the static buffer.
         StoreWord(&a, 8, reinterpret_cast<uintptr_t>(g_foreignStorage));
         StoreWord(&a, 16, 10);
       },
       40, std::nullopt, 0, {std::string(kInvalid), "malformed array record: storage not allocated here"}},
      {"storage limit", kCharSchemaWord, "abc", nullptr, size_t{1} << 33, std::nullopt, 0,
       {"com.tarsil.ozmi.OutOfMemoryError", "capacity 8589934592 exceeds the storage limit"}},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.name);
    OzmiAbiArray a = CharRecord(c.contents);
    if (c.shape != nullptr) c.shape(a);
    // Snapshot for a byte-for-byte check that failure leaves the record as it was.
    const OzmiAbiArray before = a;
    std::optional<ArrayHoleRequest> request = c.request;
    // A request is passed only when the case has one.
    void* error = OzmiArrayChangeCapacity(&a, RawSchema(c.schemaWord), nullptr, 0, c.newCapacity,
                                          request ? &*request : nullptr, c.flags);
    EXPECT_EQ(TakeError(error), c.expected);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << "the record changed";
    if (request) {
      EXPECT_EQ(request->done, c.request->done);
    }
  }
  // A null array fails with a lineage headed by NullPointerError.
  EXPECT_EQ(TakeError(OzmiArrayChangeCapacity(nullptr, kCharSchema, nullptr, 0, 1, nullptr, 0)),
            (ErrorText{"com.tarsil.ozmi.NullPointerError,com.tarsil.ozmi.InvalidArgumentError", "null array"}));
}

TEST_F(ArrayStorageTest, InjectedFailuresAndTheCallRecord) {
  // The next kChangeCapacity call fails with this error; later calls run normally.
  ozmi_stub::FailNext(ozmi_stub::Op::kChangeCapacity, 1, "com.tarsil.ozmi.OutOfMemoryError", "no room");
  OzmiAbiArray a = CharRecord("abc");
  const OzmiAbiArray before = a;
  // 3 characters plus a 30-slot hole exactly fill capacity 33.
  ArrayHoleRequest request{3, 30, 0};
  EXPECT_EQ(TakeError(OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, 33, &request, 0)),
            (ErrorText{"com.tarsil.ozmi.OutOfMemoryError", "no room"}));
  EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
  EXPECT_EQ(request.done, 0);

  // The same request now succeeds, because only one failure was injected.
  EXPECT_EQ(TakeError(OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, 33, &request, 0)), TakeError(nullptr));
  EXPECT_EQ(TakeError(OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, 40, nullptr, 0)), TakeError(nullptr));
  DestroyString(a);

  // The failed call is recorded too, so there are three entries.
  const auto calls = ozmi_stub::CapacityChangeCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[i].schemaWord, kCharSchemaWord);
    EXPECT_EQ(calls[i].newCapacity, 33u);
    EXPECT_TRUE(calls[i].hasRequest);
    EXPECT_EQ(calls[i].holeIndex, 3u);
    EXPECT_EQ(calls[i].holeSize, 30u);
    EXPECT_EQ(calls[i].flags, 0);
  }
  EXPECT_EQ(calls[2].newCapacity, 40u);
  EXPECT_FALSE(calls[2].hasRequest);
  // With no request the recorded hole index is 0.
  EXPECT_EQ(calls[2].holeIndex, 0u);
}

// An empty character record grown to capacity 40, so it holds LARGE heap storage.
OzmiAbiArray LargeCharRecord() {
  OzmiAbiArray a{};
  void* error = OzmiArrayChangeCapacity(&a, kCharSchema, nullptr, 0, 40, nullptr, 0);
  EXPECT_EQ(TakeError(error), TakeError(nullptr));
  return a;
}

TEST_F(ArrayStorageTest, FinishDestroyFreesOnlyItsOwnStorageOnce) {
  const size_t blocks = ozmi_stub::LiveHeapBlocks();

  OzmiAbiArray a = LargeCharRecord();
  const OzmiAbiArray copy = a;  // a whole-record copy takes the storage over
  OzmiAbiArray moved = copy;
  // Frees the one block both records point at.
  OzmiArrayFinishDestroy(&moved, kCharSchema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 0u);
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks);
  // A second destroy of the same record is refused.
  OzmiArrayFinishDestroy(&moved, kCharSchema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 1u) << "second destroy of one record";
  // The original still points at the block freed through moved, so it is refused too.
  OzmiArrayFinishDestroy(&a, kCharSchema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 2u) << "destroy of storage already freed";

  OzmiAbiArray b = LargeCharRecord();
  // A schema that does not fit the storage is refused and the block stays alive.
  OzmiArrayFinishDestroy(&b, ozmi::abi::SchemaFromWord(0x30008));
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 3u) << "schema that does not fit the storage";
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks + 1);
  OzmiArrayFinishDestroy(&b, kCharSchema);
  EXPECT_EQ(ozmi_stub::LiveHeapBlocks(), blocks);

  OzmiAbiArray foreign{};
  StoreWord(&foreign, 0, 1);
  StoreWord(&foreign, 8, reinterpret_cast<uintptr_t>(g_foreignStorage));
  // Foreign storage and a null record each raise the refused count, from 3 to 5.
  OzmiArrayFinishDestroy(&foreign, kCharSchema);
  OzmiArrayFinishDestroy(nullptr, kCharSchema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 5u);

  OzmiAbiArray small = CharRecord("abc");
  OzmiArrayFinishDestroy(&small, kCharSchema);
  EXPECT_EQ(ozmi_stub::RejectedArrayDestroys(), 5u) << "a SMALL record has nothing to free";
}

}  // namespace
}  // namespace stub_test
