// The zvScript scanner: cuts the compile source (zvsbuf) into tokens for
// the parser.  Token kinds come from the generated grammar header.
#pragma once

#include <stdint.h>

struct scriptTypeDef;

// Current source line: the script file's first line is 1, builtin
// declaration lines are 0 or negative.  Newlines inside string and
// character literals and comments count like any other.
extern int yylineno;

// The next token kind, 0 at the end of the input; sets yylval.
int yylex();

// The scanner's only input: copies up to max bytes from scanReadPos.
int scanNextRead(char *dest, int max);
// Bytes the scanner has read from scanNextRead and read again (the part of
// an unfinished token kept over a refill) since the process began: the
// tests' measure of scanning work.
int64_t scanWork();
// Drops any read-ahead and the scanner's buffers: the next yylex starts
// afresh at scanReadPos.  The compile driver calls it before each parse
// and after it (tests too).
void scanReset();

// Literal helpers.
// Value of a decimal, leading-zero or "0x" hexadecimal literal, wrapping
// at 32 bits.
int intLiteralValue(const char *text);
// The character an item at p stands for: a recognised escape or the
// character itself; a backslash before anything else is itself.
char escapeChar(const char *p);
// Rewrites a quoted literal in place, escapes replaced; an escaped NUL ends
// the text there (the closing quote is kept after it).
void unescapeString(char *text);
// TYPE_NAME (yylval: the type) when the type table holds a type of that
// name, else IDENT (yylval: a fresh copy of the name).
int classifyIdentifier(const char *text);
