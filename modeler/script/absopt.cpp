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
