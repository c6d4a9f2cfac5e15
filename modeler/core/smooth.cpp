// Vertex-normal smoothing by crease angle and by material smoothing group.
#include <string.h>

#include "coreint.h"
#include "obj3d.h"
#include "tables.h"

// A face's corners, or 0 corners when its index array is missing.
static int faceCorners(const face3dDef *f)
{
  return f->vertexIndexes && f->nbPoints > 0 ? f->nbPoints : 0;
}

static int allCornersValid(const obj3dDef *obj, const face3dDef *f)
{
  for (int k = 0; k < faceCorners(f); k++)
    if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= obj->nbVertices)
      return 0;
  return 1;
}

// Adds face's normal to the accumulator of each of its corners' vertices.
static void accumulateFace(const obj3dDef *obj, const face3dDef *face, vec3dDef *acc, char *marked)
{
  if (!allCornersValid(obj, face))
    return;
  for (int k = 0; k < faceCorners(face); k++) {
    int v = face->vertexIndexes[k];
    vec3dAdd(&acc[v], &acc[v], &face->norm);
    marked[v] = 1;
  }
}

static int faceIndexOf(const obj3dDef *obj, const face3dDef *f)
{
  int64_t i = f - obj->faces;
  return f && i >= 0 && i < obj->nbFaces ? (int)i : -1;
}

void obj3dSmoothByAngle(obj3dDef *obj, int degrees)
{
  while (degrees < 0)
    degrees += 360;
  degrees %= 360;
  float c = cosDeg(degrees);
  obj3dDropNormals(obj);
  if (obj->nbVertices <= 0 || !obj->vertices)
    return;

  vec3dDef *acc = (vec3dDef *)memCalloc(obj->nbVertices, sizeof(vec3dDef));
  char *marked = (char *)memCalloc(obj->nbVertices, 1);
  char *smooth = (char *)memCalloc(obj->nbFaces > 0 ? obj->nbFaces : 1, 1);
  int *newIndex = (int *)memAlloc((int64_t)obj->nbVertices * sizeof(int));
  if (!acc || !marked || !smooth || !newIndex)
    goto done;

  for (int i = 0; i < obj->nbEdges && obj->edges; i++) {
    const segmentDef *e = &obj->edges[i];
    int f0 = faceIndexOf(obj, e->face0), f1 = faceIndexOf(obj, e->face1);
    // A border edge names one face twice; its dot product is the normal's own
    // squared length, which rounding puts on either side of 1.0.
    if (f0 < 0 || f1 < 0 || f0 == f1)
      continue;
    float dot = vec3dDot(&e->face0->norm, &e->face1->norm);
    if (!(dot > c) || dot == 1.0f)
      continue;
    accumulateFace(obj, e->face0, acc, marked);
    accumulateFace(obj, e->face1, acc, marked);
    smooth[f0] = smooth[f1] = 1;
  }

  {
    int count = 0;
    for (int v = 0; v < obj->nbVertices; v++)
      newIndex[v] = marked[v] ? count++ : -1;
    if (count > 0) {
      obj->normals = (point3dDef *)memCalloc(count, sizeof(point3dDef));
      if (!obj->normals)
        goto done;
      obj->nbNormals = count;
      for (int v = 0; v < obj->nbVertices; v++)
        if (marked[v]) {
          point3dDef *n = &obj->normals[newIndex[v]];
          vec3dCopy(n, &acc[v]);
          vec3dNormalize(n);
        }
    }
    for (int i = 0; i < obj->nbFaces; i++) {
      face3dDef *face = &obj->faces[i];
      int n = faceCorners(face);
      if (!smooth[i] || !n)
        continue;
      face->normalIndexes = (int *)memAlloc((int64_t)n * sizeof(int));
      if (!face->normalIndexes) {
        obj3dDropNormals(obj);
        goto done;
      }
      for (int k = 0; k < n; k++)
        face->normalIndexes[k] = newIndex[face->vertexIndexes[k]];
      face->drawFunc = draw3dFacePhong;
    }
  }

done:
  coreFree(acc);
  coreFree(marked);
  coreFree(smooth);
  coreFree(newIndex);
}

static int faceGroup(const face3dDef *f)
{
  return f->material ? f->material->smoothGroup : 0;
}

void obj3dSmoothByGroup(obj3dDef *obj)
{
  obj3dDropNormals(obj);
  int nv = obj->nbVertices > 0 && obj->vertices ? obj->nbVertices : 0;
  int nf = obj->faces && obj->nbFaces > 0 ? obj->nbFaces : 0;

  // Faces of each vertex, once per corner, most recently added first: vertex
  // v's faces are byFace[first[v] .. first[v + 1]).
  int64_t corners = 0;
  for (int i = 0; i < nf; i++)
    if (allCornersValid(obj, &obj->faces[i]))
      corners += faceCorners(&obj->faces[i]);
  int *first = (int *)memCalloc((int64_t)nv + 1, sizeof(int));
  int *byFace = corners ? (int *)memAlloc(corners * (int64_t)sizeof(int)) : NULL;
  int *work = corners ? (int *)memAlloc(corners * (int64_t)sizeof(int)) : NULL;
  int *reps = corners ? (int *)memAlloc(corners * (int64_t)sizeof(int)) : NULL;
  point3dDef *normals = corners ? (point3dDef *)memCalloc(corners, sizeof(point3dDef)) : NULL;
  int count = 0;
  if (!first || (corners && (!byFace || !work || !reps || !normals)))
    goto fail;

  for (int i = 0; i < nf; i++)
    if (allCornersValid(obj, &obj->faces[i]))
      for (int k = 0; k < faceCorners(&obj->faces[i]); k++)
        first[obj->faces[i].vertexIndexes[k] + 1]++;
  for (int v = 0; v < nv; v++)
    first[v + 1] += first[v];
  {
    int *fill = work;  // fill positions, counting down from each range's end
    for (int v = 0; v < nv; v++)
      fill[v] = first[v + 1];
    for (int i = 0; i < nf; i++)
      if (allCornersValid(obj, &obj->faces[i]))
        for (int k = 0; k < faceCorners(&obj->faces[i]); k++)
          byFace[--fill[obj->faces[i].vertexIndexes[k]]] = i;
  }

  for (int v = 0; v < nv; v++) {
    const int *vf = byFace + first[v];
    int nvf = first[v + 1] - first[v];
    // One representative per distinct non-zero group, walking the list from
    // its front; each representative goes to the front of reps, so they are
    // held most recent first.
    int nw = 0, nr = 0;
    for (int j = 0; j < nvf; j++)
      if (faceGroup(&obj->faces[vf[j]]) != 0)
        work[nw++] = vf[j];
    while (nw > 0) {
      int r = work[0], g = faceGroup(&obj->faces[r]);
      memmove(reps + 1, reps, nr * sizeof(int));
      reps[0] = r;
      nr++;
      int keep = 0;
      for (int j = 0; j < nw; j++)
        if (faceGroup(&obj->faces[work[j]]) != g)
          work[keep++] = work[j];
      nw = keep;
    }
    for (int q = 0; q < nr; q++) {
      int g = faceGroup(&obj->faces[reps[q]]);
      point3dDef *n = &normals[count];
      for (int j = 0; j < nvf; j++) {
        face3dDef *f = &obj->faces[vf[j]];
        int fg = faceGroup(f);
        if (fg != g && g != -1)
          continue;
        vec3dAdd(n, n, &f->norm);
        if (fg == 0)
          continue;
        if (!f->normalIndexes) {
          f->normalIndexes = (int *)memCalloc(f->nbPoints, sizeof(int));
          if (!f->normalIndexes)
            goto fail;
        }
        for (int k = 0; k < f->nbPoints; k++)
          if (f->vertexIndexes[k] == v)
            f->normalIndexes[k] = count;
        f->drawFunc = draw3dFacePhongRaster;
      }
      vec3dNormalize(n);
      count++;
    }
  }

  for (int i = 0; i < nf; i++)
    if (!obj->faces[i].normalIndexes)
      obj->faces[i].drawFunc = draw3dFaceFlatRaster;
  if (count > 0) {
    obj->normals = (point3dDef *)memAlloc((int64_t)count * sizeof(point3dDef));
    if (!obj->normals)
      goto fail;
    memcpy(obj->normals, normals, (size_t)count * sizeof(point3dDef));
    obj->nbNormals = count;
  }
  goto done;

fail:
  obj3dDropNormals(obj);
done:
  coreFree(first);
  coreFree(byFace);
  coreFree(work);
  coreFree(reps);
  coreFree(normals);
}
