// 3DS import.
#include "read3ds.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "facerepl.h"
#include "faceorient.h"
#include "imgfile.h"
#include "material.h"
#include "meshchunk.h"
#include "midmap.h"
#include "raster.h"
#include "scnbytes.h"
#include "tables.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// Turns the nested chunks of a 3DS file into a list of meshes and a parallel list of names. One
// generic walk hands each chunk to a reader chosen by its id; materials gather in the shared
// reader state, and each named object is built there before it joins the output. Groups look their
// material up by name as they are read, so it must come earlier in the file. Errors are noted
// while reading goes on, so meshes can come back with an error code. After the walk, unused
// materials are freed and the meshes are centred together.
const int64_t kMaxFile = (int64_t)1 << 30;

// Colours are packed as 0x00RRGGBB, shininess is a percentage and transparency a fraction. The
// record keeps its texture until the import ends, since meshes get copies; material passes to the
// meshes once a face uses it.
struct mat3dsDef {
  std::string name;
  uint32_t ambient, diffuse, specular;
  float shininess, transparency;
  int hasMap;
  std::string mapName;
  midmapDef *texture;
  rawMaterialDef *material;
};

// Borrows the material record and holds face numbers as the file gives them; their range is
// checked when the group is applied.
struct group3dsDef {
  mat3dsDef *material;
  std::vector<int> faces;
};

// The data and the two output lists belong to the caller. mesh, uv and groups serve one object at
// a time and are reset around each.
struct reader3dsDef {
  const uint8_t *data;
  int64_t size;
  const char *modelPath;
  int interactive;
  int error;
  std::vector<mat3dsDef *> materials;  // newest first
  obj3dDef *mesh;                      // the object being built
  std::vector<float> uv;               // its texture vertex table
  std::vector<group3dsDef> groups;     // its material groups, applied at its end
  listDef **meshes, **names;
};

struct chunk3dsDef {
  int id;
  int64_t start, end;  // payload start (after the header) and chunk end
};

// Does not stop the reading; a later failure replaces the code of an earlier one.
void fail(reader3dsDef *r, int code)
{
  r->error = code;
}

// Walks the chunks between start and end, calling fn for each that fits.
// A chunk shorter than its header or running past its container ends the walk.
template <typename Fn>
void walk3ds(reader3dsDef *r, int64_t start, int64_t end, Fn fn)
{
  int64_t at = start;
  while (at + 6 <= end) {
    scnReaderDef c;
    scnReaderInit(&c, r->data + at, 6);
    chunk3dsDef ch;
    ch.id = scnGetLe16(&c);
    int64_t len = scnGetLe32(&c);
    // The length includes the 6 header bytes: a chunk at 100 with length 20 has its payload at
    // 106..119 and its successor at 120. A length of 0 would otherwise keep the walk at the same
    // place for ever.
    if (len < 6 || at + len > end) {
      fail(r, READ3DS_SHORT);
      return;
    }
    ch.start = at + 6;
    ch.end = at + len;
    fn(ch);
    at = ch.end;
  }
  // One to five bytes left over cannot hold a header and count as a short read.
  if (at != end)
    fail(r, READ3DS_SHORT);
}

// A cursor over a chunk's payload.
scnReaderDef payload(const reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c;
  scnReaderInit(&c, r->data + ch.start, ch.end - ch.start);
  return c;
}

// A NUL-terminated string at the cursor, at most 255 characters kept (the
// rest consumed); a string without NUL takes the rest of the payload.
std::string read3dsString(scnReaderDef *c)
{
  std::string s;
  while (scnLeft(c) > 0) {
    int ch = scnGet8(c);
    if (ch == 0)
      break;
    // Bytes past the limit are still consumed, so the cursor ends behind the NUL, where the
    // callers read on.
    if (s.size() < 255)
      s += (char)ch;
  }
  return s;
}

// A 16-bit count of records of size bytes, bounded to what the chunk holds
// (a count past it is a short read).
int64_t count3ds(reader3dsDef *r, scnReaderDef *c, int64_t size)
{
  int64_t n = scnGetLe16(c);
  // With 1000 records of 12 bytes announced but 1200 bytes left, 100 are read.
  if (n * size > scnLeft(c)) {
    fail(r, READ3DS_SHORT);
    n = scnLeft(c) / size;
  }
  return n;
}

// Gives the first colour sub-chunk that reads fully, as 0x00RRGGBB, or black without one. Further
// colours, such as a second form of the same one, are passed over.
uint32_t color3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  uint32_t rgb = 0;
  int found = 0;
  walk3ds(r, ch.start, ch.end, [&](const chunk3dsDef &sub) {
    if (found)
      return;
    scnReaderDef c = payload(r, sub);
    int v[3];
    if (sub.id == 0x0010 || sub.id == 0x0013) {  // floats, linear or gamma
      for (int &x : v)
        x = truncInt(scnGetLeFloat(&c) * 255.0f) & 255;
    } else if (sub.id == 0x0011 || sub.id == 0x0012) {  // bytes
      for (int &x : v)
        x = scnGet8(&c);
    } else {
      return;
    }
    if (!c.ok) {
      fail(r, READ3DS_SHORT);
      return;
    }
    rgb = (uint32_t)(v[0] << 16 | v[1] << 8 | v[2]);
    found = 1;
  });
  return rgb;
}

// Both forms end as a fraction: the integer 50 gives 0.5, a float is taken as it is. Without a
// value the result is 0; of several, the last counts.
float percent3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  float value = 0;
  walk3ds(r, ch.start, ch.end, [&](const chunk3dsDef &sub) {
    scnReaderDef c = payload(r, sub);
    if (sub.id == 0x0030)
      value = scnGetLeS16(&c) / 100.0f;
    else if (sub.id == 0x0031)
      value = scnGetLeFloat(&c);
    if (!c.ok)
      fail(r, READ3DS_SHORT);
  });
  return value;
}

// Looks for the image through the model's path first, then asks the user if the import is
// interactive. A material can have two map chunks: a map loaded later replaces the earlier one,
// and one that cannot be loaded leaves it in place.
void texMap3dsRead(reader3dsDef *r, const chunk3dsDef &ch, mat3dsDef *m)
{
  m->hasMap = 1;
  walk3ds(r, ch.start, ch.end, [&](const chunk3dsDef &sub) {
    scnReaderDef c = payload(r, sub);
    if (sub.id == 0xA300)
      m->mapName = read3dsString(&c);
    // 0xA354 .. 0xA35A: scale and offset, without effect
  });
  rasterDef *img = NULL;
  std::string path;
  if (!m->mapName.empty() && r->modelPath && xchResolveModelFile(r->modelPath, m->mapName.c_str(), 1, &path))
    img = rasterLoad(path.c_str());
  if (!img && r->interactive && !m->mapName.empty()) {
    std::string text = "Can't found the texture file : " + m->mapName + "\n Search for the file.";
    if (xchUi.warn)
      xchUi.warn("3ds load", text.c_str());
    char *chosen = xchUi.chooseFile ? xchUi.chooseFile(xchFilterFor(m->mapName.c_str()).c_str()) : NULL;
    if (chosen) {
      img = rasterLoad(chosen);
      memFree(chosen);
    }
  }
  if (img) {
    midmapFree(m->texture);
    m->texture = midmapNew(img, MIDMAP_CANVAS);
    rasterFree(img);
    if (!m->texture)
      fail(r, READ3DS_MEMORY);
  }
  // An earlier map chunk may have left a pyramid, so the flag follows the texture and not the
  // outcome of this chunk.
  if (!m->texture)
    m->hasMap = 0;
}

// Collects the sub-chunks, which may come in any order, before it builds the rawMaterialDef. The
// record joins the list even when memory ran out; its material is then NULL and groups naming it
// are ignored.
void material3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  mat3dsDef *m = new mat3dsDef();
  m->ambient = m->diffuse = m->specular = 0;
  m->shininess = m->transparency = 0;
  m->hasMap = 0;
  m->texture = NULL;
  m->material = NULL;
  walk3ds(r, ch.start, ch.end, [&](const chunk3dsDef &sub) {
    scnReaderDef c = payload(r, sub);
    switch (sub.id) {
    case 0xA000: m->name = read3dsString(&c); break;
    case 0xA010: m->ambient = color3dsRead(r, sub); break;
    case 0xA020: m->diffuse = color3dsRead(r, sub); break;
    case 0xA030: m->specular = color3dsRead(r, sub); break;
    // Turned from a fraction back into a percentage: 0.5 is kept as 50.
    case 0xA040: m->shininess = percent3dsRead(r, sub) * 100.0f; break;
    case 0xA050: m->transparency = percent3dsRead(r, sub); break;
    case 0xA200:
    case 0xA34C: texMap3dsRead(r, sub, m); break;
    default: break;
    }
  });
  rawMaterialDef *mat = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  if (!mat || !(mat->name = memStrdup(m->name.c_str()))) {
    if (mat)
      memFree(mat);
    fail(r, READ3DS_MEMORY);
  } else {
    uint32_t cs[3] = {m->ambient, m->diffuse, m->specular};
    uint8_t *dst[3] = {mat->ambient, mat->diffuse, mat->specular};
    for (int i = 0; i < 3; i++) {
      dst[i][0] = (uint8_t)(cs[i] >> 16);
      dst[i][1] = (uint8_t)(cs[i] >> 8);
      dst[i][2] = (uint8_t)cs[i];
    }
    mat->shininess = (uint8_t)(truncInt(m->shininess) & 255);
    mat->transparency = (uint8_t)(truncInt(m->transparency * 255.0f) & 255);
    m->material = mat;
  }
  // Put at the front, so that of several materials with one name material3dsFind meets the newest
  // first.
  r->materials.insert(r->materials.begin(), m);
}

mat3dsDef *material3dsFind(reader3dsDef *r, const std::string &name)
{
  for (mat3dsDef *m : r->materials)
    if (m->name == name)
      return m;
  return NULL;
}

// A second point list replaces the first. An empty one leaves a NULL array and count 0, which
// makes namedObject3dsRead drop the object.
void points3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c = payload(r, ch);
  int64_t n = count3ds(r, &c, 12);
  obj3dDef *m = r->mesh;
  vertex3dDef *v = n > 0 ? (vertex3dDef *)memCalloc(n, sizeof(vertex3dDef)) : NULL;
  if (n > 0 && !v) {
    fail(r, READ3DS_MEMORY);
    return;
  }
  for (int64_t i = 0; i < n; i++) {
    v[i].x = scnGetLeFloat(&c);
    v[i].y = scnGetLeFloat(&c);
    v[i].z = scnGetLeFloat(&c);
  }
  if (m->vertices)
    memFree(m->vertices);
  m->vertices = v;
  m->nbVertices = (int)n;
}

// Stores u and v in turn, the pair of vertex i at 2 * i and 2 * i + 1; applyGroups matches them to
// mesh vertices by number.
void texVerts3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c = payload(r, ch);
  int64_t n = count3ds(r, &c, 8);
  r->uv.clear();
  for (int64_t i = 0; i < 2 * n; i++)
    r->uv.push_back(scnGetLeFloat(&c));
}

// Notes the faces for applyGroups instead of changing them here, as the texture vertices may
// follow later in the object.
void matGroup3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c = payload(r, ch);
  std::string name = read3dsString(&c);
  int64_t n = count3ds(r, &c, 2);
  mat3dsDef *m = material3dsFind(r, name);
  if (!m || !m->material)
    return;  // a group of an unknown material has no effect
  group3dsDef g;
  g.material = m;
  for (int64_t i = 0; i < n; i++)
    g.faces.push_back(scnGetLe16(&c));
  r->groups.push_back(g);
}

// Each record is 8 bytes, three vertex numbers and a flag word. A second list replaces the first
// together with its groups, whose face numbers referred to the old faces.
void faces3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c = payload(r, ch);
  int64_t n = count3ds(r, &c, 8);
  obj3dDef *m = r->mesh;
  face3dDef *faces = n > 0 ? face3dArrayNew((int)n) : NULL;
  if (n > 0 && !faces) {
    fail(r, READ3DS_MEMORY);
    return;
  }
  for (int i = 0; i < m->nbFaces; i++)
    face3dRelease(&m->faces[i]);
  if (m->faces)
    memFree(m->faces);
  m->faces = faces;
  m->nbFaces = 0;
  r->groups.clear();
  for (int64_t i = 0; i < n; i++) {
    int a = scnGetLe16(&c), b = scnGetLe16(&c), cc = scnGetLe16(&c), flag = scnGetLe16(&c);
    face3dDef *fc = &faces[i];
    if (!(fc->vertexIndexes = (int *)memAlloc(3 * sizeof(int)))) {
      fail(r, READ3DS_MEMORY);
      break;
    }
    // Counted once its index array exists, so a break leaves a mesh of complete faces.
    m->nbFaces = (int)i + 1;
    fc->nbPoints = 3;
    fc->vertexIndexes[0] = a;
    // With the flag at 7 the corners keep the file's order; otherwise the last two are swapped,
    // which turns the face round: 4, 5, 6 becomes 4, 6, 5.
    fc->vertexIndexes[1] = flag == 7 ? b : cc;
    fc->vertexIndexes[2] = flag == 7 ? cc : b;
  }
  // The sub-chunks start behind the 2-byte count and the records, at offset 82 of the payload for
  // 10 faces.
  int64_t after = ch.start + 2 + n * 8;
  walk3ds(r, after, ch.end, [&](const chunk3dsDef &sub) {
    if (sub.id == 0x4130)
      matGroup3dsRead(r, sub);
  });
}

// The material groups of the object, applied when its mesh is complete.
void applyGroups(reader3dsDef *r)
{
  obj3dDef *m = r->mesh;
  int nuv = (int)r->uv.size() / 2;
  // Groups run in file order, so a face named by several ends with the colour and levels of the
  // last.
  for (const group3dsDef &g : r->groups) {
    mat3dsDef *mat = g.material;
    for (int f : g.faces) {
      if (f < 0 || f >= m->nbFaces)
        continue;  // a face the list does not hold
      face3dDef *fc = &m->faces[f];
      rawMaterialDef *rm = mat->material;
      if (!face3dSetMaterial(fc, rm))
        fail(r, READ3DS_MEMORY);  // no slot left: the face keeps the default
      // The face shows the material's own colour, the diffuse one (the
      // ambient one of most files is a dark grey).
      fc->red = rm->diffuse[0];
      fc->green = rm->diffuse[1];
      fc->blue = rm->diffuse[2];
      fc->colorIndex = colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
      // Each level is the mean of three channels: a diffuse colour of 200, 100, 60 gives 120.
      face3dSetLevels(fc, (rm->ambient[0] + rm->ambient[1] + rm->ambient[2]) / 3,
                      (rm->diffuse[0] + rm->diffuse[1] + rm->diffuse[2]) / 3,
                      (rm->specular[0] + rm->specular[1] + rm->specular[2]) / 3);
      if (!mat->texture)
        continue;
      // A pyramid takes one slot per mesh, however many faces use it, so its pointer is searched
      // before the array grows by one.
      int slot = -1;
      for (int i = 0; i < m->nbTextures; i++)
        if (m->textures[i] == mat->texture)
          slot = i;
      if (slot < 0) {
        midmapDef **grown = (midmapDef **)memAlloc((int64_t)(m->nbTextures + 1) * sizeof(midmapDef *));
        if (!grown) {
          fail(r, READ3DS_MEMORY);
          continue;
        }
        if (m->nbTextures)
          memcpy(grown, m->textures, m->nbTextures * sizeof(midmapDef *));
        if (m->textures)
          memFree(m->textures);
        grown[m->nbTextures] = mat->texture;
        m->textures = grown;
        slot = m->nbTextures++;
      }
      if (!face3dSetTexture(fc, slot)) {
        fail(r, READ3DS_MEMORY);
        continue;
      }
      int(*pos)[2] = face3dTexturePos(fc);
      // Scaled by the size less one, so that u = 1 falls on the last column. t is flipped: with a
      // height of 101, t = 0.25 gives 100 * 0.75 = 75 before xchTexel. A corner without a texture
      // vertex uses (0, 0).
      float w = (float)(mat->texture->width - 1), h = (float)(mat->texture->height - 1);
      for (int k = 0; k < 3; k++) {
        int v = fc->vertexIndexes[k];
        float u = v >= 0 && v < nuv ? r->uv[2 * v] : 0.0f, t = v >= 0 && v < nuv ? r->uv[2 * v + 1] : 0.0f;
        pos[k][0] = xchTexel(w * u, mat->texture->width);
        pos[k][1] = xchTexel(h * (1.0f - t), mat->texture->height);
      }
      fc->drawFunc = draw3dFaceTexture;
    }
  }
}

// Builds one object in the reader's shared fields and passes it to the output lists.
void namedObject3dsRead(reader3dsDef *r, const chunk3dsDef &ch)
{
  scnReaderDef c = payload(r, ch);
  std::string name = read3dsString(&c);
  obj3dDef *m = obj3dNew();
  if (!m) {
    fail(r, READ3DS_MEMORY);
    return;
  }
  r->mesh = m;
  r->uv.clear();
  r->groups.clear();
  // The sub-chunks follow the name directly, so the walk begins where the string reader stopped.
  walk3ds(r, ch.start + c.pos, ch.end, [&](const chunk3dsDef &sub) {
    if (sub.id != 0x4100)
      return;
    walk3ds(r, sub.start, sub.end, [&](const chunk3dsDef &part) {
      if (part.id == 0x4110)
        points3dsRead(r, part);
      else if (part.id == 0x4120)
        faces3dsRead(r, part);
      else if (part.id == 0x4140)
        texVerts3dsRead(r, part);
    });
  });
  if (m->nbVertices == 0) {
    obj3dFree(m);  // lights, cameras and empty objects give nothing
  } else {
    // Done before obj3dCleanUp, while faces and vertices still have the file's numbers, which the
    // groups and the uv table rely on.
    applyGroups(r);
    // Up to here the slots point to the pyramids of the material records, which several objects
    // may share. The mesh gets its own copies, because freeMaterials frees those of the records.
    for (int i = 0; i < m->nbTextures; i++) {
      midmapDef *own = midmapDup(m->textures[i]);
      if (!own)
        fail(r, READ3DS_MEMORY);
      m->textures[i] = own;
    }
    obj3dCleanUp(m);
    obj3dUpdateGeometry(m);
    char *copy = memStrdup(name.c_str());
    // Once listed, the mesh belongs to the caller's list; if it cannot be listed, it is freed here
    // with its pyramids and its name.
    if (!copy || listAdd(r->meshes, m) < 0) {
      meshFreePyramids(m);
      obj3dFree(m);
      if (copy)
        memFree(copy);
      fail(r, READ3DS_MEMORY);
    } else if (listAdd(r->names, copy) < 0) {
      memFree(copy);
      fail(r, READ3DS_MEMORY);
    }
  }
  r->mesh = NULL;
  r->uv.clear();
  r->groups.clear();
}

// Frees the material records; the rawMaterialDefs no face took are freed too.
void freeMaterials(reader3dsDef *r)
{
  for (mat3dsDef *m : r->materials) {
    midmapFree(m->texture);
    int used = 0;
    // Faces keep pointing to the materials they took, so the listed meshes are searched before one
    // is freed. The search needs the finished list, which is why it runs after the whole file is
    // walked.
    for (listDef *l = *r->meshes; l && !used; l = l->next) {
      const obj3dDef *mesh = (const obj3dDef *)l->item;
      for (int i = 0; i < mesh->nbFaces && !used; i++)
        used = face3dMaterial(&mesh->faces[i]) == m->material;
    }
    if (!used)
      rawMaterialFree(m->material);
    delete m;
  }
  r->materials.clear();
}

}  // namespace

// modelPath serves to find the texture files; with NULL, maps can be loaded only by asking the
// user in an interactive import.
int import3dsMem(const void *data, int64_t size, const char *modelPath, int interactive, listDef **meshes,
                 listDef **names)
{
  *meshes = NULL;
  *names = NULL;
  reader3dsDef r;
  r.data = (const uint8_t *)data;
  r.size = size;
  r.modelPath = modelPath;
  r.interactive = interactive;
  r.error = READ3DS_OK;
  r.mesh = NULL;
  r.meshes = meshes;
  r.names = names;
  scnReaderDef head;
  scnReaderInit(&head, data, size);
  int id = scnGetLe16(&head);
  int64_t len = scnGetLe32(&head);
  if (!head.ok || id != 0x4D4D)
    return READ3DS_NOT_3DS;
  // A wrong length in the main header is reported but does not end the import: one past the data
  // is cut to it, one under 6 leaves no chunks to walk.
  if (len < 6 || len > size) {
    fail(&r, READ3DS_SHORT);
    len = len < 6 ? 6 : size;
  }
  walk3ds(&r, 6, len, [&](const chunk3dsDef &ch) {
    if (ch.id != 0x3D3D)
      return;
    walk3ds(&r, ch.start, ch.end, [&](const chunk3dsDef &sub) {
      if (sub.id == 0xAFFF)
        material3dsRead(&r, sub);
      else if (sub.id == 0x4000)
        namedObject3dsRead(&r, sub);
    });
  });
  freeMaterials(&r);

  // Edges, orientation, and every object moved by minus the mean centre.
  int count = 0;
  vec3dDef mean = {0, 0, 0};
  for (listDef *l = *meshes; l; l = l->next, count++) {
    obj3dDef *m = (obj3dDef *)l->item;
    if (!obj3dBuildEdges(m, NULL))
      fail(&r, READ3DS_MEMORY);
    obj3dFixOrientation(m);
    vec3dDef c;
    obj3dCentroid(m, &c);
    vec3dAdd(&mean, &mean, &c);
  }
  // One shift for all meshes keeps their places relative to each other: centres at x = 2 and x = 6
  // have the mean 4, so both move by -4. Each centre counts the same, whatever the size of its
  // mesh.
  if (count > 0) {
    mat3dDef t;
    mat3dIdentity(&t);
    t.m[3] = -mean.x / count;
    t.m[7] = -mean.y / count;
    t.m[11] = -mean.z / count;
    for (listDef *l = *meshes; l; l = l->next)
      obj3dTransform((obj3dDef *)l->item, &t);
  }
  return r.error;
}

// The lists are cleared before loading, so they are empty when the file cannot be read. The path
// is passed on as modelPath for the texture lookup.
int import3dsFile(const char *path, int interactive, listDef **meshes, listDef **names)
{
  *meshes = NULL;
  *names = NULL;
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, kMaxFile))
    return READ3DS_CANNOT_OPEN;
  return import3dsMem(bytes.data(), (int64_t)bytes.size(), path, interactive, meshes, names);
}
