// The application rc table's entries as the modes and the shell read them.
#include "rcentry.h"

#include <stdint.h>
#include <stdio.h>

#include "ascii.h"
#include "raster.h"
#include "resource.h"

const char *rcString(const char *key, const char *fallback)
{
  rcEntryDef *e = key ? rcFindEntry(rcAppTable(), key) : NULL;
  // An entry of another kind, or one without a value, counts as missing, so callers get the
  // fallback as passed, NULL included.
  return e && e->kind == RC_STRING && e->value ? e->value : fallback;
}

rasterDef *rcIcon(const char *imageKey, const char *transpKey)
{
  rcEntryDef *e = rcFindEntry(rcAppTable(), imageKey);
  if (!e || e->kind != RC_IMAGE || !e->image)
    return NULL;
  const char *transp = rcString(transpKey, NULL);
  // The recolouring edits the table's own image, so everyone holding this pointer sees it and a
  // repeated call works on pixels already changed.
  if (transp)
    rasterReplaceColor(e->image, (uint32_t)parseRcNumber(transp), 0xFFFFFFFFu);
  return e->image;
}

int parseRcNumber(const char *text)
{
  if (!text || !*text)
    return 0;
  // No digit check here: "7" gives 7, but "A" gives 65 - 48 = 17.
  if (!text[1])
    return text[0] - '0';
  // Unsigned arithmetic: long digit runs wrap instead of overflowing.
  uint32_t v = 0;
  if (text[0] == '0' && text[1] == 'x') {
    for (const char *p = text + 2;; p++) {
      int d = asciiHexDigit(*p);
      if (d < 0)
        break;
      v = v * 16 + (uint32_t)d;
    }
  } else {
    for (const char *p = text; *p >= '0' && *p <= '9'; p++)
      v = v * 10 + (uint32_t)(*p - '0');
  }
  // "0xFFFFFFFF" comes back as -1; the cast in rcIcon restores its bits.
  return (int)v;
}

const char *rcTipOf(const char *key)
{
  if (!key)
    return NULL;
  char name[128];
  // Keys beyond 124 characters lose the end of the suffix or key, so the lookup uses the cut name.
  snprintf(name, sizeof name, "%sTip", key);
  return rcString(name, NULL);
}
