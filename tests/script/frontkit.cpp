/*
 * Drives the compiler's scanner and parser directly on strings and turns what they produce into
 * text that tests can compare. Both entry points fill the symbol tables, put the input in the
 * shared source buffer, run, and free the buffer again. The tables and the syntax tree are global
 * and outlive the call, so frontReset has to run between tests to keep one from seeing another's
 * names. The dump functions read that same global state through in-memory streams.
 */
#include "frontkit.h"

#include <stdio.h>
#include <stdlib.h>

#include "list.h"
#include "synttree.h"
#include "testkit.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvsbuf.h"
#include "zvscan.h"
#include "zvserror.h"
#include "zvsgram.hpp"
#include "zvsparse.h"
#include "zvssym.h"

void frontReset()
{
  scanReset();
  yylineno = 1;
  syntRootFree();
  compileTablesReset();
  compileTraceEnable(0);
  compileErrorsClear();
  builtinsFree();
  namedConstsFree();
  sbufFree();
}

namespace {

// Runs a writer that wants a FILE and returns what it wrote. The stream's buf and len are only
// settled once it is closed, so the string is built after fclose; the buffer then belongs to the
// caller and is freed here.
std::string memText(void (*write)(FILE *))
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  write(f);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

const char *tokenText(int t)
{
  switch (t) {
    case DEFINE: return "#define";
    case KW_TYPEDEF: return "typedef";
    case KW_SUBTYPEDEF: return "subtypedef";
    case KW_EXTERN: return "extern";
    case KW_VARDEF: return "vardef";
    case KW_FUNCDEF: return "funcdef";
    case KW_VOID: return "void";
    case KW_STRUCT: return "struct";
    case KW_UNION: return "union";
    case KW_ENUM: return "enum";
    case KW_IF: return "if";
    case KW_ELSE: return "else";
    case KW_SWITCH: return "switch";
    case KW_CASE: return "case";
    case KW_DEFAULT: return "default";
    case KW_WHILE: return "while";
    case KW_DO: return "do";
    case KW_FOR: return "for";
    case KW_CONTINUE: return "continue";
    case KW_BREAK: return "break";
    case KW_RETURN: return "return";
    case KW_NULL: return "NULL";
    case KW_CONST: return "const";
    case KW_SIZEOF: return "sizeof";
    case RIGHT_ASSIGN: return ">>=";
    case LEFT_ASSIGN: return "<<=";
    case ADD_ASSIGN: return "+=";
    case SUB_ASSIGN: return "-=";
    case MUL_ASSIGN: return "*=";
    case DIV_ASSIGN: return "/=";
    case MOD_ASSIGN: return "%=";
    case AND_ASSIGN: return "&=";
    case XOR_ASSIGN: return "^=";
    case OR_ASSIGN: return "|=";
    case RIGHT_OP: return ">>";
    case LEFT_OP: return "<<";
    case INC_OP: return "++";
    case DEC_OP: return "--";
    case PTR_OP: return "->";
    case AND_OP: return "&&";
    case OR_OP: return "||";
    case LE_OP: return "<=";
    case GE_OP: return ">=";
    case EQ_OP: return "==";
    case NE_OP: return "!=";
    // Names, literals and single-character tokens have no fixed text here; scanTokens handles them
    // itself.
    default: return NULL;
  }
}

}  // namespace

std::vector<std::string> scanTokens(const std::string &text, int *lastLine)
{
  compileTablesInit();
  sbufAppendLine(text.c_str());
  // Set once the text is in the buffer, since the scanner reads from this position.
  scanReadPos = sbufText();
  scanReset();
  yylineno = 1;
  std::vector<std::string> out;
  char buf[600];
  // yylex returns 0 at the end of input, which ends the loop.
  for (int t; (t = yylex()) != 0;) {
    const char *kw = tokenText(t);
    switch (t) {
      case IDENT:
        snprintf(buf, sizeof buf, "IDENT %s", yylval.name);
        // The token's text belongs to the caller, so it is freed once copied into buf. Texts
        // longer than buf are cut, not overrun.
        memFree(yylval.name);
        break;
      case STRING_LIT:
        snprintf(buf, sizeof buf, "STRING %s", yylval.name);
        memFree(yylval.name);
        break;
      case TYPE_NAME: snprintf(buf, sizeof buf, "TYPE %s", yylval.type->name); break;
      case INT_LIT: snprintf(buf, sizeof buf, "INT %d", yylval.ival); break;
      case BOOL_LIT: snprintf(buf, sizeof buf, "BOOL %d", yylval.ival); break;
      case CHAR_LIT: snprintf(buf, sizeof buf, "CHAR %d", yylval.cval); break;
      case FLOAT_LIT: snprintf(buf, sizeof buf, "FLOAT %g", (double)yylval.fval); break;
      default:
        if (kw)
          snprintf(buf, sizeof buf, "%s", kw);
        else
          snprintf(buf, sizeof buf, "%c", t);
        break;
    }
    out.push_back(buf);
  }
  if (lastLine)
    *lastLine = yylineno;
  scanReset();
  sbufFree();
  return out;
}

parseResultDef parseScript(const std::string &script, const std::vector<std::string> &decls)
{
  compileTablesInit();
  for (const std::string &d : decls)
    sbufAppendLine(d.c_str());
  // Shifts the numbering so that the script's first line is 1 whatever stands before it. With two
  // declaration lines the base is 1 - 2 = -1, so they count as -1 and 0.
  int base = 1 - sbufLineCount();
  FILE *f = testFileOf(script);
  sbufAppendFile(f);
  fclose(f);
  parseResultDef r;
  r.result = scriptParseSource(base);
  r.tree = syntRoot ? dumpTree() : "";
  // Taking the list makes it ours to free; the messages are copied into strings first.
  listDef *msgs = compileErrorsTake();
  for (listDef *l = msgs; l; l = l->next)
    r.messages.push_back((const char *)l->item);
  listFreeWith(&msgs, listFreeItem);
  sbufFree();
  return r;
}

std::string dumpTree()
{
  // The lambda captures nothing, as memText takes a plain function pointer; it reads the global
  // syntRoot instead.
  return memText([](FILE *f) { syntTreeDump(f, syntRoot, 0); });
}

std::string dumpState()
{
  // compileStateDump writes to the trace stream: point it at a memory stream
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  compileTraceRedirect(f);
  compileStateDump();
  // The trace is detached before the stream closes, so it never holds a closed one.
  compileTraceRedirect(NULL);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}
