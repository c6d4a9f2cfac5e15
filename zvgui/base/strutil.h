// ASCII string helpers and the wildcard search.  NULL strings are let through.
#pragma once

// Letters 'A'..'Z' to lower case in place (ASCII only).
void strToLower(char *s);
// Letters 'a'..'z' to upper case in place (ASCII only).
void strToUpper(char *s);
// Removes leading and trailing blanks (space, tab, CR, LF) in place.
void strTrim(char *s);

// Where the first match of pattern begins and ends in text: '?' matches any
// character, a character followed by '+' one or more of it.
struct wildcardResultDef {
  int found;
  const char *start;
  const char *end;
};
wildcardResultDef *wildcardMatch(wildcardResultDef *result, const char *text, const char *pattern);
