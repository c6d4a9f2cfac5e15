// Compile source buffer.
#include "zvsbuf.h"

#include <limits.h>
#include <string.h>

#include "zvmem.h"

char *scanReadPos = NULL;

namespace {

char *text = NULL;
int used = 0;
int capacity = 0;

}  // namespace

void sbufReserve(int extra)
{
  if (extra < 0)
    extra = 0;
  if ((int64_t)used + extra + 1 < capacity)
    return;
  // At least twice the old room: the declarations before every script come
  // line by line, and a room grown a little at a time copied the whole text
  // again for every kilobyte of it.
  int64_t want = ((int64_t)used + extra + 1023) / 1024 * 1024;
  if (want < 2 * (int64_t)capacity && 2 * (int64_t)capacity + 1 <= INT_MAX)
    want = 2 * (int64_t)capacity;
  if (want + 1 > INT_MAX)
    return;  // callers check the capacity they got
  char *block = (char *)memAlloc(want + 1, "zvsbuf", __LINE__);
  if (!block)
    return;
  if (text)
    memcpy(block, text, used);
  block[used] = 0;
  int readOffset = scanReadPos && text ? (int)(scanReadPos - text) : -1;
  if (text)
    memFree(text);
  text = block;
  capacity = (int)want;
  if (readOffset >= 0)
    scanReadPos = text + readOffset;
}

void sbufAppendLine(const char *line)
{
  if (!line)
    line = "";
  size_t n = strlen(line);
  if (n > (size_t)INT_MAX - 1024 - (size_t)used)
    return;
  sbufReserve((int)n + 1);
  if ((int64_t)used + (int64_t)n + 1 >= (int64_t)capacity + 1)
    return;
  memcpy(text + used, line, n);
  used += (int)n;
  text[used++] = '\n';
  text[used] = 0;
}

int sbufAppendFile(FILE *f)
{
  if (!f || fseek(f, 0, SEEK_END) != 0)
    return 0;
  long size = ftell(f);
  rewind(f);
  if (size < 0 || size > (long)INT_MAX - 1024 - used)
    return 0;
  sbufReserve((int)size);
  if ((int64_t)used + size > capacity)
    return 0;
  size_t got = fread(text ? text + used : NULL, 1, (size_t)size, f);
  used += (int)got;
  text[used] = 0;  // room was reserved for it; keeps the text a C string
  return 1;
}

char *sbufText() { return text; }

int sbufLength() { return used; }

int sbufLineCount()
{
  int n = 0;
  for (int i = 0; i < used && text[i]; i++)
    if (text[i] == '\n')
      n++;
  return n;
}

void sbufFree()
{
  if (text)
    memFree(text);
  text = NULL;
  used = 0;
  capacity = 0;
  scanReadPos = NULL;
}
