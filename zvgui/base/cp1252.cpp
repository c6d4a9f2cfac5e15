// cp1252 and Unicode.
#include "cp1252.h"

// Code points of 0x80..0x9F; 0 marks the five bytes cp1252 leaves undefined.
static const uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t cp1252ToUnicode(unsigned char c)
{
  // An undefined byte has 0 in the table and falls through to its own value: 0x80 gives 0x20AC,
  // but 0x81 gives 0x81.
  if (c >= 0x80 && c < 0xA0 && cp1252High[c - 0x80])
    return cp1252High[c - 0x80];
  return c;
}

int cp1252FromUnicode(uint32_t cp)
{
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return (int)cp;
  // Code point 0x81 matches its empty slot, while 0x80 matches nothing and gives -1.
  for (int i = 0; i < 32; i++)
    if (cp1252High[i] ? cp1252High[i] == cp : cp == (uint32_t)(0x80 + i))
      return 0x80 + i;
  return -1;
}
