// DXF import and export.
#include "dxffile.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "material.h"
#include "paths.h"
#include "strutil.h"
#include "scnbytes.h"
#include "tables.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// ---- Palette ------------------------------------------------------------------------

struct paletteDef {
  // Indexed by colour number, then red, green and blue.
  uint8_t rgb[256][3];
};

// The AutoCAD Color Index: 1..7 the named colours, 10..249 twenty-four hues
// at five brightness levels, each followed by its pale form, 250..255 greys.
paletteDef buildPalette()
{
  paletteDef p;
  static const uint8_t named[10][3] = {{255, 255, 255}, {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                       {0, 255, 255},   {0, 0, 255},   {255, 0, 255}, {255, 255, 255},
                                       {255, 0, 0},     {255, 0, 0}};
  // Fills rows 0 to 9 in one copy. The loops below fill 10 to 249 and 250 to 255, so no row of the
  // uninitialised struct is left unset.
  memcpy(p.rgb, named, sizeof named);
  // The colour circle is cut into six sectors of four steps. In each sector one channel is full,
  // one is zero and the third climbs through up or falls through down.
  static const int up[4] = {0, 63, 127, 191}, down[4] = {255, 191, 127, 63};
  static const int level[5] = {255, 165, 127, 76, 38};
  for (int k = 0; k < 24; k++) {
    // k / 4 selects the sector and f the step in it: k = 5 is sector 1, step 1, giving 191, 255,
    // 0.
    int f = k % 4, full[3];
    switch (k / 4) {
    case 0: full[0] = 255, full[1] = up[f], full[2] = 0; break;
    case 1: full[0] = down[f], full[1] = 255, full[2] = 0; break;
    case 2: full[0] = 0, full[1] = 255, full[2] = up[f]; break;
    case 3: full[0] = 0, full[1] = down[f], full[2] = 255; break;
    case 4: full[0] = up[f], full[1] = 0, full[2] = 255; break;
    default: full[0] = 255, full[1] = 0, full[2] = down[f]; break;
    }
    for (int b = 0; b < 5; b++)
      for (int c = 0; c < 3; c++) {
        // For k = 5 and b = 1 this is row 62: 191, 255, 0 scaled by 165 / 255 and rounded, giving
        // 124, 165, 0.
        p.rgb[10 + 10 * k + 2 * b][c] = (uint8_t)lround(full[c] * level[b] / 255.0);
        // The pale form first moves each channel halfway to 255 and is cut off instead of rounded.
        // Row 63 comes from 223, 255, 127.5 and gives 144, 165, 82.
        p.rgb[10 + 10 * k + 2 * b + 1][c] = (uint8_t)((full[c] + (255 - full[c]) / 2.0) * level[b] / 255.0);
      }
  }
  static const int greys[6] = {84, 118, 152, 186, 220, 255};
  for (int i = 0; i < 6; i++)
    memset(p.rgb[250 + i], greys[i], 3);
  return p;
}

// The table is built at the first call and kept for the rest of the run.
const paletteDef &palette()
{
  static const paletteDef p = buildPalette();
  return p;
}

// ---- Reader -------------------------------------------------------------------------

struct keyDef {
  // Holds scnFloatKey values, so the order serves the map alone and says nothing about position in
  // space.
  uint32_t x, y, z;
  bool operator<(const keyDef &o) const
  {
    return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z;
  }
};

// faces and faceColors run in parallel, one colour per face, so they must grow together. The faces
// hold indexes into vertices, and index finds the vertex already stored for a position.
struct dxfLayerDef {
  uint32_t color;
  std::string name;
  std::vector<vec3dDef> vertices;
  std::map<keyDef, int> index;  // exact position -> vertex
  std::vector<std::vector<int>> faces;
  std::vector<uint32_t> faceColors;
};

struct dxfReaderDef {
  FILE *f;
  // The one buffer for all reading. Pointers returned by dxfReadValue point into it and lose their
  // text at the next read, so a value needed longer must be copied.
  char line[1024];
  int64_t size;
  dxfProgressFn progress;
  std::vector<dxfLayerDef *> layers;  // front = most recently created
  int eof;
};

void tell(dxfReaderDef *r)
{
  if (r->progress)
    r->progress((int)ftell(r->f), (int)r->size);
}

// The next line without its line end; 0 at the end of the file.
int dxfReadLine(dxfReaderDef *r)
{
  // The end is remembered and the line emptied, so that reads after it keep failing and their
  // value is an empty string, not the previous line.
  if (r->eof || !fileReadLine(r->line, 1022, r->f)) {
    r->eof = 1;
    r->line[0] = 0;
    return 0;
  }
  size_t n = strlen(r->line);
  while (n > 0 && (r->line[n - 1] == '\n' || r->line[n - 1] == '\r'))
    r->line[--n] = 0;
  return 1;
}

// A group code; -1 at the end of the file.
int dxfReadCode(dxfReaderDef *r)
{
  if (!dxfReadLine(r))
    return -1;
  long v = strtol(r->line, NULL, 10);
  // Out of range codes become 100000, which no caller tests for, so such a pair is passed over and
  // -1 stays reserved for the end of the file. A line without digits reads as code 0.
  return v < 0 || v > 100000 ? 100000 : (int)v;
}

// A value line, blanks around it removed (keywords compare with it).
const char *dxfReadValue(dxfReaderDef *r)
{
  dxfReadLine(r);
  strTrim(r->line);
  return r->line;
}

float dxfReadFloat(dxfReaderDef *r)
{
  // Text that is not a number reads as 0.
  return (float)atof(dxfReadValue(r));
}

dxfLayerDef *newLayer(dxfReaderDef *r, const std::string &name, uint32_t color)
{
  dxfLayerDef *l = new dxfLayerDef();
  l->name = name;
  l->color = color;
  // Inserting at the front makes the newest layer the default in dxfRead3dFace and lets findLayer
  // meet the newer of two equal names first.
  r->layers.insert(r->layers.begin(), l);
  return l;
}

// Passes over pairs up to 0 "ENDSEC", telling progress every 102 pairs.
void dxfSkipSection(dxfReaderDef *r)
{
  for (int pairs = 1;; pairs++) {
    int code = dxfReadCode(r);
    if (code < 0)
      return;
    const char *v = dxfReadValue(r);
    // The code is tested along with the text, so ENDSEC as the value of some other code does not
    // end the section.
    if (code == 0 && strcmp(v, "ENDSEC") == 0)
      return;
    if (pairs % 102 == 0)
      tell(r);
  }
}

// Pairs of a table up to 0 "ENDTAB".  A LAYER table gives one record per
// "0 LAYER" entry with its name (2) and colour (62); records without name are
// dropped, since no face can name them.
void dxfReadTable(dxfReaderDef *r)
{
  // The first pair after TABLE names the kind of table; only 2 "LAYER" makes the entries below
  // count.
  int code = dxfReadCode(r);
  if (code < 0)
    return;
  const char *v = dxfReadValue(r);
  int isLayer = code == 2 && strcmp(v, "LAYER") == 0;
  std::string name;
  uint32_t color = 0xFFFFFF;
  int open = 0;
  // Turns the collected entry into a layer and resets the state, so one entry's name or colour
  // cannot leak into the next. An entry without a colour gets white.
  auto close = [&]() {
    if (open && !name.empty())
      newLayer(r, name, color);
    open = 0;
    name.clear();
    color = 0xFFFFFF;
  };
  for (;;) {
    code = dxfReadCode(r);
    if (code < 0)
      break;
    v = dxfReadValue(r);
    if (code == 0) {
      // Code 0 starts the next entry or ends the table; either way the entry before it is complete
      // now.
      if (isLayer)
        close();
      if (strcmp(v, "ENDTAB") == 0)
        break;
      open = isLayer && strcmp(v, "LAYER") == 0;
    } else if (open && code == 2) {
      name = v;
    } else if (open && code == 62) {
      color = dxfColorToRgb(abs(atoi(v)));  // a negative number marks a layer turned off
    }
  }
  // Covers a file that ends inside the table. After a regular ENDTAB the entry is closed already
  // and this does nothing.
  if (isLayer)
    close();
}

void dxfReadTables(dxfReaderDef *r)
{
  for (;;) {
    int code = dxfReadCode(r);
    if (code < 0)
      return;
    const char *v = dxfReadValue(r);
    if (code == 0 && strcmp(v, "ENDSEC") == 0)
      return;
    if (code == 0 && strcmp(v, "TABLE") == 0)
      dxfReadTable(r);
    tell(r);
  }
}

int dxfLayerAddVertex(dxfLayerDef *l, const vec3dDef &p)
{
  keyDef k = {scnFloatKey(p.x), scnFloatKey(p.y), scnFloatKey(p.z)};
  // emplace inserts only when the position is new, offering the index the vertex is about to get.
  // For a known position it leaves the map alone and returns the stored index, so faces of a layer
  // share equal corners.
  auto found = l->index.emplace(k, (int)l->vertices.size());
  if (found.second)
    l->vertices.push_back(p);
  return found.first->second;
}

// Names must match exactly. NULL means the name is unknown, and the caller then keeps the layer it
// has.
dxfLayerDef *findLayer(dxfReaderDef *r, const char *name)
{
  for (dxfLayerDef *l : r->layers)
    if (l->name == name)
      return l;
  return NULL;
}

// One 3DFACE: its pairs up to the next code 0, whose value is left in the line.
// Returns that code (-1 at the end of the file).
int dxfRead3dFace(dxfReaderDef *r)
{
  // Needs at least one layer, which dxfReadEntities provides before it reads entities.
  dxfLayerDef *layer = r->layers.front();
  uint32_t color = 0xFFFFFF;
  vec3dDef c[4];
  memset(c, 0, sizeof c);
  // The bits tell a coordinate that was missing from one that was given as zero.
  int seen[4] = {0, 0, 0, 0};  // bits x 1, y 2, z 4 per corner
  int code;
  for (;;) {
    code = dxfReadCode(r);
    if (code <= 0)
      break;
    if (code == 8) {
      dxfLayerDef *l = findLayer(r, dxfReadValue(r));
      if (l) {
        layer = l;
        color = l->color;
      }
    } else if (code >= 10 && code <= 33 && code % 10 <= 3) {
      // The last digit is the corner and the tens are the axis: code 12 is x of corner 2, code 31
      // is z of corner 1.
      int corner = code % 10, axis = code / 10 - 1;
      float v = dxfReadFloat(r);
      (axis == 0 ? c[corner].x : axis == 1 ? c[corner].y : c[corner].z) = v;
      seen[corner] |= 1 << axis;
    } else if (code == 62) {
      color = dxfColorToRgb(atoi(dxfReadValue(r)));
    } else {
      dxfReadValue(r);
    }
  }
  // Reads the name of the next entity into the line, where dxfReadEntities picks it up. It must
  // happen before the early return below, or the pairs would get out of step.
  if (code == 0)
    dxfReadValue(r);
  if (seen[0] != 7 || seen[1] != 7 || seen[2] != 7)
    return code;  // a face needs its first three corners
  // A missing fourth corner repeats the third, and the comparison below then makes the face a
  // triangle.
  if (seen[3] != 7)
    c[3] = c[2];
  int n = c[2].x == c[3].x && c[2].y == c[3].y && c[2].z == c[3].z ? 3 : 4;
  std::vector<int> face;
  for (int k = 0; k < n; k++)
    face.push_back(dxfLayerAddVertex(layer, c[k]));
  layer->faces.push_back(face);
  layer->faceColors.push_back(color);
  return code;
}

void dxfReadEntities(dxfReaderDef *r, const char *defaultLayer)
{
  // Without a LAYER table the faces still need somewhere to go, so one white layer with the
  // default name is made.
  if (r->layers.empty())
    newLayer(r, defaultLayer ? defaultLayer : "", 0xFFFFFF);
  int code = dxfReadCode(r);
  const char *v = code >= 0 ? dxfReadValue(r) : "";
  // At the top of each turn code and v hold a pair that has been read but not handled; every
  // branch that stays in the loop must leave the next pair there.
  while (code >= 0) {
    tell(r);
    if (code == 0 && strcmp(v, "3DFACE") == 0) {
      code = dxfRead3dFace(r);  // the line holds the next entity's name
      v = r->line;
    } else if (code == 0 && strcmp(v, "ENDSEC") == 0) {
      return;
    } else if (code == 0) {
      // Another entity: its lines are passed over until one names a 3DFACE
      // or the end of the section.
      while (dxfReadLine(r)) {
        strTrim(r->line);
        if (strcmp(r->line, "3DFACE") == 0 || strcmp(r->line, "ENDSEC") == 0)
          break;
      }
      if (r->eof)
        return;
      // The line was found without its code being looked at, so the code is set to what a pair
      // with this value carries.
      code = 0;
      v = r->line;
    } else {
      while ((code = dxfReadCode(r)) > 0)
        dxfReadValue(r);
      v = code == 0 ? dxfReadValue(r) : "";
    }
  }
}

void dxfReadSection(dxfReaderDef *r, const char *defaultLayer)
{
  tell(r);
  int code = dxfReadCode(r);
  // Without a name the section is not read here; the caller goes on looking for the next pair it
  // knows.
  if (code != 2)
    return;
  // Copied, because the section readers overwrite the line.
  std::string name = dxfReadValue(r);
  if (name == "TABLES")
    dxfReadTables(r);
  else if (name == "ENTITIES")
    dxfReadEntities(r, defaultLayer);
  else
    dxfSkipSection(r);
  tell(r);
}

// The meshes of the layers, materials made per colour over the whole import.
int buildMeshes(dxfReaderDef *r, listDef **meshes, listDef **names)
{
  // Keyed by colour and shared by faces of different meshes. A material is named after the layer
  // in which its colour was first met, for example walls_ff0000.
  std::map<uint32_t, rawMaterialDef *> materials;
  int ok = 1;
  for (dxfLayerDef *l : r->layers) {
    if (l->faces.empty() || !ok)
      continue;
    obj3dDef *m = obj3dNew();
    int nv = (int)l->vertices.size(), nf = (int)l->faces.size();
    if (!m || !(m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef))) || !(m->faces = face3dArrayNew(nf))) {
      obj3dFree(m);
      ok = 0;
      break;
    }
    m->nbVertices = nv;
    for (int i = 0; i < nv; i++) {
      m->vertices[i].x = l->vertices[i].x;
      m->vertices[i].y = l->vertices[i].y;
      m->vertices[i].z = l->vertices[i].z;
    }
    for (int i = 0; i < nf && ok; i++) {
      face3dDef *fc = &m->faces[i];
      int n = (int)l->faces[i].size();
      if (!(fc->vertexIndexes = (int *)memAlloc(n * (int64_t)sizeof(int)))) {
        ok = 0;
        break;
      }
      // Raised one face at a time, after that face has its index array, so that freeing the mesh
      // after a failure covers just the faces filled so far.
      m->nbFaces = i + 1;
      fc->nbPoints = n;
      memcpy(fc->vertexIndexes, l->faces[i].data(), n * sizeof(int));
      uint32_t key = l->faceColors[i];
      // The key is red, green, blue from the high byte down: 0xff8000 splits into 255, 128, 0.
      fc->red = (int)(key >> 16);
      fc->green = (int)(key >> 8 & 255);
      fc->blue = (int)(key & 255);
      fc->colorIndex = colorIndexNearest(key);
      // A reference into the map: a colour not met before gives a null entry, and assigning to mat
      // stores the new material where the cleanup below finds it.
      rawMaterialDef *&mat = materials[key];
      if (!mat) {
        mat = rawMaterialCopy(face3dMaterial(fc));
        char buf[32];
        snprintf(buf, sizeof buf, "_%06x", key);
        std::string name = l->name + buf;
        char *copy = mat ? memStrdup(name.c_str()) : NULL;
        if (!copy) {
          rawMaterialFree(mat);
          // Cleared so that the cleanup does not free the same material a second time.
          mat = NULL;
          ok = 0;
          break;
        }
        memFree(mat->name);
        mat->name = copy;
        mat->diffuse[0] = (uint8_t)fc->red;
        mat->diffuse[1] = (uint8_t)fc->green;
        mat->diffuse[2] = (uint8_t)fc->blue;
        memset(mat->specular, 0, 3);
      }
      if (!face3dSetMaterial(fc, mat)) {
        ok = 0;  // no slot left for another material
        break;
      }
    }
    obj3dComputeFacePlanes(m);
    obj3dComputeBoundSphere(m);
    char *name = memStrdup(l->name.c_str());
    // The list is tried last, so whenever this condition holds the mesh is not in the list and has
    // to be freed here.
    if (!ok || !name || listAdd(meshes, m) < 0) {
      obj3dFree(m);
      if (name)
        memFree(name);
      ok = 0;
    } else if (listAdd(names, name) < 0) {
      // The mesh is in the list by now and is freed with it below; only the name is still loose.
      memFree(name);
      ok = 0;
    }
  }
  if (!ok) {
    // Faces of meshes already listed point at these materials: free both.
    for (listDef *l = *meshes; l; l = l->next)
      obj3dFree((obj3dDef *)l->item);
    listFree(meshes);
    listFreeWith(names, listFreeItem);
    for (auto &e : materials)
      rawMaterialFree(e.second);
  }
  // On success meshes and names have the same length and order, with layers that have no faces
  // left out.
  return ok;
}

}  // namespace

uint32_t dxfColorToRgb(int number)
{
  // Numbers outside the table give white.
  if (number < 0 || number > 255)
    return 0xFFFFFF;
  const uint8_t *c = palette().rgb[number];
  // Red goes into the high byte, so number 1 gives 0xff0000.
  return (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
}

int dxfNearestColor(int red, int green, int blue)
{
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < 256; i++) {
    const uint8_t *c = palette().rgb[i];
    long d = (long)(c[0] - red) * (c[0] - red) + (long)(c[1] - green) * (c[1] - green) +
             (long)(c[2] - blue) * (c[2] - blue);
    // Only a strictly smaller distance replaces the best one, so among equal rows the lowest
    // number wins: pure red is in rows 1, 8, 9 and 10 and gives 1.
    if (bestDist < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

// Reads the stream into layers first and builds the meshes afterwards. The stream stays open for
// the caller to close. A file without faces succeeds with empty lists.
int importDxfStream(FILE *f, int64_t size, const char *defaultLayer, listDef **meshes, listDef **names,
                    dxfProgressFn progress)
{
  *meshes = NULL;
  *names = NULL;
  dxfReaderDef r;
  r.f = f;
  r.size = size;
  r.progress = progress;
  r.eof = 0;
  for (;;) {
    int code = dxfReadCode(&r);
    if (code < 0)
      break;
    if (code != 0 && code != 999)
      continue;  // read without its value: the next line is taken as a code
    // The value of a 999 comment is read as well, so that its text is not taken for a group code.
    const char *v = dxfReadValue(&r);
    if (code == 0 && strcmp(v, "EOF") == 0)
      break;
    if (code == 0 && strcmp(v, "SECTION") == 0)
      dxfReadSection(&r, defaultLayer);
  }
  if (progress)
    progress(100, 100);
  int ok = buildMeshes(&r, meshes, names);
  // The meshes have their own copies of positions, indexes and names, so the layers can go whether
  // or not building succeeded.
  for (dxfLayerDef *l : r.layers)
    delete l;
  return ok;
}

int importDxfFile(const char *path, listDef **meshes, listDef **names, dxfProgressFn progress)
{
  *meshes = NULL;
  *names = NULL;
  FILE *f = path ? fileOpen(path, "r") : NULL;
  if (!f)
    return 0;
  long size = fileSize(f);
  // A file without LAYER table names its one layer after the file alone,
  // not the folders it lies in.
  int ok = importDxfStream(f, size, xchObjectName(path).c_str(), meshes, names, progress);
  fclose(f);
  return ok;
}

static void writeCorner(FILE *f, int slot, const vertex3dDef *p)
{
  // The slot is appended to the axis digit: slot 2 writes the codes 12, 22 and 32, which
  // dxfRead3dFace takes apart again.
  fprintf(f, "  1%d\n%f\n  2%d\n%f\n  3%d\n%f\n", slot, p->x, slot, p->y, slot, p->z);
}

// The list of names is not used; each mesh is written to a layer named by its position in the
// list, counted from 0.
int exportDxfFile(const char *path, listDef *meshes, listDef *)
{
  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  fprintf(f, "0\nSECTION\n2\nENTITIES\n");
  int counter = 0, ok = 1;
  for (listDef *l = meshes; l; l = l->next, counter++) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      int n = fc->nbPoints, color = dxfNearestColor(fc->red, fc->green, fc->blue);
      // All indexes of a face are checked before any of its corners is written. One bad index
      // clears ok, which stops the writing of further faces and is handed to scnCommit.
      for (int k = 0; k < n; k++)
        if (fc->vertexIndexes[k] < 0 || fc->vertexIndexes[k] >= m->nbVertices)
          ok = 0;
      if (!ok)
        break;
      const vertex3dDef *v = m->vertices;
      const int *ix = fc->vertexIndexes;
      if (n == 4) {
        fprintf(f, "  0\n3DFACE\n  8\n%d\n  62\n%d\n", counter, color);
        writeCorner(f, 0, &v[ix[0]]);
        // Corners go out as 0, 3, 2, 1, which reverses the direction around the face; the
        // triangles below are turned the same way.
        writeCorner(f, 1, &v[ix[3]]);
        writeCorner(f, 2, &v[ix[2]]);
        writeCorner(f, 3, &v[ix[1]]);
        continue;
      }
      // Other faces are cut into a fan around corner 0. Five points give 0 2 1, 0 3 2 and 0 4 3;
      // fewer than three points write nothing.
      for (int j = 1; j + 1 < n; j++) {
        fprintf(f, "  0\n3DFACE\n  8\n%d\n  62\n%d\n", counter, color);
        writeCorner(f, 0, &v[ix[0]]);
        writeCorner(f, 1, &v[ix[j + 1]]);
        writeCorner(f, 2, &v[ix[j]]);
        // The record has four corners, so a triangle repeats its third, which the reader
        // recognises as a triangle.
        writeCorner(f, 3, &v[ix[j]]);
      }
    }
  }
  fprintf(f, "0\nENDSEC\n0\nEOF\n");
  return scnCommit(f, tmp, path, ok);
}
