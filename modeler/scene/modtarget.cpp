// Target selection, projection of vertices onto a target, morph targets
// from objects.
#include "modtarget.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "dialog.h"
#include "inputdlg.h"
#include "moddoc.h"
#include "morph.h"
#include "msgdlg.h"
#include "poly2d.h"
#include "scenehooks.h"
#include "sceneint.h"
#include "stddlg.h"

namespace {

const float kSlack = 0.001f;

// rayHitsFace with the face's 2D points written into scratch, which grows to
// the largest face seen and is reused, so a projection allocates nothing per
// test once it has met its largest face.
int rayHits(const face3dDef *face, const obj3dDef *m, const vec3dDef *origin, const vec3dDef *dir, lineHitDef *hit,
            std::vector<float> &scratch)
{
  const vec3dDef &n = face->norm;
  float denom = vec3dDot(&n, dir);
  if (denom == 0.0f || face->nbPoints < 3)
    return 0;
  float t = -(vec3dDot(&n, origin) - face->D) / denom;
  vec3dDef p = {origin->x + t * dir->x, origin->y + t * dir->y, origin->z + t * dir->z};
  hit->t = t;
  hit->point = p;
  int ca, cb;
  face3dDominantAxes(&n, &ca, &cb);
  int np = face->nbPoints;
  if (scratch.size() < 2 * (size_t)np)
    scratch.resize(2 * (size_t)np);
  float *q2 = scratch.data();
  int v0 = face->vertexIndexes[0];
  if (v0 < 0 || v0 >= m->nbVertices)
    return 0;
  const vertex3dDef &o = m->vertices[v0];
  float minA = 0, maxA = 0, minB = 0, maxB = 0;
  for (int k = 0; k < np; k++) {
    int vi = face->vertexIndexes[k];
    if (vi < 0 || vi >= m->nbVertices)
      return 0;
    float a = vec3dGet(&m->vertices[vi], ca) - vec3dGet(&o, ca), b = vec3dGet(&m->vertices[vi], cb) - vec3dGet(&o, cb);
    q2[2 * k] = a;
    q2[2 * k + 1] = b;
    minA = fminf(minA, a);
    maxA = fmaxf(maxA, a);
    minB = fminf(minB, b);
    maxB = fmaxf(maxB, b);
  }
  float qa = vec3dGet(&p, ca) - vec3dGet(&o, ca), qb = vec3dGet(&p, cb) - vec3dGet(&o, cb);
  if (qa < minA - kSlack || qa > maxA + kSlack || qb < minB - kSlack || qb > maxB + kSlack)
    return 0;
  for (int i = 1; i + 1 < np; i++) {
    float pa = q2[2 * i], pb = q2[2 * i + 1], ra = q2[2 * i + 2], rb = q2[2 * i + 3];
    float det = pa * rb - pb * ra;
    if (det == 0.0f)
      continue;
    float s = (rb * qa - ra * qb) / det, u = (qb * pa - qa * pb) / det;
    if (s >= -kSlack && u >= -kSlack && s + u <= 1.0f + kSlack)
      return 1;
  }
  return 0;
}

int projectVertex(vec3dDef *v, const vec3dDef *d, const obj3dDef *target, std::vector<float> &scratch)
{
  int found = 0;
  lineHitDef best = {0, {0, 0, 0}}, hit;
  for (int f = 0; f < target->nbFaces; f++)
    if (rayHits(&target->faces[f], target, v, d, &hit, scratch) && (!found || fabsf(hit.t) < fabsf(best.t))) {
      best = hit;
      found = 1;
    }
  if (found)
    *v = best.point;
  return found;
}

// ---- The dialog ------------------------------------------------------------------

dialogDef targetDlg;
graphObjDef targetText, targetChoice, targetDelete, targetOk, targetCancel;
int targetResult;

int targetClose(graphObjDef *w)
{
  targetResult = w == &targetOk;
  dialogClose(targetDlg.windowKey);
  return 0;
}

void deleteObject(modObjDef *target)
{
  modDocRemoveObject(&modDoc, target);
}

}  // namespace

int rayHitsFace(const face3dDef *face, const obj3dDef *targetMesh, const vec3dDef *origin,
                const vec3dDef *direction, lineHitDef *hit)
{
  std::vector<float> scratch;
  return rayHits(face, targetMesh, origin, direction, hit, scratch);
}

int projectVertexOnMesh(vec3dDef *vertex, const vec3dDef *direction, const obj3dDef *targetMesh)
{
  std::vector<float> scratch;
  return projectVertex(vertex, direction, targetMesh, scratch);
}

namespace {

// Mean of the target's vertices (it has some).
vec3dDef centroidOf(const obj3dDef *m)
{
  vec3dDef c = {0, 0, 0};
  for (int i = 0; i < m->nbVertices; i++)
    vec3dAdd(&c, &c, &m->vertices[i]);
  vec3dDivInt(&c, m->nbVertices);
  return c;
}

// Every vertex of mesh moved along its line from c by project(v, d); the
// planes recomputed.  1 when every vertex found a face.
template <typename Project>
int projectAll(obj3dDef *mesh, const vec3dDef &c, Project project)
{
  int ok = 1;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef v = mesh->vertices[i], d;
    vec3dSub(&d, &v, &c);
    vec3dNormalize(&d);
    if (project(&v, &d))
      vec3dCopy(&mesh->vertices[i], &v);
    else
      ok = 0;
  }
  obj3dComputeFacePlanes(mesh);
  return ok;
}

// ---- Lines through the centroid, binned by direction ----------------------------
//
// Every projection line passes (up to rounding) through the target's
// centroid c, so a face can only be hit by the lines whose direction points
// from c into the box holding every point where rayHits could accept a hit
// on it.  A line is keyed by its direction's largest axis k (the cube face)
// and the slopes u = d[k+1] / d[k], w = d[k+2] / d[k] in -1..1; a box seen
// from c covers a rectangle of slopes (the corners' slopes bound it, as long
// as the box does not straddle the plane x[k] = 0, when it covers the whole
// cube face).  Rectangles are padded for the rounding of the lines'
// directions, and faces too near c go to every line, so a line's candidates
// always include every face the all-pairs walk would hit: same hits, same
// nearest one (ties to the lowest face index, as the walk keeps the first).

struct lineIndexDef {
  vec3dDef c;
  int G;                                 // cells per side of a cube face
  std::vector<int> always;               // faces offered to every line
  std::vector<int> whole[3];             // faces offered to every line of cube face k
  std::vector<std::vector<int>> cells;   // 3 G G lists, cube face by cube face
};

int finite(float v) { return v - v == 0.0f; }

// The box of every point where rayHits can accept a hit on the face; 0 when
// no line can hit it (too few corners, a zero normal, an index outside the
// vertices).
int faceHitBox(const face3dDef *face, const obj3dDef *m, vec3dDef *lo, vec3dDef *hi)
{
  const vec3dDef &n = face->norm;
  int np = face->nbPoints;
  if (np < 3 || (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f))
    return 0;
  int ca, cb;
  face3dDominantAxes(&n, &ca, &cb);
  int cc = 3 - ca - cb;
  float na = vec3dGet(&n, ca), nb = vec3dGet(&n, cb), nc = vec3dGet(&n, cc);
  float minA = 0, maxA = 0, minB = 0, maxB = 0;
  for (int k = 0; k < np; k++) {
    int vi = face->vertexIndexes[k];
    if (vi < 0 || vi >= m->nbVertices)
      return 0;
    float a = vec3dGet(&m->vertices[vi], ca), b = vec3dGet(&m->vertices[vi], cb);
    minA = k ? fminf(minA, a) : a;
    maxA = k ? fmaxf(maxA, a) : a;
    minB = k ? fminf(minB, b) : b;
    maxB = k ? fmaxf(maxB, b) : b;
  }
  float scale = 1.0f + fmaxf(fmaxf(fabsf(minA), fabsf(maxA)), fmaxf(fabsf(minB), fabsf(maxB)));
  float pad = kSlack + 1e-4f * scale;
  minA -= pad;
  maxA += pad;
  minB -= pad;
  maxB += pad;
  float cmin = 0, cmax = 0;
  for (int k = 0; k < 4; k++) {
    float a = k & 1 ? maxA : minA, b = k & 2 ? maxB : minB;
    float c = (face->D - na * a - nb * b) / nc;
    cmin = k ? fminf(cmin, c) : c;
    cmax = k ? fmaxf(cmax, c) : c;
  }
  float cpad = 1e-4f * (1.0f + fmaxf(fabsf(cmin), fabsf(cmax)));
  *vec3dAt(lo, ca) = minA;
  *vec3dAt(hi, ca) = maxA;
  *vec3dAt(lo, cb) = minB;
  *vec3dAt(hi, cb) = maxB;
  *vec3dAt(lo, cc) = cmin - cpad;
  *vec3dAt(hi, cc) = cmax + cpad;
  return 1;
}

int cellOf(float u, int G)
{
  int i = (int)floorf((u + 1.0f) * 0.5f * (float)G);
  return i < 0 ? 0 : i >= G ? G - 1 : i;
}

// reach: the largest distance from c of the points projected.
void buildIndex(lineIndexDef *ix, const obj3dDef *target, const vec3dDef &c, float reach)
{
  ix->c = c;
  int G = (int)sqrtf((float)target->nbFaces / 4.0f);
  ix->G = G < 1 ? 1 : G > 128 ? 128 : G;
  G = ix->G;
  ix->cells.assign(3 * (size_t)G * G, std::vector<int>());
  for (int f = 0; f < target->nbFaces; f++) {
    vec3dDef lo, hi;
    if (!faceHitBox(&target->faces[f], target, &lo, &hi))
      continue;
    vec3dSub(&lo, &lo, &c);
    vec3dSub(&hi, &hi, &c);
    vec3dDef gap = {fmaxf(fmaxf(lo.x, -hi.x), 0.0f), fmaxf(fmaxf(lo.y, -hi.y), 0.0f), fmaxf(fmaxf(lo.z, -hi.z), 0.0f)};
    vec3dDef farthest = {fmaxf(fabsf(lo.x), fabsf(hi.x)), fmaxf(fabsf(lo.y), fabsf(hi.y)), fmaxf(fabsf(lo.z), fabsf(hi.z))};
    float near = vec3dLength(&gap), far = vec3dLength(&farthest);
    if (!finite(near) || !finite(far) || !finite(reach) || near <= 1e-3f * (reach + far)) {
      ix->always.push_back(f);
      continue;
    }
    float pad = 1e-5f * (reach + far) / near + 1e-5f;
    for (int k = 0; k < 3; k++) {
      int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
      float lk = vec3dGet(&lo, k), hk = vec3dGet(&hi, k);
      if (lk <= 0.0f && hk >= 0.0f) {
        ix->whole[k].push_back(f);
        continue;
      }
      float umin = 0, umax = 0, wmin = 0, wmax = 0;
      for (int q = 0; q < 8; q++) {
        vec3dDef p = {q & 1 ? hi.x : lo.x, q & 2 ? hi.y : lo.y, q & 4 ? hi.z : lo.z};
        float u = vec3dGet(&p, o1) / vec3dGet(&p, k), w = vec3dGet(&p, o2) / vec3dGet(&p, k);
        umin = q ? fminf(umin, u) : u;
        umax = q ? fmaxf(umax, u) : u;
        wmin = q ? fminf(wmin, w) : w;
        wmax = q ? fmaxf(wmax, w) : w;
      }
      umin -= pad;
      wmin -= pad;
      umax += pad;
      wmax += pad;
      if (umax < -1.0f || umin > 1.0f || wmax < -1.0f || wmin > 1.0f)
        continue;
      for (int i = cellOf(umin, G); i <= cellOf(umax, G); i++)
        for (int j = cellOf(wmin, G); j <= cellOf(wmax, G); j++)
          ix->cells[((size_t)k * G + i) * G + j].push_back(f);
    }
  }
}

// projectVertex through the index: the same answer.
int projectIndexed(vec3dDef *v, const vec3dDef *d, const obj3dDef *target, const lineIndexDef &ix,
                   std::vector<float> &scratch)
{
  if (!finite(d->x) || !finite(d->y) || !finite(d->z))
    return projectVertex(v, d, target, scratch);
  float ax = fabsf(d->x), ay = fabsf(d->y), az = fabsf(d->z);
  int k = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  float dk = vec3dGet(d, k);
  if (dk == 0.0f)
    return 0;  // a zero direction meets no plane
  int G = ix.G;
  int i = cellOf(vec3dGet(d, (k + 1) % 3) / dk, G), j = cellOf(vec3dGet(d, (k + 2) % 3) / dk, G);
  const std::vector<int> *lists[3] = {&ix.always, &ix.whole[k], &ix.cells[((size_t)k * G + i) * G + j]};
  int found = 0, bestFace = 0;
  lineHitDef best = {0, {0, 0, 0}}, hit;
  for (const std::vector<int> *list : lists)
    for (int f : *list) {
      if (!rayHits(&target->faces[f], target, v, d, &hit, scratch))
        continue;
      float a = fabsf(hit.t), b = fabsf(best.t);
      if (!found || a < b || (a == b && f < bestFace)) {
        best = hit;
        bestFace = f;
        found = 1;
      }
    }
  if (found)
    *v = best.point;
  return found;
}

}  // namespace

int projectOntoTarget(obj3dDef *mesh, const obj3dDef *targetMesh)
{
  if (!mesh || !targetMesh || targetMesh->nbVertices <= 0)
    return 0;
  vec3dDef c = centroidOf(targetMesh);
  float reach = 0.0f;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef d;
    vec3dSub(&d, &mesh->vertices[i], &c);
    reach = fmaxf(reach, vec3dLength(&d));
  }
  lineIndexDef ix;
  buildIndex(&ix, targetMesh, c, reach);
  std::vector<float> scratch;
  return projectAll(mesh, c, [&](vec3dDef *v, const vec3dDef *d) { return projectIndexed(v, d, targetMesh, ix, scratch); });
}

int projectOntoTargetAllPairs(obj3dDef *mesh, const obj3dDef *targetMesh)
{
  if (!mesh || !targetMesh || targetMesh->nbVertices <= 0)
    return 0;
  std::vector<float> scratch;
  return projectAll(mesh, centroidOf(targetMesh),
                    [&](vec3dDef *v, const vec3dDef *d) { return projectVertex(v, d, targetMesh, scratch); });
}

int morphTargetFromObject(modObjDef *object, const modObjDef *target)
{
  if (!object || !target)
    return 0;
  const char *name = inputDialog("Morphing Target", "Morphing Target name :", "");
  if (!name || !name[0])
    return 0;
  int n = target->mesh.nbVertices;
  if (n > object->mesh.nbVertices)
    n = object->mesh.nbVertices;  // the candidates have as many; a caller's other pair stays in range
  morphTargetDef *t = (morphTargetDef *)memCalloc(1, sizeof(morphTargetDef));
  morphTargetDef **grown = (morphTargetDef **)memAlloc(((int64_t)object->morphCount + 1) * sizeof *grown);
  if (t) {
    t->name = memStrdup(name);
    t->indices = n > 0 ? (int *)memAlloc((int64_t)n * sizeof(int)) : NULL;
    t->deltas = n > 0 ? (point3dDef *)memCalloc(n, sizeof(point3dDef)) : NULL;
  }
  if (!t || !grown || !t->name || (n > 0 && (!t->indices || !t->deltas))) {
    morphTargetFree(t);
    sceneFree(grown);
    return 0;
  }
  t->count = n;
  for (int i = 0; i < n; i++) {
    t->indices[i] = i;
    // At 100 % the object takes the target's shape and place.
    vec3dSub(&t->deltas[i], &target->mesh.vertices[i], &object->mesh.vertices[i]);
  }
  if (object->morphCount > 0)
    memcpy(grown, object->morphs, (size_t)object->morphCount * sizeof *grown);
  grown[object->morphCount] = t;
  sceneFree(object->morphs);
  object->morphs = grown;
  object->morphCount++;
  return 1;
}

void targetSelectDialog(modObjDef *object, int kind, targetStepFn record)
{
  if (!object || (kind != 0 && kind != 1) || targetDlg.isOpen)
    return;
  listDef *candidates = NULL;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    if (o != object && (kind == 1 || o->mesh.nbVertices == object->mesh.nbVertices))
      listAdd(&candidates, o);
  }
  if (!candidates) {
    warningDialog("Zevora", "There is no object with the same number of vertices", "Ok", NULL, NULL);
    sceneRefreshAll();
    return;
  }
  char prompt[1200];
  snprintf(prompt, sizeof prompt,
           kind ? "Select the projecting target for the object %s :" : "Select the morphing target for the object %s :",
           object->def.name ? object->def.name : "");
  int count = listCount(candidates), i = 0;
  const char **names = (const char **)memAlloc(((int64_t)count + 1) * sizeof(char *));
  if (!names) {
    listFree(&candidates);
    return;
  }
  for (listDef *n = candidates; n; n = n->next)
    names[i++] = ((modObjDef *)n->item)->def.name ? ((modObjDef *)n->item)->def.name : "";
  names[count] = NULL;

  memset(&targetDlg, 0, sizeof targetDlg);
  stdDialogWidget(&targetText, GO_TEXT_BLOCK, 5, 5, 200, 50);
  targetText.textBlock.label = prompt;
  stdDialogWidget(&targetChoice, GO_COMBO, 5, 55, 200, 20);
  targetChoice.combo.items = names;
  targetChoice.combo.callback = noAction;
  stdDialogWidget(&targetDelete, GO_RADIO, 5, 80, 200, 20);
  targetDelete.radio.label = "Del. object after";
  targetDelete.radio.callback = noAction;
  stdDialogButton(&targetOk, "Ok", targetClose, 5, 110, 70, 20);
  stdDialogButton(&targetCancel, "cancel", targetClose, 90, 110, 70, 20);
  dialogAddObj(&targetDlg, &targetDelete);
  dialogAddObj(&targetDlg, &targetText);
  dialogAddObj(&targetDlg, &targetOk);
  dialogAddObj(&targetDlg, &targetCancel);
  dialogAddObj(&targetDlg, &targetChoice);
  targetDlg.modal = 1;
  targetResult = 0;
  if (dialogOpen(&targetDlg, 4, 4, "Select a Target", 215, 140))
    stdDialogModalLoop(&targetDlg);
  dialogFreeObjs(&targetDlg);
  memFree(names);

  int chosen = targetChoice.combo.selected;
  if (targetResult == 1 && chosen >= 0 && chosen < count) {
    modObjDef *target = (modObjDef *)listNth(&candidates, chosen);
    int done;
    if (record)
      record(UNDO_CHANGED, object);
    if (kind == 1) {
      done = projectOntoTarget(&object->mesh, &target->mesh);
      // The vertices moved (all, or those that found the target): the
      // object's box and bounding sphere go with them.
      obj3dComputeBoundSphere(&object->mesh);
      modObjUpdateBounds(object);
      if (!done)
        warningDialog("Zevora", "Errors while projecting the object.", "Ok", NULL, NULL);
    } else {
      done = morphTargetFromObject(object, target);
    }
    if (done && targetDelete.radio.checked && target != object) {
      if (record)
        record(UNDO_DELETED, target);
      deleteObject(target);
    }
  }
  listFree(&candidates);
  sceneRefreshAll();
}

void targetSelectDialogReset()
{
  stdDialogForget(&targetDlg);
}
