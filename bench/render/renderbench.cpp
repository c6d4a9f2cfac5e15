// The depth-buffer renderer on one thread against Mesa's llvmpipe (OSMesa),
// once on one thread too (LP_NUM_THREADS=0) and once with its default
// rasteriser threads, on the same input: UV spheres of 10k, 100k and
// 1M triangles filling most of a 1920 x 1080 target, one light, flat and
// smooth shading (our flat and Phong raster routines; the peer's GL_FLAT and
// GL_SMOOTH with fixed-function lighting, vertex buffers, back faces culled).
// A frame is: clear colour and depth, draw, and for the peer glFinish.  Each
// sample draws frames for about half a second after a warm-up frame; its time
// is the time of one frame.  The peer's frame includes OSMesa's copy of its
// colour buffer into ours at glFinish: its note gives the frame also without
// it, less the time of copying that many bytes with memcpy.
//
// Both sides must draw the same picture: each counts the pixels it drew (the
// ones its last frame left different from the clear colour), read back from
// its own colour buffer, and the counts must agree but for the outline's
// pixels, where two rasterisers' rules for pixel centres on an edge differ.
// The notes give the depth at the centre (the near side of the sphere, 1.6
// from the eye), and ours the triangles it handed to its routines.  Run by benchrun.h: each sample
// in its own process; the last line is the ratio of frame times ours / peer
// (lower is better: 0.5 means ours draws twice the frames).  Every sample runs
// on the processor the runner started on (BENCH_NO_PIN=1: anywhere), except
// the peer with its default threads, which may use every processor the runner
// was started on.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <GL/osmesa.h>
#include <chrono>
#include <vector>

#include "benchrun.h"
#include "obj3d.h"
#include "render3d.h"
#include "tables.h"
#include "zvmem.h"

namespace {

const int W = 1920, H = 1080;
const float kFocal = 1080.0f, kDistance = 2.6f;
const double kSeconds = 0.5;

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
  m->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
  m->normals = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
  for (int i = 0; i < nv; i++) {
    m->vertices[i].x = m->normals[i].x = s.pos[3 * i];
    m->vertices[i].y = m->normals[i].y = s.pos[3 * i + 1];
    m->vertices[i].z = m->normals[i].z = s.pos[3 * i + 2];
  }
  m->nbFaces = nf;
  m->faces = face3dArrayNew(nf);
  // The index lists from one pool, as a builder that knows its corners does.
  memPoolDef *pool = memPoolNew(2 * (int64_t)nf, 2 * (int64_t)nf * 3 * (int64_t)sizeof(int));
  for (int f = 0; f < nf; f++) {
    face3dDef *face = &m->faces[f];
    face->nbPoints = 3;
    face->vertexIndexes = (int *)memPoolAlloc(pool, 3 * sizeof(int));
    face->normalIndexes = (int *)memPoolAlloc(pool, 3 * sizeof(int));
    for (int k = 0; k < 3; k++)
      face->vertexIndexes[k] = face->normalIndexes[k] = s.tri[3 * f + k];
  }
  memPoolDone(pool);
  obj3dUpdateGeometry(m);
  return m;
}

double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per frame of draw() over about kSeconds (at least 3 frames), as the
// sample's time.
template <typename F>
void measure(F draw)
{
  benchStart();
  draw();  // warm-up (and for the peer, the shader compile)
  int frames = 0;
  double t0 = now(), t;
  do {
    draw();
    frames++;
    t = now();
  } while (t - t0 < kSeconds || frames < 3);
  benchSample.seconds = (t - t0) / frames;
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

// ---- One sample -------------------------------------------------------------------

struct caseSizeDef {
  int rings, segments;
};
const caseSizeDef sizes[3] = {{51, 100}, {101, 500}, {501, 1000}};

long runOurs(const sphereDef &s, int smooth, char *note, int noteSize)
{
  trigInit();
  colorTablesInit();
  obj3dDef *mesh = toMesh(s);
  render3dInit(NULL);
  rasterDef *target = rasterNew(W, H, 0);
  render3dSetRaster(target);
  render3dSetFocal(kFocal);
  mat3dDef place;
  mat3dIdentity(&place);
  place.m[11] = kDistance;
  lightDef light;
  lightInit(&light, -6, 6, 0);
  render3dClearLights();
  render3dAddLight(&light);
  auto frame = [&] {
    rasterFill(target, 0x203040);
    render3dAddObject(mesh, &place);
    if (smooth)
      render3dDrawShadedRaster();
    else
      render3dDrawFlatRaster();
  };
  measure(frame);
  render3dTimeReset();
  frame();
  long drawn = (long)render3dTimes.value[RENDER3D_T_POLYGONS];
  int cover = coverage(target->pixels, W * H, 0x203040, 0xFFFFFF);
  double depth = render3dDepth[(size_t)(H / 2) * W + W / 2] / 4096.0;
  snprintf(note, noteSize, "centre depth %.4f, triangles drawn %ld", depth, drawn);
  rasterFree(target);
  render3dClose();
  obj3dFree(mesh);
  return cover;
}

// Seconds to copy one colour buffer of the frame's size.
double copySeconds()
{
  std::vector<uint32_t> from((size_t)W * H, 1), to((size_t)W * H, 0);
  memcpy(to.data(), from.data(), from.size() * 4);  // faults the pages in
  const int kCopies = 20;
  double t0 = now();
  for (int i = 0; i < kCopies; i++) {
    from[(size_t)i * 4096] = (uint32_t)i;
    memcpy(to.data(), from.data(), from.size() * 4);
  }
  double t = (now() - t0) / kCopies;
  return to[4096] == 12345u ? 0 : t;  // reads the copy so it is kept
}

long runPeer(const sphereDef &s, int smooth, int threads, char *note, int noteSize)
{
  if (threads) {
    benchUnpin();
    unsetenv("LP_NUM_THREADS");
  } else {
    setenv("LP_NUM_THREADS", "0", 1);
  }
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  peerDef peer;
  if (!peerInit(&peer)) {
    fprintf(stderr, "OSMesa context failed\n");
    exit(1);
  }
  // Our eye space looks along +z with y up, the peer's along -z: its copy of
  // the sphere is mirrored in z.  The mirror turns the winding of every
  // triangle as it appears on screen, so the triangles that face the eye are
  // the clockwise ones: the peer's front face is GL_CW.
  glFrontFace(GL_CW);
  std::vector<float> pos = s.pos, nrm = s.nrm;
  for (size_t i = 2; i < pos.size(); i += 3) {
    pos[i] = -pos[i];
    nrm[i] = -nrm[i];
  }
  GLuint bufs[3];
  peer.genBuffers(3, bufs);
  peer.bindBuffer(GL_ARRAY_BUFFER, bufs[0]);
  peer.bufferData(GL_ARRAY_BUFFER, (ptrdiff_t)(pos.size() * 4), pos.data(), GL_STATIC_DRAW);
  glVertexPointer(3, GL_FLOAT, 0, 0);
  peer.bindBuffer(GL_ARRAY_BUFFER, bufs[1]);
  peer.bufferData(GL_ARRAY_BUFFER, (ptrdiff_t)(nrm.size() * 4), nrm.data(), GL_STATIC_DRAW);
  glNormalPointer(GL_FLOAT, 0, 0);
  peer.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufs[2]);
  peer.bufferData(GL_ELEMENT_ARRAY_BUFFER, (ptrdiff_t)(s.tri.size() * 4), s.tri.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  measure([&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, (GLsizei)s.tri.size(), GL_UNSIGNED_INT, 0);
    glFinish();
  });
  int cover = coverage(peer.buffer.data(), W * H, 0xFF403020, 0xFFFFFF);
  // The depth buffer's value back to the distance from the eye (near 1, far 1024).
  GLfloat d = 0;
  glReadPixels(W / 2, H - 1 - H / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
  double n = 1.0, f = 1024.0, ndc = 2.0 * d - 1.0;
  double depth = 2.0 * n * f / ((f + n) - ndc * (f - n));
  double frame = benchSample.seconds, copy = copySeconds();
  snprintf(note, noteSize, "centre depth %.4f; frame %.2f ms, %.2f ms without its colour copy", depth, frame * 1e3,
           (frame - copy) * 1e3);
  peer.deleteBuffers(3, bufs);
  OSMesaDestroyContext(peer.ctx);
  return cover;
}

template <int size, int smooth, int threads>
long run(int side, long, char *note, int noteSize)
{
  sphereDef s = makeSphere(sizes[size].rings, sizes[size].segments);
  return side == BENCH_PEER ? runPeer(s, smooth, threads, note, noteSize) : runOurs(s, smooth, note, noteSize);
}

// The pixels drawn may differ along the outline (about 2,800 pixels round
// the sphere against some 636k covered), where the two rasterisers decide
// pixels on an edge each by its own rule: compared pixel by pixel, ours
// covered 930 (10k triangles) to 1,451 (1M) outline pixels more than the
// peer, at 450 pixels from the centre, and the peer none that ours left.
const double kOutline = 3e-3;
const benchCaseDef cases[] = {
    {"10k triangles, flat, peer on one thread", run<0, 0, 0>, kOutline},
    {"10k triangles, smooth, peer on one thread", run<0, 1, 0>, kOutline},
    {"100k triangles, flat, peer on one thread", run<1, 0, 0>, kOutline},
    {"100k triangles, smooth, peer on one thread", run<1, 1, 0>, kOutline},
    {"1M triangles, flat, peer on one thread", run<2, 0, 0>, kOutline},
    {"1M triangles, smooth, peer on one thread", run<2, 1, 0>, kOutline},
    {"10k triangles, flat, peer with its default threads", run<0, 0, 1>, kOutline},
    {"10k triangles, smooth, peer with its default threads", run<0, 1, 1>, kOutline},
    {"100k triangles, flat, peer with its default threads", run<1, 0, 1>, kOutline},
    {"100k triangles, smooth, peer with its default threads", run<1, 1, 1>, kOutline},
    {"1M triangles, flat, peer with its default threads", run<2, 0, 1>, kOutline},
    {"1M triangles, smooth, peer with its default threads", run<2, 1, 1>, kOutline},
};

}  // namespace

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, ", the peer with its default threads on all the runner was started on");
  return benchMain(argc, argv,
                   "renderer on one thread against llvmpipe (OSMesa) on one thread and with its default threads, "
                   "1920 x 1080; time per frame; pixels drawn counted",
                   "llvmpipe", cases, 12);
}
