// Bluetooth pairing against the stand-in service: pairing with the request document and the
// application's response, the pending requests, unpairing, the release of the Bluetooth
// pairing group, and the pairing key kept out of the info-level log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

using namespace std::chrono_literals;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;

// The two calls that make the Bluetooth pairing group: fetching the pairing controller, then
// adding the request listener. Any operation that runs the pairing set-up starts with them.
const Lines_ kGroupJournal = {"IAssociationController.getBluetoothPairingController()",
                              "IBluetoothPairingController.addRequestListener(listener)"};
// The three INFO lines the pairing set-up writes first, in this order, before the operation's own
// line.
const Lines_ kSetUpLines = {ClientLine("INFO", "initAccessoryAssociation: done"),
                            ClientLine("INFO", "initAccessoryConnection: done"),
                            ClientLine("INFO", "initAccessoryPairing: done")};
// The lines of a completed pairing: the client's Bluetooth pairing clean-up, then the pairing
// listener's release line and its done line.
const Lines_ kCompletionLines = {ClientLine("INFO", "deinitBluetoothPairing: done"),
                                 "INFO\t[QuorClientPairingListener]onCompleted: pairing resource released",
                                 "INFO\t[QuorClientPairingListener]onCompleted: done"};

// The lookup of the accessory by identity, then the pairing controller's `change` call on it, e.g.
// "start(gp-0002)" or "unpair(rc-0001)".
Lines_ PairJournal(const std::string& identity, const char* change = "start") {
  return {"IConnectivityController.getAccessoryByIdentity(\"" + identity + "\")",
          std::string("IBluetoothPairingController.") + change + "(" + identity + ")"};
}

// The client's info-level lines of the pairing operations and the pairing release.
Lines_ PairingLines(size_t mark) {
  // Notification lines, parse lines and the pairing listener's lines are dropped, leaving only the
  // lines of the operations called directly.
  Lines_ lines;
  for (std::string& line : LinesFromInfo(mark)) {
    if (line.find("]onAccessory") == std::string::npos && line.find("]parseAccessoryBasicInfo") == std::string::npos &&
        line.find("[QuorClientPairingListener]") == std::string::npos) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

class ClientPairingTest : public ClientFeatureTest {
 protected:
  static std::string Request(const char* basics, const std::string& document) {
    return std::string("onAccessoryPairingRequest(") + basics + ", " + document + ")";
  }
  static std::string State(const char* basics, int state) {
    return std::string("onAccessoryPairingStateChange(") + basics + ", " + std::to_string(state) + ")";
  }
  // A pairing request notification carries the variant in `text` and the key in `key`.
  static stub::Notification PairingRequest(const std::string& identity, const std::string& variant,
                                           const std::string& key) {
    stub::Notification n;
    n.kind = stub::Note::kPairingRequest;
    n.identity = identity;
    n.text = variant;
    n.key = key;
    return n;
  }
  // The pending request of `identity` is answered once: a first answer succeeds, and its
  // completion releases the pairing group, so a second finds no request.
  void ExpectOnlyOneAnswer(const std::string& identity) {
    // A COMPARE answer whose key contains YES, so the first send is accepted and completes the
    // pairing.
    const std::string answer = R"({"variant":"COMPARE","keydata":"YES"})";
    EXPECT_EQ(client->sendAccessoryPairingResponse(identity, answer), 0);
    Idle();
    // 9 is the not-found status, the same one a response without any pending request gets.
    EXPECT_EQ(client->sendAccessoryPairingResponse(identity, answer), 9);
    Idle();
  }
};

TEST_F(ClientPairingTest, EachVariantIsAskedWithItsDocumentAndTheResponseDecides) {
  struct Row {
    std::string identity;
    const char* basics;
    std::string request;   // the document the application receives
    std::string response;  // what it answers
    Lines_ built;          // accept, key, variant
    int state;             // 1 paired, 5 aborted
  };
  // Accept is true only for COMPARE and CONSENT keys containing "YES" in capitals, so "yes" is
  // refused. DISPLAY and INPUT set accept(false) and the stub service pairs (state 1) only when
  // the key is right: "1234" matches the request's DISPLAY key, "YES" does not.
  const Row rows[] = {
      {"gp-0002", kPad, R"({"keydata":"482913","variant":"COMPARE"})", R"({"variant":"COMPARE","keydata":"yes"})",
       {"accept(false)", "key(\"yes\")", "variant(COMPARE)"}, 5},
      {"gp-0002", kPad, R"({"keydata":"482913","variant":"COMPARE"})", R"({"variant":"COMPARE","keydata":"YES"})",
       {"accept(true)", "key(\"YES\")", "variant(COMPARE)"}, 1},
      {"toy-0006", kToy, R"({"variant":"CONSENT"})", R"({"keydata":"NO","variant":"CONSENT"})",
       {"accept(false)", "key(\"NO\")", "variant(CONSENT)"}, 5},
      // "YES" anywhere in the key; other members are not looked at.
      {"toy-0006", kToy, R"({"variant":"CONSENT"})", R"({"keydata":"OK, YES!","variant":"CONSENT","extra":[1]})",
       {"accept(true)", "key(\"OK, YES!\")", "variant(CONSENT)"}, 1},
      // DISPLAY and INPUT never accept: the service compares the key.
      {"hs-0003-a-very-long-identity-string", kHeadset, R"({"keydata":"1234","variant":"DISPLAY"})",
       R"({"variant":"DISPLAY","keydata":"YES"})", {"accept(false)", "key(\"YES\")", "variant(DISPLAY)"}, 5},
      {"hs-0003-a-very-long-identity-string", kHeadset, R"({"keydata":"1234","variant":"DISPLAY"})",
       R"({"variant":"DISPLAY","keydata":"1234"})", {"accept(false)", "key(\"1234\")", "variant(DISPLAY)"}, 1},
      {"ph-0005", kPhone, R"({"variant":"INPUT"})", R"({"variant":"INPUT","keydata":"246810"})",
       {"accept(false)", "key(\"246810\")", "variant(INPUT)"}, 1},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.response);
    Mark();
    // pairAccessory returns 0 at once; the request and its events follow from the service.
    ASSERT_EQ(client->pairAccessory(row.identity), 0);
    Idle();
    // The Bluetooth pairing group is made for each pairing: the last completion released it.
    // Then the request is read for its document: variant, then key.
    EXPECT_EQ(ControllerCalls(), Plus(Plus(kGroupJournal, PairJournal(row.identity)),
                                      {"IBluetoothPairingRequest.getVariant()", "IBluetoothPairingRequest.getKey()"}));
    // A state 3 event precedes the request event, whose document is the one the row expects.
    EXPECT_EQ(NewEvents(), (Lines_{State(row.basics, 3), Request(row.basics, row.request)}));
    // The request document is written only at DEBUG level.
    EXPECT_EQ(LinesOf("[QuorClientConnControl]stringifyAccessoryPairingRequest", mark),
              Lines_{ClientLine("DEBUG", "stringifyAccessoryPairingRequest: request in json:" + row.request)});
    EXPECT_EQ(PairingLines(mark), Plus(kSetUpLines, {ClientLine("INFO", "handleAccessoryPairing: done")}));

    Mark();
    EXPECT_EQ(client->sendAccessoryPairingResponse(row.identity, row.response), 0);
    Idle();
    // The response is built in a fixed order: builder, accept, key, variant, build, then sent for
    // the identity.
    Lines_ journal = {"IBluetoothPairingController.makeResponseBuilder()"};
    for (const std::string& call : row.built) journal.push_back("IBluetoothPairingResponseBuilder." + call);
    journal.push_back("IBluetoothPairingResponseBuilder.build()");
    journal.push_back("IBluetoothPairingController.sendResponse(" + row.identity + ", response)");
    // The completion released the group.
    journal.push_back("ISubscription.unsubscribe()");
    EXPECT_EQ(ControllerCalls(), journal);
    // The completion gives one state event: 1 when paired, 5 when aborted.
    EXPECT_EQ(NewEvents(), Lines_{State(row.basics, row.state)});
    // The completion comes on the service's thread, before or after the call's last line.
    Lines_ lines = PairingLines(mark);
    // The Bluetooth pairing clean-up line is taken out of the ordered comparison and checked by
    // itself below, since its place around the call's done line is not fixed.
    std::erase(lines, kCompletionLines[0]);
    EXPECT_EQ(lines, Plus(kSetUpLines, {ClientLine("INFO", "sendAccessoryPairingResponse: done")}));
    EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitBluetoothPairing", mark), Lines_{kCompletionLines[0]});
    EXPECT_EQ(LinesOf("[QuorClientPairingListener]onCompleted", mark), Lines_(kCompletionLines.begin() + 1,
                                                                               kCompletionLines.end()));
    // Four subscriptions are left once the group is released; in the tests where the group stays,
    // five are.
    EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
  }
}

TEST_F(ClientPairingTest, RequestDocumentsCarryVariantAndKeyAsTheServiceGaveThem) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Row {
    std::string variant;
    std::string key;
    std::string document;
  };
  const Row rows[] = {
      {"COMPARE", "482913", R"({"keydata":"482913","variant":"COMPARE"})"},
      {"CONSENT", "", R"({"variant":"CONSENT"})"},
      {"DISPLAY", "0042", R"({"keydata":"0042","variant":"DISPLAY"})"},
      {"INPUT", "", R"({"variant":"INPUT"})"},
      {"PASSKEY_ENTRY", "", R"({"variant":"PASSKEY_ENTRY"})"},
      {"", "", R"({"variant":""})"},
      {"CONSENT", "say \"yes\"\\now\n\t\x01", R"({"keydata":"say \"yes\"\\now\n\t\u0001","variant":"CONSENT"})"},
      {"COMPARE", "cl\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x94\x91", "{\"keydata\":\"cl\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x94\x91\",\"variant\":\"COMPARE\"}"},
      // Not UTF-8: each byte that is not part of a character becomes U+FFFD.
      {"COMPARE", "12\xFF" "34", "{\"keydata\":\"12" + r + "34\",\"variant\":\"COMPARE\"}"},
      {"DISP\xC3LAY", "", "{\"variant\":\"DISP" + r + "LAY\"}"},
      {"INPUT", "\xE2\x82", "{\"keydata\":\"" + r + r + "\",\"variant\":\"INPUT\"}"},
      {"INPUT", "\xC0\xAF" "1", "{\"keydata\":\"" + r + r + "1\",\"variant\":\"INPUT\"}"},
      {"\xED\xA0\x80", "\x80", "{\"keydata\":\"" + r + "\",\"variant\":\"" + r + r + r + "\"}"},
  };
  Initialize();
  // The pairing set-up runs directly, so requests can be delivered without any pairAccessory call.
  client->initAccessoryPairing();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    Mark();
    Deliver(PairingRequest("gp-0002", row.variant, row.key));
    EXPECT_EQ(NewEvents(), Lines_{Request(kPad, row.document)});
  }
  // None of the rows, not even the invalid UTF-8 ones, made the listener report an error.
  EXPECT_EQ(stub::ListenerErrors(), std::vector<stub::ListenerError>{});
  // One pending request for the accessory.
  ExpectOnlyOneAnswer("gp-0002");
}

TEST_F(ClientPairingTest, AResponseWithoutAPendingRequestIsNotFound) {
  Initialize();
  Mark();
  // No request is pending for kb-0004, so the answer is 9 after the set-up has run; the journal
  // holds only the group calls and nothing was sent.
  EXPECT_EQ(client->sendAccessoryPairingResponse("kb-0004", R"({"variant":"CONSENT","keydata":"YES"})"), 9);
  // The set-up ran; nothing was sent.
  EXPECT_EQ(ControllerCalls(), kGroupJournal);
  EXPECT_EQ(LinesFromInfo(mark),
            Plus(kSetUpLines, {ClientLine("ERROR", "sendAccessoryPairingResponse: No pairing request received from kb-0004")}));
  // The first line of all levels is the DEBUG line naming the identity.
  EXPECT_EQ(Lines(mark)[0], ClientLine("DEBUG", "sendAccessoryPairingResponse: identity:kb-0004"));

  // Identities are compared exactly; an answered request is gone.
  ASSERT_EQ(client->pairAccessory("ph-0005"), 0);
  Idle();
  // Different case, a trailing space and a prefix of the identity each find no request.
  for (const char* other : {"PH-0005", "ph-0005 ", "ph-000"}) {
    EXPECT_EQ(client->sendAccessoryPairingResponse(other, R"({"variant":"INPUT","keydata":"246810"})"), 9) << other;
  }
  EXPECT_EQ(client->sendAccessoryPairingResponse("ph-0005", R"({"variant":"INPUT","keydata":"246810"})"), 0);
  Idle();
  Mark();
  // Once answered, the request is gone: the second answer is 9 and only the group's set-up was
  // journaled again.
  EXPECT_EQ(client->sendAccessoryPairingResponse("ph-0005", R"({"variant":"INPUT","keydata":"246810"})"), 9);
  EXPECT_EQ(ControllerCalls(), kGroupJournal);
}

TEST_F(ClientPairingTest, AnUnsupportedVariantIsRefusedWithTenAndTheRequestStays) {
  Initialize();
  ASSERT_EQ(client->pairAccessory("toy-0006"), 0);
  Idle();
  // Lower case, an empty variant and PASSKEY_ENTRY are refused with 10 too, even though a request
  // document may carry PASSKEY_ENTRY.
  for (const char* variant : {"UNKNOWN", "consent", "", "PASSKEY_ENTRY"}) {
    SCOPED_TRACE(variant);
    Mark();
    EXPECT_EQ(client->sendAccessoryPairingResponse("toy-0006", std::string(R"({"keydata":"YES","variant":")") +
                                                                   variant + "\"}"),
              10);
    // No service call at all, not even the group's set-up, so the variant is checked before the
    // set-up runs.
    EXPECT_EQ(stub::Journal(), Lines_{});
    EXPECT_EQ(LinesFromInfo(mark),
              Lines_{ClientLine("ERROR", std::string("sendAccessoryPairingResponse: not supported variant:") + variant)});
  }
  Mark();
  // After every refusal the request is still pending, and a CONSENT answer with YES pairs it.
  EXPECT_EQ(client->sendAccessoryPairingResponse("toy-0006", R"({"keydata":"YES","variant":"CONSENT"})"), 0);
  Idle();
  EXPECT_EQ(NewEvents(), Lines_{State(kToy, 1)});
}

// The application's own mistakes leave the operation as the JSON library's errors; the request
// stays for a corrected answer.
TEST_F(ClientPairingTest, AMalformedResponseThrowsAndTheRequestStays) {
  // The table's `id` is the JSON library's exception id.
  struct Row {
    std::string response;
    bool parse;  // parse error (else type error)
    int id;
  };
  // Text that is not a JSON document gives parse error 101: bare text, a missing closing brace, a
  // comment or an empty string. An array or a string at the top level gives type error 305. Null,
  // a missing member, or a member that is not a string gives 302.
  const Row rows[] = {
      {"YES", true, 101},
      {R"({"variant":"CONSENT","keydata":"YES")", true, 101},
      {R"({"variant":"CONSENT", /* ok */ "keydata":"YES"})", true, 101},
      {"", true, 101},
      {"[]", false, 305},
      {R"("CONSENT")", false, 305},
      {"null", false, 302},
      {"{}", false, 302},
      {R"({"variant":5,"keydata":"YES"})", false, 302},
      {R"({"variant":"CONSENT"})", false, 302},
      {R"({"variant":"INPUT","keydata":246810})", false, 302},
  };
  Initialize();
  ASSERT_EQ(client->pairAccessory("toy-0006"), 0);
  Idle();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.response);
    Mark();
    // The JSON library's exception escapes sendAccessoryPairingResponse; ADD_FAILURE marks a row
    // that returned normally.
    try {
      client->sendAccessoryPairingResponse("toy-0006", row.response);
      ADD_FAILURE() << "no exception";
    } catch (const nlohmann::json::parse_error& e) {
      EXPECT_TRUE(row.parse);
      EXPECT_EQ(e.id, row.id);
    } catch (const nlohmann::json::type_error& e) {
      EXPECT_FALSE(row.parse);
      EXPECT_EQ(e.id, row.id);
    }
    // Neither a service call nor an INFO line is made, so the response is parsed before the set-up
    // runs.
    EXPECT_EQ(stub::Journal(), Lines_{});
    EXPECT_EQ(LinesFromInfo(mark), Lines_{});
  }
  // The malformed answers left the request pending: a correct one still succeeds.
  EXPECT_EQ(client->sendAccessoryPairingResponse("toy-0006", R"({"keydata":"YES","variant":"CONSENT"})"), 0);
  Idle();
}

TEST_F(ClientPairingTest, ThePairingKeyIsNeverShownAtInfoLevel) {
  Initialize();
  ASSERT_EQ(client->pairAccessory("gp-0002"), 0);
  Idle();
  // The answer contains the request's key 482913 after YES; the second pairing's INPUT answer
  // carries 246810.
  ASSERT_EQ(client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"YES 482913"})"), 0);
  Idle();
  ASSERT_EQ(client->pairAccessory("ph-0005"), 0);
  Idle();
  ASSERT_EQ(client->sendAccessoryPairingResponse("ph-0005", R"({"variant":"INPUT","keydata":"246810"})"), 0);
  Idle();
  // The application had the key; the request's debug line has it.
  EXPECT_EQ(callback.Texts()[1], Request(kPad, R"({"keydata":"482913","variant":"COMPARE"})"));
  size_t debugWithKey = 0;
  for (const std::string& line : Lines()) {
    const bool key = line.find("482913") != std::string::npos || line.find("246810") != std::string::npos;
    if (line.starts_with("DEBUG")) {
      debugWithKey += key ? 1 : 0;
    } else {
      EXPECT_FALSE(key) << line;
    }
  }
  // Exactly one DEBUG line holds either key, so the responses and their keys are not written at
  // any level.
  EXPECT_EQ(debugWithKey, 1u);
}

TEST_F(ClientPairingTest, WithoutACallbackARequestIsNeitherKeptNorForwarded) {
  ASSERT_EQ(client->initialize(nullptr), 0);
  Mark();
  ASSERT_EQ(client->pairAccessory("gp-0002"), 0);
  Idle();
  // A request without a callback is logged as received and then refused.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]onAccessoryPairingRequest", mark),
            (Lines_{ClientLine("INFO", "onAccessoryPairingRequest: received request"),
                    ClientLine("ERROR", "onAccessoryPairingRequest: client callback not configured")}));
  // The refused request was not kept, so answering it finds nothing.
  EXPECT_EQ(client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"YES"})"), 9);
  // The service gives up after 30 seconds: aborted, and the group released.
  Mark();
  // Moving the stub's clock 30 seconds on lets the service abort the unanswered pairing.
  Advance(30s);
  // Only the pairing listener writes: its release line and done line, with no Bluetooth pairing
  // clean-up line from the client.
  EXPECT_EQ(LinesOf("[QuorClientPairingListener]", mark), Lines_(kCompletionLines.begin() + 1, kCompletionLines.end()));
  EXPECT_EQ(stub::GetCounters().subscriptions, 4u);
}

TEST_F(ClientPairingTest, TwoRequestsOfOneAccessoryKeepOneEntryAndSendTwoEvents) {
  Initialize();
  client->initAccessoryPairing();
  Mark();
  // Two requests of one accessory are both forwarded, each with its own key.
  Deliver(PairingRequest("gp-0002", "COMPARE", "111111"));
  Deliver(PairingRequest("gp-0002", "COMPARE", "222222"));
  EXPECT_EQ(NewEvents(), (Lines_{Request(kPad, R"({"keydata":"111111","variant":"COMPARE"})"),
                                 Request(kPad, R"({"keydata":"222222","variant":"COMPARE"})")}));
  // The two requests leave a single pending entry, so only one answer succeeds.
  ExpectOnlyOneAnswer("gp-0002");
}

TEST_F(ClientPairingTest, UnpairingAConnectedAccessoryDisconnectsItFirst) {
  Initialize();
  ASSERT_EQ(client->unpairAccessory("rc-0001"), 0);
  Idle();
  // The two connection state events for rc-0001 come first, the second with reason 2, and then the
  // two pairing state events, 4 and then 2.
  EXPECT_EQ(NewEvents(),
            (Lines_{std::string("onAccessoryConnectionStateChange(") + kRemote + ", 4, 0)",
                    std::string("onAccessoryConnectionStateChange(") + kRemote + ", 2, 2)", State(kRemote, 4),
                    State(kRemote, 2)}));
  // After the unpair, the associated accessories are queried with a null filter to decide whether
  // monitoring can stop.
  EXPECT_EQ(ControllerCalls(), Plus(Plus(kGroupJournal, PairJournal("rc-0001", "unpair")),
                                    {"IConnectivityController.getAssociatedAccessories(null)"}));
  // Two accessories stay paired: monitoring and the pairing group stay.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinitAccessoryPairing", mark),
            Lines_{ClientLine("WARNING", "deinitAccessoryPairing: 2 accessories still associated, cannot deinit")});
  // Monitoring and the pairing group stay, so five subscriptions are left.
  EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
}

TEST_F(ClientPairingTest, UnpairingTheLastPairedAccessoryReleasesMonitoringAndPairing) {
  Initialize();
  // With every accessory unassociated and only the stick marked associated, unpairing it leaves
  // none.
  UnassociateAll();
  stub::Accessory stick = *stub::FindAccessory("usb-gc-0008");
  stick.associated = true;
  stub::PutAccessory(stick);
  ASSERT_EQ(client->unpairAccessory("usb-gc-0008"), 0);
  Idle();
  // The clean-up order: the pairing check finds none, then the connection, association and
  // Bluetooth pairing are released, then the pairing's done line.
  EXPECT_EQ(LinesOf("[QuorClientConnControl]deinit", mark),
            (Lines_{ClientLine("INFO", "deinitAccessoryPairing: no accessory associated"),
                    ClientLine("INFO", "deinitAccessoryConnection: done"),
                    ClientLine("INFO", "deinitAccessoryAssociation: done"),
                    ClientLine("INFO", "deinitBluetoothPairing: done"),
                    ClientLine("INFO", "deinitAccessoryPairing: done")}));
  // A single subscription is left once all of them are released.
  EXPECT_EQ(stub::GetCounters().subscriptions, 1u);
  // The next pairing sets everything up again.
  Mark();
  ASSERT_EQ(client->pairAccessory("toy-0006"), 0);
  Idle();
  // The set-up begins again from the association listener: association listener, association
  // controller, connection and information listeners, then the group, then the pairing and the
  // reads of the request.
  EXPECT_EQ(ControllerCalls(), Plus(Plus(Plus({"IMonitor.addAssociationStateListener(listener)",
                                               "IConnectivityController.getAssociationController()",
                                               "IMonitor.addConnectionStateListener(listener)",
                                               "IMonitor.addAccessoryInformationListener(listener)"},
                                              kGroupJournal),
                                         PairJournal("toy-0006")),
                                    {"IBluetoothPairingRequest.getVariant()", "IBluetoothPairingRequest.getKey()"}));
  // Answering the pending request completes the pairing, so no request is left at the end of the
  // test.
  ASSERT_EQ(client->sendAccessoryPairingResponse("toy-0006", R"({"variant":"CONSENT","keydata":"NO"})"), 0);
  Idle();
}

TEST_F(ClientPairingTest, AFailedPairingCallIsTranslatedAndKeepsTheGroup) {
  const std::string notFound = stub::Lineage("NotFound");
  const std::string fail = stub::Lineage("Fail");
  struct Row {
    std::string identity;
    bool unpair;
    int status;
    std::string lineage;
    std::string message;
    int serviceStatus;
  };
  // Each row's service status equals its returned status. With 9, only the connectivity
  // translation line is written; with 1, the base translation line follows it.
  const Row rows[] = {
      {"zz-9999", false, 9, notFound, "no accessory with identity: zz-9999", 9},
      {"rc-0001", false, 1, fail, "accessory already paired: rc-0001", 1},
      {"gp-0002", true, 1, fail, "accessory not paired: gp-0002", 1},
  };
  Initialize();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identity);
    Mark();
    // Unpair rows call unpairAccessory, and the others pairAccessory.
    EXPECT_EQ(row.unpair ? client->unpairAccessory(row.identity) : client->pairAccessory(row.identity), row.status);
    EXPECT_EQ(PairingLines(mark),
              Plus(Plus(kSetUpLines, {ClientLine("ERROR", "handleAccessoryPairing: failed, " + What(row.lineage, row.message))}),
                   TranslationLines(row.lineage, row.message, row.serviceStatus, row.status)));
    // A failed call keeps the group, so five subscriptions are left after every row.
    EXPECT_EQ(stub::GetCounters().subscriptions, 5u);
  }
}

TEST_F(ClientPairingTest, WithoutAnInitialisedClient) {
  // The clean-up of a failed set-up fails again: that error leaves pairAccessory.
  Mark();
  // The three lines are the first failure, the operation's report of it, and the clean-up's own
  // failure, which is the error that escapes.
  EXPECT_THROW(client->pairAccessory("gp-0002"), ozmi::errors::NullPointerError<void>);
  EXPECT_EQ(LinesFromInfo(mark),
            (Lines_{ClientLine("ERROR", "getConnController: connectivity controller not initialized"),
                    ClientLine("ERROR", "pairAccessory: failed, " + What(kNullPointer, "connectivity controller not initialized")),
                    ClientLine("ERROR", "getConnController: connectivity controller not initialized")}));
  // A response is answered with a status.
  Mark();
  // The same missing controller makes sendAccessoryPairingResponse answer 1 instead of throwing.
  EXPECT_EQ(client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"YES"})"), 1);
  EXPECT_EQ(LinesFromInfo(mark),
            UninitialisedLines("getConnController", "connectivity controller not initialized",
                               "sendAccessoryPairingResponse: failed, ",
                               {ClientLine("INFO", "deinitBluetoothPairing: done")}));
  // No service call was made by either operation.
  EXPECT_EQ(stub::Journal(), Lines_{});
}

TEST_F(ClientPairingTest, TheListenerChecksWhatItIsGiven) {
  Initialize();
  const auto accessory = ServiceAccessory("gp-0002");
  // A listener made apart from the client has no client callback until refreshDelegate hands it
  // one.
  const auto listener = quban::makeListener<quban::QuorClientPairingListener>();
  Mark();
  // Before refreshDelegate the request is refused for the invalid callback, and the completion
  // warns of the unset release but still writes its done line.
  listener->onRequestReceived(nullptr, accessory, nullptr);
  listener->onCompleted(nullptr, accessory, cc::AssociationState::PAIRED);
  client->refreshDelegate(listener);
  // After refreshDelegate, a null accessory and a null request are each refused with their own
  // line.
  listener->onRequestReceived(nullptr, nullptr, nullptr);
  listener->onRequestReceived(nullptr, accessory, nullptr);
  EXPECT_EQ(LinesFromInfo(mark),
            (Lines_{"ERROR\t[QuorClientPairingListener]onRequestReceived: invalid client callback",
                    "WARNING\t[QuorClientPairingListener]onCompleted: pairing release not set",
                    "INFO\t[QuorClientPairingListener]onCompleted: done",
                    "ERROR\t[QuorClientPairingListener]onRequestReceived: accessory is null",
                    "ERROR\t[QuorClientPairingListener]onRequestReceived: request is null"}));
  // None of these calls reached the application.
  EXPECT_EQ(NewEvents(), Lines_{});
}

// A pairing completed on the service's thread while a response is being sent: a release between
// the set-up and the use of the controller answers 1 and keeps the request for another answer.
TEST_F(ClientPairingTest, AReleaseBetweenTheSetUpAndTheResponseGivesOne) {
  const std::string message = "bluetooth pairing controller not initialized";
  Initialize();
  client->initAccessoryPairing();
  // One pending COMPARE request for gp-0002 gives the response something to answer.
  Deliver(PairingRequest("gp-0002", "COMPARE", "1"));
  stub::Notification completed = Note(stub::Note::kPairingCompleted, "kb-0004");
  completed.text = "PAIRED";
  // The response runs against kb-0004's completion, whose release can come at any point; 0, 1 and
  // 9 are all accepted. The test needs at least one run where the release lands between the set-up
  // and the use of the controller, giving 1 with the failure line and the base translation line
  // for status 1.
  EXPECT_GT(MeetReleases(
                completed,
                [&] { return client->sendAccessoryPairingResponse("gp-0002", R"({"variant":"COMPARE","keydata":"NO"})"); },
                {0, 1, 9}, message,
                Plus({ClientLine("ERROR", "sendAccessoryPairingResponse: failed, " + What(kNullPointer, message))},
                     TranslationLines(kNullPointer, message, 0, 1))),
            0)
      << "the release never came between the set-up and the response";
  Idle();
}

}  // namespace
}  // namespace client_test
