// Builtin bindings and named constants.
#include "zvsbind.h"

#include <string.h>

#include "list.h"
#include "zvmem.h"
#include "zvsint.h"
#include "zvssym.h"

namespace {

// Adding, removing and freeing take the address of these heads because they may change them;
// lookups only read them. NULL is the empty registry.
listDef *bindings = NULL;
listDef *constants = NULL;

// The terminator does not count as blank, so the loops that skip blanks stop at the end of the
// text.
int isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char *skipBlanks(const char *p)
{
  while (isBlank(*p))
    p++;
  return p;
}

// Matches the word w followed by a blank; returns the position after it.
const char *word(const char *p, const char *w)
{
  p = skipBlanks(p);
  size_t n = strlen(w);
  // The character after the word is read only once all of w has matched, so the test stays inside
  // the text. Requiring a blank there rejects a longer word such as "externs".
  if (strncmp(p, w, n) != 0 || !isBlank(p[n]))
    return NULL;
  return p + n;
}

void bindingFree(void *item)
{
  builtinDef *b = (builtinDef *)item;
  memFree(b->name);
  memFree(b);
}

void constFree(void *item)
{
  // The null tests matter because constNew also calls this for a record whose name could not be
  // copied, and just the string kind ever gets a stringValue.
  namedConstDef *c = (namedConstDef *)item;
  if (c->name)
    memFree(c->name);
  if (c->stringValue)
    memFree(c->stringValue);
  memFree(c);
}

namedConstDef *constNew(const char *name, int kind)
{
  namedConstDef *c = (namedConstDef *)memCalloc(1, sizeof(namedConstDef));
  if (!c)
    return NULL;
  c->name = memStrdup(name ? name : "");
  c->kind = kind;
  // A failed name copy and a failed insertion share one exit; in both cases the list does not hold
  // the record, so it is freed directly.
  if (!c->name || !listAdd(&constants, c)) {
    constFree(c);
    return NULL;
  }
  return c;
}

}  // namespace

int builtinDeclare(const char *declText, vmSyscallFn host)
{
  if (!declText)
    return 0;
  const char *p = word(declText, "extern");
  if (p)
    p = word(p, "funcdef");
  if (!p)
    return 0;
  // the return type: one word
  p = skipBlanks(p);
  const char *t = p;
  while (*p && !isBlank(*p) && *p != '(')
    p++;
  // Stopping at '(' or at the end means there was no separate name: "extern funcdef f(" reads f as
  // the type and is refused here.
  if (p == t || !isBlank(*p))
    return 0;
  p = skipBlanks(p);
  const char *name = p;
  while (*p && !isBlank(*p) && *p != '(')
    p++;
  size_t n = (size_t)(p - name);
  // Blanks may stand between the name and '('. Nothing after the '(' is examined, so the
  // parameters are not checked here.
  if (n == 0 || *skipBlanks(p) != '(')
    return 0;
  builtinDef *b = (builtinDef *)memCalloc(1, sizeof(builtinDef));
  if (!b)
    return 0;
  b->name = (char *)memAlloc((int64_t)n + 1);
  if (!b->name) {
    memFree(b);
    return 0;
  }
  memcpy(b->name, name, n);
  b->name[n] = 0;
  b->host = host;
  if (!listAdd(&bindings, b)) {
    bindingFree(b);
    return 0;
  }
  return 1;
}

void builtinBind(scriptFuncDef *func)
{
  if (!func)
    return;
  // The search gives the newest entry, so when a name was declared twice the older binding keeps
  // its func unchanged. The record itself is borrowed: bindingFree does not free it.
  builtinDef *b = builtinFind(func->name);
  if (b)
    b->func = func;
}

builtinDef *builtinFind(const char *name) { return zvsFindNamed<builtinDef>(bindings, name); }

void builtinsFree() { listFreeWith(&bindings, bindingFree); }

listDef *builtinList() { return bindings; }

void namedConstChar(const char *name, char value)
{
  namedConstDef *c = constNew(name, NAMED_CHAR);
  // The cast fixes the sign whatever plain char is on the platform, so the byte 0xFF is held as
  // -1.
  if (c)
    c->charValue = (signed char)value;
}

void namedConstInt(const char *name, int value)
{
  namedConstDef *c = constNew(name, NAMED_INT);
  if (c)
    c->intValue = value;
}

void namedConstFloat(const char *name, float value)
{
  namedConstDef *c = constNew(name, NAMED_FLOAT);
  if (c)
    c->floatValue = value;
}

void namedConstString(const char *name, const char *quoted)
{
  namedConstDef *c = constNew(name, NAMED_STRING);
  if (!c)
    return;
  // For the literal "abc" with its quotes n is 5 and inner is 3, copied from the second character
  // on. NULL counts as length 0 and gives an empty text. Escapes are copied as written, not
  // decoded.
  size_t n = quoted ? strlen(quoted) : 0;
  // drop the enclosing quotes; a text too short to hold both gives ""
  size_t inner = n >= 2 ? n - 2 : 0;
  c->stringValue = (char *)memAlloc((int64_t)inner + 1);
  if (!c->stringValue) {
    // no half-made constant is left to be read as a text
    listRemove(&constants, c);
    constFree(c);
    return;
  }
  if (inner)
    memcpy(c->stringValue, quoted + 1, inner);
  c->stringValue[inner] = 0;
}

namedConstDef *namedConstFind(const char *name) { return zvsFindNamed<namedConstDef>(constants, name); }

void namedConstsFree() { listFreeWith(&constants, constFree); }
