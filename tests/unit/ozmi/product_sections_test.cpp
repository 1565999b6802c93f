// Reads the built product library's section headers: the error registry must be there as
// three parallel tables of 25 rows.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, Elf64_Shdr> Sections(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::map<std::string, Elf64_Shdr> out;
  if (file.size() < sizeof(Elf64_Ehdr)) return out;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_shentsize != sizeof(Elf64_Shdr)) return out;
  auto header = [&](size_t i) {
    Elf64_Shdr sh{};
    const size_t at = eh.e_shoff + i * sizeof(Elf64_Shdr);
    if (at + sizeof sh <= file.size()) std::memcpy(&sh, file.data() + at, sizeof sh);
    return sh;
  };
  const Elf64_Shdr names = header(eh.e_shstrndx);
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = header(i);
    if (names.sh_offset + sh.sh_name < file.size()) out[file.data() + names.sh_offset + sh.sh_name] = sh;
  }
  return out;
}

TEST(ProductLibrary, CarriesTheErrorRegistrySections) {
  const auto sections = Sections(QUOR_PRODUCT_PATH);
  ASSERT_FALSE(sections.empty()) << QUOR_PRODUCT_PATH;
  struct Case {
    const char* name;
    size_t rowSize;
  };
  for (const Case& c : {Case{".ozmi_GetErrorIndex", 4}, Case{".ozmi_GetErrDesc", 16},
                        Case{".ozmi_GetErrHandlers", 8}}) {
    const auto it = sections.find(c.name);
    ASSERT_NE(it, sections.end()) << c.name;
    EXPECT_EQ(it->second.sh_size, 25 * c.rowSize) << c.name;
  }
}

}  // namespace
