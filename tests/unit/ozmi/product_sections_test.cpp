// Reads the built product library's section headers: the framework's sections with their
// sizes and alignments.
#include <gtest/gtest.h>

#include "elf_file.h"

namespace {

TEST(ProductLibrary, CarriesTheFrameworkSections) {
  const ElfFile product(QUOR_PRODUCT_PATH);
  ASSERT_TRUE(product.valid()) << QUOR_PRODUCT_PATH;
  struct Case {
    const char* name;
    uint64_t size;
    uint64_t alignment;  // 0: any
  };
  const Case cases[] = {
      // The error registry: 25 rows of 4, 16 and 8 bytes, each section 4-aligned.
      {".ozmi_GetErrorIndex", 25 * 4, 4},
      {".ozmi_GetErrDesc", 25 * 16, 4},
      {".ozmi_GetErrHandlers", 25 * 8, 4},
      // One type-library cell.
      {".ozmi_GetTypeBlobs", 8, 0},
      // No components and no tests.
      {".ozmi_GetCompIndex", 0, 0},
      {".ozmi_GetCompReg", 0, 0},
      {".ozmi_GetTestList", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = product.sections().find(c.name);
    ASSERT_NE(it, product.sections().end());
    EXPECT_EQ(it->second.sh_size, c.size);
    if (c.alignment != 0) {
      EXPECT_EQ(it->second.sh_addralign, c.alignment);
    }
  }
}

}  // namespace
