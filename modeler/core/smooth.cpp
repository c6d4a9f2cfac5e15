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
    int f0 = obj3dFaceIndexOk(obj, e->face0), f1 = obj3dFaceIndexOk(obj, e->face1);
    // A border edge names one face twice; its dot product is the normal's own
    // squared length, which rounding puts on either side of 1.0.
    if (f0 < 0 || f1 < 0 || f0 == f1)
      continue;
    float dot = vec3dDot(&obj->faces[f0].norm, &obj->faces[f1].norm);
    if (!(dot > c) || dot == 1.0f)
      continue;
    accumulateFace(obj, &obj->faces[f0], acc, marked);
    accumulateFace(obj, &obj->faces[f1], acc, marked);
    smooth[f0] = smooth[f1] = 1;
  }

  {
    int count = 0;
    for (int v = 0; v < obj->nbVertices; v++)
      newIndex[v] = marked[v] ? count++ : -1;
    if (count > 0) {
      obj->normals = (vertex3dDef *)memCalloc(count, sizeof(vertex3dDef));
      if (!obj->normals)
        goto done;
      obj->nbNormals = count;
      for (int v = 0; v < obj->nbVertices; v++)
        if (marked[v]) {
          vertex3dDef *n = &obj->normals[newIndex[v]];
          vec3dCopy(n, &acc[v]);
          vec3dNormalize(n);
        }
    }
    int64_t blocks = 0, corners = 0;
    for (int i = 0; i < obj->nbFaces; i++)
      if (smooth[i] && faceCorners(&obj->faces[i])) {
        blocks++;
        corners += faceCorners(&obj->faces[i]);
      }
    memPoolDef *pool = blocks ? memPoolNew(blocks, corners * (int64_t)sizeof(int)) : NULL;
    if (blocks && !pool) {
      obj3dDropNormals(obj);
      goto done;
    }
    for (int i = 0; i < obj->nbFaces; i++) {
      face3dDef *face = &obj->faces[i];
      int n = faceCorners(face);
      if (!smooth[i] || !n)
        continue;
      face->normalIndexes = (int *)memPoolAlloc(pool, (int64_t)n * sizeof(int));
      for (int k = 0; k < n; k++)
        face->normalIndexes[k] = newIndex[face->vertexIndexes[k]];
      face->drawFunc = draw3dFacePhong;
    }
    memPoolDone(pool);
  }

done:
  coreFree(acc);
  coreFree(marked);
  coreFree(smooth);
  coreFree(newIndex);
}

static int faceGroup(const face3dDef *f)
{
  return face3dMaterial(f) ? face3dMaterial(f)->smoothGroup : 0;
}

void obj3dSmoothByGroup(obj3dDef *obj)
{
  int nv = obj->nbVertices > 0 && obj->vertices ? obj->nbVertices : 0;
  int nf = obj->faces && obj->nbFaces > 0 ? obj->nbFaces : 0;
  int *group = nf ? (int *)memAlloc((int64_t)nf * (int64_t)sizeof(int)) : NULL;
  int64_t *firstCorner = NULL;
  int *first = NULL, *byCorner = NULL, *cornerFace = NULL, *cornerNormal = NULL, *work = NULL, *reps = NULL;
  vertex3dDef *normals = NULL;
  int64_t corners = 0;
  int count = 0, grouped = 0;
  if (nf && !group)
    goto fail;

  // One pass drops the old normals, reads each face's group and draws the
  // face flat until it gets normals below.
  coreFree(obj->normals);
  obj->normals = NULL;
  obj->nbNormals = 0;
  for (int i = 0; i < nf; i++) {
    face3dDef *f = &obj->faces[i];
    coreFree(f->normalIndexes);
    f->normalIndexes = NULL;
    f->drawFunc = draw3dFaceFlatRaster;
    group[i] = faceGroup(f);
    grouped |= group[i] != 0;
  }
  // Without a face in a group no vertex has a representative: no normals.
  if (!grouped)
    goto done;

  // The first corner of each face in the flat corner numbering, -1 for a
  // face left out.
  firstCorner = (int64_t *)memAlloc((int64_t)nf * (int64_t)sizeof(int64_t));
  if (!firstCorner)
    goto fail;
  for (int i = 0; i < nf; i++) {
    const face3dDef *f = &obj->faces[i];
    firstCorner[i] = -1;
    if (nv > 0 && allCornersValid(obj, f)) {
      firstCorner[i] = corners;
      corners += faceCorners(f);
    }
  }
  if (corners == 0)
    goto done;

  // Corners of each vertex, faces most recently added first: vertex v's
  // corners are byCorner[first[v] .. first[v + 1]).
  first = (int *)memCalloc((int64_t)nv + 1, sizeof(int));
  byCorner = (int *)memAlloc(corners * (int64_t)sizeof(int));
  cornerFace = (int *)memAlloc(corners * (int64_t)sizeof(int));
  cornerNormal = (int *)memAlloc(corners * (int64_t)sizeof(int));
  // work serves as one fill position per vertex first, then as per-corner
  // scratch: a mesh may hold more vertices than corners (unused vertices).
  work = (int *)memAlloc((corners > nv ? corners : (int64_t)nv) * (int64_t)sizeof(int));
  reps = (int *)memAlloc(corners * (int64_t)sizeof(int));
  normals = (vertex3dDef *)memAlloc(corners * (int64_t)sizeof(vertex3dDef));
  if (!first || !byCorner || !cornerFace || !cornerNormal || !work || !reps || !normals)
    goto fail;

  for (int i = 0; i < nf; i++)
    if (firstCorner[i] >= 0)
      for (int k = 0; k < faceCorners(&obj->faces[i]); k++) {
        first[obj->faces[i].vertexIndexes[k] + 1]++;
        cornerFace[firstCorner[i] + k] = i;
      }
  for (int v = 0; v < nv; v++)
    first[v + 1] += first[v];
  {
    int *fill = work;  // fill positions, counting down from each range's end
    for (int v = 0; v < nv; v++)
      fill[v] = first[v + 1];
    for (int i = 0; i < nf; i++)
      if (firstCorner[i] >= 0)
        for (int k = 0; k < faceCorners(&obj->faces[i]); k++)
          byCorner[--fill[obj->faces[i].vertexIndexes[k]]] = (int)(firstCorner[i] + k);
  }

  for (int v = 0; v < nv; v++) {
    const int *vc = byCorner + first[v];
    int nvc = first[v + 1] - first[v];
    // One representative per distinct non-zero group, walking the list from
    // its front; each representative goes to the front of reps, so they are
    // held most recent first.
    int nw = 0, nr = 0;
    for (int j = 0; j < nvc; j++)
      if (group[cornerFace[vc[j]]] != 0)
        work[nw++] = cornerFace[vc[j]];
    while (nw > 0) {
      int g = group[work[0]];
      memmove(reps + 1, reps, nr * sizeof(int));
      reps[0] = g;
      nr++;
      int keep = 0;
      for (int j = 0; j < nw; j++)
        if (group[work[j]] != g)
          work[keep++] = work[j];
      nw = keep;
    }
    // Each corner of v takes the normal of the last representative matching
    // its face.
    for (int q = 0; q < nr; q++) {
      int g = reps[q];
      vertex3dDef *n = &normals[count];
      memset(n, 0, sizeof *n);  // the working copies too
      for (int j = 0; j < nvc; j++) {
        int fi = cornerFace[vc[j]], fg = group[fi];
        if (fg != g && g != -1)
          continue;
        vec3dAdd(n, n, &obj->faces[fi].norm);
        if (fg != 0)
          cornerNormal[vc[j]] = count;
      }
      vec3dNormalize(n);
      count++;
    }
  }

  // Every corner of a valid face in a group lies on a vertex with that
  // group's representative, so each has its normal.
  {
    int64_t blocks = 0, inGroups = 0;
    for (int i = 0; i < nf; i++)
      if (firstCorner[i] >= 0 && group[i] != 0 && faceCorners(&obj->faces[i]) != 0) {
        blocks++;
        inGroups += faceCorners(&obj->faces[i]);
      }
    memPoolDef *pool = blocks ? memPoolNew(blocks, inGroups * (int64_t)sizeof(int)) : NULL;
    if (blocks && !pool)
      goto fail;
    for (int i = 0; i < nf; i++) {
      face3dDef *f = &obj->faces[i];
      if (firstCorner[i] < 0 || group[i] == 0 || faceCorners(f) == 0)
        continue;
      f->normalIndexes = (int *)memPoolAlloc(pool, (int64_t)f->nbPoints * (int64_t)sizeof(int));
      memcpy(f->normalIndexes, cornerNormal + firstCorner[i], (size_t)f->nbPoints * sizeof(int));
      f->drawFunc = draw3dFacePhongRaster;
    }
    memPoolDone(pool);
  }
  if (count > 0) {
    obj->normals = (vertex3dDef *)memAlloc((int64_t)count * sizeof(vertex3dDef));
    if (!obj->normals)
      goto fail;
    memcpy(obj->normals, normals, (size_t)count * sizeof(vertex3dDef));
    obj->nbNormals = count;
  }
  goto done;

fail:
  obj3dDropNormals(obj);
done:
  coreFree(group);
  coreFree(firstCorner);
  coreFree(first);
  coreFree(byCorner);
  coreFree(cornerFace);
  coreFree(cornerNormal);
  coreFree(work);
  coreFree(reps);
  coreFree(normals);
}
