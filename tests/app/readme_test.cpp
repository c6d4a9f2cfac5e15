// The README a newcomer starts from against the tree: its Layout names the
// folder of every library the build makes, its layering line lists every
// library after those it links, its bench list names every benchmark
// program, and its fuzz section names only targets that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() { return fs::path(ZV_TEST_DATA).parent_path().parent_path(); }

std::string readText(const fs::path &p)
{
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text from the line starting with `from` up to the next line starting
// with `to` (the end when there is none).
std::string between(const std::string &text, const std::string &from, const std::string &to)
{
  size_t a = text.find("\n" + from);
  if (a == std::string::npos)
    return "";
  size_t b = text.find("\n" + to, a + 1);
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

struct libraryDef {
  std::string folder;
  std::vector<std::string> deps;
};

// zv_library(name folder deps...) of the top CMakeLists.txt.
std::map<std::string, libraryDef> libraries()
{
  std::map<std::string, libraryDef> out;
  std::string text = readText(sourceRoot() / "CMakeLists.txt");
  std::regex call(R"(\nzv_library\(\s*(\w+)\s+(\S+)([^)]*)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
    libraryDef lib{(*it)[2], {}};
    std::istringstream deps((*it)[3].str());
    for (std::string d; deps >> d;)
      lib.deps.push_back(d);
    out[(*it)[1]] = lib;
  }
  return out;
}

// The names in backticks of text, in order.
std::vector<std::string> backquoted(const std::string &text)
{
  std::vector<std::string> out;
  std::regex q("`([^`]+)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), q); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

bool has(const std::vector<std::string> &v, const std::string &s)
{
  for (const std::string &x : v)
    if (x == s)
      return true;
  return false;
}

TEST(Readme, LayoutAndLayeringNameEveryLibraryInLinkOrder)
{
  std::string readme = readText(sourceRoot() / "README.md");
  std::string layout = between(readme, "## Layout", "## ");
  ASSERT_FALSE(layout.empty());
  std::vector<std::string> names = backquoted(layout);
  std::map<std::string, libraryDef> libs = libraries();
  ASSERT_GT(libs.size(), 10u);
  for (const auto &[name, lib] : libs) {
    EXPECT_TRUE(has(names, lib.folder) || has(names, lib.folder + "/")) << "folder " << lib.folder << " of " << name;
    EXPECT_TRUE(has(names, name)) << name;
  }

  // The layering paragraph: every library, each after the libraries it links.
  std::string layering = between(layout, "Layering", "\n");
  std::vector<std::string> order;
  for (const std::string &n : backquoted(layering))
    if (libs.count(n) && !has(order, n))
      order.push_back(n);
  for (const auto &[name, lib] : libs) {
    auto at = std::find(order.begin(), order.end(), name);
    ASSERT_NE(order.end(), at) << name << " missing from the layering line";
    for (const std::string &d : lib.deps) {
      if (libs.count(d)) {
        EXPECT_LT(std::find(order.begin(), order.end(), d), at) << name << " links " << d;
      }
    }
  }

  // Every benchmark program; no fuzz target that does not exist.
  for (const auto &e : fs::directory_iterator(sourceRoot() / "bench")) {
    if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt")) {
      EXPECT_TRUE(has(names, "bench_" + e.path().filename().string())) << e.path();
    }
  }
  std::regex target(R"(^fuzz_\w+$)");
  for (const std::string &n : backquoted(between(readme, "## Fuzzing", "## "))) {
    if (std::regex_match(n, target)) {
      EXPECT_TRUE(n == "fuzz_targets" || fs::exists(sourceRoot() / "fuzz" / (n + ".cpp"))) << n;
    }
  }
}

}  // namespace
