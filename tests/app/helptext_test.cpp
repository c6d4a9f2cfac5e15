// The help the program ships says what it does now: no help page and no
// text of help.rc says that a menu item, mode, toolbox, panel or dialog of
// the program is missing or does nothing because it is not built.
#include <gtest/gtest.h>
#include <string.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path dataFolder() { return fs::path(ZV_TEST_DATA).parent_path().parent_path() / "data"; }

// Lower case, tags dropped, every run of white space one blank: a phrase
// broken over two lines of a page is still found.
std::string folded(const std::string &text)
{
  std::string out;
  bool inTag = false, blank = false;
  for (char c : text) {
    if (c == '<')
      inTag = true;
    if (inTag) {
      inTag = c != '>';
      blank = true;
      continue;
    }
    if (isspace((unsigned char)c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty())
      out += ' ';
    blank = false;
    out += (char)tolower((unsigned char)c);
  }
  return out;
}

// Ways the help has said that a part of the program is not there.
const char *const absent[] = {
    "not part of this version", "not part of it yet", "not part of this program", "not run by this version",
    "not in this version",      "would open",         "meant to",                 "stays empty",
    "toolbox is empty",         "does not exist",     "not built",                "by this version",
    "not computed",             "not implemented",    "part of this version",
};

struct helpTextDef {
  std::string where;  // the page, or help.rc and the key
  std::string text;
};

std::vector<helpTextDef> shippedHelp()
{
  std::vector<helpTextDef> texts;
  for (const auto &e : fs::directory_iterator(dataFolder() / "helps")) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    texts.push_back({e.path().filename().string(), s.str()});
  }
  std::ifstream rc(dataFolder() / "rc" / "help.rc");
  for (std::string line; std::getline(rc, line);) {
    size_t at = line.find(" s= ");
    if (line.empty() || line[0] == ';' || at == std::string::npos)
      continue;
    texts.push_back({"help.rc " + line.substr(0, at), line.substr(at + 4)});
  }
  return texts;
}

TEST(HelpText, NoHelpTextSaysAPartOfTheProgramIsMissing)
{
  std::vector<helpTextDef> texts = shippedHelp();
  ASSERT_GT(texts.size(), 300u);
  for (const helpTextDef &t : texts) {
    std::string f = folded(t.text);
    for (const char *phrase : absent)
      EXPECT_EQ(std::string::npos, f.find(phrase)) << t.where << " says \"" << phrase << "\"";
  }
}

}  // namespace
