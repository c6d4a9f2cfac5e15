// Face extrusion: grouping of the selected faces, the caps and sides, and the
// moving, keeping or undoing of the result.
#include "faceextr.h"

#include <stdint.h>
#include <string.h>

#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actlog.h"
#include "csg3d.h"
#include "facerepl.h"
#include "moddoc.h"
#include "modobj.h"
#include "obj3d.h"
#include "view.h"
#include "zvmem.h"

modObjDef *faceEditedObject;

static float total;
static modObjDef *backup;
static int step;                  // the extrusion's undo step (undoNewestStep), 0 for none
static listDef *extrusions;       // faceExtrusionDef, group order
static std::vector<int> selectedBefore;  // face indices when the extrusion began, selection order

// ---- records ----

void faceExtrusionFree(faceExtrusionDef *ext)
{
  if (!ext)
    return;
  for (int i = 0; i < ext->vertexCount; i++)
    if (ext->vertices[i].faces)
      memFree(ext->vertices[i].faces);
  if (ext->vertices)
    memFree(ext->vertices);
  if (ext->interior)
    memFree(ext->interior);
  if (ext->faces)
    memFree(ext->faces);
  memFree(ext);
}

void faceExtrusionFreeItem(void *ext) { faceExtrusionFree((faceExtrusionDef *)ext); }

// ---- grouping ----

// The edges of each face of the list: every edge whose first or second face
// it is, once, in edge order.  Faces outside the list get none.
static std::unordered_map<int, std::vector<int>> edgesOfFaces(const obj3dDef *mesh, const std::vector<int> &faces)
{
  std::unordered_map<int, std::vector<int>> out;
  for (int f : faces)
    out[f];
  for (int e = 0; e < mesh->nbEdges; e++) {
    int a = obj3dFaceIndexOk(mesh, mesh->edges[e].face0), b = obj3dFaceIndexOk(mesh, mesh->edges[e].face1);
    auto ia = out.find(a);
    if (ia != out.end())
      ia->second.push_back(e);
    auto ib = b != a ? out.find(b) : out.end();
    if (ib != out.end())
      ib->second.push_back(e);
  }
  return out;
}

// The connected groups of the faces (oldest selected first), each in the
// order its faces join: the seed, then the faces of each pass over the
// waiting ones, where a face joins when it shares an edge with a face
// already in.  A face joins in the pass of its earliest neighbour when it
// comes after that neighbour in the waiting order, else one pass later; so
// the joins are taken in (pass, place) order from a queue rather than by
// rescanning the waiting faces pass after pass.
static std::vector<std::vector<int>> groupFaces(const obj3dDef *mesh, const std::vector<int> &order,
                                                const std::unordered_map<int, std::vector<int>> &edges)
{
  std::unordered_map<int, int> place;  // face -> its place in the order (first occurrence)
  for (int p = 0; p < (int)order.size(); p++)
    place.emplace(order[p], p);
  std::vector<int> group((size_t)order.size(), -1);  // by place
  std::vector<std::vector<int>> groups;
  typedef std::pair<long long, int> keyDef;  // pass * places + place, place
  for (int seed = 0; seed < (int)order.size(); seed++) {
    if (group[seed] >= 0 || place[order[seed]] != seed)
      continue;
    int g = (int)groups.size();
    groups.emplace_back();
    std::priority_queue<keyDef, std::vector<keyDef>, std::greater<keyDef>> queue;
    std::unordered_map<int, long long> best;  // place -> smallest key offered
    long long n = (long long)order.size();
    queue.push({-1, seed});
    while (!queue.empty()) {
      keyDef k = queue.top();
      queue.pop();
      int p = k.second;
      if (group[p] >= 0)
        continue;
      group[p] = g;
      groups[g].push_back(order[p]);
      long long pass = k.first < 0 ? 0 : k.first / n;
      for (int e : edges.at(order[p])) {
        const segmentDef &s = mesh->edges[e];
        int other = obj3dFaceIndexOk(mesh, s.face0) == order[p] ? obj3dFaceIndexOk(mesh, s.face1)
                                                               : obj3dFaceIndexOk(mesh, s.face0);
        auto it = place.find(other);
        if (it == place.end() || group[it->second] >= 0)
          continue;
        int q = it->second;
        long long key = (q > p || k.first < 0 ? pass : pass + 1) * n + q;
        auto b = best.find(q);
        if (b == best.end() || key < b->second) {
          best[q] = key;
          queue.push({key, q});
        }
      }
    }
  }
  return groups;
}

// ---- one group ----

struct groupBuildDef {
  faceExtrusionDef *ext = NULL;
  std::unordered_map<int, int> itemOf;       // old vertex -> item
  std::unordered_set<uint64_t> interior;     // vertex pairs, lower first
};

static uint64_t pairKey(int a, int b)
{
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b;
}

static int distinctNormal(const std::vector<vec3dDef> &counted, const vec3dDef &n)
{
  for (const vec3dDef &c : counted)
    if (1.0f - (n.x * c.x + n.y * c.y + n.z * c.z) < 1.0f / 1024.0f)
      return 0;
  return 1;
}

// The vertex items and interior pairs of a group (faces in join order).
static int groupItems(groupBuildDef *b, const obj3dDef *mesh, const std::vector<int> &faces,
                      const std::unordered_map<int, std::vector<int>> &edges)
{
  std::unordered_set<int> inGroup(faces.begin(), faces.end());
  std::unordered_set<int> seenEdge;
  std::vector<std::vector<int>> faceLists;
  std::vector<int> olds;
  auto touch = [&](int v, int f) {
    auto it = b->itemOf.find(v);
    int item;
    if (it == b->itemOf.end()) {
      item = (int)olds.size();
      b->itemOf[v] = item;
      olds.push_back(v);
      faceLists.emplace_back();
    } else {
      item = it->second;
    }
    std::vector<int> &l = faceLists[item];
    for (int x : l)
      if (x == f)
        return;
    l.push_back(f);
  };
  std::vector<int> pairs;
  for (int f : faces)
    for (int e : edges.at(f)) {
      if (!seenEdge.insert(e).second)
        continue;
      const segmentDef &s = mesh->edges[e];
      int a = obj3dFaceIndexOk(mesh, s.face0), c = obj3dFaceIndexOk(mesh, s.face1);
      int inner = a != c && inGroup.count(a) && inGroup.count(c);
      if (inner) {
        pairs.push_back(s.vertex0);
        pairs.push_back(s.vertex1);
        b->interior.insert(pairKey(s.vertex0, s.vertex1));
      }
      for (int v : {s.vertex0, s.vertex1}) {
        if (inner) {
          touch(v, a);
          touch(v, c);
        } else {
          touch(v, inGroup.count(a) ? a : c);
        }
      }
    }
  faceExtrusionDef *ext = b->ext;
  ext->vertexCount = (int)olds.size();
  ext->vertices = ext->vertexCount ? (faceExtrudeVertexDef *)memCalloc(ext->vertexCount, sizeof *ext->vertices) : NULL;
  ext->interiorCount = (int)pairs.size() / 2;
  ext->interior = ext->interiorCount ? (int(*)[2])memAlloc(pairs.size() * sizeof(int)) : NULL;
  if ((ext->vertexCount && !ext->vertices) || (ext->interiorCount && !ext->interior))
    return 0;
  if (ext->interiorCount)
    memcpy(ext->interior, pairs.data(), pairs.size() * sizeof(int));
  for (int i = 0; i < ext->vertexCount; i++) {
    faceExtrudeVertexDef &it = ext->vertices[i];
    it.oldIndex = olds[i];
    it.newIndex = -1;
    std::vector<vec3dDef> counted;
    vec3dDef dir = {0, 0, 0};
    for (int f : faceLists[i]) {
      const vec3dDef &n = mesh->faces[f].norm;
      if (!distinctNormal(counted, n))
        continue;
      counted.push_back(n);
      dir.x += n.x, dir.y += n.y, dir.z += n.z;
    }
    it.direction = dir;
    it.faceCount = (int)faceLists[i].size();
    it.faces = (int *)memAlloc(it.faceCount * sizeof(int));
    if (!it.faces)
      return 0;
    memcpy(it.faces, faceLists[i].data(), it.faceCount * sizeof(int));
  }
  return 1;
}

// A copy of src's record with its own corner arrays of n corners (normals
// when src has them, texture positions when src is textured).
static int copyFace(face3dDef *dst, const face3dDef *src, int n, int textured)
{
  *dst = *src;
  dst->nbPoints = n;
  dst->vertexIndexes = (int *)memAlloc(n * sizeof(int));
  dst->normalIndexes = src->normalIndexes ? (int *)memAlloc(n * sizeof(int)) : NULL;
  dst->tex = face3dTexNew(src, n, textured);
  return dst->vertexIndexes && (!src->normalIndexes || dst->normalIndexes) && (dst->tex || !face3dTexKept(src, textured));
}

// The items of face f's corners, or an empty list when a corner has none
// (the face then stays as it is).
static std::vector<faceExtrudeVertexDef *> cornerItems(groupBuildDef *b, const face3dDef *f)
{
  std::vector<faceExtrudeVertexDef *> items((size_t)f->nbPoints);
  for (int k = 0; k < f->nbPoints; k++) {
    auto it = b->itemOf.find(f->vertexIndexes[k]);
    if (it == b->itemOf.end())
      return {};
    items[k] = &b->ext->vertices[it->second];
  }
  return items;
}

// Appends the records to a point array in one step.  0 when memory runs
// out (the array unchanged).
static int appendPoints(vertex3dDef **array, int *nb, const std::vector<vertex3dDef> &add)
{
  if (add.empty())
    return 1;
  vertex3dDef *grown = (vertex3dDef *)memAlloc(((int64_t)*nb + (int64_t)add.size()) * (int64_t)sizeof(vertex3dDef));
  if (!grown)
    return 0;
  if (*nb > 0)
    memcpy((void *)grown, (const void *)*array, (size_t)*nb * sizeof(vertex3dDef));
  memcpy((void *)(grown + *nb), (const void *)add.data(), add.size() * sizeof(vertex3dDef));
  if (*array)
    memFree(*array);
  *array = grown;
  *nb += (int)add.size();
  return 1;
}

// Replaces face i (an id of the replacement run; a group member whose
// corners all have items with their new vertices) by its cap and the sides
// of its outline; the cap's normals start at normalBase.  s + 1, or 0 when
// f stays (a corner without an item, or memory ran out).
static int extrudeOne(groupBuildDef *b, faceEditDef *ed, int i, int normalBase)
{
  face3dDef *f = faceEditFace(ed, i);
  int n = f->nbPoints;
  std::vector<faceExtrudeVertexDef *> items = cornerItems(b, f);
  if (items.empty())
    return 0;
  std::vector<int> outline;
  for (int k = 0; k < n; k++)
    if (!b->interior.count(pairKey(f->vertexIndexes[k], f->vertexIndexes[(k + 1) % n])))
      outline.push_back(k);
  int s = (int)outline.size();
  int textured = face3dTextureIndex(f) >= 0 && face3dTexturePos(f);
  face3dDef *faces = (face3dDef *)memCalloc(s + 1, sizeof(face3dDef));
  if (!faces)
    return 0;
  int ok = copyFace(&faces[0], f, n, textured);
  for (int k = 0; ok && k < n; k++) {
    faces[0].vertexIndexes[k] = items[k]->newIndex;
    if (faces[0].normalIndexes)
      faces[0].normalIndexes[k] = normalBase + k;
    if (textured)
      face3dTexturePos(&faces[0])[k][0] = face3dTexturePos(f)[k][0], face3dTexturePos(&faces[0])[k][1] = face3dTexturePos(f)[k][1];
  }
  for (int j = 0; ok && j < s; j++) {
    face3dDef *side = &faces[j + 1];
    ok = copyFace(side, f, 4, textured);
    if (!ok)
      break;
    int k = outline[j], k1 = (k + 1) % n;
    const int corner[4] = {k, k1, k1, k};
    const int vi[4] = {f->vertexIndexes[k], f->vertexIndexes[k1], items[k1]->newIndex, items[k]->newIndex};
    for (int c = 0; c < 4; c++) {
      side->vertexIndexes[c] = vi[c];
      if (side->normalIndexes)
        side->normalIndexes[c] = c < 2 ? f->normalIndexes[corner[c]] : normalBase + corner[c];
      if (textured)
        face3dTexturePos(side)[c][0] = face3dTexturePos(f)[corner[c]][0], face3dTexturePos(side)[c][1] = face3dTexturePos(f)[corner[c]][1];
    }
  }
  if (!ok || faceEditReplace(ed, i, faces, s + 1, NULL, 0, NULL, 0) < 0) {
    for (int j = 0; j <= s; j++)
      face3dRelease(&faces[j]);
    memFree(faces);
    return 0;
  }
  memFree(faces);
  return s + 1;
}

// Current index of original face o: o plus the faces added before it.  A
// Fenwick tree over the original indices keeps the shifts.
struct shiftTreeDef {
  std::vector<int> tree;
  explicit shiftTreeDef(int n) : tree((size_t)n + 1, 0) {}
  void add(int o, int shift)
  {
    for (int i = o + 1; i < (int)tree.size(); i += i & -i)
      tree[i] += shift;
  }
  int current(int o) const
  {
    int sum = o;
    for (int i = o; i > 0; i -= i & -i)  // faces before o
      sum += tree[i];
    return sum;
  }
};

listDef *faceExtrusionBuild(obj3dDef *mesh, listDef *faces)
{
  if (!mesh || !faces)
    return NULL;
  std::vector<int> order;  // oldest selected first
  for (listDef *l = faces; l; l = l->next) {
    int f = (int)(intptr_t)l->item;
    if (f < 0 || f >= mesh->nbFaces)
      return NULL;
    order.insert(order.begin(), f);
  }
  int nbFaces = mesh->nbFaces;
  std::unordered_map<int, std::vector<int>> edges = edgesOfFaces(mesh, order);
  std::vector<std::vector<int>> groups = groupFaces(mesh, order, edges);
  shiftTreeDef shifts(nbFaces);
  listDef *result = NULL;
  std::vector<std::vector<std::pair<int, int>>> recordFaces;  // (original face, offset)
  // Every group's items come from the mesh as it was, before any face is
  // replaced (the edges change with each replacement).
  std::vector<groupBuildDef> builds(groups.size());
  size_t made = 0;
  for (; made < groups.size(); made++) {
    faceExtrusionDef *ext = (faceExtrusionDef *)memCalloc(1, sizeof(faceExtrusionDef));
    builds[made].ext = ext;
    if (!ext || !groupItems(&builds[made], mesh, groups[made], edges)) {
      faceExtrusionFree(ext);
      break;
    }
    ext->mesh = mesh;
  }
  // The new vertices and normals, numbered in the order the faces are
  // replaced (from the last one joined back to the seed) and appended in one
  // step: a copy of the old vertex for each item, of its normal for each
  // corner of a face with normals.
  std::vector<vertex3dDef> newVertices, newNormals;
  std::unordered_map<int, int> normalBase;  // face -> its first new normal
  for (size_t gi = 0; gi < made; gi++)
    for (int p = (int)groups[gi].size() - 1; p >= 0; p--) {
      const face3dDef *f = &mesh->faces[groups[gi][p]];
      std::vector<faceExtrudeVertexDef *> items = cornerItems(&builds[gi], f);
      if (items.empty())
        continue;
      for (int k = 0; k < f->nbPoints; k++)
        if (items[k]->newIndex < 0) {
          items[k]->newIndex = mesh->nbVertices + (int)newVertices.size();
          newVertices.push_back(mesh->vertices[f->vertexIndexes[k]]);
        }
      if (!f->normalIndexes)
        continue;
      normalBase[groups[gi][p]] = mesh->nbNormals + (int)newNormals.size();
      for (int k = 0; k < f->nbPoints; k++) {
        int ni = f->normalIndexes[k];
        vertex3dDef zero;
        memset(&zero, 0, sizeof zero);
        newNormals.push_back(ni >= 0 && ni < mesh->nbNormals ? mesh->normals[ni] : zero);
      }
    }
  // One replacement run: the faces keep their indices as ids until the end.
  faceEditDef *ed = NULL;
  if (appendPoints(&mesh->vertices, &mesh->nbVertices, newVertices) &&
      appendPoints(&mesh->normals, &mesh->nbNormals, newNormals))
    ed = faceEditBegin(mesh);
  for (size_t gi = 0; ed && gi < made; gi++) {
    const std::vector<int> &g = groups[gi];
    recordFaces.emplace_back();
    for (int p = (int)g.size() - 1; p >= 0; p--) {
      auto nb = normalBase.find(g[p]);
      int w = extrudeOne(&builds[gi], ed, g[p], nb == normalBase.end() ? 0 : nb->second);
      if (w > 1)
        shifts.add(g[p], w - 1);
      for (int k = 0; k < w; k++)
        recordFaces.back().push_back({g[p], k});
    }
    listAppend(&result, builds[gi].ext);
  }
  if (ed)
    faceEditEnd(ed);
  for (size_t gi = recordFaces.size(); gi < made; gi++)
    faceExtrusionFree(builds[gi].ext);
  // Every index now names its face's cap; the records name their faces.
  for (listDef *l = faces; l; l = l->next)
    l->item = (void *)(intptr_t)shifts.current((int)(intptr_t)l->item);
  int r = 0;
  for (listDef *l = result; l; l = l->next, r++) {
    faceExtrusionDef *ext = (faceExtrusionDef *)l->item;
    ext->faceCount = (int)recordFaces[r].size();
    ext->faces = ext->faceCount ? (int *)memAlloc(ext->faceCount * sizeof(int)) : NULL;
    if (!ext->faces)
      ext->faceCount = 0;
    for (int k = 0; k < ext->faceCount; k++)
      ext->faces[k] = shifts.current(recordFaces[r][k].first) + recordFaces[r][k].second;
    for (int v = 0; v < ext->vertexCount; v++)
      for (int k = 0; k < ext->vertices[v].faceCount; k++)
        ext->vertices[v].faces[k] = shifts.current(ext->vertices[v].faces[k]);
  }
  return result;
}

// ---- the operation ----

int faceExtrudeInProgress() { return extrusions != NULL; }

float getFaceExtrudeAmount() { return total; }

// Drops the records and the backup, keeping the mesh as it is.
static void dropExtrusion()
{
  listFreeWith(&extrusions, faceExtrusionFreeItem);
  modObjFree(backup);
  backup = NULL;
}

// Puts every group's new vertices at start + d x direction and recomputes
// the planes of its faces.
static void placeCaps(float d)
{
  for (listDef *l = extrusions; l; l = l->next) {
    faceExtrusionDef *ext = (faceExtrusionDef *)l->item;
    obj3dDef *mesh = ext->mesh;
    for (int i = 0; i < ext->vertexCount; i++) {
      const faceExtrudeVertexDef &it = ext->vertices[i];
      vec3dDef *start = obj3dVertexSaved(mesh, it.newIndex);
      if (!start || it.newIndex >= mesh->nbVertices)
        continue;
      vertex3dDef &v = mesh->vertices[it.newIndex];
      v.x = start->x + d * it.direction.x;
      v.y = start->y + d * it.direction.y;
      v.z = start->z + d * it.direction.z;
    }
    for (int k = 0; k < ext->faceCount; k++)
      if (ext->faces[k] >= 0 && ext->faces[k] < mesh->nbFaces)
        face3dComputePlane(mesh, &mesh->faces[ext->faces[k]]);
  }
}

static void selectFaces(modObjDef *obj, const std::vector<int> &indices)
{
  selectionClear(&modDoc);
  for (int k = (int)indices.size() - 1; k >= 0; k--) {
    if (indices[k] < 0 || indices[k] >= obj->mesh.nbFaces)
      continue;
    selectionDef *s = selectionNew(obj);
    if (!s)
      continue;
    s->face = &obj->mesh.faces[indices[k]];
    listAdd(&modDoc.selection, s);
  }
}

void faceExtrudeBegin()
{
  selectionDef *first = selectionFirst(&modDoc);
  if (!first || !first->object)
    return;
  logPrint("face: extrude faces");
  step = viewUndoRecord(UNDO_CHANGED, "Extrude faces", TOOL_FACE_SELECT) ? undoNewestStep() : 0;
  // An extrusion still in progress stays in the mesh as it stands.
  dropExtrusion();
  modObjDef *obj = faceEditedObject = first->object;
  listDef *indices = NULL;
  selectedBefore.clear();
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    int i = s->object == obj ? obj3dFaceIndex(&obj->mesh, s->face) : -1;
    if (i >= 0) {
      listAppend(&indices, (void *)(intptr_t)i);
      selectedBefore.push_back(i);
    }
  }
  backup = modObjSnapshot(obj);
  csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
  extrusions = faceExtrusionBuild(&obj->mesh, indices);
  if (!extrusions) {
    modObjFree(backup);
    backup = NULL;
    listFree(&indices);
    return;
  }
  std::vector<int> caps;
  for (listDef *l = indices; l; l = l->next)
    caps.push_back((int)(intptr_t)l->item);
  listFree(&indices);
  selectFaces(obj, caps);
  obj3dReserveSaved(&obj->mesh);
  for (listDef *l = extrusions; l; l = l->next) {
    faceExtrusionDef *ext = (faceExtrusionDef *)l->item;
    for (int i = 0; i < ext->vertexCount; i++) {
      vec3dDef *start = obj3dVertexSaved(&obj->mesh, ext->vertices[i].newIndex);
      if (start && ext->vertices[i].newIndex < obj->mesh.nbVertices) {
        const vertex3dDef &v = obj->mesh.vertices[ext->vertices[i].newIndex];
        start->x = v.x, start->y = v.y, start->z = v.z;
      }
    }
  }
  total = 0.0f;
}

void faceExtrudeSet(float d)
{
  placeCaps(d);
  total = d;
}

void faceExtrudeDrag(float delta)
{
  if (!extrusions)
    return;
  if (faceEditedObject)
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &faceEditedObject->def);
  placeCaps(total + delta);
}

int faceExtrudeFinish()
{
  if (!extrusions)
    return 1;
  modObjDef *obj = faceEditedObject;
  if (total != 0.0f || !backup || !obj) {
    if (obj) {
      obj3dComputeBoundSphere(&obj->mesh);
      modObjUpdateBounds(obj);
    }
    dropExtrusion();
    return 1;
  }
  // The object takes the backup's content back; the backup record leaves
  // with the extruded content.
  listFreeWith(&extrusions, faceExtrusionFreeItem);
  modObjDef held;
  memcpy((void *)&held, (const void *)obj, sizeof held);
  memcpy((void *)obj, (const void *)backup, sizeof held);
  memcpy((void *)backup, (const void *)&held, sizeof held);
  modObjFree(backup);
  backup = NULL;
  selectFaces(obj, selectedBefore);
  // Never moved, the object is as its step holds it: the step goes too.
  if (step && step == undoNewestStep())
    viewUndoDropLast();
  step = 0;
  return 1;
}

void faceExtrudeReset()
{
  step = 0;
  dropExtrusion();
  faceEditedObject = NULL;
  total = 0.0f;
  selectedBefore.clear();
}
