/*
 * Tests the connection delegate's copy assignment and its empty default state. It also checks the
 * argument order of the accessory basic-info factory, and that the association and connection
 * state listeners drop notifications when they have no client or a closed gate. Each routine is
 * stored with set through a pointer to a Fields member and read back with get. Routines record
 * that they ran by pushing a name into a shared vector, so a single comparison checks both which
 * routines ran and their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "client/AccessoryBasicInfo.h"
#include "client/QuorClientAssociationStateListener.h"
#include "client/QuorClientConnDelegateListener.h"
#include "client/QuorClientConnectionStateListener.h"
#include "client_log.h"

namespace {

namespace quban = com::tarsil::quor::client::quban;
namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
using Fields = quban::QuorClientConnDelegateListener::Fields;
using client_test::Lines;

class DelegateListenerTest : public client_test::StubTest {};

TEST_F(DelegateListenerTest, AssignmentCopiesTheClientTheSevenRoutinesAndTheGate) {
  std::vector<std::string> ran;
  quban::QuorClientConnDelegateListener source;
  // The client is a made-up address that is only compared after the assignment and never called
  // through.
  auto* const client = reinterpret_cast<quban::ClientSideCallback*>(0x1000);
  const auto gate = std::make_shared<quban::NotificationGate>();
  source.attach(client, gate);
  // The returned routine captures name by value, because the lambda outlives this call, and
  // captures ran by reference, so every routine appends to the test's vector.
  const auto reported = [&](const char* name) {
    return std::function<void(quban::Released)>([&ran, name](const quban::Released&) { ran.push_back(name); });
  };
  source.set(&Fields::discoveryRelease, reported("discovery"));
  source.set(&Fields::visibilityRelease, reported("visibility"));
  source.set(&Fields::autopairRelease, reported("autopair"));
  // The pairing and remote DFU routines also take an accessory, so they are wrapped in the wider
  // std::function type that their fields hold.
  source.set(&Fields::pairingRelease, std::function<void(quban::Released, ozmi::BasePtr<cc::IAccessory>)>(
                                          [&](const quban::Released&, ozmi::BasePtr<cc::IAccessory>) {
                                            ran.push_back("pairing");
                                          }));
  source.set(&Fields::connectionRelease, std::function<void()>([&] { ran.push_back("connection"); }));
  source.set(&Fields::remoteDfuRelease, std::function<void(quban::Released, ozmi::BasePtr<cc::IAccessory>)>(
                                            [&](const quban::Released&, ozmi::BasePtr<cc::IAccessory>) {
                                              ran.push_back("dfu");
                                            }));
  // Only the association routine returns a value; the 2 checked after the copy shows that the
  // result passes through the copied routine.
  source.set(&Fields::associationRelease,
             std::function<unsigned long()>([&] { ran.push_back("association"); return 2ul; }));

  quban::QuorClientConnDelegateListener copy;
  // The target was default-constructed and so starts with no client, no gate and no routine;
  // everything checked below therefore came from the assignment.
  copy = source;
  EXPECT_EQ(copy.get(&Fields::client), client);
  EXPECT_EQ(copy.gate(), gate);
  // The recording routines ignore their null arguments, so the expected vector below simply
  // follows the call order: seven names, one per routine.
  copy.get(&Fields::discoveryRelease)(nullptr);
  copy.get(&Fields::visibilityRelease)(nullptr);
  copy.get(&Fields::autopairRelease)(nullptr);
  copy.get(&Fields::pairingRelease)(nullptr, nullptr);
  copy.get(&Fields::connectionRelease)();
  copy.get(&Fields::remoteDfuRelease)(nullptr, nullptr);
  EXPECT_EQ(copy.get(&Fields::associationRelease)(), 2ul);
  EXPECT_EQ(ran, (std::vector<std::string>{"discovery", "visibility", "autopair", "pairing",
                                           "connection", "dfu", "association"}));

  // A routine stored later reaches the copy only with the next assignment.
  source.set(&Fields::discoveryRelease, reported("later"));
  // The copy still runs "discovery" although the source now holds "later", so assignment copies
  // each routine rather than referring to the source's slot.
  ran.clear();
  copy.get(&Fields::discoveryRelease)(nullptr);
  copy = source;
  copy.get(&Fields::discoveryRelease)(nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"discovery", "later"}));
}

TEST_F(DelegateListenerTest, ANewDelegateHasNoClientAndNoRoutine) {
  // A default delegate has a null client and a null gate, and each routine is an empty
  // std::function that tests false.
  const quban::QuorClientConnDelegateListener delegate;
  EXPECT_EQ(delegate.get(&Fields::client), nullptr);
  EXPECT_EQ(delegate.gate(), nullptr);
  EXPECT_FALSE(delegate.get(&Fields::discoveryRelease));
  EXPECT_FALSE(delegate.get(&Fields::remoteDfuRelease));
  EXPECT_FALSE(delegate.get(&Fields::associationRelease));
}

TEST_F(DelegateListenerTest, BasicInfoTakesTheCategoryBeforeTheProtocol) {
  // The factory takes identity, name, category and then protocol; distinct values show that none
  // of them are swapped.
  const auto info = quban::makeAccessoryBasicInfo("id", "name", "accessory.category.TOY",
                                                  "accessory.protocol.USB");
  EXPECT_EQ(info->getIdentity(), "id");
  EXPECT_EQ(info->getName(), "name");
  EXPECT_EQ(info->getCategory(), "accessory.category.TOY");
  EXPECT_EQ(info->getProtocol(), "accessory.protocol.USB");
}

// The monitoring listeners without a client, and with the client's gate closed.
TEST_F(DelegateListenerTest, ListenersWithoutAClientOrWithAClosedGateForwardNothing) {
  const auto association = quban::makeListener<quban::QuorClientAssociationStateListener>();
  const auto connection = quban::makeListener<quban::QuorClientConnectionStateListener>();
  // No delegate has been assigned yet, so each call logs "invalid client callback" as an error.
  association->onStateChanged(nullptr, cc::AssociationState::PAIRED, nullptr);
  connection->onStateChanged(nullptr, cc::ConnectionState::CONNECTED, nullptr);

  quban::QuorClientConnDelegateListener delegate;
  delegate.attach(reinterpret_cast<quban::ClientSideCallback*>(0x1000),
                  std::make_shared<quban::NotificationGate>());
  // The listeners derive from the delegate, so assigning through a base reference gives them the
  // client and gate and leaves the rest of each listener untouched.
  static_cast<quban::QuorClientConnDelegateListener&>(*association.get()) = delegate;
  static_cast<quban::QuorClientConnDelegateListener&>(*connection.get()) = delegate;
  association->onStateChanged(nullptr, cc::AssociationState::PAIRED, nullptr);
  connection->onStateChanged(nullptr, cc::ConnectionState::CONNECTED, nullptr);

  // The gate made at the attach is never opened, so the second pair of calls gets only the DEBUG
  // drop line; the four lines follow the call order.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "ERROR\t[QuorClientAssociationStateListener]onStateChanged: invalid client callback",
                         "ERROR\t[QuorClientConnectionStateListener]onStateChanged: invalid client callback",
                         "DEBUG\t[QuorClientAssociationStateListener]onStateChanged: client not initialized, "
                         "notification dropped",
                         "DEBUG\t[QuorClientConnectionStateListener]onStateChanged: client not initialized, "
                         "notification dropped",
                     }));
}

}  // namespace
