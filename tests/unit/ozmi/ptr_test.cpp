/*
 * Tests BasePtr, a counting owner of a framework interface pointer, and View, a non-counting one,
 * against Probe objects whose counters show each AddRef and Release. The tests cover copy, move,
 * reset, detach, adopt and self-assignment. They check assignment order when the source lives
 * inside the object being released, and owners made back from views. For TryQueryInterface and
 * QueryInterface they check the name, hash and flags passed and how a tagged answer takes the
 * source's reference. They also check how an error answer or a malformed word becomes a thrown
 * exception while the source keeps its reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "connectivity_controller/errors.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/errors.h"
#include "ozmi/iface/framework.h"
#include "probe.h"
#include "stub_fixture.h"

namespace {

using ozmi::BasePtr;
using ozmi::IDefaultLoggerConfigurator;
using ozmi::IStandard;
using ozmi::View;

// A Probe's face is the Probe itself; the cast lets the pointers hold it as an IStandard.
IStandard* Face(Probe& p) { return reinterpret_cast<IStandard*>(p.face()); }

class PtrTest : public StubTest {};

TEST_F(PtrTest, CopyMoveAndResetCountReferencesOnce) {
  Probe p;
  {
    // Adopt takes the Probe's initial reference, so no AddRef happens.
    BasePtr<IStandard> a = BasePtr<IStandard>::Adopt(Face(p));
    EXPECT_EQ(p.addRefs, 0);
    BasePtr<IStandard> b(a);
    EXPECT_EQ(p.count(), 2);
    BasePtr<IStandard> c(std::move(b));
    // The moved-from pointer is empty and the count unchanged: the reference moved rather than
    // being copied.
    EXPECT_FALSE(b);
    EXPECT_EQ(p.count(), 2);
    c.Reset();
    EXPECT_FALSE(c);
    EXPECT_EQ(p.count(), 1);
    // Resetting an empty pointer releases nothing, so releases stays 1.
    c.Reset();
    EXPECT_EQ(p.releases, 1);
    IStandard* raw = a.Detach();
    EXPECT_EQ(raw, Face(p));
    EXPECT_FALSE(a);
    // Detach hands the reference out without releasing it. Adopting it back lets the scope's end
    // release it, bringing the count to 0.
    a = BasePtr<IStandard>::Adopt(raw);
  }
  EXPECT_EQ(p.count(), 0);

  // Copying and moving an empty pointer must touch no object.
  BasePtr<IStandard> empty;
  BasePtr<IStandard> emptyCopy(empty);
  BasePtr<IStandard> emptyMoved(std::move(empty));
  EXPECT_TRUE(!emptyCopy && !emptyMoved && emptyCopy == BasePtr<IStandard>(nullptr));
}

TEST_F(PtrTest, SelfAssignmentChangesNothing) {
  Probe p;
  BasePtr<IStandard> a = BasePtr<IStandard>::Adopt(Face(p));
  BasePtr<IStandard>& alias = a;
  // Self copy and self move keep the object and neither add nor release.
  a = alias;
  EXPECT_EQ(a.get(), Face(p));
  a = std::move(alias);
  EXPECT_EQ(a.get(), Face(p));
  EXPECT_EQ(p.addRefs, 0);
  EXPECT_EQ(p.releases, 0);
  BasePtr<IStandard> same(a);
  // Assigning from another owner of the same object adds one and releases one, leaving both
  // references.
  a = same;  // two pointers to one object
  EXPECT_EQ(p.count(), 2);
}

// The new object is taken before the old one is released: the source may live inside
// the object the assignment releases, which frees itself on that release.
TEST_F(PtrTest, AssignmentTakesTheNewObjectBeforeReleasingTheOld) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    Probe other;
    bool freed = false;
    // holder deletes itself, member included, when its probe's count reaches 0.
    auto* holder = SelfFreeing<BasePtr<IStandard>>::New(&freed);
    holder->member = BasePtr<IStandard>::Adopt(Face(other));
    // outer holds holder's only reference, so the assignment's release frees the very object
    // containing the source.
    BasePtr<IStandard> outer = BasePtr<IStandard>::Adopt(Face(holder->probe));
    if (move) {
      outer = std::move(holder->member);
    } else {
      outer = holder->member;
    }
    // On copy, other rises to 2 and then drops to 1 when the freed member releases. On move,
    // member's single reference passes to outer. Either way, only outer's reference remains.
    EXPECT_TRUE(freed);
    EXPECT_EQ(outer.get(), Face(other));
    EXPECT_EQ(other.count(), 1);
  }
}

TEST_F(PtrTest, ViewsCountNothingAndOwnersMadeFromViewsCountOne) {
  Probe p;
  {
    BasePtr<IStandard> owner = BasePtr<IStandard>::Adopt(Face(p));
    // Views neither add nor release.
    View<IStandard> v(owner);
    View<IStandard> v2 = v;
    EXPECT_EQ(p.count(), 1);
    // An owner made from a view adds one reference.
    BasePtr<IStandard> again(v2);
    EXPECT_EQ(p.count(), 2);
  }
  EXPECT_EQ(p.count(), 0);
  View<IStandard> none(nullptr);
  // An owner made from an empty view is empty.
  BasePtr<IStandard> fromNone(none);
  EXPECT_FALSE(fromNone);
}

TEST_F(PtrTest, QueriesPassNameHashAndFlags) {
  struct Case {
    const char* name;
    bool moveQuery;       // && form, flags 2
    bool answerAddsRef;   // the answer carries its own reference
    uintptr_t tagBits;    // bit 1: no reference added, the source's is taken
    bool answered;
    int sourceCountAfter;  // references held by the source and the result together
    bool sourceEmptyAfter;
  };
  // Row 3 traced: the probe answers its own address with bit 1 set and adds no reference. The
  // result takes the source's reference, the source ends empty, and the count stays 1. In row 4
  // the answer is untagged and adds a reference, so source and result hold 2.
  const Case cases[] = {
      {"flags 0, answered", false, true, 0, true, 2, false},
      {"flags 0, no such interface", false, false, 0, false, 1, false},
      {"flags 2, tagged answer", true, false, 2, true, 1, true},
      {"flags 2, untagged answer", true, true, 0, true, 2, false},
      {"flags 2, no such interface", true, false, 0, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p;
    if (c.answered) {
      p.AnswerSelf(c.answerAddsRef, c.tagBits);
    }
    BasePtr<IStandard> source = BasePtr<IStandard>::Adopt(Face(p));
    BasePtr<IDefaultLoggerConfigurator> result =
        c.moveQuery ? std::move(source).TryQueryInterface<IDefaultLoggerConfigurator>()
                    : source.TryQueryInterface<IDefaultLoggerConfigurator>();
    EXPECT_EQ(p.lastQueryName, "com.tarsil.ozmi.IDefaultLoggerConfigurator");
    EXPECT_EQ(p.lastQueryHash, 0xdcfe5dc9u);
    EXPECT_EQ(p.lastQueryFlags, c.moveQuery ? 2 : 0);
    EXPECT_EQ(static_cast<bool>(result), c.answered);
    if (c.answered) {
      EXPECT_EQ(static_cast<void*>(result.get()), p.face());
    }
    EXPECT_EQ(p.count(), c.sourceCountAfter);
    EXPECT_EQ(!source, c.sourceEmptyAfter);
  }
}

TEST_F(PtrTest, ThrowingQueryNamesTheMissingInterface) {
  Probe p;
  BasePtr<IStandard> source = BasePtr<IStandard>::Adopt(Face(p));
  try {
    source.QueryInterface<IDefaultLoggerConfigurator>();
    FAIL() << "no exception";
  } catch (const ozmi::errors::NoSuchInterfaceError<void>& e) {
    EXPECT_STREQ(e.what(),
                 "[com.tarsil.ozmi.NoSuchInterfaceError]: no such interface: "
                 "com.tarsil.ozmi.IDefaultLoggerConfigurator");
  }
  // The failed query neither adds nor releases.
  EXPECT_EQ(p.count(), 1);
}

TEST_F(PtrTest, AnErrorAnswerIsRaisedAndTheSourceKept) {
  Probe p;
  // The error answer carries a two-type list. The move form raises it as the matching generated
  // exception, and the source keeps its reference.
  p.answerError = ozmi_stub::MakeErrorObject(
      "com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller."
      "ConnectivityError",
      "busy now");
  BasePtr<IStandard> source = BasePtr<IStandard>::Adopt(Face(p));
  EXPECT_THROW(std::move(source).TryQueryInterface<IDefaultLoggerConfigurator>(),
               ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_::Busy<void>);
  EXPECT_TRUE(source);
  EXPECT_EQ(p.count(), 1);
}

TEST_F(PtrTest, AnAnswerWithBitZeroSetIsAnAbiBreakInEveryBuild) {
  Probe p;
  // An answer word with bit 0 set is rejected with AbiBreakError, and the source keeps its
  // reference.
  p.AnswerSelf(false, 1);
  BasePtr<IStandard> source = BasePtr<IStandard>::Adopt(Face(p));
  try {
    std::move(source).TryQueryInterface<IDefaultLoggerConfigurator>();
    FAIL() << "no exception";
  } catch (const ozmi::errors::AbiBreakError<void>& e) {
    EXPECT_STREQ(e.what(),
                 "[com.tarsil.ozmi.AbiBreakError]: tryQueryInterface answered a word with bit 0 set");
  }
  EXPECT_EQ(p.count(), 1);
  EXPECT_TRUE(source);
}

}  // namespace
