// Abstract code for expressions: constants, identifiers, operators,
// assignments and accesses, with the language's type rules.
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "absgen.h"
#include "synttree.h"
#include "zvsbind.h"
#include "zvserror.h"
#include "zvssym.h"
#include "zvstring.h"

namespace {

// Lets callers test the kind of a value whose type may be missing without a NULL check of their
// own.
int kindOf(scriptTypeDef *t) { return t ? t->kind : 0; }

scriptTypeDef *intType() { return absBasicType("int"); }

// Leaves res NULL and sets constKind, the pair by which absIsConst knows a constant. The caller
// fills in the value field that belongs to the kind.
absInstrDef *constAccess(scriptFuncDef *func, syntNodeDef *node, int kind, scriptTypeDef *type)
{
  absInstrDef *in = absInstrNew(func, ABS_ID_ACCESS, node);
  if (in) {
    in->constKind = kind;
    in->resType = type;
  }
  return in;
}

// A new string value of the context for text, as an int constant (its
// handle) moved into res (NULL: a MOV without result).
absInstrDef *stringMov(scriptFuncDef *func, syntNodeDef *node, const char *text, int withTemp, scriptContextDef *ctx)
{
  scriptTypeDef *st = absBasicType("string");
  if (!st) {
    absError(node, "type string not found");
    return NULL;
  }
  absInstrDef *in = absInstrNew(func, ABS_MOV, node);
  if (!in)
    return NULL;
  // With a temporary the string is an ordinary variable value. Without one the MOV has no res but
  // a constant, so absIsConst accepts it and users copy the handle straight into their own
  // instruction.
  in->res = withTemp ? absTempNew(func, st) : NULL;
  in->constKind = ABS_CONST_INT;
  in->intValue = ctx ? scriptStringLiteral(ctx, text) : 0;
  in->resType = st;
  in->src1Type = st;
  return in;
}

// Numeric value of a constant as a double (for folding across kinds).
double constNumber(const absInstrDef *c)
{
  // A double holds each 32-bit integer and each float exactly, so nothing is lost before the value
  // is narrowed to the left operand's kind. The default also serves NULL, whose intValue is 0.
  switch (c->constKind) {
    case ABS_CONST_BOOL: return c->boolValue;
    case ABS_CONST_CHAR: return c->charValue;
    case ABS_CONST_FLOAT: return c->floatValue;
    default: return c->intValue;
  }
}

// Integer arithmetic for folding. divZero is set but not cleared here, so the caller must start it
// at 0.
int32_t wrapOp(int op, int32_t a, int32_t b, int *divZero)
{
  // Addition, subtraction, multiplication and left shift go through unsigned values because signed
  // overflow is undefined in C++. INT32_MAX + 1 thus wraps to INT32_MIN.
  uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
  switch (op) {
    case ABS_ADD: return (int32_t)(ua + ub);
    case ABS_SUB: return (int32_t)(ua - ub);
    case ABS_MULT: return (int32_t)(ua * ub);
    case ABS_DIV:
    case ABS_MOD:
      if (b == 0) {
        *divZero = 1;
        return 0;
      }
      // The one quotient that does not fit in 32 bits; dividing would be undefined and traps on
      // common processors. The quotient wraps to INT32_MIN and the remainder is 0.
      if (a == INT32_MIN && b == -1)
        return op == ABS_DIV ? INT32_MIN : 0;
      return op == ABS_DIV ? a / b : a % b;
    case ABS_AND: return a & b;
    case ABS_OR: return a | b;
    case ABS_XOR: return a ^ b;
    // Only the low five bits of the count are used, since shifting by 32 or more is undefined: a
    // count of 33 shifts by 1.
    case ABS_RSHIFT: return a >> (b & 31);
    case ABS_LSHIFT: return (int32_t)(ua << (b & 31));
    default: return 0;
  }
}

// Folds two constants into the left's kind; the right is taken as a number
// of that kind.
absInstrDef *fold(scriptFuncDef *func, syntNodeDef *node, int op, absInstrDef *l, absInstrDef *r, scriptTypeDef *lt)
{
  // The result is a fresh constant instruction; the operands' own instructions are left out of the
  // code. With an int on the left, 5 + 2.9 takes the right side as 2 and gives 7.
  absInstrDef *in = constAccess(func, node, l->constKind, lt);
  if (!in)
    return NULL;
  int divZero = 0;
  double rv = constNumber(r);
  switch (l->constKind) {
    case ABS_CONST_FLOAT:
      switch (op) {
        case ABS_ADD: in->floatValue = l->floatValue + (float)rv; break;
        case ABS_SUB: in->floatValue = l->floatValue - (float)rv; break;
        case ABS_MULT: in->floatValue = l->floatValue * (float)rv; break;
        case ABS_DIV:
          if ((float)rv == 0.0f)
            divZero = 1;
          else
            in->floatValue = l->floatValue / (float)rv;
          break;
        // Modulo and shifts on a float end here with the value 0; absGenBinary has already
        // reported them through operationChecks.
        default: break;
      }
      break;
    case ABS_CONST_CHAR:
      // The result is cut back to a signed char: 100 + 100 is 200 in wrapOp and becomes -56.
      in->charValue = (signed char)wrapOp(op, l->charValue, (int32_t)rv, &divZero);
      break;
    case ABS_CONST_BOOL:
      in->boolValue = wrapOp(op, l->boolValue, (int32_t)rv, &divZero);
      break;
    default:
      in->intValue = wrapOp(op, l->intValue, r->constKind == ABS_CONST_INT ? r->intValue : (int32_t)rv, &divZero);
      break;
  }
  // The constant is still returned, with the value 0, so that generation goes on and can report
  // further errors.
  if (divZero)
    absError(node, "division by 0");
  return in;
}

// With arithmetic set, char, int and float pass; otherwise char, int and bool do. Enumerations and
// strings pass in neither case.
int arithmeticOk(scriptTypeDef *t, int arithmetic)
{
  int k = kindOf(t);
  return arithmetic ? (k == TYPE_CHAR || k == TYPE_INT || k == TYPE_FLOAT)
                    : (k == TYPE_CHAR || k == TYPE_INT || k == TYPE_BOOL);
}

void operationChecks(syntNodeDef *node, int op, scriptTypeDef *lt)
{
  if (op == ABS_MOD && kindOf(lt) == TYPE_FLOAT)
    absError(node, "modulo Operation  with type : %s", absTypeName(lt));
  if ((op == ABS_RSHIFT || op == ABS_LSHIFT) && (kindOf(lt) == TYPE_FLOAT || kindOf(lt) == TYPE_BOOL))
    absError(node, "shift Operation  with type : %s", absTypeName(lt));
}

// The address instruction of an access list (SET_ADR or MOV_ADR last), or NULL.
absInstrDef *addressInstr(absInstrDef *list)
{
  // Field and array accesses use this to extend an address that is already being computed, instead
  // of adding a second address instruction for each step of a chain such as s.pos.y.
  absInstrDef *last = absListLast(list);
  return last && (last->op == ABS_SET_ADR || last->op == ABS_MOV_ADR) ? last : NULL;
}

// A new address instruction for base variable v: SET_ADR, or MOV_ADR when v
// holds an address already (a by-reference parameter).
absInstrDef *addressOf(scriptFuncDef *func, syntNodeDef *node, scriptVarDef *v, scriptTypeDef *type)
{
  // type is the type of what lies at the address, not of v. The result temporary is marked byRef,
  // so its users go through the address it holds. v must not be NULL.
  absInstrDef *in = absInstrNew(func, v->byRef ? ABS_MOV_ADR : ABS_SET_ADR, node);
  if (!in)
    return NULL;
  scriptVarDef *t = absTempNew(func, type);
  if (t)
    t->byRef = 1;
  in->res = t;
  in->resType = type;
  in->src1 = v;
  in->src1Type = v->type;
  in->constKind = ABS_CONST_INT;
  in->intValue = 0;
  return in;
}

// The temporary must change type together with the instruction, because absAccessOf takes a
// value's type from the variable while the absList helpers take it from the instruction.
void retypeAddress(absInstrDef *a, scriptTypeDef *type)
{
  a->resType = type;
  if (a->res)
    a->res->type = type;
}

// Declared ahead because absGenAccess calls both accessors and they call it back for their base,
// which may itself be a field or an element.
absInstrDef *genFieldAccess(scriptFuncDef *func, syntNodeDef *node, int mode, syntNodeDef *valueNode,
                            scriptContextDef *ctx);
absInstrDef *genArrayAccess(scriptFuncDef *func, syntNodeDef *node, int mode, scriptContextDef *ctx);

}  // namespace

// ---- shared helpers ----

static void report(int isError, syntNodeDef *node, const char *fmt, va_list ap)
{
  // Longer messages are cut at 511 characters.
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, ap);
  int line = node ? node->line : 0;
  if (isError)
    compileErrorAdd(buf, line);
  else
    compileWarningAdd(buf, line);
}

// Reporting does not stop generation; each caller decides whether to return NULL or to carry on
// with a substitute such as int.
void absError(syntNodeDef *node, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  report(1, node, fmt, ap);
  va_end(ap);
}

void absWarning(syntNodeDef *node, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  report(0, node, fmt, ap);
  va_end(ap);
}

const char *absTypeName(scriptTypeDef *t) { return t && t->name ? t->name : "(null)"; }

// Both conditions count: an address instruction carries an int constant too, but it has a res and
// so is no constant.
int absIsConst(absInstrDef *list)
{
  absInstrDef *last = absListLast(list);
  return last && !last->res && last->constKind != ABS_CONST_NONE;
}

// Copies the value but none of the types, which the caller sets for the operand's new place.
void absCopyConst(absInstrDef *to, const absInstrDef *from)
{
  to->constKind = from->constKind;
  to->boolValue = from->boolValue;
  to->charValue = from->charValue;
  to->intValue = from->intValue;
  to->floatValue = from->floatValue;
  // A function constant is also a reference to the entry, so the copy is entered among the entry's
  // referrers as well.
  if (from->constKind == ABS_CONST_FUNC) {
    to->target = from->target;
    absAddReferrer(from->target, to);
  }
}

// Only widens: char or int to float, and char to int. A char 65 becomes 65.0 for a float. Other
// pairs are left as they are, and callers compare constKind or the types to notice that.
void absConvertConst(absInstrDef *in, scriptTypeDef *t)
{
  if (!in || !t)
    return;
  if (t->kind == TYPE_FLOAT && (in->constKind == ABS_CONST_INT || in->constKind == ABS_CONST_CHAR)) {
    in->floatValue = (float)(in->constKind == ABS_CONST_INT ? in->intValue : in->charValue);
    in->constKind = ABS_CONST_FLOAT;
  } else if (t->kind == TYPE_INT && in->constKind == ABS_CONST_CHAR) {
    in->intValue = in->charValue;
    in->constKind = ABS_CONST_INT;
  }
}

// Names v as the value of a subexpression without producing code, so a plain variable looks to its
// users like any computed result.
absInstrDef *absAccessOf(scriptFuncDef *func, scriptVarDef *v, syntNodeDef *node)
{
  absInstrDef *in = absInstrNew(func, ABS_ID_ACCESS, node);
  if (in) {
    in->res = v;
    in->resType = v ? v->type : NULL;
  }
  return in;
}

// ---- constants and identifiers ----

absInstrDef *absGenConstant(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *in = NULL;
  switch (node->kind) {
    case SYNT_BOOL_CONST:
      if ((in = constAccess(func, node, ABS_CONST_BOOL, absBasicType("bool"))))
        in->boolValue = node->intValue;
      break;
    case SYNT_CHAR_CONST:
      if ((in = constAccess(func, node, ABS_CONST_CHAR, absBasicType("char"))))
        in->charValue = (signed char)node->charValue;
      break;
    case SYNT_INT_CONST:
      if ((in = constAccess(func, node, ABS_CONST_INT, intType())))
        in->intValue = node->intValue;
      break;
    case SYNT_FLOAT_CONST:
      if ((in = constAccess(func, node, ABS_CONST_FLOAT, absBasicType("float"))))
        in->floatValue = node->floatValue;
      break;
    case SYNT_NULL_CONST:
      // NULL has its own constant kind although its type is int, so that absGenAssign can tell it
      // from a plain 0 and accept it for host objects only.
      if ((in = constAccess(func, node, ABS_CONST_NULL, intType())))
        in->intValue = 0;
      break;
    // Unlike the other constants a string literal yields a MOV into a temporary, so absIsConst
    // does not see it as a constant.
    case SYNT_STRING_CONST: return stringMov(func, node, node->text ? node->text : "", 1, ctx);
    default: break;
  }
  return in;
}

// A variable of the function, then a global.
static scriptVarDef *findVariable(scriptFuncDef *func, const char *name)
{
  scriptVarDef *v = localVarFind(func, name, 0);
  return v ? v : globalVarFind(name, 0);
}

// The set check of locals: the first read before any write reports, and
// marks the variable so the error comes once.
static void checkSet(syntNodeDef *node, scriptVarDef *v, int mode)
{
  // Only a pure write is exempt: x++ on an unset local is reported too. Arrays are exempt as a
  // whole. isSet follows the order in which code is generated, not the order in which it runs, so
  // an assignment inside a branch counts for everything generated after it.
  if (v->kind == VAR_LOCAL && !v->isSet && mode != ABS_WRITE && kindOf(v->type) != TYPE_ARRAY)
    absError(node, "variable %s is used before being setted", v->name);
  v->isSet = 1;
}

// Names are tried as variables, then as enumeration members, then as named constants; the first
// match wins, so a variable hides a member of the same name.
absInstrDef *absGenIdentifier(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  const char *name = node->text;
  scriptVarDef *v = findVariable(func, name);
  if (v) {
    checkSet(node, v, ABS_READ);
    return absAccessOf(func, v, node);
  }
  for (int i = 0; i < scriptTypeCount(); i++) {
    scriptTypeDef *t = scriptTypeNth(i);
    if (t->kind != TYPE_ENUM)
      continue;
    for (int k = 0; k < t->valueCount; k++)
      if (strcmp(t->valueNames[k], name) == 0) {
        absInstrDef *in = constAccess(func, node, ABS_CONST_INT, t);
        // The member's value is its position, counted from 0, and its type is the enumeration
        // rather than int.
        if (in)
          in->intValue = k;
        return in;
      }
  }
  namedConstDef *c = namedConstFind(name);
  if (c) {
    absInstrDef *in = NULL;
    switch (c->kind) {
      case NAMED_CHAR:
        if ((in = constAccess(func, node, ABS_CONST_CHAR, absBasicType("char"))))
          in->charValue = c->charValue;
        return in;
      case NAMED_INT:
        if ((in = constAccess(func, node, ABS_CONST_INT, intType())))
          in->intValue = c->intValue;
        return in;
      case NAMED_FLOAT:
        if ((in = constAccess(func, node, ABS_CONST_FLOAT, absBasicType("float"))))
          in->floatValue = c->floatValue;
        return in;
      // A string constant gets no temporary here and therefore acts as a constant, unlike a
      // literal written in place.
      default: return stringMov(func, node, c->stringValue ? c->stringValue : "", 0, ctx);
    }
  }
  absError(node, "unknown identifier : %s", name);
  return NULL;
}

// ---- unary operators ----

// The value's type; without one, an error and int.
static scriptTypeDef *typeOrInt(syntNodeDef *node, absInstrDef *code)
{
  scriptTypeDef *t = absListResultType(code);
  if (!t) {
    absError(node, "Compilator error : unknow type");
    t = intType();
  }
  return t;
}

// op of the operand's value into a new temporary of type t, after code.
static absInstrDef *unaryInto(scriptFuncDef *func, syntNodeDef *node, int op, absInstrDef *code, scriptTypeDef *t)
{
  absInstrDef *in = absInstrNew(func, op, node);
  // Without memory for the operation the operand's code is returned alone.
  if (!in)
    return code;
  in->res = absTempNew(func, t);
  in->resType = in->src1Type = t;
  // The operand's variable is fetched before the operation is appended; afterwards the list's last
  // instruction would be the operation itself. A constant operand has no variable, so its value is
  // copied into the instruction.
  in->src1 = absListResultVar(code);
  if (!in->src1)
    absCopyConst(in, absListLast(code));
  return absListAppend(code, in);
}

absInstrDef *absGenNeg(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  syntNodeDef *operand = node->childCount ? node->children[0] : NULL;
  // A negated literal stays a constant, so -5 can still be folded, or used as an index without
  // code.
  if (operand && (operand->kind == SYNT_INT_CONST || operand->kind == SYNT_FLOAT_CONST)) {
    absInstrDef *in = absGenConstant(func, operand, ctx);
    if (in) {
      // Both fields are negated because the literal may be of either kind; the one its constKind
      // does not name is not read as its value. The unsigned subtraction keeps INT32_MIN defined,
      // as it wraps to itself.
      in->intValue = (int32_t)(0u - (uint32_t)in->intValue);
      in->floatValue = -in->floatValue;
    }
    return in;
  }
  absInstrDef *code = absGenNode(func, operand, NULL, NULL, ctx);
  if (!code) {
    absError(node, "wrong lvalue for unary op -");
    return NULL;
  }
  scriptTypeDef *t = absListResultType(code);
  int k = kindOf(t);
  // A wrong type is reported, but the instruction is still generated so that the enclosing
  // expression has a value to work with.
  if (k != TYPE_CHAR && k != TYPE_INT && k != TYPE_FLOAT)
    absError(node, "Arithmetic Operation  with type : %s", absTypeName(t));
  return unaryInto(func, node, ABS_NEG, code, t);
}

absInstrDef *absGenComplement(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *code = absGenNode(func, node->childCount ? node->children[0] : NULL, NULL, NULL, ctx);
  if (!code)
    return NULL;
  scriptTypeDef *t = typeOrInt(node, code);
  int k = kindOf(t);
  if (k != TYPE_CHAR && k != TYPE_INT && k != TYPE_BOOL)
    absError(node, "'~' on type %s", absTypeName(t));
  return unaryInto(func, node, ABS_NOT, code, t);
}

// The step works on the variable in place and is the last instruction, so the value of the
// expression is the variable after the step. For a field or an element the variable is the
// temporary that holds its address.
absInstrDef *absGenIncDec(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  int inc = node->kind == SYNT_INC;
  absInstrDef *code =
      absGenAccess(func, node->childCount ? node->children[0] : NULL, ABS_READ_WRITE, NULL, ctx);
  scriptVarDef *v = absListResultVar(code);
  if (!code || !v) {
    absError(node, inc ? "wrong lvalue for op ++" : "wrong lvalue for op --");
    return NULL;
  }
  scriptTypeDef *t = typeOrInt(node, code);
  int k = kindOf(t);
  if (k != TYPE_CHAR && k != TYPE_INT && k != TYPE_FLOAT && k != TYPE_ENUM)
    absError(node, inc ? "'++' on type %s" : "'--' on type %s", absTypeName(t));
  absInstrDef *in;
  if (k == TYPE_FLOAT) {
    // a float steps by 1.0
    in = absInstrNew(func, inc ? ABS_ADD : ABS_SUB, node);
    if (!in)
      return code;
    in->res = in->src1 = v;
    in->resType = in->src1Type = in->src2Type = t;
    in->constKind = ABS_CONST_FLOAT;
    in->floatValue = 1.0f;
    return absListAppend(code, in);
  }
  if (k == TYPE_ENUM) {
    // enumerations wrap: the last member steps to the first and back
    in = absInstrNew(func, inc ? ABS_INC : ABS_ADD, node);
    absInstrDef *mod = absInstrNew(func, ABS_MOD, node);
    if (!in || !mod)
      return code;
    in->res = v;
    in->resType = t;
    if (!inc) {
      in->src1 = v;
      in->src1Type = in->src2Type = t;
      in->constKind = ABS_CONST_INT;
      // Stepping back adds count - 1 instead of subtracting 1, because -1 % 3 is -1 and not 2.
      // With three members 0 becomes (0 + 2) % 3 = 2, and 2 becomes 4 % 3 = 1.
      in->intValue = t->valueCount - 1;
    }
    mod->res = mod->src1 = v;
    mod->resType = mod->src1Type = mod->src2Type = t;
    mod->constKind = ABS_CONST_INT;
    // The divisor is at least 1, so an enumeration without members does not lead to a modulo by 0.
    mod->intValue = t->valueCount > 0 ? t->valueCount : 1;
    // The modulo must follow the step: with three members, stepping on from 2 gives 3, which it
    // brings back to 0.
    return absListAppend(absListAppend(code, in), mod);
  }
  in = absInstrNew(func, inc ? ABS_INC : ABS_DEC, node);
  if (!in)
    return code;
  in->res = v;
  in->resType = t;
  return absListAppend(code, in);
}

// ---- binary operators ----

absInstrDef *absGenBinary(int op, int arithmetic, scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  absInstrDef *left = absGenNode(func, node->children[0], NULL, NULL, ctx);
  absInstrDef *right = absGenNode(func, node->children[1], NULL, NULL, ctx);
  if (!left || !right) {
    absError(node, "Compilator error : empty node");
    return NULL;
  }
  // The last instructions are taken before the lists are joined; after that the end of right would
  // be the end of left. The two absIsConst tests below must precede the join for the same reason.
  absInstrDef *l = absListLast(left), *r = absListLast(right);
  scriptTypeDef *lt = l->resType;
  if (!lt) {
    absWarning(node, "Compilator error : undifined type. Func : %s, instr: %s", func->name, absOpNames[l->op]);
    lt = intType();
  }
  if (!arithmeticOk(lt, arithmetic))
    absError(node, arithmetic ? "Arithmetic Operation  with type : %s" : "Logical Operation  with type : %s",
             absTypeName(lt));
  scriptTypeDef *rt = r->resType;
  if (!rt) {
    absWarning(node, "Compilator error : undifined type");
    rt = intType();
  }
  int lConst = absIsConst(left), rConst = absIsConst(right);
  // A constant on the right is converted to the left's type, so it may differ, while a constant on
  // the left may not. With a float f, f + 2 passes and 2 + f is reported. Types are compared by
  // pointer.
  if (!rConst && rt != lt) {
    absError(node,
             arithmetic ? "Arithmetic with two different types : %s and %s"
                        : "Logical Operation with two different types : %s and %s",
             absTypeName(lt), absTypeName(rt));
    if (!arithmeticOk(rt, arithmetic))
      absError(node, arithmetic ? "Arithmetic Operation  with type : %s" : "Logical Operation  with type : %s",
               absTypeName(rt));
  }
  operationChecks(node, op, lt);
  // Two constants need no code; the folded instruction replaces both lists.
  if (lConst && rConst)
    return fold(func, node, op, l, r, lt);
  absInstrDef *in = absInstrNew(func, op, node);
  if (!in)
    return NULL;
  // The right operand's code runs before the left's, although the left was generated first.
  absInstrDef *code = absListAppend(right, left);
  in->res = absTempNew(func, lt);
  in->resType = in->src1Type = lt;
  if (lConst) {
    // For operations that may swap their operands, 2 * x becomes x * 2, which fits the instruction
    // form with the constant in the place of src2 and saves a MOV.
    if (op == ABS_ADD || op == ABS_MULT || op == ABS_AND || op == ABS_OR || op == ABS_XOR) {
      in->src1 = r->res;  // the constant moves to the right
      in->src1Type = rt;
      absCopyConst(in, l);
      absConvertConst(in, lt);
      in->src2Type = lt;
      return absListAppend(code, in);
    }
    // The other operations need the constant in a variable first. With a variable count of 3, 10 -
    // x takes $3 for the result and gives MOV $4 := 10, then SUB $3 := $4 - x.
    absInstrDef *mov = absInstrNew(func, ABS_MOV, node);
    if (!mov)
      return NULL;
    mov->res = absTempNew(func, lt);
    mov->resType = mov->src1Type = lt;
    absCopyConst(mov, l);
    code = absListAppend(code, mov);
    in->src1 = mov->res;
  } else {
    in->src1 = l->res;
  }
  if (rConst) {
    absCopyConst(in, r);
    absConvertConst(in, lt);
    in->src2Type = lt;
  } else {
    in->src2 = r->res;
    in->src2Type = rt;
  }
  return absListAppend(code, in);
}

absInstrDef *absGenCompound(int op, int arithmetic, scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  // The right side is generated first, as a read, so an unset local on that side is reported
  // before the access to the target marks it as set.
  absInstrDef *right = absGenNode(func, node->children[1], NULL, NULL, ctx);
  absInstrDef *left = absGenAccess(func, node->children[0], ABS_READ_WRITE, NULL, ctx);
  scriptVarDef *lv = absListResultVar(left);
  if (!left || !lv || !right) {
    absError(node, "Compilator error : empty node");
    return NULL;
  }
  scriptTypeDef *lt = absListResultType(left);
  if (!lt) {
    absWarning(node, "Compilator error : undifined type");
    lt = intType();
  }
  if (!arithmeticOk(lt, arithmetic))
    absError(node, arithmetic ? "Arithmetic Operation  with type : %s" : "Logical Operation  with type : %s",
             absTypeName(lt));
  absInstrDef *r = absListLast(right);
  scriptTypeDef *rt = r->resType;
  if (!rt) {
    absWarning(node, "Compilator error : undifined type. Func : %s, instr: %s", func->name, absOpNames[r->op]);
    rt = intType();
  }
  // A constant on the right gets no exemption here, unlike in absGenBinary.
  if (rt != lt)
    absError(node, "Operation with two different types : %s and %s", absTypeName(lt), absTypeName(rt));
  operationChecks(node, op, lt);
  absInstrDef *in = absInstrNew(func, op, node);
  if (!in)
    return NULL;
  // The target is both result and left operand. Its access, including any index computation, is
  // generated once, so side effects in an index happen once.
  in->res = in->src1 = lv;
  in->resType = in->src1Type = lt;
  if (absIsConst(right)) {
    absCopyConst(in, r);
    absConvertConst(in, lt);
    in->src2Type = lt;
  } else {
    in->src2 = r->res;
    in->src2Type = rt;
  }
  return absListAppend(absListAppend(right, left), in);
}

// ---- assignment ----

namespace {

// The property setter form: a field of a host object.
int isHostField(scriptFuncDef *func, syntNodeDef *target)
{
  // Holds only for a field directly on a named variable of a host type.
  if (!target || target->kind != SYNT_FIELD_ACCESS || target->childCount < 1 || !target->children[0])
    return 0;
  syntNodeDef *base = target->children[0];
  if (base->kind != SYNT_IDENTIFIER)
    return 0;
  scriptVarDef *v = findVariable(func, base->text);
  return v && kindOf(v->type) == TYPE_EXTERN;
}

}  // namespace

absInstrDef *absGenAssign(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx)
{
  syntNodeDef *target = node->children[0], *value = node->children[1];
  // A host field has no variable to move into; the value node is passed down so that
  // genFieldAccess can push it as an argument of the setter.
  if (isHostField(func, target))
    return absGenAccess(func, target, ABS_WRITE, value, ctx);
  // The value comes before the target because the write access marks the variable as set. In the
  // other order x = x + 1 on an unset local would pass unreported.
  absInstrDef *right = absGenNode(func, value, NULL, NULL, ctx);
  absInstrDef *left = absGenAccess(func, target, ABS_WRITE, NULL, ctx);
  if (!right) {
    absError(node, "Compilator error : empty node");
    return NULL;
  }
  scriptVarDef *lv = absListResultVar(left);
  if (!left || !lv) {
    absError(node, "unknown lvalue");
    return NULL;
  }
  scriptTypeDef *lt = absListResultType(left);
  if (!lt) {
    absError(node, "compilator error : unknow type");
    lt = intType();
  }
  absInstrDef *r = absListLast(right);
  absInstrDef *mov = absInstrNew(func, ABS_MOV, node);
  if (!mov)
    return NULL;
  mov->res = lv;
  mov->resType = lt;
  scriptTypeDef *st = r->resType;
  if (absIsConst(right)) {
    absCopyConst(mov, r);
    if (r->constKind == ABS_CONST_NULL) {
      // NULL is a host object's value only
      mov->constKind = ABS_CONST_INT;
      mov->intValue = 0;
      if (kindOf(lt) == TYPE_EXTERN)
        st = lt;
      else
        absError(node, "assign with two different types : %s & %s", absTypeName(lt), absTypeName(st));
    } else {
      // When the conversion changed the constant's kind, the value now has the target's type: f =
      // 2 becomes a MOV of 2.0 typed as float. An int given to an enumeration is not converted and
      // is reported below.
      absConvertConst(mov, lt);
      if (mov->constKind != r->constKind)
        st = lt;
    }
  } else {
    mov->src1 = r->res;
  }
  mov->src1Type = st;
  // NULL is left out because its mismatch has been reported above.
  if (st != lt && !(absIsConst(right) && r->constKind == ABS_CONST_NULL))
    absError(node, "assign with two different types : %s & %s", absTypeName(lt), absTypeName(st));
  return absListAppend(absListAppend(right, left), mov);
}

// ---- accesses ----

absInstrDef *absGenAccess(scriptFuncDef *func, syntNodeDef *node, int mode, syntNodeDef *valueNode,
                          scriptContextDef *ctx)
{
  if (!node) {
    // There is no node to take a line from, hence -1.
    compileErrorAdd("empty lvalue node", -1);
    return NULL;
  }
  switch (node->kind) {
    case SYNT_IDENTIFIER: {
      scriptVarDef *v = findVariable(func, node->text);
      if (!v) {
        absError(node, "lvalue %s is an unknown variable name", node->text);
        return NULL;
      }
      checkSet(node, v, mode);
      return absAccessOf(func, v, node);
    }
    case SYNT_FIELD_ACCESS: return genFieldAccess(func, node, mode, valueNode, ctx);
    case SYNT_ARRAY_ACCESS: return genArrayAccess(func, node, mode, ctx);
    case SYNT_EXP:
      // A node that merely wraps one expression is looked through, so what it wraps can still be a
      // target.
      if (node->childCount == 1)
        return absGenAccess(func, node->children[0], mode, valueNode, ctx);
      break;
    default: break;
  }
  // Only a read can do without a variable. A write or an update of such a value ends in the error
  // below.
  if (mode == ABS_READ) {
    // a call or another value read where a variable might stand
    return absGenNode(func, node, NULL, NULL, ctx);
  }
  absError(node, "lvalue: unknown node (id=%d).", node->kind);
  return NULL;
}

namespace {

absInstrDef *genFieldAccess(scriptFuncDef *func, syntNodeDef *node, int mode, syntNodeDef *valueNode,
                            scriptContextDef *ctx)
{
  syntNodeDef *baseNode = node->children[0];
  syntNodeDef *field = node->childCount > 1 ? node->children[1] : NULL;
  const char *fieldName = field && field->text ? field->text : "";
  // Setting a property reads the object variable and does not replace it, so the object must
  // already have been set. For a structure the mode passes through, and storing a field marks the
  // whole structure as set.
  absInstrDef *base = absGenAccess(func, baseNode, mode == ABS_WRITE && valueNode ? ABS_READ : mode, NULL, ctx);
  if (!base) {
    absError(node, "object or structure %s undefined",
             baseNode && baseNode->text ? baseNode->text : "");
    return NULL;
  }
  absInstrDef *b = absListLast(base);
  scriptTypeDef *bt = b->resType;
  if (kindOf(bt) == TYPE_EXTERN) {
    // A property is reached through separate Get and Set calls and has no address that one
    // instruction could both read and write.
    if (mode == ABS_READ_WRITE) {
      absError(node, "object %s can be read or write but not read and write (+=, ++...)",
               b->res ? b->res->name : fieldName);
      return NULL;
    }
    // the field's name as a property: first letter upper-cased, in the tree too
    if (field && field->text && islower((unsigned char)field->text[0]))
      field->text[0] = (char)toupper((unsigned char)field->text[0]);
    char composed[300];
    // For a field width this asks for "Get" or "Set" with "Width". composed is used for the error
    // text when no such function is found.
    builtinDef *fn = absHostBuiltin(bt, mode == ABS_WRITE ? "Set" : "Get", fieldName, composed, sizeof composed);
    if (!fn) {
      absError(node, "unknown function name : %s", composed);
      return NULL;
    }
    absInstrDef *args = NULL;
    // A getter takes the object alone, a setter the value and the object.
    int count = 1;
    if (mode == ABS_WRITE) {
      absInstrDef *value = absGenNode(func, valueNode, NULL, NULL, ctx);
      if (value) {
        absInstrDef *push = absInstrNew(func, ABS_PUSH, valueNode);
        absInstrDef *v = absListLast(value);
        if (push) {
          push->res = v->res;
          push->resType = v->resType;
          if (!v->res)
            absCopyConst(push, v);
        }
        args = absListAppend(value, push);
      } else {
        absError(node, "Compilator error : empty node");
      }
      count = 2;
    }
    absInstrDef *push = absInstrNew(func, ABS_PUSH, node);
    if (push) {
      push->res = b->res;
      push->resType = bt;
    }
    // The object is pushed last, after the value of a setter.
    args = absListAppend(absListAppend(args, base), push);
    return absSysCall(func, fn, args, count, node);
  }
  if (kindOf(bt) != TYPE_STRUCT) {
    absError(node, "impossible field access on var %s", b->res ? b->res->name : fieldName);
    return NULL;
  }
  // Offsets are in bytes, while address instructions count words of 4 bytes; a negative offset
  // means that there is no such field.
  int offset = structMemberOffset(bt, fieldName);
  scriptTypeDef *ft = structMemberType(bt, fieldName);
  if (offset < 0) {
    absError(node, "unknown field %s in type %s", fieldName, absTypeName(bt));
    return NULL;
  }
  absInstrDef *a = addressInstr(base);
  if (a) {
    // a field of a field: the same address, further on
    a->intValue += offset / 4;
    retypeAddress(a, ft);
    return base;
  }
  if (!b->res)
    return NULL;
  a = addressOf(func, node, b->res, ft);
  if (a)
    a->intValue = offset / 4;
  return absListAppend(base, a);
}

// The base takes the element access's mode: storing into an element of a
// structure's array sets the structure, it does not read it first.
absInstrDef *genArrayAccess(scriptFuncDef *func, syntNodeDef *node, int mode, scriptContextDef *ctx)
{
  absInstrDef *base = absGenAccess(func, node->children[0], mode, NULL, ctx);
  if (!base) {
    absError(node, "impossible array access");
    return NULL;
  }
  absInstrDef *b = absListLast(base);
  scriptTypeDef *at = b->resType;
  const char *baseName = b->res ? b->res->name : "";
  if (kindOf(at) != TYPE_ARRAY) {
    absError(node, "impossible array access on variable %s", baseName);
    return NULL;
  }
  scriptTypeDef *et = at->elemType;
  // An element without a known type counts as one word.
  int elemBytes = et ? et->size : 4;
  absInstrDef *index = absGenNode(func, node->childCount > 1 ? node->children[1] : NULL, NULL, NULL, ctx);
  if (!index) {
    absError(node, "array %s index not specified", baseName);
    return NULL;
  }
  // The base is an address already for s.list[i] or m[i][j]; then that instruction is extended and
  // takes the element's type.
  absInstrDef *a = addressInstr(base);
  if (!a) {
    if (!b->res)
      return NULL;
    a = addressOf(func, node, b->res, et);
    base = absListAppend(base, a);
  } else {
    retypeAddress(a, et);
  }
  if (!a)
    return NULL;
  absInstrDef *ix = absListLast(index);
  if (absIsConst(index)) {
    // With elements of 12 bytes index 2 adds 2 * 12 / 4 = 6 words and no code. The product is
    // formed in 64 bits so that it cannot overflow on the way.
    int64_t words = (int64_t)(ix->constKind == ABS_CONST_CHAR ? ix->charValue : ix->intValue) * elemBytes / 4;
    a->intValue = (int32_t)(a->intValue + words);
    return base;
  }
  // a variable index: scaled to words, added to the address
  scriptTypeDef *it = intType();
  absInstrDef *code = index;
  scriptVarDef *iv = ix->res;
  // Elements of one word need no scaling. For 12 bytes the index is multiplied by 3.
  if (elemBytes > 4) {
    absInstrDef *mul = absInstrNew(func, ABS_MULT, node);
    if (!mul)
      return NULL;
    mul->res = absTempNew(func, it);
    mul->src1 = iv;
    mul->resType = mul->src1Type = mul->src2Type = it;
    mul->constKind = ABS_CONST_INT;
    mul->intValue = elemBytes / 4;
    code = absListAppend(code, mul);
    iv = mul->res;
  }
  // The address has room for one index variable, so an earlier one is added into the new one. For
  // m[i][j] with rows of four ints the first step gives $a := i * 4 and the second $b := j + $a,
  // and src2 becomes $b.
  if (a->intValue != 0 || a->src2) {
    // fold the address's constant (and an earlier index) into this index
    absInstrDef *add = absInstrNew(func, ABS_ADD, node);
    if (!add)
      return NULL;
    add->res = absTempNew(func, it);
    add->src1 = iv;
    add->resType = add->src1Type = add->src2Type = it;
    if (a->src2) {
      add->src2 = a->src2;
    } else {
      // Without an earlier index the constant offset moves into the sum and is cleared on the
      // address, or it would count twice.
      add->constKind = ABS_CONST_INT;
      add->intValue = a->intValue;
      a->intValue = 0;
    }
    code = absListAppend(code, add);
    iv = add->res;
  }
  a->src2 = iv;
  a->src2Type = it;
  // the index code comes before the address computation
  if (!base->next)
    return absListAppend(code, base);
  // The index code lands directly before the address instruction and behind the code of earlier
  // indices, whose results it may read. base holds at least two instructions here, so its head is
  // unchanged and the returned pointer is not needed.
  absListInsertBeforeLast(base, code);
  return base;
}

}  // namespace

absInstrDef *absGenFuncAdr(scriptFuncDef *func, syntNodeDef *node)
{
  syntNodeDef *id = node->childCount == 1 ? node->children[0] : NULL;
  if (!id || id->kind != SYNT_IDENTIFIER) {
    absError(node, "'&' operator without a function name");
    return NULL;
  }
  // The function must have been entered by absFunctionEntry before this runs; a name not yet
  // registered is reported as unknown.
  absInstrDef *entry = absEntryFind(id->text);
  if (!entry) {
    absError(node, "unknown function name : %s", id->text);
    return NULL;
  }
  absInstrDef *in = absInstrNew(func, ABS_ID_ACCESS, node);
  if (!in)
    return NULL;
  in->constKind = ABS_CONST_FUNC;
  in->target = entry;
  // The entry's referrers must list this use, as they do for the copies absCopyConst makes.
  absAddReferrer(entry, in);
  return in;
}
