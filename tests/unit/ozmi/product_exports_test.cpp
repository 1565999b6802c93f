// Reads the dynamic symbol tables of built module libraries: a module exports its entry
// point and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf_file.h"

namespace {

// The one symbol a module library may export.
constexpr const char kEntryPoint[] = "rozaZezuVantorTurboModulesV1";

// Collects every defined dynamic symbol except the entry point, so a failure lists the stray
// exports by name.
std::vector<std::string> ExportedOtherThanTheEntryPoint(const ElfFile& library) {
  std::vector<std::string> others;
  for (const std::string& name : library.DefinedDynamicSymbols()) {
    if (name != kEntryPoint) others.push_back(name);
  }
  return others;
}

TEST(ModuleExports, TheProductExportsExactlyItsEntryPoint) {
  const ElfFile product(QUOR_PRODUCT_PATH);
  ASSERT_TRUE(product.valid()) << QUOR_PRODUCT_PATH;
  EXPECT_EQ(ExportedOtherThanTheEntryPoint(product), std::vector<std::string>{});
  // This check also fails when the entry point itself is absent, which the first cannot see.
  EXPECT_EQ(product.DefinedDynamicSymbols(), std::vector<std::string>{kEntryPoint});
}

TEST(ModuleExports, AModuleWithAnEntryPointExportsExactlyThat) {
  const ElfFile module(QUOR_TEST_MODULE_PATH);
  ASSERT_TRUE(module.valid()) << QUOR_TEST_MODULE_PATH;
  EXPECT_EQ(module.DefinedDynamicSymbols(), std::vector<std::string>{kEntryPoint});
}

}  // namespace
