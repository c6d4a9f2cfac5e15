// The ray tracer's bounding volume hierarchy.
#include "rtaccel.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "obj3d.h"
#include "rtrace.h"

namespace {

// rayFaceIntersect's tolerance at a face's edges, in the face's plane.
const float EDGE_TOLERANCE = 0.001f;
// Faces per leaf at most.
const int LEAF_FACES = 4;

struct boxDef {
  float lo[3], hi[3];
};

// A node: a leaf holds faces order[start .. start + count - 1]; an inner node
// (count 0) has its children at start and start + 1.
struct nodeDef {
  boxDef box;
  int start, count;
};

struct meshAccelDef {
  obj3dDef *mesh;               // the job's mesh
  std::vector<nodeDef> nodes;   // nodes[0] the root; empty for no boxed face
  std::vector<int> order;       // face indices, leaf by leaf
  std::vector<int> unboxed;     // faces tested for every ray, in order
};

// What a ray needs for the box tests, worked out once.
struct rayBoxDef {
  float origin[3], inverse[3];
  int parallel[3];  // the direction has no component along the axis
};

inline float axisOf(const vec3dDef &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The axis the face's test drops (its normal's dominant axis, as the test
// chooses it) and the two it keeps.
void axesOf(const vec3dDef &n, int *a, int *b, int *c)
{
  float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
  if (az >= ax && az >= ay) {
    *a = 0, *b = 1, *c = 2;
  } else if (ay >= ax && ay >= az) {
    *a = 0, *b = 2, *c = 1;
  } else {
    *a = 1, *b = 2, *c = 0;
  }
}

// The box of every point the test can accept on the face, widened by pad: 0
// when the face can never be hit (fewer than three corners, no usable
// normal), -1 when no finite box holds it, else 1.
int faceBox(const obj3dDef *mesh, const face3dDef *f, float pad, boxDef *box)
{
  const vec3dDef &n = f->norm;
  if (f->nbPoints < 3 || !(n.x != 0.0f || n.y != 0.0f || n.z != 0.0f))
    return 0;
  if (!(isfinite(n.x) && isfinite(n.y) && isfinite(n.z) && isfinite(f->D)))
    return -1;
  int a, b, c;
  axesOf(n, &a, &b, &c);
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int k = 0; k < f->nbPoints; k++) {
    const vec3dDef &p = mesh->vertices[f->vertexIndexes[k]];
    for (int i = 0; i < 3; i++) {
      float v = axisOf(p, i);
      if (!isfinite(v))
        return -1;
      lo[i] = fminf(lo[i], v);
      hi[i] = fmaxf(hi[i], v);
    }
  }
  lo[a] -= EDGE_TOLERANCE, hi[a] += EDGE_TOLERANCE;
  lo[b] -= EDGE_TOLERANCE, hi[b] += EDGE_TOLERANCE;
  // Along the dropped axis a hit lies on the plane, over the kept axes' span
  // (the corners themselves need not lie on it).
  float na = axisOf(n, a), nb = axisOf(n, b), nc = axisOf(n, c);
  for (int i = 0; i < 4; i++) {
    double pa = i & 1 ? hi[a] : lo[a], pb = i & 2 ? hi[b] : lo[b];
    double pc = ((double)f->D - (double)na * pa - (double)nb * pb) / (double)nc;
    lo[c] = fminf(lo[c], (float)pc);
    hi[c] = fmaxf(hi[c], (float)pc);
  }
  for (int i = 0; i < 3; i++) {
    box->lo[i] = lo[i] - pad;
    box->hi[i] = hi[i] + pad;
    if (!isfinite(box->lo[i]) || !isfinite(box->hi[i]))
      return -1;
  }
  return 1;
}

void grow(boxDef *into, const boxDef &b)
{
  for (int i = 0; i < 3; i++) {
    into->lo[i] = fminf(into->lo[i], b.lo[i]);
    into->hi[i] = fmaxf(into->hi[i], b.hi[i]);
  }
}

const boxDef EMPTY_BOX = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};

// Builds the node at index at over order[start .. start + count - 1]: a
// leaf when few enough, else split at the median of the faces' centres
// along the widest axis of those centres.
void buildNode(meshAccelDef &acc, const std::vector<boxDef> &boxes, int at, int start, int count)
{
  boxDef box = EMPTY_BOX, centres = EMPTY_BOX;
  for (int i = start; i < start + count; i++) {
    const boxDef &b = boxes[(size_t)acc.order[(size_t)i]];
    grow(&box, b);
    for (int k = 0; k < 3; k++) {
      float m = 0.5f * b.lo[k] + 0.5f * b.hi[k];
      centres.lo[k] = fminf(centres.lo[k], m);
      centres.hi[k] = fmaxf(centres.hi[k], m);
    }
  }
  acc.nodes[(size_t)at].box = box;
  if (count <= LEAF_FACES) {
    acc.nodes[(size_t)at].start = start;
    acc.nodes[(size_t)at].count = count;
    return;
  }
  int axis = 0;
  for (int k = 1; k < 3; k++)
    if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis])
      axis = k;
  int half = count / 2;
  int *first = acc.order.data() + start;
  std::nth_element(first, first + half, first + count, [&](int x, int y) {
    const boxDef &bx = boxes[(size_t)x], &by = boxes[(size_t)y];
    float mx = bx.lo[axis] + bx.hi[axis], my = by.lo[axis] + by.hi[axis];
    return mx < my || (mx == my && x < y);
  });
  int children = (int)acc.nodes.size();
  acc.nodes.push_back(nodeDef());
  acc.nodes.push_back(nodeDef());
  acc.nodes[(size_t)at].start = children;
  acc.nodes[(size_t)at].count = 0;
  buildNode(acc, boxes, children, start, half);
  buildNode(acc, boxes, children + 1, start + half, count - half);
}

void buildMesh(meshAccelDef &acc, obj3dDef *mesh, float pad)
{
  acc.mesh = mesh;
  std::vector<boxDef> boxes((size_t)mesh->nbFaces);
  for (int f = 0; f < mesh->nbFaces; f++) {
    int kind = faceBox(mesh, &mesh->faces[f], pad, &boxes[(size_t)f]);
    if (kind > 0)
      acc.order.push_back(f);
    else if (kind < 0)
      acc.unboxed.push_back(f);
  }
  if (acc.order.empty())
    return;
  acc.nodes.reserve(2 * acc.order.size() / LEAF_FACES + 2);
  acc.nodes.push_back(nodeDef());
  buildNode(acc, boxes, 0, 0, (int)acc.order.size());
}

void rayBoxOf(const rayDef *ray, rayBoxDef *r)
{
  for (int i = 0; i < 3; i++) {
    float d = axisOf(ray->direction, i);
    r->origin[i] = axisOf(ray->origin, i);
    r->parallel[i] = d == 0.0f;
    r->inverse[i] = d == 0.0f ? 0.0f : 1.0f / d;
  }
}

// Where the ray's line enters the box (*near) when it meets the box at some
// t >= 0 and not beyond limit; 0 when it does not.
inline int entersBox(const rayBoxDef &r, const boxDef &b, float limit, float *near)
{
  float t0 = 0.0f, t1 = limit;
  for (int i = 0; i < 3; i++) {
    if (r.parallel[i]) {
      if (r.origin[i] < b.lo[i] || r.origin[i] > b.hi[i])
        return 0;
      continue;
    }
    float a = (b.lo[i] - r.origin[i]) * r.inverse[i], c = (b.hi[i] - r.origin[i]) * r.inverse[i];
    if (a > c)
      std::swap(a, c);
    if (a > t0)
      t0 = a;
    if (c < t1)
      t1 = c;
    if (!(t0 <= t1))
      return 0;
  }
  *near = t0;
  return 1;
}

// The furthest a box may start and still hold a hit at distance d: the box
// tests round, and a hit exactly at d must still be found for the rule on
// equal distances.
inline float reachFor(float d) { return d * 1.0001f + 1e-6f; }

}  // namespace

struct rtAccelDef {
  std::vector<meshAccelDef> meshes;
};

rtAccelDef *rtAccelBuild(const raytraceDef *job)
{
  if (!job)
    return NULL;
  // The pad covers the rounding of a hit point computed from a ray that
  // starts at the camera or inside the meshes' bounds: a ten-thousandth of
  // the largest coordinate in play.
  float largest = 1.0f;
  if (job->camera)
    largest = fmaxf(largest, fmaxf(fabsf(job->camera->position.x),
                                   fmaxf(fabsf(job->camera->position.y), fabsf(job->camera->position.z))));
  for (int m = 0; m < job->nbMeshes; m++) {
    const obj3dDef *mesh = job->meshes[m];
    for (int v = 0; mesh && v < mesh->nbVertices; v++) {
      const vec3dDef &p = mesh->vertices[v];
      float a = fmaxf(fabsf(p.x), fmaxf(fabsf(p.y), fabsf(p.z)));
      if (isfinite(a))
        largest = fmaxf(largest, a);
    }
  }
  float pad = largest * 1e-4f;
  rtAccelDef *accel = new (std::nothrow) rtAccelDef;
  if (!accel)
    return NULL;
  accel->meshes.resize((size_t)job->nbMeshes);
  for (int m = 0; m < job->nbMeshes; m++)
    if (job->meshes[m])
      buildMesh(accel->meshes[(size_t)m], job->meshes[m], pad);
  return accel;
}

void rtAccelFree(rtAccelDef *accel) { delete accel; }

namespace {

struct pendingDef {
  int node;
  float near;
};

// Visits the leaves of acc whose boxes the ray enters before *limit (read
// again at every step: visit may lower it), nearer children first.
template <typename Visit>
void walk(const meshAccelDef &acc, const rayDef *ray, const float *limit, Visit visit)
{
  if (acc.nodes.empty())
    return;
  rayBoxDef r;
  rayBoxOf(ray, &r);
  pendingDef stack[64];
  int depth = 0;
  float near;
  if (entersBox(r, acc.nodes[0].box, *limit, &near))
    stack[depth++] = {0, near};
  while (depth > 0) {
    pendingDef p = stack[--depth];
    if (p.near > *limit)
      continue;
    const nodeDef &node = acc.nodes[(size_t)p.node];
    if (node.count) {
      for (int i = node.start; i < node.start + node.count; i++)
        visit(acc.order[(size_t)i]);
      continue;
    }
    float nearA, nearB;
    int a = entersBox(r, acc.nodes[(size_t)node.start].box, *limit, &nearA);
    int b = entersBox(r, acc.nodes[(size_t)node.start + 1].box, *limit, &nearB);
    if (a && b && nearB < nearA) {
      stack[depth++] = {node.start, nearA};
      stack[depth++] = {node.start + 1, nearB};
    } else {
      if (b)
        stack[depth++] = {node.start + 1, nearB};
      if (a)
        stack[depth++] = {node.start, nearA};
    }
  }
}

}  // namespace

int rtAccelNearest(const rtAccelDef *accel, int m, const rayDef *ray, rayHitDef *hit)
{
  const meshAccelDef &acc = accel->meshes[(size_t)m];
  obj3dDef *mesh = acc.mesh;
  int found = 0, bestFace = 0;
  float limit = INFINITY;
  rayHitDef h;
  // Keeps a hit that is nearer, or as near and earlier in the mesh.
  auto consider = [&](int f) {
    if (rayFaceIntersect(&mesh->faces[f], mesh, ray, &h) &&
        (!found || h.distance < hit->distance || (h.distance == hit->distance && f < bestFace))) {
      *hit = h;
      bestFace = f;
      found = 1;
      limit = reachFor(h.distance);
    }
  };
  for (int f : acc.unboxed)
    consider(f);
  walk(acc, ray, &limit, consider);
  return found;
}

int rtAccelHitsBefore(const rtAccelDef *accel, int m, const rayDef *ray, float maxDistance, rayHitDef *hits,
                      int max)
{
  const meshAccelDef &acc = accel->meshes[(size_t)m];
  obj3dDef *mesh = acc.mesh;
  int count = 0;
  float limit = reachFor(maxDistance);
  rayHitDef h;
  auto consider = [&](int f) {
    if (count < 0 || !rayFaceIntersect(&mesh->faces[f], mesh, ray, &h) || !(h.distance < maxDistance))
      return;
    if (count == max) {
      count = -1;
      limit = -1.0f;  // nothing more to visit
      return;
    }
    hits[count++] = h;
  };
  for (int f : acc.unboxed)
    consider(f);
  walk(acc, ray, &limit, consider);
  if (count > 1)
    std::sort(hits, hits + count, [](const rayHitDef &x, const rayHitDef &y) { return x.face < y.face; });
  return count;
}
