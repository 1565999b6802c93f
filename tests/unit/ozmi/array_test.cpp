/*
 * Checks ozmi's BaseArray for char, pointer and String elements against the stub framework by
 * reading the raw record behind each array. The tests cover inline storage and the switch to LARGE
 * storage, the capacity-change calls the stub records, and hole opening done by either the library
 * or the caller. They also cover moves and copies that must read the source before releasing old
 * contents, and failed growth or throwing copies that must leave the array as it was. Probe
 * objects count references, so each test can check that moves and releases add or drop none by
 * mistake.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozmi/detail/array-impl.h"
#include "ozmi/errors.h"
#include "ozmi/iface/framework.h"
#include "ozmi/string.h"
#include "probe.h"
#include "stub_fixture.h"

namespace {

using ozmi::BasePtr;
using ozmi::IStandard;
using ozmi::String;
using ozmi::detail::ArrayPolicyNonZ;
using ozmi::detail::ArrayPolicyZ;
using ozmi::detail::BaseArray;
using ozmi_stub::HoleOpener;

using CharArray = BaseArray<char, ArrayPolicyZ>;
using PtrArray = BaseArray<BasePtr<IStandard>, ArrayPolicyNonZ>;
using StringArray = BaseArray<String, ArrayPolicyNonZ>;

// Exposes the array's raw record bytes through Abi(), so the tests can check layout directly
// rather than only through the container interface.
template <class A>
const unsigned char* Record(const A& a) {
  return a.Abi()->bytes;
}

// The low bit of the record's first byte is read as the LARGE flag; with thirty inline chars the
// tests expect that byte to be 60 with the bit clear.
template <class A>
bool IsLarge(const A& a) {
  return (Record(a)[0] & 1) != 0;
}

// Copies only begin to end, so the terminator that ArrayPolicyZ keeps after the last character
// never appears in the text.
std::string Text(const CharArray& a) { return std::string(a.begin(), a.end()); }

class ArrayTest : public StubTest {};

TEST_F(ArrayTest, SchemaWordsAndEmptyRecords) {
  EXPECT_EQ(ozmi::abi::SchemaWord(CharArray::Schema()), 0x380001u);
  EXPECT_EQ(ozmi::abi::SchemaWord(PtrArray::Schema()), 0x30008u);
  EXPECT_EQ(ozmi::abi::SchemaWord(StringArray::Schema()), 0x30020u);

  CharArray chars;
  EXPECT_EQ(Record(chars)[0], 0);
  EXPECT_EQ(Record(chars)[1], 0);
  EXPECT_EQ(chars.size(), 0u);
  EXPECT_EQ(chars.capacity(), 30u);
  // Inline character data starts one byte into the record, right after the byte that carries the
  // flag.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(chars.data()), Record(chars) + 1);

  PtrArray ptrs;
  EXPECT_EQ(ptrs.capacity(), 3u);
  // Pointer elements start at offset 8 instead, so the record has room for three of them inline.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(ptrs.data()), Record(ptrs) + 8);

  StringArray strings;
  // Strings get no inline room, so the first String ever inserted must ask the framework for
  // storage.
  EXPECT_EQ(strings.capacity(), 0u);
  EXPECT_EQ(CharArray::max_size(), 2147483647u);
  EXPECT_EQ(PtrArray::max_size(), 2147483647u);
}

// Each hole test runs once per HoleOpener value set in the stub, so both ways of opening the gap
// during growth must give the same contents.
class ArrayHoleTest : public StubTest, public ::testing::WithParamInterface<HoleOpener> {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    ozmi_stub::SetHoleOpener(GetParam());
  }
};

TEST_P(ArrayHoleTest, CharactersGrowFromInlineToLargeAtTheThirtyFirst) {
  CharArray a;
  const std::string thirty(30, 'x');
  // Thirty characters exactly fill the inline capacity, so no capacity change is requested yet.
  a.insert(a.cend(), thirty.begin(), thirty.end());
  EXPECT_FALSE(IsLarge(a));
  EXPECT_EQ(Record(a)[0], 60);
  EXPECT_TRUE(ozmi_stub::CapacityChangeCalls().empty());

  const char one = 'y';
  // The thirty-first character, inserted at index 10, forces one growth call for capacity 31 that
  // carries hole index 10 and size 1, so the framework leaves the gap where the new character
  // goes.
  a.insert(a.cbegin() + 10, &one, &one + 1);
  const auto calls = ozmi_stub::CapacityChangeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].schemaWord, 0x380001u);
  EXPECT_EQ(calls[0].newCapacity, 31u);
  EXPECT_TRUE(calls[0].hasRequest);
  EXPECT_EQ(calls[0].holeIndex, 10u);
  EXPECT_EQ(calls[0].holeSize, 1u);
  EXPECT_TRUE(IsLarge(a));
  EXPECT_EQ(Text(a), std::string(10, 'x') + "y" + std::string(20, 'x'));
  // The terminator must still follow the last character after the move to LARGE storage.
  EXPECT_EQ(a.data()[a.size()], '\0');
}

TEST_P(ArrayHoleTest, PointersMoveIntoTheHoleWithoutCountChanges) {
  Probe p[5];
  PtrArray a;
  std::vector<BasePtr<IStandard>> src;
  for (Probe& probe : p) src.push_back(BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&probe)));
  // Three fit inline, at offsets 8, 16 and 24.
  a.insert(a.cend(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.begin() + 3));
  EXPECT_FALSE(IsLarge(a));
  for (int i = 0; i < 3; ++i) {
    void* word;
    // The memcpy reads each pointer-sized word out of the byte record without an unaligned pointer
    // cast.
    std::memcpy(&word, Record(a) + 8 * (i + 1), sizeof word);
    EXPECT_EQ(word, &p[i]);
  }
  // Two more go in at index 1: the framework grows to exactly 5.
  a.insert(a.cbegin() + 1, std::make_move_iterator(src.begin() + 3), std::make_move_iterator(src.end()));
  ASSERT_EQ(ozmi_stub::CapacityChangeCalls().size(), 1u);
  EXPECT_EQ(ozmi_stub::CapacityChangeCalls()[0].newCapacity, 5u);
  ASSERT_EQ(a.size(), 5u);
  // Inserting p3 and p4 at index 1 shifts p1 and p2 back, giving the order 0, 3, 4, 1, 2.
  const Probe* order[] = {&p[0], &p[3], &p[4], &p[1], &p[2]};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(static_cast<const void*>(a[i].get()), order[i]) << i;
  // A count of one for every probe shows that neither the moves into the array nor the growth
  // added or dropped a reference.
  for (Probe& probe : p) EXPECT_EQ(probe.count(), 1);
  // Assigning an empty array releases all five elements, so every probe count falls to zero.
  a = PtrArray();
  for (Probe& probe : p) EXPECT_EQ(probe.count(), 0);
}

// The name generator gives the two instances readable suffixes, Library and Caller, instead of
// numeric indexes.
INSTANTIATE_TEST_SUITE_P(WhoOpensHoles, ArrayHoleTest,
                         ::testing::Values(HoleOpener::kLibrary, HoleOpener::kCaller),
                         [](const auto& info) {
                           return info.param == HoleOpener::kLibrary ? std::string("Library")
                                                                     : std::string("Caller");
                         });

TEST_F(ArrayTest, AnArrayOfStringsAsksForExactlyOneSlot) {
  StringArray a;
  String s("a text longer than thirty characters, so LARGE");
  const size_t before = ozmi_stub::CapacityChangeCalls().size();
  a.insert(a.cend(), &s, &s + 1);
  const auto calls = ozmi_stub::CapacityChangeCalls();
  // The string is longer than thirty characters, so its copy needs storage of its own; the array's
  // slot is requested before that storage.
  ASSERT_EQ(calls.size(), before + 2);  // the array's slot, then the copied string's storage
  EXPECT_EQ(calls[before].schemaWord, 0x30020u);
  EXPECT_EQ(calls[before].newCapacity, 1u);
  EXPECT_EQ(a[0], s);
}

TEST_F(ArrayTest, AFailedGrowthLeavesTheArrayAsItWas) {
  CharArray a;
  const std::string thirty(30, 'q');
  a.insert(a.cend(), thirty.begin(), thirty.end());
  unsigned char before[32];
  std::memcpy(before, Record(a), 32);
  // The stub is set to refuse the next capacity change with this error type and message.
  ozmi_stub::FailNext(ozmi_stub::Op::kChangeCapacity, 1, "com.tarsil.ozmi.OutOfMemoryError",
                      "no room");
  try {
    a.insert(a.cbegin(), thirty.begin(), thirty.end());
    FAIL() << "no exception";
  } catch (const ozmi::errors::OutOfMemoryError<void>& e) {
    EXPECT_STREQ(e.what(), "[com.tarsil.ozmi.OutOfMemoryError]: no room");
  }
  // These 32 bytes cover the flag byte, the thirty characters and the terminator, and they must be
  // unchanged after the failed growth.
  EXPECT_EQ(std::memcmp(before, Record(a), 32), 0);
  EXPECT_EQ(Text(a), thirty);
}

TEST_F(ArrayTest, TheLengthLimitIsRefusedWithoutAskingTheFramework) {
  CharArray a;
  try {
    // Even a request equal to max_size is rejected with std::length_error before any framework
    // call, and the inline capacity of 30 stays.
    a.reserve(2147483647);
    FAIL() << "no exception";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_TRUE(ozmi_stub::CapacityChangeCalls().empty());
  EXPECT_EQ(a.capacity(), 30u);
}

TEST_F(ArrayTest, EraseAndEmptyInsertsKeepStorageAndTerminator) {
  CharArray a;
  // Forty characters exceed the inline thirty, so the array holds LARGE storage for the rest of
  // the test.
  const std::string text = "0123456789012345678901234567890123456789";
  a.insert(a.cend(), text.begin(), text.end());
  const size_t calls = ozmi_stub::CapacityChangeCalls().size();

  // An empty erase and an empty insert each return an iterator at their position and make no
  // capacity call.
  EXPECT_EQ(a.erase(a.cbegin() + 3, a.cbegin() + 3), a.begin() + 3);
  EXPECT_EQ(a.insert(a.cbegin() + 4, text.end(), text.end()), a.begin() + 4);
  EXPECT_EQ(ozmi_stub::CapacityChangeCalls().size(), calls);
  EXPECT_EQ(Text(a), text);

  // Erasing indexes 1 and 2 closes the gap, and the terminator moves down to the new end.
  EXPECT_EQ(a.erase(a.cbegin() + 1, a.cbegin() + 3), a.begin() + 1);
  EXPECT_EQ(Text(a), "0" + text.substr(3));
  EXPECT_EQ(a.data()[a.size()], '\0');

  // Erasing everything keeps the LARGE storage rather than going back inline; only the size drops
  // to zero, with the terminator at index 0.
  a.erase(a.cbegin(), a.cend());
  EXPECT_TRUE(IsLarge(a));
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.data()[0], '\0');
}

TEST_F(ArrayTest, MovesTakeElementsOrStorageAndLeaveTheSourceEmpty) {
  Probe p[2];
  PtrArray small;
  BasePtr<IStandard> ptrs[] = {BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&p[0])),
                               BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&p[1]))};
  small.insert(small.cend(), std::make_move_iterator(std::begin(ptrs)),
               std::make_move_iterator(std::end(ptrs)));
  PtrArray& alias = small;
  // Self-move through an alias must keep both elements instead of emptying the array.
  small = std::move(alias);
  EXPECT_EQ(small.size(), 2u);

  PtrArray target;
  target = std::move(small);
  EXPECT_EQ(small.size(), 0u);
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(static_cast<void*>(target[1].get()), &p[1]);
  EXPECT_EQ(p[0].count(), 1);
  // Zero addRefs shows that the move carried the pointers over as they were, without taking new
  // references.
  EXPECT_EQ(p[0].addRefs, 0);

  CharArray large;
  const std::string text(40, 'L');
  large.insert(large.cend(), text.begin(), text.end());
  const void* storage = large.data();
  // Move construction takes the LARGE storage pointer itself and leaves the source an empty inline
  // array.
  CharArray taker(std::move(large));
  EXPECT_EQ(static_cast<const void*>(taker.data()), storage);
  EXPECT_EQ(large.size(), 0u);
  EXPECT_FALSE(IsLarge(large));
  EXPECT_EQ(Text(taker), text);
}

// The source is read before the old contents are released: the target holds the last
// reference to the object that holds the source, which frees itself on that release.
TEST_F(ArrayTest, AssignmentTakesTheSourceBeforeReleasingTheOldContents) {
  struct Case {
    const char* name;
    size_t elements;  // 2 stay inline, 5 need LARGE storage
    bool move;
  };
  const Case cases[] = {
      {"move, inline source", 2, true},
      {"move, LARGE source", 5, true},
      {"copy, inline source", 2, false},
      {"copy, LARGE source", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe others[5];
    bool freed = false;
    // The owner holds the member array and a probe; by the comment above, it frees itself when
    // that probe's last reference goes, setting freed.
    auto* owner = SelfFreeing<PtrArray>::New(&freed);
    for (size_t i = 0; i < c.elements; ++i) {
      const BasePtr<IStandard> p = BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&others[i]));
      owner->member.insert(owner->member.cend(), &p, &p + 1);
    }
    PtrArray target;
    {
      // Target's only element becomes the last reference to the owner, so releasing target's old
      // contents destroys the source array too.
      BasePtr<IStandard> last = BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&owner->probe));
      target.insert(target.cend(), std::make_move_iterator(&last), std::make_move_iterator(&last + 1));
    }
    // Five elements exceed the three inline pointer slots, so both storage kinds are tested for
    // both move and copy.
    if (c.move) {
      target = std::move(owner->member);
    } else {
      target = owner->member;
    }
    // The owner was freed, yet target holds all the source's elements with counts of one, so the
    // source was taken before the release.
    EXPECT_TRUE(freed);
    ASSERT_EQ(target.size(), c.elements);
    for (size_t i = 0; i < c.elements; ++i) {
      EXPECT_EQ(static_cast<void*>(target[i].get()), &others[i]) << i;
      EXPECT_EQ(others[i].count(), 1) << i;
    }
  }
}

TEST_F(ArrayTest, CopyingAnArrayOntoItselfChangesNothing) {
  Probe p;
  PtrArray a;
  const BasePtr<IStandard> ptr = BasePtr<IStandard>::Adopt(reinterpret_cast<IStandard*>(&p));
  a.insert(a.cend(), &ptr, &ptr + 1);
  const PtrArray& alias = a;
  a = alias;
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(static_cast<void*>(a[0].get()), &p);
  // A count of two comes from the local ptr and the single element, so the self-copy neither
  // duplicated nor released anything.
  EXPECT_EQ(p.count(), 2);
}

// An element whose copy throws at a chosen value; moves never throw.
struct Fragile {
  // Counts every live Fragile, however it was made, so the test can detect copies left behind by a
  // failed insert.
  static inline int alive = 0;
  int v;
  explicit Fragile(int value) : v(value) { ++alive; }
  Fragile(const Fragile& o) : v(o.v) {
    if (v < 0) throw std::runtime_error("copy refused");
    ++alive;
  }
  Fragile(Fragile&& o) noexcept : v(o.v) { ++alive; }
  ~Fragile() { --alive; }
};

// Both openers run inside one test here, and the stub's opener is switched on each pass.
TEST_F(ArrayTest, AThrowingFillClosesTheHole) {
  for (HoleOpener opener : {HoleOpener::kLibrary, HoleOpener::kCaller}) {
    ozmi_stub::SetHoleOpener(opener);
    {
      BaseArray<Fragile, ArrayPolicyNonZ> a;
      std::vector<Fragile> first;
      for (int v : {1, 2, 3}) first.emplace_back(v);
      a.insert(a.cend(), first.begin(), first.end());
      // Seven fit inline; these force growth and fail at the third copy.
      std::vector<Fragile> more;
      for (int v : {10, 11, -1, 12, 13, 14, 15}) more.emplace_back(v);
      EXPECT_THROW(a.insert(a.cbegin() + 1, more.begin(), more.end()), std::runtime_error);
      ASSERT_EQ(a.size(), 3u);
      EXPECT_EQ(a[0].v, 1);
      EXPECT_EQ(a[1].v, 2);
      EXPECT_EQ(a[2].v, 3);
      // The total of 13 is 3 in first, 7 in more and the 3 still in the array, so no half-made
      // copy survives.
      EXPECT_EQ(Fragile::alive, 13);  // the two sources and the array
    }
    // Once the scope closes, every Fragile is gone, including any made during the failed fill.
    EXPECT_EQ(Fragile::alive, 0);
  }
}

}  // namespace
