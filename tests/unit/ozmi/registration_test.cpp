// Loads the built product library the way a host does and checks what it registered.
// This executable links only the stand-in, so the product's registration is the only one.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ozmi_stub/control.h"

namespace {

TEST(Registration, LoadingTheProductRegistersItsTypeLibraryOnce) {
  ASSERT_TRUE(ozmi_stub::Registrations().empty());
  void* product = dlopen(QUOR_PRODUCT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(product, nullptr) << dlerror();

  auto registrations = ozmi_stub::Registrations();
  ASSERT_EQ(registrations.size(), 1u);
  const auto& r = registrations[0];
  EXPECT_EQ(r.problem, "");
  uint64_t words[4];
  std::memcpy(words, r.record.data(), sizeof words);
  EXPECT_EQ(words[0], 80u);
  EXPECT_EQ(words[1], 1u);
  EXPECT_EQ(words[3], words[2] + 8);
  for (size_t i = 32; i < 80; ++i) EXPECT_EQ(r.record[i], 0) << i;

  // The cell and the record lie in the product.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(words[2]), &info), 0);
  EXPECT_NE(std::strstr(info.dli_fname, "libQuorClientTurboModule.so"), nullptr);
  ASSERT_EQ(r.typeLibraries.size(), 1u);
  EXPECT_EQ(r.typeLibraries[0].cellAddress, words[2]);
  EXPECT_GT(r.typeLibraries[0].bytes.size(), 1000u);
  EXPECT_TRUE(r.verdict.checked);
  EXPECT_TRUE(r.verdict.ok) << r.verdict.message;
}

}  // namespace
