// The expression evaluator: precedence and grouping, prefix operators and
// degrees, the values domain errors give, numbers and names, the errors, and
// variables through the callback.
#include <math.h>
#include <string.h>

#include <string>

#include "expr.h"
#include "geomkit.h"

namespace {

class ExprTest : public GeomTest {};

struct caseDef {
  const char *text;
  double value;
};

TEST_F(ExprTest, ValuesOfWellFormedExpressions)
{
  const caseDef rows[] = {
      {"1 + 2 * 3", 7},        {"(1 + 2) * 3", 9},    {"10 - 4 - 3", 3},     {"2 ^ 3 ^ 2", 64},
      {"-2 ^ 2", 4},           {"2 ^ -1", 0.5},       {"- -3", 3},           {"2*(3+4)", 14},
      {"sin 30 + 1", 1.5},     {"sin(30)", 0.5},      {"acos 0", 90},        {"atan 1", 45},
      {"cos 60", 0.5},         {"asin 1", 90},        {"tan 45", 1},         {"1 | 0 & 0", 0},
      {"0.9 & 1", 0},          {"-1.5 | 0", 1},       {"!0", 1},             {"!2.5", 0},
      {"5 % 0.5", 0},          {"7 % 3", 1},          {"-7 % 3", -1},        {"1 / 0", 0},
      {"sqrt -4", 0},          {"sqrt 16", 4},        {"log 1000", 3},       {"log 0", 0},
      {"ln e", 1},             {"ln -1", 0},          {"asin 2", 0},         {"acos -1.5", 0},
      {"ceil 1.2", 2},         {"floor -1.2", -2},    {"round 2.5", 3},      {"round -2.5", -3},
      {"round 2.4", 2},        {"abs -3", 3},         {"0x1F", 31},          {"0x", 0},
      {"0xffffffff", -1},      {"1.5.2", 1.5},        {"PI", 3.141592653589793},
      {"E", 2.718281828},      {"2 (3)", 3},          {"2 sin 30", 0.5},     {"1 + 2 ", 3},
      {"\t3\n", 3},            {"1 == 1", 1},         {"1 != 1", 0},         {"2 < 3", 1},
      {"2 > 3", 0},            {"3 <= 3", 1},         {"2 >= 3", 0},         {"1 + 1 == 2", 1},
      {"((((1))))", 1},        {"1 < 2 & 3 > 2", 1},  {"SqRt(9)", 3},
  };
  for (const caseDef &r : rows) {
    int error = -1;
    double v = exprEvaluate(r.text, &error, NULL);
    EXPECT_EQ(0, error) << r.text;
    EXPECT_NEAR(r.value, v, 1e-9) << r.text;
  }
}

TEST_F(ExprTest, BadExpressionsAreErrorsWithValueZero)
{
  const char *const rows[] = {
      "2 3", "(1, 1)", "1 +", "= 1", "1 = 1", "", "   ", "rand()", "x", "x1", "1e3", ".5", "(1", "1)",
      "()", "(1 +)", "* 2", "1 + * 2", "sin", "1 $ 2", "a#b", "\xc3\xa9",
  };
  for (const char *text : rows) {
    int error = 0;
    EXPECT_EQ(0.0, exprEvaluate(text, &error, NULL)) << text;
    EXPECT_EQ(1, error) << text;
  }
  // No error flag asked for, and no text at all.
  EXPECT_EQ(0.0, exprEvaluate("(", NULL, NULL));
  int error = 0;
  EXPECT_EQ(0.0, exprEvaluate(NULL, &error, NULL));
  EXPECT_EQ(1, error);
}

TEST_F(ExprTest, LimitsOfStackAndTokensAreErrors)
{
  int error = 0;
  // 255 nested parentheses fit, 300 do not.
  std::string fits = std::string(255, '(') + "1" + std::string(255, ')');
  EXPECT_EQ(1.0, exprEvaluate(fits.c_str(), &error, NULL));
  EXPECT_EQ(0, error);
  std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  exprEvaluate(deep.c_str(), &error, NULL);
  EXPECT_EQ(1, error);
  std::string longNumber = "1" + std::string(300, '0');
  exprEvaluate(longNumber.c_str(), &error, NULL);
  EXPECT_EQ(1, error);
  std::string longName(300, 'z');
  exprEvaluate(longName.c_str(), &error, NULL);
  EXPECT_EQ(1, error);
}

double seenX = 2.0;
std::string asked;
double variable(const char *name)
{
  asked += name;
  asked += ";";
  return strcmp(name, "x") == 0 ? seenX : 10.0;
}

TEST_F(ExprTest, NamesGoToTheVariableCallbackLowerCased)
{
  int error = 1;
  asked.clear();
  EXPECT_EQ(2.0 * 2.0 + 10.0, exprEvaluate("X * x + y_z", &error, variable));
  EXPECT_EQ(0, error);
  EXPECT_EQ("x;x;y_z;", asked);
  // Constants and functions are not asked for.
  asked.clear();
  EXPECT_NEAR(1.0, exprEvaluate("cos pi * 0 + E / e", &error, variable), 1e-12);
  EXPECT_EQ("", asked);
  // rand stays within 0 .. 1 and takes no parentheses.
  for (int i = 0; i < 20; i++) {
    double r = exprEvaluate("rand", &error, NULL);
    EXPECT_EQ(0, error);
    EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
  }
}

TEST_F(ExprTest, PrecedenceTableAndPrefixKinds)
{
  EXPECT_EQ(8, exprPrecedence(EXPR_NEG));
  EXPECT_EQ(8, exprPrecedence(EXPR_ABS));
  EXPECT_EQ(7, exprPrecedence('^'));
  EXPECT_EQ(6, exprPrecedence('%'));
  EXPECT_EQ(5, exprPrecedence('-'));
  EXPECT_EQ(4, exprPrecedence(EXPR_GE));
  EXPECT_EQ(3, exprPrecedence('|'));
  EXPECT_EQ(2, exprPrecedence(EXPR_END));
  EXPECT_EQ(1, exprPrecedence('('));
  EXPECT_EQ(-1, exprPrecedence('x'));
  EXPECT_EQ(1, exprIsPrefix(EXPR_NOT));
  EXPECT_EQ(0, exprIsPrefix('^'));
  EXPECT_EQ(0, exprIsPrefix('('));
}

}  // namespace
