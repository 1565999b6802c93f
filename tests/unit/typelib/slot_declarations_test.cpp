// The built type library against the slot declarations of the service's interfaces
// (connectivity_controller/abi/service_slots.h, read as text): every interface declared there
// has, in the record, the same methods at the same entries in the same order.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>

#include "record_reader.h"

namespace typelib::test {
namespace {

using Entries = std::map<int, std::string>;  // entry -> method name

// "auto_pair_controller" -> "IAutoPairController".
std::string InterfaceName(const std::string& slotNamespace) {
  std::string name = "I";
  bool upper = true;
  for (char c : slotNamespace) {
    if (c == '_') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return name;
}

// The namespaces inside `namespace slots` with the entries their declarations give.
std::map<std::string, Entries> DeclaredSlots(const std::string& header) {
  std::map<std::string, Entries> declared;
  const std::size_t slots = header.find("namespace slots {");
  EXPECT_NE(slots, std::string::npos);
  if (slots == std::string::npos) return declared;
  static const std::regex kBlock(R"(\nnamespace (\w+) \{([\s\S]*?)\n\})");
  static const std::regex kSlot(R"(SlotDecl<[\s\S]*?>\s+k\w+\{\s*(\d+),\s*\"(\w+)\"\})");
  const std::string body = header.substr(slots);
  for (std::sregex_iterator block(body.begin(), body.end(), kBlock), end; block != end; ++block) {
    const std::string text = (*block)[2];
    Entries& entries = declared[InterfaceName((*block)[1])];
    for (std::sregex_iterator slot(text.begin(), text.end(), kSlot); slot != end; ++slot) {
      const int entry = std::stoi((*slot)[1]);
      EXPECT_TRUE(entries.emplace(entry, (*slot)[2]).second) << (*block)[1] << " declares entry " << entry << " twice";
    }
  }
  return declared;
}

class SlotDeclarationsTest : public ::testing::Test {
 protected:
  // The methods of an interface and of its ancestors, IStandard's included, at their entries.
  Entries RecordEntries(std::string_view fullName) const {
    Entries entries;
    const detail::Table* definition = reader_.Definition(fullName);
    const detail::UnionRef parent =
        detail::UnionField(definition, layout::interface_def::kParentType, layout::interface_def::kParent);
    if (parent.tag != layout::tag::kNone) entries = RecordEntries(Referenced(parent));
    const detail::Vec methods = detail::VectorField(definition, layout::interface_def::kMethods);
    int entry = static_cast<int>(entries.size());
    for (std::uint32_t i = 0; i < methods.size; ++i) {
      entries.emplace(entry++, std::string(detail::StringField(methods.TableAt(i), layout::method::kName)));
    }
    return entries;
  }
  // The entries of the interface of a slot namespace: the newest version in the record
  // (IAccessory3 for "accessory"), less IStandard's.
  Entries ServiceEntries(const std::string& name) const {
    std::string newest = kService + name;
    for (int version = 2;; ++version) {
      const std::string next = kService + name + std::to_string(version);
      if (!Known(next)) break;
      newest = next;
    }
    Entries entries = RecordEntries(newest);
    for (const auto& [entry, method] : RecordEntries(kOzmi + "IStandard")) entries.erase(entry);
    return entries;
  }
  bool Known(const std::string& fullName) const {
    for (std::size_t k = 0; k < reader_.Count(); ++k) {
      if (reader_.Name(k) == fullName) return true;
    }
    return false;
  }
  std::string_view Referenced(const detail::UnionRef& ref) const {
    if (layout::ShapeOf(ref.tag) == layout::TagShape::ByPosition) {
      return reader_.Name(flatbuffers::ReadScalar<std::uint32_t>(ref.value));
    }
    for (std::size_t k = 0; k < reader_.Count(); ++k) {
      if (reinterpret_cast<const std::uint8_t*>(reader_.Definition(k)) == ref.value) return reader_.Name(k);
    }
    ADD_FAILURE() << "a parent that is no definition";
    return {};
  }

  RecordReader reader_{ozmi::detail::kTypeLibrary};
};

TEST_F(SlotDeclarationsTest, EveryDeclaredInterfaceHasTheRecordsMethodsAtTheirEntries) {
  std::ifstream in(SERVICE_SLOTS_PATH);
  ASSERT_TRUE(in) << SERVICE_SLOTS_PATH;
  std::stringstream text;
  text << in.rdbuf();
  const std::map<std::string, Entries> declared = DeclaredSlots(text.str());
  EXPECT_GE(declared.size(), 20u) << "the header was not read";
  for (const auto& [name, entries] : declared) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Known(kService + name));
    EXPECT_EQ(entries, ServiceEntries(name));
  }
}

// The two records the declarations hold, literally.
TEST_F(SlotDeclarationsTest, UsbAndVisibilityStateRecords) {
  EXPECT_EQ(ServiceEntries("IUsbInformation"), (Entries{{3, "getUsbSerialNumber"}}));
  EXPECT_EQ(ServiceEntries("IVisibilityState"),
            (Entries{{3, "isConnectable"}, {4, "isDiscoverable"}, {5, "isStarted"}}));
}

}  // namespace
}  // namespace typelib::test
