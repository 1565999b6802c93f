// typelib_verify FILE
// Checks a type-library record; exit status 0 when it is sound, 1 when not.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "typelib/verify.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: typelib_verify FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "typelib_verify: cannot read " << argv[1] << "\n";
    return 2;
  }
  // std::vector's storage comes from operator new, aligned for any scalar.
  const std::vector<unsigned char> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto verdict = typelib::Verify(record.data(), record.size());
  if (!verdict.ok) {
    std::cerr << argv[1] << ": invalid type library: " << verdict.reason << "\n";
    return 1;
  }
  std::cout << argv[1] << ": valid type library, " << record.size() << " bytes\n";
  return 0;
}
