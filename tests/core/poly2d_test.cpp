// 2D polygons and point tests: the boundary tables of point in polygon and
// point in face (rays through vertices included), segment crossings, closest
// points, areas, sets and the "poly2d  " chunk.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "meshkit.h"
#include "poly2d.h"
#include "zvmem.h"

namespace {

// Checks the 2D polygon, segment and polygon set functions, plus the point test on 3D mesh faces,
// against literal expected results. Most tests loop over a table of rows and stream the row's name
// or coordinates into the failure message. Each test builds its own polygons or meshes with the
// meshkit helpers and frees them before it ends. The chunk test works through a pair of helpers
// that write a polygon to bytes in memory and read it back, so no disk file is involved.
class Poly2dTest : public MeshTest {};

TEST_F(Poly2dTest, PointInPolygonBoundaryTable)
{
  poly2dDef *sq = meshkitPolygon({0, 0, 1, 0, 1, 1, 0, 1});
  struct {
    float x, y;
    int inside;
  } rows[] = {
      {0.5f, 0.5f, 1}, {0.0f, 0.5f, 0}, {1.0f, 0.5f, 1}, {0.5f, 0.0f, 0},
      {0.5f, 1.0f, 1}, {1.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 2.0f, 0},
  };
  for (auto &r : rows) {
    const float p[2] = {r.x, r.y};
    EXPECT_EQ(poly2dContainsPoint(p, sq), r.inside) << r.x << ", " << r.y;
  }
  const float c[2] = {0.5f, 0.5f};
  EXPECT_EQ(poly2dContainsPoint(c, NULL), 0);
  poly2dDef *none = poly2dNew(0);
  EXPECT_EQ(poly2dContainsPoint(c, none), 0);
  poly2dFree(none);
  poly2dFree(sq);
}

TEST_F(Poly2dTest, PointInFaceBoundaryAndVertexRays)
{
  obj3dDef *sq = meshkitQuad();  // (0,0) (1,0) (1,1) (0,1) facing +z
  // Corners at (1,0), (2,1), (1,2) and (0,1), so horizontal lines at y = 0, 1 and 2 run exactly
  // through vertices, where two sides meet and a crossing is easily counted twice or missed.
  obj3dDef *diamond = meshkitBuild({1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0}, {{0, 1, 2, 3}});
  // A U: the notch (1..2, 1..3) is open at the top; its inner corners lie on
  // the rays y = 1 and y = 3.
  obj3dDef *u = meshkitBuild({0, 0, 0, 3, 0, 0, 3, 3, 0, 2, 3, 0, 2, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0},
                             {{0, 1, 2, 3, 4, 5, 6, 7}});
  struct {
    const char *name;
    obj3dDef *mesh;
    float x, y;
    int inside;
  } rows[] = {
      {"square centre", sq, 0.5f, 0.5f, 1},
      {"square left edge", sq, 0.0f, 0.5f, 1},
      {"square right edge", sq, 1.0f, 0.5f, 0},
      {"square bottom edge", sq, 0.5f, 0.0f, 1},
      {"square top edge", sq, 0.5f, 1.0f, 0},
      {"left of the diamond's bottom tip", diamond, -5.0f, 0.0f, 0},
      {"left of the diamond's top tip", diamond, -5.0f, 2.0f, 0},
      {"left of the diamond's side corner", diamond, -5.0f, 1.0f, 0},
      {"diamond centre", diamond, 1.0f, 1.0f, 1},
      {"right of the diamond's side corner", diamond, 3.0f, 1.0f, 0},
      {"in the notch of the U", u, 1.5f, 2.0f, 0},
      {"in the notch's opening, ray through the arms' tops", u, 1.5f, 3.0f, 0},
      {"U arm, ray past the notch floor", u, 0.5f, 1.0f, 1},
      {"left of the U, ray through its top corners", u, -1.0f, 3.0f, 0},
      {"U base", u, 1.5f, 0.5f, 1},
      {"right arm", u, 2.5f, 2.0f, 1},
  };
  for (auto &r : rows) {
    // The faces lie in z = 0, yet the result must be the same at z = 7: the point is projected
    // along the dominant normal axis, and its distance from the plane plays no part.
    for (float z : {0.0f, 7.0f}) {
      vec3dDef p = {r.x, r.y, z};
      EXPECT_EQ(obj3dFaceContainsPoint(&p, r.mesh, 0), r.inside) << r.name << " z " << z;
    }
  }
  vec3dDef c = {0.5f, 0.5f, 0.0f};
  EXPECT_EQ(obj3dFaceContainsPoint(&c, sq, -1), 0);
  EXPECT_EQ(obj3dFaceContainsPoint(&c, sq, sq->nbFaces), 0);
  obj3dFree(sq);
  obj3dFree(diamond);
  obj3dFree(u);
}

TEST_F(Poly2dTest, PointInFaceChoosesTheDominantPlane)
{
  // One triangle; its plane normal is set by hand to pick the projection.
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 1}, {{0, 1, 2}});
  vec3dDef onXY = {0.2f, 0.2f, 50.0f};   // inside in x, y; far off in z
  vec3dDef onXZ = {0.2f, 50.0f, 0.2f};   // inside in x, z
  struct {
    float nx, ny, nz;
    // Equal components decide the plane too: (1,1,1) drops z and tests in x, y, while (1,1,0)
    // drops y and tests in x, z.
    int xy, xz;
  } rows[] = {{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 1, 0, 0, 1}};
  for (auto &r : rows) {
    // Only the stored normal changes while the vertices stay put, so the differing results show
    // that the projection is chosen from this field.
    m->faces[0].norm.x = r.nx;
    m->faces[0].norm.y = r.ny;
    m->faces[0].norm.z = r.nz;
    EXPECT_EQ(obj3dFaceContainsPoint(&onXY, m, 0), r.xy) << r.nx << r.ny << r.nz;
    EXPECT_EQ(obj3dFaceContainsPoint(&onXZ, m, 0), r.xz) << r.nx << r.ny << r.nz;
  }
  obj3dFree(m);
}

TEST_F(Poly2dTest, SegmentCrossingTable)
{
  const float p1[2] = {0, 0}, p2[2] = {2, 0};
  struct {
    const char *name;
    float q1x, q1y, q2x, q2y;
    int crosses;
  } rows[] = {
      {"through the middle", 1, -1, 1, 1, 1},
      {"touching at an end", 2, 0, 3, 1, 0},
      {"collinear overlap", 1, 0, 3, 0, 1},
      {"collinear cover", -1, 0, 3, 0, 0},
      {"collinear apart", 3, 0, 4, 0, 0},
      {"parallel", 0, 1, 2, 1, 0},
      {"ending on the segment", 1, -1, 1, 0, 0},
      {"passing beyond the end", 3, -1, 3, 1, 0},
  };
  for (auto &r : rows) {
    const float q1[2] = {r.q1x, r.q1y}, q2[2] = {r.q2x, r.q2y};
    EXPECT_EQ(segment2dCrosses(p1, p2, q1, q2), r.crosses) << r.name;
  }
  const float a[2] = {0, 0}, b[2] = {2, 0}, mid[2] = {1, 0}, end[2] = {2, 0}, off[2] = {1, 1e-3f};
  EXPECT_EQ(point2dOnSegment(mid, a, b), 1);
  // The segment's far end doesn't count as on it, which agrees with the touching row above. A
  // segment of zero length contains no point, not even when asked about one elsewhere.
  EXPECT_EQ(point2dOnSegment(end, a, b), 0);
  EXPECT_EQ(point2dOnSegment(off, a, b), 0);
  EXPECT_EQ(point2dOnSegment(mid, a, a), 0);

  poly2dDef *sq = meshkitPolygon({0, 0, 1, 0, 1, 1, 0, 1});
  const float in[2] = {0.5f, 0.5f}, out[2] = {2, 0.5f}, out2[2] = {3, 0.5f};
  EXPECT_EQ(poly2dSegmentCrosses(in, out, sq), 1);
  EXPECT_EQ(poly2dSegmentCrosses(out, out2, sq), 0);
  EXPECT_EQ(poly2dSegmentCrosses(in, out, NULL), 0);
  poly2dFree(sq);
}

TEST_F(Poly2dTest, ClosestPointsAndArea)
{
  vec3dDef a = {1, 1, 1}, b = {3, 1, 1}, p = {5, 2, 0}, out;
  // The return value is the position along the segment from 0 to 1. With both ends equal there is
  // no direction to divide by, and the result is 0 with the point at a.
  EXPECT_EQ(segment3dClosestPoint(&out, &p, &a, &a), 0.0f);
  EXPECT_EQ(out.x, 1.0f);
  // Unclamped, the position would be (5 - 1) / 2 = 2; it is limited to 1, which gives b. The line
  // version further down has no such limit and reaches x = 5.
  EXPECT_EQ(segment3dClosestPoint(&out, &p, &a, &b), 1.0f);
  EXPECT_EQ(out.x, 3.0f);
  vec3dDef q = {2, 9, 9};
  EXPECT_EQ(segment3dClosestPoint(&out, &q, &a, &b), 0.5f);
  vec3dDef dir = {1, 0, 0};
  line3dClosestPoint(&out, &p, &a, &dir);
  EXPECT_EQ(out.x, 5.0f);
  EXPECT_EQ(out.y, 1.0f);

  // Same square, opposite corner order: counterclockwise gives a normal along +z, clockwise along
  // -z.
  poly2dDef *ccw = meshkitPolygon({0, 0, 1, 0, 1, 1, 0, 1}), *cw = meshkitPolygon({0, 0, 0, 1, 1, 1, 1, 0});
  vec3dDef n;
  poly2dNormal(ccw, &n);
  EXPECT_EQ(n.z, 1.0f);
  poly2dNormal(cw, &n);
  EXPECT_EQ(n.z, -1.0f);
  poly2dFree(ccw);
  poly2dFree(cw);
}

TEST_F(Poly2dTest, SetsAppendCopiesAndMove)
{
  // A zeroed record is a valid empty set, so no separate constructor is needed.
  poly2dSetDef *a = (poly2dSetDef *)memCalloc(1, sizeof(poly2dSetDef));
  poly2dSetDef *b = (poly2dSetDef *)memCalloc(1, sizeof(poly2dSetDef));
  poly2dDef *tri = meshkitPolygon({0, 0, 1, 0, 0, 1});
  poly2dSetAddPoly(a, tri);
  EXPECT_EQ(poly2dSetAppend(a, b), b);  // empty other: nothing
  EXPECT_EQ(a->count, 1);
  poly2dSetAddPoly(b, tri);
  poly2dSetAddPoly(b, tri);
  poly2dSetAppend(a, b);
  ASSERT_EQ(a->count, 3);
  poly2dSetFree(b);  // the copies in a stay intact
  const float d[2] = {10, 20};
  poly2dSetMove(a, d);
  // Corner 2 of the triangle is (0, 1); moved by (10, 20) its y becomes 21.
  EXPECT_EQ(a->polygons[2].points[2].y, 21.0f);
  EXPECT_EQ(a->polygons[0].points[1].x, 11.0f);
  poly2dDef *copy = poly2dCopy(&a->polygons[1]);
  EXPECT_EQ(copy->count, 3);
  EXPECT_EQ(copy->points[0].x, 10.0f);
  poly2dFree(copy);
  EXPECT_EQ(poly2dCopy(NULL), nullptr);
  poly2dSetFree(a);
  poly2dSetFree(NULL);
  poly2dFree(tri);
}

std::string written(const poly2dDef *p)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_EQ(poly2dChunkWrite(f, p), 1);
  // Closing comes first because buf and len are only final after a flush or close. The stream
  // allocates buf with malloc, hence the plain free below.
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

// Reads the chunk in bytes into poly; the reader's result.
int readBack(const std::string &bytes, poly2dDef *poly)
{
  FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
  chunkHeaderDef h;
  // The header has to be consumed before the payload; if it fails, the chunk reader isn't called
  // and poly stays as it was.
  int ok = chunkHeaderRead(f, &h, (int64_t)bytes.size()) && poly2dChunkRead(f, &h, poly);
  fclose(f);
  return ok;
}

TEST_F(Poly2dTest, ChunkRoundTripAndBadCounts)
{
  poly2dDef *p = meshkitPolygon({0, 0, 1.5f, -2, 3, 4.25f});
  std::string bytes = written(p);
  // 12 bytes of header, 4 of count, and three points of two 4-byte floats, 24 in all. The chunk
  // size checked next leaves out the header: 4 + 24 = 28.
  ASSERT_EQ(bytes.size(), 12u + 4 + 24);
  EXPECT_EQ(poly2dChunkSize(p), 28);
  poly2dDef *q = poly2dNew(0);
  ASSERT_EQ(readBack(bytes, q), 1);
  EXPECT_EQ(written(q), bytes);
  // A count past the payload, and a negative one: refused, record empty.
  for (int32_t bad : {4, 1 << 30, -1}) {
    std::string b = bytes;
    // The count follows the 12-byte header, high byte first. A count of 4 would need 4 + 32 = 36
    // payload bytes where 28 exist; 1 << 30 points of 8 bytes would also overflow a 32-bit size.
    b[12] = (char)(bad >> 24);
    b[13] = (char)(bad >> 16);
    b[14] = (char)(bad >> 8);
    b[15] = (char)bad;
    EXPECT_EQ(readBack(b, q), 0) << bad;
    // On the first pass q still holds the three points of the good read, so a refused chunk must
    // also drop earlier contents.
    EXPECT_EQ(q->count, 0);
    EXPECT_EQ(q->points, nullptr);
  }
  poly2dFree(p);
  poly2dFree(q);
}

}  // namespace
