// typelib_gen DEFINITIONS RECORD_OUT CPP_OUT [IDS_OUT]
// Writes the type-library record as a file and as a C++ source, and the full names and
// type hashes of the connectivity controller service's interfaces as a C++ header.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "typelib/cpp_source.h"
#include "typelib/interface_ids.h"
#include "typelib/parser.h"
#include "typelib/writer.h"

namespace {

// Reads the whole file in binary mode, so its bytes pass through unchanged. A file that cannot be
// opened throws, and main reports that with exit status 1.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates any missing parent directories first; a bare file name has no parent and is written in
// the current directory. The stream is checked only after close, so a failed open, write or flush
// all end in the same exception.
void WriteFile(const std::string& path, const char* data, std::size_t size) {
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Exit status is 2 for a wrong argument count, 1 for any exception from reading, parsing,
// rendering or writing, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: typelib_gen DEFINITIONS RECORD_OUT CPP_OUT [IDS_OUT]\n";
    return 2;
  }
  try {
    // Only the file name, without its directories, is passed to the parser as the second argument.
    const std::string definitions = argv[1];
    const auto library = typelib::ParseDefinitions(
        ReadText(definitions), std::filesystem::path(definitions).filename().string());
    const auto record = typelib::WriteRecord(library);
    WriteFile(argv[2], reinterpret_cast<const char*>(record.data()), record.size());
    // The C++ source is rendered from the same record bytes just written, so both outputs carry
    // identical data.
    const auto source = typelib::CppSource(record);
    WriteFile(argv[3], source.data(), source.size());
    // The ids header is produced only when a fourth path is given; the first two outputs are
    // written either way.
    if (argc == 5) {
      const auto ids =
          typelib::InterfaceIdsHeader(library, "com.tarsil.vantor.connectivity_controller",
                                      "ozmi::iface::com::tarsil::vantor::connectivity_controller::ids");
      WriteFile(argv[4], ids.data(), ids.size());
    }
  } catch (const std::exception& error) {
    std::cerr << "typelib_gen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
