// What the vertex tools' modules share: the handlers' common prologue, the
// projection and pick of points, the edit frame of a mesh and the shell's
// services called through viewHooks.
#pragma once

#include <stdint.h>

#include <vector>

#include "poly2d.h"
#include "view.h"
#include "vtxtools.h"

// The handlers' prologue: the view's window becomes the drawing target; 0
// (the handler ends) on an empty selection unless anySelection, on a right
// press, which opens the vertex popup, and on the cancel of an ended drag,
// which takes back every vertex tool's drag (whichever tool hears it: a
// command may have chosen another tool first) and lets go of its grab.
int vtxPrologue(int event, int x, int y, graphObjDef *view, int anySelection);

// A drag whose press records no undo step but changes a mesh keeps a copy
// of the object from the press (vtxPressKeep; NULL keeps nothing, a copy
// kept before is let go).  Its cancel puts the object back in place as the
// copy shows it (vtxPressRestore, modObjRestoreGeometry), its release lets
// the copy go (vtxPressForget).  The edge and face tools share it.
void vtxPressKeep(modObjDef *obj);
void vtxPressRestore();
void vtxPressForget();

// The object of the selection's first record and its mesh, NULL without.
modObjDef *vtxObject();
// The vertex index of a record when it names a vertex of mesh, else -1.
int vtxIndexOf(const selectionDef *s, const obj3dDef *mesh);

// p projected in the view with the drawing's focal length: eye triple and
// pixel.
void vtxProject(graphObjDef *view, const vec3dDef *p, point3dDef *out, int *px, int *py);
// 1 when p's pixel lies within the pick box of (x, y); its projection in out.
int vtxUnder(graphObjDef *view, const vec3dDef *p, int x, int y, point3dDef *out = nullptr);
// The world point under (x, y) at the eye depth of p (projected first).
vec3dDef vtxUnprojectAt(graphObjDef *view, const vec3dDef *p, int x, int y);
// The view's depth axis (the third row of its matrix).
vec3dDef vtxDepthAxis(graphObjDef *view);

// An element edit of the object: its history node becomes a plain mesh.
void vtxMakeMesh(modObjDef *obj);
// After vertex moves: the planes of the faces using a marked vertex
// (marks: one byte per vertex), then the bounding sphere and bounds.
void vtxFacesMoved(modObjDef *obj, const unsigned char *marks);
// The same for one vertex.
void vtxVertexMoved(modObjDef *obj, int vertex);
// Planes, bounding sphere and the object's bounds from scratch.
void vtxGeometryChanged(modObjDef *obj);

// Pushes a record of the object naming index on the list; the record and its
// node are taken from pool when one is given (a selection of many records).
// 1 when it was added, 0 when memory ran out.
struct memPoolDef;
int vtxAddRecord(listDef **list, modObjDef *obj, int index, memPoolDef *pool = NULL);
// A click's pick of index in the object: with Shift held added to the
// selection (addLog) or, when a record names it and others remain, taken
// from it; without Shift the only record (selectLog).  Each logs the index.
void vtxPickRecord(modObjDef *obj, int index, const char *addLog, const char *selectLog);
// The selection becomes list (the old records freed).
void vtxInstallSelection(listDef *list);
// The mesh transformed for this view, so that the faces' visible flags are
// this view's.
void vtxMeshToView(graphObjDef *view, obj3dDef *mesh);
// The lasso outline of the lasso tools, one for the program: a press starts
// it, a drag extends it with a white line, and the release returns it as a
// polygon of the points about the view centre, y up, the newest first (NULL
// for every other event, without a press, or when memory runs out).  The
// cancel of an ended drag drops the outline (view not used).
struct poly2dDef;
poly2dDef *vtxLassoTrack(int event, int x, int y, graphObjDef *view);

// A lasso outline's inside test for many points, answering as
// poly2dContainsPoint does: a point outside the outline's bounds is out, and
// one inside them meets only the outline's edges whose y range meets its
// horizontal band.  The bands are as many as keep two or three edges in a
// band of a plain outline, fewer for one that goes up and down many times, so
// that the table stays a few entries an edge.
struct vtxLassoAreaDef {
  float x0, x1, y0, y1;              // the outline's bounds
  float perHeight;                   // one over a band's height
  int count;                         // bands; 0 for an empty outline
  std::vector<int> first;            // band k's edges: entries first[k] .. first[k + 1] - 1
  std::vector<poly2dPointDef> ends;  // entry e: the edge's end points at 2 e and 2 e + 1
};
void vtxLassoAreaOf(const poly2dDef *poly, vtxLassoAreaDef *area);
// The band of height y, for the edges placed and the points tested alike.
inline int vtxLassoBandOf(const vtxLassoAreaDef &a, float y)
{
  // A product rather than a quotient: every point tested looks up its band.
  int k = (int)((y - a.y0) * a.perHeight);
  return k < 0 ? 0 : k >= a.count ? a.count - 1 : k;
}
inline int vtxLassoHolds(const vtxLassoAreaDef &a, const float p[2])
{
  if (!(a.count > 0 && p[0] >= a.x0 && p[0] <= a.x1 && p[1] >= a.y0 && p[1] <= a.y1))
    return 0;
  int k = vtxLassoBandOf(a, p[1]);
  int inside = 0;
  for (int e = a.first[k]; e < a.first[k + 1]; e++)
    inside ^= poly2dEdgeCrossesRay(p, &a.ends[2 * (size_t)e], &a.ends[2 * (size_t)e + 1]);
  return inside;
}

// Pushes on list a record of obj for each index whose bit is set in bits (a
// bit an index, from index 0 up), the records and their nodes from one pool:
// a lasso may take millions, and a block of its own each costs a malloc and
// about twice the memory.  The number of records made.
int vtxAddRecordsOf(listDef **list, modObjDef *obj, const std::vector<uint64_t> &bits);

// A command that would take out one of the three vertices that hold a
// symmetric object's mirror plane (Delete, the bevels) is refused: the
// mirror would silently lean on other vertices.  vtxHoldsMirror: 1 when v
// is one of them.  vtxRefuseMirrorVertex: the same, after the warning that
// says so.  vtxRefusePlaneVertex: the same for the first record of the
// vertex selection that names one; 0, nothing shown, when none does.
int vtxHoldsMirror(const modObjDef *obj, int v);
int vtxRefuseMirrorVertex(const modObjDef *obj, int v);
int vtxRefusePlaneVertex();
// An undo step of the kind "changed", returning to tool 48; 1 when one was
// recorded (viewUndoDropLast takes it back).
int vtxUndo(const char *message);
// The info area: the text with the point's coordinates after the label
// ("label\nx=%g\ny=%g\nz=%g"); a label NULL only redraws the area.
void vtxInfoPoint(const char *label, const vec3dDef *p);
// 1 while either Shift key is down.
int vtxShiftHeld();

// Tests: the scale, rotate and bevel tools back to their start.
void vtxXformReset();
// The cancel of a drag of the scale, rotate or bevel tool: the gizmo, the
// factor, the angle and the percentage as the press found them.
void vtxXformCancel();
