// Reads a built shared library as an ELF file: its section headers and the symbols its
// dynamic symbol table defines.
#pragma once

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Reads the whole file into memory and maps each section name to its header. Offsets that point
// past the end give an all-zero header or empty text instead of an error.
class ElfFile {
 public:
  explicit ElfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A short file, one without the ELF magic, or one whose section headers are not the 64-bit
    // size leaves sections_ empty, so valid() returns false.
    if (bytes_.size() < sizeof(Elf64_Ehdr)) return;
    std::memcpy(&header_, bytes_.data(), sizeof header_);
    if (std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0 || header_.e_shentsize != sizeof(Elf64_Shdr)) return;
    // e_shstrndx names the section whose string table holds the section names.
    const Elf64_Shdr names = SectionAt(header_.e_shstrndx);
    for (size_t i = 0; i < header_.e_shnum; ++i) {
      const Elf64_Shdr sh = SectionAt(i);
      // If two sections share a name, the later header replaces the earlier one.
      sections_[TextAt(names, sh.sh_name)] = sh;
    }
  }

  bool valid() const { return !sections_.empty(); }
  const std::map<std::string, Elf64_Shdr>& sections() const { return sections_; }

  // Names of the global and weak symbols that the dynamic symbol table defines.
  std::vector<std::string> DefinedDynamicSymbols() const {
    std::vector<std::string> out;
    const auto dynsym = sections_.find(".dynsym");
    if (dynsym == sections_.end()) return out;
    // sh_link of the dynamic symbol table is the index of its string table.
    const Elf64_Shdr names = SectionAt(dynsym->second.sh_link);
    const size_t count = dynsym->second.sh_size / sizeof(Elf64_Sym);
    // The loop starts at 1 because entry 0 of a symbol table is the reserved null symbol.
    for (size_t i = 1; i < count; ++i) {
      Elf64_Sym sym{};
      const size_t at = dynsym->second.sh_offset + i * sizeof(Elf64_Sym);
      // The loop stops at the first entry that would run past the end of the file.
      if (at + sizeof sym > bytes_.size()) break;
      std::memcpy(&sym, bytes_.data() + at, sizeof sym);
      const unsigned bind = ELF64_ST_BIND(sym.st_info);
      // Imports, which have SHN_UNDEF, and local symbols are skipped; global, weak and GNU-unique
      // definitions are kept.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) continue;
      out.push_back(TextAt(names, sym.st_name));
    }
    return out;
  }

 private:
  Elf64_Shdr SectionAt(size_t i) const {
    Elf64_Shdr sh{};
    const size_t at = header_.e_shoff + i * sizeof(Elf64_Shdr);
    // An index beyond the file leaves sh zeroed, so its offset and size read as 0.
    if (at + sizeof sh <= bytes_.size()) std::memcpy(&sh, bytes_.data() + at, sizeof sh);
    return sh;
  }
  std::string TextAt(const Elf64_Shdr& table, size_t offset) const {
    const size_t at = table.sh_offset + offset;
    if (at >= bytes_.size()) return {};
    // strnlen limits the name to the end of the file when no terminator follows it.
    return std::string(bytes_.data() + at, strnlen(bytes_.data() + at, bytes_.size() - at));
  }

  std::vector<char> bytes_;
  Elf64_Ehdr header_{};
  std::map<std::string, Elf64_Shdr> sections_;
};
