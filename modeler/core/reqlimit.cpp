// Request limits (see reqlimit.h).
#include "reqlimit.h"

#include <assert.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "inputdlg.h"
#include "msgdlg.h"

int64_t reqMul(int64_t a, int64_t b)
{
  // With both factors known positive, an overflow can only be upwards, so INT64_MAX is the right
  // bound below.
  if (a <= 0 || b <= 0)
    return 0;
  int64_t r;
  // 2^32 * 2^32 does not fit and gives INT64_MAX, which is above every REQ_MAX limit, so a count
  // that overflowed is still refused by the checks.
  return __builtin_mul_overflow(a, b, &r) ? INT64_MAX : r;
}

int reqTypedInt(const char *text)
{
  // strtoll itself stops at the long long limits, so a very long digit string arrives here as
  // LLONG_MAX and is then held to INT32_MAX; "12abc" reads 12.
  long long v = text ? strtoll(text, NULL, 10) : 0;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// The field's name without a label's trailing colon and blanks.
static int nameLength(const char *field)
{
  int n = field ? (int)strlen(field) : 0;
  // "Nb Parts :" gives 8. The label is not copied: callers pass the length as the precision of
  // "%.*s".
  while (n > 0 && (field[n - 1] == ':' || field[n - 1] == ' '))
    n--;
  return n;
}

static int refuse(reqRefusalDef *why, const char *field, int64_t value, int64_t limit, const char *unit)
{
  if (why)
    snprintf(why->text, sizeof why->text, "%.*s: %lld would make more than %lld %s, the limit of one request.",
             nameLength(field), field ? field : "", (long long)value, (long long)limit, unit);
  return 0;
}

// "<field>: <text> <tail>" with the text as typed, without the blanks
// around it, cut to leave room for the rest of the line; with no text
// "<field> <tail>".  0.
static int refuseText(reqRefusalDef *why, const char *field, const char *text, const char *tail)
{
  if (!why)
    return 0;
  while (text && (*text == ' ' || *text == '\t'))
    text++;
  int n = text ? (int)strlen(text) : 0;
  // A text of blanks only ends with n = 0, which drops the ": " and reads like no text at all.
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
    n--;
  // At most 64 bytes of the typed text are shown, so a long entry does not push the reason out of
  // the line.
  snprintf(why->text, sizeof why->text, "%.*s%s%.*s %s", nameLength(field), field ? field : "", n > 0 ? ": " : "",
           n < 64 ? n : 64, text ? text : "", tail);
  return 0;
}

// "<field>: <text> <what> (<float range>)."
static int refuseFloat(reqRefusalDef *why, const char *field, const char *text, const char *what)
{
  char tail[128];
  snprintf(tail, sizeof tail, "%s (%g to %g).", what, -FLT_MAX, FLT_MAX);
  return refuseText(why, field, text, tail);
}

int reqTypedFloat(reqRefusalDef *why, const char *field, const char *text, float *out)
{
  double v = text ? strtod(text, NULL) : 0.0;
  // The test is made on the double, before the cast: "1e39" is finite there but past FLT_MAX, and
  // converting it to float would be undefined. "1e999" comes back from strtod as infinity and
  // fails isfinite.
  if (isfinite(v) && fabs(v) <= FLT_MAX) {
    *out = (float)v;
    return 1;
  }
  return refuseFloat(why, field, text, "is out of range");
}

int reqRefuseFloatResult(reqRefusalDef *why, const char *field, const char *text)
{
  return refuseFloat(why, field, text, "would give a result past the float range");
}

int reqRefuseShapeLost(reqRefusalDef *why, const char *field, const char *text, const char *what)
{
  char tail[96];
  snprintf(tail, sizeof tail, "would lose the %s's shape to rounding.", what);
  return refuseText(why, field, text, tail);
}

int reqTypedFloatOrWarn(const char *title, const char *field, const char *text, float *out)
{
  reqRefusalDef why;
  if (reqTypedFloat(&why, field, text, out))
    return 1;
  reqWarn(title, &why);
  return 0;
}

int reqTypedFloatFields(const char *title, const inputFieldDef *fields, int n, float *out)
{
  // Values collect here first, so a refusal at the third field leaves out untouched although two
  // were read.
  float read[8];
  assert(n >= 0 && n <= (int)(sizeof read / sizeof read[0]) && "reqTypedFloatFields reads 8 fields at most");
  for (int i = 0; i < n; i++)
    if (!reqTypedFloatOrWarn(title, fields[i].label, fields[i].text, &read[i]))
      return 0;
  memcpy(out, read, (size_t)n * sizeof read[0]);
  return 1;
}

int reqCheckRange(reqRefusalDef *why, const char *field, int64_t value, int64_t min, int64_t max)
{
  if (value >= min && value <= max)
    return 1;
  if (why)
    snprintf(why->text, sizeof why->text, "%.*s: %lld is out of range (%lld to %lld).", nameLength(field),
             field ? field : "", (long long)value, (long long)min, (long long)max);
  return 0;
}

int reqCheckFaces(reqRefusalDef *why, const char *field, int64_t value, int64_t faces)
{
  // Only faces decides; value is just quoted in the message. Exactly 16777216 faces pass, one more
  // is refused.
  return faces <= REQ_MAX_FACES ? 1 : refuse(why, field, value, REQ_MAX_FACES, "faces");
}

int reqCheckObjects(reqRefusalDef *why, const char *field, int64_t value, int64_t objects)
{
  return objects <= REQ_MAX_OBJECTS ? 1 : refuse(why, field, value, REQ_MAX_OBJECTS, "objects");
}

int reqCheckBytes(reqRefusalDef *why, const char *field, int64_t value, int64_t bytes)
{
  // The comparison is in bytes; the shift only turns 268435456 into the 256 shown before "MB".
  return bytes <= REQ_MAX_BYTES ? 1 : refuse(why, field, value, REQ_MAX_BYTES >> 20, "MB");
}

int reqWarn(const char *title, const reqRefusalDef *why)
{
  warningDialog(title, why ? why->text : NULL, "Ok", NULL, NULL);
  return 1;
}

int reqWarnMemory(const char *title)
{
  // The text is true only once the command has undone its partial work, so call this last.
  warningDialog(title, "Not enough memory: nothing was changed.", "Ok", NULL, NULL);
  return 1;
}
