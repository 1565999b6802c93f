// tryQueryInterface through slot 2 of the listener tables: names, hashes, flags, the
// answer word and the references it carries.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "listener_harness.h"
#include "recording_test.h"

namespace {

// The listener names below are this prefix plus the interface name, and each case compares whole
// names byte for byte, so a changed prefix would turn every expected face into a null answer.
constexpr std::string_view kNs = "com.tarsil.vantor.connectivity_controller.";
const std::string kErrorListener = std::string(kNs) + "IErrorListener";
const std::string kInfo = std::string(kNs) + "IAccessoryInformationListener";
const std::string kInfo2 = std::string(kNs) + "IAccessoryInformationListener2";
const std::string kStandard = "com.tarsil.ozmi.IStandard";
// Each hash travels beside its name: the right name with a different hash answers null with the
// AbiBreakError text, while a name the listener does not know answers null with no error whatever
// its hash.
constexpr uint32_t kErrorListenerHash = 0x72571650, kInfoHash = 0x8d0b3bee, kInfo2Hash = 0xc6fe9245,
                   kStandardHash = 0xb9e8c75c;

class QueryInterfaceTest : public RecordingTest {};

// kNull expects the word 0, kFace the face pointer itself, kFaceMoved the face with bit 1 set, and
// kWord the literal value in Case::word.
enum class Answer { kNull, kFace, kFaceMoved, kWord };

struct Case {
  std::string listener;  // which recording listener is asked
  std::string name;
  uint32_t hash;
  // In the cases below, 0 and 1 give the face, 2 and 3 the moved face, the even values 4, 6 and 8
  // the unknown-flags error, and 5, 7, 9 and -1 come back as the word with bit 1 cleared, so 7
  // gives 5 and -1 gives 0xfffffffffffffffd.
  int32_t flags;
  Answer answer;
  uintptr_t word;  // for kWord
  // The text ErrorText makes of the result's error, empty when the query raised none.
  std::string error;
};

// Releases through slot 1 until the object goes: the references it held.
int ReleasesUntilDestroyed(void* face) {
  // gDestroyed counts the destructions of any recording listener, so the loop stops at the first
  // release that destroys this one; the cap of 16 ends the loop if it never goes, and the check
  // below then fails with 16.
  const int before = gDestroyed;
  int releases = 0;
  while (gDestroyed == before && releases < 16) {
    ReleaseThrough(face);
    ++releases;
  }
  return releases;
}

// The face of a new listener, whose first reference the caller takes over.
template <class Impl>
void* Released(BasePtr<Impl> listener) {
  // After a null answer the test expects one release to destroy the object, so once Detach has run
  // the returned face holds exactly the reference counted by the caller.
  void* face = FaceOf(listener);
  listener.Detach();
  return face;
}

// Wraps Released for the makers map, so each case can build a fresh listener of the named kind
// from its key.
template <class Impl>
std::function<void*()> Maker() {
  return [] { return Released(MakeImplementation<Impl>()); };
}

TEST_F(QueryInterfaceTest, AnswersByNameHashAndFlags) {
  const std::string kUnknownFlags =
      "com.tarsil.ozmi.ForeignRuntimeError: St13runtime_error: unknown flags";
  const std::string kBreak = "com.tarsil.ozmi.AbiBreakError: wrong interface hash for ";
  const std::string visibility = std::string(kNs) + "IVisibilityListener";
  // Each row starts from a new listener with one reference, so a reference left by one row cannot
  // change the release count of the next.
  const Case cases[] = {
      {"error", kErrorListener, kErrorListenerHash, 0, Answer::kFace, 0, ""},
      {"error", kErrorListener, kErrorListenerHash, 1, Answer::kFace, 0, ""},
      {"error", kErrorListener, kErrorListenerHash, 2, Answer::kFaceMoved, 0, ""},
      {"error", kErrorListener, kErrorListenerHash, 3, Answer::kFaceMoved, 0, ""},
      {"error", kErrorListener, kErrorListenerHash, 4, Answer::kNull, 0, kUnknownFlags},
      {"error", kErrorListener, kErrorListenerHash, 6, Answer::kNull, 0, kUnknownFlags},
      {"error", kErrorListener, kErrorListenerHash, 5, Answer::kWord, 5, ""},
      {"error", kErrorListener, kErrorListenerHash, 7, Answer::kWord, 5, ""},
      {"error", kErrorListener, kErrorListenerHash, 9, Answer::kWord, 9, ""},
      {"error", kErrorListener, kErrorListenerHash, -1, Answer::kWord, 0xfffffffffffffffdu, ""},
      // Flags are judged before the name.
      {"error", "no such name", 0, 5, Answer::kWord, 5, ""},
      {"error", kErrorListener, 0, 8, Answer::kNull, 0, kUnknownFlags},
      {"error", kStandard, kStandardHash, 0, Answer::kFace, 0, ""},
      {"error", kStandard, kStandardHash, 2, Answer::kFaceMoved, 0, ""},
      {"error", kStandard, kErrorListenerHash, 0, Answer::kNull, 0, kBreak + kStandard},
      {"error", kErrorListener, kErrorListenerHash + 1, 0, Answer::kNull, 0,
       kBreak + kErrorListener},
      {"error", kErrorListener, kStandardHash, 2, Answer::kNull, 0, kBreak + kErrorListener},
      // Names are exact bytes: case, length, and other listeners' names answer null.
      {"error", std::string(kNs) + "IerrorListener", kErrorListenerHash, 0, Answer::kNull, 0, ""},
      {"error", std::string(kNs) + "IERRORLISTENER", 1, 0, Answer::kNull, 0, ""},
      {"error", kErrorListener + "X", kErrorListenerHash, 0, Answer::kNull, 0, ""},
      {"error", kErrorListener.substr(0, kErrorListener.size() - 1), kErrorListenerHash, 0,
       Answer::kNull, 0, ""},
      {"error", "com.tarsil.ozmi.istandard", kStandardHash, 0, Answer::kNull, 0, ""},
      {"error", "", 0, 0, Answer::kNull, 0, ""},
      {"error", std::string(kNs) + "IDiscoveryListener", 0x31eda6c8, 0, Answer::kNull, 0, ""},
      {"visibility", visibility, 0x31eda6c8, 0, Answer::kNull, 0, kBreak + visibility},
      {"visibility", visibility, 0xbbc473d4, 0, Answer::kFace, 0, ""},
      // The information listener also answers for its parent, with the same face.
      {"info", kInfo2, kInfo2Hash, 0, Answer::kFace, 0, ""},
      {"info", kInfo, kInfoHash, 0, Answer::kFace, 0, ""},
      {"info", kInfo, kInfoHash, 2, Answer::kFaceMoved, 0, ""},
      {"info", kStandard, kStandardHash, 0, Answer::kFace, 0, ""},
      {"info", kInfo2, kInfoHash, 0, Answer::kNull, 0, kBreak + kInfo2},
      {"info", kInfo, kInfo2Hash, 0, Answer::kNull, 0, kBreak + kInfo},
      {"dfu", kInfo, kInfoHash, 0, Answer::kNull, 0, ""},
      {"dfu", std::string(kNs) + "IRemoteDfuListener", 0x6a38e4f0, 0, Answer::kFace, 0, ""},
      {"pairing", kInfo2, kInfo2Hash, 0, Answer::kNull, 0, ""},
      {"pairing", std::string(kNs) + "IBluetoothPairingListener", 0xdeef88ba, 0, Answer::kFace, 0,
       ""},
      {"autopair", std::string(kNs) + "IAutoPairListener", 0x4cdb58a8, 0, Answer::kFace, 0, ""},
      {"association", std::string(kNs) + "IConnectionStateListener", 0x146ef284, 0, Answer::kNull,
       0, ""},
      {"connection", std::string(kNs) + "IAssociationStateListener", 0x4c9e1883, 0, Answer::kNull,
       0, ""},
  };
  // DfuRecorder is given an empty BasePtr, so no accessory reference takes part in the release
  // count of its rows.
  const std::map<std::string, std::function<void*()>> makers = {
      {"error", Maker<ErrorRecorder>()},
      {"visibility", Maker<VisibilityRecorder>()},
      {"info", Maker<InfoRecorder>()},
      {"pairing", Maker<PairingRecorder>()},
      {"autopair", Maker<AutoPairRecorder>()},
      {"association", Maker<AssociationRecorder>()},
      {"connection", Maker<ConnectionRecorder>()},
      {"dfu", [] { return Released(MakeImplementation<DfuRecorder>(BasePtr<cc::IAccessory>())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listener + " " + c.name + " flags " + std::to_string(c.flags));
    // std::map::at throws for a listener key that has no maker, so a misspelt Case::listener fails
    // the test rather than querying nothing.
    void* face = makers.at(c.listener)();  // one reference, ours
    const ozmi::abi::AbiResult r = QueryThrough(face, c.name, c.hash, c.flags);
    const auto faceWord = reinterpret_cast<uintptr_t>(face);
    // For a face at 0x1000, kFace expects 0x1000 and kFaceMoved 0x1002, the face word with bit 1
    // set.
    const uintptr_t expected = c.answer == Answer::kFace        ? faceWord
                               : c.answer == Answer::kFaceMoved ? (faceWord | 2)
                               : c.answer == Answer::kWord      ? c.word
                                                                : 0;
    EXPECT_EQ(r.value, expected);
    EXPECT_EQ(ErrorText(r.error), c.error);
    // A plain answer carries a reference of its own; a moved or odd one none.
    EXPECT_EQ(ReleasesUntilDestroyed(face), c.answer == Answer::kFace ? 2 : 1);
  }
}

}  // namespace
