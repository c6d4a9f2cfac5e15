// The refresh entry points every command ends with, and the display meshes
// of subdivision and symmetric objects they keep up to date.
//
// A display mesh is derived from its object's own mesh, type and parameters
// only, so it is rebuilt when a signature of those inputs changed and kept
// otherwise: dragging one vertex of one subdivision object no longer
// subdivides every other one on each refresh.  A kept mesh gets its face
// colours copied again from the faces they came from, which is what a
// rebuild would give them.
#include <stdint.h>
#include <string.h>

#include <unordered_map>

#include "animwin.h"
#include "draw.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "morph.h"
#include "paramarea.h"
#include "scenehooks.h"
#include "toolid.h"
#include "viewrec.h"

// What a display mesh was built from.
struct displaySourceDef {
  const obj3dDef *mesh;  // the object's mesh record the display mesh came from
  uint64_t hash;         // of the inputs below
};

static std::unordered_map<const modObjDef *, displaySourceDef> displaySources;

static void hashBytes(uint64_t *h, const void *data, size_t n)
{
  const unsigned char *p = (const unsigned char *)data;
  for (size_t i = 0; i < n; i++) {
    *h ^= p[i];
    *h *= 1099511628211ull;  // FNV-1a
  }
}

template <class T>
static void hashValue(uint64_t *h, const T &v)
{
  hashBytes(h, &v, sizeof v);
}

// Everything modObjGetMesh reads: type and parameters, vertex positions, the
// faces' corners and attributes, and the edges' sharpness.
static uint64_t displayHash(const modObjDef *obj, int level)
{
  uint64_t h = 14695981039346656037ull;
  const obj3dDef *m = &obj->mesh;
  hashValue(&h, obj->def.type);
  hashValue(&h, level);
  hashBytes(&h, obj->def.intParams, sizeof obj->def.intParams);
  hashBytes(&h, obj->def.floatParams, sizeof obj->def.floatParams);
  hashValue(&h, m->nbVertices);
  for (int i = 0; i < m->nbVertices; i++) {
    const vertex3dDef &p = m->vertices[i];
    float xyz[3] = {p.x, p.y, p.z};
    hashBytes(&h, xyz, sizeof xyz);
  }
  hashValue(&h, m->nbNormals);
  if (m->normals)
    for (int i = 0; i < m->nbNormals; i++) {
      float xyz[3] = {m->normals[i].x, m->normals[i].y, m->normals[i].z};
      hashBytes(&h, xyz, sizeof xyz);
    }
  hashValue(&h, m->nbTextures);
  if (m->textures && m->nbTextures > 0)
    hashBytes(&h, m->textures, sizeof(m->textures[0]) * (size_t)m->nbTextures);
  hashValue(&h, m->nbFaces);
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef &f = m->faces[i];
    hashValue(&h, f.nbPoints);
    if (f.nbPoints > 0 && f.vertexIndexes)
      hashBytes(&h, f.vertexIndexes, sizeof(int) * (size_t)f.nbPoints);
    if (f.nbPoints > 0 && f.normalIndexes)
      hashBytes(&h, f.normalIndexes, sizeof(int) * (size_t)f.nbPoints);
    int maps[4] = {face3dTextureIndex(&f), face3dGlossIndex(&f), face3dBumpIndex(&f), face3dAlphaIndex(&f)};
    hashBytes(&h, maps, sizeof maps);
    if (face3dTextureIndex(&f) >= 0 && face3dTexturePos(&f) && f.nbPoints > 0)
      hashBytes(&h, face3dTexturePos(&f), sizeof(int[2]) * (size_t)f.nbPoints);
    int attrs[5] = {face3dHidden(&f), face3dAmbient(&f), face3dDiffuse(&f), face3dSpecular(&f), f.mark};
    hashBytes(&h, attrs, sizeof attrs);
    hashValue(&h, face3dMaterial(&f));
    hashValue(&h, (int32_t)f.drawFunc);
  }
  hashValue(&h, m->nbEdges);
  for (int i = 0; i < m->nbEdges && m->edges; i++) {
    const segmentDef &e = m->edges[i];
    int ends[2] = {e.vertex0, e.vertex1};
    hashBytes(&h, ends, sizeof ends);
    hashValue(&h, e.attr[2]);
  }
  return h;
}

static int hasDisplayMesh(int type)
{
  return type == CSG3D_SDS || type == CSG3D_SYMMETRICAL || type == CSG3D_SYMMETRICAL_SDS;
}

// The faces of a kept display mesh take the colours of the faces they came
// from again, as a rebuild would.
static void displayColorsFromSource(const modObjDef *obj)
{
  obj3dDef *d = obj->displayMesh;
  const obj3dDef *m = &obj->mesh;
  for (int i = 0; i < d->nbFaces; i++) {
    face3dDef &f = d->faces[i];
    if (f.spare < 0 || f.spare >= m->nbFaces)
      continue;
    const face3dDef &s = m->faces[f.spare];
    f.red = s.red;
    f.green = s.green;
    f.blue = s.blue;
    f.colorIndex = s.colorIndex;
  }
}

static void updateDisplayMeshes()
{
  std::unordered_map<const modObjDef *, displaySourceDef> seen;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    if (!obj || !obj->visible || !hasDisplayMesh(obj->def.type))
      continue;
    int level = obj->def.intParams[0];
    uint64_t h = displayHash(obj, level);
    auto it = displaySources.find(obj);
    if (obj->displayMesh && it != displaySources.end() && it->second.mesh == &obj->mesh && it->second.hash == h) {
      displayColorsFromSource(obj);
      seen[obj] = it->second;
      continue;
    }
    obj3dDef *old = obj->displayMesh;
    obj->displayMesh = modObjGetMesh(obj, level);
    obj3dFree(old);
    if (obj->displayMesh)
      seen[obj] = displaySourceDef{&obj->mesh, h};
  }
  // Objects gone from the scene (or hidden) are forgotten: an object made
  // later at the same address starts afresh.
  displaySources.swap(seen);
}

int refreshViews()
{
  if (modDoc.toolId == TOOL_MORPH_LIST && modDoc.morphObject) {
    obj3dDef *mesh = &modDoc.morphObject->mesh;
    morphReset(mesh);
    if (modDoc.morphTarget)
      morphApply(mesh, modDoc.morphTarget, 1.0f);
  }
  updateDisplayMeshes();
  if (!mainDialog.isOpen)
    return 1;
  if (!isParamAreaHidden() && listContains(&mainDialog.objs, &mainWidgets.browser))
    graphObjDraw(&mainWidgets.browser);
  for (graphObjDef &v : mainWidgets.views)
    if (listContains(&mainDialog.objs, &v))
      graphObjDraw(&v);
  return 1;
}

int refreshAll()
{
  // The command's work has ended: a progress it showed gives the status
  // line back to its text.
  resetStatusProgress();
  redrawStatusLine();
  showInfoText(1, NULL);
  refreshViews();
  rebuildParamArea();
  animControlSceneChanged();
  return 1;
}

static void dropBitmaps(int uvOnly)
{
  for (graphObjDef &w : mainWidgets.views) {
    viewDef *v = (viewDef *)w.app.userData;
    if (!v || (uvOnly && v->drawMode != VIEW_UV) || !v->displayBitmap)
      continue;
    freeImage(v->displayBitmap);
    v->displayBitmap = 0;
  }
}

void dropViewBitmaps() { dropBitmaps(0); }
void dropUvViewBitmaps() { dropBitmaps(1); }

void refreshReset() { displaySources.clear(); }

void shellInstallSceneHooks()
{
  sceneHooks.refreshAll = [] { refreshAll(); };
  sceneHooks.progressUpdateEdges = progressUpdateEdges;
}
