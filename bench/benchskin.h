// A skinned grid shared by the posing benchmarks: n x n unit quads in z = 0
// (rest positions saved) under a root without weights and a chain of
// `bones` rotation bones along y, each carrying a band of the grid's rows
// (each vertex on two bones, weights 0.5).
#pragma once

#include <string.h>

#include "benchmesh.h"
#include "skeleton.h"

// The mesh into *mesh and the chain's bones into chain[0 .. bones - 1]; the
// root, numbered.  Free with boneTreeFree and obj3dFree.
inline boneDef *benchSkinnedGrid(int n, int bones, obj3dDef **mesh, boneDef **chain)
{
  obj3dDef *m = *mesh = benchObj(benchGrid(n), false);
  int nv = m->nbVertices;
  obj3dReserveSaved(m);
  for (int i = 0; i < nv; i++)
    m->saved[i] = m->vertices[i];
  boneDef *root = boneNewRoot(m);
  root->nbVertices = 0;
  boneDef *father = root;
  for (int b = 0; b < bones; b++) {
    point3dDef s, e;
    memset(&s, 0, sizeof s);
    s.y = (float)b * (n + 1) / bones;
    e = s;
    e.y += (float)(n + 1) / bones;
    chain[b] = boneNewChild(father, &s, &e, "b");
    chain[b]->jointKind = BONE_JOINT_ROTATION;
    father = chain[b];
  }
  int rows = n + 1;
  for (int i = 0; i < nv; i++) {
    int b = (i / rows) * bones / rows;
    boneAddVertex(chain[b], i)->weights[chain[b]->nbVertices - 1] = 0.5f;
    int b2 = b + 1 < bones ? b + 1 : b;
    boneAddVertex(chain[b2], i)->weights[chain[b2]->nbVertices - 1] = 0.5f;
  }
  boneTreeNumber(root);
  return root;
}
