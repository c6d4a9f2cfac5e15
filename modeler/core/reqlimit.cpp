// Request limits (see reqlimit.h).
#include "reqlimit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "msgdlg.h"

int64_t reqMul(int64_t a, int64_t b)
{
  if (a <= 0 || b <= 0)
    return 0;
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? INT64_MAX : r;
}

int reqTypedInt(const char *text)
{
  long long v = text ? strtoll(text, NULL, 10) : 0;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// The field's name without a label's trailing colon and blanks.
static int nameLength(const char *field)
{
  int n = field ? (int)strlen(field) : 0;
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
  return faces <= REQ_MAX_FACES ? 1 : refuse(why, field, value, REQ_MAX_FACES, "faces");
}

int reqCheckObjects(reqRefusalDef *why, const char *field, int64_t value, int64_t objects)
{
  return objects <= REQ_MAX_OBJECTS ? 1 : refuse(why, field, value, REQ_MAX_OBJECTS, "objects");
}

int reqCheckBytes(reqRefusalDef *why, const char *field, int64_t value, int64_t bytes)
{
  return bytes <= REQ_MAX_BYTES ? 1 : refuse(why, field, value, REQ_MAX_BYTES >> 20, "MB");
}

int reqWarn(const char *title, const reqRefusalDef *why)
{
  warningDialog(title, why ? why->text : NULL, "Ok", NULL, NULL);
  return 1;
}

int reqWarnMemory(const char *title)
{
  warningDialog(title, "Not enough memory: nothing was changed.", "Ok", NULL, NULL);
  return 1;
}
