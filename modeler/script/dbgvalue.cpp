// Values of script variables as the debugger shows them.
#include "dbgvalue.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "scrctx.h"
#include "zvssym.h"
#include "zvstring.h"

// Turns a script variable into text lines of the form "name = value" in a buffer of fixed size.
// dbgValueFormat resolves a reference and hands over to formatPlain, which writes scalars itself
// and passes arrays, structs and extern types to their own functions. Arrays and structs call
// formatPlain again for each element or member with a longer name and a new address. All output
// goes through dbgTextAdd, which cuts it at the limit, and words are read through wordAt, which
// reports addresses outside the data memory.
enum { NAME_LIMIT = 255 };

void dbgTextInit(dbgTextDef *t, char *buffer, int limit)
{
  t->text = buffer;
  t->len = 0;
  // limit counts characters without the terminating zero, so the buffer must hold limit + 1 bytes.
  t->limit = limit;
  buffer[0] = 0;
}

void dbgTextAdd(dbgTextDef *t, const char *fmt, ...)
{
  if (t->len >= t->limit)
    return;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(t->text + t->len, (size_t)(t->limit - t->len + 1), fmt, ap);
  va_end(ap);
  // vsnprintf returns the full length even when it cuts the text, so the sum needs a clamp. With
  // limit 10 and len 8, adding five characters stores two and sets len to 10, after which further
  // calls add nothing.
  if (n > 0)
    t->len = t->len + n > t->limit ? t->limit : t->len + n;
}

dbgValueAtDef dbgAtMemory(int64_t address) { return {address, 0, 0}; }
dbgValueAtDef dbgAtRegister(int32_t value) { return {0, 1, value}; }

static int inMemory(scriptContextDef *ctx, int64_t address) { return address >= 0 && address < ctx->vm.dataWords; }

// The value's word; 0 with *ok 0 when it lies outside the data memory.
static int32_t wordAt(scriptContextDef *ctx, dbgValueAtDef at, int *ok)
{
  *ok = at.inRegister || inMemory(ctx, at.address);
  if (!*ok)
    return 0;
  return at.inRegister ? at.regValue : ctx->vm.data[at.address];
}

// Sizes are rounded up to whole words: 1 and 4 bytes take one word, 5 bytes take two.
static int typeWords(const scriptTypeDef *t) { return t ? (t->size + 3) / 4 : 0; }

static void formatPlain(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *t,
                        dbgValueAtDef at);

static void formatArray(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *t,
                        dbgValueAtDef at)
{
  if (at.inRegister)
    return;  // an aggregate always lies in memory
  int step = typeWords(t->elemType);
  char elem[NAME_LIMIT + 1];
  // Checking the fill level ends a huge array as soon as the buffer is full. Nested arrays extend
  // the name on each level, as in "a[1][0]".
  for (int i = 0; i < t->elemCount && out->len < out->limit; i++) {
    snprintf(elem, sizeof elem, "%s[%d]", name, i);
    formatPlain(ctx, out, elem, t->elemType, dbgAtMemory(at.address + (int64_t)i * step));
  }
}

static void formatStruct(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *t,
                         dbgValueAtDef at)
{
  dbgTextAdd(out, "%s\n", name);
  if (at.inRegister)
    return;
  // The indentation is carried in the name itself: members of "pos" get two blanks, and members of
  // a struct already shown with two blanks get four.
  int blanks = (int)strspn(name, " ") + 2;
  char member[NAME_LIMIT + 1];
  int64_t address = at.address;
  for (int i = 0; i < t->memberCount && out->len < out->limit; i++) {
    snprintf(member, sizeof member, "%*s%s", blanks, "", t->memberNames[i] ? t->memberNames[i] : "");
    formatPlain(ctx, out, member, t->memberTypes[i], dbgAtMemory(address));
    // Each member starts on a word of its own, so a char followed by an int lies at offsets 0 and
    // 1.
    address += typeWords(t->memberTypes[i]);
  }
}

static void formatExtern(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *t,
                         int32_t w)
{
  if (t->printer) {
    // The previous print context is put back after the call, so a printer running inside another
    // print does not disturb the outer one.
    scriptContextDef *before = scriptPrintContext();
    scriptSetPrintContext(ctx);
    const char *text = t->printer(name, w);
    scriptSetPrintContext(before);
    dbgTextAdd(out, "%s\n", text ? text : "");
    return;
  }
  if (w == 0) {
    dbgTextAdd(out, "%s = NULL\n", name);
    return;
  }
  if (!t->name || strcmp(t->name, "string") != 0) {
    dbgTextAdd(out, "%s = Object\n", name);
    return;
  }
  scriptStringDef *s = (scriptStringDef *)vmHandlePeek(&ctx->vm, w, VM_KIND_STRING);
  // The word may be no valid string handle and the record may hold a stale pointer, so the text is
  // read only when its address lies in the script heap.
  if (s && s->data && scriptHeapContains(ctx, s->data))
    dbgTextAdd(out, "%s = \"%s\"\n", name, s->data);
  else
    dbgTextAdd(out, "%s = Not initialized\n", name);
}

static void formatPlain(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *t,
                        dbgValueAtDef at)
{
  if (!t)
    return;
  int ok;
  int32_t w = wordAt(ctx, at, &ok);
  switch (t->kind) {
  case TYPE_BOOL:
    if (ok)
      dbgTextAdd(out, "%s = %s\n", name, w ? "TRUE" : "FALSE");
    else
      dbgTextAdd(out, "%s = undef\n", name);
    break;
  case TYPE_CHAR: {
    int c = (signed char)(w & 0xFF);
    if (!ok)
      dbgTextAdd(out, "%s = undef\n", name);
    else if (c < 32)
      dbgTextAdd(out, "%s = (0x%02x)\n", name, c);
    else
      dbgTextAdd(out, "%s = '%c' (0x%02x)\n", name, c, c);
    break;
  }
  case TYPE_INT:
    if (ok)
      dbgTextAdd(out, "%s = %d (0x%04x)\n", name, w, w);
    else
      dbgTextAdd(out, "%s = undef\n", name);
    break;
  case TYPE_FLOAT:
    if (ok)
      dbgTextAdd(out, "%s = %g\n", name, (double)vmFloatFromWord(w));
    else
      dbgTextAdd(out, "%s = undef\n", name);
    break;
  case TYPE_ARRAY: formatArray(ctx, out, name, t, at); break;
  case TYPE_STRUCT: formatStruct(ctx, out, name, t, at); break;
  case TYPE_ENUM:
    if (!ok)
      dbgTextAdd(out, "%s = undef\n", name);
    else if (w < 0 || w >= t->valueCount || !t->valueNames)
      dbgTextAdd(out, "%s = WRONG VALUE\n", name);
    else
      dbgTextAdd(out, "%s = %s\n", name, t->valueNames[w] ? t->valueNames[w] : "");
    break;
  case TYPE_EXTERN: formatExtern(ctx, out, name, t, ok ? w : 0); break;
  default: break;  // unions and function types show no line
  }
}

void dbgValueFormat(scriptContextDef *ctx, dbgTextDef *out, const char *name, const scriptTypeDef *type,
                    dbgValueAtDef at, int byRef)
{
  if (!ctx || !type)
    return;
  char label[NAME_LIMIT + 1];
  snprintf(label, sizeof label, "%s", name ? name : "");
  if (byRef) {
    int ok;
    // For a reference the word found is the index of the real value: a parameter in word 40
    // holding 12 is shown from word 12. If that word cannot be read, address -1 makes a scalar
    // appear as undef.
    int32_t index = wordAt(ctx, at, &ok);
    at = dbgAtMemory(ok ? index : -1);
  }
  formatPlain(ctx, out, label, type, at);
}
