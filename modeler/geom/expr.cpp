// The expression evaluator.
#include "expr.h"

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tables.h"
#include "zvmem.h"

namespace {

struct stackEntryDef {
  char op;
  double value;  // the operand pending when op was stacked
};

struct evalStateDef {
  int pending;  // an operand is pending
  double value;
  int error;
  int depth;
  stackEntryDef stack[EXPR_STACK_MAX];
};

evalStateDef state;

const double PI = 3.141592653589793;

struct nameDef {
  const char *name;
  char op;
};
const nameDef functions[] = {
    {"sqrt", EXPR_SQRT}, {"sin", EXPR_SIN},     {"cos", EXPR_COS},     {"tan", EXPR_TAN},  {"asin", EXPR_ASIN},
    {"acos", EXPR_ACOS}, {"atan", EXPR_ATAN},   {"log", EXPR_LOG},     {"ln", EXPR_LN},    {"ceil", EXPR_CEIL},
    {"floor", EXPR_FLOOR}, {"round", EXPR_ROUND}, {"abs", EXPR_ABS},
};

// A value as a truth: its integer part is not zero.
int isTrue(double v) { return trunc(v) != 0.0; }

// Halves away from zero, kept within a 32-bit integer.
double roundHalfAway(double r)
{
  double t = trunc(r >= 0.0 ? r + 0.5 : r - 0.5);
  if (t != t)
    return 0.0;
  if (t > (double)INT32_MAX)
    return (double)INT32_MAX;
  if (t < (double)INT32_MIN)
    return (double)INT32_MIN;
  return t;
}

// The result of op on the stored value l and the pending value r.
double apply(char op, double l, double r)
{
  switch (op) {
  case EXPR_ADD: return l + r;
  case EXPR_SUB: return l - r;
  case EXPR_MUL: return l * r;
  case EXPR_DIV: return r == 0.0 ? 0.0 : l / r;
  case EXPR_MOD: return r >= 1.0 ? fmod(l, r) : 0.0;
  case EXPR_POW: return pow(l, r);
  case EXPR_EQ: return l == r;
  case EXPR_NE: return l != r;
  case EXPR_LT: return l < r;
  case EXPR_GT: return l > r;
  case EXPR_LE: return l <= r;
  case EXPR_GE: return l >= r;
  case EXPR_AND: return isTrue(l) && isTrue(r);
  case EXPR_OR: return isTrue(l) || isTrue(r);
  case EXPR_NEG: return -r;
  case EXPR_NOT: return !isTrue(r);
  case EXPR_SQRT: return r < 0.0 ? 0.0 : sqrt(r);
  case EXPR_SIN: return sin(r * PI / 180.0);
  case EXPR_COS: return cos(r * PI / 180.0);
  case EXPR_TAN: return tan(r * PI / 180.0);
  case EXPR_ASIN: return r < -1.0 || r > 1.0 ? 0.0 : asin(r) * 180.0 / PI;
  case EXPR_ACOS: return r < -1.0 || r > 1.0 ? 0.0 : acos(r) * 180.0 / PI;
  case EXPR_ATAN: return atan(r) * 180.0 / PI;
  case EXPR_LOG: return r <= 0.0 ? 0.0 : log10(r);
  case EXPR_LN: return r <= 0.0 ? 0.0 : log(r);
  case EXPR_CEIL: return ceil(r);
  case EXPR_FLOOR: return floor(r);
  case EXPR_ROUND: return roundHalfAway(r);
  case EXPR_ABS: return fabs(r);
  default: return 0.0;
  }
}

// Pops the top entry and replaces the pending value by its result.
void applyTop()
{
  stackEntryDef t = state.stack[--state.depth];
  state.value = apply(t.op, t.value, state.value);
}

int isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int hexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads the number at *p; *tooLong 1 for one longer than EXPR_TOKEN_MAX.
double readNumber(const char **p, int *tooLong)
{
  const char *s = *p;
  if (s[0] == '0' && s[1] == 'x') {
    s += 2;
    uint32_t v = 0;
    int n = 0;
    for (int d; (d = hexDigit(*s)) >= 0; s++, n++)
      v = v * 16u + (uint32_t)d;
    if (n > EXPR_TOKEN_MAX)
      *tooLong = 1;
    *p = s;
    return (double)(int32_t)v;
  }
  char token[EXPR_TOKEN_MAX + 1];
  int n = 0;
  for (; isdigit((unsigned char)*s) || *s == '.'; s++)
    if (n < EXPR_TOKEN_MAX)
      token[n++] = *s;
    else
      *tooLong = 1;
  token[n] = 0;
  *p = s;
  // The conversion stops at a second '.'.
  return strtod(token, NULL);
}

// Reads the operator at *p; 0 for a lone '=' (an error).
char readOperator(const char **p)
{
  const char *s = *p;
  char c = *s++, op = c;
  switch (c) {
  case '=':
    op = *s == '=' ? (s++, EXPR_EQ) : 0;
    break;
  case '!': op = *s == '=' ? (s++, EXPR_NE) : EXPR_NOT; break;
  case '<': op = *s == '=' ? (s++, EXPR_LE) : EXPR_LT; break;
  case '>': op = *s == '=' ? (s++, EXPR_GE) : EXPR_GT; break;
  default: break;
  }
  *p = s;
  return op;
}

int isOperatorStart(char c) { return c && strchr("+-*/%^&|()=!<>", c) != NULL; }

// What one token of the text stands for.
enum { TOKEN_NUMBER, TOKEN_OPERATOR, TOKEN_RAND, TOKEN_NAME, TOKEN_ERROR };

struct tokenDef {
  int kind;
  char op;                         // TOKEN_OPERATOR
  double value;                    // TOKEN_NUMBER (numbers, pi and e)
  char name[EXPR_TOKEN_MAX + 1];   // TOKEN_NAME, lower-cased
};

// Reads the next token at *p into t; 0 at the end of the text.  A number or
// name too long, a lone '=' or a character that starts no token is
// TOKEN_ERROR.
int scanToken(const char **p, tokenDef *t)
{
  const char *s = *p;
  while (isBlank(*s))
    s++;
  *p = s;
  if (!*s)
    return 0;
  if (isdigit((unsigned char)*s)) {
    int tooLong = 0;
    t->value = readNumber(p, &tooLong);
    t->kind = tooLong ? TOKEN_ERROR : TOKEN_NUMBER;
    return 1;
  }
  if (isOperatorStart(*s)) {
    t->op = readOperator(p);
    t->kind = t->op ? TOKEN_OPERATOR : TOKEN_ERROR;
    return 1;
  }
  int n = 0, tooLong = 0;
  for (; isalpha((unsigned char)*s) || *s == '_'; s++)
    if (n < EXPR_TOKEN_MAX)
      t->name[n++] = (char)tolower((unsigned char)*s);
    else
      tooLong = 1;
  t->name[n] = 0;
  *p = s;
  t->kind = TOKEN_NAME;
  if (n == 0 || tooLong) {
    t->kind = TOKEN_ERROR;
  } else if (strcmp(t->name, "pi") == 0) {
    t->kind = TOKEN_NUMBER;
    t->value = PI;
  } else if (strcmp(t->name, "e") == 0) {
    t->kind = TOKEN_NUMBER;
    t->value = 2.718281828;
  } else if (strcmp(t->name, "rand") == 0) {
    t->kind = TOKEN_RAND;
  } else {
    for (const nameDef &f : functions)
      if (strcmp(t->name, f.name) == 0) {
        t->kind = TOKEN_OPERATOR;
        t->op = f.op;
      }
  }
  return 1;
}

// Pushes what a token stands for; name is a TOKEN_NAME's lower-cased text.
void doToken(int kind, char op, double value, const char *name, double (*variable)(const char *name))
{
  switch (kind) {
  case TOKEN_NUMBER: exprPushOperand(value); break;
  case TOKEN_OPERATOR: exprPushOperator(op); break;
  case TOKEN_RAND: exprPushOperand((double)(randomInt() & 0xFFFF) / 65535.0); break;
  case TOKEN_NAME:
    if (variable)
      exprPushOperand(variable(name));
    else
      state.error = 1;
    break;
  default: state.error = 1; break;
  }
}

void resetState()
{
  state.pending = 0;
  state.value = 0.0;
  state.error = 0;
  state.depth = 0;
}

// Ends the evaluation: the end marker pushed, the result read.
double finish(int *error)
{
  if (!state.error && state.pending)
    exprPushOperator(EXPR_END);
  int ok = !state.error && state.depth == 1 && state.stack[0].op == EXPR_END;
  if (error)
    *error = !ok;
  return ok ? state.stack[0].value : 0.0;
}

}  // namespace

int exprPrecedence(char op)
{
  switch (op) {
  case EXPR_NEG: case EXPR_NOT: case EXPR_SQRT: case EXPR_SIN: case EXPR_COS: case EXPR_TAN: case EXPR_ASIN:
  case EXPR_ACOS: case EXPR_ATAN: case EXPR_LOG: case EXPR_LN: case EXPR_CEIL: case EXPR_FLOOR: case EXPR_ROUND:
  case EXPR_ABS:
    return 8;
  case EXPR_POW: return 7;
  case EXPR_MUL: case EXPR_DIV: case EXPR_MOD: return 6;
  case EXPR_ADD: case EXPR_SUB: return 5;
  case EXPR_EQ: case EXPR_NE: case EXPR_LT: case EXPR_GT: case EXPR_LE: case EXPR_GE: return 4;
  case EXPR_AND: case EXPR_OR: return 3;
  case EXPR_END: return 2;
  case EXPR_OPEN: case EXPR_CLOSE: return 1;
  default: return -1;
  }
}

int exprIsPrefix(char op) { return exprPrecedence(op) == 8; }

int exprStackedGoesFirst(char stacked, int prec)
{
  int tp = exprPrecedence(stacked);
  return tp > prec || (tp == prec && !exprIsPrefix(stacked));
}

void exprPushOperand(double value)
{
  if (state.pending)
    state.error = 1;
  state.pending = 1;
  state.value = value;
}

void exprPushOperator(char op)
{
  int prec = exprPrecedence(op);
  if (prec < 0) {
    state.error = 1;
    return;
  }
  if (op == EXPR_SUB && !state.pending) {
    op = EXPR_NEG;
    prec = 8;
  }
  if (!state.pending && prec >= 3 && prec <= 7) {
    state.error = 1;  // a binary operator without left operand
    return;
  }
  if (op != EXPR_OPEN) {
    while (state.depth > 0) {
      char t = state.stack[state.depth - 1].op;
      if (!exprStackedGoesFirst(t, prec))
        break;
      if (t == EXPR_OPEN) {
        // Only a ')' gets this far: it ends at its '('.
        state.depth--;
        return;
      }
      applyTop();
    }
  }
  if (op == EXPR_CLOSE) {
    state.error = 1;  // no '(' to close
    return;
  }
  if (state.depth >= EXPR_STACK_MAX) {
    state.error = 1;
    return;
  }
  state.stack[state.depth].op = op;
  state.stack[state.depth].value = state.value;
  state.depth++;
  state.pending = 0;
  state.value = 0.0;
}

double exprEvaluate(const char *text, int *error, double (*variable)(const char *name))
{
  resetState();
  const char *p = text ? text : "";
  if (!text)
    state.error = 1;
  tokenDef t;
  while (!state.error && scanToken(&p, &t))
    doToken(t.kind, t.op, t.value, t.name, variable);
  return finish(error);
}

// ---- Read once, evaluated many times -----------------------------------------------
//
// The text is compiled to a flat postfix program over a stack of values.  The
// evaluator's rules above depend only on the sequence of tokens (whether an
// operand is pending, what is stacked), never on the values, so compiling
// runs them once on the tokens and writes down the arithmetic they would do:
// an operand is a load, an operator applied is one step on the top values,
// and an error is a step that fails.  The loads keep the tokens' order, so
// variables and rand are asked for exactly as the evaluation asks.

namespace {

// Step codes.  The operators' own codes are the EXPR_ characters; a step
// whose code is one of them applies that operator to the top value (prefix
// operators) or the top two values (binary operators).
enum {
  STEP_CONST = 1,  // push value
  STEP_VAR,        // push the variable of slot
  STEP_RAND,       // push a random number
  STEP_POP,        // drop the top value (an operand a later token discards)
  STEP_FAIL,       // the text is an error from here on
  STEP_DONE,       // the top value is the result
  // A load and the binary operator right after it in one step: the top value
  // combined with the constant (..C) or the variable of slot (..V).
  STEP_ADD_C, STEP_SUB_C, STEP_MUL_C, STEP_DIV_C,
  STEP_ADD_V, STEP_SUB_V, STEP_MUL_V, STEP_DIV_V,
};

// The fused step of a load and the operator after it; 0 when there is none.
int fusedStep(int load, int op)
{
  int base = load == STEP_CONST ? STEP_ADD_C : load == STEP_VAR ? STEP_ADD_V : 0;
  if (!base)
    return 0;
  switch (op) {
  case EXPR_ADD: return base;
  case EXPR_SUB: return base + 1;
  case EXPR_MUL: return base + 2;
  case EXPR_DIV: return base + 3;
  default: return 0;
  }
}

struct exprStepDef {
  int code;
  int slot;
  double value;
};

// The rules of exprPushOperand / exprPushOperator run on the tokens alone.
// An operator on the stack keeps its left operand on the value stack only
// when that operand can still be used: binary operators and the end marker.
struct compileStateDef {
  std::vector<exprStepDef> steps;
  std::vector<std::string> names;  // slot -> variable name
  int pending;
  int failed;
  int depth;
  char ops[EXPR_STACK_MAX];
  int keepsLeft[EXPR_STACK_MAX];
};

void emit(compileStateDef &c, int code, int slot = 0, double value = 0.0) { c.steps.push_back({code, slot, value}); }

void fail(compileStateDef &c)
{
  if (!c.failed)
    emit(c, STEP_FAIL);
  c.failed = 1;
}

// An operand pushed: the load is made (the evaluation asks for it) before a
// second operand in a row fails.
void compileOperand(compileStateDef &c, int code, int slot, double value)
{
  emit(c, code, slot, value);
  if (c.pending)
    fail(c);
  c.pending = 1;
}

// applyTop on the value stack.  Without a pending operand the evaluation
// computes on a stale value whose result nothing reads: only the left operand
// is dropped.
void compileApplyTop(compileStateDef &c)
{
  c.depth--;
  char op = c.ops[c.depth];
  if (c.keepsLeft[c.depth])
    emit(c, c.pending ? (int)(unsigned char)op : STEP_POP);
  else if (c.pending)
    emit(c, (int)(unsigned char)op);
}

void compileOperator(compileStateDef &c, char op)
{
  int prec = exprPrecedence(op);
  if (prec < 0)
    return fail(c);
  if (op == EXPR_SUB && !c.pending) {
    op = EXPR_NEG;
    prec = 8;
  }
  if (!c.pending && prec >= 3 && prec <= 7)
    return fail(c);
  if (op != EXPR_OPEN) {
    while (c.depth > 0) {
      char t = c.ops[c.depth - 1];
      if (!exprStackedGoesFirst(t, prec))
        break;
      if (t == EXPR_OPEN) {
        c.depth--;
        return;
      }
      compileApplyTop(c);
    }
  }
  if (op == EXPR_CLOSE || c.depth >= EXPR_STACK_MAX)
    return fail(c);
  int keep = c.pending && (prec != 8 && op != EXPR_OPEN);
  if (c.pending && !keep)
    emit(c, STEP_POP);
  c.ops[c.depth] = op;
  c.keepsLeft[c.depth] = keep;
  c.depth++;
  c.pending = 0;
}

int slotOf(compileStateDef &c, const char *name)
{
  for (size_t i = 0; i < c.names.size(); i++)
    if (c.names[i] == name)
      return (int)i;
  c.names.push_back(name);
  return (int)c.names.size() - 1;
}

}  // namespace

struct exprProgramDef {
  int count;
  exprStepDef *steps;  // owned
  int slots;
  char **names;        // owned: slot -> lower-cased name
  int maxDepth;        // values on the stack at most
};

exprProgramDef *exprCompile(const char *text)
{
  compileStateDef c;
  c.pending = c.failed = c.depth = 0;
  const char *p = text ? text : "";
  if (!text)
    fail(c);
  tokenDef t;
  while (!c.failed && scanToken(&p, &t)) {
    switch (t.kind) {
    case TOKEN_NUMBER: compileOperand(c, STEP_CONST, 0, t.value); break;
    case TOKEN_OPERATOR: compileOperator(c, t.op); break;
    case TOKEN_RAND: compileOperand(c, STEP_RAND, 0, 0.0); break;
    case TOKEN_NAME: compileOperand(c, STEP_VAR, slotOf(c, t.name), 0.0); break;
    default: fail(c); break;
    }
  }
  if (!c.failed) {
    if (c.pending)
      compileOperator(c, EXPR_END);
    if (!c.failed && c.depth == 1 && c.ops[0] == EXPR_END)
      emit(c, STEP_DONE);
    else
      fail(c);
  }
  // Loads followed at once by +, -, * or / become one step.
  std::vector<exprStepDef> fused;
  for (size_t i = 0; i < c.steps.size(); i++) {
    int code = i + 1 < c.steps.size() ? fusedStep(c.steps[i].code, c.steps[i + 1].code) : 0;
    fused.push_back(c.steps[i]);
    if (code) {
      fused.back().code = code;
      i++;
    }
  }
  c.steps.swap(fused);
  exprProgramDef *prog = (exprProgramDef *)memCalloc(1, sizeof(exprProgramDef));
  if (!prog)
    return NULL;
  prog->count = (int)c.steps.size();
  prog->steps = (exprStepDef *)memAlloc((int64_t)c.steps.size() * sizeof(exprStepDef));
  prog->slots = (int)c.names.size();
  prog->names = (char **)memCalloc(prog->slots + 1, sizeof(char *));
  if (!prog->steps || !prog->names) {
    exprProgramFree(prog);
    return NULL;
  }
  memcpy(prog->steps, c.steps.data(), c.steps.size() * sizeof(exprStepDef));
  for (int i = 0; i < prog->slots; i++)
    if (!(prog->names[i] = memStrdup(c.names[i].c_str()))) {
      exprProgramFree(prog);
      return NULL;
    }
  // The deepest the value stack gets: every load pushes, POP and the binary
  // operators take one away.
  int depth = 0;
  for (int i = 0; i < prog->count; i++) {
    int code = prog->steps[i].code;
    if (code == STEP_CONST || code == STEP_VAR || code == STEP_RAND)
      depth++;
    else if (code == STEP_POP || (exprPrecedence((char)code) >= 0 && !exprIsPrefix((char)code)))
      depth--;
    if (depth > prog->maxDepth)
      prog->maxDepth = depth;
  }
  return prog;
}

int exprVariableCount(const exprProgramDef *prog) { return prog ? prog->slots : 0; }

const char *exprVariableName(const exprProgramDef *prog, int slot)
{
  return prog && slot >= 0 && slot < prog->slots ? prog->names[slot] : NULL;
}

namespace {

// The program on a value stack; variable gives the slots' values one load
// at a time (NULL: a variable is an error), or slots holds them.
inline double runSteps(const exprProgramDef *prog, int *error, double (*variable)(const char *name),
                       const double *slots)
{
  double stackSmall[64];
  std::vector<double> stackLarge;
  double *v = stackSmall;
  if (prog->maxDepth > 64) {
    stackLarge.resize(prog->maxDepth);
    v = stackLarge.data();
  }
  int n = 0;
  for (const exprStepDef *s = prog->steps;; s++) {
    switch (s->code) {
    case STEP_CONST: v[n++] = s->value; break;
    case STEP_VAR:
      if (slots) {
        v[n++] = slots[s->slot];
      } else if (variable) {
        v[n++] = variable(prog->names[s->slot]);
      } else {
        *error = 1;
        return 0.0;
      }
      break;
    case STEP_RAND: v[n++] = (double)(randomInt() & 0xFFFF) / 65535.0; break;
    case STEP_POP: n--; break;
    case STEP_FAIL: *error = 1; return 0.0;
    case STEP_DONE: *error = 0; return v[n - 1];
    case STEP_ADD_C: v[n - 1] = v[n - 1] + s->value; break;
    case STEP_SUB_C: v[n - 1] = v[n - 1] - s->value; break;
    case STEP_MUL_C: v[n - 1] = v[n - 1] * s->value; break;
    case STEP_DIV_C: v[n - 1] = s->value == 0.0 ? 0.0 : v[n - 1] / s->value; break;
    case STEP_ADD_V: case STEP_SUB_V: case STEP_MUL_V: case STEP_DIV_V: {
      double r;
      if (slots) {
        r = slots[s->slot];
      } else if (variable) {
        r = variable(prog->names[s->slot]);
      } else {
        *error = 1;
        return 0.0;
      }
      double l = v[n - 1];
      v[n - 1] = s->code == STEP_ADD_V ? l + r : s->code == STEP_SUB_V ? l - r : s->code == STEP_MUL_V ? l * r
                                                                              : r == 0.0 ? 0.0 : l / r;
      break;
    }
    case EXPR_ADD: n--; v[n - 1] = v[n - 1] + v[n]; break;
    case EXPR_SUB: n--; v[n - 1] = v[n - 1] - v[n]; break;
    case EXPR_MUL: n--; v[n - 1] = v[n - 1] * v[n]; break;
    case EXPR_DIV: n--; v[n - 1] = v[n] == 0.0 ? 0.0 : v[n - 1] / v[n]; break;
    case EXPR_NEG: v[n - 1] = -v[n - 1]; break;
    case EXPR_SQRT: v[n - 1] = v[n - 1] < 0.0 ? 0.0 : sqrt(v[n - 1]); break;
    case EXPR_ABS: v[n - 1] = fabs(v[n - 1]); break;
    default:
      if (exprIsPrefix((char)s->code)) {
        v[n - 1] = apply((char)s->code, 0.0, v[n - 1]);
      } else {
        n--;
        v[n - 1] = apply((char)s->code, v[n - 1], v[n]);
      }
      break;
    }
  }
}

}  // namespace

double exprRun(const exprProgramDef *prog, int *error, double (*variable)(const char *name))
{
  int failed = 1;
  double r = prog ? runSteps(prog, &failed, variable, NULL) : 0.0;
  if (error)
    *error = failed;
  return r;
}

double exprRunSlots(const exprProgramDef *prog, const double *slots, int *error)
{
  int failed = 1;
  double r = prog ? runSteps(prog, &failed, NULL, slots) : 0.0;
  if (error)
    *error = failed;
  return r;
}

void exprProgramFree(exprProgramDef *prog)
{
  if (!prog)
    return;
  if (prog->steps)
    memFree(prog->steps);
  if (prog->names) {
    for (int i = 0; i < prog->slots; i++)
      if (prog->names[i])
        memFree(prog->names[i]);
    memFree(prog->names);
  }
  memFree(prog);
}
