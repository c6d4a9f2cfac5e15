// Abstract code: instruction pools, lists, temporaries, function entries,
// the loop stack, numbering and the listing.
#include "abscode.h"

#include <string.h>

#include <string>
#include <unordered_map>

#include "list.h"
#include "synttree.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvserror.h"
#include "zvssym.h"

/* ORDER ABSOP */
const char *const absOpNames[ABS_OP_COUNT] = {
    "NOP",     "ID_ACCESS", "MOV",    "ADD",      "SUB",       "MULT",         "DIV",     "MOD",
    "NEG",     "AND",       "OR",     "XOR",      "NOT",       "DEC",          "INC",     "RSHIFT",
    "LSHIFT",  "IS_G",      "IS_GE",  "IS_E",     "IS_LE",     "IS_L",         "IS_NE",   "JMP",
    "JT",      "JF",        "CALL",   "RET",      "HALT",      "END",          "PUSH",    "POP",
    "NEW",     "FREE",      "SYS_CALL", "SET_ADR", "PUSH_ADR", "PUSH_FUNC_ADR", "MOV_ADR", "JUMPTARGET",
};

namespace {

// Instructions per pool; the 513th instruction of a compilation opens a second pool.
enum { POOL_SIZE = 512 };

// The instructions sit inside the pool block, and a full pool is followed by a new one instead of
// being enlarged. Their addresses therefore hold for the whole compilation, which the next, target
// and referrers links between instructions depend on.
struct poolDef {
  absInstrDef instrs[POOL_SIZE];
  int used;
};

// One record per defined function. The entries list owns it and entryIndex points to the same
// record, so the two are emptied together.
struct entryDef {
  scriptFuncDef *func;
  absInstrDef *entry;
};

// absInstrNew looks for room in the head pool only; the pools behind it are full.
listDef *pools = NULL;     // newest first
int instrCount = 0;
listDef *entries = NULL;
// entries by function name, for lookups in time independent of their number.
std::unordered_map<std::string, entryDef *> entryIndex;
listDef *loops = NULL;

const char *const basicNames[] = {"bool", "char", "int", "float", "string"};
scriptTypeDef *basicTypes[5];
// Kept apart from the pointer so that a lookup that gave NULL is remembered as well.
int basicKnown[5];

void freePool(void *item)
{
  poolDef *p = (poolDef *)item;
  // Only the first used instructions were ever cleared; the rest of the block holds indeterminate
  // bytes, whose referrers and comment pointers must not be followed.
  for (int i = 0; i < p->used; i++) {
    listFree(&p->instrs[i].referrers);
    if (p->instrs[i].comment)
      memFree(p->instrs[i].comment);
  }
  memFree(p);
}

// A pool's instructions are cleared as they are handed out: a short script
// never touches (nor faults in) the pages of the ones it does not use.
poolDef *poolNew()
{
  poolDef *p = (poolDef *)memAlloc(sizeof(poolDef));
  if (p)
    p->used = 0;
  return p;
}

void forgetBasics()
{
  memset(basicTypes, 0, sizeof basicTypes);
  memset(basicKnown, 0, sizeof basicKnown);
}

// Appends v to the function's variables.  The array holds a power of two
// entries (the symbol tables size it so too), so it grows only when the
// count reaches one, and a long function's temporaries cost no quadratic
// copying.
void varAppend(scriptFuncDef *func, scriptVarDef *v)
{
  int n = func->varCount;
  // With 5 entries 5 & 4 is 4, so there is room; with 8 entries 8 & 7 is 0 and the array grows
  // before the ninth goes in.
  if (n == 0 || (n & (n - 1)) == 0) {
    void *a = func->vars;
    int64_t cap = n;  // full: the array holds exactly n entries
    if (!memGrow(&a, &cap, n + 1, sizeof(scriptVarDef *), 4))
      return;
    func->vars = (scriptVarDef **)a;
  }
  func->vars[func->varCount++] = v;
}

}  // namespace

void absCodeInit()
{
  // a fresh start for the code; the named constants of the parse stay
  listFreeWith(&pools, freePool);
  instrCount = 0;
  listFreeWith(&loops, listFreeItem);
  listFreeWith(&entries, listFreeItem);
  entryIndex.clear();
  forgetBasics();
  // A failure here is not final: absInstrNew makes a pool itself when there is none.
  poolDef *p = poolNew();
  if (p)
    listAdd(&pools, p);
}

void absCodeFree()
{
  listFreeWith(&pools, freePool);
  instrCount = 0;
  absStateFree();
}

// The pools are left alone, so instructions outlive the registries when this is called by itself.
void absStateFree()
{
  listFreeWith(&loops, listFreeItem);
  listFreeWith(&entries, listFreeItem);
  entryIndex.clear();
  namedConstsFree();
  forgetBasics();
}

int absInstrCount() { return instrCount; }

int absPoolCount() { return listCount(pools); }

// Takes the next slot of the newest pool. The instruction belongs to no list until the caller
// links it, and one that is dropped simply waits for its pool to be freed. NULL when a needed pool
// cannot be allocated.
absInstrDef *absInstrNew(scriptFuncDef *func, int op, syntNodeDef *node)
{
  poolDef *p = pools ? (poolDef *)pools->item : NULL;
  if (!p || p->used == POOL_SIZE) {
    p = poolNew();
    if (!p)
      return NULL;
    listAdd(&pools, p);
  }
  absInstrDef *in = &p->instrs[p->used++];
  // Pool memory arrives uncleared, and freePool later reads referrers and comment, so every field
  // must start as zero.
  memset(in, 0, sizeof *in);
  in->op = op;
  in->func = func;
  in->line = node ? node->line : 0;
  instrCount++;
  return in;
}

namespace {
// Instructions the list walks have passed, for the tests of compile work.
int64_t listSteps = 0;
}  // namespace

int64_t absListSteps() { return listSteps; }

absInstrDef *absListLast(absInstrDef *list)
{
  if (!list)
    return NULL;
  listSteps++;
  while (list->next) {
    list = list->next;
    listSteps++;
  }
  return list;
}

// The caller's last must be the true end of *list, because its next pointer is overwritten and
// anything behind it would be cut off. An empty part leaves both the list and last as they were.
absInstrDef *absListAppendAt(absInstrDef **list, absInstrDef *last, absInstrDef *part)
{
  if (!part)
    return last;
  if (last)
    last->next = part;
  else
    *list = absListAppend(*list, part);
  return absListLast(part);
}

// Links in place and returns the head, so callers must keep the returned pointer for the case of
// an empty list. The two lists must not share instructions, or the chain would close into a ring.
absInstrDef *absListAppend(absInstrDef *list, absInstrDef *tail)
{
  if (!list)
    return tail;
  if (tail)
    absListLast(list)->next = tail;
  return list;
}

// The inserted part may itself be a list: x, y put into a, b, c gives a, b, x, y, c and returns b.
// With two or more instructions in list its head stays valid; with one or none the returned
// pointer is the new head.
absInstrDef *absListInsertBeforeLast(absInstrDef *list, absInstrDef *instr)
{
  if (!instr)
    return NULL;
  absInstrDef *last = absListLast(instr);
  if (!list || !list->next) {
    last->next = list;
    return instr;
  }
  absInstrDef *before = list;
  while (before->next->next)
    before = before->next;
  last->next = before->next;
  before->next = instr;
  return before;
}

// A subexpression's value is the res of its last instruction, so generators must keep the
// instruction that yields the value at the end. NULL for an empty list and for a constant, which
// has no variable.
scriptVarDef *absListResultVar(absInstrDef *list)
{
  absInstrDef *last = absListLast(list);
  return last ? last->res : NULL;
}

scriptTypeDef *absListResultType(absInstrDef *list)
{
  absInstrDef *last = absListLast(list);
  return last ? last->resType : NULL;
}

// Records the back link only; the caller sets instr->target itself.
void absAddReferrer(absInstrDef *target, absInstrDef *instr)
{
  if (target && instr)
    listAdd(&target->referrers, instr);
}

// The text is copied, so a local buffer will do, but it must not be the instruction's present
// comment, which is freed before the copy is made. NULL just removes the comment.
void absSetComment(absInstrDef *instr, const char *text)
{
  if (!instr)
    return;
  if (instr->comment)
    memFree(instr->comment);
  instr->comment = text ? memStrdup(text) : NULL;
}

scriptVarDef *absTempNew(scriptFuncDef *func, scriptTypeDef *type)
{
  if (!func)
    return NULL;
  char name[32];
  // The count is read before the append: a function with three variables gets "$3", and the append
  // moves the next temporary on to "$4".
  snprintf(name, sizeof name, "$%d", func->varCount);
  scriptVarDef *v = scriptVarNew(name, type, VAR_TEMP, 0);
  if (v)
    varAppend(func, v);
  return v;
}

scriptVarDef *absReturnVarNew(scriptFuncDef *func, scriptTypeDef *type)
{
  if (!func)
    return NULL;
  scriptVarDef *v = scriptVarNew("$return", type, VAR_RETURN, 0);
  if (v)
    varAppend(func, v);
  return v;
}

absInstrDef *absFunctionEntry(syntNodeDef *node, scriptContextDef *)
{
  if (!node || node->kind != SYNT_FUNCTION || !node->func)
    return NULL;
  const char *name = node->func->name;
  // Tested before anything is allocated, so the first definition stays the registered one.
  if (absEntryFind(name)) {
    char buf[256];
    snprintf(buf, sizeof buf, "function already defined %.200s", name);
    compileErrorAdd(buf, node->line);
    return NULL;
  }
  absInstrDef *in = absInstrNew(node->func, ABS_JUMPTARGET, node);
  entryDef *e = (entryDef *)memCalloc(1, sizeof(entryDef));
  if (!in || !e) {
    if (e)
      memFree(e);
    return NULL;
  }
  in->funcStart = 1;
  in->keep = 1;
  char buf[256];
  snprintf(buf, sizeof buf, "function : %.200s", name);
  absSetComment(in, buf);
  e->func = node->func;
  e->entry = in;
  // The index gets the record only once the list, which frees it, has taken it.
  if (listAdd(&entries, e))
    entryIndex[e->func->name] = e;
  else
    memFree(e);
  return in;
}

namespace {
entryDef *entryFind(const char *name)
{
  if (!name)
    return NULL;
  // find is used rather than [], which would insert an empty record for each unknown name.
  auto at = entryIndex.find(name);
  return at == entryIndex.end() ? NULL : at->second;
}
}  // namespace

scriptFuncDef *absFunctionFind(const char *name)
{
  entryDef *e = entryFind(name);
  return e ? e->func : NULL;
}

absInstrDef *absEntryFind(const char *name)
{
  entryDef *e = entryFind(name);
  return e ? e->entry : NULL;
}

void absLoopPush(absInstrDef *continueTarget, absInstrDef *breakTarget, int kind)
{
  absLoopDef *l = (absLoopDef *)memCalloc(1, sizeof(absLoopDef));
  if (!l)
    return;
  l->continueTarget = continueTarget;
  l->breakTarget = breakTarget;
  l->kind = kind;
  listAdd(&loops, l);
}

absLoopDef *absLoopTop() { return loops ? (absLoopDef *)loops->item : NULL; }

// Frees the record but not the two targets, which live in the pools. On an empty stack it does
// nothing.
void absLoopPop()
{
  if (loops)
    memFree(listRemoveNth(&loops, 0));
}

// Must run before absListing, which prints jump targets by number. Starting at 10, the list ADD,
// ID_ACCESS, MOV gets 10, 11, 11.
void absNumber(absInstrDef *list, int first)
{
  for (absInstrDef *in = list; in; in = in->next) {
    in->number = first;
    if (in->op != ABS_ID_ACCESS)
      first++;
  }
  forgetBasics();
}

scriptTypeDef *absBasicType(const char *name)
{
  for (int i = 0; i < 5; i++) {
    if (strcmp(basicNames[i], name) != 0)
      continue;
    if (!basicKnown[i]) {
      basicTypes[i] = scriptTypeFind(name);
      basicKnown[i] = 1;
    }
    return basicTypes[i];
  }
  return scriptTypeFind(name);
}

// Prints nothing for a missing variable; its constant follows later in the line. The star marks a
// variable that holds an address.
static void listOperand(FILE *out, scriptVarDef *v, scriptTypeDef *t)
{
  if (!v)
    return;
  if (t)
    fprintf(out, "(%s) ", t->name);
  fprintf(out, v->byRef ? "*%s " : "%s ", v->name);
}

// An addition of 2 to a may read "0005  ADD (int) $3 (int) a (int) #2; codeLine: 7": result,
// operands, constant, source line.
void absListing(FILE *out, absInstrDef *list)
{
  if (!out)
    return;
  for (absInstrDef *in = list; in; in = in->next) {
    if (in->op == ABS_ID_ACCESS) {
      if (in->comment)
        fprintf(out, "; %s\n", in->comment);
      continue;
    }
    fprintf(out, "%04d  %s ", in->number, in->op >= 0 && in->op < ABS_OP_COUNT ? absOpNames[in->op] : "?");
    if (in->target)
      fprintf(out, "%04d ", in->target->number);
    if (in->op == ABS_JUMPTARGET)
      fprintf(out, "(%d)", listCount(in->referrers));
    listOperand(out, in->res, in->resType);
    listOperand(out, in->src1, in->src1Type);
    listOperand(out, in->src2, in->src2Type);
    switch (in->constKind) {
      case ABS_CONST_BOOL: fputs(in->boolValue ? "(bool) #true" : "(bool) #false", out); break;
      case ABS_CONST_CHAR: fprintf(out, "(char) #%c", in->charValue); break;
      case ABS_CONST_INT: fprintf(out, "(int) #%d", in->intValue); break;
      case ABS_CONST_FLOAT: fprintf(out, "(float) #%g", (double)in->floatValue); break;
      case ABS_CONST_FUNC:
        // The target's number appears twice, first in decimal and here in hexadecimal: entry 26
        // gives 0026 and then 0x001a.
        if (in->target)
          fprintf(out, "(adr) #0x%04x", in->target->number);
        else
          fputs("(adr) #NULL", out);
        break;
      default: break;
    }
    fprintf(out, "; codeLine: %d", in->line);
    if (in->comment)
      fprintf(out, "; %s", in->comment);
    fputc('\n', out);
  }
}
