// Scanner input and literal values.
#include "zvscan.h"

#include <stdint.h>
#include <string.h>

#include "ascii.h"
#include "zvsbuf.h"

// Returns 0 as the end of input when there is no buffer, no read position or nothing left.
// Otherwise scanReadPos moves on by the bytes copied, so repeated calls walk the text once.
int scanNextRead(char *dest, int max)
{
  char *text = sbufText();
  if (!text || !scanReadPos || max <= 0)
    return 0;
  int64_t left = (int64_t)(text + sbufLength() - scanReadPos);
  if (left <= 0)
    return 0;
  int n = left < max ? (int)left : max;
  memcpy(dest, scanReadPos, n);
  scanReadPos += n;
  return n;
}

int intLiteralValue(const char *text)
{
  uint32_t v = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (const char *p = text + 2; *p; p++) {
      int d = asciiHexDigit(*p);
      if (d < 0)
        break;
      // Unsigned arithmetic makes an overflow wrap instead of being undefined. "0x1F" gives 1 * 16
      // + 15 = 31.
      v = v * 16u + (uint32_t)d;
    }
  } else {
    for (const char *p = text; *p >= '0' && *p <= '9'; p++)
      v = v * 10u + (uint32_t)(*p - '0');
  }
  return (int)v;
}

char escapeChar(const char *p)
{
  if (p[0] != '\\')
    return p[0];
  switch (p[1]) {
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case '"': return 34;
    case '\'': return 39;
    case '0': return 0;
    default: return '\\';
  }
}

void unescapeString(char *text)
{
  char *out = text;
  const char *p = text;
  while (*p) {
    char c = escapeChar(p);
    if (c != *p) {
      // Both branches keep out at or behind p. Here the two characters of the escape leave room
      // for the quote and the terminator.
      if (c == 0) {
        // an escaped NUL ends the text; keep the closing quote after it
        *out++ = '"';
        break;
      }
      *out++ = c;
      p += 2;
    } else {
      *out++ = *p++;
    }
  }
  *out = 0;
}
