// Abstract code for statements, conditions and calls, and the dispatcher
// through which every node is generated.
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "absgen.h"
#include "list.h"
#include "synttree.h"
#include "vm.h"
#include "zvsbind.h"
#include "zvserror.h"
#include "zvssym.h"

// The expression generators of absexpr.cpp.
absInstrDef *absGenConstant(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenIdentifier(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenNeg(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenComplement(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenIncDec(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenAssign(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *absGenFuncAdr(scriptFuncDef *func, syntNodeDef *node);

namespace {

// The function being generated: its exit label and "$return".
absInstrDef *exitLabel = NULL;
// Null while a function without a return type is generated. genReturn tests func->returnType
// before it writes to this variable.
scriptVarDef *returnVar = NULL;

// One case or default of a switch. genSwitchBody puts the label into the body code and records it
// here; genSwitch then reads the records to build the tests that jump to the labels.
struct caseDef {
  absInstrDef *label;
  // Compared as an int whatever the switch type: a char case holds the character code and an enum
  // case the index of the name. Not used when isDefault is set.
  int value;
  int isDefault;
};

// An instruction may have no type, so a null type yields 0 and callers can compare the kind
// without a check of their own.
int kindOf(scriptTypeDef *t) { return t ? t->kind : 0; }

// A missing node or an index past the last child yields NULL, which absGenNode answers with no
// code. That is how optional parts, such as the step of a for, are left out.
syntNodeDef *child(syntNodeDef *node, int i) { return node && i < node->childCount ? node->children[i] : NULL; }

// Generates a node for its value or effect, with no branch targets. Comparisons, logical operators
// and the boolean not exist only as branches, so they yield NULL when generated this way.
absInstrDef *gen(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  return absGenNode(func, node, NULL, NULL, ctx);
}

// Generates a node as a condition: control leaves the code for t when it holds and for f when it
// does not. Nodes that only compute a bool get their branch from absEnsureBranch.
absInstrDef *cond(scriptFuncDef *func, syntNodeDef *node, absInstrDef *t, absInstrDef *f, scriptContextDef *ctx)
{
  absInstrDef *code = absGenNode(func, node, t, f, ctx);
  return absEnsureBranch(func, node, code, t, f, ctx);
}

// Relies on the comparison opcodes being consecutive from ABS_IS_G to ABS_IS_NE. A new opcode
// placed inside that range would be taken for a comparison by absEnsureBranch.
int isComparison(int op) { return op >= ABS_IS_G && op <= ABS_IS_NE; }

// IS_E value, true; JT t; JMP f.
absInstrDef *branchOnTrue(scriptFuncDef *func, syntNodeDef *node, scriptVarDef *v, absInstrDef *last,
                          absInstrDef *t, absInstrDef *f)
{
  // In a comparison res is the left operand, not a destination; the right operand is src1 or the
  // constant fields.
  absInstrDef *is = absInstrNew(func, ABS_IS_E, node);
  if (!is)
    return NULL;
  is->res = v;
  if (!v && last)
    absCopyConst(is, last);  // a constant in place of the variable: compared as the left
  is->resType = last ? last->resType : NULL;
  // The right operand is the constant true, so JT is taken exactly when the variable holds true.
  if (v) {
    is->constKind = ABS_CONST_BOOL;
    is->boolValue = 1;
    is->src1Type = absBasicType("bool");
  }
  // The order matters: JT falls through to the JMP when the test fails, so control never runs past
  // the pair.
  return absListAppend(absListAppend(is, absJump(func, ABS_JT, t, node)), absJump(func, ABS_JMP, f, node));
}

void flattenArgs(syntNodeDef *node, std::vector<syntNodeDef *> *out)
{
  // Argument lists nest to the right: EXP_LIST(a, EXP_LIST(b, c)) gives a, b, c. What remains when
  // the nesting ends is the last argument; a null node leaves out unchanged, which means a call
  // without arguments.
  while (node && node->kind == SYNT_EXP_LIST && node->childCount == 2) {
    out->push_back(node->children[0]);
    node = node->children[1];
  }
  if (node)
    out->push_back(node);
}

// The signature text: parameter types, " -> ", return type.
std::string signatureOf(int count, scriptTypeDef *const *types, scriptTypeDef *ret)
{
  std::string s;
  // Two parameters A and B with no return type give "A -> B -> null"; no parameters and return
  // type A give "null -> A".
  for (int i = 0; i < count; i++)
    s += std::string(absTypeName(types[i])) + " -> ";
  if (!count)
    s += "null -> ";
  s += ret ? ret->name : "null";
  return s;
}

// A descendant of want by the parent chain (or want itself).
int isKindOf(scriptTypeDef *t, scriptTypeDef *want)
{
  // Only a subtype has a parent to go on to. The guard ends the walk after 64 types, so a chain
  // that loops back on itself cannot hang the compiler.
  for (int guard = 0; t && guard < 64; guard++, t = t->isSubtype ? t->parentType : NULL)
    if (t == want)
      return 1;
  return 0;
}

// These are defined in the second unnamed namespace below, after the shared helpers they are built
// on.
absInstrDef *genCall(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *genObjCall(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *genSwitch(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
absInstrDef *genSwitchBody(scriptFuncDef *func, syntNodeDef *node, scriptTypeDef *switchType,
                           std::vector<caseDef> *cases, scriptContextDef *ctx);

// Generates a whole function as entry, body, exit label, RET. The function comes from node->func;
// the one passed in is ignored. The code is chained onto the entry instruction that already
// exists, since calls elsewhere may already target it.
absInstrDef *genFunction(scriptFuncDef *, syntNodeDef *node, scriptContextDef *ctx)
{
  scriptFuncDef *f = node->func;
  if (!f)
    return NULL;
  absInstrDef *entry = absEntryFind(f->name);
  // An entry with a successor already has a body, and appending a second one would run the two
  // together.
  if (!entry || entry->func != f || entry->next)
    return NULL;  // no entry of its own (a second definition of the name)
  // Both variables must be set before the body is generated, because genReturn uses them for each
  // return statement it meets.
  returnVar = f->returnType ? absReturnVarNew(f, f->returnType) : NULL;
  exitLabel = absLabel(f, node);
  absInstrDef *body = gen(f, child(node, 0), ctx);
  absInstrDef *ret = absInstrNew(f, ABS_RET, node);
  // The only RET of the function. Return statements jump to the exit label in front of it, and a
  // body that runs off its end falls into it.
  absInstrDef *list = absListAppend(absListAppend(absListAppend(entry, body), exitLabel), ret);
  exitLabel = NULL;
  returnVar = NULL;
  return list;
}

// Layout: condition, then label, body, end label. A false condition jumps to end and so skips the
// body.
absInstrDef *genIf(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *then = absLabel(func, node), *end = absLabel(func, node);
  absInstrDef *c = absGenNode(func, child(node, 0), then, end, ctx);
  if (!c)
    return NULL;
  absSetComment(c, "if");
  c = absEnsureBranch(func, child(node, 0), c, then, end, ctx);
  absInstrDef *body = gen(func, child(node, 1), ctx);
  return absListAppend(absListAppend(absListAppend(c, then), body), end);
}

// Layout: condition, then label, first branch, JMP end, else label, second branch, end label.
absInstrDef *genIfElse(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *then = absLabel(func, node), *els = absLabel(func, node), *end = absLabel(func, node);
  absInstrDef *c = absGenNode(func, child(node, 0), then, els, ctx);
  if (!c) {
    absError(node, "compilator error : empty node");
    return NULL;
  }
  absSetComment(c, "if_else");
  c = absEnsureBranch(func, child(node, 0), c, then, els, ctx);
  absInstrDef *a = gen(func, child(node, 1), ctx);
  absInstrDef *b = gen(func, child(node, 2), ctx);
  absInstrDef *list = absListAppend(absListAppend(c, then), a);
  // Without this jump the first branch would run on into the else part.
  list = absListAppend(list, absJump(func, ABS_JMP, end, node));
  return absListAppend(absListAppend(absListAppend(list, els), b), end);
}

// Layout: start label, condition, body label, body, JMP start, end label. The condition is
// evaluated again on each pass, and continue jumps back to it through start.
absInstrDef *genWhile(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *end = absLabel(func, node), *body = absLabel(func, node), *start = absLabel(func, node);
  absSetComment(start, "while");
  // Pushed before the body is generated so that break and continue inside it find their targets,
  // and popped before anything after the loop is generated.
  absLoopPush(start, end, SYNT_WHILE);
  absInstrDef *c = cond(func, child(node, 0), body, end, ctx);
  absInstrDef *b = gen(func, child(node, 1), ctx);
  absLoopPop();
  absInstrDef *list = absListAppend(absListAppend(absListAppend(start, c), body), b);
  return absListAppend(absListAppend(list, absJump(func, ABS_JMP, start, node)), end);
}

// The body comes first and so runs at least once. The condition follows it, with start as its true
// target, which closes the loop without an extra JMP.
absInstrDef *genDo(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *end = absLabel(func, node), *start = absLabel(func, node);
  absSetComment(start, "do");
  absLoopPush(start, end, SYNT_DO);
  absInstrDef *b = gen(func, child(node, 0), ctx);
  absInstrDef *c = cond(func, child(node, 1), start, end, ctx);
  absLoopPop();
  return absListAppend(absListAppend(absListAppend(start, b), c), end);
}

// Layout: init, condition label, condition, body label, body, continue label, step, JMP to the
// condition label, end label. Continue goes to the label before the step, so the step still runs
// before the next test.
absInstrDef *genFor(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *end = absLabel(func, node), *cont = absLabel(func, node), *body = absLabel(func, node);
  absLoopPush(cont, end, SYNT_FOR);
  absInstrDef *init = gen(func, child(node, 0), ctx);
  if (init)
    absSetComment(init, "for");
  absInstrDef *condLabel = absLabel(func, node);
  // The trace comment goes on the first instruction of the loop, which is the condition label when
  // there is no init code.
  if (!init)
    absSetComment(condLabel, "for");
  // With no condition nothing is emitted here and control falls from the condition label into the
  // body, so only a jump such as break or return ends the loop.
  absInstrDef *c = child(node, 1) ? cond(func, child(node, 1), body, end, ctx) : NULL;
  // The step is generated before the body but placed after it; the appends below set the order of
  // execution.
  absInstrDef *step = gen(func, child(node, 2), ctx);
  absInstrDef *b = gen(func, child(node, 3), ctx);
  absLoopPop();
  absInstrDef *list = absListAppend(absListAppend(absListAppend(init, condLabel), c), body);
  list = absListAppend(absListAppend(absListAppend(list, b), cont), step);
  return absListAppend(absListAppend(list, absJump(func, ABS_JMP, condLabel, node)), end);
}

// Looks only at the innermost entry of the loop stack. A switch entry accepts break but not
// continue.
absInstrDef *genBreakContinue(scriptFuncDef *func, syntNodeDef *node)
{
  absLoopDef *l = absLoopTop();
  if (node->kind == SYNT_BREAK) {
    if (!l || (l->kind != SYNT_FOR && l->kind != SYNT_WHILE && l->kind != SYNT_DO && l->kind != SYNT_SWITCH)) {
      absError(node, "break outside for, while, switch or do block");
      return NULL;
    }
    return absJump(func, ABS_JMP, l->breakTarget, node);
  }
  if (!l || (l->kind != SYNT_FOR && l->kind != SYNT_WHILE && l->kind != SYNT_DO)) {
    absError(node, "continue outside for, while or do block");
    return NULL;
  }
  return absJump(func, ABS_JMP, l->continueTarget, node);
}

// Layout: code of the value, MOV into the return variable, JMP to the exit label. A return without
// a value is just the jump.
absInstrDef *genReturn(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *jmp = absJump(func, ABS_JMP, exitLabel, node);
  syntNodeDef *value = child(node, 0);
  if (!value) {
    // The error is reported but the jump is still returned, so generation goes on and later errors
    // can be found too.
    if (func->returnType)
      absError(node, "must return with type %s in the function %s", func->returnType->name, func->name);
    return jmp;
  }
  if (!func->returnType) {
    absError(node, "returned value in the void function %s", func->name);
    return NULL;
  }
  absInstrDef *code = gen(func, value, ctx);
  if (!code) {
    absError(node, "compilator error : empty return node");
    return jmp;
  }
  // The convention used throughout: the last instruction of an expression carries its value,
  // either in res or, when res is null, as a constant in its own fields.
  absInstrDef *v = absListLast(code);
  scriptTypeDef *vt = v->resType;
  if (!vt) {
    absWarning(node, "Compilator error : undifined return type. func : %s", func->name);
    // An untyped value is taken as int so that the type check below still has something to
    // compare.
    vt = absBasicType("int");
  }
  // The types must be identical; no conversion is tried, not even for constants.
  if (vt != func->returnType)
    absError(node, "return with type %s in the function %s", absTypeName(vt), func->name);
  absInstrDef *mov = absInstrNew(func, ABS_MOV, node);
  if (!mov)
    return code;
  mov->res = returnVar;
  mov->resType = func->returnType;
  mov->src1Type = vt;
  if (v->res)
    mov->src1 = v->res;
  else
    absCopyConst(mov, v);
  return absListAppend(absListAppend(code, mov), jmp);
}

absInstrDef *genStatementList(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  // The tail is kept between appends, so adding a statement can start from it and not from the
  // head of the list.
  absInstrDef *list = NULL, *last = NULL;
  for (int i = 0; i < node->childCount; i++)
    last = absListAppendAt(&list, last, gen(func, node->children[i], ctx));
  return list;
}

// Evaluates left to right with short circuit. For "a || b" a true a goes straight to t and a false
// one to next, where b is tested; for "a && b" a true a goes to next and a false one straight to
// f. No bool value is stored.
absInstrDef *genLogical(scriptFuncDef *func, syntNodeDef *node, absInstrDef *t, absInstrDef *f,
                        scriptContextDef *ctx)
{
  if (!t || !f)
    return NULL;
  // Placed between the two operands, so it is reached only when the left one has not decided the
  // result.
  absInstrDef *next = absLabel(func, node);
  absInstrDef *left = node->kind == SYNT_BOOLEAN_OR ? cond(func, child(node, 0), t, next, ctx)
                                                    : cond(func, child(node, 0), next, f, ctx);
  absInstrDef *right = cond(func, child(node, 1), t, f, ctx);
  return absListAppend(absListAppend(left, next), right);
}

// A bool variable used as a condition: its value is loaded, compared with true and branched on.
absInstrDef *genBoolIdentifier(scriptFuncDef *func, syntNodeDef *node, absInstrDef *t, absInstrDef *f,
                               scriptContextDef *ctx)
{
  // gen passes no targets, so absGenNode picks absGenIdentifier for the same node. Passing t and f
  // on would come straight back here without end.
  absInstrDef *code = gen(func, node, ctx);
  if (!code)
    return NULL;
  absInstrDef *last = absListLast(code);
  if (kindOf(last->resType) != TYPE_BOOL) {
    absError(node, "condition is of type %s. must be of type bool.", absTypeName(last->resType));
    return NULL;
  }
  return absListAppend(code, branchOnTrue(func, node, last->res, last, t, f));
}

}  // namespace

// ---- shared ----

absInstrDef *absJump(scriptFuncDef *func, int op, absInstrDef *target, syntNodeDef *node)
{
  // Links both ways: the jump knows its target and the target lists the jump as a referrer. Code
  // that sets a target by hand, as the calls below do, has to add the referrer as well.
  absInstrDef *in = absInstrNew(func, op, node);
  if (in) {
    in->target = target;
    absAddReferrer(target, in);
  }
  return in;
}

// The label belongs to no list until it is appended, which lets forward jumps name it before its
// place in the code is reached.
absInstrDef *absLabel(scriptFuncDef *func, syntNodeDef *node) { return absInstrNew(func, ABS_JUMPTARGET, node); }

// type + prefix + name with the name's first letter upper-cased.
static void compose(char *out, int size, scriptTypeDef *type, const char *prefix, const char *name)
{
  // Type "object", prefix "Get" and name "pos" give "objectGetPos"; with an empty prefix the name
  // "move" gives "objectMove".
  snprintf(out, size, "%s%s%s", type->name, prefix, name ? name : "");
  size_t at = strlen(type->name) + strlen(prefix);
  // A truncated result may end before the first letter of the name, hence the bound. An empty name
  // leaves the terminator here, which is not a lower-case letter and stays as it is.
  if (at < (size_t)size && islower((unsigned char)out[at]))
    out[at] = (char)toupper((unsigned char)out[at]);
}

// Finds the host function for a member of an extern type. composed receives the name built from
// the object's own type for use in error messages, even when a parent's function is found; it is
// empty when type is null.
builtinDef *absHostBuiltin(scriptTypeDef *type, const char *prefix, const char *name, char *composed, int size)
{
  composed[0] = 0;
  if (!type)
    return NULL;
  // the message names the object's own type; parents are tried after it
  compose(composed, size, type, prefix, name);
  char buf[300];
  // The own type is tried first and then each parent, so the nearest type that has the function
  // wins. The guard bounds a looping parent chain.
  for (int guard = 0; type && guard < 64; guard++, type = type->isSubtype ? type->parentType : NULL) {
    compose(buf, sizeof buf, type, prefix, name);
    builtinDef *b = builtinFind(buf);
    if (b && b->func)
      return b;
  }
  return NULL;
}

// Emits a call of a host function after the code that pushes its arguments. count is the number of
// arguments pushed, including the object of a member call.
absInstrDef *absSysCall(scriptFuncDef *func, builtinDef *b, absInstrDef *args, int count, syntNodeDef *node)
{
  scriptFuncDef *callee = b->func;
  // A label that is never put into a list. It exists only as the call's target, to carry the host
  // index and the callee.
  absInstrDef *pseudo = absInstrNew(func, ABS_JUMPTARGET, node);
  absInstrDef *call = absInstrNew(func, ABS_SYS_CALL, node);
  if (!pseudo || !call)
    return NULL;
  pseudo->codeIndex = b->host ? vmSyscallIndex(b->host) : 0;
  pseudo->func = callee;
  call->target = pseudo;
  absAddReferrer(pseudo, call);
  // The result arrives in a new temporary. Without a return type res stays null, so the call has
  // no value for an enclosing expression.
  if (callee->returnType) {
    call->res = absTempNew(func, callee->returnType);
    call->resType = callee->returnType;
  }
  // The argument code is dropped, but the call is still returned so that its result type remains
  // known to the surrounding expression.
  if (count != callee->paramCount) {
    absError(node, "function %s requires %d parameter, not %d", callee->name, callee->paramCount, count);
    return call;
  }
  return absListAppend(args, call);
}

// Adds a branch to condition code that has none. Without both targets the code is wanted as a
// value and is returned unchanged.
absInstrDef *absEnsureBranch(scriptFuncDef *func, syntNodeDef *node, absInstrDef *code, absInstrDef *t,
                             absInstrDef *f, scriptContextDef *)
{
  if (!code || !t || !f)
    return code;
  // The comparisons generated here come with their own JT and JMP, so code that contains one is
  // taken to branch already. A second branch after it could not be reached.
  for (absInstrDef *in = code; in; in = in->next)
    if (isComparison(in->op))
      return code;
  absInstrDef *last = absListLast(code);
  if (kindOf(last->resType) != TYPE_BOOL)
    absError(node, "branch with a non boolean");
  return absListAppend(code, branchOnTrue(func, node, last->res, last, t, f));
}

// Emits the left code, the right code, the comparison, JT t and JMP f. The left operand of the
// comparison has to be a variable, so a constant on the left is moved out of the way first.
absInstrDef *absGenCompare(int op, scriptFuncDef *func, syntNodeDef *node, absInstrDef *t, absInstrDef *f,
                           scriptContextDef *ctx)
{
  if (!t || !f)
    return NULL;
  absInstrDef *left = gen(func, child(node, 0), ctx);
  absInstrDef *right = gen(func, child(node, 1), ctx);
  if (!left || !right)
    return NULL;
  absInstrDef *l = absListLast(left), *r = absListLast(right);
  int lConst = absIsConst(left), rConst = absIsConst(right);
  if (lConst && rConst)
    return NULL;
  absInstrDef *code = absListAppend(left, right);
  absInstrDef *cmp = absInstrNew(func, op, node);
  if (!cmp)
    return NULL;
  // "3 == x" becomes "x == 3", which means the same. "5 < x" cannot be turned round under the same
  // opcode, so 5 is first moved to a temporary t and the test becomes "t < x".
  if (lConst) {
    if (op == ABS_IS_E || op == ABS_IS_NE) {
      absInstrDef *swap = l;  // the constant goes to the right
      l = r;
      r = swap;
      lConst = 0;
      rConst = 1;
    } else {
      absInstrDef *mov = absInstrNew(func, ABS_MOV, node);
      if (!mov)
        return NULL;
      mov->res = absTempNew(func, l->resType);
      mov->resType = mov->src1Type = l->resType;
      absCopyConst(mov, l);
      code = absListAppend(code, mov);
      l = mov;
    }
  }
  // Read only now, because the swap or the temporary above may have changed which instruction is
  // the left operand.
  scriptTypeDef *lt = l->resType, *rt = r->resType;
  cmp->res = l->res;
  cmp->resType = lt;
  if (rConst) {
    absCopyConst(cmp, r);
    // An extern value is compared with null as with the int 0, and the constant takes on the left
    // type so that the type check below accepts it.
    if (r->constKind == ABS_CONST_NULL && kindOf(lt) == TYPE_EXTERN) {
      cmp->constKind = ABS_CONST_INT;
      cmp->intValue = 0;
      rt = lt;
    } else {
      // The constant is converted towards the left type. A changed kind shows that the conversion
      // took place, and only then does the constant count as being of that type.
      absConvertConst(cmp, lt);
      if (cmp->constKind != r->constKind)
        rt = lt;
    }
  } else {
    cmp->src1 = r->res;
  }
  cmp->src1Type = rt;
  if (lt != rt)
    absError(node, "compare with two different types : %s & %s", absTypeName(lt), absTypeName(rt));
  code = absListAppend(code, cmp);
  return absListAppend(absListAppend(code, absJump(func, ABS_JT, t, node)), absJump(func, ABS_JMP, f, node));
}

// Reports a function passed to a parameter of another function type, writing both signatures in
// the same form, such as "A -> null". index counts from 0, and a message longer than the buffer is
// cut off.
void absArgSignatureError(scriptFuncDef *callee, scriptFuncDef *passed, scriptTypeDef *expected, int index, int line)
{
  std::vector<scriptTypeDef *> types;
  for (int i = 0; i < passed->paramCount; i++)
    types.push_back(passed->params[i]->type);
  std::string have = signatureOf(passed->paramCount, types.data(), passed->returnType);
  std::string want = signatureOf(expected->paramCount, expected->paramTypes, expected->returnType);
  char buf[512];
  snprintf(buf, sizeof buf, "%s call : parameter %d has wrong type %s. should be %s", callee->name, index,
           have.c_str(), want.c_str());
  compileErrorAdd(buf, line);
}

// Generates and pushes the arguments of a call and checks them against callee's parameters. Only
// callee's name, paramCount and params are used, so genObjCall can pass an altered copy. count
// receives the number of arguments written, including those that failed to generate.
absInstrDef *absGenArgs(scriptFuncDef *func, syntNodeDef *argsNode, int *count, scriptFuncDef *callee,
                        scriptContextDef *ctx)
{
  std::vector<syntNodeDef *> args;
  flattenArgs(argsNode, &args);
  *count = (int)args.size();
  absInstrDef *list = NULL;
  // Arguments are generated and checked from first to last, but each one is put in front of the
  // list. For f(a, b) the code is: b, push b, a, push a.
  for (int i = 0; i < (int)args.size(); i++) {
    syntNodeDef *a = args[i];
    absInstrDef *code = gen(func, a, ctx);
    if (!code) {
      absError(a, "function %s : Unknow node", callee->name);
      continue;
    }
    // An argument beyond the last parameter has no param and no type. It is reported, and the type
    // checks below are passed over.
    scriptVarDef *param = i < callee->paramCount ? callee->params[i] : NULL;
    if (!param)
      absError(a, "function %s : Too many parameters, only %d required", callee->name, callee->paramCount);
    absInstrDef *v = absListLast(code);
    scriptTypeDef *pt = param ? param->type : NULL;
    // A by-reference parameter gets the address of the variable, so the callee can change the
    // caller's variable.
    absInstrDef *push = absInstrNew(func, param && param->byRef ? ABS_PUSH_ADR : ABS_PUSH, a);
    if (!push)
      continue;
    push->res = v->res;
    push->resType = v->resType;
    if (v->constKind == ABS_CONST_FUNC && !v->res) {
      // a function address: the parameter's function type must match
      push->op = ABS_PUSH_FUNC_ADR;
      push->target = v->target;
      absAddReferrer(v->target, push);
      scriptFuncDef *named = v->target ? v->target->func : NULL;
      if (pt && kindOf(pt) != TYPE_FUNCTION) {
        absError(a, "%s call : parameter %d has wrong type function. should be %s", callee->name, i,
                 absTypeName(pt));
      } else if (pt && named) {
        // Function types are compared by structure: same return type, same number of parameters
        // and same type at each position. The types are compared only once the counts are known to
        // agree, so neither array is read past its end.
        int bad = named->returnType != pt->returnType || named->paramCount != pt->paramCount;
        for (int k = 0; !bad && k < named->paramCount; k++)
          bad = named->params[k]->type != pt->paramTypes[k];
        if (bad)
          absArgSignatureError(callee, named, pt, i, a->line);
      }
    } else {
      scriptTypeDef *at = v->resType;
      if (!at && !v->res) {
        absError(a, "Compilator error : unknow type");
        at = absBasicType("int");
      }
      // A constant is converted to the parameter's type where possible. If its kind changed it
      // counts as having that type; otherwise it keeps its own and may fail the check below.
      if (!v->res) {
        absCopyConst(push, v);
        if (pt)
          absConvertConst(push, pt);
        if (push->constKind != v->constKind)
          at = pt;
      }
      if (param && param->byRef) {
        push->constKind = ABS_CONST_INT;
        push->intValue = 0;
      }
      if (pt) {
        // Null is accepted for extern and function parameters and pushed as the int 0. For other
        // parameter types it must pass the ordinary type check.
        int isNull = !v->res && v->constKind == ABS_CONST_NULL;
        if (isNull && (kindOf(pt) == TYPE_EXTERN || kindOf(pt) == TYPE_FUNCTION)) {
          push->constKind = ABS_CONST_INT;
          push->intValue = 0;
        } else if (kindOf(pt) == TYPE_EXTERN) {
          // An object of a derived type may be passed where one of its parents is expected.
          // Outside extern parameters the types must be identical.
          if (!isKindOf(at, pt))
            absError(a, "%s call : parameter %d has wrong type %s. should be %s", callee->name, i,
                     absTypeName(at), absTypeName(pt));
        } else if (at != pt) {
          absError(a, "%s call : parameter %d has wrong type %s instead of %s", callee->name, i, absTypeName(at),
                   absTypeName(pt));
        }
      }
    }
    // the last argument's code comes first: the first argument is pushed last
    list = absListAppend(absListAppend(code, push), list);
  }
  return list;
}

namespace {

// Generates a call by name. A host function is looked up first, so it takes precedence over a
// script function of the same name.
absInstrDef *genCall(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  const char *name = node->text;
  builtinDef *b = builtinFind(name);
  if (b && b->func) {
    int count = 0;
    absInstrDef *args = absGenArgs(func, child(node, 0), &count, b->func, ctx);
    return absSysCall(func, b, args, count, node);
  }
  absInstrDef *entry = absEntryFind(name);
  scriptFuncDef *callee = absFunctionFind(name);
  if (!entry || !callee) {
    absError(node, "unknown function name : %s", name);
    return NULL;
  }
  absInstrDef *call = absInstrNew(func, ABS_CALL, node);
  if (!call)
    return NULL;
  // The target is the callee's entry instruction, which exists before its body is generated. A
  // function can therefore call itself or one whose body comes later.
  call->target = entry;
  absAddReferrer(entry, call);
  if (callee->returnType) {
    call->res = absTempNew(func, callee->returnType);
    call->resType = callee->returnType;
  }
  int count = 0;
  absInstrDef *args = absGenArgs(func, child(node, 0), &count, callee, ctx);
  if (count != callee->paramCount) {
    absError(node, "function %s requires %d parameter, not %d", callee->name, callee->paramCount, count);
    return call;
  }
  return absListAppend(args, call);
}

// Generates object.name(arguments). The object becomes the first parameter of a host function
// whose name is composed from the object's type and the member name.
absInstrDef *genObjCall(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  syntNodeDef *objNode = child(node, 0);
  absInstrDef *obj = gen(func, objNode, ctx);
  if (!obj) {
    absError(node, "object %s undefined", objNode && objNode->text ? objNode->text : "");
    return NULL;
  }
  absInstrDef *o = absListLast(obj);
  if (kindOf(o->resType) != TYPE_EXTERN) {
    absError(node, "%s is not an extern type", o->res ? o->res->name : absTypeName(o->resType));
    return NULL;
  }
  char composed[300];
  builtinDef *b = absHostBuiltin(o->resType, "", node->text, composed, sizeof composed);
  if (!b) {
    absError(node, "unknown function name : %s", composed);
    return NULL;
  }
  // explicit arguments are checked against the parameters after the object
  scriptFuncDef shifted = *b->func;
  // With parameters (object, x, y) the copy has two, x and y, so argument 0 as written is checked
  // against x. The shifted pointer still points into the host function's own array, and the
  // original definition is not altered.
  shifted.paramCount = b->func->paramCount > 0 ? b->func->paramCount - 1 : 0;
  shifted.params = b->func->paramCount > 0 ? b->func->params + 1 : NULL;
  int count = 0;
  absInstrDef *args = absGenArgs(func, child(node, 1), &count, &shifted, ctx);
  absInstrDef *push = absInstrNew(func, ABS_PUSH, node);
  if (push) {
    push->res = o->res;
    push->resType = o->resType;
    if (!o->res)
      absCopyConst(push, o);
  }
  // The object was generated first, to learn its type, but its code and push go after those of the
  // arguments: the first parameter is pushed last.
  args = absListAppend(absListAppend(args, obj), push);
  // One more than the arguments written, because the full parameter list checked there includes
  // the object.
  return absSysCall(func, b, args, count + 1, node);
}

// Layout: start label, switch value, tests, body, end label. With cases 1 and 2 and a default the
// tests are: x == 1, JT L1; x == 2, JT L2; JMP to the default. No jumps are placed between cases,
// so one without break runs on into the next.
absInstrDef *genSwitch(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *start = absLabel(func, node), *end = absLabel(func, node);
  absSetComment(start, "switch");
  absInstrDef *expr = gen(func, child(node, 0), ctx);
  if (!expr)
    return NULL;
  absInstrDef *e = absListLast(expr);
  scriptVarDef *sv = e->res;
  scriptTypeDef *st = e->resType;
  if (!sv) {
    // a constant switch value is tested from a temporary
    absInstrDef *mov = absInstrNew(func, ABS_MOV, node);
    if (!mov)
      return NULL;
    mov->res = absTempNew(func, st);
    mov->resType = mov->src1Type = st;
    absCopyConst(mov, e);
    expr = absListAppend(expr, mov);
    sv = mov->res;
  }
  // Only the end label is used from this entry, as the target of break; genBreakContinue refuses a
  // continue for a switch.
  absLoopPush(start, end, SYNT_SWITCH);
  std::vector<caseDef> cases;
  // Must come before the tests are built although it follows them in the code: walking the body is
  // what fills cases.
  absInstrDef *body = genSwitchBody(func, child(node, 1), st, &cases, ctx);
  absLoopPop();
  absInstrDef *tests = NULL;
  absInstrDef *def = NULL;
  for (const caseDef &c : cases) {
    // The default is set aside so that it is taken only after all the tests have failed, wherever
    // it stands in the body.
    if (c.isDefault) {
      def = c.label;
      continue;
    }
    absInstrDef *is = absInstrNew(func, ABS_IS_E, node);
    if (!is)
      continue;
    is->res = sv;
    is->resType = st;
    is->constKind = ABS_CONST_INT;
    is->intValue = c.value;
    is->src1Type = absBasicType("int");
    tests = absListAppend(absListAppend(tests, is), absJump(func, ABS_JT, c.label, node));
  }
  // Reached when no test matched. Without a default the whole body is skipped.
  tests = absListAppend(tests, absJump(func, ABS_JMP, def ? def : end, node));
  absInstrDef *list = absListAppend(absListAppend(absListAppend(start, expr), tests), body);
  return absListAppend(list, end);
}

// Generates the body of a switch and records its labels in cases. It descends through statement
// lists and through the statement of a case; other statements go to gen.
absInstrDef *genSwitchBody(scriptFuncDef *func, syntNodeDef *node, scriptTypeDef *st, std::vector<caseDef> *cases,
                           scriptContextDef *ctx)
{
  if (!node)
    return NULL;
  if (node->kind == SYNT_STATEMENT_LIST) {
    absInstrDef *list = NULL;
    for (int i = 0; i < node->childCount; i++)
      list = absListAppend(list, genSwitchBody(func, node->children[i], st, cases, ctx));
    return list;
  }
  if (node->kind != SYNT_CASE && node->kind != SYNT_DEFAULT)
    return gen(func, node, ctx);
  caseDef c = {NULL, 0, node->kind == SYNT_DEFAULT};
  if (node->kind == SYNT_CASE) {
    if (node->childCount != 2 || !node->children[0]) {
      absError(node, "function %s : case statement without two childs", func->name);
      return NULL;
    }
    syntNodeDef *v = node->children[0];
    int ok = 1;
    if (v->kind == SYNT_IDENTIFIER) {
      // An identifier is valid only as a value name of the enum being switched on. With the names
      // A, B, C the case C gets the value 2.
      ok = 0;
      if (kindOf(st) == TYPE_ENUM)
        for (int k = 0; k < st->valueCount; k++)
          if (strcmp(st->valueNames[k], v->text) == 0) {
            c.value = k;
            ok = 1;
          }
      if (!ok)
        absError(node, "function %s : unknown case type %s.", func->name, absTypeName(st));
    } else if (v->kind == SYNT_CHAR_CONST) {
      c.value = v->charValue;
      if (kindOf(st) != TYPE_CHAR) {
        absError(node, "function %s : case with a char on a type %s.", func->name, absTypeName(st));
        ok = 0;
      }
    } else if (v->kind == SYNT_INT_CONST) {
      // The constant must match the switch type exactly: an int case on a char switch is an error,
      // and so is a char case on an int switch.
      c.value = v->intValue;
      if (kindOf(st) != TYPE_INT) {
        absError(node, "function %s : case with a int on a type %s.", func->name, absTypeName(st));
        ok = 0;
      }
    } else {
      absError(node, "function %s : unknow case type %s.", func->name, absTypeName(st));
      ok = 0;
    }
    // A rejected case gets no label and no test, and its statement is not generated.
    if (!ok)
      return NULL;
  } else if (node->childCount != 1) {
    absError(node, "function %s : default statement without one childs", func->name);
    return NULL;
  }
  c.label = absLabel(func, node);
  // Recorded before the statement is generated, so nested cases follow in source order: "case 1:
  // case 2: s" records 1 and then 2.
  cases->push_back(c);
  // The statement of a case may itself be another case, so it goes back through this function;
  // "case 1: case 2: s" gives two labels in a row in front of s.
  absInstrDef *stmt = c.isDefault ? gen(func, node->children[0], ctx)
                                  : genSwitchBody(func, node->children[1], st, cases, ctx);
  if (stmt)
    absSetComment(stmt, c.isDefault ? "default" : "case");
  return absListAppend(c.label, stmt);
}

}  // namespace

// Generates the code of a node by its kind. t and f are the branch targets of a condition, and
// both are NULL when a value or a statement is wanted. The result is a list whose last instruction
// carries the value, or NULL when there is no code.
absInstrDef *absGenNode(scriptFuncDef *func, syntNodeDef *node, absInstrDef *t, absInstrDef *f,
                        scriptContextDef *ctx)
{
  if (!node)
    return NULL;
  switch (node->kind) {
    case SYNT_FUNCTION: return genFunction(func, node, ctx);
    case SYNT_STATEMENT_LIST: return genStatementList(func, node, ctx);
    case SYNT_IF: return genIf(func, node, ctx);
    case SYNT_IF_ELSE: return genIfElse(func, node, ctx);
    case SYNT_SWITCH: return genSwitch(func, node, ctx);
    case SYNT_CASE:
    case SYNT_DEFAULT: {
      // Labels in a switch's own statement lists are handled by genSwitchBody, which gives them
      // their code. One that arrives here yields none, and is an error when the innermost
      // construct is not a switch.
      absLoopDef *l = absLoopTop();
      if (!l || l->kind != SYNT_SWITCH)
        absError(node, node->kind == SYNT_CASE ? "case outside switch block" : "default outside switch block");
      return NULL;
    }
    case SYNT_WHILE: return genWhile(func, node, ctx);
    case SYNT_DO: return genDo(func, node, ctx);
    case SYNT_FOR: return genFor(func, node, ctx);
    case SYNT_BREAK:
    case SYNT_CONTINUE: return genBreakContinue(func, node);
    case SYNT_RETURN: return genReturn(func, node, ctx);
    case SYNT_ASSIGN: return absGenAssign(func, node, ctx);
    case SYNT_ADD_ASIGN: return absGenCompound(ABS_ADD, 1, func, node, ctx);
    case SYNT_SUB_ASSIGN: return absGenCompound(ABS_SUB, 1, func, node, ctx);
    case SYNT_MUL_ASSIGN: return absGenCompound(ABS_MULT, 1, func, node, ctx);
    case SYNT_DIV_ASSIGN: return absGenCompound(ABS_DIV, 1, func, node, ctx);
    case SYNT_MOD_ASSIGN: return absGenCompound(ABS_MOD, 1, func, node, ctx);
    case SYNT_AND_ASSIGN: return absGenCompound(ABS_AND, 0, func, node, ctx);
    case SYNT_XOR_ASSIGN: return absGenCompound(ABS_XOR, 0, func, node, ctx);
    case SYNT_OR_ASSIGN: return absGenCompound(ABS_OR, 0, func, node, ctx);
    case SYNT_LEFT_ASSIGN: return absGenCompound(ABS_LSHIFT, 0, func, node, ctx);
    case SYNT_RIGHT_ASSIGN: return absGenCompound(ABS_RSHIFT, 0, func, node, ctx);
    case SYNT_ADD: return absGenBinary(ABS_ADD, 1, func, node, ctx);
    case SYNT_SUB: return absGenBinary(ABS_SUB, 1, func, node, ctx);
    case SYNT_MUL: return absGenBinary(ABS_MULT, 1, func, node, ctx);
    case SYNT_DIV: return absGenBinary(ABS_DIV, 1, func, node, ctx);
    case SYNT_MOD: return absGenBinary(ABS_MOD, 1, func, node, ctx);
    case SYNT_AND: return absGenBinary(ABS_AND, 0, func, node, ctx);
    case SYNT_OR: return absGenBinary(ABS_OR, 0, func, node, ctx);
    case SYNT_XOR: return absGenBinary(ABS_XOR, 0, func, node, ctx);
    case SYNT_RIGHT: return absGenBinary(ABS_RSHIFT, 0, func, node, ctx);
    case SYNT_LEFT: return absGenBinary(ABS_LSHIFT, 0, func, node, ctx);
    case SYNT_EQUAL: return absGenCompare(ABS_IS_E, func, node, t, f, ctx);
    case SYNT_NOT_EQUAL: return absGenCompare(ABS_IS_NE, func, node, t, f, ctx);
    case SYNT_GREATER: return absGenCompare(ABS_IS_G, func, node, t, f, ctx);
    case SYNT_GREATER_OR_EQUAL: return absGenCompare(ABS_IS_GE, func, node, t, f, ctx);
    case SYNT_LOWER: return absGenCompare(ABS_IS_L, func, node, t, f, ctx);
    case SYNT_LOWER_OR_EQUAL: return absGenCompare(ABS_IS_LE, func, node, t, f, ctx);
    case SYNT_BOOLEAN_OR:
    case SYNT_BOOLEAN_AND: return genLogical(func, node, t, f, ctx);
    case SYNT_BOOLEAN_NOT:
      if (!t || !f)
        return NULL;
      // Negation costs no instruction: the two targets change places. In "if (!a)" a true a jumps
      // to end and a false one to the then label.
      return cond(func, child(node, 0), f, t, ctx);
    case SYNT_NEG: return absGenNeg(func, node, ctx);
    case SYNT_NOT: return absGenComplement(func, node, ctx);
    case SYNT_INC:
    case SYNT_DEC: return absGenIncDec(func, node, ctx);
    case SYNT_IDENTIFIER:
      // As a condition the identifier has to be a bool and gets a branch; otherwise only its value
      // is loaded.
      if (t && f)
        return genBoolIdentifier(func, node, t, f, ctx);
      return absGenIdentifier(func, node, ctx);
    case SYNT_BOOL_CONST:
    case SYNT_CHAR_CONST:
    case SYNT_INT_CONST:
    case SYNT_FLOAT_CONST:
    case SYNT_STRING_CONST:
    case SYNT_NULL_CONST: return absGenConstant(func, node, ctx);
    case SYNT_EXP:
      // parentheses keep a condition a condition
      if (node->childCount == 1)
        return absGenNode(func, node->children[0], t, f, ctx);
      // With any other number of children the expressions are generated in order, and the last one
      // that gives code supplies the value.
      return genStatementList(func, node, ctx);
    case SYNT_EXP_LIST: return genStatementList(func, node, ctx);
    case SYNT_CALL: return genCall(func, node, ctx);
    case SYNT_OBJ_CALL: return genObjCall(func, node, ctx);
    case SYNT_FIELD_ACCESS:
    case SYNT_ARRAY_ACCESS: return absGenAccess(func, node, ABS_READ, NULL, ctx);
    case SYNT_FUNC_ADR: return absGenFuncAdr(func, node);
    case SYNT_NEW:
    case SYNT_NEW_ARRAY:
    case SYNT_FREE:
    case 11:
    case 46:
    case 47: return NULL;  // no script reaches these
    default:
      absError(node, "problem with the compilator : unknow node id (%d)", node->kind);
      return NULL;
  }
}

// The same as gen above, but with external linkage.
absInstrDef *absGen(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  return absGenNode(func, node, NULL, NULL, ctx);
}

// Forgets the labels and variables of an earlier compilation. The pointers are only cleared;
// nothing is freed here.
void absGenReset()
{
  exitLabel = NULL;
  returnVar = NULL;
}
