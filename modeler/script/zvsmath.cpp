// Maths builtins.
#include "zvsmath.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "vm.h"
#include "zvsdecl.h"

namespace {

// Turns script maths calls into C library calls through one constant table that pairs each host
// function with its script declaration and help text. A host function reads its arguments by
// position from the word array and returns one word, which holds either an int or the bits of a
// float. mathsDeclare walks the table to register the functions with a context, and mathBuiltin
// searches the same table by name. Results of ceil, floor and round pass through
// mathIntFromDouble, because the script receives them as ints.
float fa(const int32_t *args, int i) { return vmFloatFromWord(args[i]); }

int32_t fw(double v) { return vmWordFromFloat((float)v); }

// Two's complement: the smallest int is its own absolute value.
int32_t mAbs(scriptContextDef *, const int32_t *a) { return a[0] < 0 ? (int32_t)(0u - (uint32_t)a[0]) : a[0]; }
int32_t mFabs(scriptContextDef *, const int32_t *a) { return fw(fabs((double)fa(a, 0))); }
int32_t mSqrt(scriptContextDef *, const int32_t *a) { return fw(sqrt((double)fa(a, 0))); }
// A whole argument stays as it is: 2.0 gives 2, 1.2 gives 2 and -1.8 gives -1.
int32_t mCeil(scriptContextDef *, const int32_t *a) { return mathIntFromDouble(ceil((double)fa(a, 0))); }
int32_t mFloor(scriptContextDef *, const int32_t *a) { return mathIntFromDouble(floor((double)fa(a, 0))); }
// Halves go away from zero: 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) = -3. NaN fails
// the comparison, passes through ceil unchanged and ends as 0.
int32_t mRound(scriptContextDef *, const int32_t *a)
{
  double v = (double)fa(a, 0);
  // The sum must be made in double. For the largest float below 0.5 it stays just under 1 and
  // floors to 0, while a float sum would round up to 1.
  return mathIntFromDouble(v > 0 ? floor(v + 0.5) : ceil(v - 0.5));
}
// A float has 24 significant bits, so larger ints may be rounded: 16777217 becomes 16777216.
int32_t mToFloat(scriptContextDef *, const int32_t *a) { return vmWordFromFloat((float)a[0]); }
// The word already holds the single-precision bits of pi, so it needs no conversion.
int32_t mPi(scriptContextDef *, const int32_t *) { return 0x40490FDB; }
int32_t mCos(scriptContextDef *, const int32_t *a) { return fw(cos((double)fa(a, 0))); }
int32_t mSin(scriptContextDef *, const int32_t *a) { return fw(sin((double)fa(a, 0))); }
int32_t mTan(scriptContextDef *, const int32_t *a) { return fw(tan((double)fa(a, 0))); }
int32_t mAcos(scriptContextDef *, const int32_t *a) { return fw(acos((double)fa(a, 0))); }
int32_t mAsin(scriptContextDef *, const int32_t *a) { return fw(asin((double)fa(a, 0))); }
int32_t mAtan(scriptContextDef *, const int32_t *a) { return fw(atan((double)fa(a, 0))); }
int32_t mAtan2(scriptContextDef *, const int32_t *a) { return fw(atan2((double)fa(a, 0), (double)fa(a, 1))); }
int32_t mExp(scriptContextDef *, const int32_t *a) { return fw(exp((double)fa(a, 0))); }
int32_t mLog(scriptContextDef *, const int32_t *a) { return fw(log((double)fa(a, 0))); }
int32_t mLog10(scriptContextDef *, const int32_t *a) { return fw(log10((double)fa(a, 0))); }
int32_t mPow(scriptContextDef *, const int32_t *a) { return fw(pow((double)fa(a, 0), (double)fa(a, 1))); }

// The declaration text carries the name given to the context, while name serves only mathBuiltin,
// so the two must agree.
struct mathRowDef {
  const char *name;
  vmSyscallFn fn;
  const char *decl;
  const char *doc;
};

// The types in a declaration must match what its function reads and returns, since both travel as
// plain words.
const mathRowDef maths[] = {
    {"abs", mAbs, "extern funcdef int abs(int a);", "Returns the absolute value af the integer a ('a = abs(a)')"},
    {"fabs", mFabs, "extern funcdef float fabs(float a);", "Returns the absolute value af the float a ('a = fabs(a)')"},
    {"sqrt", mSqrt, "extern funcdef float sqrt(float a);", "Returns the square root of the float a ('b = sqrt(a)')"},
    {"ceil", mCeil, "extern funcdef int ceil(float a);", "Returns the integer part + 1 of the float a ('b = ceil(1.8)'"},
    {"floor", mFloor, "extern funcdef int floor(float a);", "Returns the integer part of the float a ('b = ceil(1.8)'"},
    {"round", mRound, "extern funcdef int round(float a);", "Returns the nearest integer of the float a ('b = ceil(1.8)'"},
    {"toFloat", mToFloat, "extern funcdef float toFloat(int a);", "Converts int to float."},
    {"pi", mPi, "extern funcdef float pi(void);", "Returns the pi Constant"},
    {"cos", mCos, "extern funcdef float cos(float a);", "Returns the cosine of the float a ('b = cos(pi())')"},
    {"sin", mSin, "extern funcdef float sin(float a);", "Returns the cosine of the float a ('b = sin(pi())')"},
    {"tan", mTan, "extern funcdef float tan(float a);", "Returns the tangent of the float a ('b = tan(pi())')"},
    {"acos", mAcos, "extern funcdef float acos(float a);", "Returns the arccosine of the float a ('b = acos(a)')"},
    {"asin", mAsin, "extern funcdef float asin(float a);", "Returns the cosine of the float a ('b = asin(a)')"},
    {"atan", mAtan, "extern funcdef float atan(float a);", "Returns the arctangent of the float a ('b = atan(a)')"},
    {"atan2", mAtan2, "extern funcdef float atan2(float y, float x);",
     "Returns the arctangent of the float y/x ('b = atan2(y, x)')"},
    {"exp", mExp, "extern funcdef float exp(float a);", "Returns the exponentiation of the float a ('b = exp(a)')"},
    {"log", mLog, "extern funcdef float log(float a);", "Returns the neperian logarithm of the float a ('b = log(a)')"},
    {"log10", mLog10, "extern funcdef float log10(float a);",
     "Returns the decimal logarithm of the float a ('b = log10(a)')"},
    {"pow", mPow, "extern funcdef float pow(float a, float b);", "Returns a raised at the power b ('c = pow(a, b)')"},
};

}  // namespace

// Converting NaN or an out-of-range double to int is undefined in C++, so those values must be
// caught before the cast.
int32_t mathIntFromDouble(double v)
{
  // Only NaN differs from itself; both range tests below would let it through.
  if (v != v)
    return 0;
  // A double holds both int limits exactly, so 3e9 gives 2147483647 without a rounding gap at the
  // edge.
  if (v >= (double)INT_MAX)
    return INT_MAX;
  if (v <= (double)INT_MIN)
    return INT_MIN;
  return (int32_t)v;
}

void mathsDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H1><A NAME=\"math\">Math functions</A></H1><BLOCKQUOTE>\n");
  for (const mathRowDef &m : maths)
    scriptDeclareFunction(ctx, m.fn, m.decl, m.doc);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}

vmSyscallFn mathBuiltin(const char *name)
{
  for (const mathRowDef &m : maths)
    if (name && strcmp(m.name, name) == 0)
      return m.fn;
  return NULL;
}
