// ASCII-only character helpers: case folding (names and tags compare this way
// in every character set, whatever the bytes above 127 mean) and hex digits.
#pragma once

// c with 'A'..'Z' made 'a'..'z'; every other value unchanged.
static inline int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Value of a hex digit '0'..'9', 'a'..'f', 'A'..'F'; -1 for any other value.
static inline int asciiHexDigit(int c)
{
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
