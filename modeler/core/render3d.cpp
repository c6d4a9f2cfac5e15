// The display pipeline: renderer state, object and light lists, culling,
// transform, projection, the painter's and the depth-buffer drawers, the draw
// entries of the render modes and the timing report.
#include "render3d.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "midmap.h"
#include "obj3d.h"
#include "renderint.h"

float render3dCueNear;
float render3dCueFar;
float render3dCenterX, render3dCenterY;
float render3dMaxX, render3dMaxY;
canvasDef *render3dCanvas;
rasterDef *render3dRaster;
uint8_t render3dOutlineColor;
uint32_t render3dFillColor;
uint32_t render3dEdgeColor;
int render3dOrtho;
int render3dMidmapOn;
float render3dFocal;
float render3dZoom;
canvasDef *render3dScratch;
mat3dDef render3dCamera;
int32_t *render3dDepth;
int render3dDepthCount;
render3dTimesDef render3dTimes;

static render3dObjDef *objects;
static int objectCount, objectCapacity;

// The faces each visible entry draws (visible, not hidden), in face order,
// noted while the eye stage sets the flags: the drawers then read these
// instead of every face record again.  drawFirst[i] .. drawFirst[i + 1] are
// entry i's; unused (drawListed 0) when a mesh is in the list twice, as the
// last entry's stage decides the flags the earlier one draws with.
static int *drawFaces;
static int64_t drawFaceCount, drawFaceCapacity;
static int drawFacesLost;  // memory ran out for the list this frame
static std::vector<int64_t> drawFirst;
static int drawListed;

static lightDef *lights;
static int lightCount, lightCapacity;
static render3dNodeDef *nodes;
static int nodeCount, nodeCapacity;
static int depthCapacity;
static int maxFacePoints;  // largest face of the meshes transformed this frame
static lightDef defaultLight;  // lights a frame whose light list is empty

void r3dBuffersFree();

// ---- Set-up --------------------------------------------------------------------

int64_t render3dClock()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

void render3dClose()
{
  canvasFree(render3dScratch);
  coreFree(objects);
  coreFree(lights);
  coreFree(nodes);
  coreFree(render3dDepth);
  r3dBuffersFree();
  coreFree(drawFaces);
  drawFaces = NULL;
  drawFaceCount = drawFaceCapacity = 0;
  drawFacesLost = 0;
  std::vector<int64_t>().swap(drawFirst);
  drawListed = 0;
  render3dScratch = NULL;
  objects = NULL;
  lights = NULL;
  nodes = NULL;
  render3dDepth = NULL;
  objectCount = objectCapacity = lightCount = lightCapacity = nodeCount = nodeCapacity = 0;
  render3dDepthCount = depthCapacity = 0;
  render3dCanvas = NULL;
  render3dRaster = NULL;
}

void render3dReset()
{
  render3dClose();
  render3dCueNear = render3dCueFar = 0;
  render3dCenterX = render3dCenterY = render3dMaxX = render3dMaxY = 0;
  render3dOutlineColor = 0;
  render3dFillColor = render3dEdgeColor = 0;
  render3dOrtho = render3dMidmapOn = 0;
  render3dFocal = render3dZoom = 0;
  mat3dIdentity(&render3dCamera);
  memset(&render3dTimes, 0, sizeof render3dTimes);
  maxFacePoints = 0;
  r3dForcePortableSpans(0);
  render3dLightReset();
}

// The cost of one clock reading: the least of a few back-to-back pairs.
static int64_t clockCost()
{
  int64_t best = INT64_MAX;
  for (int i = 0; i < 16; i++) {
    int64_t a = render3dClock(), b = render3dClock();
    best = std::min(best, b - a);
  }
  return best;
}

int render3dInit(canvasDef *canvas)
{
  render3dTimes.clockCost = clockCost();
  render3dCueNear = render3dCueFar = 1024.0f;
  render3dSetCanvas(canvas);
  render3dFocal = 256.0f;
  render3dZoom = 5.0f;
  mat3dIdentity(&render3dCamera);
  render3dScratch = canvasNew(16, 16);
  objects = (render3dObjDef *)memCalloc(32, sizeof(render3dObjDef));
  lights = (lightDef *)memCalloc(8, sizeof(lightDef));
  nodes = (render3dNodeDef *)memCalloc(512, sizeof(render3dNodeDef));
  objectCapacity = 32;
  lightCapacity = 8;
  nodeCapacity = 512;
  objectCount = lightCount = nodeCount = 0;
  render3dDepthCount = 0;
  if (!render3dScratch || !objects || !lights || !nodes ||
      !render3dReserve(512, std::max(1240, canvas ? canvas->height : 0))) {
    render3dClose();
    return 0;
  }
  return 1;
}

void render3dSetDepthCue(float cueNear, float cueFar)
{
  render3dCueNear = cueNear;
  render3dCueFar = cueFar;
}

static void setExtents(int width, int height)
{
  render3dCenterX = (float)(width >> 1);
  render3dCenterY = (float)(height >> 1);
  render3dMaxX = (float)(width - 1);
  render3dMaxY = (float)(height - 1);
}

void render3dSetCanvas(canvasDef *canvas)
{
  if (canvas && render3dReserve(0, canvas->height))
    setExtents(canvas->width, canvas->height);
  else
    render3dCenterX = render3dCenterY = render3dMaxX = render3dMaxY = 0;
  render3dCanvas = canvas;
}

int render3dSetRaster(rasterDef *raster)
{
  if (!raster || !raster->pixels || raster->width < 1 || raster->height < 1) {
    render3dCenterX = render3dCenterY = render3dMaxX = render3dMaxY = 0;
    render3dRaster = NULL;
    return raster == NULL;
  }
  int64_t n = (int64_t)raster->width * raster->height;
  if (n > depthCapacity) {
    int32_t *d = (int32_t *)memAlloc(n * (int64_t)sizeof(int32_t));
    if (!d)
      return 0;
    coreFree(render3dDepth);
    render3dDepth = d;
    depthCapacity = (int)n;
  }
  if (!render3dReserve(0, raster->height))
    return 0;
  render3dDepthCount = (int)n;
  setExtents(raster->width, raster->height);
  render3dRaster = raster;
  return 1;
}

canvasDef *render3dGetCanvas()
{
  return render3dCanvas;
}

void render3dSetCamera(const mat3dDef *m)
{
  mat3dCopy(&render3dCamera, m);
}

void render3dSetFocal(float f)
{
  render3dFocal = f;
}

float render3dGetFocal()
{
  return render3dFocal;
}

void render3dSetZoom(float z)
{
  render3dZoom = z;
}

float render3dGetZoom()
{
  return render3dZoom;
}

// Grows an array of n used entries by step entries, copying; 0 when memory ran out.
static int growArray(void **array, int *capacity, int count, int step, int size)
{
  void *a = memCalloc((int64_t)*capacity + step, size);
  if (!a)
    return 0;
  if (*array)
    memcpy(a, *array, (size_t)count * size);
  coreFree(*array);
  *array = a;
  *capacity += step;
  return 1;
}

int render3dAddObject(obj3dDef *mesh, const mat3dDef *m)
{
  if (!mesh)
    return 1;
  // By as many as it holds: a scene of thousands of objects would otherwise
  // copy the array thousands of times.
  if (objectCount >= objectCapacity &&
      !growArray((void **)&objects, &objectCapacity, objectCount, objectCapacity > 32 ? objectCapacity : 32,
                 sizeof(render3dObjDef)))
    return 0;
  render3dObjDef *o = &objects[objectCount++];
  memset(o, 0, sizeof *o);
  o->mesh = mesh;
  mat3dCopy(&o->matrix, m);
  return 1;
}

void render3dClearObjects()
{
  objectCount = 0;
}

int render3dObjectCount()
{
  return objectCount;
}

int render3dAddLight(const lightDef *light)
{
  if (!light)
    return 1;
  if (lightCount >= lightCapacity && !growArray((void **)&lights, &lightCapacity, lightCount, 8, sizeof(lightDef)))
    return 0;
  lights[lightCount++] = *light;
  return 1;
}

void render3dClearLights()
{
  lightCount = 0;
}

void render3dClearDepth()
{
  if (!render3dDepth)
    return;
  // Lines the last frame left at the far value are only read.
  int32_t v = r3dFixed(render3dCueFar);
  rasterFillWords((uint32_t *)render3dDepth, std::max(render3dDepthCount, 0), (uint32_t)v);
}

// ---- Transform and projection ----------------------------------------------------

static inline int cornerOk(const obj3dDef *mesh, const face3dDef *f, int k)
{
  return (unsigned)f->vertexIndexes[k] < (unsigned)mesh->nbVertices;
}

// vec3dTransform and vec3dRotate, inlined for the per-vertex loops (the same
// operations in the same order).
static inline void xform(vec3dDef *out, const vec3dDef *p, const float *e)
{
  float x = p->x, y = p->y, z = p->z;
  out->x = e[0] * x + e[1] * y + e[2] * z + e[3];
  out->y = e[4] * x + e[5] * y + e[6] * z + e[7];
  out->z = e[8] * x + e[9] * y + e[10] * z + e[11];
}

static inline void rot(vec3dDef *out, const vec3dDef *p, const float *e)
{
  float x = p->x, y = p->y, z = p->z;
  out->x = e[0] * x + e[1] * y + e[2] * z;
  out->y = e[4] * x + e[5] * y + e[6] * z;
  out->z = e[8] * x + e[9] * y + e[10] * z;
}

static inline float dot(const vec3dDef &a, const vec3dDef &b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

#ifdef __SSE2__
// xform and rot with the three coordinates in three lanes: lane j is the sum
// of row j, the same products added in the same order.
struct columnsDef {
  __m128 c0, c1, c2, t;
};

static inline columnsDef columnsOf(const float *e)
{
  return {_mm_setr_ps(e[0], e[4], e[8], 0), _mm_setr_ps(e[1], e[5], e[9], 0), _mm_setr_ps(e[2], e[6], e[10], 0),
          _mm_setr_ps(e[3], e[7], e[11], 0)};
}

// p holds x, y, z in lanes 0..2 (lane 3 is not read).
static inline __m128 rotLanes(const columnsDef &c, __m128 p)
{
  __m128 x = _mm_shuffle_ps(p, p, 0x00), y = _mm_shuffle_ps(p, p, 0x55), z = _mm_shuffle_ps(p, p, 0xAA);
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c.c0, x), _mm_mul_ps(c.c1, y)), _mm_mul_ps(c.c2, z));
}

static inline void storeLanes(vec3dDef *out, __m128 v)
{
  _mm_storel_pi((__m64 *)out, v);
  _mm_store_ss(&out->z, _mm_movehl_ps(v, v));
}
#endif

// Back-face flag of one face from its normal n and corners, on the eye or
// the world positions (made for every vertex); a double-sided face is
// visible.  A face with a
// corner outside the mesh is not drawn.
static inline int faceVisible(const obj3dDef *mesh, const face3dDef *f, const vec3dDef &n, int useWorld)
{
  if (f->nbPoints < 1 || !f->vertexIndexes)
    return 0;
  if (face3dMaterial(f) && face3dMaterial(f)->doubleSided)
    return 1;
  for (int k = 0; k < 3; k++) {
    if (k >= f->nbPoints || !cornerOk(mesh, f, k))
      return 0;
    int v = f->vertexIndexes[k];
    float d = dot(useWorld ? mesh->worlds[v] : mesh->eyes[v], n);
    if (k == 2)
      return d <= 0;
    if (fabsf(d) > 0.01f || f->nbPoints == k + 1)
      return d < 0;
  }
  return 0;
}

// A mesh without a bounding sphere is lit from its placement's origin, kept
// in the (unused) first sphere slot.
static void sphereCentres(obj3dDef *mesh, const mat3dDef *m, int useWorld)
{
  if (mesh->nbBoundSpheres <= 0) {
    point3dDef *c = &mesh->boundCentres[0];
    vec3dDef o = {0, 0, 0};
    xform(useWorld ? &c->world : &c->eye, &o, m->m);
    return;
  }
  for (int b = 0; b < mesh->nbBoundSpheres && b < 3; b++) {
    point3dDef *c = &mesh->boundCentres[b];
    xform(useWorld ? &c->world : &c->eye, c, m->m);
  }
}

// Vertices, sphere centres and normals from x, y, z into eye or world.
// Without the storage for them (memory ran out) the mesh keeps no working
// storage, and 0.
static int transformMesh(obj3dDef *mesh, const mat3dDef *m, int toWorld)
{
  sphereCentres(mesh, m, toWorld);
  if (toWorld ? !obj3dReserveWorlds(mesh) || !obj3dReserveNormWorlds(mesh)
              : !obj3dReserveEyes(mesh) || !obj3dReserveNormEyes(mesh)) {
    obj3dFreeWorkspace(mesh);
    return 0;
  }
  const float *e = m->m;
  vec3dDef *out = toWorld ? mesh->worlds : mesh->eyes;
  int nn = mesh->normals ? mesh->nbNormals : 0;
#ifdef __SSE2__
  // Vertices and normals are 16-byte records: x, y, z and a word.
  static_assert(sizeof(vertex3dDef) == 16, "x, y, z and the extra word");
  columnsDef c = columnsOf(e);
  for (int i = 0; i < mesh->nbVertices; i++)
    storeLanes(&out[i], _mm_add_ps(rotLanes(c, _mm_loadu_ps(&mesh->vertices[i].x)), c.t));
  out = toWorld ? mesh->normWorlds : mesh->normEyes;
  for (int i = 0; i < nn; i++)
    storeLanes(&out[i], rotLanes(c, _mm_loadu_ps(&mesh->normals[i].x)));
#else
  for (int i = 0; i < mesh->nbVertices; i++)
    xform(&out[i], &mesh->vertices[i], e);
  out = toWorld ? mesh->normWorlds : mesh->normEyes;
  for (int i = 0; i < nn; i++)
    rot(&out[i], &mesh->normals[i], e);
#endif
  return 1;
}

// Face normals into eye or world and the back-face flags.  Without the
// storage for them (memory ran out) the mesh has no visible face.
static void transformFaces(obj3dDef *mesh, const mat3dDef *m, int toWorld, int ok)
{
  if (!ok || !obj3dReserveFrames(mesh) || (toWorld && !obj3dReserveWorldNorms(mesh))) {
    obj3dFreeWorkspace(mesh);
    return;
  }
  const float *e = m->m;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    face3dFrameDef *r = &mesh->frames[i];
    vec3dDef *n = toWorld ? &mesh->worldNorms[i] : &r->eye;
    rot(n, &f->norm, e);
    r->visible = (uint8_t)faceVisible(mesh, f, *n, toWorld);
  }
}

void obj3dToEye(obj3dDef *mesh, const mat3dDef *m)
{
  int64_t t0 = render3dClock();
  transformFaces(mesh, m, 0, transformMesh(mesh, m, 0));
  render3dTimes.value[RENDER3D_T_TRANSFORM] += render3dClock() - t0;
}

void obj3dToWorld(obj3dDef *mesh, const mat3dDef *m)
{
  transformFaces(mesh, m, 1, transformMesh(mesh, m, 1));
}

void obj3dWorldToEye(obj3dDef *mesh, const mat3dDef *m)
{
  const float *e = m->m;
  for (int b = 0; b < 3 && b < std::max(1, mesh->nbBoundSpheres); b++)
    xform(&mesh->boundCentres[b].eye, &mesh->boundCentres[b].world, e);
  // The world positions come from obj3dToWorld; without them nothing is drawn.
  if (!mesh->worlds || mesh->nbWorlds < mesh->nbVertices ||
      mesh->nbNormWorlds < (mesh->normals ? mesh->nbNormals : 0) || !obj3dReserveEyes(mesh) ||
      !obj3dReserveNormEyes(mesh) || !obj3dReserveFrames(mesh) || !obj3dReserveWorldNorms(mesh)) {
    obj3dFreeWorkspace(mesh);
    return;
  }
  for (int i = 0; i < mesh->nbVertices; i++)
    xform(&mesh->eyes[i], &mesh->worlds[i], e);
  for (int i = 0; i < mesh->nbNormals && mesh->normals; i++)
    rot(&mesh->normEyes[i], &mesh->normWorlds[i], e);
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dFrameDef *r = &mesh->frames[i];
    rot(&r->eye, &mesh->worldNorms[i], e);
    r->visible = (uint8_t)faceVisible(mesh, &mesh->faces[i], r->eye, 0);
  }
}

// Projected x and y of every vertex (the eye z is kept).
static void projectVertices(obj3dDef *mesh, int ortho)
{
  if (ortho) {
    float z = render3dZoom;
    for (int i = 0; i < mesh->nbEyes; i++) {
      mesh->eyes[i].x *= z;
      mesh->eyes[i].y *= z;
    }
    return;
  }
  float f = render3dFocal;
  for (int i = 0; i < mesh->nbEyes; i++) {
    vec3dDef *e = &mesh->eyes[i];
    if (e->z != 0) {
      float s = f / e->z;
      e->x *= s;
      e->y *= s;
    } else {
      e->x = e->x >= 0 ? 1024.0f : -1024.0f;
      e->y = e->y >= 0 ? 1024.0f : -1024.0f;
    }
  }
}

// The mesh's light, far test and light set-up; its depth cue.  Beyond the far
// limit the cue is 0, the normals' eye z too and every face's shade; returns
// 1 then.
static int lightMesh(obj3dDef *mesh, lightDef *light)
{
  mesh->light = light;
  const vec3dDef *c = &mesh->boundCentres[0].eye;
  if (c->z > render3dCueFar) {
    mesh->depthCue = 0;
    for (int i = 0; i < mesh->nbNormEyes; i++)
      mesh->normEyes[i].z = 0;
    if (obj3dReserveShades(mesh))
      memset(mesh->shades, 0, (size_t)mesh->nbShades * sizeof(int));
    return 1;
  }
  if (light)
    render3dLightSetup(mesh, light, c);
  float cue = 1.0f;
  if (c->z > render3dCueNear)
    cue = (c->z - render3dCueFar) / (render3dCueNear - render3dCueFar);
  mesh->depthCue = cue;
  return 0;
}

// A face's light fields: every face beyond the far limit, visible faces
// otherwise.
static inline void lightFace(face3dFrameDef *r, lightDef *light, float cue, int far)
{
  if (far) {
    r->light = light;
    r->depthCue = 0;
  } else if (r->visible) {
    r->light = light;
    r->depthCue = cue;
  }
}

// Projection steps shared by both projections.
static void projectMesh(obj3dDef *mesh, lightDef *light, int ortho)
{
  int64_t t0 = render3dClock();
  if (!obj3dReserveFrames(mesh))
    obj3dFreeWorkspace(mesh);
  int nf = std::min(mesh->nbFaces, mesh->nbFrames);
  if (ortho)
    for (int i = 0; i < nf; i++)
      mesh->frames[i].visible = mesh->frames[i].eye.z <= 0;
  projectVertices(mesh, ortho);
  int far = lightMesh(mesh, light);
  for (int i = 0; i < nf; i++)
    lightFace(&mesh->frames[i], light, mesh->depthCue, far);
  render3dTimes.value[RENDER3D_T_PROJECT] += render3dClock() - t0;
}

void obj3dProjectPerspective(obj3dDef *mesh, lightDef *light)
{
  projectMesh(mesh, light, 0);
}

void obj3dProjectOrtho(obj3dDef *mesh, lightDef *light)
{
  projectMesh(mesh, light, 1);
}

// The back-face flag of a face in eye space: faceVisible, its usual case
// first (a one-sided face whose first corner decides); eyes and nv are the
// mesh's eye triples and vertex count.
static inline int faceVisibleEye(const obj3dDef *mesh, const face3dDef *f, const vec3dDef &n, const vec3dDef *eyes,
                                 unsigned nv)
{
  const int *vi = f->vertexIndexes;
  const rawMaterialDef *mat = face3dMaterial(f);
  if (f->nbPoints >= 3 && vi && (unsigned)vi[0] < nv && !(mat && mat->doubleSided)) {
    float d = dot(eyes[vi[0]], n);
    if (fabsf(d) > 0.01f)
      return d < 0;
  }
  return faceVisible(mesh, f, n, 0);
}

// Room in the list of faces to draw for n more; 0 when memory ran out.
static int reserveDrawFaces(int64_t n)
{
  if (drawFaceCount + n <= drawFaceCapacity)
    return 1;
  int64_t cap = std::max(drawFaceCount + n, 2 * drawFaceCapacity);
  int *a = (int *)memAlloc(cap * (int64_t)sizeof(int));
  if (!a)
    return 0;
  if (drawFaceCount)
    memcpy(a, drawFaces, (size_t)drawFaceCount * sizeof(int));
  coreFree(drawFaces);
  drawFaces = a;
  drawFaceCapacity = cap;
  return 1;
}

// obj3dToEye followed by the projection of the current mode, with one pass
// over the faces instead of two (the results are the same).  The transform
// counter receives the vertex and face work, the project counter the rest.
static void eyeStages(obj3dDef *mesh, const mat3dDef *m, lightDef *light, int ortho)
{
  int64_t t0 = render3dClock();
  int ok = transformMesh(mesh, m, 0);
  int far = lightMesh(mesh, light);
  float cue = mesh->depthCue;
  const float *e = m->m;
  if (!ok || !obj3dReserveFrames(mesh))
    obj3dFreeWorkspace(mesh);
  face3dFrameDef *frames = mesh->frames;
  face3dDef *faces = mesh->faces;
  int nf = std::min(mesh->nbFaces, mesh->nbFrames);
  if (!reserveDrawFaces(nf))
    drawFacesLost = 1;
  int *listed = drawFacesLost ? NULL : drawFaces + drawFaceCount;
  int nListed = 0;
#ifdef __SSE2__
  columnsDef c = columnsOf(e);
#endif
  // The face records stream in too slowly on their own, and the corner lists
  // and the corners the back-face test reads lie scattered: a record is asked
  // for four steps ahead, its list two steps, its first corner one step.
  const int ahead = 8;
  int most = maxFacePoints;
  const vec3dDef *eyes = mesh->eyes;
  unsigned nv = (unsigned)mesh->nbVertices;
  auto face = [&](int i) {
    face3dDef *f = &faces[i];
    face3dFrameDef *r = &frames[i];
    most = std::max(most, f->nbPoints);
#ifdef __SSE2__
    storeLanes(&r->eye, rotLanes(c, _mm_loadu_ps(&f->norm.x)));
#else
    rot(&r->eye, &f->norm, e);
#endif
    int visible = ortho ? r->eye.z <= 0 : faceVisibleEye(mesh, f, r->eye, eyes, nv);
    r->visible = (uint8_t)visible;
    lightFace(r, light, cue, far);
    if (visible && !face3dHidden(f) && listed)
      listed[nListed++] = i;
  };
  int i = 0;
  for (; i + 4 * ahead < nf; i++) {
    const char *next = (const char *)&faces[i + 4 * ahead];
    __builtin_prefetch(next);
    __builtin_prefetch(next + 64);
    __builtin_prefetch(next + sizeof(face3dDef) - 1);
    __builtin_prefetch(faces[i + 2 * ahead].vertexIndexes);
    const face3dDef *g = &faces[i + ahead];
    if (g->nbPoints > 0 && g->vertexIndexes) {
      unsigned v = (unsigned)g->vertexIndexes[0];
      __builtin_prefetch(&eyes[v < nv ? v : 0]);
    }
    face(i);
  }
  for (; i < nf; i++)
    face(i);
  maxFacePoints = most;
  drawFaceCount += nListed;
  int64_t t1 = render3dClock();
  projectVertices(mesh, ortho);
  int64_t t2 = render3dClock();
  render3dTimes.value[RENDER3D_T_TRANSFORM] += t1 - t0;
  render3dTimes.value[RENDER3D_T_PROJECT] += t2 - t1;
}

float face3dMeanDepth(const face3dDef *face, const vec3dDef *eyes)
{
  if (face->nbPoints < 1)
    return 0;
  float sum = 0;
  for (int k = 0; k < face->nbPoints; k++)
    sum += eyes[face->vertexIndexes[k]].z;
  return sum / face->nbPoints;
}

// face3dMeanDepth for a face that may name vertices outside the mesh (those
// count as depth 0).
static float meanDepthChecked(const obj3dDef *mesh, const face3dDef *face)
{
  if (face->nbPoints < 1 || !face->vertexIndexes)
    return 0;
  float sum = 0;
  for (int k = 0; k < face->nbPoints; k++)
    if (cornerOk(mesh, face, k) && face->vertexIndexes[k] < mesh->nbEyes)
      sum += mesh->eyes[face->vertexIndexes[k]].z;
  return sum / face->nbPoints;
}

// ---- Culling ------------------------------------------------------------------------

// An upper bound of how much the 3x3 part of m stretches a length: the
// largest column length when the columns are orthogonal (rotation and scale),
// else the Frobenius norm.
static float stretchBound(const mat3dDef *m)
{
  const float *a = m->m;
  vec3dDef c[3] = {{a[0], a[4], a[8]}, {a[1], a[5], a[9]}, {a[2], a[6], a[10]}};
  float len2[3], maxLen2 = 0, sum2 = 0;
  for (int i = 0; i < 3; i++) {
    len2[i] = vec3dDot(&c[i], &c[i]);
    maxLen2 = std::max(maxLen2, len2[i]);
    sum2 += len2[i];
  }
  int orthogonal = 1;
  for (int i = 0; i < 3; i++) {
    int j = (i + 1) % 3;
    float d = vec3dDot(&c[i], &c[j]);
    if (fabsf(d) > 1e-4f * sqrtf(len2[i] * len2[j]) + 1e-12f)
      orthogonal = 0;
  }
  return sqrtf(orthogonal ? maxLen2 : sum2) * 1.0001f;
}

// 0 when the sphere (eye-space centre c, radius r) lies wholly outside the
// view volume: behind the near plane z = 1, beyond render3dCueFar, or past
// one of the four planes through the screen borders.  A sphere around the eye
// is never culled.
static int sphereVisible(const vec3dDef *c, float r)
{
  if (c->z + r < 1.0f || c->z - r > render3dCueFar)
    return 0;
  float cx = render3dCenterX, cy = render3dCenterY, mx = render3dMaxX, my = render3dMaxY;
  if (render3dOrtho) {
    float z = render3dZoom;
    if (!(z > 0))
      return 1;
    return c->x + r >= -cx / z && c->x - r <= (mx - cx) / z && c->y - r <= cy / z && c->y + r >= (cy - my) / z;
  }
  float f = render3dFocal;
  if (!(f > 0))
    return 1;
  // Each plane passes through the eye: n . c is the signed distance.
  struct {
    float nx, ny, nz;
  } planes[4] = {{f, 0, cx}, {-f, 0, mx - cx}, {0, -f, cy}, {0, f, my - cy}};
  for (auto &p : planes) {
    float len = sqrtf(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
    if ((p.nx * c->x + p.ny * c->y + p.nz * c->z) / len < -r)
      return 0;
  }
  return 1;
}

static void cullObjects()
{
  for (int i = 0; i < objectCount; i++) {
    render3dObjDef *o = &objects[i];
    obj3dDef *mesh = o->mesh;
    mat3dMul(&o->composed, &o->matrix, &render3dCamera);
    o->visible = 1;
    float s = stretchBound(&o->composed);
    for (int b = 0; b < mesh->nbBoundSpheres && b < 3; b++) {
      point3dTransformEye(&mesh->boundCentres[b], &o->composed);
      o->visible = sphereVisible(&mesh->boundCentres[b].eye, mesh->boundRadii[b] * s);
    }
  }
}

// The light of the frame: the first of the list in eye space, or a white
// light at the eye when the list is empty.
static lightDef *frameLight()
{
  for (int i = 0; i < lightCount; i++) {
    point3dTransformEye(&lights[i].pos, &render3dCamera);
    if (lights[i].spot)
      point3dRotateEye(&lights[i].spotDir, &render3dCamera);
  }
  if (lightCount > 0)
    return &lights[0];
  lightInit(&defaultLight, 0, 0, 0);
  defaultLight.pos.eye = vec3dDef{0, 0, 0};
  return &defaultLight;
}

// Culling, lights and the per-object stages; the number of visible entries.
static int prepareObjects(int row)
{
  cullObjects();
  lightDef *light = frameLight();
  int visible = 0;
  maxFacePoints = 0;
  drawFaceCount = 0;
  drawFacesLost = 0;
  drawFirst.assign((size_t)objectCount + 1, 0);
  for (int i = 0; i < objectCount; i++) {
    render3dObjDef *o = &objects[i];
    if (o->visible) {
      visible++;
      eyeStages(o->mesh, &o->composed, light, render3dOrtho);
      render3dPrepareTextures(o->mesh, row);
      // The canvas routines write the flat rule's results; drawing allocates
      // nothing.
      if (row == 0)
        obj3dReserveShades(o->mesh);
    }
    drawFirst[i + 1] = drawFaceCount;
  }
  std::vector<const obj3dDef *> meshes;
  for (int i = 0; i < objectCount; i++)
    if (objects[i].visible)
      meshes.push_back(objects[i].mesh);
  std::sort(meshes.begin(), meshes.end());
  drawListed = !drawFacesLost && std::adjacent_find(meshes.begin(), meshes.end()) == meshes.end();
  // A convex face gains at most five corners from clipping; concave ones
  // that would gain more are dropped by the clipper.
  render3dReserve(std::max(512, 2 * maxFacePoints + 16), 0);
  return visible;
}

int render3dPrepareTextures(obj3dDef *mesh, int row)
{
  int ok = 1;
  for (int i = 0; i < mesh->nbTextures && mesh->textures; i++) {
    midmapDef *m = mesh->textures[i];
    if (m && m->kind != MIDMAP_GREY)
      ok &= midmapSetKind(m, row ? MIDMAP_RASTER : MIDMAP_CANVAS);
  }
  return ok;
}

// ---- Drawers --------------------------------------------------------------------------

// Calls fn(face, mesh) for every visible, not hidden face of the visible
// entries, in list and face order, until fn returns 0.
template <typename F>
static void forEachDrawableFace(F fn)
{
  for (int i = 0; i < objectCount; i++) {
    render3dObjDef *o = &objects[i];
    if (!o->visible)
      continue;
    obj3dDef *mesh = o->mesh;
    if (drawListed) {
      // The faces to come and their corners are asked for early: face records
      // eight ahead, corner lists and corners four ahead.
      int64_t end = drawFirst[i + 1];
      for (int64_t j = drawFirst[i]; j < end; j++) {
        if (j + 8 < end) {
          const char *rec = (const char *)&mesh->faces[drawFaces[j + 8]];
          __builtin_prefetch(rec);
          __builtin_prefetch(rec + sizeof(face3dDef) - 1);
        }
        if (j + 4 < end) {
          const face3dDef *g = &mesh->faces[drawFaces[j + 4]];
          for (int k = 0; k < 3 && k < g->nbPoints && g->vertexIndexes; k++)
            if ((unsigned)g->vertexIndexes[k] < (unsigned)mesh->nbEyes)
              __builtin_prefetch(&mesh->eyes[g->vertexIndexes[k]]);
        }
        if (!fn(&mesh->faces[drawFaces[j]], mesh))
          return;
      }
      continue;
    }
    for (int k = 0; k < mesh->nbFaces && k < mesh->nbFrames; k++) {
      face3dDef *f = &mesh->faces[k];
      if (mesh->frames[k].visible && !face3dHidden(f) && !fn(f, mesh))
        return;
    }
  }
}

static int64_t painterSortSteps;

int64_t r3dPainterSortSteps() { return painterSortSteps; }

void r3dPainterSort(render3dNodeDef *n, int count)
{
  painterSortSteps = 0;
  std::sort(n, n + count, [](const render3dNodeDef &a, const render3dNodeDef &b) {
    painterSortSteps++;
    float da = a.depth == a.depth ? a.depth : -INFINITY, db = b.depth == b.depth ? b.depth : -INFINITY;
    if (da != db)
      return da > db;
    return a.order > b.order;
  });
}

int render3dDrawSorted(render3dPickFn pick)
{
  int visible = prepareObjects(0);
  if (!visible) {
    objectCount = 0;
    return 0;
  }
  int64_t t0 = render3dClock();
  nodeCount = 0;
  // The pool grows once, in whole steps of 512, to hold every face of the
  // frame: growing one step at a time would copy the pool quadratically often.
  int64_t faces = 0;
  forEachDrawableFace([&faces](face3dDef *, obj3dDef *) {
    faces++;
    return 1;
  });
  if (faces > nodeCapacity && faces <= INT32_MAX - 512) {
    int step = (int)((faces - nodeCapacity + 511) / 512 * 512);
    growArray((void **)&nodes, &nodeCapacity, 0, step, sizeof(render3dNodeDef));
  }
  forEachDrawableFace([pick](face3dDef *f, obj3dDef *mesh) {
    if (nodeCount >= nodeCapacity)
      return 0;
    render3dNodeDef *n = &nodes[nodeCount];
    n->face = f;
    n->mesh = mesh;
    n->drawFunc = pick(f);
    n->depth = meanDepthChecked(mesh, f);
    n->order = nodeCount++;
    render3dTimes.value[RENDER3D_T_POLYGONS]++;
    return 1;
  });
  r3dPainterSort(nodes, nodeCount);
  int64_t t1 = render3dClock();
  render3dTimes.value[RENDER3D_T_SORT] += t1 - t0;
  for (int i = 0; i < nodeCount; i++)
    draw3dCall(nodes[i].drawFunc, nodes[i].face, nodes[i].mesh);
  render3dTimes.value[RENDER3D_T_TOTAL] += render3dClock() - t1;
  objectCount = 0;
  return visible;
}

// The depth-buffer drawer without emptying the list.
static int drawUnsortedKeep(render3dPickFn pick)
{
  int visible = prepareObjects(1);
  if (!visible)
    return 0;
  int64_t t0 = render3dClock();
  r3dPassBegin();
  forEachDrawableFace([pick](face3dDef *f, obj3dDef *mesh) {
    draw3dCall(pick(f), f, mesh);
    render3dTimes.value[RENDER3D_T_POLYGONS]++;
    return 1;
  });
  r3dPassEnd();
  render3dTimes.value[RENDER3D_T_TOTAL] += render3dClock() - t0;
  return visible;
}

int render3dDrawUnsorted(render3dPickFn pick)
{
  int visible = drawUnsortedKeep(pick);
  objectCount = 0;
  return visible;
}

// ---- Draw entries ------------------------------------------------------------------------

static draw3dFunc pickShadedCanvas(face3dDef *f)
{
  return face3dPickDrawFunc(f, 1);
}

static draw3dFunc pickShadedRaster(face3dDef *f)
{
  return face3dPickDrawFunc(f, 4);
}

// The constant picks of the view modes.
template <draw3dFunc F>
static draw3dFunc pickAlways(face3dDef *)
{
  return F;
}

int render3dDrawShaded()
{
  render3dOrtho = 0;
  return render3dDrawSorted(pickShadedCanvas);
}

int render3dDrawFlat()
{
  render3dOrtho = 0;
  return render3dDrawSorted(pickAlways<draw3dFaceFlat>);
}

int render3dDrawOutline(int, int outlineIndex, int ortho)
{
  render3dOutlineColor = (uint8_t)outlineIndex;
  render3dOrtho = ortho;
  return render3dDrawSorted(pickAlways<draw3dFaceFillOutline>);
}

int render3dDrawFlatRaster()
{
  render3dOrtho = 0;
  render3dClearDepth();
  return render3dDrawUnsorted(pickAlways<draw3dFaceFlatRaster>);
}

int render3dDrawShadedRaster()
{
  render3dOrtho = 0;
  render3dClearDepth();
  return render3dDrawUnsorted(pickShadedRaster);
}

int render3dDrawColorRaster(uint32_t fill, uint32_t edge, int ortho)
{
  render3dFillColor = fill;
  render3dEdgeColor = edge;
  render3dOrtho = ortho;
  render3dClearDepth();
  return render3dDrawUnsorted(pickAlways<draw3dFaceColorRaster>);
}

int render3dDrawCartoon(uint32_t edge, int ortho)
{
  render3dEdgeColor = edge;
  render3dOrtho = ortho;
  render3dClearDepth();
  int visible = drawUnsortedKeep(pickAlways<draw3dFaceCartoonRaster>);
  for (int i = 0; visible && i < objectCount; i++) {
    render3dObjDef *o = &objects[i];
    if (!o->visible)
      continue;
    obj3dDef *mesh = o->mesh;
    for (int e = 0; e < mesh->nbEdges && mesh->edges; e++) {
      const segmentDef *s = &mesh->edges[e];
      int a = obj3dFaceIndexOk(mesh, s->face0), b = obj3dFaceIndexOk(mesh, s->face1);
      if (a < 0 || b < 0)
        continue;
      int va = face3dVisibleAt(mesh, a), vb = face3dVisibleAt(mesh, b);
      if ((a != b && va != vb) || (a == b && va))
        draw3dEdgeRaster(s, mesh, edge);
    }
  }
  objectCount = 0;
  return visible;
}

int render3dDrawSilhouette(uint32_t fill, int ortho)
{
  render3dFillColor = fill;
  render3dOrtho = ortho;
  render3dClearDepth();
  return render3dDrawUnsorted(pickAlways<draw3dFaceSilhouetteRaster>);
}

// ---- Timing report -------------------------------------------------------------------------

void render3dTimeReset()
{
  memset(render3dTimes.value, 0, sizeof render3dTimes.value);
}

int render3dTimeGet(int which)
{
  if (which < 0 || which >= RENDER3D_T_COUNT)
    return 0;
  int64_t v = render3dTimes.value[which];
  if (which != RENDER3D_T_POLYGONS)
    v /= 1000000;
  return v > INT32_MAX ? INT32_MAX : (int)v;
}

// ORDER RENDER3D_TIME
static const char *const timeLabels[RENDER3D_T_COUNT] = {
    "Nb. Polygons",     "Transform time", "Project time",       "Sort time",          "Clip time",
    "Scan time",        "Flat draw time", "Gouraud draw time",  "Texture draw time",  "Total draw time",
};

void render3dTimeReportTo(const char *path, const char *text)
{
  FILE *f = fopen(path, "a");
  if (!f)
    return;
  time_t now = time(NULL);
  char date[64];
  struct tm tmv;
  if (!localtime_r(&now, &tmv) || !strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &tmv))
    strcpy(date, "?\n");
  fprintf(f, "time3d :  date: %s\n", date);
  fprintf(f, "  %s\n", text ? text : "");
  for (int i = 0; i < RENDER3D_T_COUNT; i++)
    fprintf(f, "  %s : %d\n%s", timeLabels[i], render3dTimeGet(i), i == RENDER3D_T_COUNT - 1 ? "\n\n" : "");
  fclose(f);
}

void render3dTimeReport(const char *text)
{
  render3dTimeReportTo("3dtime.txt", text);
}
