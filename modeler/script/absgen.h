// Abstract code generation: syntax tree nodes to abstract code (abscode.h),
// with the language's type rules.  Problems go to the compiler's message
// list with the node's line; generation always goes on, and a node that
// cannot be generated yields NULL, which callers skip.
//
// The result of an expression is its list: the last instruction names the
// value by its res variable or, when res is NULL, by its constant, with the
// value's type in resType.  Operands are evaluated right to left.
#pragma once

#include "abscode.h"

struct builtinDef;
struct scriptContextDef;

// Access modes of absGenAccess.
enum { ABS_WRITE = 0, ABS_READ = 1, ABS_READ_WRITE = -1 };

// Any node; the targets are NULL except for conditions.  NULL for NULL.
absInstrDef *absGenNode(scriptFuncDef *func, syntNodeDef *node, absInstrDef *trueTarget, absInstrDef *falseTarget,
                        scriptContextDef *ctx);
// absGenNode without branch targets: one function's code from its FUNCTION
// node.
absInstrDef *absGen(scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);

// + - * / % (arithmetic 1) and & | ^ >> << (arithmetic 0).
absInstrDef *absGenBinary(int op, int arithmetic, scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
// += -= *= /= %= (arithmetic) and &= ^= |= <<= >>=.
absInstrDef *absGenCompound(int op, int arithmetic, scriptFuncDef *func, syntNodeDef *node, scriptContextDef *ctx);
// Variable, field and array accesses; valueNode is the right-hand side of
// an assignment to a host property.
absInstrDef *absGenAccess(scriptFuncDef *func, syntNodeDef *node, int mode, syntNodeDef *valueNode,
                          scriptContextDef *ctx);
// Comparisons as conditions: IS_E, IS_NE, IS_G, IS_GE, IS_L, IS_LE.
absInstrDef *absGenCompare(int op, scriptFuncDef *func, syntNodeDef *node, absInstrDef *trueTarget,
                           absInstrDef *falseTarget, scriptContextDef *ctx);
// Completes a condition that produced no comparison (IS_E with true, JT, JMP).
absInstrDef *absEnsureBranch(scriptFuncDef *func, syntNodeDef *node, absInstrDef *code, absInstrDef *trueTarget,
                             absInstrDef *falseTarget, scriptContextDef *ctx);
// The arguments of a call, each followed by its push, the last argument's
// code first.  *count receives the number of arguments.
absInstrDef *absGenArgs(scriptFuncDef *func, syntNodeDef *argsNode, int *count, scriptFuncDef *callee,
                        scriptContextDef *ctx);
// "%s call : parameter %d has wrong type <passed>. should be <expected>".
void absArgSignatureError(scriptFuncDef *callee, scriptFuncDef *passed, scriptTypeDef *expected, int index, int line);

// ---- shared by the generator's modules ----

void absError(syntNodeDef *node, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void absWarning(syntNodeDef *node, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
const char *absTypeName(scriptTypeDef *t);
// 1 when the list's value is a constant (no res, a constant kind).
int absIsConst(absInstrDef *list);
// Copies the constant operand (kind and slots) of from into to.
void absCopyConst(absInstrDef *to, const absInstrDef *from);
// Converts the constant of in to type t: int and char to float for a float
// t, char to int for an int t.
void absConvertConst(absInstrDef *in, scriptTypeDef *t);
// ID_ACCESS of a variable.
absInstrDef *absAccessOf(scriptFuncDef *func, scriptVarDef *v, syntNodeDef *node);
// A jump of op (JMP, JT, JF) to target, entered among its referrers.
absInstrDef *absJump(scriptFuncDef *func, int op, absInstrDef *target, syntNodeDef *node);
absInstrDef *absLabel(scriptFuncDef *func, syntNodeDef *node);
// The builtin named type + name (first letter of name upper-cased), for
// the type and then each parent; NULL when none.
builtinDef *absHostBuiltin(scriptTypeDef *type, const char *prefix, const char *name, char *composed, int size);
// SYS_CALL of the builtin after args (already generated and pushed; count
// of them), with the count check.
absInstrDef *absSysCall(scriptFuncDef *func, builtinDef *b, absInstrDef *args, int count, syntNodeDef *node);
// Tests: the state of the function being generated is forgotten.
void absGenReset();
