// ASCII string helpers and the wildcard search.
#include "strutil.h"

#include <string.h>

void strToLower(char *s)
{
  for (; s && *s; s++)
    if (*s >= 'A' && *s <= 'Z')
      *s = (char)(*s - 'A' + 'a');
}

void strToUpper(char *s)
{
  for (; s && *s; s++)
    if (*s >= 'a' && *s <= 'z')
      *s = (char)(*s - 'a' + 'A');
}

void strTrim(char *s)
{
  if (!s)
    return;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  char *start = s;
  // The terminator is not a blank, so an all-blank string stops there and comes out empty.
  while (blank(*start))
    start++;
  size_t n = strlen(start);
  while (n > 0 && blank(start[n - 1]))
    n--;
  // Source and destination overlap, which memcpy would not allow.
  memmove(s, start, n);
  s[n] = 0;
}

wildcardResultDef *wildcardMatch(wildcardResultDef *result, const char *text, const char *pattern)
{
  if (!result)
    return NULL;
  result->found = 0;
  result->start = text;
  result->end = text;
  if (!text || !pattern)
    return result;
  const char *t = text, *p = pattern, *start = text;
  int fresh = 1;
  for (;;) {
    // Tested before the end of text, so a match reaching the last character still counts.
    if (!*p) {
      result->found = 1;
      result->end = t;
      break;
    }
    if (!*t)
      break;
    if (*p == '?') {
      if (fresh) {
        start = t;
        fresh = 0;
      }
      t++;
      p++;
    } else if (*t == *p) {
      p++;
      if (fresh) {
        start = t;
        fresh = 0;
      }
      if (*p == '+') {
        // Takes the whole run, stopping at the terminator since *t is not 0.
        while (t[1] == *t)
          t++;
        p++;
      }
      t++;
    } else if (!fresh) {
      // Retries one past the failed start: "ab" in "aab" fails at 0, then matches with start 1 and
      // end 3.
      p = pattern;
      fresh = 1;
      t = start + 1;
    } else {
      t++;
    }
  }
  result->start = start;
  return result;
}
