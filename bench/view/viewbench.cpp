// Four 800 x 600 views of a 100k-triangle scene redrawn in each draw mode,
// frames per second, against the renderer alone drawing the scene four times
// into one raster: the ratio is the overhead of the view layer (grid, wire
// drawers, markers, overlays, title, blit).
#include "benchmesh.h"
#include "benchrun.h"
#include "backend.h"
#include "modobj.h"
#include "render3d.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

enum { W = 800, H = 600 };

graphObjDef views[4];
int winKey;


// Builds the scene in modDoc and the four views that run draws. It adds its spheres without
// emptying modDoc first, so a second call in one process would double the scene and the triangle
// count.
void setUp()
{
  backendUse(&backendHeadless);
  trigInit();
  colorTablesInit();
  platformInit();
  winKey = openWindow(1, 1, "views", 2 * W, 2 * H, 0, NULL, NULL, NULL);
  render3dInit(NULL);
  // Two spheres of 50k triangles each.
  for (int i = 0; i < 2; i++) {
    benchMeshDef b = benchSphere(125, 200);
    obj3dDef *m = benchObj(b, true);
    modObjDef *o = modObjNew(&modDoc, 128, "Sphere", m);
    for (int v = 0; v < o->mesh.nbVertices; v++) {
      // Scales by 40 and moves the spheres 60 apart: x = 1 becomes 10 in the first and 70 in the
      // second.
      o->mesh.vertices[v].x = o->mesh.vertices[v].x * 40.0f + (i ? 30.0f : -30.0f);
      o->mesh.vertices[v].y *= 40.0f;
      o->mesh.vertices[v].z *= 40.0f;
    }
    // The vertices were moved in place, so the face planes must be computed again.
    for (int f = 0; f < o->mesh.nbFaces; f++)
      face3dComputePlane(&o->mesh, &o->mesh.faces[f]);
  }
  selectionClear(&modDoc);
  modDoc.viewCamera.position = {};
  // 86.6 on each axis is 150 from the origin (86.6 * sqrt(3)), and 0.57735 is 1 / sqrt(3), so the
  // direction is a unit vector towards the origin.
  modDoc.viewCamera.position.x = modDoc.viewCamera.position.y = modDoc.viewCamera.position.z = -86.6f;
  modDoc.viewCamera.direction.x = modDoc.viewCamera.direction.y = modDoc.viewCamera.direction.z = 0.57735f;
  static const int keys[4] = {'z', 'x', 'y', 'c'};
  for (int i = 0; i < 4; i++) {
    graphObjDef &w = views[i];
    memset(&w, 0, sizeof w);
    // Tiles the window two by two: view 3 starts at (800, 600).
    w.left = (i % 2) * W;
    w.top = (i / 2) * H;
    w.width = W;
    w.height = H;
    viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
    v->zoom = 2.0f;
    v->fov = 66;
    v->showMarkers = 1;
    v->lightFromView = 1;
    v->orthographic = i < 3;
    v->doc = &modDoc;
    w.app.userData = v;
    viewSetStdOrientation(&w, keys[i]);
    // Set after viewSetStdOrientation, so that the value stands whatever that call writes to the
    // matrix.
    if (i < 3)
      v->matrix.m[11] = 150.0f;
  }
}

long countTriangles()
{
  long n = 0;
  for (listDef *l = modDoc.objects; l; l = l->next)
    n += ((modObjDef *)l->item)->mesh.nbFaces;
  return n;
}

// The draw mode is a template argument, so each mode gets a plain function that fits the case
// table.
template <int MODE>
long run(int side, long, char *note, int noteSize)
{
  setUp();
  for (graphObjDef &w : views) {
    viewOf(&w)->drawMode = MODE;
    // Modes 3, 4 and 6 draw at zoom 1; the others keep the 2 from setUp.
    viewOf(&w)->zoom = MODE >= 3 && MODE != 5 ? 1.0f : viewOf(&w)->zoom;
  }
  rasterDef *r = rasterNew(W, H, 0);
  mat3dDef id;
  mat3dIdentity(&id);
  lightDef light = {};
  light.intensity = 1.0f;
  light.red = light.green = light.blue = 255;
  light.fallBegin = -1.0f;
  const int frames = 3;
  benchStart();
  for (int f = 0; f < frames; f++) {
    if (side == BENCH_OURS) {
      for (graphObjDef &w : views)
        viewDraw(&w);
      continue;
    }
    for (graphObjDef &w : views) {
      viewDef *v = viewOf(&w);
      // In the wire modes the peer only transforms and projects the meshes and draws no line, so
      // the ratio there includes all the line drawing.
      if (MODE <= 1) {
        for (listDef *l = modDoc.objects; l; l = l->next) {
          obj3dDef *m = &((modObjDef *)l->item)->mesh;
          obj3dToEye(m, &v->matrix);
          obj3dProjectOrtho(m, &light);
        }
        continue;
      }
      render3dSetRaster(r);
      render3dSetZoom(1.0f);
      render3dSetFocal(viewFocal(&w));
      render3dSetCamera(&v->matrix);
      // The renderer keeps its lists between draws; without these two clears the second view would
      // draw the scene twice and the third three times.
      render3dClearObjects();
      render3dClearLights();
      render3dAddLight(&light);
      for (listDef *l = modDoc.objects; l; l = l->next)
        render3dAddObject(&((modObjDef *)l->item)->mesh, &id);
      switch (MODE) {
        case 2: render3dDrawColorRaster(0, 0x666666, 0); break;
        case 3: render3dDrawFlatRaster(); break;
        case 4: render3dDrawShadedRaster(); break;
        case 5: render3dDrawCartoon(0, 0); break;
        default: render3dDrawSilhouette(0, 0); break;
      }
    }
  }
  benchStop();
  snprintf(note, noteSize, "%.2f frames of four views per second", frames / benchSample.seconds);
  rasterFree(r);
  // Computed from the scene, not from what was drawn, so both sides return the same number:
  // 100,000 triangles give 1,200,000.
  return countTriangles() * 4 * frames;
}

const benchCaseDef cases[] = {
    {"wire all", run<0>, 0},   {"wire visible", run<1>, 0}, {"solid", run<2>, 0},     {"flat", run<3>, 0},
    {"phong", run<4>, 0},      {"cartoon", run<5>, 0},      {"silhouette", run<6>, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  // The 7 is the length of cases and must grow with it.
  return benchMain(argc, argv,
                   "four 800 x 600 views of a 100k-triangle scene (view layer) against the renderer alone drawing "
                   "it four times; triangles per frame counted",
                   "renderer alone", cases, 7);
}
