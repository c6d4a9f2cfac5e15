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
int rayHits(const face3dDef *face, const obj3dDef *m, const vec3dDef *origin, const vec3dDef *dir, rayHitDef *hit,
            std::vector<float> &scratch)
{
  const point3dDef &n = face->norm;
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
  const point3dDef &o = m->vertices[v0];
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
  rayHitDef best = {0, {0, 0, 0}}, hit;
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

int noAction(graphObjDef *) { return 1; }

void refresh()
{
  if (sceneHooks.refreshAll)
    sceneHooks.refreshAll();
}

void deleteObject(modObjDef *target)
{
  if (listRemove(&modDoc.objects, target)) {
    // The selection must not keep pointing at the freed object.
    for (listDef *n = modDoc.selection; n;) {
      selectionDef *s = (selectionDef *)n->item;
      n = n->next;
      if (s->object == target) {
        listRemove(&modDoc.selection, s);
        selectionFree(s);
      }
    }
    modObjFree(target);
  }
}

}  // namespace

int rayHitsFace(const face3dDef *face, const obj3dDef *targetMesh, const vec3dDef *origin,
                const vec3dDef *direction, rayHitDef *hit)
{
  std::vector<float> scratch;
  return rayHits(face, targetMesh, origin, direction, hit, scratch);
}

int projectVertexOnMesh(vec3dDef *vertex, const vec3dDef *direction, const obj3dDef *targetMesh)
{
  std::vector<float> scratch;
  return projectVertex(vertex, direction, targetMesh, scratch);
}

int projectOntoTarget(obj3dDef *mesh, const obj3dDef *targetMesh)
{
  if (!mesh || !targetMesh || targetMesh->nbVertices <= 0)
    return 0;
  vec3dDef c = {0, 0, 0};
  for (int i = 0; i < targetMesh->nbVertices; i++)
    vec3dAdd(&c, &c, &targetMesh->vertices[i]);
  vec3dDivInt(&c, targetMesh->nbVertices);
  std::vector<float> scratch;
  int ok = 1;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef v = mesh->vertices[i], d;
    vec3dSub(&d, &v, &c);
    vec3dNormalize(&d);
    if (projectVertex(&v, &d, targetMesh, scratch))
      vec3dCopy(&mesh->vertices[i], &v);
    else
      ok = 0;
  }
  obj3dComputeFacePlanes(mesh);
  return ok;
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
    vec3dSub(&t->deltas[i], &object->mesh.vertices[i], &target->mesh.vertices[i]);
  }
  if (object->morphCount > 0)
    memcpy(grown, object->morphs, (size_t)object->morphCount * sizeof *grown);
  grown[object->morphCount] = t;
  sceneFree(object->morphs);
  object->morphs = grown;
  object->morphCount++;
  return 1;
}

void targetSelectDialog(modObjDef *object, int kind)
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
    refresh();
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
    if (kind == 1) {
      done = projectOntoTarget(&object->mesh, &target->mesh);
      if (!done)
        warningDialog("Zevora", "Errors while projecting the object.", "Ok", NULL, NULL);
    } else {
      done = morphTargetFromObject(object, target);
    }
    if (done && targetDelete.radio.checked && target != object)
      deleteObject(target);
  }
  listFree(&candidates);
  refresh();
}

void targetSelectDialogReset()
{
  stdDialogForget(&targetDlg);
}
