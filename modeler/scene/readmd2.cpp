// MD2 import.
#include "readmd2.h"

#include <string.h>

#include <string>
#include <vector>

#include "imgfile.h"
#include "meshchunk.h"
#include "midmap.h"
#include "raster.h"
#include "scnbytes.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// The limit handed to scnLoadFile, 2^30 bytes.
const int64_t kMaxFile = (int64_t)1 << 30;

// A block of count records of size bytes at offset lies inside the file.
int blockOk(int64_t offset, int64_t count, int64_t size, int64_t fileSize)
{
  // The offset is tested before it is subtracted, so the room left is not negative. With a
  // 1000-byte file and offset 900, 25 records of 4 bytes fit and 26 do not.
  return offset >= 0 && count >= 0 && offset <= fileSize && count * size <= fileSize - offset;
}

// The second search also runs when the named skin was found but pcxRead gave nothing. For a model
// "ogre.md2" it looks for "ogre.pcx". The caller frees the raster.
rasterDef *skinRead(const std::string &skin, const char *modelPath)
{
  rasterDef *r = NULL;
  std::string path;
  if (!skin.empty() && xchResolveModelFile(modelPath, skin.c_str(), 1, &path))
    r = pcxRead(path.c_str());
  if (!r) {
    std::string own = xchBaseName(modelPath);
    size_t dot = own.find_last_of('.');
    if (dot != std::string::npos)
      own.erase(dot);
    if (xchResolveModelFile(modelPath, (own + ".pcx").c_str(), 1, &path))
      r = pcxRead(path.c_str());
  }
  return r;
}

}  // namespace

// Checks the header and all table ranges before anything is allocated, then builds the skin
// texture, the faces and last the vertex positions. Later failures only clear ok, and the mesh
// goes to xchMeshDone either way.
obj3dDef *md2ReadMem(const void *data, int64_t size, const char *modelPath)
{
  scnReaderDef h;
  scnReaderInit(&h, data, size);
  const uint8_t *id = scnTake(&h, 4);
  int32_t head[16];
  for (int i = 0; i < 16; i++)
    head[i] = (int32_t)scnGetLe32(&h);
  if (!h.ok || memcmp(id, "IDP2", 4) != 0 || head[0] != 8)
    return NULL;
  int32_t nSkins = head[4], nVerts = head[5], nSt = head[6], nTris = head[7];
  int32_t oSkins = head[10], oSt = head[11], oTris = head[12], oFrames = head[13];
  // Only the first frame has to lie in the file: a 40-byte header and 4 bytes per vertex, so 440
  // bytes for 100 vertices.
  if (!blockOk(oSkins, nSkins, 64, size) || !blockOk(oSt, nSt, 4, size) || !blockOk(oTris, nTris, 12, size) ||
      nVerts < 1 || !blockOk(oFrames, 1, 40 + (int64_t)nVerts * 4, size))
    return NULL;
  const uint8_t *bytes = (const uint8_t *)data;

  std::string skinName;
  // A name may fill all 64 bytes without a terminator, hence strnlen.
  if (nSkins > 0)
    skinName = std::string((const char *)bytes + oSkins, strnlen((const char *)bytes + oSkins, 64));
  rasterDef *skin = modelPath ? skinRead(skinName, modelPath) : NULL;

  obj3dDef *m = obj3dNew();
  int ok = m != NULL;
  if (ok && skin) {
    ok = (m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *))) &&
         (m->textures[0] = midmapNew(skin, MIDMAP_CANVAS));
    m->nbTextures = m && m->textures ? 1 : 0;
  }
  rasterFree(skin);
  int textured = ok && m->nbTextures == 1;
  ok = ok && (m->vertices = (vertex3dDef *)memCalloc(nVerts, sizeof(vertex3dDef)));
  if (ok)
    m->nbVertices = nVerts;
  ok = ok && (nTris == 0 || (m->faces = face3dArrayNew(nTris)));

  scnReaderDef t;
  scnReaderInit(&t, bytes + oTris, (int64_t)nTris * 12);
  for (int i = 0; ok && i < nTris; i++) {
    int v[3], s[3];
    for (int &x : v)
      x = scnGetLe16(&t);
    for (int &x : s)
      x = scnGetLe16(&t);
    // Texture-coordinate numbers matter only when a skin was loaded; without one, a bad number
    // does not refuse the model.
    for (int k = 0; k < 3; k++)
      if (v[k] >= nVerts || (textured && s[k] >= nSt))
        ok = 0;  // an index outside its table
    face3dDef *fc = &m->faces[i];
    if (!ok || !(fc->vertexIndexes = (int *)memAlloc(3 * sizeof(int)))) {
      ok = 0;
      break;
    }
    m->nbFaces = i + 1;
    fc->nbPoints = 3;
    // Vertices 5, 6, 7 become 7, 6, 5. The texture coordinates below are taken with the same 2 -
    // k, so that each corner keeps its own pair.
    for (int k = 0; k < 3; k++)
      fc->vertexIndexes[k] = v[2 - k];  // the winding reversed
    if (textured) {
      if (!face3dSetTexture(fc, 0)) {
        ok = 0;
        break;
      }
      fc->drawFunc = draw3dFaceTexture;
      for (int k = 0; k < 3; k++) {
        scnReaderDef st;
        scnReaderInit(&st, bytes + oSt + 4 * (int64_t)s[2 - k], 4);
        face3dTexturePos(fc)[k][0] = scnGetLeS16(&st);
        face3dTexturePos(fc)[k][1] = scnGetLeS16(&st);
      }
    }
  }
  if (ok) {
    scnReaderDef fr;
    scnReaderInit(&fr, bytes + oFrames, 40 + (int64_t)nVerts * 4);
    float scale[3], translate[3];
    for (float &x : scale)
      x = scnGetLeFloat(&fr);
    for (float &x : translate)
      x = scnGetLeFloat(&fr);
    // Steps over the frame's name, which lies between the 24 bytes of scale and translate and the
    // vertices.
    scnSkip(&fr, 16);
    for (int i = 0; i < nVerts; i++) {
      const uint8_t *b = scnTake(&fr, 4);
      // Positions are packed into one byte per axis: byte 128 with scale 0.5 and translate -32
      // gives 32. The fourth byte of the record is not used.
      m->vertices[i].x = b[0] * scale[0] + translate[0];
      m->vertices[i].y = b[1] * scale[1] + translate[1];
      m->vertices[i].z = b[2] * scale[2] + translate[2];
    }
  }
  return xchMeshDone(m, ok);
}

obj3dDef *md2Load(const char *path, obj3dProgressFn)
{
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, kMaxFile))
    return NULL;
  return md2ReadMem(bytes.data(), (int64_t)bytes.size(), path);
}
