// Scene objects: creation from a finished mesh, deep copy, release, the
// derived display mesh, material merging and the tools' guide shapes.
#include "modobj.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "moddoc.h"
#include "morph.h"
#include "projrec.h"
#include "scenemat.h"
#include "sceneint.h"
#include "skeleton.h"
#include "subdiv.h"
#include "symmetry.h"
#include "texture.h"

static int docHoldsMipmap(const modDocDef *doc, const midmapDef *m)
{
  for (listDef *l = doc->textures; l; l = l->next)
    if (((textureDef *)l->item)->mipmap == m)
      return 1;
  return 0;
}

// Gives every pyramid of the mesh that the document does not know a scene
// texture entry named name + slot, and puts the entry's pyramid in its place.
void modObjRegisterTextures(modDocDef *doc, obj3dDef *mesh, const char *name)
{
  for (int i = 0; i < mesh->nbTextures && mesh->textures; i++) {
    midmapDef *m = mesh->textures[i];
    if (!m || docHoldsMipmap(doc, m))
      continue;
    char texName[512];
    snprintf(texName, sizeof texName, "%s%d", name ? name : "", i);
    textureDef *tex = NULL;
    if (m->kind == MIDMAP_GREY) {
      morasterDef *grey = midmapToGrey(m);
      tex = grey ? textureNewMono(texName, grey) : NULL;
    } else {
      rasterDef *r = midmapToRaster(m);
      tex = r ? textureNew(texName, r) : NULL;
    }
    if (!tex)
      continue;
    listAdd(&doc->textures, tex);
    // A pyramid may fill several slots: all of them move to the entry's, so
    // none is left pointing at the freed one.
    for (int k = i; k < mesh->nbTextures; k++)
      if (mesh->textures[k] == m)
        mesh->textures[k] = tex->mipmap;
    midmapFree(m);
  }
}

void modObjUpdateBounds(modObjDef *obj)
{
  vec3dDef min, max;
  obj3dBoundingBox(&obj->mesh, &min, &max);
  memset(&obj->center, 0, sizeof obj->center);
  memset(&obj->max, 0, sizeof obj->max);
  obj->center.x = (min.x + max.x) / 2;
  obj->center.y = (min.y + max.y) / 2;
  obj->center.z = (min.z + max.z) / 2;
  obj->max.x = max.x;
  obj->max.y = max.y;
  obj->max.z = max.z;
}

// What a mesh handed to an object needs before it moves in: its edges when it
// has none, and its unknown pyramids registered under the object's name.
static void meshPrepare(modDocDef *doc, obj3dDef *mesh, const char *name)
{
  if (mesh->nbEdges == 0 || !mesh->edges) {
    sceneFree(mesh->edges);
    mesh->edges = NULL;
    mesh->nbEdges = 0;
    obj3dBuildEdges(mesh, sceneEdgesProgress());
  }
  modObjRegisterTextures(doc, mesh, name);
}

// And after: the renderer's drawing routines, then the bounds.
static void meshSettle(modDocDef *doc, modObjDef *obj)
{
  obj3dAssignDrawFuncs(&obj->mesh, doc->renderer / 8);
  modObjUpdateBounds(obj);
}

modObjDef *modObjNew(modDocDef *doc, int type, const char *name, obj3dDef *mesh)
{
  if (!mesh)
    return NULL;
  meshPrepare(doc, mesh, name);
  modObjDef *obj = (modObjDef *)memCalloc(1, sizeof(modObjDef));
  if (!obj) {
    obj3dFree(mesh);
    return NULL;
  }
  sceneMeshMoveIn(&obj->mesh, mesh);
  meshSettle(doc, obj);
  obj->pivot = obj->center;
  obj->visible = 1;
  csg3dInit(&obj->def, type, name);
  listAdd(&doc->objects, obj);
  selectionClear(doc);
  selectionDef *sel = selectionNew(obj);
  if (sel)
    listAdd(&doc->selection, sel);
  doc->selKind = SEL_OBJECTS;
  return obj;
}

void modObjReplaceMesh(modDocDef *doc, modObjDef *obj, obj3dDef *mesh)
{
  if (!doc || !obj || !mesh)
    return;
  modDocReleaseObject(doc, obj);
  meshPrepare(doc, mesh, obj->def.name);
  sceneMeshRelease(&obj->mesh);
  sceneMeshMoveIn(&obj->mesh, mesh);
  meshSettle(doc, obj);
  modObjDropOutsideMesh(obj);
}

// The deep copy under name (NULL: the source's).
static modObjDef *dupAs(const modObjDef *obj, const char *name)
{
  if (!obj)
    return NULL;
  modObjDef *r = (modObjDef *)memCalloc(1, sizeof(modObjDef));
  if (!r)
    return NULL;
  r->visible = 1;
  csg3dDef *def = csg3dDup(&obj->def);
  if (def) {
    r->def = *def;
    memFree(def);
  }
  if (name) {
    sceneFree(r->def.name);
    r->def.name = memStrdup(name);
  }
  sceneMeshMoveIn(&r->mesh, obj3dCopy(&obj->mesh));
  if (obj->skeleton) {
    r->skeleton = boneTreeDup(obj->skeleton);
    sequenceListDef *seqs = sequenceListDup(&obj->sequences);
    if (seqs) {
      r->sequences = *seqs;
      memFree(seqs);
    }
    // The copied keyframes still name the source's bones: move them to the
    // copy's own, so nothing in the copy points into its source.
    sequenceListRepoint(&r->sequences, obj->skeleton, r->skeleton);
  }
  r->center = obj->center;
  r->max = obj->max;
  if (obj->morphCount > 0 && obj->morphs) {
    r->morphs = (morphTargetDef **)memCalloc(obj->morphCount, sizeof(morphTargetDef *));
    if (r->morphs) {
      r->morphCount = obj->morphCount;
      for (int i = 0; i < obj->morphCount; i++)
        r->morphs[i] = morphTargetDup(obj->morphs[i]);
    }
  }
  if (obj->projectorCount > 0 && obj->projectors) {
    r->projectors = (txtProjDef **)memCalloc(obj->projectorCount, sizeof(txtProjDef *));
    if (r->projectors) {
      r->projectorCount = obj->projectorCount;
      for (int i = 0; i < obj->projectorCount; i++)
        r->projectors[i] = sceneTxtProjDup(obj->projectors[i]);
    }
  }
  r->animNode = sceneAnimNodeCopy(obj->animNode, r->def.name);
  r->povText = memStrdup(obj->povText);
  r->ribText = memStrdup(obj->ribText);
  return r;
}

modObjDef *modObjDup(const modObjDef *obj) { return dupAs(obj, NULL); }

modObjDef *modObjDupNamed(modDocDef *doc, const modObjDef *obj)
{
  if (!obj)
    return NULL;
  // "Box 003" goes on as "Box 007": the number is the document's next.
  std::string prefix = obj->def.name ? obj->def.name : "";
  while (!prefix.empty() && isdigit((unsigned char)prefix.back()))
    prefix.pop_back();
  char name[256];
  modDocNewObjectName(doc, prefix.c_str(), name, sizeof name);
  modObjDef *r = dupAs(obj, name);
  if (r)
    r->pivot = obj->pivot;
  return r;
}

modObjDef *modObjSnapshot(const modObjDef *obj)
{
  modObjDef *r = dupAs(obj, NULL);
  if (r) {
    r->pivot = obj->pivot;
    r->visible = obj->visible;
  }
  return r;
}

// The level an edit pushed above a record of from's type (csg3dPush), or
// NULL when obj has none.
static csg3dDef *pushedLevel(const modObjDef *obj, const modObjDef *from)
{
  const csg3dDef &d = obj->def;
  return d.childCount == 1 && d.children && d.children[0] && d.children[0]->type == from->def.type ? d.children[0]
                                                                                                     : NULL;
}

int modObjRestorable(const modObjDef *obj, const modObjDef *from)
{
  if (!obj || !from)
    return 0;
  const obj3dDef &a = obj->mesh, &b = from->mesh;
  return a.nbVertices == b.nbVertices && a.nbNormals == b.nbNormals && a.nbFaces == b.nbFaces &&
         (a.nbNormals == 0 || (a.normals && b.normals)) && (b.nbSaved == 0 || b.nbSaved == a.nbSaved) &&
         boneTreesAlike(obj->skeleton, from->skeleton) && (obj->def.type == from->def.type || pushedLevel(obj, from));
}

// The placement of every bone of a tree from the same-shaped tree from.
static void bonePlacementFrom(boneDef *b, const boneDef *from)
{
  b->xAxis = from->xAxis;
  b->yAxis = from->yAxis;
  b->zAxis = from->zAxis;
  b->center = from->center;
  b->length = from->length;
  for (int i = 0; i < b->nbSons; i++)
    bonePlacementFrom(b->sons[i], from->sons[i]);
}

int modObjRestoreGeometry(modObjDef *obj, const modObjDef *from)
{
  if (!modObjRestorable(obj, from))
    return 0;
  if (obj->def.type != from->def.type) {
    // The pushed level's child is the record as it was: it comes back up.
    csg3dDef *child = pushedLevel(obj, from);
    csg3dDef top = obj->def;
    obj->def = *child;
    memFree(child);
    memFree(top.children);
    top.children = NULL;
    top.childCount = 0;
    csg3dFree(&top);
  }
  obj->def.matrix = from->def.matrix;
  obj3dDef &m = obj->mesh;
  const obj3dDef &f = from->mesh;
  if (m.nbVertices > 0)
    memcpy(m.vertices, f.vertices, sizeof *m.vertices * (size_t)m.nbVertices);
  if (m.nbNormals > 0)
    memcpy(m.normals, f.normals, sizeof *m.normals * (size_t)m.nbNormals);
  for (int i = 0; i < m.nbFaces; i++) {
    m.faces[i].norm = f.faces[i].norm;
    m.faces[i].D = f.faces[i].D;
  }
  // Saved positions an edit took since (a scaling's corners) go; those
  // the snapshot had (a rest shape) come back.
  if (f.nbSaved == 0) {
    sceneFree(m.saved);
    m.saved = NULL;
    m.nbSaved = 0;
  } else {
    memcpy(m.saved, f.saved, sizeof *m.saved * (size_t)m.nbSaved);
  }
  m.nbBoundSpheres = f.nbBoundSpheres;
  memcpy(m.boundCentres, f.boundCentres, sizeof m.boundCentres);
  memcpy(m.boundRadii, f.boundRadii, sizeof m.boundRadii);
  obj->center = from->center;
  obj->max = from->max;
  obj->pivot = from->pivot;
  if (obj->skeleton)
    bonePlacementFrom(obj->skeleton, from->skeleton);
  return 1;
}

int modObjFree(modObjDef *obj)
{
  if (!obj)
    return 0;
  sceneForget(obj, sizeof *obj);
  sceneMeshRelease(&obj->mesh);
  csg3dFree(&obj->def);
  boneTreeFree(obj->skeleton);
  sequenceListClear(&obj->sequences);
  for (int i = 0; i < obj->morphCount && obj->morphs; i++)
    morphTargetFree(obj->morphs[i]);
  sceneFree(obj->morphs);
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++)
    sceneTxtProjFree(obj->projectors[i]);
  sceneFree(obj->projectors);
  sceneAnimNodeFree(obj->animNode);
  obj3dFree(obj->displayMesh);
  sceneFree(obj->povText);
  sceneFree(obj->ribText);
  memFree(obj);
  return 1;
}

void modObjFreeItem(void *obj)
{
  modObjFree((modObjDef *)obj);
}

// ---- Following an edit of the mesh -------------------------------------------------

// The one place where what points into the mesh follows its vertices: to
// (NULL: unchanged numbers) maps the nbOld vertices the edit began with.
static void followVertices(modDocDef *doc, modObjDef *obj, const int *to, int nbOld)
{
  int n = obj->mesh.nbVertices;
  boneTreeRenumber(obj->skeleton, to, nbOld, n);
  for (int i = 0; i < obj->morphCount && obj->morphs; i++)
    morphTargetRenumber(obj->morphs[i], to, nbOld, n);
  if (!doc || doc->selKind != SEL_VERTICES)
    return;
  for (listDef *l = doc->selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->object != obj)
      continue;
    int v = s->index;
    if (to)
      v = v >= 0 && v < nbOld ? to[v] : -1;
    s->index = v >= 0 && v < n ? v : -1;
  }
}

// And its faces: from[j] is the face of the edit's start that face j was
// made from (-1 for a new face, NULL: unchanged numbers).  A covered list
// keeps its order of faces now.
static void followFaces(modObjDef *obj, const int *from, int nbOld)
{
  int n = obj->mesh.nbFaces;
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++) {
    txtProjDef *p = obj->projectors[i];
    if (!p || !p->faces)
      continue;  // NULL covers every face, whatever their number
    std::vector<uint8_t> covered((size_t)(from ? nbOld : n), 0);
    for (int k = 0; k < p->faceCount; k++)
      if (p->faces[k] >= 0 && p->faces[k] < (int)covered.size())
        covered[p->faces[k]] = 1;
    std::vector<int> now;
    for (int j = 0; j < n; j++) {
      int o = from ? from[j] : j;
      if (o >= 0 && o < (int)covered.size() && covered[o])
        now.push_back(j);
    }
    int *faces = (int *)memAlloc((now.empty() ? 1 : (int64_t)now.size()) * (int64_t)sizeof(int));
    if (!faces) {
      // Without memory only what no longer exists goes.
      int kept = 0;
      for (int k = 0; k < p->faceCount; k++)
        if (p->faces[k] >= 0 && p->faces[k] < n)
          p->faces[kept++] = p->faces[k];
      p->faceCount = kept;
      continue;
    }
    if (!now.empty())
      memcpy(faces, now.data(), now.size() * sizeof(int));
    sceneFree(p->faces);
    p->faces = faces;
    p->faceCount = (int)now.size();
  }
}

void modObjEditBegin(modObjEditDef *edit, modDocDef *doc, modObjDef *obj)
{
  edit->doc = doc;
  edit->obj = obj;
  obj3dDef *mesh = &obj->mesh;
  obj3dVertexTraceBegin(&edit->vertices, mesh);
  edit->nbFaces = mesh->nbFaces;
  edit->spares = (int *)memAlloc((mesh->nbFaces > 0 ? mesh->nbFaces : 1) * (int64_t)sizeof(int));
  // A face copied from another (split, fanned, kept by a clean-up) carries
  // the copy's spare: the origin, 1-based so that a zeroed new face has none.
  for (int i = 0; edit->spares && i < mesh->nbFaces; i++) {
    edit->spares[i] = mesh->faces[i].spare;
    mesh->faces[i].spare = i + 1;
  }
}

void modObjEditEnd(modObjEditDef *edit)
{
  modObjDef *obj = edit->obj;
  obj3dDef *mesh = &obj->mesh;
  obj3dVertexTraceEnd(&edit->vertices);
  followVertices(edit->doc, obj, edit->vertices.to, edit->vertices.nbOld);
  obj3dVertexTraceFree(&edit->vertices);
  if (!edit->spares) {
    followFaces(obj, NULL, 0);
    return;
  }
  std::vector<int> from((size_t)mesh->nbFaces);
  for (int j = 0; j < mesh->nbFaces; j++) {
    face3dDef *f = &mesh->faces[j];
    int o = f->spare - 1;
    from[j] = o >= 0 && o < edit->nbFaces ? o : -1;
    f->spare = from[j] >= 0 ? edit->spares[from[j]] : 0;
  }
  followFaces(obj, from.data(), edit->nbFaces);
  sceneFree(edit->spares);
  edit->spares = NULL;
}

void modObjDropOutsideMesh(modObjDef *obj)
{
  if (!obj)
    return;
  followVertices(NULL, obj, NULL, 0);
  followFaces(obj, NULL, 0);
}

void modObjRemoveBone(modObjDef *obj, boneDef *bone)
{
  if (!bone || !bone->father)
    return;
  sequenceListDropBone(&obj->sequences, bone);
  boneRemove(bone);
}

// ---- Display mesh ------------------------------------------------------------

int modObjSymmetryPlane(const modObjDef *obj, plane3dDef *plane)
{
  const obj3dDef *m = &obj->mesh;
  int ia = obj->def.intParams[CSG3D_SYM_A], ib = obj->def.intParams[CSG3D_SYM_B];
  int ic = obj->def.intParams[CSG3D_SYM_C];
  if (!m->vertices || ia < 0 || ib < 0 || ic < 0 || ia >= m->nbVertices || ib >= m->nbVertices ||
      ic >= m->nbVertices)
    return 0;
  vec3dDef ba, bc, n;
  vec3dSub(&ba, &m->vertices[ib], &m->vertices[ia]);
  vec3dSub(&bc, &m->vertices[ib], &m->vertices[ic]);
  vec3dCross(&n, &ba, &bc);
  vec3dNormalize(&n);
  if (n.x == 0 && n.y == 0 && n.z == 0)
    return 0;
  memset(plane, 0, sizeof *plane);
  plane->normal.x = n.x;
  plane->normal.y = n.y;
  plane->normal.z = n.z;
  plane->D = vec3dDot(&n, &m->vertices[ib]);
  return 1;
}

void modObjPlaneMark(const modObjDef *obj, modObjPlaneMarkDef *mark)
{
  memset(mark, 0, sizeof *mark);
  int type = obj->def.type;
  const obj3dDef *m = &obj->mesh;
  if ((type != CSG3D_SYMMETRICAL && type != CSG3D_SYMMETRICAL_SDS) || !m->vertices)
    return;
  for (int k = 0; k < 3; k++) {
    int i = obj->def.intParams[CSG3D_SYM_A + k];
    if (i < 0 || i >= m->nbVertices)
      return;
    mark->at[k] = {m->vertices[i].x, m->vertices[i].y, m->vertices[i].z};
  }
  mark->kept = 1;
}

void modObjPlaneFollow(modObjDef *obj, const modObjPlaneMarkDef *mark)
{
  const obj3dDef *m = &obj->mesh;
  if (!mark->kept || !m->vertices || m->nbVertices <= 0)
    return;
  for (int k = 0; k < 3; k++) {
    int nearest = 0;
    double best = -1.0;
    for (int i = 0; i < m->nbVertices; i++) {
      double dx = (double)m->vertices[i].x - mark->at[k].x, dy = (double)m->vertices[i].y - mark->at[k].y;
      double dz = (double)m->vertices[i].z - mark->at[k].z, d = dx * dx + dy * dy + dz * dz;
      if (best < 0.0 || d < best) {
        nearest = i;
        best = d;
      }
    }
    obj->def.intParams[CSG3D_SYM_A + k] = nearest;
  }
}

static void markSourceFaces(obj3dDef *m)
{
  for (int i = 0; i < m->nbFaces; i++)
    m->faces[i].spare = i;
}

// One subdivision pass replacing *cur (freed); 0 when it failed (*cur freed).
static int subdivideOnce(obj3dDef **cur)
{
  obj3dDef *next = obj3dSubdivideCatmullClark(*cur);
  obj3dFree(*cur);
  *cur = next;
  return next != NULL;
}

obj3dDef *modObjGetMesh(modObjDef *obj, int sdsLevel)
{
  if (!obj)
    return NULL;
  int type = obj->def.type;
  obj3dDef *m = &obj->mesh;
  obj3dDef *r = NULL;
  if (type == CSG3D_SYMMETRICAL || type == CSG3D_SYMMETRICAL_SDS) {
    markSourceFaces(m);
    plane3dDef plane;
    // A plane that no longer lies in the mesh (vertices deleted, or a damaged
    // file) leaves the object unmirrored rather than reading past it.
    if (modObjSymmetryPlane(obj, &plane))
      r = obj3dSymmetrize(m, &plane, obj->def.floatParams[CSG3D_SYM_TOL]);
    else
      r = obj3dCopy(m);
    if (r && type == CSG3D_SYMMETRICAL_SDS && sdsLevel > 0)
      subdivideOnce(&r);
  } else if (type == CSG3D_SDS) {
    markSourceFaces(m);
    r = sdsLevel > 0 ? obj3dSubdivideCatmullClark(m) : obj3dCopy(m);
  } else {
    return NULL;
  }
  if (type == CSG3D_SDS || type == CSG3D_SYMMETRICAL_SDS)
    for (int level = 2; level <= sdsLevel && r; level++)
      subdivideOnce(&r);
  return r;
}

// ---- Materials ---------------------------------------------------------------

// Same name and the same colour and shading block.
static int sameMaterial(const rawMaterialDef *a, const rawMaterialDef *b)
{
  if ((a->name == NULL) != (b->name == NULL) || (a->name && strcmp(a->name, b->name) != 0))
    return 0;
  return memcmp(a->ambient, b->ambient, 3) == 0 && memcmp(a->diffuse, b->diffuse, 3) == 0 &&
         memcmp(a->specular, b->specular, 3) == 0 && a->shininess == b->shininess &&
         a->transparency == b->transparency && a->reflexivity == b->reflexivity &&
         a->smoothGroup == b->smoothGroup && a->noShading == b->noShading && a->doubleSided == b->doubleSided;
}

void modObjMergeMaterials(modDocDef *doc, obj3dDef *mesh, listDef *materials)
{
  int next = 1;
  for (listDef *l = doc->materials; l; l = l->next)
    if (l->item && ((rawMaterialDef *)l->item)->id + 1 > next)
      next = ((rawMaterialDef *)l->item)->id + 1;
  for (listDef *l = materials; l; l = l->next) {
    rawMaterialDef *m = (rawMaterialDef *)l->item;
    if (!m)
      continue;
    rawMaterialDef *match = NULL;
    for (listDef *d = doc->materials; d && !match; d = d->next)
      if (d->item && sameMaterial((rawMaterialDef *)d->item, m))
        match = (rawMaterialDef *)d->item;
    if (match == m)
      continue;
    // Faces can name the match only through a slot; without one left, m
    // stays a material of its own.
    if (match && rawMaterialSlot(match) < 0)
      match = NULL;
    if (match) {
      for (int i = 0; mesh && i < mesh->nbFaces; i++)
        if (face3dMaterial(&mesh->faces[i]) == m)
          face3dSetMaterial(&mesh->faces[i], match);
      sceneMaterialFree(m);
      l->item = NULL;
    } else {
      m->id = next++;
      listAdd(&doc->materials, m);
    }
  }
}

// ---- Guide shapes ------------------------------------------------------------

toolGizmoDef *toolGizmoNew(const obj3dDef *mesh, int count, const point3dDef *points)
{
  toolGizmoDef *g = (toolGizmoDef *)memCalloc(1, sizeof(toolGizmoDef));
  if (!g)
    return NULL;
  g->mesh = obj3dCopy(mesh);
  mat3dIdentity(&g->matrix);
  int ok = 1;
  g->guides = (point3dDef *)sceneCopyArray(points, count, sizeof(point3dDef), &ok);
  g->guideCount = g->guides ? count : 0;
  if (!ok || (mesh && !g->mesh)) {
    toolGizmoFree(g);
    return NULL;
  }
  return g;
}

int toolGizmoFree(toolGizmoDef *gizmo)
{
  if (!gizmo)
    return 0;
  sceneFree(gizmo->guides);
  obj3dFree(gizmo->mesh);
  memFree(gizmo);
  return 1;
}
