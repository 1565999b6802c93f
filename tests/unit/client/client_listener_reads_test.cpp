// What the client's listeners ask of the accessory they report, in the order they ask it. The
// client has no callback here, so nothing else reads the accessory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_feature_fixture.h"

namespace client_test {
namespace {

// The journal's calls on accessories.
Lines_ AccessoryReads() {
  Lines_ reads;
  for (std::string& call : stub::Journal()) {
    if (call.starts_with("IAccessory.")) reads.push_back(std::move(call));
  }
  return reads;
}

class ClientListenerReadsTest : public ClientFeatureTest {};

TEST_F(ClientListenerReadsTest, TheIdentityIsAskedBeforeTheName) {
  // Discovery and autopair are started so their listeners are registered before any notification
  // is delivered; the client has no callback, so every read in the journal comes from a listener.
  ASSERT_EQ(client->initialize(nullptr), 0);
  ASSERT_EQ(client->startAccessoryDiscovery("accessory.protocol.USB", "accessory.category.TOY", 60), 0);
  ASSERT_EQ(client->startAccessoryAutopair("accessory.protocol.USB", "accessory.category.TOY", 60), 0);
  // Registered, no update started.
  ASSERT_EQ(client->startAccessoryDfu("kb-0004", "none"), 10);
  Idle();

  struct Row {
    std::string name;
    stub::Notification notification;
    Lines_ reads;
  };
  // The discovered note carries two identities, and the expected reads go accessory by accessory
  // in the order listed: identity, then name, for each.
  stub::Notification discovered = Note(stub::Note::kDiscovered);
  discovered.identities = {"gp-0002", "toy-0006"};
  stub::Notification associated = Association("ph-0005", "PAIRED");
  stub::Notification connected = Connection("ph-0005", "CONNECTED");
  const Row rows[] = {
      {"discovered", discovered,
       {"IAccessory.getIdentity() @gp-0002", "IAccessory.getName() @gp-0002", "IAccessory.getIdentity() @toy-0006",
        "IAccessory.getName() @toy-0006"}},
      {"auto-paired", Note(stub::Note::kAutoPaired, "toy-0006"),
       {"IAccessory.getIdentity() @toy-0006", "IAccessory.getName() @toy-0006"}},
      {"association state", associated, {"IAccessory.getIdentity() @ph-0005", "IAccessory.getName() @ph-0005"}},
      {"connection state", connected, {"IAccessory.getIdentity() @ph-0005", "IAccessory.getName() @ph-0005"}},
      {"update started", Note(stub::Note::kDfuStarted, "kb-0004"),
       {"IAccessory.getIdentity() @kb-0004", "IAccessory.getName() @kb-0004"}},
  };
  // Each row is a separate notification; the same five reads cover discovery, autopair,
  // association, connection and update-started listeners alike.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing the journal before each delivery keeps a row's expected reads free of calls made by
    // earlier rows or by the set-up above.
    stub::ClearJournal();
    Deliver(row.notification);
    EXPECT_EQ(AccessoryReads(), row.reads);
  }

  // Both registrations are cancelled so no listener outlives the test.
  ASSERT_EQ(client->cancelAccessoryDiscovery("accessory.protocol.USB"), 0);
  ASSERT_EQ(client->cancelAccessoryAutopair("accessory.protocol.USB"), 0);
  Idle();
}

}  // namespace
}  // namespace client_test
