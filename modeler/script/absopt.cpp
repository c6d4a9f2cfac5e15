// Abstract code optimiser.
#include "absopt.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "absgen.h"
#include "list.h"
#include "zvserror.h"
#include "zvssym.h"

namespace {

int isJump(int op) { return op == ABS_JMP || op == ABS_JT || op == ABS_JF; }

void retarget(absInstrDef *in, absInstrDef *to)
{
  if (in->target == to)
    return;
  if (in->target)
    listRemove(&in->target->referrers, in);
  in->target = to;
  absAddReferrer(to, in);
}

// Unlinks the instruction after prev.
void unlinkNext(absInstrDef *prev)
{
  absInstrDef *gone = prev->next;
  prev->next = gone->next;
  gone->next = NULL;
}

void dropLonelyLabels(absInstrDef *list)
{
  for (absInstrDef *in = list; in && in->next;) {
    absInstrDef *n = in->next;
    if (n->op == ABS_JUMPTARGET && !n->referrers && !n->keep)
      unlinkNext(in);
    else
      in = n;
  }
}

void listing(absInstrDef *list, const char *heading)
{
  FILE *t = compileTrace();
  if (!t)
    return;
  fputs(heading, t);
  absListing(t, list);
  fflush(t);
}

void uses(absInstrDef *in, void (*fn)(scriptVarDef *, absInstrDef *))
{
  if (in->res)
    fn(in->res, in);
  if (in->src1)
    fn(in->src1, in);
  if (in->src2)
    fn(in->src2, in);
}

void touch(scriptVarDef *v, absInstrDef *in)
{
  if (v->address == -1)
    v->address = in->number;
  v->lastUse = in->number;
}

std::vector<scriptFuncDef *> functionsOf(absInstrDef *list)
{
  std::vector<scriptFuncDef *> out;
  for (absInstrDef *in = list; in; in = in->next)
    if (in->funcStart && in->func)
      out.push_back(in->func);
  return out;
}

}  // namespace

void absMergeLabels(absInstrDef *list)
{
  for (absInstrDef *in = list; in && in->next;) {
    absInstrDef *n = in->next;
    if (in->op == ABS_JUMPTARGET && n->op == ABS_JUMPTARGET && !n->keep && !n->funcStart) {
      while (n->referrers)
        retarget((absInstrDef *)n->referrers->item, in);
      unlinkNext(in);
      continue;
    }
    in = n;
  }
}

void absThreadJumps(absInstrDef *list)
{
  for (absInstrDef *in = list; in; in = in->next) {
    if (!isJump(in->op) || !in->target)
      continue;
    absInstrDef *t = in->target;
    std::set<absInstrDef *> seen;
    seen.insert(t);
    // a chain of jumps that comes back on itself (an empty endless loop)
    // stops where a target repeats
    while (t->next && t->next->op == ABS_JMP && t->next->target && !seen.count(t->next->target)) {
      t = t->next->target;
      seen.insert(t);
    }
    retarget(in, t);
  }
}

void absDropUselessJumps(absInstrDef *list)
{
  for (absInstrDef *in = list; in && in->next;) {
    absInstrDef *n = in->next;
    if (isJump(n->op) && n->target == n->next) {
      listRemove(&n->target->referrers, n);
      unlinkNext(in);
      continue;
    }
    in = n;
  }
  dropLonelyLabels(list);
}

void absInvertBranches(absInstrDef *list)
{
  for (absInstrDef *in = list; in; in = in->next) {
    absInstrDef *j = in->next;
    if ((in->op != ABS_JT && in->op != ABS_JF) || !j || j->op != ABS_JMP || j->next != in->target)
      continue;
    in->op = in->op == ABS_JT ? ABS_JF : ABS_JT;
    absInstrDef *x = j->target;
    listRemove(&x->referrers, j);
    retarget(in, x);
    unlinkNext(in);
  }
  dropLonelyLabels(list);
}

void absVarLifetimes(absInstrDef *list)
{
  for (scriptFuncDef *f : functionsOf(list)) {
    for (int i = 0; i < f->varCount; i++)
      f->vars[i]->address = f->vars[i]->lastUse = -1;
    for (int i = 0; i < f->paramCount; i++)
      f->params[i]->address = f->params[i]->lastUse = -1;
  }
  for (absInstrDef *in = list; in; in = in->next)
    uses(in, touch);
}

void absVarRemove(scriptFuncDef *func, const char *name)
{
  for (int i = 0; i < func->varCount; i++)
    if (strcmp(func->vars[i]->name, name) == 0) {
      scriptVarFree(func->vars[i]);
      memmove(func->vars + i, func->vars + i + 1, (func->varCount - i - 1) * sizeof(scriptVarDef *));
      func->varCount--;
      return;
    }
}

void absVarReplace(scriptFuncDef *func, absInstrDef *list, scriptVarDef *dropped, scriptVarDef *kept)
{
  for (absInstrDef *in = list; in; in = in->next) {
    if (in->func != func)
      continue;
    if (in->res == dropped)
      in->res = kept;
    if (in->src1 == dropped)
      in->src1 = kept;
    if (in->src2 == dropped)
      in->src2 = kept;
  }
  kept->address = std::min(kept->address, dropped->address);
  kept->lastUse = std::max(kept->lastUse, dropped->lastUse);
  absVarRemove(func, dropped->name);
}

// Temporaries are packed in one pass over their first uses: each takes the
// free variable of its kind (size and by-reference flag) whose last use came
// latest, the pair with the smallest gap; the renaming is done once at the
// end, so the whole is near-linear in the list and the temporaries.
void absVarsPack(absInstrDef *list)
{
  std::vector<scriptFuncDef *> funcs = functionsOf(list);
  for (scriptFuncDef *f : funcs) {
    for (int i = 0; i < f->paramCount; i++) {
      scriptVarDef *p = f->params[i];
      if (p->address == -1) {
        char buf[300];
        snprintf(buf, sizeof buf, "%.120s is not used in the function %.120s", p->name, f->name);
        compileWarningAdd(buf, p->line);
      }
    }
    for (int i = 0; i < f->varCount;) {
      scriptVarDef *v = f->vars[i];
      if (v->address != -1) {
        i++;
        continue;
      }
      if (v->kind == VAR_LOCAL) {
        char buf[300];
        snprintf(buf, sizeof buf, "%.120s is not used in the function %.120s", v->name, f->name);
        compileWarningAdd(buf, v->line);
      }
      absVarRemove(f, v->name);
    }
    std::vector<scriptVarDef *> temps;
    for (int i = 0; i < f->varCount; i++)
      if (f->vars[i]->kind == VAR_TEMP)
        temps.push_back(f->vars[i]);
    std::stable_sort(temps.begin(), temps.end(),
                     [](scriptVarDef *a, scriptVarDef *b) { return a->address < b->address; });
    // free variables by kind, ordered by last use
    std::map<std::pair<int, int>, std::multimap<int, scriptVarDef *>> freeByKind;
    std::multimap<int, scriptVarDef *> busy;  // by last use
    std::map<scriptVarDef *, scriptVarDef *> into;
    for (scriptVarDef *t : temps) {
      while (!busy.empty() && busy.begin()->first < t->address) {
        scriptVarDef *d = busy.begin()->second;
        busy.erase(busy.begin());
        freeByKind[{d->type ? d->type->size : 0, d->byRef}].insert({d->lastUse, d});
      }
      auto &pool = freeByKind[{t->type ? t->type->size : 0, t->byRef}];
      if (!pool.empty()) {
        auto it = std::prev(pool.end());
        scriptVarDef *keep = it->second;
        pool.erase(it);
        into[t] = keep;
        keep->lastUse = std::max(keep->lastUse, t->lastUse);
        busy.insert({keep->lastUse, keep});
      } else {
        busy.insert({t->lastUse, t});
      }
    }
    if (into.empty())
      continue;
    for (absInstrDef *in = list; in; in = in->next) {
      if (in->func != f)
        continue;
      auto r = into.find(in->res);
      if (in->res && r != into.end())
        in->res = r->second;
      auto a = into.find(in->src1);
      if (in->src1 && a != into.end())
        in->src1 = a->second;
      auto b = into.find(in->src2);
      if (in->src2 && b != into.end())
        in->src2 = b->second;
    }
    int n = 0;
    for (int i = 0; i < f->varCount; i++) {
      auto m = into.find(f->vars[i]);
      if (m == into.end()) {
        f->vars[n++] = f->vars[i];
        continue;
      }
      m->second->address = std::min(m->second->address, m->first->address);
      scriptVarFree(m->first);
    }
    f->varCount = n;
  }
}

namespace {

// A variable of one word held in place (not through an address): moving
// it is copying the word, whatever its type (temporaries of one size share
// a variable whatever their types).
int plainWord(const scriptVarDef *v) { return v && !v->byRef && v->type && v->type->size <= 4; }

// Operations "res := src1 op src2 or constant" that the emitter writes as a
// move of src1 into res and the operation on res.
int isTernary(int op)
{
  switch (op) {
    case ABS_ADD:
    case ABS_SUB:
    case ABS_MULT:
    case ABS_DIV:
    case ABS_MOD:
    case ABS_AND:
    case ABS_OR:
    case ABS_XOR:
    case ABS_RSHIFT:
    case ABS_LSHIFT:
      return 1;
    default:
      return 0;
  }
}

// Instructions that only write res from their sources (or a call's result):
// the ones whose result may be written somewhere else.
int writesResOnly(const absInstrDef *in)
{
  return in->res && in->res != in->src1 && in->res != in->src2 &&
         (isTernary(in->op) || in->op == ABS_MOV || in->op == ABS_NEG || in->op == ABS_NOT ||
          in->op == ABS_CALL || in->op == ABS_SYS_CALL);
}

// Straight-line arithmetic between a result and its use: no code that
// jumps, calls, is jumped to or reads through an address.
int plainStep(const absInstrDef *in)
{
  if (in->op == ABS_ID_ACCESS || in->op == ABS_NOP)
    return 1;
  if (!(isTernary(in->op) || in->op == ABS_MOV || in->op == ABS_NEG || in->op == ABS_NOT))
    return 0;
  const scriptVarDef *vs[3] = {in->res, in->src1, in->src2};
  for (const scriptVarDef *v : vs)
    if (v && v->byRef)
      return 0;
  return 1;
}

int isFloat(const scriptTypeDef *t) { return t && t->kind == TYPE_FLOAT; }

int mentions(const absInstrDef *in, const scriptVarDef *v)
{
  return in->op != ABS_ID_ACCESS && (in->res == v || in->src1 == v || in->src2 == v);
}

// Whether t's value is read again after the instruction at: every path from
// the next one (jumps followed) meets an instruction that only writes t, or
// leaves the function, before anything else names t.  Walks at most a few
// hundred instructions; beyond them it answers that the value is read.
int readAfter(absInstrDef *at, const scriptVarDef *t, const std::set<absInstrDef *> &gone)
{
  std::vector<absInstrDef *> todo = {at->next};
  std::set<absInstrDef *> seen;
  int budget = 256;
  while (!todo.empty()) {
    absInstrDef *in = todo.back();
    todo.pop_back();
    for (; in; in = in->next) {
      if (!seen.insert(in).second)
        break;
      if (--budget < 0)
        return 1;
      if (gone.count(in) || in->op == ABS_ID_ACCESS)
        continue;
      if (in->op == ABS_RET || in->op == ABS_HALT || in->op == ABS_END)
        break;
      if (in->res == t && writesResOnly(in))
        break;
      if (in->res == t || in->src1 == t || in->src2 == t)
        return 1;
      if (in->op == ABS_JMP) {
        if (!in->target)
          return 1;
        todo.push_back(in->target);
        break;
      }
      if (in->op == ABS_JT || in->op == ABS_JF) {
        if (!in->target)
          return 1;
        todo.push_back(in->target);
      }
    }
  }
  return 0;
}

}  // namespace

void absResultsInPlace(absInstrDef *list)
{
  std::vector<absInstrDef *> code;
  std::set<const scriptVarDef *> addressTaken;
  for (absInstrDef *in = list; in; in = in->next) {
    code.push_back(in);
    if (in->op == ABS_PUSH_ADR)
      addressTaken.insert(in->res);
    if (in->op == ABS_SET_ADR || in->op == ABS_MOV_ADR)
      addressTaken.insert(in->src1);
  }
  std::set<absInstrDef *> gone;
  // Backwards, so that a chain "t1 = a op b; t2 = t1 op c; x = t2" is
  // folded from its end: x takes t2's place, then t1's.
  for (size_t k = code.size(); k-- > 0;) {
    absInstrDef *use = code[k];
    int ternary = isTernary(use->op);
    if (!(ternary || use->op == ABS_MOV) || !use->res || !plainStep(use))
      continue;
    if (ternary && use->src1 != use->res && !isFloat(use->src1Type) && use->src2 &&
        use->src2->kind == VAR_TEMP && (!use->src1 || use->src1->kind != VAR_TEMP) &&
        (use->op == ABS_ADD || use->op == ABS_MULT || use->op == ABS_AND || use->op == ABS_OR ||
         use->op == ABS_XOR)) {
      // Integer operations that commute: the temporary first (not in
      // "r := r op t", where r is read before it is written).
      std::swap(use->src1, use->src2);
      std::swap(use->src1Type, use->src2Type);
    }
    scriptVarDef *t = use->src1, *r = use->res;
    if (!t || t == r || t->kind != VAR_TEMP || !plainWord(t) || !plainWord(r) ||
        r->kind == VAR_RESULT || use->src2 == r || addressTaken.count(t) || addressTaken.count(r))
      continue;
    // The instruction that gives t its value, with nothing between it and
    // the use that names t or r or leaves the straight line.
    absInstrDef *def = NULL;
    size_t d = k;
    for (int walked = 0; d-- > 0 && walked < 64; walked++) {
      absInstrDef *in = code[d];
      if (gone.count(in) || in->op == ABS_ID_ACCESS)
        continue;
      if (in->res == t) {
        def = in;
        break;
      }
      if (!plainStep(in) || mentions(in, r) || mentions(in, t))
        break;
    }
    if (!def || !writesResOnly(def) || def->src2 == r || (def->src1 && def->src1->byRef) ||
        (def->src2 && def->src2->byRef) || readAfter(use, t, gone))
      continue;
    def->res = r;
    if (use->op == ABS_MOV)
      gone.insert(use);  // now "r := r"
    else if (use->src2 == t)
      use->src1 = use->src2 = r;
    else
      use->src1 = r;
  }
  if (gone.empty())
    return;
  for (absInstrDef *in = list; in && in->next;) {
    if (gone.count(in->next))
      unlinkNext(in);
    else
      in = in->next;
  }
}

void absOptimize(absInstrDef *list)
{
  absMergeLabels(list);
  absThreadJumps(list);
  absDropUselessJumps(list);
  absInvertBranches(list);
  absNumber(list, 0);
  listing(list, "\n\n#### SIMPLIFY JUMP CODE #######\n");
  listing(list, "\n\n#### SIMPLIFY OPERATOR CODE #######\n");
  absVarLifetimes(list);
  absVarsPack(list);
  listing(list, "\n\n#### SIMPLIFY VAR CODE #######\n");
}
