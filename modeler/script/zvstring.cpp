// String builtins and the host's string operations.
#include "zvstring.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vmheap.h"
#include "zvsdecl.h"

namespace {

// Texts past this length are refused: the buffer size stays well inside
// the heap's block limit.
const int STRING_MAX = 1 << 26;

// A buffer of the size rule for n characters replacing s's (its text is
// not carried over); 0 when refused.
int newBuffer(scriptContextDef *ctx, scriptStringDef *s, int n)
{
  if (n < 0 || n > STRING_MAX) {
    vmError(&ctx->vm, "String too long");
    return 0;
  }
  int cap = scriptStringCapacity(n);
  // The new block is taken before the old one is freed, so when allocation fails the string still
  // holds its former text.
  char *data = (char *)vmHeapAlloc(&ctx->vm, cap);
  if (!data)
    return 0;
  data[0] = 0;
  if (s->data)
    vmHeapFree(&ctx->vm, s->data);
  s->data = data;
  s->capacity = cap;
  // The string is now a valid empty one; the caller writes the text, the terminator and the
  // length.
  s->len = 0;
  return 1;
}

// A new string of n characters from text (not NUL-terminated).
scriptStringDef *stringMake(scriptContextDef *ctx, const char *text, int n)
{
  if (n < 0 || n > STRING_MAX)
    return NULL;
  scriptStringDef *s = (scriptStringDef *)vmHeapAlloc(&ctx->vm, sizeof(scriptStringDef));
  if (!s)
    return NULL;
  // Zeroing matters before newBuffer, which frees a non-null data pointer: an uninitialised one
  // would be handed to the heap. It also leaves the string unpinned.
  memset(s, 0, sizeof *s);
  if (!newBuffer(ctx, s, n)) {
    vmHeapFree(&ctx->vm, s);
    return NULL;
  }
  if (n)
    memcpy(s->data, text, n);
  // There is room for the terminator because scriptStringCapacity returns more than n.
  s->data[n] = 0;
  s->len = n;
  return s;
}

// A NULL from a failed allocation passes through as the value 0, so builtins can return made(...)
// without testing first.
int32_t made(scriptContextDef *ctx, scriptStringDef *s) { return scriptStringValue(ctx, s); }

int32_t fromText(scriptContextDef *ctx, const char *text) { return made(ctx, scriptStringNew(ctx, text)); }

scriptStringDef *arg(scriptContextDef *ctx, const int32_t *args, int i) { return scriptStringOf(ctx, args[i]); }

// Arguments arrive as 32-bit words; a float's bits are reinterpreted, not converted from an
// integer.
float floatArg(int32_t w) { return vmFloatFromWord(w); }

// Ties a builtin's C++ function to the script declaration it is registered under. The
// declaration's parameter order must agree with the args indexes the function reads, as nothing in
// this table checks it.
struct builtinRowDef {
  vmSyscallFn fn;
  const char *decl;
  const char *doc;
};

// Registered in this order by stringsDeclare. zvsStringLen has two rows, so one function serves
// both the s.len() call and the s.len property.
const builtinRowDef stringBuiltins[] = {
    {zvsStringNew, "extern funcdef string stringNew(void);", "Creates a New Empty String"},
    {zvsStringDup, "extern funcdef string stringDup(string s);", "Duplicates a string"},
    {zvsStringFree, "extern funcdef void stringFree(string s);", "Frees a string"},
    {zvsStringCmp, "extern funcdef bool stringCmp(string s1, string s2);",
     "Returns true if the two string are equals, false otherwise"},
    {zvsStringCpy, "extern funcdef void stringCpy(string s1, string s2);", "Copy a string into another one"},
    {zvsStringCat, "extern funcdef void stringCat(string s1, string s2);", "Concatenates s2 at the end of s1"},
    {zvsStringFromBool, "extern funcdef string stringFromBool(bool v);",
     "Creates a string from a boolean ('true' or 'false')"},
    {zvsStringFromChar, "extern funcdef string stringFromChar(char c);", "Creates a string with one character"},
    {zvsStringFromInt, "extern funcdef string stringFromInt(int i);", "Creates a string form an int"},
    {zvsIntFromString, "extern funcdef int intFromString(string str);",
     "Returns an int by parsing the string. Returns 0 if the string is not a number."},
    {zvsStringFromFloat, "extern funcdef string stringFromFloat(float f);", "Creates a string from a float"},
    {zvsFloatFromString, "extern funcdef float floatFromString(string str);",
     "Returns a float by parsing the string. Returns 0 if the string is not a number."},
    {zvsStringLen, "extern funcdef int stringLen(string s);",
     "Returns the number of characters into the string s ('s.len()')"},
    {zvsStringLen, "extern funcdef int stringGetLen(string s);",
     "Defines the len property of the string s ('s.len')"},
    {zvsStringGetNthChar, "extern funcdef char stringGetNthChar(string s, int pos);",
     "Returns the pos character (0 is the first character, 's.nthChar(pos)')"},
    {zvsStringSetNthChar, "extern funcdef void stringSetNthChar(string s, int pos, char c);",
     "Sets the pos character ('<FONT COLOR=\"BLUE\">s.nthChar(pos) = 'a'</FONT>')"},
    {zvsStringReplace, "extern funcdef void stringReplace(string s, string p, string r);", "Not implemented yet"},
    {zvsStringTrim, "extern funcdef void stringTrim(string s);",
     "Removes the trailing and leading spaces ('s.trim()')"},
    {zvsStringFind, "extern funcdef int stringFind(string s, string p, int pos);",
     "Find the first occurence of the string p into the string s, starting at character pos ('s.find(\"ab\", 0)')"},
    {zvsStringSub, "extern funcdef string stringSub(string s, int stpos, int edpos);",
     "Returns a part of the string s ('s.sub(0, s.len - 1)')"},
};

}  // namespace

// Rounds up to a multiple of 64 with at least one byte spare for the terminator: 0 and 63 give 64,
// while 64 gives 128.
int scriptStringCapacity(int n) { return (n + 64) / 64 * 64; }

scriptStringDef *scriptStringNew(scriptContextDef *ctx, const char *text)
{
  if (!ctx || !text)
    return NULL;
  size_t n = strlen(text);
  // The length is compared as size_t before the cast, since a huge one could turn negative as an
  // int.
  return n > (size_t)STRING_MAX ? NULL : stringMake(ctx, text, (int)n);
}

void scriptStringSet(scriptContextDef *ctx, scriptStringDef *s, const char *text)
{
  if (!ctx || !s || !text)
    return;
  size_t n = strlen(text);
  if (n > (size_t)STRING_MAX)
    return;
  // A buffer that is large enough is reused, so a shorter text leaves the capacity as it was.
  // Capacity 64 takes up to 63 characters in place. If growth fails, the old text stays.
  if ((int)n > s->capacity - 1 && !newBuffer(ctx, s, (int)n))
    return;
  memcpy(s->data, text, n + 1);
  s->len = (int)n;
}

// Turns a script value into the string behind its handle. The builtins here test the result for
// NULL and treat that as "no string".
scriptStringDef *scriptStringOf(scriptContextDef *ctx, int32_t value)
{
  return (scriptStringDef *)vmHandleGet(&ctx->vm, value, VM_KIND_STRING);
}

// The reverse of scriptStringOf; 0 is the script value for no string.
int32_t scriptStringValue(scriptContextDef *ctx, scriptStringDef *s)
{
  return s ? vmHandleFor(&ctx->vm, s, VM_KIND_STRING) : 0;
}

int32_t scriptStringLiteral(scriptContextDef *ctx, const char *text)
{
  scriptStringDef *s = scriptStringNew(ctx, text ? text : "");
  if (!s)
    return 0;
  // Pinning makes zvsStringFree ignore the string, so a script that frees a literal does not
  // destroy it for later uses.
  s->pinned = 1;
  return scriptStringValue(ctx, s);
}

void stringsDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H1><A NAME=\"strings\">Strings</A></H1><BLOCKQUOTE>\n");
  // The type is declared ahead of the functions because their declarations name it.
  scriptDeclareType(ctx, "extern typedef string;", NULL, NULL);
  for (const builtinRowDef &b : stringBuiltins)
    scriptDeclareFunction(ctx, b.fn, b.decl, b.doc);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}

int32_t zvsStringNew(scriptContextDef *ctx, const int32_t *) { return fromText(ctx, ""); }

int32_t zvsStringDup(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  if (!s)
    return 0;  // a copy of nothing is nothing
  scriptStringDef *d = stringMake(ctx, s->data, s->len);
  if (d && d->capacity < s->capacity) {
    // the copy keeps the original's capacity
    char *data = (char *)vmHeapAlloc(&ctx->vm, s->capacity);
    // If the larger block can't be had, the copy is still complete and merely keeps its smaller
    // buffer.
    if (data) {
      // Copies one byte past the length to bring the terminator along.
      memcpy(data, s->data, s->len + 1);
      vmHeapFree(&ctx->vm, d->data);
      d->data = data;
      d->capacity = s->capacity;
    }
  }
  return made(ctx, d);
}

int32_t zvsStringFree(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  if (!s || s->pinned)
    return 0;
  // The text goes first, because its address is held in the record freed next.
  vmHeapFree(&ctx->vm, s->data);
  vmHeapFree(&ctx->vm, s);
  return 0;
}

int32_t zvsStringCmp(scriptContextDef *ctx, const int32_t *args)
{
  // Two missing strings compare equal, and a missing one differs from an empty one. Lengths are
  // compared before the bytes, so memcmp stays within both texts.
  scriptStringDef *a = arg(ctx, args, 0), *b = arg(ctx, args, 1);
  if (!a || !b)
    return !a && !b;
  return a->len == b->len && memcmp(a->data, b->data, a->len) == 0;
}

int32_t zvsStringCpy(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *a = arg(ctx, args, 0), *b = arg(ctx, args, 1);
  // Copying a string onto itself is skipped: scriptStringSet uses memcpy, which must not be given
  // overlapping ranges.
  if (a && b && a != b)
    scriptStringSet(ctx, a, b->data);
  return 0;
}

int32_t zvsStringCat(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *a = arg(ctx, args, 0), *b = arg(ctx, args, 1);
  if (!a || !b)
    return 0;
  // Summed in 64 bits so the limit test sees the true total.
  int64_t joined = (int64_t)a->len + b->len;
  if (joined > STRING_MAX) {
    vmError(&ctx->vm, "String too long");
    return 0;
  }
  int blen = b->len;  // a and b may be one string
  // One byte is reserved for the terminator. With capacity 64, lengths 60 and 10 join to 70, which
  // exceeds 63, so the buffer grows to 128.
  if (joined > a->capacity - 1) {
    int cap = scriptStringCapacity((int)joined);
    // Grown where it lies when it can be: a string appended to in a loop
    // grows by the size rule's 64 bytes at a time, and a new buffer each
    // time would copy the whole text again at every step.
    char *data = (char *)vmHeapResize(&ctx->vm, a->data, cap);
    // When resizing in place is refused, a's block is still its own: the text is copied to a new
    // block and only then is the old one freed. If that allocation fails too, a is unchanged.
    if (!data) {
      data = (char *)vmHeapAlloc(&ctx->vm, cap);
      if (!data)
        return 0;
      memcpy(data, a->data, a->len + 1);
      vmHeapFree(&ctx->vm, a->data);
    }
    a->data = data;
    a->capacity = cap;
  }
  // b's text read after the growth: when b is a, it moved with it.
  memmove(a->data + a->len, b->data, blen);
  a->len = (int)joined;
  // The move copied only b's characters, so the joined text is terminated here.
  a->data[a->len] = 0;
  return 0;
}

int32_t zvsStringFromBool(scriptContextDef *ctx, const int32_t *args)
{
  return fromText(ctx, args[0] ? "TRUE" : "FALSE");
}

int32_t zvsStringFromChar(scriptContextDef *ctx, const int32_t *args)
{
  char c = (char)args[0];
  // The length is passed explicitly because c has no terminator after it.
  return made(ctx, stringMake(ctx, &c, 1));
}

int32_t zvsStringFromInt(scriptContextDef *ctx, const int32_t *args)
{
  char buf[32];
  snprintf(buf, sizeof buf, "%d", args[0]);
  return fromText(ctx, buf);
}

int32_t zvsIntFromString(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  if (!s)
    return 0;
  // strtol saturates where atoi would overflow; the result wraps like a literal
  long long v = strtoll(s->data, NULL, 10);
  // Keeps the low 32 bits: "4294967297" gives 1 and "2147483648" gives -2147483648.
  return (int32_t)(uint32_t)(unsigned long long)v;
}

int32_t zvsStringFromFloat(scriptContextDef *ctx, const int32_t *args)
{
  char buf[64];
  // %g keeps six significant digits, so 1234567 becomes "1.23457e+06" and reading it back with
  // zvsFloatFromString does not restore the value.
  snprintf(buf, sizeof buf, "%g", (double)floatArg(args[0]));
  return fromText(ctx, buf);
}

int32_t zvsFloatFromString(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  return vmWordFromFloat(s ? (float)strtod(s->data, NULL) : 0.0f);
}

int32_t zvsStringLen(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  // -1 tells a missing string from an empty one, whose length is 0.
  return s ? s->len : -1;
}

int32_t zvsStringGetNthChar(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  int pos = args[1];
  // A position equal to the length is accepted and reads the terminator, giving 0, the same result
  // as a position out of range.
  if (!s || pos < 0 || pos > s->len)
    return 0;
  // Sign-extended whatever the platform's plain char is: byte 0xE9 comes back as -23.
  return (signed char)s->data[pos];
}

int32_t zvsStringSetNthChar(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  int pos = args[1];
  // Stricter than the getter: the position must be below the length, so the terminator can't be
  // overwritten.
  if (s && pos >= 0 && pos < s->len)
    s->data[pos] = (char)args[2];
  return 0;
}

int32_t zvsStringReplace(scriptContextDef *, const int32_t *) { return 0; }

int32_t zvsStringTrim(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  if (!s)
    return 0;
  int lead = 0;
  // Only spaces and tabs count as blanks; line ends stay.
  while (lead < s->len && (s->data[lead] == ' ' || s->data[lead] == '\t'))
    lead++;
  // Covers the empty string as well as one made up entirely of blanks.
  if (lead == s->len) {
    s->len = 0;
    s->data[0] = 0;
    return 0;
  }
  int n = s->len - lead;
  // The ranges overlap, hence memmove. For " ab " lead is 1 and n is 3; after the shift the
  // trailing loop brings n to 2.
  if (lead)
    memmove(s->data, s->data + lead, n);
  while (n > 0 && (s->data[n - 1] == ' ' || s->data[n - 1] == '\t'))
    n--;
  s->data[n] = 0;
  s->len = n;
  return 0;
}

int32_t zvsStringFind(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0), *p = arg(ctx, args, 1);
  int pos = args[2];
  if (!s || !p)
    return -1;
  if (pos < 0)
    pos = 0;  // a search from before the start searches from the start
  // Also catches a pattern longer than the string, where the difference is negative. The last
  // possible start is s->len - p->len, so memcmp can't run past the text.
  if (pos > s->len - p->len)
    return -1;
  // Searching "abcab" for "ab" from 1 tries starts 1 to 3 and returns 3. An empty pattern matches
  // at once and returns pos.
  for (int i = pos; i <= s->len - p->len; i++)
    if (memcmp(s->data + i, p->data, p->len) == 0)
      return i;
  return -1;
}

int32_t zvsStringSub(scriptContextDef *ctx, const int32_t *args)
{
  scriptStringDef *s = arg(ctx, args, 0);
  if (!s)
    return 0;
  // Both ends are inclusive and are clamped to the text: "hello" with 1 and 3 gives "ell", with 3
  // and 99 gives "lo".
  int st = args[1], ed = args[2];
  if (st < 0)
    st = 0;
  if (ed >= s->len)
    ed = s->len - 1;
  // an end before the start (or a start past the end) gives the empty string
  int n = st < s->len && ed >= st ? ed - st + 1 : 0;
  return made(ctx, stringMake(ctx, n ? s->data + st : "", n));
}
