// The queries the library makes of service objects, with the names and type hashes of the
// type library, and the names and hashes every binding type carries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "../ozmi/probe.h"
#include "../ozmi/stub_fixture.h"
#include "connectivity_controller/errors.h"
#include "connectivity_controller/interfaces.h"
#include "ozmi/errors.h"

namespace {

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller;
namespace fw = ozmi::iface::com::tarsil::ozmi::_ozmi_;
using ozmi::BasePtr;
using ozmi::abi::InterfaceId;

// Every binding name is this prefix plus the short interface name.
constexpr std::string_view kNs = "com.tarsil.vantor.connectivity_controller.";

std::string Named(std::string_view name) { return std::string(kNs) + std::string(name); }

template <class I>
BasePtr<I> Adopted(Probe& p) {
  return BasePtr<I>::Adopt(reinterpret_cast<I*>(p.face()));
}

class ServiceQueriesTest : public StubTest {};

// The table pins both the qualified name and the 32-bit hash of each interface id. Renaming an
// interface changes both.
TEST_F(ServiceQueriesTest, EveryBindingTypeCarriesItsNameAndTypeHash) {
  struct Case {
    InterfaceId id;
    std::string_view name;
    uint32_t hash;
  };
  const Case cases[] = {
      {cc::IConnectivityManager::kId, "IConnectivityManager", 0x4fc88bc1},
      {cc::IConnectivityController::kId, "IConnectivityController", 0xc158be81},
      {cc::IDiscoveryController::kId, "IDiscoveryController", 0x2efe6f18},
      {cc::IDiscoverySettingsBuilder::kId, "IDiscoverySettingsBuilder", 0x6232710b},
      {cc::IVisibilityController::kId, "IVisibilityController", 0xfc126fca},
      {cc::IVisibilitySettingsBuilder::kId, "IVisibilitySettingsBuilder", 0x10710be0},
      {cc::IAutoPairController::kId, "IAutoPairController", 0xc4df5766},
      {cc::IAutoPairSettingsBuilder::kId, "IAutoPairSettingsBuilder", 0x44c02c7c},
      {cc::IMonitor::kId, "IMonitor", 0xaa28c5ec},
      {cc::IAssociationController::kId, "IAssociationController", 0x6ea516c7},
      {cc::IBluetoothPairingController::kId, "IBluetoothPairingController", 0x1abbd2be},
      {cc::IBluetoothPairingRequest::kId, "IBluetoothPairingRequest", 0x6af12564},
      {cc::IBluetoothPairingResponseBuilder::kId, "IBluetoothPairingResponseBuilder", 0x6f491733},
      {cc::IConnectionController::kId, "IConnectionController", 0x4cefd961},
      {cc::IConnectionStateInformation::kId, "IConnectionStateInformation", 0xaaf80ec1},
      {cc::IRemoteController::kId, "IRemoteController", 0xd80c6c62},
      {cc::IRemoteDfuController::kId, "IRemoteDfuController", 0xc1d23e44},
      {cc::IRemoteDfuController2::kId, "IRemoteDfuController2", 0x85970361},
      {cc::IAccessory::kId, "IAccessory", 0x0198f806},
      {cc::IAccessory2::kId, "IAccessory2", 0xbab75e88},
      {cc::IAccessory3::kId, "IAccessory3", 0xdd43910c},
      {cc::IBluetoothInformation::kId, "IBluetoothInformation", 0x57558a92},
      {cc::IConfigurationEntry::kId, "IConfigurationEntry", 0xc023c8f2},
      {cc::IFeatureOrvia::kId, "IFeatureOrvia", 0xbb42b170},
      {cc::IDiscoverySettings::kId, "IDiscoverySettings", 0x946a9c0b},
      {cc::IVisibilitySettings::kId, "IVisibilitySettings", 0x4131eacb},
      {cc::IAutoPairSettings::kId, "IAutoPairSettings", 0xcfc340f4},
      {cc::IBluetoothPairingResponse::kId, "IBluetoothPairingResponse", 0x648a1987},
      {cc::IAccessoryFilter::kId, "IAccessoryFilter", 0x825da294},
      {cc::IAssociationStateInformation::kId, "IAssociationStateInformation", 0xdeba3e8a},
      {cc::IErrorListener::kId, "IErrorListener", 0x72571650},
      {cc::IDiscoveryListener::kId, "IDiscoveryListener", 0x31eda6c8},
      {cc::IVisibilityListener::kId, "IVisibilityListener", 0xbbc473d4},
      {cc::IAutoPairListener::kId, "IAutoPairListener", 0x4cdb58a8},
      {cc::IAssociationStateListener::kId, "IAssociationStateListener", 0x4c9e1883},
      {cc::IConnectionStateListener::kId, "IConnectionStateListener", 0x146ef284},
      {cc::IAccessoryInformationListener::kId, "IAccessoryInformationListener", 0x8d0b3bee},
      {cc::IAccessoryInformationListener2::kId, "IAccessoryInformationListener2", 0xc6fe9245},
      {cc::IRemoteDfuListener::kId, "IRemoteDfuListener", 0x6a38e4f0},
      {cc::IBluetoothPairingListener::kId, "IBluetoothPairingListener", 0xdeef88ba},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.id.name, Named(c.name));
    // The short name is streamed so that a failing hash says which interface it belongs to.
    EXPECT_EQ(c.id.hash, c.hash) << c.name;
  }
}

// One query of the library: how it is made and what answer gives what.
struct QueryCase {
  // Short interface name the query must pass; RunQuery compares the probe's record against
  // Named(name).
  std::string name;
  // Hash the probe must receive with the name.
  uint32_t hash;
  // Flags word the probe must receive.
  int32_t flags;
  uintptr_t tag;       // bits set on the answer word (the probe answers with itself)
  bool answerAddsRef;  // the answer carries a reference of its own
  // When true, AnswerSelf is not called, and these cases expect the query to see no answer.
  bool answerNull;
  std::string outcome;  // "result", "null" or the text of the exception
  int countAfter;       // probe references once the result is gone, the source still held
  // Whether the source pointer is still non-null after the query.
  bool sourceKept;
};

// Builds a fresh probe, scripts its answer and runs the query on an adopted source. It then checks
// the outcome and what the probe received, and checks the reference count both with the source
// held and after the source is released.
template <class Source, class Query>
void RunQuery(const QueryCase& c, Query query) {
  SCOPED_TRACE(c.name + " flags " + std::to_string(c.flags));
  Probe p;
  // The tag bits are set on the answer word the probe returns.
  if (!c.answerNull) p.AnswerSelf(c.answerAddsRef, c.tag);
  BasePtr<Source> source = Adopted<Source>(p);
  std::string outcome;
  try {
    // The result lives only inside the try block, so it is released before the count check below.
    // That is why countAfter measures the count after the result is gone.
    const auto result = query(source);
    outcome = result ? "result" : "null";
    if (result) {
      // The probe answers with itself, so any result must point at the probe's own address.
      EXPECT_EQ(static_cast<void*>(result.get()), p.face());
    }
  } catch (const fw::BaseError<void>& e) {
    outcome = e.what();
  }
  EXPECT_EQ(outcome, c.outcome);
  // The probe keeps the last query it received, and its name must be the fully qualified one.
  EXPECT_EQ(p.lastQueryName, Named(c.name));
  EXPECT_EQ(p.lastQueryHash, c.hash);
  EXPECT_EQ(p.lastQueryFlags, c.flags);
  EXPECT_EQ(static_cast<bool>(source), c.sourceKept);
  EXPECT_EQ(p.count(), c.countAfter);
  // Releasing the source drops one more reference only if the query left it held. In the tagged
  // flags-2 case the source is empty, countAfter is 0, and the count stays 0.
  if (source) source.Reset();
  EXPECT_EQ(p.count(), c.sourceKept ? c.countAfter - 1 : c.countAfter);
}

TEST_F(ServiceQueriesTest, TheLibrarysQueriesPassNameHashAndFlags) {
  // QueryInterface raises this text, followed by the qualified name, when it gets a null answer.
  const std::string missing = "[com.tarsil.ozmi.NoSuchInterfaceError]: no such interface: ";
  // When the answer adds its own reference, the result's reference is gone after the query and
  // only the source's remains (count 1). A null answer raises the missing-interface error and
  // leaves the source held.
  const QueryCase manager[] = {
      {"IConnectivityManager", 0x4fc88bc1, 0, 0, true, false, "result", 1, true},
      {"IConnectivityManager", 0x4fc88bc1, 0, 0, false, true,
       missing + Named("IConnectivityManager"), 1, true},
  };
  for (const QueryCase& c : manager) {
    RunQuery<ozmi::IStandard>(c, [](BasePtr<ozmi::IStandard>& component) {
      return component.QueryInterface<cc::IConnectivityManager>();
    });
  }
  // The same two outcomes for the query from IRemoteDfuController to IRemoteDfuController2.
  const QueryCase forced[] = {
      {"IRemoteDfuController2", 0x85970361, 0, 0, true, false, "result", 1, true},
      {"IRemoteDfuController2", 0x85970361, 0, 0, false, true,
       missing + Named("IRemoteDfuController2"), 1, true},
  };
  for (const QueryCase& c : forced) {
    RunQuery<cc::IRemoteDfuController>(c, [](BasePtr<cc::IRemoteDfuController>& dfu) {
      return dfu.QueryInterface<cc::IRemoteDfuController2>();
    });
  }
  // TryQueryInterface gives a null result where QueryInterface throws.
  const QueryCase second[] = {
      {"IAccessory2", 0xbab75e88, 0, 0, true, false, "result", 1, true},
      {"IAccessory2", 0xbab75e88, 0, 0, false, true, "null", 1, true},
  };
  for (const QueryCase& c : second) {
    RunQuery<cc::IAccessory>(c, [](BasePtr<cc::IAccessory>& accessory) {
      return accessory.TryQueryInterface<cc::IAccessory2>();
    });
  }
  // Flags 2: an answer tagged with bit 1 takes over the source's reference.
  const QueryCase third[] = {
      {"IAccessory3", 0xdd43910c, 2, 2, false, false, "result", 0, false},
      {"IAccessory3", 0xdd43910c, 2, 0, true, false, "result", 1, true},
      {"IAccessory3", 0xdd43910c, 2, 0, false, true, "null", 1, true},
      {"IAccessory3", 0xdd43910c, 2, 1, false, false,
       "[com.tarsil.ozmi.AbiBreakError]: tryQueryInterface answered a word with bit 0 set", 1,
       true},
  };
  // Tag 2 without an added reference moves the source's reference into the result, so the source
  // is emptied and the count is 0 once the result goes. Tag 0 with an added reference acts as a
  // plain answer. A null answer keeps the source even though the call is on an rvalue. Tag 1
  // raises AbiBreakError.
  for (const QueryCase& c : third) {
    RunQuery<cc::IAccessory>(c, [](BasePtr<cc::IAccessory>& accessory) {
      // The call is made on an rvalue source, which lets the library move the source's reference
      // into the result.
      return std::move(accessory).TryQueryInterface<cc::IAccessory3>();
    });
  }
}

// A flags-2 answer tagged with bit 1 hands the reference over without any add or release. The
// count stays as it was until the result itself is reset.
TEST_F(ServiceQueriesTest, AFlagsTwoAnswerKeepsTheCountWhileTheReferenceMoves) {
  Probe p;
  p.AnswerSelf(false, 2);
  BasePtr<cc::IAccessory> accessory = Adopted<cc::IAccessory>(p);
  const int before = p.count();
  BasePtr<cc::IAccessory3> third = std::move(accessory).TryQueryInterface<cc::IAccessory3>();
  EXPECT_FALSE(accessory);
  ASSERT_TRUE(third);
  EXPECT_EQ(p.count(), before);
  // No release during the query shows the reference moved rather than being dropped and taken
  // again.
  EXPECT_EQ(p.releases, 0);
  third.Reset();
  EXPECT_EQ(p.count(), 0);
}

// An error object with the ServerDisconnected lineage given as the answer is raised as the
// generated ServerDisconnected class. The source stays held through the throw, and after it is
// reset the probe's count is 0.
TEST_F(ServiceQueriesTest, AnErrorAnswerIsRaisedAsItsClass) {
  Probe p;
  p.answerError = ozmi_stub::MakeErrorObject(
      "com.tarsil.vantor.connectivity_controller.ServerDisconnected,"
      "com.tarsil.vantor.connectivity_controller.ConnectivityError",
      "gone");
  BasePtr<ozmi::IStandard> component = Adopted<ozmi::IStandard>(p);
  EXPECT_THROW(component.QueryInterface<cc::IConnectivityManager>(),
               cc::_ozmi_::ServerDisconnected<void>);
  EXPECT_TRUE(component);
  component.Reset();
  EXPECT_EQ(p.count(), 0);
}

}  // namespace
