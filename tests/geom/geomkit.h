// Helpers of the geometry tests: chunks written to memory and read back,
// and the fixture that readies the degree tables.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "chunk.h"
#include "tables.h"

class GeomTest : public testing::Test {
 protected:
  void SetUp() override { trigInit(); }
};

// The bytes write(f) puts in a file; write must report success.
template <typename Write>
std::string geomkitWritten(Write write)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_TRUE(write(f));
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

// Reads the top-level header of bytes and calls read(f, &h); its result, or
// 0 when the header does not read.
template <typename Read>
int geomkitRead(const std::string &bytes, Read read)
{
  FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
  chunkHeaderDef h;
  int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && read(f, &h);
  fclose(f);
  return ok;
}

// A chunk of the given tag around the payload.
inline std::string geomkitChunk(const char *tag, const std::string &payload)
{
  std::string s(tag, 8);
  uint32_t n = (uint32_t)payload.size();
  s += (char)(n >> 24);
  s += (char)(n >> 16);
  s += (char)(n >> 8);
  s += (char)n;
  return s + payload;
}

// Payload of a chunk (its first 12 bytes dropped).
inline std::string geomkitPayload(const std::string &chunk) { return chunk.substr(12); }
