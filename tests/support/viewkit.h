// View test kit, for suites that link the view module: a document with four
// view widgets of a given size and orientation in one open window, pixels of
// world points, mesh equality, and readers of the undo ring and the action
// log.  Header-only: only suites linking the editing library include it.
#pragma once

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "actlog.h"
#include "modobj.h"
#include "render3d.h"
#include "scenehooks.h"
#include "testkit.h"
#include "uikit.h"
#include "view.h"
#include "zvmem.h"

// Fixture: an empty document, the view module reset, and a window holding
// four views of w x h in a 2 x 2 arrangement: 0 front ('z'), 1 side ('x'),
// 2 top ('y') orthographic wire views and 3 the perspective view of the
// document camera at (-86.6, -86.6, -86.6) looking at the origin.
// The action log of a test, opened in a folder of the test's own: tests of
// several processes run in one working folder at once and would share one
// "modeler.log".  viewkitLogLeave goes back to the folder left.
inline std::string &viewkitLogOldCwd()
{
  static std::string old;
  return old;
}
inline void viewkitLogOpen()
{
  if (viewkitLogOldCwd().empty()) {
    std::string dir;
    if (!testEnterTempDir("log", &dir, &viewkitLogOldCwd()))
      viewkitLogOldCwd().clear();
  }
  logOpen();
}
inline void viewkitLogLeave()
{
  if (!viewkitLogOldCwd().empty() && chdir(viewkitLogOldCwd().c_str()) != 0)
    ADD_FAILURE() << "cannot go back to " << viewkitLogOldCwd();
  viewkitLogOldCwd().clear();
}

class viewTest : public uiTest {
 protected:
  graphObjDef views[4];
  int win = 0;
  int vw = 200, vh = 150;

  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    sceneHooksReset();
    viewReset();
    float u = 0.57735027f;
    modDoc.viewCamera.position.x = modDoc.viewCamera.position.y = modDoc.viewCamera.position.z = -86.60254f;
    modDoc.viewCamera.direction.x = modDoc.viewCamera.direction.y = modDoc.viewCamera.direction.z = u;
  }
  void TearDown() override
  {
    for (graphObjDef &w : views)
      if (w.app.userData)
        viewRecordFree(viewOf(&w));
    viewFree(NULL);
    render3dReset();
    modDocReset();
    viewReset();
    logReset();
    viewkitLogLeave();
    uiTest::TearDown();
  }
  // Builds the views (each w x h) and opens the window.
  void openViews(int w = 200, int h = 150)
  {
    vw = w;
    vh = h;
    static const int keys[4] = {'z', 'x', 'y', 'c'};
    for (int i = 0; i < 4; i++) {
      views[i] = uikitWidget(GO_FREE, (i % 2) * w, (i / 2) * h, w, h);
      views[i].app.userData = viewNew(&modDoc);
      views[i].app.drawFn = viewDraw;
      views[i].app.eventFn = viewEvent;
      dialogAddObj(&dlg, &views[i]);
      viewDef *v = viewOf(&views[i]);
      if (i < 3) {
        v->orthographic = 1;
        v->drawMode = VIEW_WIRE_ALL;
        v->lightFromView = 1;
      }
    }
    win = uikitOpen(&dlg, "views", 2 * w, 2 * h);
    for (int i = 0; i < 4; i++) {
      viewSetStdOrientation(&views[i], keys[i]);
      if (i < 3)
        viewOf(&views[i])->matrix.m[11] = 150.0f;
    }
  }
  viewDef *view(int i) { return viewOf(&views[i]); }
  void drawAll()
  {
    for (graphObjDef &w : views)
      viewDraw(&w);
  }
};

// The pixel of a world point in a view.
inline void viewkitPixel(graphObjDef *w, float x, float y, float z, int *px, int *py)
{
  vec3dDef p = {x, y, z};
  viewPixelOf(w, &p, px, py);
}

// A left click at (x, y) of window win, with Shift held when shift is set.
inline void viewkitClick(int win, int x, int y, int shift = 0)
{
  if (shift)
    harnessKeyDown(win, ZVK_SHIFT);
  harnessClick(win, x, y);
  harnessDrain();
  if (shift)
    harnessKeyUp(win, ZVK_SHIFT);
}

// The index of every record of the document's selection, in list order.
inline std::vector<int> viewkitSelectedIndices()
{
  std::vector<int> out;
  for (listDef *n = modDoc.selection; n; n = n->next)
    out.push_back(((selectionDef *)n->item)->index);
  return out;
}

// The edge of the mesh joining vertices a and b, -1 for none.
inline int viewkitEdge(const obj3dDef *m, int a, int b)
{
  for (int i = 0; i < m->nbEdges; i++) {
    const segmentDef &e = m->edges[i];
    if ((e.vertex0 == a && e.vertex1 == b) || (e.vertex0 == b && e.vertex1 == a))
      return i;
  }
  return -1;
}

// The pixel of edge e's midpoint (its handle) in a view.
inline void viewkitEdgePixel(graphObjDef *w, const obj3dDef *m, int e, int *px, int *py)
{
  const segmentDef &s = m->edges[e];
  const vertex3dDef &a = m->vertices[s.vertex0], &b = m->vertices[s.vertex1];
  viewkitPixel(w, (a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, px, py);
}

// Same vertices (positions), faces (corners) and edges.
inline testing::AssertionResult viewkitMeshEqual(const obj3dDef *a, const obj3dDef *b)
{
  if (a->nbVertices != b->nbVertices || a->nbFaces != b->nbFaces || a->nbEdges != b->nbEdges)
    return testing::AssertionFailure() << "counts differ";
  for (int i = 0; i < a->nbVertices; i++)
    if (a->vertices[i].x != b->vertices[i].x || a->vertices[i].y != b->vertices[i].y ||
        a->vertices[i].z != b->vertices[i].z)
      return testing::AssertionFailure() << "vertex " << i << " differs";
  for (int i = 0; i < a->nbFaces; i++) {
    if (a->faces[i].nbPoints != b->faces[i].nbPoints)
      return testing::AssertionFailure() << "face " << i << " differs";
    for (int k = 0; k < a->faces[i].nbPoints; k++)
      if (a->faces[i].vertexIndexes[k] != b->faces[i].vertexIndexes[k])
        return testing::AssertionFailure() << "face " << i << " differs";
  }
  for (int i = 0; i < a->nbEdges; i++)
    if (a->edges[i].vertex0 != b->edges[i].vertex0 || a->edges[i].vertex1 != b->edges[i].vertex1)
      return testing::AssertionFailure() << "edge " << i << " differs";
  return testing::AssertionSuccess();
}

// Messages of the undo ring, oldest first.
inline std::vector<std::string> viewkitUndoMessages(const modDocDef *doc)
{
  std::vector<std::string> out;
  for (int i = 0; i < doc->undoCount; i++) {
    const undoEntryDef &e = doc->undoRing[(doc->undoStart + i) % UNDO_RING_SIZE];
    out.push_back(e.message ? e.message : "");
  }
  return out;
}

// What the tools hand the shell, as viewkitRecordHooks records it: the undo
// steps' messages, oldest first (a dropped step leaves the record too), and
// the last info text shown.
inline std::vector<std::string> viewkitUndos;
inline std::string viewkitInfo;

// Empties both records and fills the shell's undo and info slots with their
// recorders.
inline void viewkitRecordHooks()
{
  viewkitUndos.clear();
  viewkitInfo.clear();
  viewHooks.undoRecord = [](int, const char *m, int) {
    viewkitUndos.push_back(m);
    return 1;
  };
  viewHooks.undoDropLast = [] {
    if (!viewkitUndos.empty())
      viewkitUndos.pop_back();
  };
  viewHooks.infoText = [](int, const char *t) {
    if (t)
      viewkitInfo = t;
  };
}

// Lines of the action log "modeler.log" in the current folder.
inline std::vector<std::string> viewkitLogLines()
{
  std::vector<std::string> lines;
  std::string text = testReadFile("modeler.log"), line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}
