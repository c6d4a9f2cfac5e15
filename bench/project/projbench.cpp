// Projection onto a target.  Ours: projectOntoTarget, which looks every
// line up in an index of the target's faces by direction.  Peer: the
// all-pairs walk, every face tested for every vertex.  Input: a sphere of
// 100 sides x 101 rings (10002 vertices) projected onto a sphere of
// 100 x 100 faces (10000) around it, jittered so no two lines meet alike.
// Both count the vertices that moved, which must agree.  Run by benchrun.h:
// each sample in its own process; the last line is the time ratio ours /
// all-pairs.
#include <stdio.h>
#include <string.h>

#include "benchrun.h"
#include "modtarget.h"
#include "objgen.h"
#include "tables.h"

namespace {

long run(int (*project)(obj3dDef *, const obj3dDef *))
{
  trigInit();
  obj3dDef *inner = obj3dNewSphere(1.0f, 100, 101);
  obj3dDef *outer = obj3dNewSphere(3.0f, 100, 100);
  for (int v = 0; v < inner->nbVertices; v++)
    inner->vertices[v].x += 0.01f * (float)((v * 7919) % 101) / 101.0f;
  obj3dDef *before = obj3dCopy(inner);
  benchStart();
  project(inner, outer);
  benchStop();
  long moved = 0;
  for (int v = 0; v < inner->nbVertices; v++)
    moved += memcmp(&inner->vertices[v], &before->vertices[v], 12) != 0;
  obj3dFree(before);
  obj3dFree(inner);
  obj3dFree(outer);
  return moved;
}

long runProject(int side, long, char *, int) { return run(side == BENCH_PEER ? projectOntoTargetAllPairs : projectOntoTarget); }

const benchCaseDef cases[] = {
    {"10002 vertices onto a 10000-face sphere", runProject, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "project: ray projection through the direction index against the all-pairs walk",
                   "all pairs", cases, 1);
}
