// The expression evaluator: one line of arithmetic and logic in double
// precision, for the calculator (no variables) and the equation surfaces
// (the variables x and y).
//
// One left-to-right pass: operands go to a pending-operand register,
// operators to one stack whose entries also keep the operand that preceded
// them, and an operator is applied as soon as precedence allows.
//
//   precedence  operators                                   kind
//   8           unary -, !, sqrt sin cos tan asin acos      prefix (right to left)
//               atan log ln ceil floor round abs
//   7           ^                                           binary (left to right)
//   6           * / %
//   5           + -
//   4           == != < > <= >=
//   3           & |
//   2           end of text                                 internal
//   1           ( )                                         grouping
//
// Numbers are decimal (digits and '.', no exponent) or "0x" hexadecimal;
// names are runs of letters and '_', case-insensitive: the constants pi and
// e, the functions above, rand (0 .. 1) and otherwise the variables.
// Trigonometry is in degrees.  Domain errors give 0, never an error: x / 0,
// x % r with r < 1, sqrt of a negative, log and ln of r <= 0, asin and acos
// outside -1 .. 1.
//
// The state is static: the evaluator is not re-entrant, and a variable
// callback must not evaluate another expression.
#pragma once

// The operators as exprPushOperator takes them.
enum {
  EXPR_NEG = 'm',     // unary minus
  EXPR_NOT = '!',
  EXPR_SQRT = 'a',
  EXPR_SIN = 'b',
  EXPR_COS = 'c',
  EXPR_TAN = 'd',
  EXPR_ASIN = 'e',
  EXPR_ACOS = 'f',
  EXPR_ATAN = 'g',
  EXPR_LOG = 'h',     // base 10
  EXPR_LN = 'i',
  EXPR_CEIL = 'j',
  EXPR_FLOOR = 'k',
  EXPR_ROUND = 'l',   // halves away from zero, through a 32-bit integer
  EXPR_ABS = 'n',
  EXPR_POW = '^',
  EXPR_MUL = '*',
  EXPR_DIV = '/',
  EXPR_MOD = '%',
  EXPR_ADD = '+',
  EXPR_SUB = '-',     // taken as EXPR_NEG when no operand is pending
  EXPR_EQ = '=',
  EXPR_NE = '#',
  EXPR_LT = '<',
  EXPR_GT = '>',
  EXPR_LE = 'o',
  EXPR_GE = 'p',
  EXPR_AND = '&',
  EXPR_OR = '|',
  EXPR_END = '$',
  EXPR_OPEN = '(',
  EXPR_CLOSE = ')',
};

// Limits: stacked operators, and characters of one number or name.  Going
// beyond either is an error.
enum { EXPR_STACK_MAX = 256, EXPR_TOKEN_MAX = 255 };

// The value of text.  *error (when error is not NULL) becomes 0 on success;
// on failure 1, and the result is 0.0.  variable (may be NULL) gets the
// lower-cased name of every name that is no constant or function and gives
// its value; without it such a name is an error.  Errors: two operands in a
// row, a binary operator without left operand, a single '=', an empty or
// unknown name, ')' without '(', '(' left open, no operand at the end (empty
// text, trailing operator), a too long token, too many stacked operators.
double exprEvaluate(const char *text, int *error, double (*variable)(const char *name));

// The steps of the evaluation, on the static state exprEvaluate resets.
// Makes value the pending operand; an error when one is already pending.
void exprPushOperand(double value);
// Applies the stacked operators precedence allows, then stacks op (a ')'
// instead pops down to its '(').
void exprPushOperator(char op);
// The precedence of op (table above); -1 for anything else.
int exprPrecedence(char op);
// 1 for the prefix operators, else 0.
int exprIsPrefix(char op);
// 1 when the stacked operator is applied (or, for '(', ends) before an
// operator of precedence prec is stacked: it binds tighter, or as tight and
// is no prefix operator (binary operators group left to right, prefix ones
// right to left).  The one rule of both the evaluation and the compiler.
int exprStackedGoesFirst(char stacked, int prec);

// ---- Read once, evaluated many times ----
// The text compiled once to a flat postfix program (numbers converted, names
// given slots, precedence resolved), so that exprRun gives exactly what
// exprEvaluate gives on the text (the same value bits, the same error, the
// same variable calls and random numbers in the same order) without reading
// the text again.
struct exprProgramDef;
// NULL when memory runs out; a NULL text gives a program that fails.
exprProgramDef *exprCompile(const char *text);
double exprRun(const exprProgramDef *program, int *error, double (*variable)(const char *name));
// The variables' slots: numbered from 0 in the order the names first appear,
// each lower-cased name once.  exprVariableName gives NULL outside 0 .. count - 1.
int exprVariableCount(const exprProgramDef *program);
const char *exprVariableName(const exprProgramDef *program, int slot);
// As exprRun with each variable's value read from slots[its slot] (slots
// holds exprVariableCount values; it may be NULL when there are none).
double exprRunSlots(const exprProgramDef *program, const double *slots, int *error);
// NULL is ignored.
void exprProgramFree(exprProgramDef *program);
