// The ray tracer against POV-Ray 3.7 on the same scenes: each scene is
// built in the document, exported with our POV-Ray export ("POV 3.5"), and
// traced at 640 x 480 by ours (raytraceRender over copies of the visible
// meshes, as the Rendering menu does) and by POV-Ray on the exported file
// (+WT1: one thread, -A: no antialiasing, -D: no display).  The work is not
// quite alike: POV-Ray traces the primitives exactly, as such, where ours
// traces the meshes the modeler builds for them; both trace meshes as
// triangles.
//
// Cases: a primitive scene (box, spheres, cylinders, cone, torus, one
// light); one mesh of 40k faces (ours walks a hierarchy of boxes over each
// mesh's faces);
// mirrors and glass at recursion depth 5; four lights with shadows.
//
// Both sides' times are the trace alone.  Ours is timed around
// raytraceRender less the hierarchy it builds over the meshes' faces before
// the first pixel (up to the first pixel's progress call); its note gives
// that build and the whole render.  POV-Ray's is the trace time it reports
// itself ("Trace Time", wall clock, in ms), which leaves out its start-up,
// its parse (where it builds its meshes' trees) and its bounding, given in
// its note; its peak memory is that of its process.  With freed memory kept
// POV-Ray's allocator is told so too (benchRunQuiet).  The count on both
// sides is the number of pixels that are not background, which must agree
// within 2 % (the same scene seen the same way).  The note gives the time
// per pixel.  The last line is the ratio of times ours / POV-Ray (lower is
// better).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "benchrun.h"
#include "imgfile.h"
#include "moddoc.h"
#include "modobj.h"
#include "modprim.h"
#include "objgen.h"
#include "povexport.h"
#include "raster.h"
#include "raytrace.h"
#include "rtrace.h"
#include "scenelight.h"
#include "tables.h"
#include "zvmem.h"

namespace {

const int W = 640, H = 480;

rawMaterialDef *material(const char *name, int r, int g, int b, int reflexivity, int transparency)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  memFree(m->name);
  m->name = memStrdup(name);
  m->ambient[0] = (uint8_t)(r / 5), m->ambient[1] = (uint8_t)(g / 5), m->ambient[2] = (uint8_t)(b / 5);
  m->diffuse[0] = (uint8_t)r, m->diffuse[1] = (uint8_t)g, m->diffuse[2] = (uint8_t)b;
  m->specular[0] = m->specular[1] = m->specular[2] = 200;
  m->shininess = 40;
  m->reflexivity = (uint8_t)reflexivity;
  m->transparency = (uint8_t)transparency;
  listAppend(&modDoc.materials, m);
  return m;
}

// Gives the object's faces mat and moves it (mesh and placement) by (x, y, z).
modObjDef *place(modObjDef *obj, rawMaterialDef *mat, float x, float y, float z)
{
  for (int i = 0; i < obj->mesh.nbFaces; i++)
    face3dSetMaterial(&obj->mesh.faces[i], mat);
  mat3dDef t;
  mat3dIdentity(&t);
  t.m[3] = x, t.m[7] = y, t.m[11] = z;
  obj3dTransform(&obj->mesh, &t);
  obj->def.matrix.m[3] += x, obj->def.matrix.m[7] += y, obj->def.matrix.m[11] += z;
  modObjUpdateBounds(obj);
  return obj;
}

void light(float x, float y, float z, float intensity)
{
  sceneLightDef *l = lightNew();
  l->name = memStrdup("Light");
  l->pos.x = x, l->pos.y = y, l->pos.z = z;
  l->intensity = intensity;
  l->fallBegin = -1;
  listAppend(&modDoc.lights, l);
}

// The document's scene: a camera at (0, 0, 30) looking at the origin and
// what the case puts in front of it.
cameraDef *scene(int which)
{
  trigInit();
  modDocReset();
  listAdd(&modDoc.materials, &defaultMat);
  listAdd(&modDoc.materials, &defaultSmoothMat);
  rawMaterialDef *red = material("Red", 220, 60, 40, 0, 0), *blue = material("Blue", 60, 90, 220, 0, 0);
  vec3dDef size = {4, 3, 3};
  switch (which) {
    case 0:  // primitives
    case 3:  // the same under four lights
      place(modObjBox(&modDoc, &size, 1, 1, 1, NULL), red, -8, 4, 0);
      place(modObjSphere(&modDoc, 2.5f, 32, 16, NULL), blue, 0, 4, 0);
      place(modObjCylinder(&modDoc, 1.5f, 4, 1, 32, 1, 1, NULL), red, 8, 4, 0);
      place(modObjCone(&modDoc, 2, 4, 8, 1, NULL), blue, -8, -5, -2);
      place(modObjSphere(&modDoc, 1.5f, 24, 12, NULL), red, 0, -5, 0);
      place(modObjCylinder(&modDoc, 2, 2, 1, 32, 1, 1, NULL), blue, 8, -5, 0);
      light(10, 20, 40, 1.0f);
      if (which == 3) {
        light(-20, 10, 30, 0.5f);
        light(0, -20, 30, 0.5f);
        light(20, 0, 10, 0.5f);
      }
      break;
    case 1: {  // one 40k-face mesh
      obj3dDef *m = obj3dNewSphere(8, 200, 200);
      place(modObjNew(&modDoc, CSG3D_MESH, "Mesh", m), blue, 0, 0, 0);
      light(10, 20, 40, 1.0f);
      break;
    }
    case 2: {  // mirrors and glass, recursion 5
      rawMaterialDef *mirror = material("Mirror", 200, 200, 200, 180, 0);
      rawMaterialDef *glass = material("Glass", 200, 230, 255, 0, 160);
      vec3dDef wall = {30, 20, 1};
      place(modObjBox(&modDoc, &wall, 1, 1, 1, NULL), mirror, 0, 0, -6);
      place(modObjSphere(&modDoc, 3, 32, 16, NULL), glass, -5, 0, 0);
      place(modObjSphere(&modDoc, 3, 32, 16, NULL), mirror, 5, 0, 0);
      place(modObjBox(&modDoc, &size, 1, 1, 1, NULL), red, 0, 0, 4);
      light(10, 20, 40, 1.0f);
      break;
    }
  }
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Camera");
  cam->position.z = 30;
  cam->up.y = 1;
  cam->fov = 60;
  listAppend(&modDoc.cameras, cam);
  updateCameraFrame(cam);
  return cam;
}

long covered(const rasterDef *r)
{
  long n = 0;
  for (long i = 0; i < (long)r->width * r->height; i++)
    n += (r->pixels[i] & 0xFFFFFF) != 0;
  return n;
}

// When raytraceRender first reports progress, its hierarchy is built.
std::chrono::steady_clock::time_point firstPixel;

int atFirstPixel(raytraceDef *job)
{
  firstPixel = std::chrono::steady_clock::now();
  job->progress = NULL;  // read again after every pixel: the rest runs without a call
  return 1;
}

long traceOurs(cameraDef *cam, char *note, int noteSize)
{
  viewCameraDef view = {cam->position, cam->direction, cam->up};
  raytraceDef *job = raytraceNew(&view);
  rasterFree(job->result);
  job->result = rasterNew(W, H, 0);
  job->meshes = (obj3dDef **)memCalloc(listCount(modDoc.objects), sizeof(obj3dDef *));
  for (listDef *n = modDoc.objects; n; n = n->next)
    job->meshes[job->nbMeshes++] = obj3dCopy(&((modObjDef *)n->item)->mesh);
  job->lights = (lightDef *)memCalloc(listCount(modDoc.lights), sizeof(lightDef));
  for (listDef *n = modDoc.lights; n; n = n->next)
    job->lights[job->nbLights++] = *(const lightDef *)(const sceneLightDef *)n->item;
  job->focal = 1.0f / (2.0f * tanf(cam->fov / 2.0f * (float)M_PI / 180.0f));
  job->depth = 5;
  job->progress = atFirstPixel;
  benchStart();
  raytraceRender(job);
  benchStop();
  double whole = benchSample.seconds;
  double build = std::chrono::duration<double>(firstPixel - benchSample.t0).count();
  benchSample.seconds = whole - build;
  snprintf(note, noteSize, "hierarchy build %.2f ms (to the first pixel), whole render %.3f s; ", build * 1e3,
           whole);
  long count = covered(job->result);
  raytraceFree(job);
  return count;
}

// A binary PPM of maxval 255 as POV-Ray writes it (a comment after the
// magic number); NULL when it is not one of W x H.
rasterDef *readPpm(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return NULL;
  int values[3], n = 0, c = 0;
  int ok = fgetc(f) == 'P' && fgetc(f) == '6';
  while (ok && n < 3 && (c = fgetc(f)) != EOF) {
    if (c == '#')
      while ((c = fgetc(f)) != EOF && c != '\n')
        ;
    else if (c >= '0' && c <= '9') {
      ungetc(c, f);
      ok = fscanf(f, "%d", &values[n++]) == 1;
    }
  }
  rasterDef *image = NULL;
  if (ok && n == 3 && values[0] == W && values[1] == H && values[2] == 255 && fgetc(f) != EOF) {
    image = rasterNew(W, H, 0);
    for (int i = 0; i < W * H; i++) {
      int r = fgetc(f), g = fgetc(f), b = fgetc(f);
      image->pixels[i] = (uint32_t)(r << 16 | g << 8 | b);
    }
  }
  fclose(f);
  return image;
}

// The seconds of POV-Ray's statistics line that begins with label (as
// "  Trace Time:       0 hours  0 minutes  0 seconds (0.253 seconds)"), -1
// when it is not there.
double povSeconds(const std::string &stats, const char *label)
{
  size_t at = stats.find(label);
  if (at == std::string::npos)
    return -1;
  size_t open = stats.find('(', at), end = stats.find('\n', at);
  double s = -1;
  if (open == std::string::npos || open > end || sscanf(stats.c_str() + open, "(%lf seconds)", &s) != 1)
    return -1;
  return s;
}

long tracePeer(cameraDef *cam, char *note, int noteSize)
{
  char dirTemplate[] = "/tmp/zvraytracebench.XXXXXX";
  if (!mkdtemp(dirTemplate))
    return 0;
  std::string dir = dirTemplate, pov = dir + "/scene.pov";
  povExport(pov.c_str(), POV_TEXTURED, cam, modDoc.materials, modDoc.lights, modDoc.objects, NULL, 0);
  std::string stats;
  benchStart();
  if (benchRunQuiet({"povray", "+Iscene.pov", "+Oscene.ppm", "+W" + std::to_string(W), "+H" + std::to_string(H),
                     "-D", "-A", "+WT1", "+FP"},
                    dir.c_str(), &stats) != 0) {
    fprintf(stderr, "povray failed or is not installed (apt-get install povray)\n");
    exit(1);
  }
  double trace = povSeconds(stats, "Trace Time:"), parse = povSeconds(stats, "Parse Time:"),
         bounding = povSeconds(stats, "Bounding Time:");
  if (trace < 0) {
    fprintf(stderr, "povray gave no trace time\n");
    exit(1);
  }
  benchSample.seconds = trace;
  struct rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  benchSample.extraPeakKb = ru.ru_maxrss;
  benchSample.baseKb = 0;
  snprintf(note, noteSize, "parse %.3f s, bounding %.3f s (its own figures, left out); ", parse, bounding);
  rasterDef *image = readPpm(dir + "/scene.ppm");
  long count = image ? covered(image) : 0;
  rasterFree(image);
  benchRunQuiet({"rm", "-rf", dir});
  return count;
}

template <int which>
long runCase(int side, long, char *note, int noteSize)
{
  cameraDef *cam = scene(which);
  long count = side == BENCH_OURS ? traceOurs(cam, note, noteSize) : tracePeer(cam, note, noteSize);
  size_t used = strlen(note);
  snprintf(note + used, noteSize - used, "%.3f us per pixel", benchSample.seconds * 1e6 / (W * H));
  modDocReset();
  return count;
}

const benchCaseDef cases[] = {
    {"primitive scene, one light, 640 x 480", runCase<0>, 0.02},
    {"one mesh of 40k faces, 640 x 480", runCase<1>, 0.02},
    {"mirrors and glass, recursion 5, 640 x 480", runCase<2>, 0.02},
    {"primitive scene, four lights with shadows, 640 x 480", runCase<3>, 0.02},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "ray tracer against POV-Ray 3.7 (one thread, no antialiasing)", "POV-Ray", cases,
                   (int)(sizeof cases / sizeof *cases));
}
