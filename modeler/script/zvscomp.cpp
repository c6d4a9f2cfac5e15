// Compile driver.
#include "zvscomp.h"

#include <stdio.h>
#include <sys/stat.h>

#include "absgen.h"
#include "absopt.h"
#include "dbgprint.h"
#include "list.h"
#include "regemit.h"
#include "synttree.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvsbuf.h"
#include "zvscan.h"
#include "zvserror.h"
#include "zvsfile.h"
#include "zvsiter.h"
#include "zvsmath.h"
#include "zvsparse.h"
#include "zvssym.h"
#include "zvstring.h"

namespace {

FILE *messageStream = stderr;

void writeMessages(FILE *f)
{
  if (!f)
    return;
  // Index 0 is the newest message, so the listing runs backwards in time.
  for (int i = 0; i < compileErrorCount(); i++)
    fprintf(f, "%s\n", compileErrorText(i));
}

void traceErrors()
{
  FILE *t = compileTrace();
  if (!t)
    return;
  fputs("\n\n#### ERRORS #######\n", t);
  writeMessages(t);
  fflush(t);
}

// What every compile leaves behind: the tree, the printers, the bindings,
// the constants, the source and the scanner's buffers.
void releaseCompile()
{
  absGenReset();
  syntRootFree();
  dbgPrintersReset();
  builtinsFree();
  namedConstsFree();
  // Runs after a failed open too, so the next compile appends its declarations to an empty buffer.
  sbufFree();
  scanReset();
}

}  // namespace

FILE *scriptCompileMessageStream(FILE *stream)
{
  FILE *old = messageStream;
  messageStream = stream;
  return old;
}

int scriptCompile(const char *path, scriptContextDef *ctx, scriptDeclareFn declare)
{
  memInit();
  compileErrorsClear();
  stringsDeclare(ctx);
  iteratorsDeclare(ctx);
  listsDeclare(ctx);
  dArraysDeclare(ctx);
  mathsDeclare(ctx);
  filesDeclare(ctx);
  if (declare)
    declare(ctx);
  int result = 0;
  int begun = 0, codeStarted = 0;
  int firstLine = 1;
  if (path) {
    // Counted before the script is appended. With 120 declaration lines numbering starts at -119,
    // and the 120 newlines bring the script's first line to 1.
    firstLine = 1 - sbufLineCount();
    FILE *f = fopen(path, "r");
    // A folder opens for reading on Linux but has no bytes to give: like a
    // file that cannot be read, it is not a script.
    struct stat st;
    // The order matters: the type check comes before the append, so a folder never reaches
    // sbufAppendFile.
    if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || !sbufAppendFile(f))) {
      fclose(f);
      f = NULL;
    }
    if (!f) {
      char buf[600];
      // The precision cuts a long path so that the whole message fits buf.
      snprintf(buf, sizeof buf, "Can't open  file : %.500s\n", path);
      compileErrorAdd(buf, 0);
      goto finish;
    }
    fclose(f);
  }
  compileTablesInit();
  begun = 1;
  {
    // The enclosing block ends the scope of these locals before finish; C++ does not let a goto
    // jump past an initialisation into its scope.
    int parsed = scriptParseSource(firstLine);
    compileStateDump();
    FILE *t = compileTrace();
    if (!syntRoot) {
      // Without a tree there is no code to generate, as when declarations are compiled alone;
      // success then rests on the parser's return value and the message list.
      result = parsed == 0 && !compileHasErrors();
      goto finish;
    }
    if (t) {
      fputs("\n\n#####root node\n", t);
      syntTreeDump(t, syntRoot, 0);
      fflush(t);
    }
    absCodeInit();
    codeStarted = 1;
    // A pass of its own: the entries of all functions are made before the first absGen call, and
    // one failure ends the compile before any body is generated.
    for (int i = 0; i < syntRoot->childCount; i++)
      if (!absFunctionEntry(syntRoot->children[i], ctx)) {
        traceErrors();
        result = 0;
        goto finish;
      }
    absInstrDef *program = NULL, *last = NULL;
    for (int i = 0; i < syntRoot->childCount; i++)
      last = absListAppendAt(&program, last, absGen(syntRoot->children[i]->func, syntRoot->children[i], ctx));
    absNumber(program, 1);
    if (t) {
      fputs("\n\n#### ORIGINAL CODE #######\n", t);
      absListing(t, program);
      fflush(t);
    }
    absOptimize(program);
    absResultsInPlace(program);
    if (t) {
      fputs("\n\n#### RESULTS IN PLACE #######\n", t);
      absListing(t, program);
    }
    for (int i = 0; t && i < syntRoot->childCount; i++)
      scriptFuncDump(t, syntRoot->children[i]->func, 0);
    if (t)
      fflush(t);
    result = !compileHasErrors();
    writeMessages(messageStream);
    traceErrors();
    // The types must move to the context before finish frees the compiler's tables, and the
    // printers must be attached before releaseCompile resets them.
    ctx->types = scriptTypesDetach();
    dbgPrintersAttach(ctx->types);
    regCodeEmit(program, ctx);
  }
finish:
  // The two flags record how far the compile got, so an early exit does not free code or tables
  // that this run never set up.
  if (codeStarted)
    absCodeFree();
  releaseCompile();
  if (begun) {
    compileTablesFree();
    compileTraceClose();
  }
  // Taken last, so messages from every phase reach the context, including those of a compile that
  // stopped early.
  listDef *taken = compileErrorsTake();
  if (ctx) {
    // messages of an earlier compile of this context come first
    listConcat(&ctx->messages, taken);
  }
  return result;
}

void scriptCompileReset()
{
  absCodeFree();
  releaseCompile();
  compileTablesReset();
  compileErrorsClear();
  messageStream = stderr;
}
