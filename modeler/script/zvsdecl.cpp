// Builtin declarations and documentation.
#include "zvsdecl.h"

#include <string.h>

#include <string>

#include "dbgprint.h"
#include "htmltoc.h"
#include "paths.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvsbuf.h"

namespace {

int docFlag = 0;

// doc := doc + text (a new block each time).
void docAdd(scriptContextDef *ctx, const std::string &text)
{
  // A context whose doc is NULL collects no documentation; the block must already exist, even if
  // empty.
  if (!ctx || !ctx->doc)
    return;
  std::string joined = std::string(ctx->doc) + text;
  char *block = memStrdup(joined.c_str());
  if (!block)
    return;
  // Freed after the copy succeeded, so a failed allocation leaves the earlier text in place.
  memFree(ctx->doc);
  ctx->doc = block;
}

void docEntry(scriptContextDef *ctx, const std::string &shown, const char *doc)
{
  docAdd(ctx, "<B>" + shown + "</B><BR/><BLOCKQUOTE>" + doc + "</BLOCKQUOTE>\n");
}

// Struct and enum bodies: one member per line after the opening brace.
std::string breakBody(const std::string &text, char sep)
{
  // The body ends at the first closing brace; what follows is copied unchanged. "enum {A,B};"
  // split at commas becomes the lines "enum {", "A,", "B" and "};", with the two members indented.
  const char *brk = "<BR/>&nbsp;&nbsp;";
  size_t open = text.find('{');
  if (open == std::string::npos)
    return text;
  std::string out = text.substr(0, open + 1) + brk;
  size_t i = open + 1;
  while (i < text.size() && text[i] != '}') {
    size_t end = text.find_first_of(std::string(1, sep) + "}", i);
    // Without a closing brace the rest of the text counts as the last member, which also ends the
    // loop.
    if (end == std::string::npos)
      end = text.size();
    out += text.substr(i, end - i);
    i = end;
    if (i < text.size() && text[i] == sep) {
      out += sep;
      i++;
    }
    out += brk;
  }
  // drop the indentation after the last break
  size_t gt = out.rfind('>');
  // The last break stays but its indentation goes, so the closing brace starts at the left margin.
  if (gt != std::string::npos)
    out.erase(gt + 1);
  if (i < text.size())
    out += text.substr(i);
  return out;
}

}  // namespace

char *scriptDocTypeText(const char *declText)
{
  std::string text = declText ? declText : "";
  // "struct" is looked for first, so a text holding both words is split at semicolons.
  if (text.find("struct") != std::string::npos)
    text = breakBody(text, ';');
  else if (text.find("enum") != std::string::npos)
    text = breakBody(text, ',');
  // shown from the first "typedef": "extern typedef" and "extern
  // subtypedef" lose their "extern " and "sub"
  size_t at = text.find("typedef");
  if (at != std::string::npos)
    text = text.substr(at);
  return memStrdup(text.c_str());
}

int scriptDeclareType(scriptContextDef *ctx, const char *declText, const char *doc, scriptPrintFn printFn)
{
  sbufAppendLine(declText);
  if (doc && docFlag) {
    char *shown = scriptDocTypeText(declText);
    docEntry(ctx, shown ? shown : "", doc);
    if (shown)
      memFree(shown);
  }
  // The printer is only noted here, under the declaration text; scriptCompile attaches the
  // printers to the types after code generation.
  if (ctx && ctx->debugInfo == 1 && printFn)
    dbgPrinterAdd(declText, printFn);
  return 1;
}

int scriptDeclareFunction(scriptContextDef *ctx, vmSyscallFn host, const char *declText, const char *doc)
{
  // Binding comes first, so a refused declaration leaves neither source text nor a documentation
  // entry.
  if (!builtinDeclare(declText, host))
    return 0;
  sbufAppendLine(declText);
  if (doc && docFlag) {
    const char *f = strstr(declText, "funcdef");
    // Skips the 8 characters of "funcdef ": "extern funcdef int f(int a);" is shown as "int f(int
    // a);". The length test keeps the pointer inside a text that ends right after the word.
    docEntry(ctx, f && strlen(f) >= 8 ? f + 8 : declText, doc);
  }
  return 1;
}

void scriptDeclareFunctions(scriptContextDef *ctx, const scriptFuncRowDef *rows, int n)
{
  // The result is not looked at: a refused row does not stop the rows after it.
  for (int i = 0; i < n; i++)
    scriptDeclareFunction(ctx, rows[i].host, rows[i].declText, rows[i].doc);
}

int scriptDeclareVar(scriptContextDef *ctx, const char *declText, const char *doc)
{
  sbufAppendLine(declText);
  if (doc && docFlag) {
    const char *v = declText ? strstr(declText, "vardef") : NULL;
    // Skips the 7 characters of "vardef ", so "extern vardef int x;" is shown as "int x;".
    docEntry(ctx, v && strlen(v) >= 7 ? v + 7 : (declText ? declText : ""), doc);
  }
  return 1;
}

int scriptDeclareText(scriptContextDef *, const char *text)
{
  sbufAppendLine(text);
  return 1;
}

int scriptDeclareFile(scriptContextDef *, FILE *file)
{
  if (!file)
    return 0;
  sbufAppendFile(file);
  return 1;
}

// The flag is read at the moment of a declaration, so it must be on before scriptCompile for the
// library entries to be documented.
void scriptDocOn(int on) { docFlag = on ? 1 : 0; }

int scriptDocIsOn() { return docFlag; }

void scriptDocAppend(scriptContextDef *ctx, const char *html)
{
  if (html && docFlag)
    docAdd(ctx, std::string(html) + "<BR/>");
}

int scriptDocWrite(scriptContextDef *ctx, const char *path)
{
  if (!ctx || !ctx->doc || !path)
    return 0;
  // Returns before any file is created, so an existing page stays as it was.
  if (!ctx->doc[0])
    return 1;
  // Written beside the old page and renamed over it, so a failed write keeps
  // the previous documentation.
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f)
    return 0;
  fputs("<html><HEAD><TITLE>zvScript Functions Lists</TITLE></HEAD>\n", f);
  fputs("<BODY>\n", f);
  fputs("<H1>zvScript Functions Lists</H1><BR/><BR/><BR/>\n<HR/>\n", f);
  fputs("<H1>Table of Content</H1>\n", f);
  fputs("<TABLE_OF_CONTENT>\n\n", f);
  fputs("</TABLE_OF_CONTENT>\n<HR>\n", f);
  fputs(ctx->doc, f);
  fputs("</BODY>\n</html>", f);
  int ok = fileReplaceWith(f, tmp, path, 1, 0);
  memFree(tmp);
  if (!ok)
    return 0;
  // Both calls work from the path, so they have to wait until the finished page has replaced the
  // old one.
  htmlInsertToc(path);
  htmlWriteFrameset(path);
  return 1;
}
