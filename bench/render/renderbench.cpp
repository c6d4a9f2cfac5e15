// The depth-buffer renderer against Mesa's llvmpipe (OSMesa), both on one
// thread (LP_NUM_THREADS=0), on the same input: UV spheres of 10k, 100k and
// 1M triangles filling most of a 1920 x 1080 target, one light, flat and
// smooth shading (our flat and Phong raster routines; the peer's GL_FLAT and
// GL_SMOOTH with fixed-function lighting, vertex buffers, back faces culled).
// A frame is: clear colour and depth, draw, and for the peer glFinish.  Each
// case runs for about a second; the frames per second of both, their ratio,
// our stage times and the cost of our timing are printed.  The last line is
// the geometric mean of the ratios, ours / peer.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <GL/osmesa.h>
#include <chrono>
#include <vector>

#include "obj3d.h"
#include "render3d.h"
#include "tables.h"
#include "zvmem.h"

namespace {

const int W = 1920, H = 1080;
const float kFocal = 1080.0f, kDistance = 2.6f;
const double kSeconds = 1.0;

struct sphereDef {
  std::vector<float> pos, nrm;  // x, y, z per vertex
  std::vector<int> tri;         // three vertex indices per triangle, outward
};

// rings bands of segments triangles pairs (one triangle per segment at the
// poles): 2 x segments x (rings - 1) triangles.
sphereDef makeSphere(int rings, int segments)
{
  sphereDef s;
  auto add = [&s](double x, double y, double z) {
    s.pos.insert(s.pos.end(), {(float)x, (float)y, (float)z});
    s.nrm.insert(s.nrm.end(), {(float)x, (float)y, (float)z});
  };
  add(0, 1, 0);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < segments; j++) {
      double t = M_PI * i / rings, p = 2 * M_PI * j / segments;
      add(sin(t) * cos(p), cos(t), sin(t) * sin(p));
    }
  int south = (int)s.pos.size() / 3;
  add(0, -1, 0);
  auto at = [segments](int ring, int j) { return 1 + (ring - 1) * segments + j % segments; };
  // Outward by Newell's rule (the plane normal points away from the centre).
  auto tri = [&s](int a, int b, int c) { s.tri.insert(s.tri.end(), {a, c, b}); };
  for (int j = 0; j < segments; j++) {
    tri(0, at(1, j), at(1, j + 1));
    for (int i = 1; i < rings - 1; i++) {
      tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
    tri(south, at(rings - 1, j + 1), at(rings - 1, j));
  }
  return s;
}

obj3dDef *toMesh(const sphereDef &s)
{
  obj3dDef *m = obj3dNew();
  int nv = (int)s.pos.size() / 3, nf = (int)s.tri.size() / 3;
  m->nbVertices = m->nbNormals = nv;
  m->vertices = (point3dDef *)memCalloc(nv, sizeof(point3dDef));
  m->normals = (point3dDef *)memCalloc(nv, sizeof(point3dDef));
  for (int i = 0; i < nv; i++) {
    m->vertices[i].x = m->normals[i].x = s.pos[3 * i];
    m->vertices[i].y = m->normals[i].y = s.pos[3 * i + 1];
    m->vertices[i].z = m->normals[i].z = s.pos[3 * i + 2];
  }
  m->nbFaces = nf;
  m->faces = face3dArrayNew(nf);
  for (int f = 0; f < nf; f++) {
    face3dDef *face = &m->faces[f];
    face->nbPoints = 3;
    face->vertexIndexes = (int *)memAlloc(3 * sizeof(int));
    face->normalIndexes = (int *)memAlloc(3 * sizeof(int));
    for (int k = 0; k < 3; k++)
      face->vertexIndexes[k] = face->normalIndexes[k] = s.tri[3 * f + k];
  }
  obj3dUpdateGeometry(m);
  return m;
}

double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames per second of draw() over about kSeconds (at least 3 frames).
template <typename F>
double measure(F draw)
{
  draw();  // warm-up (and for the peer, the shader compile)
  int frames = 0;
  double t0 = now(), t;
  do {
    draw();
    frames++;
    t = now();
  } while (t - t0 < kSeconds || frames < 3);
  return frames / (t - t0);
}

int coverage(const uint32_t *pixels, int n, uint32_t background, uint32_t mask)
{
  int c = 0;
  for (int i = 0; i < n; i++)
    c += (pixels[i] & mask) != (background & mask);
  return c;
}

// ---- Peer ----------------------------------------------------------------------

typedef void (*genBuffersFn)(GLsizei, GLuint *);
typedef void (*bindBufferFn)(GLenum, GLuint);
typedef void (*bufferDataFn)(GLenum, ptrdiff_t, const void *, GLenum);
typedef void (*deleteBuffersFn)(GLsizei, const GLuint *);

struct peerDef {
  OSMesaContext ctx;
  std::vector<uint32_t> buffer;
  genBuffersFn genBuffers;
  bindBufferFn bindBuffer;
  bufferDataFn bufferData;
  deleteBuffersFn deleteBuffers;
};

bool peerInit(peerDef *p)
{
  p->ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, NULL);
  p->buffer.assign((size_t)W * H, 0);
  if (!p->ctx || !OSMesaMakeCurrent(p->ctx, p->buffer.data(), GL_UNSIGNED_BYTE, W, H))
    return false;
  p->genBuffers = (genBuffersFn)OSMesaGetProcAddress("glGenBuffers");
  p->bindBuffer = (bindBufferFn)OSMesaGetProcAddress("glBindBuffer");
  p->bufferData = (bufferDataFn)OSMesaGetProcAddress("glBufferData");
  p->deleteBuffers = (deleteBuffersFn)OSMesaGetProcAddress("glDeleteBuffers");
  if (!p->genBuffers || !p->bindBuffer || !p->bufferData || !p->deleteBuffers)
    return false;
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-W / 2 / kFocal, W / 2 / kFocal, -H / 2 / kFocal, H / 2 / kFocal, 1.0, 1024.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  GLfloat lightPos[4] = {-6, 6, 0, 1}, white[4] = {1, 1, 1, 1};
  GLfloat ambient[4] = {15 / 255.f, 15 / 255.f, 15 / 255.f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, white);
  glMaterialf(GL_FRONT, GL_SHININESS, 50);
  glClearColor(32 / 255.f, 48 / 255.f, 64 / 255.f, 1);
  glTranslatef(0, 0, -kDistance);  // after the light, which stays in eye space
  return true;
}

// ---- One case ---------------------------------------------------------------------

double runCase(const char *name, const sphereDef &s, obj3dDef *mesh, rasterDef *target, peerDef *peer,
               double clockCost)
{
  // Our eye space looks along +z with y up, the peer's along -z: its copy of
  // the sphere is mirrored in z, which keeps the same side of the same
  // triangles facing the eye and turns their winding to its counter-clockwise.
  std::vector<float> pos = s.pos, nrm = s.nrm;
  for (size_t i = 2; i < pos.size(); i += 3) {
    pos[i] = -pos[i];
    nrm[i] = -nrm[i];
  }
  GLuint bufs[3];
  peer->genBuffers(3, bufs);
  peer->bindBuffer(GL_ARRAY_BUFFER, bufs[0]);
  peer->bufferData(GL_ARRAY_BUFFER, (ptrdiff_t)(pos.size() * 4), pos.data(), GL_STATIC_DRAW);
  glVertexPointer(3, GL_FLOAT, 0, 0);
  peer->bindBuffer(GL_ARRAY_BUFFER, bufs[1]);
  peer->bufferData(GL_ARRAY_BUFFER, (ptrdiff_t)(nrm.size() * 4), nrm.data(), GL_STATIC_DRAW);
  glNormalPointer(GL_FLOAT, 0, 0);
  peer->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufs[2]);
  peer->bufferData(GL_ELEMENT_ARRAY_BUFFER, (ptrdiff_t)(s.tri.size() * 4), s.tri.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);

  mat3dDef place;
  mat3dIdentity(&place);
  place.m[11] = kDistance;
  lightDef light;
  lightInit(&light, -6, 6, 0);
  render3dClearLights();
  render3dAddLight(&light);
  int nt = (int)s.tri.size() / 3;
  double ratioProduct = 1;
  for (int smooth = 0; smooth < 2; smooth++) {
    render3dTimeReset();
    double ours = measure([&] {
      rasterFill(target, 0x203040);
      render3dAddObject(mesh, &place);
      if (smooth)
        render3dDrawShadedRaster();
      else
        render3dDrawFlatRaster();
    });
    int oursCover = coverage(target->pixels, W * H, 0x203040, 0xFFFFFF);
    // Our timing per frame: the stage clock of the transform, projection and
    // drawing loop, and four readings per sampled face.
    double frames = ours * kSeconds;  // about the frames measured
    double faces = (double)render3dTimes.value[RENDER3D_T_POLYGONS] / (frames + 1);
    double overhead = (6 + faces / RENDER3D_TIME_SAMPLE * 4) * clockCost * ours * 100;
    int64_t *v = render3dTimes.value;
    double perFrame = 1e6 * (frames + 1);  // ns to ms per frame
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    double mesa = measure([&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDrawElements(GL_TRIANGLES, (GLsizei)s.tri.size(), GL_UNSIGNED_INT, 0);
      glFinish();
    });
    int mesaCover = coverage(peer->buffer.data(), W * H, 0xFF403020, 0xFFFFFF);
    printf("%-5s %-6s %8d tris  ours %8.2f fps  llvmpipe %8.2f fps  ratio %6.3f  (pixels %d / %d)\n", name,
           smooth ? "smooth" : "flat", nt, ours, mesa, ours / mesa, oursCover, mesaCover);
    printf("      ours per frame (ms): transform %.2f project %.2f clip %.2f scan %.2f span %.2f total draw %.2f;"
           " timing cost about %.2f%%\n",
           v[RENDER3D_T_TRANSFORM] / perFrame, v[RENDER3D_T_PROJECT] / perFrame, v[RENDER3D_T_CLIP] / perFrame,
           v[RENDER3D_T_SCAN] / perFrame,
           (v[RENDER3D_T_FLAT] + v[RENDER3D_T_GOURAUD]) / perFrame, v[RENDER3D_T_TOTAL] / perFrame, overhead);
    fflush(stdout);
    ratioProduct *= ours / mesa;
  }
  peer->deleteBuffers(3, bufs);
  return ratioProduct;
}

}  // namespace

int main()
{
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  trigInit();
  colorTablesInit();
  peerDef peer;
  if (!peerInit(&peer)) {
    fprintf(stderr, "OSMesa context failed\n");
    return 1;
  }
  printf("peer: %s, %s\n", (const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
  render3dInit(NULL);
  rasterDef *target = rasterNew(W, H, 0);
  render3dSetRaster(target);
  render3dSetFocal(kFocal);
  // Cost of one reading of our stage clock.
  int64_t t0 = render3dClock(), sink = 0;
  for (int i = 0; i < 1000000; i++)
    sink += render3dClock() & 1;
  double clockCost = (double)(render3dClock() - t0) / 1e9 / 1e6;
  printf("stage clock reading: %.1f ns%s\n", clockCost * 1e9, sink < 0 ? "!" : "");

  struct {
    const char *name;
    int rings, segments;
  } cases[] = {{"10k", 51, 100}, {"100k", 101, 500}, {"1M", 501, 1000}};
  double product = 1;
  int n = 0;
  for (auto &c : cases) {
    sphereDef s = makeSphere(c.rings, c.segments);
    obj3dDef *mesh = toMesh(s);
    product *= runCase(c.name, s, mesh, target, &peer, clockCost);
    n += 2;
    obj3dFree(mesh);
  }
  rasterFree(target);
  render3dClose();
  OSMesaDestroyContext(peer.ctx);
  printf("ratio (ours / llvmpipe, geometric mean of frames per second): %.3f\n", pow(product, 1.0 / n));
  return 0;
}
