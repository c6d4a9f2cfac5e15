// Helpers of the scene model's tests: a document fixture that frees the
// scene at the end of each test, and chunk round trips.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "chunk.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenehooks.h"
#include "tables.h"
#include "testkit.h"
#include "zvmem.h"

// Every test of this fixture starts with an empty document (renderer 32)
// and leaves none.
class SceneTest : public testing::Test {
 protected:
  void SetUp() override
  {
    trigInit();
    rawMaterialResetDefaults();
    modDocReset();
    sceneHooksReset();
    modDoc.renderer = 32;
  }
  void TearDown() override
  {
    modDocReset();
    sceneHooksReset();
  }
};

// The bytes a writer puts in a temporary file.
inline std::string scenekitWrite(const std::function<int(FILE *)> &write)
{
  FILE *f = tmpfile();
  EXPECT_TRUE(write(f));
  std::string bytes = testFileBytes(f);
  fclose(f);
  return bytes;
}

// Reads the one chunk of bytes with read (header already read for it);
// returns the reader's result.
inline int scenekitRead(const std::string &bytes, const std::function<int(FILE *, chunkHeaderDef *)> &read)
{
  FILE *f = testFileOf(bytes);
  chunkHeaderDef h;
  int ok = chunkHeaderRead(f, &h, chunkFileRemaining(f)) && read(f, &h);
  fclose(f);
  return ok;
}

// A point record with x, y, z and every other word zero.
inline point3dDef scenekitPoint(float x, float y, float z)
{
  point3dDef p;
  memset(&p, 0, sizeof p);
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// A texture pyramid of a small marked image (free with midmapFree).
midmapDef *scenekitPyramid(int w, int h, int grey);
// An object made by modObjNew in modDoc from a mesh.
modObjDef *scenekitObject(obj3dDef *mesh, const char *name, int type = 128);
