// The document record: the one global editing state of the program (scene
// lists, selection, undo ring, clipboard, current tool and start-up
// settings, and the working state of every editing mode), the selection
// record and the operations that compute on the selection.
//
// Rows of working state that belong to an editing mode are grouped where
// that mode's module keeps them; modes add their fields in their group.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "list.h"
#include "obj3d.h"
#include "plane.h"
#include "lattice.h"
#include "raster.h"
#include "scenelight.h"

struct modObjDef;
struct boneDef;
struct keyframeDef;
struct morphTargetDef;
struct txtProjDef;
struct shapeSetDef;
struct shape2dDef;
struct curve2dPointDef;
struct curve2dDef;
struct curve3dDef;
struct blobDef;
struct raytraceDef;
struct textureGeneratorDef;
struct modelScriptDef;
struct toolGizmoDef;
struct patchMeshDef;

// Selection kinds (modDocDef.selKind).
enum {
  SEL_OBJECTS = 0,
  SEL_FACES = 1,
  SEL_VERTICES = 2,
  SEL_BLOB = 3,
  SEL_BONE_WEIGHT = 4,
  SEL_CURVE3D = 5,
  SEL_SHAPES = 6,
  SEL_SHAPE_POINTS = 7,
  SEL_LIGHTS = 8,
  SEL_CAMERAS = 9,
  SEL_PATCH = 10,
  SEL_EDGES = 11,
  SEL_KIND_COUNT = 12,
};

// One selected thing; unused fields NULL or 0.
struct selectionDef {
  modObjDef *object;          // the object, or the owner of the selected element
  face3dDef *face;            // kind 1; the object's first face when made
  int index;                  // vertex, edge, blob component or curve point
  boneDef *bone;
  shape2dDef *shape;          // kinds 6 and 7
  curve2dPointDef *shapePoint;  // kind 7
  // Kind 6: one curve of the shape (the clicked one, or its first); kind 7:
  // the curve whose point index is selected.
  curve2dDef *curve;
  sceneLightDef *light;
  cameraDef *camera;
};

// What the shape and curve editors build (modDocDef.buildKind); any other
// value builds a plain polygon object.
enum {
  BUILD_DUP = 4,              // copies of editObject (along the 3D curve, on a guide)
  BUILD_LATHE = 16,
  BUILD_EXTRUDE = 17,         // the shape step
  BUILD_EXTRUDE_PATH = 18,    // the path step
  BUILD_POLYGON = 19,         // one face
  BUILD_PYRAMID = 20,
  BUILD_SKIN = 21,            // the shape step
  BUILD_SKIN_PATH = 22,       // the path step
};

// Undo entry kinds (the shell's undo module records them; the editing tools
// name them through viewHooks.undoRecord).
enum {
  UNDO_ADDED = 0,     // objects were added (recorded right after)
  UNDO_CHANGED = 1,   // objects are about to change
  UNDO_DELETED = 2,   // objects are about to be deleted
  UNDO_SHAPES = 3,    // the 2D shape set
  UNDO_CURVE = 4,     // the 3D curve
  UNDO_BLOB = 5,      // the blob
  UNDO_STOP = 6       // a change the ring does not hold: undo goes no further
};
// What a panel edit's step request did (viewHooks.undoRecordPanelEdit); 0
// for no step.
enum {
  UNDO_PANEL_SHARED = 1,  // the edit shares the newest step
  UNDO_PANEL_NEW = 2      // a step was recorded for it
};

// One step of the undo ring (the shell's undo module fills and frees it).
struct undoObjectDef {
  modObjDef *copy;            // owned deep copy
  int listId;                 // id of the object's node in the scene list
  int listIndex;              // its position in the scene list when recorded
};
struct undoEntryDef {
  int kind;                   // 0 added, 1 changed, 2 deleted, 3 shapes, 4 curve, 5 blob, 6 stop
  char *message;              // owned
  int nObjects;
  undoObjectDef *objects;     // owned
  shapeSetDef *shapes;        // owned copy
  shape2dDef *shape;          // into shapes
  curve3dDef *curve;          // owned copy
  blobDef *blob;              // owned copy
  int returnToolId;
  int savedToolId;
  int joined;                 // 1: undone together with the entry before it, as one step
  int serial;                 // the step's number, unique over the run (undoNewestStep)
  int nMade;
  int *made;                  // owned; list ids of the lights, cameras and textures the step made
};
enum { UNDO_RING_SIZE = 32 };
// The ring slot of position i (any int, counted from slot 0 round the ring):
// undoRing[undoRingSlot(undoStart + k)] is the k-th oldest entry.
int undoRingSlot(int i);
// The newest step's number (unique over the run), 0 with an empty ring: a
// command takes it right after recording its step, to name that step later.
int undoNewestStep();

// The script texture generators (the materials library owns the functions).
struct textureGeneratorListDef {
  int count;
  textureGeneratorDef **generators;
};

// The architectural plan that tool 128 draws: nothing but its first word, the
// number of its points, exists yet (0 for a new plan).
struct buildingPlanDef {
  int nbPoints;
};

// A polygon drawing on one face of a mesh object (tools 192-197).  The
// drawing lives in the object's own mesh, the working mesh: the saved copy's
// vertices and edges at the same indices, then the drawn vertices (from
// baseVertices) and the drawn edges (from baseEdges).  Vertices inserted on
// the face's border go into both meshes, below the bases.  mesh is NULL when
// no drawing is open.
struct facePolyDef {
  modObjDef *object;          // the object drawn on
  obj3dDef *mesh;             // &object->mesh, the working mesh
  obj3dDef *saved;            // owned copy from the start; receives the split
  face3dDef *face;            // the chosen face, into mesh's faces
  int baseVertices;           // index of the first drawn vertex
  int baseEdges;              // index of the first drawn edge
};

// The document's perspective camera: the leading part of a cameraDef.
struct viewCameraDef {
  point3dDef position;
  point3dDef direction;
  point3dDef up;
};

struct modDocDef {
  listDef *objects;           // modObjDef, newest first; owned
  listDef *lights;            // sceneLightDef; owned
  listDef *cameras;           // cameraDef; owned
  listDef *materials;         // rawMaterialDef; owned but for the two built-in ones
  listDef *textures;          // textureDef; owned
  rasterDef *icon;            // icon of the scene file; owned
  modelScriptDef *paramScript;  // script whose parameter panel is open
  char *povText;              // owned user POV-Ray text of the scene
  char *ribText;              // owned user RIB text
  viewCameraDef viewCamera;   // perspective view and ray-tracer camera
  int objectCounter;          // appended to new object names ("%s%03d")

  // -- texture-projector vertex tools (animation and projector editing)

  int shapeFromObject;        // 2D-shape editor opened by an object command
  shapeSetDef *shapeSet;      // the 2D shapes being edited
  shape2dDef *selectedShape;  // the shape of shapeSet being edited
  curve3dDef *curve3d;        // the 3D curve being edited
  // What the shape and curve editors' Proceed builds (BUILD_...), set by the
  // object commands that open them; kept after building.
  int buildKind;
  // The object the editors rebuild when editExisting is 1 (for
  // BUILD_DUP the object to duplicate), else NULL; not owned.
  modObjDef *editObject;
  // Another mode (the blob mode) borrows the curve editors through these:
  // Proceed and Cancel call curveHookOk or curveHookCancel with the context
  // instead of building, the 3D point tools report added and removed points.
  // NULL when unset; the context is the borrower's.
  void *curveHookContext;
  // t: the new point's span start index plus where along that span
  void (*curveHookPointAdded)(float t, void *context);
  // index: an on-curve point about to be removed (the curve still holds it)
  void (*curveHookPointRemoved)(int index, void *context);
  void (*curveHookOk)(void *context);
  void (*curveHookCancel)(void *context);

  // -- 2D-shape, 3D-curve and object-creation tools

  blobDef *blob;              // the blob being edited
  float blobPreviewStep;      // preview resolution
  int blobPreviewOn;
  obj3dDef *blobPreviewMesh;  // owned
  buildingPlanDef *plan;      // owned plan being drawn, or NULL

  // -- plane-selection and deformer tools

  float mirorThickness;
  // The current plane (normal . p = D), set by plane selection and read by
  // the plane cut, the stick and the vertex moves along or across a plane;
  // its centroid is a reference point of it.
  plane3dDef plane;
  point3dDef planeCentroid;
  // The selection set aside while a plane is picked (selectionDef; owned),
  // given back when the pick ends.
  listDef *savedSelection;
  // The guide shape the gizmo tool places (owned), or NULL; cleared when a
  // plane pick starts.
  toolGizmoDef *toolGizmo;
  // The lattice deformer, open between an opener and OK or Cancel.
  deformerDef deformer;

  // -- polygon-on-face tool

  facePolyDef facePoly;       // the open drawing, or mesh NULL
  modObjDef *animObject;      // object whose skeleton the animation mode edits
  keyframeDef *animKeyframe;  // working keyframe of the animation mode
  int animSequenceIndex;      // -1 none
  int animKeyframeIndex;      // -1 none
  keyframeDef *animKeyClipboard;
  int animStopRequest;
  modObjDef *morphObject;
  morphTargetDef *morphTarget;
  modObjDef *projectorObject;
  txtProjDef *currentProjector;
  // The current projector's placement while the projector mode is open
  // (owned; NULL for a UV projector or outside the mode).
  toolGizmoDef *projectorGizmo;
  point3dDef uvManipulator[16];  // UV tools: 0 origin, 1 unit direction (u, v), handle slots
  int splineRes;
  float gridStep[3];
  float grabRadius;
  int editExisting;
  // -- patch editing: the patch mesh being edited (owned), its tessellated
  // preview and control cage (owned, rebuilt from it), the preview's steps
  // and the display bits (1 cage, 2 preview).
  patchMeshDef *patchMesh;
  obj3dDef *patchPreview;
  obj3dDef *patchCage;
  int patchSteps;
  int patchShow;
  raytraceDef *raytrace;      // owned ray-tracing job
  shapeSetDef *clipShapes;    // Edit clipboard, owned
  curve3dDef *clipCurve;      // owned
  modObjDef *clipObject;      // owned
  int undoStart;              // ring index of the oldest entry
  int undoCount;              // 0..32
  undoEntryDef undoRing[UNDO_RING_SIZE];
  int toolId;                 // current tool; -1 during shutdown
  int morphSelectKind;
  int savedToolId;
  int viewReturnToolId;       // the tool the view toolbox's "Quit view mode" returns to
  int iconEditMode;
  int pendingTool;
  int pendingToolId;
  int (*pendingCancel)();
  // The current tool's drag in a view (TOOL_DRAG_...): live from a press the
  // views handed to the tool to its release; the change notice ends (and
  // cancels) it.
  int toolDrag;
  int renderer;               // renderer / 8 is the face draw mode of new meshes
  int selKind;                // SEL_...
  listDef *selection;         // selectionDef; owned
  listDef *uvSelection;
  char *fileName;             // owned path of the current scene file, or NULL
  int iconSize;               // toolbox icon size, 16..32
  uint8_t hideShortcut;
  uint8_t show3dGrid;
  float grid3dStep;
  float grid3dSize;
  char *rcPath;               // owned
  int developer;
  textureGeneratorListDef textureGenerators;  // owned
};

// The one document.
extern modDocDef modDoc;
// Tests: frees the scene part of modDoc (objects, lights, cameras, materials
// but the built-in two, textures, icon, texts, selection, file name, the
// clipboard, the 2D shapes, 3D curve, blob and patches being edited) and zeroes the
// whole record.
void modDocReset();

// Frees the bone mode's pose keyframe and keyframe clipboard.
void modDocFreeAnimKeyframes(modDocDef *doc);

// Every reference of doc to old (the pointed object of its lights and
// cameras, the animation, morph, projector and edited objects, the records of the
// saved selection, whose face becomes now's first) names now instead; now
// NULL when old leaves the scene.  The current projector becomes now's
// projector at the same place (NULL when now has none there), and the
// current morph target likewise; a face drawing on old ends, its saved copy
// freed.  The pose keyframe and the keyframe clipboard, when made for old's
// skeleton, move to now's bones of the same places when now's skeleton has
// the same shape, else they are freed (NULL).
void modDocObjectReplaced(modDocDef *doc, const modObjDef *old, modObjDef *now);
// Takes obj out of doc's objects and frees it, with every selection record
// (of the selection and the saved selection) naming it and every reference to it (modDocObjectReplaced with NULL).  The
// way every command removes a single object.  0, nothing done, when obj is
// not in doc's objects.  A tool's pending work ends first
// (modDocEndPendingTool): it may hold the object.
int modDocRemoveObject(modDocDef *doc, modObjDef *obj);
// A command about to change or free what a tool's pending work holds (an
// extrusion's object and backup, a drawing's saved mesh, an edge selection
// set aside) ends that work first: the pending finishing step runs now, as
// it would when the tool is left, and the pending slot is cleared.  The step
// runs while the slot still names it, so a tool that would stay pending
// across its own sub-tools ends its work too.  A live drag ends as well
// (modDocChanged).
void modDocEndPendingTool(modDocDef *doc);

// States of modDocDef.toolDrag.
enum {
  TOOL_DRAG_NONE = 0,
  TOOL_DRAG_LIVE = 1,   // the tool holds what its press grabbed
  TOOL_DRAG_ENDED = 2,  // ended unreleased: the views swallow its motion and release
};
// The document's change notice: a key, menu command, script or undo step is
// about to change the document outside the current tool's drag, and calls
// this before it changes anything.  A live drag ends there and is cancelled
// at once (sceneHooks.toolDragEnded: the views hand its tool the cancel,
// which puts back what the drag did and drops its press's undo step, still
// the newest); what the tool grabbed at its press may be freed or
// renumbered next, so the views hand the tool nothing more of that press,
// and its next press starts afresh.  Nothing when no drag is live.
void modDocChanged(modDocDef *doc);

// Drops a borrowing mode's curve hooks and their context: every command
// that opens the shape or curve editors for its own build calls it, so that
// a loan left open does not take that build's Proceed or Cancel.
void modDocCurveHooksClear(modDocDef *doc);
// A new object's name into out (size bytes): prefix and the next number of
// doc's counter ("%s%03d"), the counter moving past every name an object of
// doc already has.  A prefix too long for the whole number is cut short, so
// every number gives a name of its own and the search ends.  Looks the names
// up once per call, or once per run (below).
void modDocNewObjectName(modDocDef *doc, const char *prefix, char *out, size_t size);
// A run of new names (the duplicate tools' copies, one after the other): from
// modDocNamesBegin to modDocNamesEnd, modDocNewObjectName on doc takes doc's
// names as they were at the start, with the names it handed out since, so n
// copies cost n name look-ups, not n times the objects.  Meanwhile no object
// of doc is renamed or removed, and none is added but those it names.  Runs
// do not nest; modDocReset ends one left open.
void modDocNamesBegin(modDocDef *doc);
void modDocNamesEnd();
// prefix then number into out (size bytes), the prefix cut short where both
// would not fit, so that the number is always whole.
void modDocNumberedName(char *out, size_t size, const char *prefix, const char *number);

// A zeroed record with object set and, for an object with faces, face set to
// its first face.  NULL when memory runs out.
selectionDef *selectionNew(modObjDef *object);
// As selectionNew, the record taken from pool (memPoolAlloc8: a block of its
// own when pool is NULL or full), freed like any record.
struct memPoolDef;
selectionDef *selectionNewFrom(modObjDef *object, memPoolDef *pool);
void selectionFree(selectionDef *sel);
// The list deleter form.
void selectionFreeItem(void *sel);
// Empties doc's selection list, freeing its records.
void selectionClear(modDocDef *doc);
// The selection's first record, or NULL without a selection.
selectionDef *selectionFirst(const modDocDef *doc);
// The object of the selection's first record, or NULL.
modObjDef *selectionFirstObject(const modDocDef *doc);

// Changes modDoc.selKind.  A kind above 11 is ignored.  Among the object
// kinds (objects, faces, vertices, edges) the first record survives a change
// (face back to its object's first face, index 0); any other change frees the
// selection.  refreshAll runs when a non-empty selection changed kind.
void setSelectionKind(unsigned kind);
// Centre of the selected objects (the mean of two or more), a symmetric
// object's centre projected onto its plane; (0, 0, 0) unless the kind is
// objects.  Returns out.
vec3dDef *selectionCenter(vec3dDef *out);
// fallback's x, y, z; with selected objects the component-wise maximum of
// their bounding-box maximum corners (the first one's whole point record).
point3dDef *selectionBox(point3dDef *out, const vec3dDef *fallback);
// x, y, z extents of the selected objects; (0, 0, 0) without any.
vec3dDef *selectionSize(vec3dDef *out);
// Keeps a face selection valid after the object's face array was rebuilt:
// each record's face moves to the same place of the new array, + shift past
// fromIndex.  The projectors' face lists follow through modObjEditBegin and
// modObjEditEnd around the edit.
void selectionRebaseFaces(face3dDef *oldFaces, int shift, int fromIndex);
// After old's mesh was replaced (by now, which may be old itself): the first
// record naming old names now, with its first face (NULL without faces) and
// index 0; further records naming old are freed.  Returns that record, or
// NULL when none named old.
selectionDef *selectionFollowObject(const modObjDef *old, modObjDef *now);
// Display colours and selected flags that the views draw for the selection
// (object kinds only).
void setVertexSelectionColors();
// Frees the Edit clipboard (shapes, curve, object) and clears it.
void clipboardFree();
// Calls fn(object, ctx) for every object doc keeps aside: the copies in its
// undo ring, oldest entry first, then its clipboard object.
void modDocForEachKeptObject(modDocDef *doc, void (*fn)(modObjDef *obj, void *ctx), void *ctx);
