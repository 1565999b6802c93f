// The process object: queries and their flags, components by path, makeError.
#include <string>

#include "stub_test_support.h"

namespace stub_test {
namespace {

using names::Interface;

// Every test here queries the object held in process_ and never releases that pointer; the
// GetProcessObject test shows that the call hands out no reference.
class ProcessTest : public StubTest {
 protected:
  // This call runs in the constructor, before StubTest::SetUp calls Reset, so Reset clears the
  // call it adds to the count; the GetProcessObject test relies on that to read 0 at its start.
  void* process_ = OzmiGetProcessObject(names::kIProcess.hash);
};

// Tells the loop how to check a case. kSelf, kRootLogger and kConfigurator expect that pointer
// with one reference added. kSelfTagged expects the process address with bit 1 set and no
// reference added. kNull expects zero and no error, kWord expects the exact word, and kError
// expects zero together with an error.
enum class Answer { kSelf, kSelfTagged, kRootLogger, kConfigurator, kNull, kWord, kError };

struct QueryCase {
  const char* what;
  std::string name;
  uint32_t hash;
  int32_t flags;
  Answer answer;
  // Read only for kWord cases; every other case leaves it 0.
  uintptr_t word;      // kWord
  // Read only for kError cases; other cases pass {} and are compared against the no-error text
  // instead.
  ErrorText error;     // kError
};

// The full IProcess name written out in this file; the next test also uses it to ask other objects
// for IProcess.
constexpr std::string_view kProcessName = "com.tarsil.ozmi.IProcess";

// Bit 0 of the flags makes no difference (1 acts as 0, 3 as 2), and bit 1 tags the process
// pointer. Names must match exactly: a different letter case or one extra character gives zero
// with no error, while the right name with the wrong hash gives AbiBreakError. Flags 4 and 6 fail,
// but 5, 9 and -1 return a plain word. -1 widens to all ones, and the expected word
// 0xfffffffffffffffd is that value with bit 1 cleared; 5 and 9 already have bit 1 clear.
TEST_F(ProcessTest, QueriesFollowNameHashAndFlags) {
  const uint32_t processHash = names::kIProcess.hash;
  const std::string process(kProcessName);
  const QueryCase cases[] = {
      {"IProcess", process, processHash, 0, Answer::kSelf, 0, {}},
      {"flags 1 as 0", process, processHash, 1, Answer::kSelf, 0, {}},
      {"move reference", process, processHash, 2, Answer::kSelfTagged, 0, {}},
      {"flags 3 as 2", process, processHash, 3, Answer::kSelfTagged, 0, {}},
      {"IStandard", std::string(names::kIStandard.name), names::kIStandard.hash, 0, Answer::kSelf, 0, {}},
      {"ILogger", std::string(names::kILogger.name), names::kILogger.hash, 0, Answer::kRootLogger, 0, {}},
      {"ILogger, move reference", std::string(names::kILogger.name), names::kILogger.hash, 2,
       Answer::kRootLogger, 0, {}},
      {"configurator", std::string(names::kIDefaultLoggerConfigurator.name),
       names::kIDefaultLoggerConfigurator.hash, 0, Answer::kConfigurator, 0, {}},
      {"IError", std::string(names::kIError.name), names::kIError.hash, 0, Answer::kNull, 0, {}},
      {"letter case", "com.tarsil.ozmi.iprocess", processHash, 0, Answer::kNull, 0, {}},
      {"one character more", process + "2", processHash, 0, Answer::kNull, 0, {}},
      {"wrong hash", process, processHash + 1, 0, Answer::kError, 0,
       {"com.tarsil.ozmi.AbiBreakError", "wrong interface hash for com.tarsil.ozmi.IProcess"}},
      {"unknown flag 4", process, processHash, 4, Answer::kError, 0,
       {"com.tarsil.ozmi.InvalidArgumentError", "unknown flags"}},
      {"unknown flags 6", process, processHash, 6, Answer::kError, 0,
       {"com.tarsil.ozmi.InvalidArgumentError", "unknown flags"}},
      {"unknown flags returned, 5", process, processHash, 5, Answer::kWord, 5, {}},
      {"unknown flags returned, 9", process, processHash, 9, Answer::kWord, 9, {}},
      {"unknown flags returned, -1", process, processHash, -1, Answer::kWord, 0xfffffffffffffffd, {}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that return no pointer still choose process_, so the count check after the switch also
    // proves that zero, word and error answers leave the process's count untouched.
    void* expected = c.answer == Answer::kRootLogger     ? ozmi_stub::RootLogger()
                     : c.answer == Answer::kConfigurator ? ozmi_stub::LoggerConfigurator()
                                                         : process_;
    // Taken before the query, so both the +1 check and the closing equality check measure the
    // query alone.
    const uint64_t before = ozmi_stub::RefCount(expected);
    const AbiResult r = Query(process_, c.name, c.hash, c.flags);
    switch (c.answer) {
      case Answer::kSelf:
      case Answer::kRootLogger:
      case Answer::kConfigurator:
        // A pointer answer must add exactly one reference. The Release below hands it back so the
        // final check sees the starting count.
        EXPECT_EQ(AsPointer(r.value), expected);
        EXPECT_EQ(ozmi_stub::RefCount(expected), before + 1);
        Release(expected);
        break;
      // Even with ILogger and flags 2, the root logger comes back as a plain pointer with a
      // reference; only the process itself answers with the tagged word.
      case Answer::kSelfTagged:
        // No Release follows, because the closing check requires the tagged answer to add no
        // reference.
        EXPECT_EQ(r.value, reinterpret_cast<uintptr_t>(process_) | 2);
        break;
      case Answer::kNull:
        EXPECT_EQ(r.value, 0u);
        break;
      case Answer::kWord:
        EXPECT_EQ(r.value, c.word);
        break;
      case Answer::kError:
        EXPECT_EQ(r.value, 0u);
        break;
    }
    // TakeError releases any returned error. Cases that expect no error compare against
    // TakeError(nullptr), which is {"(no error)", ""}.
    EXPECT_EQ(TakeError(r.error), c.answer == Answer::kError ? c.error : TakeError(nullptr));
    EXPECT_EQ(ozmi_stub::RefCount(expected), before);
  }
}

// Each object answers both its own interface and IStandard with itself plus one reference, and
// gives zero for IProcess. Asking for its own name with the hash's lowest bit flipped gives
// AbiBreakError naming that interface.
TEST_F(ProcessTest, OtherObjectsAnswerTheirOwnInterfaces) {
  // The test owns this object's starting reference and gives it back after the loop.
  void* error = ozmi_stub::MakeErrorObject("t", "m");
  const struct {
    void* object;
    Interface id;
  } cases[] = {
      {error, names::kIError},
      {ozmi_stub::RootLogger(), names::kILogger},
      {ozmi_stub::LoggerConfigurator(), names::kIDefaultLoggerConfigurator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.name);
    for (const Interface& id : {c.id, names::kIStandard}) {
      const AbiResult r = Query(c.object, id.name, id.hash, 0);
      EXPECT_EQ(AsPointer(r.value), c.object);
      // Gives back the reference that the successful query just added, so each pass leaves the
      // count as it was.
      Release(c.object);
    }
    EXPECT_EQ(Query(c.object, kProcessName, names::kIProcess.hash, 0).value, 0u);
    EXPECT_EQ(TakeError(Query(c.object, c.id.name, c.id.hash ^ 1, 0).error),
              (ErrorText{"com.tarsil.ozmi.AbiBreakError", "wrong interface hash for " + std::string(c.id.name)}));
  }
  Release(error);
}

TEST_F(ProcessTest, QueryFailureInjection) {
  // The count of 1 covers only the next process query. The query after it succeeds normally, which
  // shows the injection is used up by one call.
  ozmi_stub::FailNext(ozmi_stub::Op::kProcessQuery, 1, "com.tarsil.ozmi.IoError", "query broke");
  const AbiResult failed = Query(process_, names::kILogger.name, names::kILogger.hash, 0);
  EXPECT_EQ(failed.value, 0u);
  EXPECT_EQ(TakeError(failed.error), (ErrorText{"com.tarsil.ozmi.IoError", "query broke"}));
  const AbiResult ok = Query(process_, names::kILogger.name, names::kILogger.hash, 0);
  EXPECT_EQ(AsPointer(ok.value), ozmi_stub::RootLogger());
  // Returns the reference the successful query added to the root logger.
  Release(ozmi_stub::RootLogger());
}

// Every call counts, whether it returns the object or null, and whatever hash it is given. The
// five calls below are: IProcess, ILogger (null), two nulls forced by
// MakeGetProcessObjectReturnNull(2), then IProcess again, which gives the object once more.
TEST_F(ProcessTest, GetProcessObjectAnswersOnlyIProcessAndCountsCalls) {
  EXPECT_EQ(ozmi_stub::GetProcessObjectCalls(), 0u) << "Reset clears the count";
  EXPECT_EQ(OzmiGetProcessObject(names::kIProcess.hash), ozmi_stub::ProcessObject());
  EXPECT_EQ(OzmiGetProcessObject(names::kILogger.hash), nullptr);
  ozmi_stub::MakeGetProcessObjectReturnNull(2);
  EXPECT_EQ(OzmiGetProcessObject(names::kIProcess.hash), nullptr);
  EXPECT_EQ(OzmiGetProcessObject(names::kIProcess.hash), nullptr);
  EXPECT_EQ(OzmiGetProcessObject(names::kIProcess.hash), ozmi_stub::ProcessObject());
  EXPECT_EQ(ozmi_stub::GetProcessObjectCalls(), 5u);
  // Five calls leave the count at 1, so none of them added a reference for the caller to give
  // back.
  EXPECT_EQ(ozmi_stub::RefCount(ozmi_stub::ProcessObject()), 1u) << "no reference is handed out";
}

// Passes the path as a pointer and a length through the string-argument slot s. The same slot type
// serves both the get and the try-get component slots.
AbiResult GetComponent(void* process, std::string_view path, size_t s) {
  return SlotOf<slot::StringArgObject>(process, s)(process, path.data(), path.size());
}

TEST_F(ProcessTest, ComponentsByPath) {
  const std::string path = "/com.tarsil.vantor.connectivity_controller";
  // An error object is used only because the stub can make one; the registry treats it as any
  // object.
  void* component = ozmi_stub::MakeErrorObject("any.Object", "");  // stands for any framework object
  ozmi_stub::RegisterComponent(path, component);
  // One reference belongs to this test, from creating the object; the other belongs to the
  // registry.
  EXPECT_EQ(ozmi_stub::RefCount(component), 2u) << "the registry holds one reference";

  // Both slots find a registered path the same way, and each find adds one reference (2 becomes
  // 3), released before the next pass.
  for (size_t s : {slots::kProcessGetComponent, slots::kProcessTryGetComponent}) {
    const AbiResult found = GetComponent(process_, path, s);
    EXPECT_EQ(AsPointer(found.value), component);
    EXPECT_EQ(found.error, nullptr);
    EXPECT_EQ(ozmi_stub::RefCount(component), 3u);
    Release(component);
  }

  // The two slots differ only on a missing path. Get returns NoSuchComponentError with the path in
  // its message; try-get returns zero with no error.
  const AbiResult missing = GetComponent(process_, "/nothing", slots::kProcessGetComponent);
  EXPECT_EQ(missing.value, 0u);
  EXPECT_EQ(TakeError(missing.error), (ErrorText{"com.tarsil.ozmi.NoSuchComponentError", "no such component: /nothing"}));
  const AbiResult tried = GetComponent(process_, "/nothing", slots::kProcessTryGetComponent);
  EXPECT_EQ(tried.value, 0u);
  EXPECT_EQ(tried.error, nullptr);

  // The injected failure applies even though the path is registered, and it consumes one
  // get-component call.
  ozmi_stub::FailNext(ozmi_stub::Op::kGetComponent, 1, "com.tarsil.ozmi.SecurityError", "denied");
  const AbiResult denied = GetComponent(process_, path, slots::kProcessGetComponent);
  EXPECT_EQ(denied.value, 0u);
  EXPECT_EQ(TakeError(denied.error), (ErrorText{"com.tarsil.ozmi.SecurityError", "denied"}));

  // Unregistering succeeds once and then reports false. Success gives back the registry's
  // reference, so the count returns to 1.
  EXPECT_TRUE(ozmi_stub::UnregisterComponent(path));
  EXPECT_FALSE(ozmi_stub::UnregisterComponent(path));
  EXPECT_EQ(ozmi_stub::RefCount(component), 1u);
  // Registers the path again so that Reset must both drop the registry's reference and empty the
  // registry, as the two checks after Reset confirm.
  ozmi_stub::RegisterComponent(path, component);
  ozmi_stub::Reset();
  EXPECT_EQ(ozmi_stub::RefCount(component), 1u) << "Reset gives the registry's reference back";
  EXPECT_EQ(GetComponent(process_, path, slots::kProcessTryGetComponent).value, 0u);
  Release(component);
}

// Passes types and message as separate pointer and length pairs, so the slot can carry empty text,
// embedded NULs and bytes that are not valid UTF-8.
AbiResult MakeError(void* process, std::string_view types, std::string_view message) {
  return SlotOf<slot::MakeError>(process, slots::kProcessMakeError)(process, types.data(), types.size(),
                                                                     message.data(), message.size());
}

// The cases are a comma-joined types list, two empty strings, a 10-byte message with a NUL in it
// (the length argument keeps the NUL), and 1000 'x' followed by two high bytes. Reading each back
// must give the same bytes and lengths.
TEST_F(ProcessTest, MakeErrorGivesBackExactlyWhatWasPassed) {
  const struct {
    std::string types;
    std::string message;
  } cases[] = {
      {"com.tarsil.ozmi.RangeError,com.tarsil.ozmi.InvalidArgumentError", "value 300 out of range"},
      {"", ""},
      {"short", std::string("nul\0inside", 10)},
      {"com.tarsil.ozmi.ForeignError", std::string(1000, 'x') + "\xff\xfe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.types);
    const AbiResult made = MakeError(process_, c.types, c.message);
    // ASSERT rather than EXPECT, because on failure made.value holds no error object to read or
    // release.
    ASSERT_EQ(made.error, nullptr);
    void* error = AsPointer(made.value);
    // The new error carries exactly the caller's reference, which the Release at the end of the
    // pass gives back.
    EXPECT_EQ(ozmi_stub::RefCount(error), 1u);
    // Seeding with "unread" means a read that reports success without writing fails the
    // comparison, even for the empty case.
    std::string types = "unread";
    std::string message = "unread";
    EXPECT_EQ(ReadStringSlot(error, slots::kErrorGetTypes, types), nullptr);
    EXPECT_EQ(ReadStringSlot(error, slots::kErrorGetMessage, message), nullptr);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(message, c.message);
    Release(error);
  }
}

TEST_F(ProcessTest, ErrorReadsReplaceTheResultOrFailLeavingIt) {
  void* error = ozmi_stub::MakeErrorObject("com.tarsil.ozmi.IoError", "short message");
  void* longer = ozmi_stub::MakeErrorObject("t", std::string(40, 'L'));

  // The 40-character message is read first so that result holds large storage. The next read then
  // has to replace contents that are already there rather than fill an empty record.
  OzmiAbiArray result{};
  ASSERT_EQ(SlotOf<slot::StringResult>(longer, slots::kErrorGetMessage)(longer, &result), nullptr);
  ASSERT_EQ(OzmiArrayGetStorage(&result, kCharSchema), OZMI_ARRAY_LARGE);
  ASSERT_EQ(SlotOf<slot::StringResult>(error, slots::kErrorGetMessage)(error, &result), nullptr);
  // "short message" is 13 characters, so byte 13 is the NUL just past the text.
  EXPECT_EQ(TextOf(result), "short message");
  EXPECT_EQ(static_cast<const char*>(OzmiArrayGetData(&result, kCharSchema))[13], '\0');

  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetTypes, 1, "com.tarsil.ozmi.IoError", "types failed");
  ozmi_stub::FailNext(ozmi_stub::Op::kErrorGetMessage, 1, "com.tarsil.ozmi.IoError", "message failed");
  // The record is copied before both injected failures so that memcmp can prove each failing read
  // left all of its bytes alone.
  const OzmiAbiArray before = result;
  EXPECT_EQ(TakeError(SlotOf<slot::StringResult>(error, slots::kErrorGetTypes)(error, &result)),
            (ErrorText{"com.tarsil.ozmi.IoError", "types failed"}));
  EXPECT_EQ(TakeError(SlotOf<slot::StringResult>(error, slots::kErrorGetMessage)(error, &result)),
            (ErrorText{"com.tarsil.ozmi.IoError", "message failed"}));
  EXPECT_EQ(std::memcmp(&result, &before, sizeof result), 0);
  // Frees whatever storage the record ended up holding; the fixture's TearDown would report a
  // leaked heap block.
  DestroyString(result);

  // The failure is injected into the make-error path itself. The error returned is the injected
  // one, and no new error object is left live.
  ozmi_stub::FailNext(ozmi_stub::Op::kMakeError, 1, "com.tarsil.ozmi.OutOfMemoryError", "no error for you");
  const AbiResult refused = MakeError(process_, "a", "b");
  EXPECT_EQ(refused.value, 0u);
  EXPECT_EQ(TakeError(refused.error), (ErrorText{"com.tarsil.ozmi.OutOfMemoryError", "no error for you"}));
  Release(error);
  Release(longer);
}

}  // namespace
}  // namespace stub_test
