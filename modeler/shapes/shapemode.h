// The 2D shape mode and the 3D curve mode: the commands behind their
// toolboxes and view popups, and Proceed and Cancel, which build the object
// from the edited shapes and path (or hand the buttons to a mode that borrows
// the editor through the document's curve hooks).
//
// The modes keep their state in the document: the shape set (modDoc.shapeSet)
// and the shape whose points are edited (selectedShape), the 3D curve
// (curve3d), what Proceed builds (buildKind), whether one open profile is
// edited (shapeFromObject 0) and the object rebuilt (editExisting,
// editObject).  Selection records: kind 6 the shape and one of its curves,
// kind 7 the curve and a point index, kind 5 a point index of curve3d.  The
// selection list grows at the front, so its first record is the newest.
//
// Every command returns 1 (a toolbox callback's "go on").  Commands record
// their undo step through viewHooks.undoRecord, store their tool id and
// rebuild the toolbox column through viewHooks.rebuildToolboxes.
#pragma once

struct shape2dDef;

// ---- 2D curve toolbox ----------------------------------------------------------------------------

// The tool choices: select 208, move 214, rotate 217, duplicate 213,
// parallel 221; points: select 209, move 210, add 211; 3D points: select
// 224, move 225, add 226.
int curve2dSel();
int curve2dMove();
int curve2dRot();
int curve2dDup();
int curve2dParalel();
int curve2dPtSel();
int curve2dPtMove();
int curve2dPtAdd();
int curve3dPtSel();
int curve3dPtMove();
int curve3dPtAdd();

// "Edit last selected sahpes": the first selected shape becomes the edited
// shape and the only selection, tool 209; without a selection tool 208.
int curve2dPoints();
// The "Add Shape" dialog, then one of the four add commands; "Nothing" (or a
// closed dialog) chooses tool 214.
int curve2dAdd();
// The modal "Add Shape" dialog: 1 Rectangle, 2 Circle, 3 Polygon, 4 Text,
// -1 Nothing (or the window closed).
int addShapeDialog();
// A 10 x 10 rectangle, a circle of radius 10, a regular pentagon of radius
// 10, or the TrueType window's text as one shape of all its glyphs' curves,
// appended as a new shape and selected, tool 214.
int shapeAddRectangle();
int shapeAddCircle();
int shapeAddPolygon();
int shapeAddText();
// Removes the selected shapes (undo "Delete" even without any), tool 208.
int curve2dDel();
// Asks uniform or not: 216 or 215.
int curve2dScale();
// The further selected shapes' curves join the first selected shape.
int curve2dGroup();
// Every selected shape of several curves becomes one shape per curve.
int curve2dUngroup();
// The boolean dialog on the first two selected shapes; the chosen result is
// appended and selected, A and B removed unless "Keep" was chosen.
int curve2dBool();
// Adds the crossing points of the first two selected shapes to both.
int curve2dIntersec();
// View popup: the scale tools.
int shapeToolFreeScale();
int shapeToolUnifScale();

// ---- 2D point toolbox and popup ------------------------------------------------------------------

// Asks the continuity and gives it to every selected point, tool 209.
int curve2dPtType();
// Cycles the shown points of the edited shape: on-curve, none, all.
int curve2dPtView();
// Removes the selected points, each at the index it was selected with
// (descending on each curve, so no index shifts under a later removal);
// tool 212.
int curve2dPtDel();
// Straight (handles removed) or Spline (two handles added) between the
// first selected point and the next selected point of its curve; the later
// selected indices of that curve follow.  Tool 209.
int curve2dPtStraight();
int curve2dPtSpline();
int shapePointsCorner();
int shapePointsContinuous();
int shapePointsSmooth();
int shapeShowOnCurve();
int shapeShowAll();
int shapeShowNone();

// ---- 3D curve toolbox and popup ------------------------------------------------------------------

int curve3dPtType();
int curve3dPtView();
// As curve2dPtDel on curve3d; curveHookPointRemoved hears the index of each
// point that goes, just before it goes.
int curve3dPtDel();
int curve3dPtStraight();
int curve3dPtSpline();
int curve3dPointsCorner();
int curve3dPointsContinuous();
int curve3dPointsSmooth();
int curve3dShowOnCurve();
int curve3dShowAll();
int curve3dShowNone();

// The generator kind of the one curve of the first selected shape (0 free,
// 1 circle, 2 rectangle, 3 polygon); -1 when that shape has not exactly one
// curve or nothing is selected.
int shapeCurveKind();

// ---- Proceed and Cancel ---------------------------------------------------------------------------

// Proceed of the shape set: builds by buildKind (or moves extrude and skin
// on to their path step).
int curve2dOk();
// Proceed of the point toolbox: the open profile's Proceed (shapeFromObject
// 0) or back to the shape toolbox.
int curve2dPtOk();
int curve2dCancel();
// Proceed of the 3D curve: extrude, skin, or copies of editObject along it.
int curve3dPtOk();
int curve3dPtCancel();
// A key that would press entry of toolbox table: when that entry is an
// editor's Cancel (shapes, points, 3D curve, blob, deformers), the key
// leaves the editor as Escape does, asking first when the editor holds work
// ("Escape", Yes/No), and 1 is returned; 0 for any other entry, which the
// key presses as a click would.  The button itself never asks.
int shapesCancelKey(int table, int entry);

// Tests: the View mode counters back to 0.
void shapeModeReset();

// ---- files --------------------------------------------------------------------------------------

// Load and save of the whole shape set (".s2d", one "sha2dset" chunk), the
// first curve of the edited shape (".c2d", one "curve2d " chunk) and the 3D
// curve (".c3d", one "curve3d " chunk), each asked with the file selector.
// A file holding another chunk loads nothing; a load that cannot read its
// chunk leaves the document as it was.
int curve2dLoad();
int curve2dSave();
int curve2dPtLoad();
int curve2dPtSave();
int curve3dPtLoad();
int curve3dPtSave();
