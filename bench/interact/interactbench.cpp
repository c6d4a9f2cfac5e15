// What the modeler does for one event on a large object, headless: the
// program started as it starts (appStart on a copy of the installation's
// resource folder, four views), a UV sphere of 100k and of 1M triangles as
// the one object, and events handed to a view as the window hands them
// over (viewEvent; Undo as its menu item runs it): a vertex drag step, an
// object drag step, a face extrude step (1% of the faces), an Undo of a
// vertex move and a wheel notch.  Each event is timed whole and in parts:
// the drawing of each view, the edge builder and the vertex normals (each
// timed where the libraries call it, wrapped at link time), and the rest
// (the geometry update and the tool's own work).  No peer: the last line is
// the slowest event's median at 100k triangles over the 50 ms an
// interactive step may take.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backend.h"
#include "benchmesh.h"
#include "benchrun.h"
#include "csg3d.h"
#include "facetool.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenefile.h"
#include "startup.h"
#include "tables.h"
#include "toolid.h"
#include "undo.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

// Seconds spent in each wrapped part since the last partsClear.
struct partsDef {
  double views[4];
  int drawn[4];
  double edges, normals;
};
partsDef parts;

double secondsNow()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void partsClear() { parts = partsDef{}; }

}  // namespace

extern "C" {
int __real__Z8viewDrawP11graphObjDef(graphObjDef *w);
int __real__Z15obj3dBuildEdgesP8obj3dDefPFviiE(obj3dDef *obj, obj3dProgressFn progress);
void __real__Z18obj3dSmoothByAngleP8obj3dDefi(obj3dDef *obj, int degrees);
void __real__Z18obj3dSmoothByGroupP8obj3dDef(obj3dDef *obj);

int __wrap__Z8viewDrawP11graphObjDef(graphObjDef *w)
{
  double t0 = secondsNow();
  int r = __real__Z8viewDrawP11graphObjDef(w);
  long i = w - mainWidgets.views;
  if (i >= 0 && i < 4) {
    parts.views[i] += secondsNow() - t0;
    parts.drawn[i]++;
  }
  return r;
}

int __wrap__Z15obj3dBuildEdgesP8obj3dDefPFviiE(obj3dDef *obj, obj3dProgressFn progress)
{
  double t0 = secondsNow();
  int r = __real__Z15obj3dBuildEdgesP8obj3dDefPFviiE(obj, progress);
  parts.edges += secondsNow() - t0;
  return r;
}

void __wrap__Z18obj3dSmoothByAngleP8obj3dDefi(obj3dDef *obj, int degrees)
{
  double t0 = secondsNow();
  __real__Z18obj3dSmoothByAngleP8obj3dDefi(obj, degrees);
  parts.normals += secondsNow() - t0;
}

void __wrap__Z18obj3dSmoothByGroupP8obj3dDef(obj3dDef *obj)
{
  double t0 = secondsNow();
  __real__Z18obj3dSmoothByGroupP8obj3dDef(obj);
  parts.normals += secondsNow() - t0;
}
}

namespace {

const int kSteps = 7;  // timed events of each kind; the median is printed

// One timed event: the whole and its parts.
struct sampleDef {
  double total;
  partsDef parts;
};

sampleDef timed(const std::function<void()> &event)
{
  partsClear();
  double t0 = secondsNow();
  event();
  sampleDef s = {secondsNow() - t0, parts};
  return s;
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Prints the medians of the samples' whole and parts in ms; the median of
// the whole.
double report(const char *name, const std::vector<sampleDef> &samples)
{
  std::vector<double> total, views[4], edges, normals, rest;
  int drawn[4] = {0, 0, 0, 0};
  for (const sampleDef &s : samples) {
    total.push_back(s.total);
    double r = s.total - s.parts.edges - s.parts.normals;
    for (int i = 0; i < 4; i++) {
      views[i].push_back(s.parts.views[i]);
      drawn[i] = std::max(drawn[i], s.parts.drawn[i]);
      r -= s.parts.views[i];
    }
    edges.push_back(s.parts.edges);
    normals.push_back(s.parts.normals);
    rest.push_back(r);
  }
  printf("  %-18s %8.1f %9.1f %7.1f %7.1f ", name, 1e3 * median(total), 1e3 * median(rest), 1e3 * median(edges),
         1e3 * median(normals));
  for (int i = 0; i < 4; i++)
    if (!drawn[i])
      printf("       -");
    else if (drawn[i] == 1)
      printf(" %7.1f", 1e3 * median(views[i]));
    else
      printf(" %4.1f x%d", 1e3 * median(views[i]), drawn[i]);
  printf("\n");
  return median(total);
}

graphObjDef *view0() { return &mainWidgets.views[0]; }

void centreOf(graphObjDef *w, int *x, int *y)
{
  *x = w->left + w->width / 2;
  *y = w->top + w->height / 2;
}

void selectKind(int kind, int tool)
{
  selectionClear(&modDoc);
  modDoc.selKind = kind;
  viewSetTool(tool);
}

// The vertex of the sphere nearest the viewer of view 0 (its pixel there).
int frontVertex(modObjDef *o, int *x, int *y)
{
  viewDef *v = viewOf(view0());
  int best = 0;
  float bestZ = 1e30f;
  for (int i = 0; i < o->mesh.nbVertices; i++) {
    vec3dDef eye;
    viewEyeOf(v, &o->mesh.vertices[i], 1.0f, &eye);
    if (eye.z < bestZ)
      bestZ = eye.z, best = i;
  }
  viewPixelOf(view0(), &o->mesh.vertices[best], x, y);
  return best;
}

// The vertex selection tool with frontVertex as the selection.
void selectFrontVertex(modObjDef *o, int *x, int *y)
{
  selectKind(SEL_VERTICES, TOOL_VTX_SELECT);
  selectionDef *s = selectionNew(o);
  s->index = frontVertex(o, x, y);
  listAdd(&modDoc.selection, s);
}

// A press at (x, y) in view 0, steps drags of one pixel each timed, the release.
std::vector<sampleDef> dragSteps(int x, int y, int steps)
{
  graphObjDef *w = view0();
  viewEvent(VIEW_EV_LEFT_DOWN, x, y, 0, w);
  std::vector<sampleDef> samples;
  for (int k = 1; k <= steps; k++)
    samples.push_back(timed([&] { viewEvent(VIEW_EV_DRAG, x + 2 * k, y + k, 0, w); }));
  viewEvent(VIEW_EV_LEFT_UP, x + 2 * steps, y + steps, 0, w);
  return samples;
}

// The five events on a sphere of rings x rings; the slowest median.
double runSize(int rings)
{
  benchMeshDef b = benchSphere(rings, rings);
  obj3dDef *m = benchObj(b, true);
  for (int i = 0; i < m->nbVertices; i++) {
    m->vertices[i].x *= 40.0f;
    m->vertices[i].y *= 40.0f;
    m->vertices[i].z *= 40.0f;
  }
  obj3dUpdateGeometry(m);
  obj3dBuildEdges(m, NULL);
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "Sphere", m);
  if (!o)
    return -1;
  printf("\nsphere of %d triangles, %d vertices (ms; medians of %d events)\n", o->mesh.nbFaces, o->mesh.nbVertices,
         kSteps);
  printf("  %-18s %8s %9s %7s %7s %7s %7s %7s %7s\n", "event", "whole", "the rest", "edges", "normals", "view 1",
         "view 2", "view 3", "view 4");
  viewRefreshAll();
  double worst = 0;

  // A vertex dragged with the vertex selection tool.
  int x, y;
  selectFrontVertex(o, &x, &y);
  worst = std::max(worst, report("vertex drag step", dragSteps(x, y, kSteps)));

  // Undo of one vertex move: each step recorded by a press and a drag first.
  std::vector<sampleDef> undos;
  for (int k = 0; k < kSteps; k++) {
    selectFrontVertex(o, &x, &y);
    dragSteps(x, y, 1);
    undos.push_back(timed([] { undoBack(1); }));
    // The step brought back an object record of its own.
    o = (modObjDef *)modDoc.objects->item;
  }
  worst = std::max(worst, report("undo", undos));

  // The object dragged with the move tool.
  selectKind(SEL_OBJECTS, TOOL_OBJ_MOVE);
  listAdd(&modDoc.selection, selectionNew(o));
  centreOf(view0(), &x, &y);
  worst = std::max(worst, report("object drag step", dragSteps(x, y, kSteps)));

  // One face in a hundred extruded, from the Extrude command on.
  selectKind(SEL_FACES, TOOL_FACE_SELECT);
  for (int f = 0; f < o->mesh.nbFaces / 100; f++) {
    selectionDef *s = selectionNew(o);
    s->face = &o->mesh.faces[f];
    listAdd(&modDoc.selection, s);
  }
  faceExtrude();
  worst = std::max(worst, report("face extrude step", dragSteps(x, y, kSteps)));
  selectKind(SEL_OBJECTS, TOOL_OBJ_SELECT);

  // Wheel notches, away and toward in turn, over view 0.
  std::vector<sampleDef> wheel;
  for (int k = 0; k < kSteps; k++)
    wheel.push_back(timed([&] { viewEvent(k % 2 ? VIEW_EV_WHEEL_TOWARD : VIEW_EV_WHEEL_AWAY, x, y, 0, view0()); }));
  worst = std::max(worst, report("wheel notch", wheel));

  undoClear();
  sceneClear(&modDoc);
  return worst;
}

// A copy of the installation's resource folder that opens four views in a
// window of width x height and shows no tip, and the registry naming it.
std::string installCopy(int width, int height)
{
  namespace fs = std::filesystem;
  char dir[] = "/tmp/bench_interact_XXXXXX";
  if (!mkdtemp(dir))
    return "";
  fs::copy(fs::path(ZV_DATA_DIR) / "rc", fs::path(dir) / "rc", fs::copy_options::recursive);
  fs::create_directory(fs::path(dir) / "log");
  std::ifstream in(fs::path(dir) / "rc" / "modeler.rc");
  std::stringstream rc;
  for (std::string line; std::getline(in, line);) {
    if (!line.compare(0, 10, "lastTipNum") || !line.compare(0, 12, "startNbViews") ||
        !line.compare(0, 16, "startWindowWidth") || !line.compare(0, 17, "startWindowHeight"))
      continue;
    rc << line << "\n";
  }
  rc << "startNbViews s= 4\nstartWindowWidth s= " << width << "\nstartWindowHeight s= " << height << "\n";
  in.close();
  std::ofstream(fs::path(dir) / "rc" / "modeler.rc") << rc.str();
  std::ofstream(fs::path(dir) / "registry.ini") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" << dir << "\n";
  setenv("ZV_REGISTRY", (std::string(dir) + "/registry.ini").c_str(), 1);
  return dir;
}

}  // namespace

int main(int argc, char **argv)
{
  setvbuf(stdout, NULL, _IOLBF, 0);
  benchPinRunner(argc, argv, "");
  memInit();
  backendUse(&backendHeadless);
  if (!platformInit())
    return 1;
  trigInit();
  colorTablesInit();
  std::string dir = installCopy(1280, 1000);
  char *args[] = {(char *)"modeler", NULL};
  if (dir.empty() || !appStart(1, args)) {
    fprintf(stderr, "the modeler did not start\n");
    return 1;
  }
  printf("one event of the modeler, headless, four views in a 1280 x 1000 window (views");
  for (graphObjDef &w : mainWidgets.views)
    printf(" %dx%d", w.width, w.height);
  printf("); the rest: the geometry update and the tool's own work\n");
  // BENCH_CASE=text runs only the sizes whose name ("100k", "1M") holds it.
  const char *only = getenv("BENCH_CASE");
  double worst = !only || strstr("100k", only) ? runSize(224) : 0;
  double worstMillion = !only || strstr("1M", only) ? runSize(708) : 0;
  appShutdown();
  std::filesystem::remove_all(dir);
  printf("\nslowest event: %.1f ms at 100k triangles, %.1f ms at 1M (an interactive step: 50 ms)\n", 1e3 * worst,
         1e3 * worstMillion);
  printf("ratio (slowest event at 100k triangles / 50 ms, lower is better): %.3f\n", worst / 0.050);
  return worst < 0 || worstMillion < 0;
}
