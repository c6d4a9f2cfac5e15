// Wavefront OBJ and MTL import and export.
#include "objfile.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "imgfile.h"
#include "meshchunk.h"
#include "midmap.h"
#include "intutil.h"
#include "paths.h"
#include "raster.h"
#include "scnbytes.h"
#include "tables.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// Does nothing when no warn hook is set, so an import can run without a user interface.
void warn(const std::string &text)
{
  if (xchUi.warn)
    xchUi.warn("Read obj file", text.c_str());
}

// One line of at most 511 characters; a last line without a line end counts.
// 0 at the end of the file.
int objReadLine(FILE *f, char *line)
{
  // line needs room for 512 characters. A longer line is delivered in pieces: one of 600
  // characters comes back as 511 and then 89.
  int n = 0, c = EOF;
  while (n < 511 && (c = getc(f)) != EOF && c != '\n' && c != '\r')
    if (c != 0)
      line[n++] = (char)c;
  line[n] = 0;
  // CR LF is taken as one line end. After a lone CR the next character belongs to the following
  // line and is pushed back.
  if (c == '\r') {
    int next = getc(f);
    if (next != '\n' && next != EOF)
      ungetc(next, f);
  }
  // An empty line still gives 1, because its line end was read; 0 needs the end of the file with
  // nothing collected.
  return c != EOF || n > 0;
}

// A plain prefix test: a word without a trailing blank also matches longer keywords that begin
// with it.
int starts(const char *line, const char *word)
{
  return strncmp(line, word, strlen(word)) == 0;
}

// The text after a keyword of length n and one separating character, or
// NULL when the line ends first.
const char *after(const char *line, size_t n)
{
  // "usemtl red" with n = 6 gives "red". A bare "usemtl", which is also what objLineNormalize
  // leaves of "usemtl ", gives NULL.
  return strlen(line) > n ? line + n + 1 : NULL;
}

// trunc(v) in 8 bits.
uint8_t byteOf(float v)
{
  // The value wraps and isn't clamped: 300 gives 44.
  return (uint8_t)(truncInt(v) & 255);
}

// A colour component 0..1 as the nearest of 0..255 (in 8 bits like byteOf):
// written as x / 255 with six decimals it reads back just short of x, which
// truncating would lower by one at every trip through the file.
uint8_t colourByteOf(float v)
{
  // 2 is written as 0.007843, which times 255 is 1.999965; adding 0.5 before the floor gives 2
  // again.
  return byteOf(floorf(v * 255.0f + 0.5f));
}

// Frees the file name and leaves map->map alone, since the pyramids pass to the mesh or are freed
// by whoever still holds them.
void freeMap(objMapDef *m)
{
  if (m->file)
    memFree(m->file);
  m->file = NULL;
}

// The record borrows mat. The indices start at -1 because 0 is a valid texture slot.
objMaterialDef *newMaterialRecord(rawMaterialDef *mat)
{
  objMaterialDef *r = (objMaterialDef *)memCalloc(1, sizeof(objMaterialDef));
  if (!r)
    return NULL;
  r->material = mat;
  r->diffuse.index = r->bump.index = r->unused.index = r->opacity.index = -1;
  return r;
}

// Loads a map named in an MTL file into slot: resolved beside the MTL file,
// else asked of the user.  grey makes a grey pyramid.
void loadMap(const char *mtlPath, const char *name, const char *what, int grey, objMapDef *slot, int *nextIndex)
{
  std::string path;
  rasterDef *r = NULL;
  if (xchResolveModelFile(mtlPath, name, 1, &path))
    r = rasterLoad(path.c_str());
  if (!r) {
    // Options in front of the name ("-s 1 1 1 name.jpg"): the last word.
    const char *last = strrchr(name, ' ');
    if (last && xchResolveModelFile(mtlPath, last + 1, 1, &path))
      r = rasterLoad(path.c_str());
  }
  if (!r) {
    // The name is reported even when the user can then choose a file. Without a chooseFile hook,
    // or without a choice, the slot stays as it was and no index is used up.
    warn(std::string(what) + " " + name + " not found.");
    char *chosen = xchUi.chooseFile ? xchUi.chooseFile(xchFilterFor(name).c_str()) : NULL;
    if (chosen) {
      r = rasterLoad(chosen);
      memFree(chosen);
    }
  }
  if (!r)
    return;
  midmapDef *m = NULL;
  // The grey raster is a temporary made for the pyramid and is released whether midmapNewGrey
  // succeeded or not.
  if (grey) {
    morasterDef *g = morasterFromRaster(r);
    m = g ? midmapNewGrey(g) : NULL;
    morasterFree(g);
  } else {
    m = midmapNew(r, MIDMAP_RASTER);
  }
  rasterFree(r);
  if (!m)
    return;
  // A second map of the same kind in one material replaces the first and takes a new index. If the
  // first had index 0 and the second gets 1, texture slot 0 simply stays NULL in the mesh.
  midmapFree(slot->map);
  freeMap(slot);
  slot->map = m;
  slot->file = memStrdup(name);
  slot->index = (*nextIndex)++;
}

// current is the material of the last "usemtl" line and is given to each face read. nextIndex runs
// on over all MTL files and ends up as the number of texture slots.
struct objReaderDef {
  listDef *materials;  // objMaterialDef, read ones at the front, the default last
  objMaterialDef *current;
  objMaterialDef *dflt;  // the record of the default material
  int nextIndex;
};

// Pyramids and materials aren't freed with the records, so finishMaterials must have handed them
// on or freed them before.
void freeRecords(listDef **materials)
{
  for (listDef *l = *materials; l; l = l->next)
    objMaterialFree((objMaterialDef *)l->item);
  listFree(materials);
}

}  // namespace

// The pyramids and the material record survive this call; they belong to the mesh or, after an
// export, still to the exported meshes.
void objMaterialFree(objMaterialDef *m)
{
  if (!m)
    return;
  freeMap(&m->diffuse);
  freeMap(&m->bump);
  freeMap(&m->unused);
  freeMap(&m->opacity);
  memFree(m);
}

// Works in place, as out can't overtake p. A blank is just remembered and written before the next
// character, so runs shrink to one and blanks at both ends vanish: "  f  1 2 " becomes "f 1 2".
// Tabs are kept.
void objLineNormalize(char *line)
{
  char *out = line;
  int blank = 0;
  for (const char *p = line; *p; p++) {
    if (*p == '\r' || *p == '\n')
      continue;
    if (*p == ' ') {
      blank = out != line;
      continue;
    }
    if (blank)
      *out++ = ' ';
    blank = 0;
    *out++ = *p;
  }
  *out = 0;
}

// Cuts text in place, and the list items point into it, so they live as long as text does and only
// the list is to be freed. Empty parts count: "1//3" gives "1", "" and "3", and an empty text
// gives one empty part.
int stringSplit(char *text, char separator, listDef **parts)
{
  *parts = NULL;
  int n = 0;
  char *start = text;
  for (char *p = text;; p++) {
    if (*p == separator || *p == 0) {
      // The end must be noted before the next statement overwrites the character with 0, or each
      // separator would look like the end of the text.
      int end = *p == 0;
      *p = 0;
      listAppend(parts, start);
      n++;
      if (end)
        break;
      start = p + 1;
    }
  }
  return n;
}

// Materials are added to the list the caller passes and *nextIndex is counted on, so several
// libraries can be read one after the other into the same list.
int importMtlFile(const char *path, listDef **materials, int *nextIndex)
{
  FILE *f = path ? fileOpen(path, "r") : NULL;
  if (!f) {
    warn(std::string("Material file '") + (path ? path : "") + "' not found.");
    return 0;
  }
  char line[512];
  objMaterialDef *cur = NULL;
  int id = 0;
  while (objReadLine(f, line)) {
    if (starts(line, "newmtl ")) {
      objLineNormalize(line);
      const char *name = after(line, 6);
      rawMaterialDef *mat = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
      objMaterialDef *rec = mat ? newMaterialRecord(mat) : NULL;
      // When memory runs out the unfinished material is dropped and reading stops. What was read
      // before stays in the list and the result is still 1.
      if (!rec || !(mat->name = memStrdup(name ? name : "")) || listAdd(materials, rec) < 0) {
        if (mat)
          rawMaterialFree(mat);
        if (rec)
          memFree(rec);
        break;
      }
      mat->id = ++id;
      cur = rec;
      continue;
    }
    if (!cur)
      continue;  // nothing before the first material counts
    rawMaterialDef *mat = cur->material;
    if (starts(line, "Ka") || starts(line, "Kd") || starts(line, "Ks")) {
      float c[3] = {0, 0, 0};
      // Components the line lacks stay 0, so "Kd 1" gives 255, 0, 0.
      sscanf(line + 2, "%f %f %f", &c[0], &c[1], &c[2]);
      uint8_t *dst = line[1] == 'a' ? mat->ambient : line[1] == 'd' ? mat->diffuse : mat->specular;
      for (int i = 0; i < 3; i++)
        dst[i] = colourByteOf(c[i]);
    } else if (starts(line, "Ns")) {
      float v = 0;
      sscanf(line + 2, "%f", &v);
      // Taken as it stands, without the scaling by 255 the colours get, to match the plain integer
      // writeMtl puts after "Ns".
      mat->shininess = byteOf(v);
    } else if (starts(line, "map_Bump")) {
      objLineNormalize(line);
      const char *name = after(line, 8);
      if (name && *name)
        loadMap(path, name, "Bump Map", 1, &cur->bump, nextIndex);
    } else if (starts(line, "map_d")) {
      objLineNormalize(line);
      const char *name = after(line, 5);
      if (name && *name)
        loadMap(path, name, "Opacity Map", 1, &cur->opacity, nextIndex);
    } else if (starts(line, "map_ ") || starts(line, "map_Kd")) {
      // The two spellings differ in keyword length, hence the 6 or 4 passed to after. Other "map_"
      // lines, such as "map_Ks", match no branch and are passed over.
      objLineNormalize(line);
      const char *name = after(line, starts(line, "map_Kd") ? 6 : 4);
      if (name && *name)
        loadMap(path, name, "Texture Map", 0, &cur->diffuse, nextIndex);
    }
  }
  fclose(f);
  return 1;
}

namespace {

// Reads the MTL file an mtllib line names, beside the OBJ file.
void readMtllib(objReaderDef *r, const char *modelPath, char *line)
{
  objLineNormalize(line);
  const char *name = after(line, 6);
  // Without a model path there is no folder to search, so an import from a bare stream reads no
  // library and its faces use the default material.
  if (!name || !*name || !modelPath)
    return;
  std::string path;
  if (!xchResolveModelFile(modelPath, name, 0, &path)) {
    // Several libraries on one line: the first one found.
    std::string words = name;
    size_t at = 0;
    // Stops at the first word that resolves to a file; the words after it aren't tried.
    while (path.empty() && at < words.size()) {
      size_t end = words.find(' ', at);
      std::string w = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
      std::string found;
      if (xchResolveModelFile(modelPath, w.c_str(), 0, &found))
        path = found;
      if (end == std::string::npos)
        break;
      at = end + 1;
    }
  }
  // If nothing was found, a path beside the model is passed on all the same, so that importMtlFile
  // tries it and warns with that name.
  importMtlFile(path.empty() ? (xchFolderOf(modelPath) + xchBaseName(name)).c_str() : path.c_str(), &r->materials,
                &r->nextIndex);
}

struct corner3Def {
  int v, t, n;
  int hasT, hasN;
};

// A corner's 1-based index as a 0-based one bounded to 0..count-1; 0 when
// the number does not fit an int (the face is refused).
int cornerIndex(const char *text, int count, int *index)
{
  // count must be at least 1; the callers test for an empty list first. With 8 vertices "3" gives
  // 2, "9" is bounded to 7, and "0" or an empty text gives 0.
  long long v = strtoll(text, NULL, 10);
  if (v < INT32_MIN || v > INT32_MAX)
    return 0;
  v -= 1;
  *index = (int)(v < 0 ? 0 : v > count - 1 ? count - 1 : v);
  return 1;
}

// One "f" line after its first two characters.
int readFace(objReaderDef *r, char *text, obj3dDef *m, const std::vector<float> &uv, face3dDef *fc)
{
  // text is cut up in place, first at blanks and then at slashes. On 0 the face may hold arrays
  // already, and readObj releases it.
  objLineNormalize(text);
  listDef *tokens = NULL;
  stringSplit(text, ' ', &tokens);
  std::vector<char *> corners;
  for (listDef *l = tokens; l; l = l->next)
    if (*(char *)l->item)
      corners.push_back((char *)l->item);
  listFree(&tokens);
  int n = (int)corners.size();
  // nbVertices counts the "v" lines read so far, so a face standing before the first vertex is
  // refused here.
  if (n < 3 || m->nbVertices == 0)
    return 0;
  if (!(fc->vertexIndexes = (int *)memAlloc(n * (int64_t)sizeof(int))))
    return 0;
  fc->nbPoints = n;
  face3dSetTexture(fc, -1);
  const objMaterialDef *mat = r->current;
  int nvt = (int)uv.size() / 2;
  for (int k = 0; k < n; k++) {
    listDef *parts = NULL;
    int np = stringSplit(corners[k], '/', &parts);
    // Parts a corner lacks become "", so the tests below need no NULL checks. The pointers lead
    // into the text and stay valid after the list is freed.
    const char *p0 = (const char *)parts->item;
    const char *p1 = np > 1 ? (const char *)parts->next->item : "";
    const char *p2 = np > 2 ? (const char *)parts->next->next->item : "";
    listFree(&parts);
    if (!cornerIndex(p0, m->nbVertices, &fc->vertexIndexes[k]))
      return 0;
    // The first corner decides for the whole face whether it has a texture, extra maps and
    // normals. Later corners only fill in what was set up here.
    if (k == 0) {
      fc->drawFunc = draw3dFaceFlat;
      if (np >= 2 && mat->diffuse.map && *p1) {
        if (!face3dSetTexture(fc, mat->diffuse.index))
          return 0;
        fc->drawFunc = draw3dFaceTextureFlat;
        if (np >= 3) {
          if (mat->bump.map && !face3dSetMap(fc, FACE3D_BUMP, mat->bump.index))
            return 0;
          if (mat->opacity.map && !face3dSetMap(fc, FACE3D_ALPHA, mat->opacity.index))
            return 0;
          fc->drawFunc = draw3dFaceTexturePhong;
        }
      }
      // "1//3" has three parts and an empty second one: no texture is set, the normals are
      // allocated and the face becomes draw3dFacePhong. A textured face becomes
      // draw3dFaceTexturePhong instead.
      if (np >= 3 && *p2 && m->nbNormals > 0) {
        if (!(fc->normalIndexes = (int *)memCalloc(n, sizeof(int))))
          return 0;
        fc->drawFunc = fc->drawFunc == draw3dFaceFlat ? draw3dFacePhong : draw3dFaceTexturePhong;
      }
    }
    // A texture index of 0 or more was set from mat->diffuse.index after testing mat->diffuse.map,
    // so the map can be used for its size below.
    if (face3dTextureIndex(fc) >= 0) {
      float u = 0, v = 0;
      // A file without "vt" lines before this face maps every corner to u = v = 0.
      if (nvt > 0) {
        int t = 0;
        if (!cornerIndex(p1, nvt, &t))
          return 0;
        u = uv[2 * t];
        v = uv[2 * t + 1];
      }
      int w = mat->diffuse.map->width, h = mat->diffuse.map->height;
      face3dTexturePos(fc)[k][0] = xchTexel(u * (float)w, w);
      face3dTexturePos(fc)[k][1] = xchTexel(v * (float)h, h);
    }
    if (fc->normalIndexes && !cornerIndex(p2, m->nbNormals, &fc->normalIndexes[k]))
      return 0;
  }
  rawMaterialDef *rm = mat->material ? mat->material : &defaultMat;
  if (!face3dSetMaterial(fc, rm))
    return 0;  // no slot left for another material
  // All imported faces get the same three shares; the face colour follows the diffuse colour of
  // the material.
  face3dSetLevels(fc, 70, 160, 20);
  fc->red = rm->diffuse[0];
  fc->green = rm->diffuse[1];
  fc->blue = rm->diffuse[2];
  fc->colorIndex = colorIndexNearest((uint32_t)(fc->red << 16 | fc->green << 8 | fc->blue));
  return 1;
}

// Hands the maps to the mesh's texture slots and frees the records; the
// materials no face took are freed too.
int finishMaterials(objReaderDef *r, obj3dDef *m)
{
  // After this the mesh owns the pyramids in its slots and the faces own their link to the
  // materials in use. It also runs when reading failed, so that readObj can clean up through the
  // mesh alone.
  int ok = 1;
  if (r->nextIndex > 0) {
    m->textures = (midmapDef **)memCalloc(r->nextIndex, sizeof(midmapDef *));
    ok = m->textures != NULL;
    m->nbTextures = ok ? r->nextIndex : 0;
  }
  for (listDef *l = r->materials; l; l = l->next) {
    objMaterialDef *rec = (objMaterialDef *)l->item;
    for (objMapDef *map : {&rec->diffuse, &rec->bump, &rec->unused, &rec->opacity}) {
      if (!map->map)
        continue;
      // A pyramid that has no slot, for instance because the slot array couldn't be allocated, is
      // freed here, as no one else would hold it afterwards.
      if (ok && map->index >= 0 && map->index < m->nbTextures)
        m->textures[map->index] = map->map;
      else
        midmapFree(map->map);
    }
    rawMaterialDef *mat = rec->material;
    // defaultMat is shared and not allocated per import, so it must not be freed.
    if (mat && mat != &defaultMat) {
      int used = 0;
      for (int i = 0; i < m->nbFaces && !used; i++)
        used = face3dMaterial(&m->faces[i]) == mat;
      if (!used)
        rawMaterialFree(mat);
    }
  }
  freeRecords(&r->materials);
  return ok;
}

// The name an "o" or "g" line gives (blanks normalised), "" when it gives none.
std::string givenName(char *line)
{
  // "o  left   wing" gives "left wing".
  objLineNormalize(line);
  const char *name = after(line, 1);
  return name ? name : "";
}

// The reader; *name (when not NULL) receives the object's name the file
// gives: its first "o" line's, else the name of its "g" lines when they all
// give the same one (the groups of several names are parts, not the whole
// mesh), else "".
obj3dDef *readObj(FILE *f, const char *modelPath, std::string *name)
{
  // Reads the file twice: the first pass counts elements, loads the material libraries and picks
  // the name, the second fills arrays of the counted size. The stream must therefore be seekable.
  objReaderDef r;
  r.materials = NULL;
  r.nextIndex = 0;
  objMaterialDef *dflt = newMaterialRecord(&defaultMat);
  // The default goes in first; listAdd puts later materials in front of it, so it ends up last.
  if (!dflt || listAdd(&r.materials, dflt) < 0) {
    if (dflt)
      memFree(dflt);
    return NULL;
  }
  r.current = r.dflt = dflt;

  char line[512];
  int64_t nv = 0, nn = 0, nt = 0, nf = 0;
  std::string objectName, groupName;  // the first "o" name; the "g" name while all agree
  int grouped = 0;
  long start = ftell(f);
  while (objReadLine(f, line)) {
    if (line[0] == 'f')
      nf++;
    else if (starts(line, "v "))
      nv++;
    else if (starts(line, "vn"))
      nn++;
    else if (starts(line, "vt"))
      nt++;
    else if (starts(line, "mtllib"))
      readMtllib(&r, modelPath, line);
    else if (name && starts(line, "o ") && objectName.empty())
      objectName = givenName(line);
    else if (name && starts(line, "g ")) {
      std::string g = givenName(line);
      // Groups "a", "b", "b" clear the name at the second line, and it stays empty, as "b" differs
      // from "" too.
      if (!grouped)
        groupName = g;
      else if (g != groupName)
        groupName.clear();
      grouped = 1;
    }
  }
  if (name)
    *name = objectName.empty() ? groupName : objectName;
  obj3dDef *m = obj3dNew();
  // The counts are turned into ints later. Texture coordinates take two floats each in uv, hence
  // half the limit.
  int ok = m && fseek(f, start, SEEK_SET) == 0 && nv < INT32_MAX && nn < INT32_MAX && nf < INT32_MAX &&
           nt < INT32_MAX / 2;
  if (ok && nv > 0)
    ok = (m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef))) != NULL;
  if (ok && nn > 0)
    ok = (m->normals = (vertex3dDef *)memCalloc(nn, sizeof(vertex3dDef))) != NULL;
  if (ok && nf > 0)
    ok = (m->faces = face3dArrayNew((int)nf)) != NULL;
  std::vector<float> uv;
  int64_t iv = 0, in = 0;
  while (ok && objReadLine(f, line)) {
    // nbFaces moves on only for an accepted face. A refused one is released and its place is
    // reused by the next, so the array may be longer than nbFaces. A bare "f" is passed as an
    // empty text, not as one past its terminator.
    if (line[0] == 'f') {
      // Counted in the first pass: a line that grew since then is not read.
      if (m->nbFaces < nf && readFace(&r, line[1] ? line + 2 : line + 1, m, uv, &m->faces[m->nbFaces]))
        m->nbFaces++;
      else if (m->nbFaces < nf)
        face3dRelease(&m->faces[m->nbFaces]);
    } else if (starts(line, "v ") && iv < nv) {
      vertex3dDef *p = &m->vertices[iv++];
      sscanf(line + 2, "%f %f %f", &p->x, &p->y, &p->z);
      // The file's z axis runs opposite to the mesh's; exportObjFile negates it again. Normals get
      // the same treatment below.
      p->z = -p->z;
      // Raised line by line, so that readFace bounds its indices to vertices already filled in.
      m->nbVertices = (int)iv;
    } else if (starts(line, "vn") && in < nn) {
      vertex3dDef *p = &m->normals[in++];
      sscanf(line + 2, "%f %f %f", &p->x, &p->y, &p->z);
      p->z = -p->z;
      m->nbNormals = (int)in;
    } else if (starts(line, "vt") && (int64_t)uv.size() < 2 * nt) {
      float u = 0, v = 0;
      sscanf(line + 2, "%f %f", &u, &v);
      uv.push_back(u);
      // v is turned upside down, 0.25 becoming 0.75, and the exporter writes 1 - v to undo it.
      uv.push_back(1.0f - v);
    } else if (starts(line, "usemtl ")) {
      objLineNormalize(line);
      const char *name = after(line, 6);
      // An unknown name falls back to the default material. Since read records stand at the front,
      // the last definition of a repeated name is found first.
      r.current = r.dflt;
      for (listDef *l = r.materials; l && name; l = l->next) {
        objMaterialDef *rec = (objMaterialDef *)l->item;
        if (rec->material && rec->material->name && strcmp(rec->material->name, name) == 0) {
          r.current = rec;
          break;
        }
      }
    }
  }
  // finishMaterials must stand on the left of &&: it has to run even when ok is already 0, or the
  // pyramids and records would stay allocated.
  ok = finishMaterials(&r, m) && ok;
  if (!m)
    return NULL;
  if (!ok) {
    // Pyramids and materials are reached through the mesh, so they have to go before the mesh
    // itself.
    meshFreePyramids(m);
    xchFreeMeshMaterials(m);
    obj3dFree(m);
    return NULL;
  }
  obj3dComputeFacePlanes(m);
  obj3dNormalizeFacePlanes(m);
  obj3dComputeBoundSphere(m);
  return m;
}

}  // namespace

obj3dDef *importObjStream(FILE *f, const char *modelPath) { return readObj(f, modelPath, NULL); }

// *name is a new string for the caller to free, from the file's contents or else from its path. It
// stays NULL when the import fails.
obj3dDef *importObjFile(const char *path, char **name)
{
  if (name)
    *name = NULL;
  FILE *f = path ? fileOpen(path, "r") : NULL;
  if (!f)
    return NULL;
  std::string given;
  obj3dDef *m = readObj(f, path, &given);
  fclose(f);
  if (m && name)
    *name = memStrdup((given.empty() ? xchObjectName(path) : given).c_str());
  return m;
}

// ---- Export ---------------------------------------------------------------------

namespace {

// The face's texture pyramid when it has one the writer can size.
midmapDef *faceTexture(const obj3dDef *m, const face3dDef *fc)
{
  // The sizes are tested because the exporter divides by them. Callers treat NULL as an untextured
  // face.
  int t = face3dTextureIndex(fc);
  if (t < 0 || t >= m->nbTextures || !m->textures || !m->textures[t] || m->textures[t]->width < 1 ||
      m->textures[t]->height < 1)
    return NULL;
  return m->textures[t];
}

// One material and texture pair in use. Both pointers are borrowed from the meshes, and index
// equals the entry's position in the vector, which faceEntry relies on.
struct entryKeyDef {
  int32_t id;
  midmapDef *texture;
  rawMaterialDef *material;
  int index;
  std::string name;  // its "newmtl" and "usemtl" name
};

// Each entry's name: its material's own where no other entry shares it, so
// a material comes back under its name; else that name with the entry index
// ("%s%02d"), made unique.
void nameEntries(std::vector<entryKeyDef> &entries)
{
  std::map<std::string, int> uses;
  for (entryKeyDef &e : entries) {
    e.name = xchNameLine(e.material ? e.material->name : NULL, "material");
    uses[e.name]++;
  }
  // Names used once are reserved before any numbered name is made. If two entries are called
  // "wood" and a third "wood00", the third keeps its name and entry 0 becomes "wood00_".
  std::set<std::string> taken;
  for (entryKeyDef &e : entries)
    if (uses[e.name] == 1)
      taken.insert(e.name);
  for (entryKeyDef &e : entries) {
    if (uses[e.name] == 1)
      continue;
    char buf[16];
    snprintf(buf, sizeof buf, "%02d", e.index);
    e.name += buf;
    while (!taken.insert(e.name).second)
      e.name += "_";
  }
}

std::string textureFile(int index)
{
  // Index 7 gives "tex07.tga" and 100 gives "tex100.tga". The MTL text and the image writer both
  // take the name from here, so they agree.
  char buf[32];
  snprintf(buf, sizeof buf, "tex%02d.tga", index);
  return buf;
}

// Material entries by (material id, texture), newest first, and each face's entry.
std::vector<entryKeyDef> buildEntries(listDef *meshes, std::vector<int> *faceEntry)
{
  std::vector<entryKeyDef> entries;  // in creation order
  for (listDef *l = meshes; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    // faceEntry gets one value per face, mesh after mesh in list order; a reader of it must walk
    // the meshes the same way.
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      rawMaterialDef *mat = face3dMaterialOrDefault(fc);
      midmapDef *tex = faceTexture(m, fc);
      int found = -1;
      // The same material under two textures makes two entries, because an MTL material names its
      // texture itself.
      for (const entryKeyDef &e : entries)
        if (e.id == mat->id && e.texture == tex) {
          found = e.index;
          break;
        }
      if (found < 0) {
        found = (int)entries.size();
        entries.push_back({mat->id, tex, mat, found, std::string()});
      }
      faceEntry->push_back(found);
    }
  }
  // Names wait until all entries exist, since whether one is shared depends on the full list.
  nameEntries(entries);
  return entries;
}

int writeMtl(const char *mtlPath, const std::vector<entryKeyDef> &entries)
{
  std::string tmp;
  FILE *f = scnCreate(mtlPath, &tmp);
  if (!f)
    return 0;
  fprintf(f, "# generated by Zevora\n# \n");
  // Runs backwards, so the newest entry comes first in the file.
  for (int k = (int)entries.size() - 1; k >= 0; k--) {
    const entryKeyDef &e = entries[k];
    const rawMaterialDef *m = e.material;
    fprintf(f, "newmtl %s\n", e.name.c_str());
    fprintf(f, "Ka %f %f %f\n", m->ambient[0] / 255.0, m->ambient[1] / 255.0, m->ambient[2] / 255.0);
    fprintf(f, "Kd %f %f %f\n", m->diffuse[0] / 255.0, m->diffuse[1] / 255.0, m->diffuse[2] / 255.0);
    fprintf(f, "Ks %f %f %f\n", m->specular[0] / 255.0, m->specular[1] / 255.0, m->specular[2] / 255.0);
    fprintf(f, "Ns %d\n", m->shininess);
    if (e.texture)
      fprintf(f, "map_Kd %s\n", textureFile(e.index).c_str());
    fprintf(f, "\n");
  }
  if (!scnCommit(f, tmp, mtlPath, 1))
    return 0;
  // The textures go beside the material file that names them.
  std::string folder = xchFolderOf(mtlPath);
  int ok = 1;
  // Files are named by entry, so a texture used with two materials is written twice under two
  // names. A failed image doesn't stop the others but makes the result 0.
  for (const entryKeyDef &e : entries) {
    if (!e.texture)
      continue;
    rasterDef *r = midmapToRaster(e.texture);
    ok &= r && tgaWrite(r, (folder + textureFile(e.index)).c_str());
    rasterFree(r);
  }
  return ok;
}

}  // namespace

// The caller gets a list of records and an array with one entry number per face. The array stays
// NULL when there are no faces or no memory for it.
int exportMtlFile(const char *mtlPath, listDef *meshes, listDef **entries, int **faceEntry)
{
  *entries = NULL;
  *faceEntry = NULL;
  std::vector<int> fe;
  std::vector<entryKeyDef> list = buildEntries(meshes, &fe);
  if (!writeMtl(mtlPath, list))
    return 0;
  for (const entryKeyDef &e : list) {
    objMaterialDef *rec = newMaterialRecord(NULL);
    if (!rec)
      break;
    rec->entry = e.index;
    // Borrowed from the mesh; objMaterialFree leaves it alone, so the caller can free the records
    // without harming the mesh.
    rec->diffuse.map = e.texture;
    rec->diffuse.index = e.index;
    if (e.texture)
      rec->diffuse.file = memStrdup(textureFile(e.index).c_str());
    listAdd(entries, rec);
  }
  if (!fe.empty() && (*faceEntry = (int *)memAlloc((int64_t)fe.size() * sizeof(int))))
    memcpy(*faceEntry, fe.data(), fe.size() * sizeof(int));
  return 1;
}

int exportObjFile(const char *path, listDef *meshes, listDef *names)
{
  if (!path)
    return 0;
  std::string mtlPath = std::string(path);
  size_t dot = mtlPath.find_last_of('.');
  size_t slash = mtlPath.find_last_of("/\\");
  // Only a dot after the last slash starts an extension: "ship.obj" becomes "ship.mtl", while
  // "dir.v2/ship" becomes "dir.v2/ship.mtl".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    mtlPath.erase(dot);
  mtlPath += ".mtl";

  std::vector<int> faceEntry;
  std::vector<entryKeyDef> entries = buildEntries(meshes, &faceEntry);
  // The material file and its images are written first; if that fails, the OBJ file isn't started.
  if (!writeMtl(mtlPath.c_str(), entries))
    return 0;

  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  fprintf(f, "# generated by Zevora\n# \n");
  // Just the base name, so the two files can be moved together.
  fprintf(f, "mtllib %s\n", xchBaseName(mtlPath.c_str()).c_str());
  // The vertices of all meshes share one numbering in the file, as do the normals; the face loop
  // below adds vBase and nBase to get from a mesh's own index to it.
  for (listDef *l = meshes; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    for (int i = 0; i < m->nbVertices; i++)
      fprintf(f, "v %f %f %f\n", m->vertices[i].x, m->vertices[i].y, -m->vertices[i].z);
  }
  fprintf(f, "\n");
  for (listDef *l = meshes; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    for (int i = 0; i < m->nbNormals; i++)
      fprintf(f, "vn %f %f %f\n", m->normals[i].x, m->normals[i].y, -m->normals[i].z);
  }
  fprintf(f, "\n");
  std::vector<int> firstVt;  // per face, mesh after mesh: its first "vt" number
  int vt = 1;
  for (listDef *l = meshes; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      const midmapDef *t = faceTexture(m, fc);
      // 0 marks an untextured face, which is free for that as "vt" numbers start at 1. Every
      // textured corner writes its own "vt": a first face of four corners takes 1 to 4 and the
      // next starts at 5.
      firstVt.push_back(t ? vt : 0);
      for (int k = 0; t && k < fc->nbPoints; k++, vt++)
        fprintf(f, "vt %f %f\n", face3dTexturePos(fc) ? face3dTexturePos(fc)[k][0] / (double)t->width : 0.0,
                1.0 - (face3dTexturePos(fc) ? face3dTexturePos(fc)[k][1] / (double)t->height : 0.0));
    }
  }
  fprintf(f, "\n");
  // A group per object and entry, "<object>_<entry>": readers join groups of
  // one name into one mesh, so the object parts are made distinct in the
  // file (the entry number after the last '_' keeps the rest apart).
  std::vector<std::string> objectNames;
  // names runs beside meshes and may be shorter or NULL. A mesh without a name is called "obj" and
  // its position, so the third one is "obj2".
  listDef *nl = names;
  for (listDef *l = meshes; l; l = l->next) {
    const char *name = nl ? (const char *)nl->item : NULL;
    if (nl)
      nl = nl->next;
    objectNames.push_back(name && *name ? xchNameUnderscores(name, "obj")
                                        : "obj" + std::to_string(objectNames.size()));
  }
  xchUniqueNames(&objectNames);
  int ok = 1;
  for (int k = (int)entries.size() - 1; k >= 0; k--) {
    const entryKeyDef &e = entries[k];
    // Each entry walks all meshes again from the first, so the bases restart at 0.
    int counter = 0, vBase = 0, nBase = 0, faceAt = 0;
    for (listDef *l = meshes; l; l = l->next, counter++) {
      const obj3dDef *m = (const obj3dDef *)l->item;
      std::string g = objectNames[counter] + "_" + std::to_string(e.index);
      fprintf(f, "g %s\nusemtl %s\n", g.c_str(), e.name.c_str());
      int normals = m->nbNormals > 0;
      for (int i = 0; i < m->nbFaces; i++) {
        const face3dDef *fc = &m->faces[i];
        if (faceEntry[faceAt + i] != e.index)
          continue;
        int t = firstVt[faceAt + i];
        fprintf(f, "f ");
        for (int c = 0; c < fc->nbPoints; c++) {
          int v = fc->vertexIndexes[c];
          // An index outside the mesh doesn't stop the loop, but ok = 0 reaches scnCommit and the
          // export counts as failed.
          if (v < 0 || v >= m->nbVertices)
            ok = 0;
          // From 0-based in the mesh to 1-based in the file: after a mesh of 8 vertices, vertex 0
          // of the next is 9.
          v += vBase + 1;
          // The four forms are v//n, v/t/n, v/t and v. Corner c has the texture number t + c,
          // because the "vt" lines of a face were written in corner order.
          if (fc->normalIndexes && normals && !t)
            fprintf(f, "%d//%d ", v, fc->normalIndexes[c] + nBase + 1);
          else if (fc->normalIndexes && normals)
            fprintf(f, "%d/%d/%d ", v, t + c, fc->normalIndexes[c] + nBase + 1);
          else if (t)
            fprintf(f, "%d/%d ", v, t + c);
          else
            fprintf(f, "%d ", v);
        }
        fprintf(f, "\n");
      }
      // Moved on for every mesh, even if none of its faces belongs to this entry, or the numbers
      // of the following meshes would be off.
      vBase += m->nbVertices;
      nBase += m->nbNormals;
      faceAt += m->nbFaces;
    }
  }
  return scnCommit(f, tmp, path, ok);
}
