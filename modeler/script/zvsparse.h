// The zvScript parser: reads the compile source through the scanner, fills
// the symbol tables and named constants and builds syntRoot.
#pragma once

// 0 when the input was accepted (syntax errors absorbed as expression
// errors included), 1 when the parse stopped early: an unrecoverable syntax
// error or a full parser stack (500 entries).
int yyparse(void);
// Reports a syntax error at yylineno: "parser error line %d\n" into the
// message list and "error line %d\n" on the standard error stream.  The
// message argument is not used.
void yyerror(const char *message);

// Parses the whole compile source (zvsbuf) from its start, the first line
// numbered firstLine; the scanner is reset before and after.  yyparse's
// result.
int scriptParseSource(int firstLine);
