// The framework part of an implementation object: where its face lies, its reference
// count, how it is made, and the pointers the client converts it to.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <utility>

#include "listener_harness.h"
#include "recording_test.h"

namespace {

class ImplementationCoreTest : public RecordingTest {};

TEST_F(ImplementationCoreTest, TheFaceIsTheFrameworkPartInsideTheObject) {
  const auto pairing = MakeImplementation<PairingRecorder>();
  using PairingBase = Base<Core<PairingRecorder, cc::IBluetoothPairingListener>>;
  EXPECT_NE(FaceOf(pairing), static_cast<void*>(pairing.get()));
  EXPECT_EQ(FaceOf(pairing), static_cast<void*>(static_cast<PairingBase*>(pairing.get())));
  EXPECT_EQ(static_cast<void*>(static_cast<RecordingDelegate*>(pairing.get())),
            static_cast<void*>(pairing.get()));

  const auto error = MakeImplementation<ErrorRecorder>();
  EXPECT_EQ(FaceOf(error), static_cast<void*>(error.get()));
  static_assert(sizeof(ErrorRecorder) == 16);
}

TEST_F(ImplementationCoreTest, TheLastReleaseDestroysOnceWhicheverSideLetsGoLast) {
  // The client lets go first: the service's release destroys.
  auto first = MakeImplementation<VisibilityRecorder>();
  void* face = FaceOf(first);
  AddRefThrough(face);
  first.Reset();
  EXPECT_FALSE(first);
  EXPECT_EQ(gDestroyed, 0);
  ReleaseThrough(face);
  EXPECT_EQ(gDestroyed, 1);

  // The service lets go first: the client's Reset destroys.
  auto second = MakeImplementation<ErrorRecorder>();
  face = FaceOf(second);
  AddRefThrough(face);
  AddRefThrough(face);
  ReleaseThrough(face);
  ReleaseThrough(face);
  EXPECT_EQ(gDestroyed, 1);
  second.Reset();
  EXPECT_EQ(gDestroyed, 2);
}

TEST_F(ImplementationCoreTest, MoveAssignmentReleasesTheTargetsObject) {
  auto kept = MakeImplementation<AutoPairRecorder>();
  auto other = MakeImplementation<AutoPairRecorder>();
  AutoPairRecorder* const raw = other.get();
  EXPECT_FALSE(kept == other);
  kept = std::move(other);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(kept.get(), raw);
  EXPECT_TRUE(other == BasePtr<AutoPairRecorder>(nullptr));
}

// Allocation that leaves garbage behind, to see the object zero-filled before construction.
class ScribbledRecorder : public Base<Core<ScribbledRecorder, cc::IErrorListener>> {
 public:
  void onCriticalError() {}
  static void* operator new(size_t size) {
    void* p = ::operator new(size);
    std::memset(p, 0xab, size);
    return p;
  }
  int untouched;  // not set by any constructor
};

TEST_F(ImplementationCoreTest, MakingWithoutArgumentsZeroFillsBeforeConstruction) {
  const auto listener = MakeImplementation<ScribbledRecorder>();
  EXPECT_EQ(listener->untouched, 0);
}

TEST_F(ImplementationCoreTest, ConversionsToTheInterfaceCountOnlyWhenOwning) {
  const BasePtr<DfuRecorder> none;
  const View<cc::IRemoteDfuListener> noView = none;
  const BasePtr<cc::IRemoteDfuListener> noOwner = none;
  EXPECT_FALSE(noView);
  EXPECT_FALSE(noOwner);

  FakeServiceObject followed("D");
  auto dfu = MakeImplementation<DfuRecorder>(BasePtr<cc::IAccessory>(
      View<cc::IAccessory>::Adopt(static_cast<cc::IAccessory*>(followed.face()))));
  const View<cc::IRemoteDfuListener> view = dfu;
  BasePtr<cc::IRemoteDfuListener> owner = dfu;
  EXPECT_EQ(static_cast<void*>(view.get()), FaceOf(dfu));
  EXPECT_EQ(static_cast<void*>(owner.get()), FaceOf(dfu));
  dfu.Reset();
  EXPECT_EQ(gDestroyed, 0);  // kept by the converted owning pointer
  owner.Reset();
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(followed.held(), 0);
}

TEST_F(ImplementationCoreTest, TheInformationListenerHasOneFaceForBothInterfaces) {
  const auto info = MakeImplementation<InfoRecorder>();
  const View<cc::IAccessoryInformationListener> parent = info;
  const View<cc::IAccessoryInformationListener2> own = info;
  EXPECT_EQ(static_cast<void*>(parent.get()), static_cast<void*>(own.get()));
  EXPECT_EQ(static_cast<void*>(parent.get()), FaceOf(info));
}

// Lives in static storage and is never freed, so that a release after the last one reads
// a count of 0 instead of freed memory.
class ImmortalRecorder : public Base<Core<ImmortalRecorder, cc::IErrorListener>> {
 public:
  void onCriticalError() {}
  static void operator delete(void*) {}
};

TEST(ImplementationCoreDeathTest, AReleaseBeyondTheLastStopsTheProcess) {
  alignas(ImmortalRecorder) static unsigned char storage[sizeof(ImmortalRecorder)];
  const auto listener = BasePtr<ImmortalRecorder>::Adopt(new (storage) ImmortalRecorder());
  BasePtr<ImmortalRecorder> copy = listener;
  void* face = FaceOf(listener);
  EXPECT_DEATH(
      {
        ReleaseThrough(face);
        ReleaseThrough(face);
        ReleaseThrough(face);
      },
      "ozmi/detail/ozmi_base-impl: assertion failed: old_refcount > 0");
}

}  // namespace
