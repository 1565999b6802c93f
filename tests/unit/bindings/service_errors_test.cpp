// The registry rows of the service's seven error classes: lineage, its length, the length
// of the own name, the index hash of the own name and the class the row's handler throws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "../ozmi/stub_fixture.h"
#include "connectivity_controller/errors.h"
#include "framework_names.h"
#include "ozmi/detail/error_registry.h"

namespace {

namespace cc = ozmi::iface::com::tarsil::vantor::connectivity_controller::_ozmi_;

using ServiceErrorsTest = StubTest;

// For each of the seven classes, exactly one description row must carry the class's full lineage.
// That row must also have the expected lengths and an index hash of its own name, and its handler
// must throw the class's generated type.
TEST_F(ServiceErrorsTest, EachClassHasItsRegistryRow) {
  const std::string base = "com.tarsil.vantor.connectivity_controller.ConnectivityError";
  const std::string ns = "com.tarsil.vantor.connectivity_controller.";
  struct Case {
    std::string lineage;
    size_t lineageLength;
    size_t nameLength;
    const std::type_info& thrown;
  };
  // A lineage is the class's qualified name followed by its base after a comma, and the root class
  // has only its own name. For Busy, the prefix is 42 characters and "Busy" adds 4, giving a name
  // length of 46. The comma and the 59-character base then give a lineage length of 106.
  const Case cases[] = {
      {base, 59, 59, typeid(cc::ConnectivityError<void>)},
      {ns + "Busy," + base, 106, 46, typeid(cc::Busy<void>)},
      {ns + "Fail," + base, 106, 46, typeid(cc::Fail<void>)},
      {ns + "NotFound," + base, 110, 50, typeid(cc::NotFound<void>)},
      {ns + "OutOfResources," + base, 116, 56, typeid(cc::OutOfResources<void>)},
      {ns + "ServerDisconnected," + base, 120, 60, typeid(cc::ServerDisconnected<void>)},
      {ns + "TryAgain," + base, 110, 50, typeid(cc::TryAgain<void>)},
  };
  const auto index = ozmi::detail::ErrorIndexRows();
  const auto descriptions = ozmi::detail::ErrorDescriptionRows();
  const auto handlers = ozmi::detail::ErrorHandlerRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineage);
    // The hand-written length is checked against the built string first, so a wrong count fails
    // here even when no row matches.
    EXPECT_EQ(c.lineage.size(), c.lineageLength);
    int rows = 0;
    // The three row tables are read in parallel: position k in the descriptions belongs with
    // index[k] and handlers[k].
    for (size_t k = 0; k < descriptions.size(); ++k) {
      const auto& d = descriptions[k];
      // Rows are matched on the exact lineage text.
      if (std::string_view(d.types, d.typesSize) != c.lineage) continue;
      ++rows;
      EXPECT_EQ(d.typesSize, c.lineageLength);
      EXPECT_EQ(d.nameSize, c.nameLength);
      // The index entry hashes only the own name, which is the first nameSize characters of the
      // lineage, not the whole lineage.
      EXPECT_EQ(index[k], framework_names::Fnv1a(std::string_view(c.lineage).substr(0, c.nameLength)));
      // The handler is given an adopted error object built by the stub with this lineage and the
      // message "m". Only the type of a caught std::exception is compared.
      try {
        handlers[k].handler(ozmi::BasePtr<ozmi::IError>::Adopt(
            static_cast<ozmi::IError*>(ozmi_stub::MakeErrorObject(c.lineage, "m"))));
      } catch (const std::exception& e) {
        // typeid of a polymorphic reference yields its dynamic type, so the thrown object must be
        // exactly this class, not a subclass.
        EXPECT_TRUE(typeid(e) == c.thrown) << typeid(e).name();
      }
    }
    // Zero rows or duplicate rows for one lineage both fail.
    EXPECT_EQ(rows, 1);
  }
}

}  // namespace
