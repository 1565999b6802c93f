// The framework runtime (src/ozmi) is the bottom layer: its files include the standard
// library and each other, never the service bindings, the bridge or the library's assembly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(Layering, TheRuntimeIncludesOnlyItself) {
  const std::filesystem::path root = std::filesystem::path(QUOR_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> outside;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "ozmi")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, m, include) && m[1].str().rfind("ozmi/", 0) != 0) {
        outside.push_back(std::filesystem::relative(entry.path(), root).string() + ":" + std::to_string(n) +
                          ": " + m[1].str());
      }
    }
  }
  EXPECT_GT(files, 0u) << root;
  EXPECT_EQ(outside, std::vector<std::string>{});
}

}  // namespace
