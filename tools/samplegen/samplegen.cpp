// The sample scenes of the installation folder (data/models): each is built
// from the primitive creators on the scene that File > New makes, given an
// icon rendered from its objects (the load dialog's preview), and written by
// the program's own scene saver.  The committed files are this program's
// output; a test runs it again and compares them byte for byte.
//
//   samplegen data/models
#include <math.h>
#include <stdio.h>

#include <string>

#include "canvas.h"
#include "filecmd.h"
#include "light3d.h"
#include "moddoc.h"
#include "modops.h"
#include "modprim.h"
#include "raster.h"
#include "render3d.h"
#include "scenefile.h"
#include "tables.h"
#include "zvmem.h"

namespace {

vec3dDef v3(float x, float y, float z)
{
  vec3dDef v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

modObjDef *box(float sx, float sy, float sz, float x, float y, float z)
{
  vec3dDef size = v3(sx, sy, sz);
  modObjDef *o = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  if (o)
    modObjTranslate(o, x, y, z);
  return o;
}

// Turned a quarter about x: the creators' z axis becomes the y axis.
void upright(modObjDef *o)
{
  vec3dDef centre = v3(0, 0, 0);
  modObjRotate(o, 0, -90, 0, &centre);
}

// A cylinder along y whose base centre is at (x, y, z).
modObjDef *cylinder(float radius, float height, int sides, float x, float y, float z)
{
  modObjDef *o = modObjCylinder(&modDoc, radius, height, 1, sides, 1, 1, NULL);
  if (o) {
    upright(o);
    modObjTranslate(o, x, y + height / 2, z);
  }
  return o;
}

modObjDef *sphere(float radius, int sides, float x, float y, float z)
{
  modObjDef *o = modObjSphere(&modDoc, radius, sides, sides / 2, NULL);
  if (o)
    modObjTranslate(o, x, y, z);
  return o;
}

// A box, a sphere and a cone side by side.
int sample()
{
  modObjDef *cone = modObjCone(&modDoc, 10.0f, 20.0f, 3, 1, NULL);
  if (cone) {
    upright(cone);
    modObjTranslate(cone, 25.0f, -10.0f, 0);
  }
  return box(16, 16, 16, -25.0f, 0, 0) && sphere(10.0f, 12, 0, 0, 0) && cone;
}

// Blade, guard, grip and pommel along y.
int sword()
{
  return box(6, 50, 1.5f, 0, 30.0f, 0) && box(22, 3, 4, 0, 3.5f, 0) && cylinder(1.8f, 12.0f, 8, 0, -10.0f, 0) &&
         sphere(3.0f, 8, 0, -12.0f, 0);
}

// A palm and five fingers.
int hand()
{
  if (!box(20, 22, 6, 0, 0, 0))
    return 0;
  static const float fingers[4][3] = {{-7.5f, 11, 12}, {-2.5f, 11, 14}, {2.5f, 11, 13}, {7.5f, 11, 10}};
  for (const auto &f : fingers)
    if (!cylinder(2.2f, f[2], 8, f[0], f[1], 0))
      return 0;
  modObjDef *thumb = cylinder(2.4f, 10.0f, 8, 0, 0, 0);
  if (!thumb)
    return 0;
  vec3dDef centre = v3(0, 0, 0);
  modObjRotate(thumb, -50, 0, 0, &centre);
  modObjTranslate(thumb, -10.0f, -6.0f, 0);
  return 1;
}

// A handle and a head with a bevelled edge.
int axe()
{
  if (!cylinder(1.6f, 50.0f, 8, 0, -25.0f, 0) || !box(8, 10, 4, 4.0f, 18.0f, 0))
    return 0;
  modObjDef *edge = box(8, 16, 2, 11.0f, 18.0f, 0);
  return edge != NULL;
}

// A dome with a brim and a nose guard.
int helmet()
{
  modObjDef *dome = sphere(14.0f, 12, 0, 0, 0);
  vec3dDef centre = v3(0, 0, 0);
  if (dome)
    modObjScale(dome, 1.0f, 0.8f, 1.0f, &centre);
  modObjDef *brim = cylinder(15.5f, 1.5f, 16, 0, -1.5f, 0);
  return dome && brim && box(2, 12, 2, 0, -6.0f, 14.0f);
}

// The scene's icon, the picture the load dialog previews: its objects
// rendered shaded as the front view sees them, turned a little to show
// their depth, lit from the eye and framed to fill the square.  NULL when
// the renderer cannot start.
rasterDef *sceneIcon()
{
  enum { SIZE = 100 };
  vec3dDef lo = v3(1e30f, 1e30f, 1e30f), hi = v3(-1e30f, -1e30f, -1e30f);
  for (listDef *n = modDoc.objects; n; n = n->next) {
    const obj3dDef *m = &((modObjDef *)n->item)->mesh;
    for (int i = 0; i < m->nbVertices; i++) {
      const vec3dDef &p = m->vertices[i];
      lo = v3(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
      hi = v3(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
    }
  }
  if (lo.x > hi.x)
    return NULL;
  vec3dDef centre = v3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  float radius = sqrtf(dx * dx + dy * dy + dz * dz) / 2;
  canvasDef *canvas = canvasNew(SIZE, SIZE);
  rasterDef *icon = rasterNew(SIZE, SIZE, 0x00506878);
  if (!canvas || !icon || !render3dInit(canvas) || !render3dSetRaster(icon)) {
    render3dClose();
    canvasFree(canvas);
    rasterFree(icon);
    return NULL;
  }
  // Eye = R (p - centre) + (0, 0, distance), the sphere round the objects
  // filling 90 of the 100 pixels.
  float focal = render3dGetFocal(), distance = radius * (1 + focal / (0.45f * SIZE));
  mat3dDef camera, turn;
  mat3dIdentity(&turn);
  mat3dFromEuler(&turn, 0, 20, 330);
  turn.m[3] = turn.m[7] = turn.m[11] = 0;
  vec3dDef shifted;
  vec3dTransform(&shifted, &centre, &turn);
  camera = turn;
  camera.m[3] = -shifted.x;
  camera.m[7] = -shifted.y;
  camera.m[11] = distance - shifted.z;
  render3dSetCamera(&camera);
  mat3dDef identity;
  mat3dIdentity(&identity);
  for (listDef *n = modDoc.objects; n; n = n->next)
    render3dAddObject(&((modObjDef *)n->item)->mesh, &identity);
  // A light where the eye is: centre - distance x the turn's third row.
  lightDef light;
  lightInit(&light, centre.x - distance * turn.m[8], centre.y - distance * turn.m[9],
            centre.z - distance * turn.m[10]);
  render3dAddLight(&light);
  render3dDrawShadedRaster();
  render3dClearObjects();
  render3dClearLights();
  render3dSetRaster(NULL);
  render3dSetCanvas(NULL);
  render3dClose();
  canvasFree(canvas);
  return icon;
}

const struct {
  const char *file;
  int (*build)();
} samples[] = {
    {"sample.3de", sample}, {"sword_2.3de", sword}, {"hand.3de", hand}, {"axe.3de", axe}, {"helmet.3de", helmet},
};

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: samplegen FOLDER\n");
    return 2;
  }
  memInit();
  trigInit();
  colorTablesInit();
  int failed = 0;
  for (const auto &s : samples) {
    modDocReset();
    modDoc.renderer = 32;
    fileDefaultScene();
    std::string path = std::string(argv[1]) + "/" + s.file;
    int built = s.build();
    if (built)
      modDoc.icon = sceneIcon();
    if (!built || !modDoc.icon || !sceneSave(&modDoc, path.c_str())) {
      fprintf(stderr, "samplegen: cannot make %s\n", path.c_str());
      failed = 1;
    }
  }
  modDocReset();
  return failed;
}
