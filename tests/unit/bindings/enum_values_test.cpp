// The service's enumeration values: their constants, comparison and hashing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "../ozmi/stub_fixture.h"
#include "connectivity_controller/enums.h"

namespace {

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;

// The fixture adds nothing to StubTest, which sets up and tears down the stub environment around
// each test.
class EnumValuesTest : public StubTest {};

// The names the constants hold, in the order listed, joined by blanks.
template <class E>
std::string Names(std::initializer_list<const E*> constants) {
  // The result starts empty, so only names after the first get a separating blank: {&P::ANY,
  // &P::USB} gives "ANY USB".
  std::string names;
  for (const E* e : constants) names += (names.empty() ? "" : " ") + e->value.str();
  return names;
}

// This test reads each constant's stored name through value.str(), in declaration order, and
// compares it with its identifier. A constant holding another's name, or a misspelled name,
// changes the joined string.
TEST_F(EnumValuesTest, EachConstantHoldsItsOwnName) {
  using C = cc::AccessoryCategory;
  using K = cc::Capability;
  using P = cc::Protocol;
  using A = cc::AssociationState;
  using S = cc::AutoPairState;
  using N = cc::ConnectionState;
  using D = cc::DisconnectionReason;
  using V = cc::BluetoothPairingVariant;
  // Each case pairs the joined names with the expected text, so a failure prints the whole list
  // for one enumeration.
  struct Case {
    std::string names;
    std::string expected;
  };
  const Case cases[] = {
      {Names<C>({&C::UNKNOWN, &C::ANY, &C::REMOTE_CONTROLLER, &C::GAME_CONTROLLER, &C::AUDIO_VIDEO,
                 &C::NETWORKING, &C::PERIPHERAL, &C::COMPUTER, &C::WEARABLE, &C::IMAGING,
                 &C::HEALTH, &C::PHONE, &C::TOY}),
       "UNKNOWN ANY REMOTE_CONTROLLER GAME_CONTROLLER AUDIO_VIDEO NETWORKING PERIPHERAL COMPUTER "
       "WEARABLE IMAGING HEALTH PHONE TOY"},
      {Names<K>({&K::AUDIO_SINK, &K::AUDIO_SOURCE, &K::CALL_GATEWAY, &K::CALL_CLIENT,
                 &K::WIRELESS_CARPLAY, &K::WIRED_CARPLAY, &K::IAP2_PHONE, &K::ANDROID_AUTO,
                 &K::PHONEBOOK_SERVER, &K::PHONEBOOK_CLIENT, &K::MESSAGING_SERVER,
                 &K::MESSAGING_CLIENT, &K::KEYBOARD, &K::POINTING, &K::HEARING_AID, &K::IR_BLAST,
                 &K::RINGABLE}),
       "AUDIO_SINK AUDIO_SOURCE CALL_GATEWAY CALL_CLIENT WIRELESS_CARPLAY WIRED_CARPLAY IAP2_PHONE "
       "ANDROID_AUTO PHONEBOOK_SERVER PHONEBOOK_CLIENT MESSAGING_SERVER MESSAGING_CLIENT KEYBOARD "
       "POINTING HEARING_AID IR_BLAST RINGABLE"},
      {Names<P>({&P::ANY, &P::BLUETOOTH, &P::USB}), "ANY BLUETOOTH USB"},
      {Names<A>({&A::UNKNOWN, &A::PAIRED, &A::UNPAIRED, &A::ASSOCIATING, &A::DISASSOCIATING,
                 &A::ASSOCIATION_ABORTED, &A::DISASSOCIATION_ABORTED}),
       "UNKNOWN PAIRED UNPAIRED ASSOCIATING DISASSOCIATING ASSOCIATION_ABORTED "
       "DISASSOCIATION_ABORTED"},
      {Names<S>({&S::UNKNOWN, &S::STARTED, &S::STOPPED, &S::ABORTED, &S::PAIRED}),
       "UNKNOWN STARTED STOPPED ABORTED PAIRED"},
      {Names<N>({&N::UNKNOWN, &N::CONNECTED, &N::DISCONNECTED, &N::REJECTED, &N::CONNECTING,
                 &N::DISCONNECTING, &N::CONNECTING_ABORTED, &N::DISCONNECTING_ABORTED}),
       "UNKNOWN CONNECTED DISCONNECTED REJECTED CONNECTING DISCONNECTING CONNECTING_ABORTED "
       "DISCONNECTING_ABORTED"},
      {Names<D>(
           {&D::NO_ERROR, &D::REMOTE_USER_TERMINATED, &D::HOST_USER_TERMINATED, &D::GENERAL_ERROR}),
       "NO_ERROR REMOTE_USER_TERMINATED HOST_USER_TERMINATED GENERAL_ERROR"},
      {Names<V>({&V::UNKNOWN, &V::DISPLAY, &V::INPUT, &V::COMPARE, &V::CONSENT}),
       "UNKNOWN DISPLAY INPUT COMPARE CONSENT"},
  };
  // There is one check per enumeration, so a single wrong constant shows the full list it sits in.
  for (const Case& c : cases) EXPECT_EQ(c.names, c.expected);
}

TEST_F(EnumValuesTest, ValuesAreEqualWhenTheirNamesAreTheSameBytes) {
  // This is a value built from received text, the way a value arrives from outside. It must equal
  // the constant with the same name.
  const cc::AssociationState received("PAIRED");
  EXPECT_TRUE(received == cc::AssociationState::PAIRED);
  // Two different enumerations may hold the same bytes: AutoPairState::PAIRED and
  // AssociationState::PAIRED both read "PAIRED".
  EXPECT_EQ(cc::AutoPairState::PAIRED.value.str(), cc::AssociationState::PAIRED.value.str());
  // Comparison is byte-exact. A lower-case name or a trailing blank makes the value unequal to the
  // constant.
  EXPECT_FALSE(cc::AssociationState("paired") == cc::AssociationState::PAIRED);
  EXPECT_FALSE(cc::AssociationState("PAIRED ") == cc::AssociationState::PAIRED);
  // A default-constructed Protocol must equal none of the three constants. The streamed name
  // identifies which one matched, if any.
  const cc::Protocol none;
  for (const cc::Protocol* p : {&cc::Protocol::ANY, &cc::Protocol::BLUETOOTH, &cc::Protocol::USB})
    EXPECT_FALSE(none == *p) << p->value.str();
  cc::Capability copy = cc::Capability::IR_BLAST;
  const cc::Capability& alias = copy;
  // Self-assignment through a reference must leave the value intact.
  copy = alias;
  EXPECT_TRUE(copy == cc::Capability::IR_BLAST);
  // The moved-into value must keep the name. The moved-from copy is not examined afterwards.
  const cc::Capability moved(std::move(copy));
  EXPECT_TRUE(moved == cc::Capability::IR_BLAST);
}

// Protocol values serve as unordered_map keys. A value built from the text "USB" finds the entry
// stored under the constant.
TEST_F(EnumValuesTest, ValuesKeyHashMapsByTheirName) {
  std::unordered_map<cc::Protocol, std::string> names{
      {cc::Protocol::BLUETOOTH, "accessory.protocol.BLUETOOTH"},
      {cc::Protocol::USB, "accessory.protocol.USB"}};
  EXPECT_EQ(names.at(cc::Protocol("USB")), "accessory.protocol.USB");
  // A name matching no constant is simply absent from the map, with a count of 0.
  EXPECT_EQ(names.count(cc::Protocol("Unknown")), 0u);
  // A value's hash equals std::hash of its name as a string_view, so hashing depends only on the
  // name's bytes.
  EXPECT_EQ(std::hash<cc::ConnectionState>{}(cc::ConnectionState("CONNECTED")),
            std::hash<std::string_view>{}("CONNECTED"));
}

}  // namespace
