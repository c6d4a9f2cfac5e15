// Helpers for the compiler front-end tests: a clean compiler state per test,
// scanning a text into readable tokens, and parsing a script behind a set of
// declaration lines into the tree dump.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every compiler table, the message list, the source buffer and the scanner
// empty; the trace off.  Run before and after each test.
void frontReset();

class frontTest : public ::testing::Test {
 protected:
  void SetUp() override { frontReset(); }
  void TearDown() override { frontReset(); }
};

// The tokens of text, one string each: "IDENT iffy", "INT 31",
// "FLOAT 0.5", "CHAR 97", "STRING \"a\"", "TYPE int", "BOOL 1", keywords
// and operators by their text ("if", ">>=", "-").  The symbol tables are
// set up first, so type names are known.  *lastLine gets yylineno at the end.
std::vector<std::string> scanTokens(const std::string &text, int *lastLine = nullptr);

struct parseResultDef {
  int result;                          // yyparse
  std::string tree;                    // syntTreeDump of the root, "" without one
  std::vector<std::string> messages;   // oldest first
};

// Parses script behind the declaration lines (each appended as one line) and
// dumps the tree.  The tables stay filled until frontReset, so tests can look
// at them.
parseResultDef parseScript(const std::string &script, const std::vector<std::string> &decls = {});

// Everything syntTreeDump / compileStateDump / scriptFuncDump writes, as text.
std::string dumpTree();
std::string dumpState();
