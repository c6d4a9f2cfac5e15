// Every edit of the doubling, subdivision, bevel, cut and orientation family
// applied everywhere it applies on every fixture: the mesh stays valid, its
// faces keep running one way along every side, and the Euler characteristic
// changes as the edit says.
#include "bevel.h"
#include "dbledge.h"
#include "facediv.h"
#include "faceorient.h"
#include "facerepl.h"
#include "planecut.h"
#include "solidkit.h"

namespace {

class EditSweepTest : public MeshTest {};

// Runs edit on a fresh copy of every fixture for each index below count(m);
// edit returns the Euler characteristic it expects (MESHKIT_ANY_EULER for
// no expectation), given the fixture's.
template <typename C, typename E>
void sweep(const char *what, C count, E edit)
{
  // A probe mesh is built only to ask how many indices there are, so the count comes from the
  // unedited fixture. Each index then gets a newly made mesh, because an edit changes the mesh and
  // later indices would no longer name the same element.
  for (int f = 0; f < meshkitNbFixtures; f++) {
    obj3dDef *probe = meshkitFixtures[f].make();
    int n = count(probe);
    obj3dFree(probe);
    for (int i = 0; i < n; i++) {
      SCOPED_TRACE(testing::Message() << what << " " << meshkitFixtures[f].name << " #" << i);
      obj3dDef *m = meshkitFixtures[f].make();
      int euler = edit(m, i, meshkitFixtures[f].euler);
      // Planes are recomputed after the edit and before validation, so the edits themselves need
      // not leave them current. The checks are EXPECTs, which do not return, so the mesh is still
      // freed after a failure.
      obj3dComputeFacePlanes(m);
      EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, euler));
      EXPECT_TRUE(solidSidesOk(m, false));
      obj3dFree(m);
    }
  }
}

int nbFaces(const obj3dDef *m)
{
  return m->nbFaces;
}
int nbEdges(const obj3dDef *m)
{
  return m->nbEdges;
}
int nbVertices(const obj3dDef *m)
{
  return m->nbVertices;
}

TEST_F(EditSweepTest, SubdivisionKeepsTheEulerCharacteristic)
{
  sweep("split middle", nbFaces, [](obj3dDef *m, int i, int euler) {
    obj3dFaceSplitMiddle(m, i);
    return euler;
  });
  sweep("divide", nbFaces, [](obj3dDef *m, int i, int euler) {
    listDef *in = solidList({i}), *out = obj3dFacesDivide(m, in);
    // The returned list carries face indices in its item pointers, checked against the face count
    // after the division.
    for (listDef *l = out; l; l = l->next)
      EXPECT_LT((intptr_t)l->item, m->nbFaces);
    listFree(&in);
    listFree(&out);
    return euler;
  });
  sweep("inset", nbFaces, [](obj3dDef *m, int i, int euler) {
    doubleEdgesFree(obj3dFaceInsertSmall(m, i, 30));
    return euler;
  });
  sweep("edge to face", nbEdges, [](obj3dDef *m, int i, int euler) {
    obj3dEdgeToFace(m, i, i % 2);
    return euler;
  });
}

TEST_F(EditSweepTest, BevelsKeepTheEulerCharacteristic)
{
  sweep("vertex bevel", nbVertices, [](obj3dDef *m, int i, int euler) {
    // A vertex may yield no bevel. The distance is then skipped, but the free still runs with a
    // null pointer.
    doubleEdgesDef *d = obj3dBevelVertex(m, i);
    if (d)
      doubleEdgesSetDistance(d, 0.3f);
    doubleEdgesFree(d);
    return euler;
  });
  sweep("edge bevel", nbEdges, [](obj3dDef *m, int i, int euler) {
    doubleEdgesDef *d = obj3dBevelEdge(m, m->edges[i].vertex0, m->edges[i].vertex1);
    if (d)
      doubleEdgesSetDistance(d, 0.3f);
    doubleEdgesFree(d);
    return euler;
  });
}

TEST_F(EditSweepTest, DoublingKeepsTheSurface)
{
  // Every pair of selectable edges at a vertex, then every edge at once.
  for (int mode = 0; mode < 3; mode++) {
    sweep("double pair", nbVertices, [mode](obj3dDef *m, int v, int euler) {
      std::vector<int> at;
      // Takes the two lowest-numbered edges at the vertex that lie between different faces. A rim
      // edge names its one face twice, such as faces 0 and 0, and is passed over, so the list can
      // hold one edge or none.
      for (int e = 0; e < m->nbEdges && at.size() < 2; e++)
        if ((m->edges[e].vertex0 == v || m->edges[e].vertex1 == v) && m->edges[e].face0 != m->edges[e].face1)
          at.push_back(e);
      listDef *l = solidList(at);
      doubleEdgesDef *d = obj3dDoubleEdges(m, l, mode);
      listFree(&l);
      if (d)
        doubleEdgesSetDistance(d, 0.2f);
      doubleEdgesFree(d);
      return mode == DOUBLE_EDGES_HOLE ? MESHKIT_ANY_EULER : euler;
    });
    // The count of 1 gives one run per fixture, with rim edges included in the selection this
    // time.
    sweep("double all", [](const obj3dDef *) { return 1; }, [mode](obj3dDef *m, int, int) {
      std::vector<int> all;
      for (int e = 0; e < m->nbEdges; e++)
        all.push_back(e);
      listDef *l = solidList(all);
      doubleEdgesFree(obj3dDoubleEdges(m, l, mode));
      listFree(&l);
      return MESHKIT_ANY_EULER;
    });
  }
  sweep("extrude", nbEdges, [](obj3dDef *m, int e, int euler) {
    listDef *l = solidList({e});
    doubleEdgesFree(obj3dExtrudeEdges(m, l, 0, 2, 0));
    listFree(&l);
    // One more is what a quad with four corners of its own adds: 4 - 4 + 1 = 1. A quad sharing the
    // old edge would add 2 - 3 + 1 = 0.
    return euler + 1;
  });
}

TEST_F(EditSweepTest, CutsAndOrientation)
{
  const float planes[][4] = {{0, 0, 1, 0.5f}, {1, 1, 1, 1.0f}, {1, -2, 0.5f, 0.1f}, {0, 1, 0, 1.0f}};
  sweep("cut", [](const obj3dDef *) { return 4; }, [&planes](obj3dDef *m, int i, int) {
    plane3dDef p;
    memset(&p, 0, sizeof p);
    vec3dDef n = {planes[i][0], planes[i][1], planes[i][2]};
    vec3dNormalize(&n);
    vec3dCopy(&p.normal, &n);
    // The offset is not scaled with the normal, so it applies to the unit normal: for 1, 1, 1 the
    // components become about 0.577 while D stays 1.0.
    p.D = planes[i][3];
    obj3dDef *c = obj3dCutByPlane(m, &p);
    // The cut comes back as a separate mesh. Swapping the contents leaves the result in the mesh
    // that sweep checks and frees, and the uncut one is freed through c.
    std::swap(*m, *c);
    obj3dFree(c);
    return MESHKIT_ANY_EULER;
  });
  sweep("orientation", [](const obj3dDef *) { return 3; }, [](obj3dDef *m, int seed, int euler) {
    // Since 7 % 3 is 1, seed 0 reverses faces 0, 3, 6, seed 1 faces 2, 5, 8 and seed 2 faces 1, 4,
    // 7, so over the three runs each face is reversed once.
    for (int i = 0; i < m->nbFaces; i++)
      if ((i * 7 + seed) % 3 == 0)
        face3dReverse(&m->faces[i]);
    obj3dFixOrientation(m);
    return euler;
  });
  sweep("separate", nbFaces, [](obj3dDef *m, int i, int) {
    listDef *l = solidList({i});
    obj3dDef *part = obj3dSeparateFaces(m, l, 1);
    listFree(&l);
    // A single face on its own is a disc, n - n + 1 = 1, whereas what remains of the mesh depends
    // on the face taken.
    EXPECT_TRUE(meshkitValidate(part, MESHKIT_EDGES, 1));
    obj3dFree(part);
    return MESHKIT_ANY_EULER;
  });
}

}  // namespace
