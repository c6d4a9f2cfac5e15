// cp1252, the system's character set, and Unicode: the code point of each
// byte and the byte of a code point.  0x00..0x7F and 0xA0..0xFF are the code
// points of the same value; 0x80..0x9F hold the euro sign, quotes, dashes
// and a few letters.  The five bytes cp1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value.
#pragma once

#include <stdint.h>

// The code point of byte c.
uint32_t cp1252ToUnicode(unsigned char c);
// The byte of code point cp, or -1 when cp1252 has none.
int cp1252FromUnicode(uint32_t cp);
