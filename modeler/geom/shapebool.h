// Booleans of 2D shapes: union, intersection, difference and "all pieces" of
// two shapes, and the insertion of anchor points where their outlines cross.
// The 2D shape mode's "Intersections" command inserts the crossings in place
// (operation 4); its "Boolean" dialog computes the five results of a pair at
// once (shape2dBooleanAll) and lets the user pick one.
//
// The method is a planar-graph trace on copies of the two shapes:
//   1. every crossing of the outlines becomes an anchor of both curves;
//   2. coincident anchors are gathered into crossing nodes, and at each node
//      that joins both operands the curve pieces meeting there are sorted by
//      angle into a ring;
//   3. every span (from an anchor over its handles to the next anchor) is
//      classified inside or outside the other shape by the point halfway
//      along it, and its edges (the steps from one stored point to the
//      next) take its class; spans both shapes share are neither; a node
//      where no outline changes sides is a touch and loses its ring;
//   4. the result is traced edge by edge: an edge is taken when its class
//      suits the operation, and at a node the trace turns to the first
//      suitable edge in descending angular order from the edge it came by.
// Traced curves copy the input's anchors and handles, so curved outlines stay
// curved, and are always closed.  Operands are shapes whose closed curves
// run as shape2dAddCurve leaves them (outlines counter-clockwise, holes
// clockwise); the forward and backward edge choices rely on that.
//
// Operation codes:
//   BOOL_UNION 0         "A Union B"
//   BOOL_INTERSECTION 1  "A Inter B"
//   BOOL_DIFFERENCE 2    operand 1 minus operand 2 ("A - B"; "B - A" swapped)
//   BOOL_PIECES 3        outside pieces forward, inside pieces reversed ("A + B")
//   BOOL_INSERT 4        only the crossing points, into both shapes in place
#pragma once

#include <stdint.h>

#include "poly2d.h"
#include "shape2d.h"

enum {
  BOOL_UNION = 0,
  BOOL_INTERSECTION = 1,
  BOOL_DIFFERENCE = 2,
  BOOL_PIECES = 3,
  BOOL_INSERT = 4,
  BOOL_RESULT_COUNT = 5  // shapes in shape2dBooleanAll's set
};

// The crossing insertion of the "Intersections" command: a crossing within
// this squared distance of an anchor adds none.
#define BOOL_SNAP2 0.001f
// The booleans' distance within which points are one place, relative to the
// size of the two shapes (the larger side of their common box), so that it
// neither joins outlines a visible gap apart nor moves results on small
// shapes; never below the floor.
#define BOOL_SNAP_RELATIVE 1e-5f
#define BOOL_SNAP_FLOOR 1e-12f
// Steps per spline span of every flattening here.
#define BOOL_STEPS 24

// The result of one segment-segment test.
struct segmentCrossingDef {
  int count;          // points found; collinear overlaps may count up to 4
  float p1[2], p2[2]; // point 1; point 2 (the last one found after the first)
  float t1, t2;       // parameters of point 1 and point 2 on segment a, 0..1
  float u1, u2;       // the same on segment b
};

// ---- The graph: the work records of one boolean ------------------------------------

struct boolRingEntryDef;

// One stored point of an operand's curve; its edge runs to the next point.
struct boolVertexDef {
  shape2dDef *shape;
  int tag;                        // the operand's tag, 1 or 2
  curve2dDef *curve;
  int curveIndex;
  curve2dPointDef *point;         // the curve's own point (not owned)
  int index;                      // point index
  uint8_t edgeClass;              // edge to the next point: BOOL_EDGE_*
  uint8_t visited;                // that edge has been traced
  int node;                       // crossing node id, -1 for none
  boolRingEntryDef *prevEntry;    // the edge toward the previous point in the node's ring
  boolRingEntryDef *nextEntry;    // the edge toward the next point; both NULL off a ring
};

// Edge classes.  An edge of a span that lies on a span of the other operand
// (both ends in the same two nodes, the same points between) is no inside or
// outside: it is shared,
// running the same way as the other's edge (both regions on one side) or
// opposed.  Of such a pair only operand 1's copy is ever traced: shared ones
// by union and intersection, opposed ones by the difference.
enum {
  BOOL_EDGE_OUTSIDE = 0,
  BOOL_EDGE_INSIDE = 1,
  BOOL_EDGE_SHARED = 2,
  BOOL_EDGE_OPPOSED = 3
};

enum {
  BOOL_CURVE_OUTSIDE = 0,
  BOOL_CURVE_INSIDE = 1,
  BOOL_CURVE_CROSSED = 2,   // some vertex lies on a ring: traced edge by edge
  BOOL_CURVE_UNDECIDED = 4
};

struct boolCurveDef {
  shape2dDef *shape;
  int tag;
  curve2dDef *curve;
  int index;                      // curve index in the shape
  int count;                      // = curve->count
  boolVertexDef **vertices;       // owned, one per stored point; the records
                                  // are one owned block, vertices[0] its start
  uint8_t curveClass;             // BOOL_CURVE_*
};

struct boolOperandDef {
  shape2dDef *shape;              // not owned
  int tag;                        // 1 or 2
  int count;                      // = shape->count
  boolCurveDef **curves;          // owned, in curve order
  poly2dDef **flat;               // owned: each curve flattened (BOOL_STEPS) for
                                  // the inside tests; entries may be NULL
};

// One end of an edge at a crossing node.
struct boolRingEntryDef {
  shape2dDef *shape;
  int tag;
  curve2dDef *curve;
  int curveIndex;
  int pointIndex;
  int side;                       // 1: the edge toward the previous point; 0: toward the next
  float angle;                    // degrees 0..360 of (this point - that neighbour)
  boolVertexDef *vertex;
  boolRingEntryDef *prev, *next;  // circular, in array (ascending angle) order
};

struct boolNodeEntryDef {
  int tag, curveIndex, pointIndex, node;
};

struct boolNodeDef {
  int count;
  boolNodeEntryDef *entries;      // owned
};

// Nodes by id; a node merged into another leaves a NULL slot.
struct boolNodeListDef {
  int nextId;                     // ids handed out so far = slots used
  int count;                      // slots allocated
  boolNodeDef **nodes;            // owned
};

struct boolGraphDef {
  int op;                         // BOOL_UNION .. BOOL_PIECES
  float snap2;                    // squared distance of one place (boolSnap2)
  boolOperandDef *operand1, *operand2;  // owned
  int ringCount;                  // one slot per node id
  boolRingEntryDef **rings;       // owned blocks; NULL for nodes without a ring
  int largestRing;                // the step limit of node turns
  shape2dDef *result;             // owned until handed out
  uint8_t *resultWay;             // per result curve, the way its region
                                  // needs: 1 counter-clockwise, 2 clockwise,
                                  // 0 as the nesting rule left it (no area)
  int64_t resultWayCap;
  int traceCount, traceLimit;     // the contour being traced: at most one
  boolVertexDef **trace;          // vertex per edge of both operands
};

// ---- Public operations ------------------------------------------------------------

// Ops 0..3: a new shape (the caller's), or NULL for NULL or curve-less input
// or a result without curves; a and b are not changed.  Op 4: the crossing
// points go into a and b themselves and the result is NULL.
shape2dDef *shape2dBoolean(shape2dDef *a, shape2dDef *b, int op);
// A new set of exactly BOOL_RESULT_COUNT shapes in the dialog's order (union,
// intersection, a - b, b - a, pieces); entries may have no curve.  NULL for
// NULL or curve-less input.  The caller owns the set.
shapeSetDef *shape2dBooleanAll(const shape2dDef *a, const shape2dDef *b);
// curve2dInsertIntersections for every curve pair whose boxes overlap or touch.
void shape2dInsertIntersections(shape2dDef *a, shape2dDef *b);
// Inserts an anchor into both curves at every crossing of their outlines
// (flattened with BOOL_STEPS), except into a curve that already has an anchor
// or a crossing just inserted within squared distance BOOL_SNAP2 of it.
// Spans the curves share (the same stored points, either way round) cross
// nowhere, and where flattened segments lie on one line only anchors are
// crossings (a spline span's inner steps are no places of its outline).  The crossings are found once on the curves as given and those
// of one span inserted from its end toward its start, so the time is that
// of the flattened segment pairs that meet, n log n plus the crossings.
// Nothing for NULL or empty curves, or a curve with itself.
void curve2dInsertIntersections(curve2dDef *a, curve2dDef *b);
// 1 when a0-a1 and b0-b1 meet (out filled), else 0.  Ends within 0.001 of
// the other segment's line crossing snap to it; collinear segments report the
// ends of each that lie on the other.
int segment2dIntersect(const float a0[2], const float a1[2], const float b0[2], const float b1[2],
                       segmentCrossingDef *out);
// The booleans' squared distance of one place for shapes a and b (either
// may be NULL): BOOL_SNAP_RELATIVE of their size, squared.
float boolSnap2(const shape2dDef *a, const shape2dDef *b);
// 1 when the point lies inside an odd number of the shape's curves, each
// flattened with BOOL_STEPS; 0 for NULL.
int shape2dContainsPoint(const shape2dDef *shape, const float point[2]);

// Tests: 1 makes the crossing search try every segment pair and the node
// search every anchor pair (the plain twins of the sorted searches, which
// find the same pairs in the same order); boolReset sets it back.
void boolSetPlainSearch(int plain);
void boolReset();

// ---- The steps (in calling order; exposed for the tests) -------------------------

// Operand records of both shapes (not copied: the graph points into them),
// an empty result; NULL when memory runs out.
boolGraphDef *boolGraphNew(shape2dDef *a, shape2dDef *b, int op);
void boolGraphFree(boolGraphDef *graph);
// boolGraphNew, boolFindNodes, boolBuildRings, boolNodeListFree,
// boolMarkSharedEdges, boolClassify.
boolGraphDef *boolGraphBuild(shape2dDef *a, shape2dDef *b, int op);
// Gathers anchors within the graph's snap2 into nodes: every vertex in at
// most one node, all coincident anchors of one place in the same one.  NULL when memory runs out.
boolNodeListDef *boolFindNodes(boolGraphDef *graph);
void boolNodeListFree(boolNodeListDef *list);
// A ring for every node joining both operands; 0 when memory runs out.
int boolBuildRings(boolGraphDef *graph, const boolNodeListDef *nodes);
// Span classes, then touch nodes lose their rings, then curve classes.
void boolClassify(boolGraphDef *graph);
// Finds the spans both operands share (joining the same two nodes over the
// same stored points) and gives their edges their classes.
void boolMarkSharedEdges(boolGraphDef *graph);
// Whether the vertex's edge suits the graph's operation, and its direction
// (0 forward, 1 backward).
int boolEdgeSelect(const boolGraphDef *graph, const boolVertexDef *v, int *direction);
void boolKeepWholeCurve(boolGraphDef *graph, const boolCurveDef *curve);
void boolTraceCurve(boolGraphDef *graph, int tag, int curveIndex);
// Traces one contour from start; it becomes a curve of the result when it
// closes (comes back to the start's place, at the latest when it reaches the
// start's node again) with more than 2 points.  The curve begins at its first
// anchor that lies in no node, so its point 0 is off every other outline.
void boolTraceContour(boolGraphDef *graph, boolVertexDef *start, int direction);
// The vertex to go on from after arriving at v in *direction; *direction 2
// and v when no edge suits.
boolVertexDef *boolChooseAtNode(boolGraphDef *graph, boolVertexDef *v, int *direction);
void boolClearVisited(boolGraphDef *graph);
void boolSwapOperands(boolGraphDef *graph);
