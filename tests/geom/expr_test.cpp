// The expression evaluator: precedence and grouping, prefix operators and
// degrees, the values domain errors give, numbers and names, the errors, and
// variables through the callback.
#include <math.h>
#include <string.h>

#include <iterator>
#include <string>
#include <vector>

#include "expr.h"
#include "geomkit.h"
#include "tables.h"

namespace {

// The degree functions read the tables which the base fixture fills.
class ExprTest : public GeomTest {};

// Shared by the value test and by the one comparing compiled programs with direct evaluation.
struct caseDef {
  const char *text;
  double value;
};

const caseDef wellFormed[] = {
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

// These fail when no callback is given, which is why a lone x is among them. Numbers take no
// exponent and need a digit before the point. "2 3" is an error although "2 (3)" is not.
const char *const badTexts[] = {
    "2 3", "(1, 1)", "1 +", "= 1", "1 = 1", "", "   ", "rand()", "x", "x1", "1e3", ".5", "(1", "1)",
    "()", "(1 +)", "* 2", "1 + * 2", "sin", "1 $ 2", "a#b", "\xc3\xa9",
};

TEST_F(ExprTest, ValuesOfWellFormedExpressions)
{
  for (const caseDef &r : wellFormed) {
    // Starting at -1 shows that the evaluator itself writes the 0 on success.
    int error = -1;
    double v = exprEvaluate(r.text, &error, NULL);
    EXPECT_EQ(0, error) << r.text;
    // The tolerance also covers E, whose expected value has only nine decimals.
    EXPECT_NEAR(r.value, v, 1e-9) << r.text;
  }
}

TEST_F(ExprTest, BadExpressionsAreErrorsWithValueZero)
{
  for (const char *text : badTexts) {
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
  // A single token can be too long as well: this number has 301 digits, and the name below 300
  // letters.
  std::string longNumber = "1" + std::string(300, '0');
  exprEvaluate(longNumber.c_str(), &error, NULL);
  EXPECT_EQ(1, error);
  std::string longName(300, 'z');
  exprEvaluate(longName.c_str(), &error, NULL);
  EXPECT_EQ(1, error);
}

// The callback is a plain function that receives nothing but the name, so the value of x and the
// log of questions have to live outside it.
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
  // The callback is asked once per occurrence, from left to right, and x is not remembered after
  // its first use.
  EXPECT_EQ("x;x;y_z;", asked);
  // Constants and functions are not asked for.
  asked.clear();
  // The cosine is taken before the product, so the first term is 0 and E / e supplies the 1.
  EXPECT_NEAR(1.0, exprEvaluate("cos pi * 0 + E / e", &error, variable), 1e-12);
  EXPECT_EQ("", asked);
  // rand stays within 0 .. 1 and takes no parentheses.
  for (int i = 0; i < 20; i++) {
    double r = exprEvaluate("rand", &error, NULL);
    EXPECT_EQ(0, error);
    EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
  }
}

// One evaluation of text, read every time or read once: value bits, error
// and the callback's questions.
std::string outcome(const char *text, double (*var)(const char *), bool once)
{
  int error = -1;
  // The log is shared, so it must be emptied before each evaluation or earlier questions would end
  // up in this result.
  asked.clear();
  double v;
  if (once) {
    exprProgramDef *prog = exprCompile(text);
    v = exprRun(prog, &error, var);
    exprProgramFree(prog);
  } else {
    v = exprEvaluate(text, &error, var);
  }
  char bits[64];
  // The %a format writes a double exactly, so results that differ in the last bit or in the sign
  // of zero do not compare equal.
  snprintf(bits, sizeof bits, "%a %d ", v, error);
  return bits + asked;
}

TEST_F(ExprTest, ReadOnceGivesWhatEachReadingGives)
{
  std::vector<std::string> texts(std::begin(badTexts), std::end(badTexts));
  for (const caseDef &r : wellFormed)
    texts.push_back(r.text);
  texts.insert(texts.end(), {"X * x + y_z", "x y", "x + (y", "q ^ 2 ^ 0.5 - x", "x , y", "1 + x +",
                             std::string(300, '(') + "x" + std::string(300, ')'), std::string(300, 'z'),
                             "x + " + std::string(300, '7'),
                             // Operands that a later token throws away, and results
                             // computed on no operand that nothing reads.
                             "(5 +) 3", "(-) x", "x (y)", "2 sqrt x", "(x +) y * 2", "x (y) + 1",
                             "sqrt (x -) y", "abs (x * y -) - x", "-()", "()x", "(x - y) (y) ^ x"});
  // Each text runs with the callback and without one, because a name is an error only in the
  // second case.
  for (const std::string &t : texts)
    for (auto var : {variable, (double (*)(const char *))NULL}) {
      EXPECT_EQ(outcome(t.c_str(), var, false), outcome(t.c_str(), var, true)) << t;
    }
  // NULL is compared on its own, as the list of std::string cannot hold it.
  EXPECT_EQ(outcome(NULL, variable, false), outcome(NULL, variable, true));
  // The same random numbers in the same order; a program runs again alike.
  int seed = randomGetSeed();
  // Both ways start from the same seed. The three draws play different parts in the sum, so taking
  // them in another order would change the result. The earlier seed is put back afterwards.
  randomSetSeed(7);
  std::string every = outcome("rand + x * rand - rand", variable, false);
  randomSetSeed(7);
  EXPECT_EQ(every, outcome("rand + x * rand - rand", variable, true));
  randomSetSeed(seed);
  // Variables bound to slots read what the callback would give.
  for (const std::string &t : texts) {
    exprProgramDef *bound = exprCompile(t.c_str());
    std::vector<double> slots;
    // Slot k holds the value of the k-th name the program reports; the run reads the slots by that
    // index.
    for (int k = 0; k < exprVariableCount(bound); k++)
      slots.push_back(variable(exprVariableName(bound, k)));
    int viaSlots = -1;
    double v = exprRunSlots(bound, slots.data(), &viaSlots);
    char bits[64];
    snprintf(bits, sizeof bits, "%a %d ", v, viaSlots);
    std::string expected = outcome(t.c_str(), variable, true);
    // The cut after the second space keeps value and error and drops the questions, as a run on
    // slots asks none. "0x1.cp+3 0 x;x;y_z;" becomes "0x1.cp+3 0 ".
    EXPECT_EQ(expected.substr(0, expected.find(' ', expected.find(' ') + 1) + 1), bits) << t;
    exprProgramFree(bound);
  }
  exprProgramDef *prog = exprCompile("x * x + 2");
  int error = 1;
  // One program runs for x = -3, -1.5, 0, 1.5 and 3, so x must be asked for anew on each run.
  // These values are exact in binary, which allows an exact comparison.
  for (seenX = -3; seenX <= 3; seenX += 1.5)
    EXPECT_EQ(seenX * seenX + 2, exprRun(prog, &error, variable));
  // The lower-casing test counts on x being 2, so the shared value is restored.
  seenX = 2.0;
  exprProgramFree(prog);
  exprProgramFree(NULL);
  // A NULL program acts like a NULL text: value 0 and the error flag set.
  EXPECT_EQ(0.0, exprRun(NULL, &error, variable));
  EXPECT_EQ(1, error);
}

TEST_F(ExprTest, PrecedenceTableAndPrefixKinds)
{
  // The sign has a code and level of its own, 8, above the 5 of the binary minus and the 7 of ^.
  EXPECT_EQ(8, exprPrecedence(EXPR_NEG));
  EXPECT_EQ(8, exprPrecedence(EXPR_ABS));
  EXPECT_EQ(7, exprPrecedence('^'));
  EXPECT_EQ(6, exprPrecedence('%'));
  EXPECT_EQ(5, exprPrecedence('-'));
  EXPECT_EQ(4, exprPrecedence(EXPR_GE));
  EXPECT_EQ(3, exprPrecedence('|'));
  EXPECT_EQ(2, exprPrecedence(EXPR_END));
  EXPECT_EQ(1, exprPrecedence('('));
  // A character that is no operator gives -1, below every real level.
  EXPECT_EQ(-1, exprPrecedence('x'));
  EXPECT_EQ(1, exprIsPrefix(EXPR_NOT));
  EXPECT_EQ(0, exprIsPrefix('^'));
  EXPECT_EQ(0, exprIsPrefix('('));
}

}  // namespace
