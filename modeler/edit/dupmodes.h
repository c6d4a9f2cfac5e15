// The duplicate modes of the object toolbox's duplicate command: the small
// "Duplicate Type" dialog that asks how the selected objects are copied,
// the placement of copies on the six arrangements of the numeric
// "Duplicate Objects" window, and the ends of the circle and rectangle
// modes, whose copies go around the guide the user placed with the gizmo
// tool (tools 144 and 145, the guide in modDoc.toolGizmo).
//
// The command acts on chooseDuplicateMode's code: 0 and 1 the circle and
// rectangle modes (build kind BUILD_DUP, a guide in the document's gizmo
// slot, tool 144 or 145), 2 the spline mode, 3 the free mouse duplicate
// (tool 4), 4 the window (openDuplicateObjectsWindow), 5 nothing.
//
// The window itself shows a 3D preview, which the shell builds
// (modeler/app/dupwin.h); it is reached through dupHooks.
#pragma once

#include "dialog.h"
#include "graphobj.h"
#include "list.h"
#include "vec3d.h"

// ---- the "Duplicate Type" dialog ------------------------------------------------------------------

// The codes of the dialog's buttons, in the order of the buttons.
enum {
  DUP_MODE_CIRCLE = 0,   // around a circle placed with the mouse
  DUP_MODE_RECT = 1,     // on a rectangle placed with the mouse
  DUP_MODE_SPLINE = 2,   // along a 3D spline
  DUP_MODE_MOUSE = 3,    // freely with the mouse (tool 4)
  DUP_MODE_WINDOW = 4,   // the "Duplicate Objects" window
  DUP_MODE_CANCEL = 5,   // "Cancel duplicate process"
};

// The dialog's widgets, static, rebuilt at each opening (tests read them).
struct dupTypeWidgetsDef {
  graphObjDef tip;      // GO_PROMPT: "Choose the duplicate mode", then the
                        // tip of the button under the pointer
  graphObjDef label;    // "Duplicate with :"
  graphObjDef buttons;  // GO_TOOL_BAR of six 50 x 35 icon buttons
};
extern dupTypeWidgetsDef dupTypeWidgets;
extern dialogDef dupTypeDlg;

// The modal 380 x 110 "Duplicate Type" dialog; the code of the pressed
// button, DUP_MODE_... .  A dialog that ends without a button (the program
// closing) answers DUP_MODE_CANCEL.
int chooseDuplicateMode();

// ---- placement ----------------------------------------------------------------------------------

// The arrangements of the window's pages, in page order.
enum {
  DUP_CUBE = 0,       // x, y, z grid
  DUP_SPHERE = 1,     // longitude, latitude (whole degrees), radius
  DUP_CYLINDER = 2,   // angle, radius, height
  DUP_RECTANGLE = 3,  // x, y grid in z = 0
  DUP_CIRCLE = 4,     // angle, radius in z = 0
  DUP_LINE = 5,       // x
  DUP_KIND_COUNT
};

// A new copy of a source (NULL when memory runs out: that copy is skipped)
// and the move of a copy by a position vector.
typedef void *(*dupCopyFn)(const void *source);
typedef void (*dupMoveFn)(void *copy, const vec3dDef *by);

// The positions of an arrangement: row 1 of a page gives start.x, end.x and
// n1, row 2 the y components and n2, row 3 the z components and n3 (angles
// in degrees).  Counts of 0 or less act as 1.  A linear axis runs from
// start to end in n steps, both ends reached; the angular first axis of
// the sphere, cylinder and circle divides start..end into n1 whole-degree
// angles (end left out).  A first radius of 0 gives one position, not a
// ring; a sphere's poles (latitude 90 or 270) one position each.  With a
// jitter, each coordinate that varies gets its own draw of jitter x u, u in
// -1..1 from randomInt.
//
// For every position each source is copied, the copy moved by the position
// and put at the front of the result; *positionCount (may be NULL) gets
// the number of positions.  maxPositions > 0 stops after that many (the
// count then stops there too); 0 places them all.
listDef *dupPlaceCopies(listDef *sources, int kind, const vec3dDef *start, const vec3dDef *end, int n1, int n2,
                        int n3, int *positionCount, float jitter, dupCopyFn copy, dupMoveFn move,
                        int maxPositions = 0);
// The number of positions of the arrangement, counted up to limit (> 0;
// 0 counts them all); no random number is drawn.
int dupPositionCount(int kind, const vec3dDef *start, const vec3dDef *end, int n1, int n2, int n3, int limit);

// A typed count: the whole number the text starts with (no number reads 0),
// held to the int range.
int dupCountOf(const char *text);

// The limit of one duplicate request (reqlimit.h): positions places, each
// taking objectsEach copies of facesEach faces in all.  1 when within the
// objects and faces one request may make; otherwise 0 after a "Duplicate"
// warning that names field (the count typed, value) and the limit.
int dupCopiesAllowed(const char *field, int value, int64_t positions, int64_t objectsEach, int64_t facesEach);

// ---- the "Duplicate Objects" window --------------------------------------------------------------

// The shell's window (modeler/app/dupwin.h), filled at start-up; NULL does
// nothing.
struct dupHooksDef {
  void (*duplicateObjectsWindow)();
};
extern dupHooksDef dupHooks;

// The modal "Duplicate Objects" window: on Ok the copies of the selected
// objects go to the front of the document's object list (no undo step, the
// selection unchanged); Cancel leaves the scene as it was.
void openDuplicateObjectsWindow();

// ---- the circle and rectangle modes ----------------------------------------------------------------

// "Proceed" of the circle toolbox: asks "Nb objects on the ellipse :" (4)
// and, for more than two that dupCopiesAllowed lets through, aligns that
// many copies of the first selected object around the guide (its bottom
// centre on the guide, its z axis along the guide's radius), each at the
// front of the document's objects.  With nothing selected only leaves.  Both modes leave into the free
// duplicate tool (4), where the duplicate command started them, the column
// rebuilt and the scene refreshed; the guide stays in the document.  1.
int dupEllipseOk();
// "Proceed" of the rectangle toolbox: asks the counts on X and Y (1 each)
// and, when dupCopiesAllowed lets them through, lays an nx x ny grid of
// copies over the guide rectangle as it is shown (a single copy on an axis
// sits on its middle), aligned with the guide's z axis.  With nothing selected only leaves.  1.
int dupRectOk();
// "Cancel" of the two toolboxes: the log line, tool 4, the column
// rebuilt.  1.
int dupEllipseCancel();
int dupRectCancel();

// Tests: the dialog forgotten.
void dupModesReset();
