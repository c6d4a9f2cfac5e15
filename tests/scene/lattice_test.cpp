// The lattice deformer: binding, interpolation and the reshaping functions.
#include <math.h>

#include <vector>

#include "curve3d.h"
#include "lattice.h"
#include "meshkit.h"
#include "objgen.h"
#include "poly2d.h"
#include "scenekit.h"

namespace {

// Tests the lattice deformer by putting generated meshes into the document, building a lattice
// over the selection with deformerSetup, and moving its points by hand or through a reshaping
// function. Snapshots of vertices or lattice points have to be taken before a change, since both
// are rewritten in place. After points are moved by hand, deformerApply carries the change to the
// meshes; the reshaping functions are followed by no such call. The lattice state lives in the
// document's one deformer, which d points at, so a test that builds several lattices reuses the
// same record.
class LatticeTest : public SceneTest {
 protected:
  deformerDef *d = &modDoc.deformer;

  // A subdivided box of the given size centred on (cx, cy, cz), selected.
  modObjDef *box(float sx, float sy, float sz, float cx = 0, float cy = 0, float cz = 0)
  {
    vec3dDef size = {sx, sy, sz};
    // The subdivisions put vertices between the corners, so interpolation inside the cells is
    // exercised and not just its end values.
    obj3dDef *mesh = obj3dNewBox(&size, 3, 3, 4);
    for (int i = 0; i < mesh->nbVertices; i++) {
      mesh->vertices[i].x += cx;
      mesh->vertices[i].y += cy;
      mesh->vertices[i].z += cz;
    }
    return scenekitObject(mesh, "box");
  }
  static std::vector<vec3dDef> positions(const modObjDef *obj)
  {
    // Copied by value, because deforming rewrites the mesh's own vertices; a kept pointer would
    // follow the change and a comparison would find no movement.
    return std::vector<vec3dDef>(obj->mesh.vertices, obj->mesh.vertices + obj->mesh.nbVertices);
  }
  // Binding adds 1e-4 of a cell to each parameter: the rest lattice gives
  // the vertices back within that part of the box (and the spans' slope).
  float restTolerance() const
  {
    vec3dDef e;
    vec3dSub(&e, &d->boxMax, &d->boxMin);
    // The longest side sets the tolerance: a 2 by 3 by 4 box gives 1.3e-4 * 4 = 5.2e-4. The bounds
    // are the deformer's, so this has to be called while the lattice under test is set up.
    return 1.3e-4f * fmaxf(e.x, fmaxf(e.y, e.z));
  }
  static float maxMove(const modObjDef *obj, const std::vector<vec3dDef> &before)
  {
    // Vertices are matched by index, so the snapshot has to come from the same object. The result
    // is the largest single distance, and 0 for a mesh without vertices.
    float worst = 0;
    for (int i = 0; i < obj->mesh.nbVertices; i++) {
      vec3dDef dv;
      vec3dSub(&dv, &obj->mesh.vertices[i], &before[i]);
      worst = fmaxf(worst, vec3dLength(&dv));
    }
    return worst;
  }
  // The rest position of every lattice point, as set-up laid them.
  std::vector<vec3dDef> latticePoints() const
  {
    // Has to be read after deformerSetup and before the first reshaping, or the moved points would
    // pass for the rest ones.
    std::vector<vec3dDef> v;
    for (int i = 0; i < d->pointCount; i++)
      v.push_back({d->points[i].x, d->points[i].y, d->points[i].z});
    return v;
  }
};

TEST_F(LatticeTest, SpanFunctionsAndTheirInverses)
{
  float (*fns[])(float) = {latticeSpanFirst, latticeSpanLast, latticeSpanSingle};
  for (auto f : fns) {
    EXPECT_EQ(0.0f, f(0.0f));
    EXPECT_EQ(1.0f, f(1.0f));
    EXPECT_EQ(0.0f, latticeSpanInvert(0.0f, f));
    EXPECT_EQ(1.0f, latticeSpanInvert(1.0f, f));
    // An input past the end of the range is held at 1 rather than extrapolated.
    EXPECT_EQ(1.0f, latticeSpanInvert(3.0f, f));
    // Ten samples from 0.05 to 0.95. The error is measured after going back through f, so it is an
    // error in u and does not grow where the span function is flat.
    for (float u = 0.05f; u < 1.0f; u += 0.1f)
      EXPECT_NEAR(u, f(latticeSpanInvert(u, f)), 1e-5f);
  }
}

// Set-up and every reshaping at its neutral value reproduce the meshes.
TEST_F(LatticeTest, NeutralShapesReproduceTheRestMeshes)
{
  // A profile whose x is 0 at both ends, so it pushes no layer outwards.
  poly2dDef *flat = meshkitPolygon({0, -1, 0, 1});
  struct {
    int nx, ny, nz;
    const char *what;
  } cases[] = {{1, 1, 10, "twist"}, {1, 1, 10, "bend"}, {1, 1, 1, "shear"}, {1, 1, 10, "profile"},
               {1, 1, 3, "tube"},   {2, 3, 4, "plain"}, {1, 1, 1, "plain"}, {5, 1, 7, "plain"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    modObjDef *obj = box(2, 3, 4, 1, -2, 5);
    std::vector<vec3dDef> before = positions(obj);
    ASSERT_EQ(1, deformerSetup(&modDoc, c.nx, c.ny, c.nz));
    // Set-up takes the selection over and leaves it empty, which is why later tests select an
    // object again before a second set-up.
    EXPECT_EQ(nullptr, modDoc.selection);
    EXPECT_EQ((c.nx + 1) * (c.ny + 1) * (c.nz + 1), d->pointCount);
    // The first term counts the edges lying within the layers, the second those joining one layer
    // to the next. For 2, 3, 4 cells that is 5 * (2 * 4 + 3 * 3) = 85 plus 3 * 4 * 4 = 48, so 133
    // edges on 60 points.
    EXPECT_EQ((c.nz + 1) * (c.nx * (c.ny + 1) + c.ny * (c.nx + 1)) + (c.nx + 1) * (c.ny + 1) * c.nz, d->edgeCount);
    std::string kind = c.what;
    // Stays NULL for the other shapes, and the common clean-up below passes it to curve3dFree
    // either way.
    curve3dDef *tube = NULL;
    if (kind == "twist")
      latticeTwist(d, 0);
    else if (kind == "bend")
      latticeBend(d, 0, 10.0f);
    else if (kind == "shear")
      latticeShear(d, 0, 0);
    else if (kind == "profile")
      latticeProfile(d, flat);
    else if (kind == "tube") {
      tube = curve3dNew(4);  // the straight centre line the Tube opener lays
      // The box is 4 high and centred on z = 5, so the control points run evenly up its centre
      // line, at z = 3, 4.33, 5.67 and 7.
      for (int k = 0; k < 4; k++)
        tube->points[k] = {1.0f, -2.0f, 3.0f + (float)k * 4.0f / 3.0f, (uint8_t)(k == 0 || k == 3), 0, 0, 0};
      std::vector<vec3dDef> rest = latticePoints();
      latticeAlongCurve(d, tube);
      for (int i = 0; i < d->pointCount; i++)
        EXPECT_NEAR(0.0f, fabsf(rest[i].x - d->points[i].x) + fabsf(rest[i].y - d->points[i].y) +
                              fabsf(rest[i].z - d->points[i].z), 1e-5f);
      // Steps of 0.25 are exact in binary, so the loop really reaches t = 1 and tests both ends of
      // the span. A tangent of exactly +z means that the layers need no turning.
      for (float t = 0; t <= 1.0f; t += 0.25f) {
        vec3dDef tangent;
        curve3dSpanTangent(tube, 0, t, &tangent);
        EXPECT_EQ(0.0f, tangent.x);
        EXPECT_EQ(0.0f, tangent.y);
        EXPECT_EQ(1.0f, tangent.z);
      }
    } else
      deformerApply(d);
    EXPECT_LT(maxMove(obj, before), restTolerance());
    curve3dFree(tube);
    // The bindings hold pointers to vertices, so the lattice is released before the object is
    // removed.
    deformerFree(d);
    modDocRemoveObject(&modDoc, obj);
  }
  poly2dFree(flat);
}

TEST_F(LatticeTest, BordersBindToTheEndsOfTheirCells)
{
  modObjDef *obj = box(2, 2, 3);
  ASSERT_EQ(1, deformerSetup(&modDoc, 2, 2, 3));
  int seenMin = 0, seenMax = 0;
  for (int n = 0; n < d->vertexCount; n++) {
    deformerVertexDef *b = &d->bindings[n];
    // neighbours[21] is offset (0, 0, 0): the corner point of the vertex's cell.
    int cell = (int)(b->neighbours[21] - d->points);
    // Points are numbered along x, then y, then z, with 3 to a row and 9 to a layer. Point 22 = 1
    // + 3 * 1 + 9 * 2 therefore gives ci = 1 and ck = 2.
    int ci = cell % 3, ck = cell / 9;
    if (b->vertex->z == -1.5f) {
      seenMin++;
      EXPECT_EQ(0.0f, b->w);
      EXPECT_EQ(0, ck);
    }
    // A vertex on the upper border has no cell above it, so it belongs to the last cell, 2 of 0 to
    // 2, at parameter 1. Starting a cell 3 at parameter 0 would reach past the lattice.
    if (b->vertex->z == 1.5f) {
      seenMax++;
      EXPECT_EQ(1.0f, b->w);
      EXPECT_EQ(2, ck);
    }
    if (b->vertex->x == 1.0f) {
      EXPECT_EQ(1.0f, b->u);
      EXPECT_EQ(1, ci);
    }
  }
  // The checks in the loop sit behind exact float comparisons. Without these counts the test would
  // pass even if no vertex matched.
  EXPECT_GT(seenMin, 0);
  EXPECT_GT(seenMax, 0);
  (void)obj;
}

TEST_F(LatticeTest, TopLayerOfOneCellMovesVerticesByTheirHeightFraction)
{
  modObjDef *obj = box(2, 2, 4);
  std::vector<vec3dDef> before = positions(obj);
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 1));
  // With one cell each way, points 0 to 3 are the bottom layer and 4 to 7 the top one.
  for (int i = 4; i < 8; i++) {
    d->points[i].x += 1.0f;
    d->points[i].y -= 0.5f;
  }
  deformerApply(d);
  for (int i = 0; i < obj->mesh.nbVertices; i++) {
    // The box spans z from -2 to 2, so f runs from 0 to 1. A vertex at z = 0 has f = 0.5 and moves
    // by 0.5 in x and -0.25 in y.
    float f = (before[i].z + 2.0f) / 4.0f;
    EXPECT_NEAR(before[i].x + f, obj->mesh.vertices[i].x, restTolerance());
    EXPECT_NEAR(before[i].y - 0.5f * f, obj->mesh.vertices[i].y, restTolerance());
    EXPECT_NEAR(before[i].z, obj->mesh.vertices[i].z, restTolerance());
  }
}

TEST_F(LatticeTest, OnePointMovesOnlyVerticesWithinTwoCells)
{
  vec3dDef size = {8, 8, 8};
  modObjDef *obj = scenekitObject(obj3dNewBox(&size, 8, 8, 8), "box");
  ASSERT_EQ(1, deformerSetup(&modDoc, 8, 8, 8));
  // Applied once before the snapshot, so that the small offset added by binding is already in it
  // and only the later point move counts as movement.
  deformerApply(d);
  std::vector<vec3dDef> before = positions(obj);
  int moved = 0, index = 0 + 4 * 9 + 8 * 81;  // (0, 4, 8): cell size 1, point at (-4, 0, 4)
  d->points[index].x -= 2.0f;
  deformerApply(d);
  for (int i = 0; i < obj->mesh.nbVertices; i++) {
    vec3dDef dv;
    vec3dSub(&dv, &obj->mesh.vertices[i], &before[i]);
    if (vec3dLength(&dv) < 1e-5f)
      continue;
    moved++;
    // The point lies on the low x and high z borders, so its reach of two cells extends only
    // inwards there: x below -2 and z above 2. In y it reaches both ways.
    EXPECT_LT(before[i].x, -4.0f + 2.0f + 1e-4f);
    EXPECT_LT(fabsf(before[i].y), 2.0f + 1e-4f);
    EXPECT_GT(before[i].z, 4.0f - 2.0f - 1e-4f);
  }
  EXPECT_GT(moved, 0);
}

TEST_F(LatticeTest, TwoObjectsShareOneLatticeAndComeBackExactly)
{
  modObjDef *a = box(2, 2, 2, -3, 0, 0);
  modObjDef *b = box(1, 1, 1, 4, 1, 2);
  // Creating b left b alone selected, so a is added behind it for both to be bound.
  listAppend(&modDoc.selection, selectionNew(a));
  std::vector<vec3dDef> beforeA = positions(a), beforeB = positions(b);
  ASSERT_EQ(1, deformerSetup(&modDoc, 2, 2, 2));
  EXPECT_EQ(a->mesh.nbVertices + b->mesh.nbVertices, d->vertexCount);
  // Pushed at the front: the list runs opposite to the selection (b, then a).
  EXPECT_EQ(a, d->objects->item);
  EXPECT_EQ(b, d->objects->next->item);
  // The bounds enclose both boxes: a spans x from -4 to -2, b spans x from 3.5 to 4.5 and z from
  // 1.5 to 2.5.
  EXPECT_FLOAT_EQ(-4.0f, d->boxMin.x);
  EXPECT_FLOAT_EQ(4.5f, d->boxMax.x);
  EXPECT_FLOAT_EQ(2.5f, d->boxMax.z);
  latticeTwist(d, 77);
  // No deformerApply comes in between, so latticeTwist has to carry its new points to the meshes
  // itself.
  EXPECT_GT(maxMove(a, beforeA), 0.1f);
  deformerRestore(d);
  // Compared with exactly 0, not with restTolerance: restoring has to give back the original
  // coordinates, which evaluating the rest lattice would miss by the binding offset.
  EXPECT_EQ(0.0f, maxMove(a, beforeA));
  EXPECT_EQ(0.0f, maxMove(b, beforeB));
}

TEST_F(LatticeTest, FlatGridAndHugeCountsBindSoundly)
{
  modObjDef *grid = scenekitObject(obj3dNewGrid(4, 4, 5, 5, 0), "grid");
  std::vector<vec3dDef> before = positions(grid);
  ASSERT_EQ(1, deformerSetup(&modDoc, 2, 2, 2));
  for (int n = 0; n < d->vertexCount; n++) {
    // The grid has no height, so its z parameter cannot come from dividing by the box height; it
    // has to be 0, in the bottom layer.
    EXPECT_EQ(0.0f, d->bindings[n].w);
    EXPECT_LT(d->bindings[n].neighbours[21] - d->points, 9);  // cell in layer 0
  }
  deformerApply(d);
  EXPECT_LT(maxMove(grid, before), restTolerance());
  listAppend(&modDoc.selection, selectionNew(grid));
  // Counts that are too large are cut down until the limits hold, and a negative one becomes 1.
  // The earlier lattice is still in place here, so set-up also has to cope with being called
  // again.
  ASSERT_EQ(1, deformerSetup(&modDoc, 100000, 100000, -5));
  EXPECT_LE(d->nx, DEFORMER_MAX_SPANS);
  EXPECT_LE(d->pointCount, DEFORMER_MAX_POINTS);
  EXPECT_EQ(1, d->nz);
  EXPECT_EQ((d->nx + 1) * (d->ny + 1) * (d->nz + 1), d->pointCount);
  deformerApply(d);
  EXPECT_LT(maxMove(grid, before), restTolerance());
  listAppend(&modDoc.selection, selectionNew(grid));
  ASSERT_EQ(1, deformerSetup(&modDoc, INT32_MAX, INT32_MAX, INT32_MAX));
  EXPECT_LE(d->pointCount, DEFORMER_MAX_POINTS);
  // The cast makes the product 64 bits wide, so counts that were not limited could not wrap round
  // to a matching number.
  EXPECT_EQ((int64_t)(d->nx + 1) * (d->ny + 1) * (d->nz + 1), d->pointCount);
  deformerFree(d);
  EXPECT_EQ(0, deformerSetup(&modDoc, 1, 1, 1));  // nothing selected
  EXPECT_EQ(nullptr, d->points);
}

// Layer k's turn about the centre line, read from its first point.
static int layerTurn(const deformerDef *d, const std::vector<vec3dDef> &rest, int k)
{
  // A layer holds (nx + 1) * (ny + 1) points, so this is the index of its first one.
  int p = k * (d->nx + 1) * (d->ny + 1);
  float cx = (d->boxMin.x + d->boxMax.x) / 2, cy = (d->boxMin.y + d->boxMax.y) / 2;
  float a0 = atan2f(rest[p].y - cy, rest[p].x - cx), a1 = atan2f(d->points[p].y - cy, d->points[p].x - cx);
  int deg = (int)lroundf((a1 - a0) * 180.0f / (float)M_PI);
  // Brings the difference into 0 to 359. In a square box the first point rests at -135 degrees;
  // after a turn of 324 atan2f reports -171, the difference is -36, and -36 + 360 gives 324 again.
  return ((deg % 360) + 360) % 360;
}

TEST_F(LatticeTest, TwistTurnsLayersByWholeDegreesModulo360)
{
  box(2, 2, 10);
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 10));
  std::vector<vec3dDef> rest = latticePoints();
  struct {
    int degrees, layer, turn;
  } cases[] = {{360, 1, 36}, {360, 4, 144}, {360, 9, 324}, {360, 10, 0}, {-90, 10, 270},
               {-90, 5, 315}, {725, 10, 5},  {INT32_MAX, 10, 127}, {INT32_MIN, 10, 232}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.degrees);
    // The lattice is not reset between cases, so each twist has to start from the rest positions
    // and not add to the one before.
    latticeTwist(d, c.degrees);
    EXPECT_EQ(c.turn, layerTurn(d, rest, c.layer));
    EXPECT_EQ(0, layerTurn(d, rest, 0));
    EXPECT_FLOAT_EQ(rest[c.layer * 4].z, d->points[c.layer * 4].z);
  }
}

TEST_F(LatticeTest, BendAxisHeightIgnoresTheBoxPosition)
{
  float tops[2];
  float offsets[2] = {0.0f, 11.0f};
  for (int n = 0; n < 2; n++) {
    // The second box is the first one moved to y = 10 to 12. Its top layer still has to end at y =
    // -6, so the bend is measured from the middle of the box.
    modObjDef *obj = box(2, 2, 10, 0, offsets[n], 5);
    ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 10));
    latticeBend(d, 90, 3.0f);
    // Top layer at 90 degrees: y = py - (z0 - boxMin.z) with py = 1 + 3.
    tops[n] = d->points[10 * 4].y;
    EXPECT_NEAR(4.0f - 10.0f, tops[n], 1e-4f);
    EXPECT_FLOAT_EQ(d->boxMin.x, d->points[10 * 4].x);
    deformerFree(d);
    modDocRemoveObject(&modDoc, obj);
  }
  EXPECT_NEAR(tops[0], tops[1], 1e-4f);
}

TEST_F(LatticeTest, ShearMovesTheTopFace)
{
  box(2, 2, 2);
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 1));
  std::vector<vec3dDef> rest = latticePoints();
  latticeShear(d, 1.5f, -2.0f);
  for (int i = 0; i < 8; i++) {
    // The share of the shear a layer gets: none at the bottom, all of it at the top.
    float t = i < 4 ? 0.0f : 1.0f;
    EXPECT_FLOAT_EQ(rest[i].x + 1.5f * t, d->points[i].x);
    EXPECT_FLOAT_EQ(rest[i].y - 2.0f * t, d->points[i].y);
  }
}

TEST_F(LatticeTest, ProfileValues)
{
  poly2dDef *p = meshkitPolygon({0, -1, 2, 0, 1, 1});
  struct {
    float y, x;
  } cases[] = {{-5.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
  for (auto &c : cases)
    EXPECT_NEAR(c.x, profileValueAt(p, c.y), 0.05f) << c.y;
  EXPECT_EQ(0.0f, profileValueAt(NULL, 0));
  // The last point dragged below the middle one: heights above it take its x.
  p->points[2] = {-1.0f, -0.5f};
  EXPECT_EQ(-1.0f, profileValueAt(p, 0.5f));
  poly2dFree(p);
  box(2, 2, 2);
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 2));
  std::vector<vec3dDef> rest = latticePoints();
  poly2dDef *bulge = meshkitPolygon({0, -1, 1, 0, 0, 1});
  latticeProfile(d, bulge);
  // The middle layer moves about 5 units out along each corner's diagonal.
  for (int i = 4; i < 8; i++) {
    // The profile has x = 1 at mid height, and that stands for about 5 units of movement, or 3.54
    // along each of x and y.
    EXPECT_NEAR(5.0f, hypotf(d->points[i].x - rest[i].x, d->points[i].y - rest[i].y), 0.1f);
    // Equal shares in x and y, with the sign of the corner's own x, show that the move is diagonal
    // and goes outwards.
    EXPECT_NEAR(d->points[i].x - rest[i].x, copysignf(fabsf(d->points[i].y - rest[i].y), rest[i].x), 1e-4f);
  }
  EXPECT_EQ(rest[0].x, d->points[0].x);
  poly2dFree(bulge);
}

TEST_F(LatticeTest, CurveSpansAndLayersAlongABentCurve)
{
  curve3dDef *c = curve3dNew(4);
  c->points[0] = {0, 0, 0, 1, 0, 0, 0};
  c->points[1] = {0, 0, 1, 0, 0, 0, 0};
  c->points[2] = {0, 1, 2, 0, 0, 0, 0};
  c->points[3] = {0, 2, 2, 1, 0, 0, 0};
  vec3dDef p, t;
  curve3dSpanPoint(c, 0, 1.0f, &p);
  EXPECT_FLOAT_EQ(2.0f, p.y);
  EXPECT_FLOAT_EQ(2.0f, p.z);
  curve3dSpanTangent(c, 0, 1.0f, &t);
  EXPECT_NEAR(1.0f, t.y, 1e-6f);
  // Four control points make a single span, number 0. For other numbers the outputs are still
  // written, with the origin and +z, so callers get no stale values.
  for (int bad : {-1, 1, 3, 4}) {
    curve3dSpanPoint(c, bad, 0.5f, &p);
    curve3dSpanTangent(c, bad, 0.5f, &t);
    EXPECT_EQ(0.0f, p.x + p.y + p.z);
    EXPECT_EQ(1.0f, t.z);
  }
  box(2, 2, 2, 0, 0, 1);
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 3));
  latticeAlongCurve(d, c);
  // The top layer's centre lands on the end point, turned upright to face +y.
  float sx = 0, sy = 0, sz = 0;
  // Three cells in height make four layers of four points, so 12 to 15 are the top. They share y =
  // 2 because the layer stands square to the curve's end direction, and their mean is the layer's
  // centre.
  for (int i = 12; i < 16; i++) {
    sx += d->points[i].x / 4;
    sy += d->points[i].y / 4;
    sz += d->points[i].z / 4;
    EXPECT_NEAR(2.0f, d->points[i].y, 1e-4f);
  }
  EXPECT_NEAR(0.0f, sx, 1e-4f);
  EXPECT_NEAR(2.0f, sy, 1e-4f);
  EXPECT_NEAR(2.0f, sz, 1e-4f);
  // A curve turned straight down or with coincident points keeps the lattice finite.
  for (int k = 0; k < 4; k++)
    c->points[k].x = c->points[k].y = 0, c->points[k].z = -(float)k * (k == 3 ? 1 : 0);
  // Points 0 to 2 now coincide at the origin and point 3 lies at z = -3. The start has no
  // direction of its own and the rest runs opposite to the upright lattice, two cases where
  // normalising or finding a turning axis could divide by zero.
  latticeAlongCurve(d, c);
  for (int i = 0; i < d->pointCount; i++)
    EXPECT_TRUE(isfinite(d->points[i].x) && isfinite(d->points[i].y) && isfinite(d->points[i].z));
  curve3dFree(c);
}

}  // namespace
