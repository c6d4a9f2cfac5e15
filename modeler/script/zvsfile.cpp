// File builtins.  Scripts are trusted code that read and write the files of
// their own formats: any path a script names is opened.  Numbers of binary
// files are swapped byte by byte when the file is big-endian (the host is
// little-endian); floats travel as their 32-bit patterns.
#include "zvsfile.h"

#include <string.h>

#include "paths.h"
#include "scrctx.h"
#include "zvsdecl.h"
#include "zvstring.h"

namespace {

// Finalizer of the heap block, so freeing a file object also closes its stream. Clearing fp makes
// a second run harmless.
void closeStream(vmStateDef *, void *p)
{
  scriptFileDef *f = (scriptFileDef *)p;
  if (f->fp)
    fclose(f->fp);
  f->fp = NULL;
}

int32_t openFile(scriptContextDef *ctx, const int32_t *args, const char *mode, int binary)
{
  scriptStringDef *name = scriptStringOf(ctx, args[0]);
  // A missing or empty name gives the null handle 0, as does a failed open, and the script can
  // test for it.
  if (!name || !name->data || !name->data[0])
    return 0;
  FILE *fp = fileOpen(name->data, mode);
  if (!fp)
    return 0;
  scriptFileDef *f = (scriptFileDef *)scriptHeapAlloc(ctx, sizeof(scriptFileDef));
  int32_t h = f ? vmHandleFor(&ctx->vm, f, VM_KIND_FILE) : 0;
  // No finalizer is set yet at this point, so the block and the stream have to be released
  // separately.
  if (!h) {
    if (f)
      scriptHeapFree(ctx, f);
    fclose(fp);
    return 0;
  }
  f->fp = fp;
  f->binary = binary;
  // args[1] is the bigEndian argument, which only the binary constructors declare; the text ones
  // pass a single argument, so it must not be read for them.
  f->nativeOrder = binary ? args[1] == 0 : 1;
  // Set once fp holds the stream, since the finalizer reads that field. From here on the heap
  // block owns the stream.
  vmHeapSetFinalizer(&ctx->vm, f, closeStream);
  return h;
}

// The file a word names with an open stream, or NULL.
FILE *streamOf(scriptContextDef *ctx, int32_t word, scriptFileDef **file = NULL)
{
  // One kind serves reading and writing; the two are told apart by the declared script types, not
  // by the handle. A non-NULL stream implies a non-NULL file, which is why callers that tested fp
  // use f without a test.
  scriptFileDef *f = (scriptFileDef *)vmHandleGet(&ctx->vm, word, VM_KIND_FILE);
  if (file)
    *file = f;
  return f ? f->fp : NULL;
}

// n bytes (2 or 4) in the file's order as a host number; bytes past the end
// read as 0.
uint32_t readNumber(scriptContextDef *ctx, int32_t word, int n)
{
  scriptFileDef *f;
  FILE *fp = streamOf(ctx, word, &f);
  uint8_t b[4] = {0, 0, 0, 0};
  if (!fp)
    return 0;
  // A short read gives 0 for the whole number: with one byte left, a 2-byte read consumes it and
  // still returns 0.
  if (fread(b, 1, (size_t)n, fp) < (size_t)n)
    return 0;
  uint32_t v = 0;
  // Builds the value by shifts, with nativeOrder meaning lowest byte first. The bytes 01 02 give
  // 0x0201 = 513 in native order and 0x0102 = 258 in a big-endian file.
  for (int i = 0; i < n; i++)
    v |= (uint32_t)b[i] << (8 * (f->nativeOrder ? i : n - 1 - i));
  return v;
}

// The mirror of readNumber, so a number written and read back with the same order flag keeps its
// bits.
void writeNumber(FILE *fp, const scriptFileDef *f, uint32_t v, int n)
{
  uint8_t b[4];
  for (int i = 0; i < n; i++)
    b[i] = (uint8_t)(v >> (8 * (f->nativeOrder ? i : n - 1 - i)));
  fwrite(b, 1, (size_t)n, fp);
}

// The number of a put: binary, n bytes (0: a float's 4) in the file's order;
// text, in decimal (a word's low 16 bits unsigned) or "%g", then flushed.
int32_t putNumber(scriptContextDef *ctx, const int32_t *args, int n)
{
  scriptFileDef *f;
  FILE *fp = streamOf(ctx, args[0], &f);
  if (!fp)
    return 0;
  if (f->binary) {
    // A float's word already holds its bit pattern, so it goes out as 4 bytes without conversion.
    writeNumber(fp, f, n == 2 ? (uint32_t)args[1] & 0xffff : (uint32_t)args[1], n ? n : 4);
    return 0;
  }
  if (n == 0)
    fprintf(fp, "%g", (double)vmFloatFromWord(args[1]));
  else
    fprintf(fp, "%d", n == 2 ? args[1] & 0xffff : args[1]);
  // Text output reaches the file after each put; binary output stays in the stream's buffer until
  // that fills or the stream is closed.
  fflush(fp);
  return 0;
}

}  // namespace

int32_t readFileTextNew(scriptContextDef *ctx, const int32_t *args) { return openFile(ctx, args, "r", 0); }
int32_t readFileBinaryNew(scriptContextDef *ctx, const int32_t *args) { return openFile(ctx, args, "rb", 1); }
// Both write modes empty an existing file as soon as the object is created, before anything is
// put.
int32_t writeFileTextNew(scriptContextDef *ctx, const int32_t *args) { return openFile(ctx, args, "w", 0); }
int32_t writeFileBinaryNew(scriptContextDef *ctx, const int32_t *args) { return openFile(ctx, args, "wb", 1); }

int32_t readFileClose(scriptContextDef *ctx, const int32_t *args)
{
  scriptFileDef *f;
  streamOf(ctx, args[0], &f);
  // Tests the file and not the stream, so an object whose stream is already gone is still freed.
  // This function also serves writeFileClose.
  if (f)
    scriptHeapFree(ctx, f);  // the finalizer closes the stream
  return 0;
}

int32_t readFileIsEof(scriptContextDef *ctx, const int32_t *args)
{
  FILE *fp = streamOf(ctx, args[0]);
  // A missing stream counts as the end, so a script's read loop stops. feof turns true only after
  // a read has hit the end: after a last line that ends in a newline this still gives false until
  // one more read is tried.
  return !fp || feof(fp);
}

int32_t readFileGetLine(scriptContextDef *ctx, const int32_t *args)
{
  scriptFileDef *f;
  FILE *fp = streamOf(ctx, args[0], &f);
  // A word that names no file gives the null string 0, unlike the end of the file, which gives an
  // empty string.
  if (!f)
    return 0;
  char buf[1024] = "";
  // At most 1023 characters are taken, so a longer line arrives in pieces over several calls. The
  // newline stays in the string, which tells a full line from a piece.
  if (!fp || !fgets(buf, sizeof buf, fp))
    buf[0] = 0;  // nothing left: an empty string
  size_t n = strlen(buf);
  // A text file written on Windows ends its lines with CR LF: read as LF.
  if (!f->binary && n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') {
    // "ab" with CR LF has n = 4: index 2 becomes the newline and index 3 the terminator.
    buf[n - 2] = '\n';
    buf[n - 1] = 0;
  }
  return scriptStringValue(ctx, scriptStringNew(ctx, buf));
}

int32_t readFileGetByte(scriptContextDef *ctx, const int32_t *args)
{
  FILE *fp = streamOf(ctx, args[0]);
  int c = fp ? fgetc(fp) : EOF;
  // The end reads as 0, just like a zero byte; readFileIsEof tells them apart.
  return c == EOF ? 0 : c;
}

// The word is not sign-extended: the bytes FF FF give 65535.
int32_t readFileGetWord(scriptContextDef *ctx, const int32_t *args) { return (int32_t)readNumber(ctx, args[0], 2); }
int32_t readFileGetDWord(scriptContextDef *ctx, const int32_t *args) { return (int32_t)readNumber(ctx, args[0], 4); }
// Hands back the raw 4-byte pattern; the declared return type float makes the script treat the
// word as a float.
int32_t readFileGetFloat(scriptContextDef *ctx, const int32_t *args) { return (int32_t)readNumber(ctx, args[0], 4); }

int32_t writeFilePutLine(scriptContextDef *ctx, const int32_t *args)
{
  scriptFileDef *f;
  FILE *fp = streamOf(ctx, args[0], &f);
  scriptStringDef *s = scriptStringOf(ctx, args[1]);
  if (!fp || !s || !s->data)
    return 0;
  // Writes len bytes and adds no newline: the script has to put its own at the end of a line.
  fwrite(s->data, 1, (size_t)s->len, fp);
  if (!f->binary)
    fflush(fp);
  return 0;
}

int32_t writeFilePutByte(scriptContextDef *ctx, const int32_t *args)
{
  scriptFileDef *f;
  FILE *fp = streamOf(ctx, args[0], &f);
  if (!fp)
    return 0;
  // Keeps the low 8 bits, so 321 is written as 65. A text file also gets the raw byte here, not
  // decimal digits.
  fputc(args[1] & 255, fp);
  if (!f->binary)
    fflush(fp);
  return 0;
}

int32_t writeFilePutWord(scriptContextDef *ctx, const int32_t *args) { return putNumber(ctx, args, 2); }
int32_t writeFilePutDWord(scriptContextDef *ctx, const int32_t *args) { return putNumber(ctx, args, 4); }
// The 0 selects the float path of putNumber, which still writes 4 bytes to a binary file.
int32_t writeFilePutFloat(scriptContextDef *ctx, const int32_t *args) { return putNumber(ctx, args, 0); }

namespace {

// decl fixes the script name and the argument order that fn relies on: args[0] is the first
// parameter, args[1] the second. A change to one needs the same change in the other.
struct fileBuiltinDef {
  vmSyscallFn fn;
  const char *decl;
  const char *doc;
};

const fileBuiltinDef readBuiltins[] = {
    {readFileTextNew, "extern funcdef readFile readFileTextNew(string name);", "Creates a text read file object"},
    {readFileBinaryNew, "extern funcdef readFile readFileBinaryNew(string name, bool bigEndian);",
     "Defines a binary read file object"},
    {readFileClose, "extern funcdef void readFileClose(readFile file);", "Releases a read file object"},
    {readFileIsEof, "extern funcdef bool readFileIsEof(readFile file);",
     "Returns true if the end of the read file object is reached"},
    {readFileGetLine, "extern funcdef string readFileGetLine(readFile file);", "Returns a string from a read file object"},
    {readFileGetByte, "extern funcdef int readFileGetByte(readFile file);", "Returns a byte from a read file object"},
    {readFileGetWord, "extern funcdef int readFileGetWord(readFile file);",
     "Returns a word (2 bytes) from a read file object"},
    {readFileGetDWord, "extern funcdef int readFileGetDWord(readFile file);",
     "Returns a double word (4 bytes) from a read file object"},
    {readFileGetFloat, "extern funcdef float readFileGetFloat(readFile file);", "Returns a float from a read file object"},
};

// Two host functions serve under another name here: readFileClose as writeFileClose, and
// writeFilePutDWord also as writeFilePutInt.
const fileBuiltinDef writeBuiltins[] = {
    {writeFileTextNew, "extern funcdef writeFile writeFileTextNew(string name);", "Creates a text write file object"},
    {writeFileBinaryNew, "extern funcdef writeFile writeFileBinaryNew(string name, bool bigEndian);",
     "Creates a binary write file object"},
    {readFileClose, "extern funcdef void writeFileClose(writeFile file);", "Releases a write file object"},
    {writeFilePutLine, "extern funcdef void writeFilePutLine(writeFile file, string s);",
     "Puts a string into a write file object"},
    {writeFilePutByte, "extern funcdef void writeFilePutByte(writeFile file, int b);", "Puts a byte into a write file object"},
    {writeFilePutWord, "extern funcdef void writeFilePutWord(writeFile file, int w);",
     "Put a word (2bytes) into a write file object"},
    {writeFilePutDWord, "extern funcdef void writeFilePutDWord(writeFile file, int d);",
     "Puts a double word (4 bytes) into a write file object"},
    {writeFilePutDWord, "extern funcdef void writeFilePutInt(writeFile file, int d);",
     "Puts a double word (4 bytes) into a write file object"},
    {writeFilePutFloat, "extern funcdef void writeFilePutFloat(writeFile file, float f);",
     "Puts a float into a write file object"},
};

}  // namespace

void filesDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H1><A NAME=\"file\">File</A></H1><BLOCKQUOTE>");
  scriptDocAppend(ctx, "</BLOCKQUOTE><H2><A NAME=\"file_read\">Reading</A></H2><BLOCKQUOTE>");
  // The type goes into the source ahead of the functions that name it, because the scanner reports
  // a name as a type only once the type table holds it.
  scriptDeclareType(ctx, "extern typedef readFile;", "Defines a read file object", NULL);
  for (const fileBuiltinDef &b : readBuiltins)
    scriptDeclareFunction(ctx, b.fn, b.decl, b.doc);
  // Closes the block that the previous heading opened, so the fragments must stay in this order to
  // nest properly.
  scriptDocAppend(ctx, "</BLOCKQUOTE><H2><A NAME=\"file_write\">Writing</A></H2><BLOCKQUOTE>");
  scriptDeclareType(ctx, "extern typedef writeFile;", "Defines a write file object", NULL);
  for (const fileBuiltinDef &b : writeBuiltins)
    scriptDeclareFunction(ctx, b.fn, b.decl, b.doc);
  scriptDocAppend(ctx, "</BLOCKQUOTE>");
}
