// Scanner: the token rules with their priorities and values, literals,
// comments and line counting.
#include <string>
#include <vector>

#include "frontkit.h"
#include "zvscan.h"

namespace {

// Feeds short source texts to the scanner and compares what comes back as flat strings: a kind
// name with its value, or the bare text for operators and words such as if. One vector comparison
// thus checks kinds, values, order and number of tokens together. The same call also reports the
// line reached, and the literal helpers are tested directly on single literals.
typedef std::vector<std::string> toks;

struct scanCaseDef {
  const char *text;
  toks tokens;
};

class scanTest : public frontTest {};

TEST_F(scanTest, TokenTable)
{
  // Some rows fix how bad input is split: 0xg has no hex digit, so it gives 0 and then xg, and an
  // unclosed quote is dropped while the text behind it is still scanned. In a string, two
  // backslashes before an n give one backslash and a newline: the first stands for itself, the
  // second starts the escape.
  const scanCaseDef cases[] = {
      {"iffy NULLx typedefs", {"IDENT iffy", "IDENT NULLx", "IDENT typedefs"}},
      {"if", {"if"}},
      {"null True", {"IDENT null", "IDENT True"}},
      {"0xg", {"INT 0", "IDENT xg"}},
      {"0X1F 0x1f", {"INT 31", "INT 31"}},
      {"012 09", {"INT 12", "INT 9"}},
      {"4294967295", {"INT -1"}},
      {"1. .5 1e3 1.5E-2", {"FLOAT 1", "FLOAT 0.5", "FLOAT 1000", "FLOAT 0.015"}},
      {"1e", {"INT 1", "IDENT e"}},
      {"a.b", {"IDENT a", ".", "IDENT b"}},
      {"a.5", {"IDENT a", "FLOAT 0.5"}},
      {"x-1", {"IDENT x", "-", "INT 1"}},
      {"/* a comment */ b", {"IDENT b"}},
      {"/* two stars **/ b", {"IDENT b"}},
      {"/* a /* inner */ b */", {"IDENT b", "*", "/"}},
      {"a // b", {"IDENT a", "/", "/", "IDENT b"}},
      {"'ab' 'a' '\\n' '\\q'", {"CHAR 97", "CHAR 97", "CHAR 10", "CHAR 92"}},
      {"\"a\\\\nb\"", {"STRING \"a\\\nb\""}},
      {"\"a\\nb\\t\\\"c\\\"\"", {"STRING \"a\nb\t\"c\"\""}},
      {"\"ab\\0cd\"", {"STRING \"ab\""}},
      {"#define X 1", {"#define", "IDENT X", "INT 1"}},
      {"# define", {"IDENT define"}},
      {"#definex", {"#define", "IDENT x"}},
      {"true false", {"BOOL 1", "BOOL 0"}},
      {"int bool char float", {"TYPE int", "TYPE bool", "TYPE char", "TYPE float"}},
      {"const sizeof -> ?", {"const", "sizeof", "->", "?"}},
      {">>= <<= >> << >= > ++ + --", {">>=", "<<=", ">>", "<<", ">=", ">", "++", "+", "--"}},
      {"&& & &= || | |= ^= ^ == = != !", {"&&", "&", "&=", "||", "|", "|=", "^=", "^", "==", "=", "!=", "!"}},
      {"$a \\ \r b", {"IDENT a", "IDENT b"}},
      {"\"open x", {"IDENT open", "IDENT x"}},
      {"'", {}},
  };
  for (const scanCaseDef &c : cases)
    EXPECT_EQ(scanTokens(c.text), c.tokens) << c.text;
}

TEST_F(scanTest, LinesCountEveryNewline)
{
  int line = 0;
  scanTokens("a\nb\n", &line);
  EXPECT_EQ(line, 4);  // two newlines, plus the one sbufAppendLine adds
  // newlines inside comments and literals count too
  scanTokens("/* x\ny\n */ \"s\nt\" 'a\nb' z", &line);
  // Counting starts again at 1; the comment holds two newlines, the string and the character
  // literal one each, and the last 1 is the appended line end.
  EXPECT_EQ(line, 1 + 4 + 1);
  // a star then a newline inside a comment is counted once
  scanTokens("/* *\n*/", &line);
  EXPECT_EQ(line, 1 + 1 + 1);
}

TEST_F(scanTest, LiteralHelpers)
{
  EXPECT_EQ(intLiteralValue("0x7FFFFFFF"), 0x7FFFFFFF);
  EXPECT_EQ(intLiteralValue("0xFFFFFFFF"), -1);
  EXPECT_EQ(intLiteralValue("0x100000001"), 1);  // wraps at 32 bits
  EXPECT_EQ(intLiteralValue("2147483648"), (int)0x80000000u);
  // Leading zeros do not mean octal, which would give 10.
  EXPECT_EQ(intLiteralValue("0012"), 12);
  EXPECT_EQ(escapeChar("\\0"), 0);
  EXPECT_EQ(escapeChar("\\'"), 39);
  EXPECT_EQ(escapeChar("\\x"), '\\');
  EXPECT_EQ(escapeChar("x"), 'x');
  char s[] = "\"a\\\\\"";  // "a\\" : the second backslash escapes the closing quote
  unescapeString(s);
  EXPECT_STREQ(s, "\"a\\\"");
}

}  // namespace
