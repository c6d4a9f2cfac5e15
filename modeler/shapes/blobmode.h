// The blob mode: the commands behind the blob toolbox and the blob popup,
// the ".3db" blob files, and the preview that follows every change.
//
// The mode edits the document's working blob (modDoc.blob) and ends with
// blobOk, which builds (or, while an existing Blob object is re-edited,
// rebuilds modDoc.editObject) the scene object, or blobCancel; both free the
// blob and leave tool id 0.  Selection kind 3: each selection record's index
// is a component index of modDoc.blob, in the order the records were made.
// The preview (modDoc.blobPreviewMesh) exists while modDoc.blobPreviewOn is
// 1 (the object view) and is rebuilt with modDoc.blobPreviewStep after every
// change of components.
//
// Every command returns 1 (a toolbox callback's "go on"), records its undo
// step (UNDO_BLOB, returning to tool 768) through viewHooks.undoRecord,
// stores its tool id and rebuilds the toolbox column through
// viewHooks.rebuildToolboxes.
#pragma once

struct blobCompDef;
struct curve3dDef;

// ---- tool choices ----------------------------------------------------------------------------------

// Select 768, move 769, rotate 770, scale 771, add sphere 772, add ellipse
// 773, duplicate 777.
int blobSelect();
int blobMove();
int blobRotate();
int blobScale();
int blobSphere();
int blobEllipse();
int blobDup();

// ---- commands --------------------------------------------------------------------------------------

// Spline and face components are drawn in the 3D curve and 2D shape editors
// (tools 224 and 208), lent through the document's curve hooks with the
// component as context.  The editor works on its own copy of the curve or
// shape set, which the component takes on Proceed; Cancel removes a new
// component or puts an edited one back as it was.  Both return to tool 768
// with the component (none after Cancel) selected.
// A new spline (a straight 2-point curve, strength 2), "Add Curve".
int blobSpline();
// A new face component (radius 10, strength 2) with an empty shape set, "Add Face".
int blobFace();
// A face component (radius 10, strength 2) around a generated mesh: a 20-unit
// box, a cylinder (radius 20, height 30) or a cone (radius 20, height 20) with
// the document's spline resolution; appended and selected alone, tool 768.
int blobCube();
int blobCylinder();
int blobCone();
// The first selected component: a spline ("Edit Curve") or a face made from
// shapes ("Edit Face") goes to its editor, a copy in its place and the
// unedited one set apart; tool 768 otherwise.
int blobEdit();
// Removes exactly the selected components, whatever order they were
// selected in ("Delete" undo step even without any), tool 768.
int blobDelete();
// Sketch view <-> object view (the preview built or freed), tool 768.
int blobView();
// Asks a ".blb" file and imports its spheres (the blob's components
// replaced); when sphere lines were skipped one warning names the first.
int blobLoad();
// Asks the evaluation grid step and builds the Blob object (rebuilding the
// re-edited one, adding none); an answer that is no number, 0 or below
// samples the coarsest grid.  The mode ends (tool 0).
int blobOk();
// Drops the edited blob; the mode ends (tool 0).
int blobCancel();

// The editors' hooks.  Proceed: a spline takes the edited curve (points
// that the curve's undo brought back take the last radius); a face takes the
// edited shapes and a mesh of those that give one (none when none does),
// placed as the face was.
void blobSplineEditOk(void *context);
void blobSplineEditCancel(void *context);
void blobFaceEditOk(void *context);
void blobFaceEditCancel(void *context);
// After an on-curve point went in at t (its span's start index plus where
// along the span): the new anchor gets a copy of the span start's radius.
void blobSplinePointAdded(float t, void *context);
// Before the on-curve point index goes: its radius goes, the others stay
// with their anchors (turned as the points turn when a closed curve loses
// its first or last point).  Indices outside the curve or the radii are
// ignored.
void blobSplinePointRemoved(int index, void *context);
// The blob mode ends: the hooks, when they are the blob's, are cleared and a
// component set apart is freed.
void blobDropLoan();
// While a spline is lent to the 3D curve editor its anchors carry the loan's
// radius tags in their spare bytes: a copy of c (the editor's curve) with
// the bytes the anchors held before, for a file; the caller frees it.  NULL
// without such a loan (or memory): c holds no tags.
curve3dDef *blobLentCurveUntagged(const curve3dDef *c);

// ---- files -----------------------------------------------------------------------------------------

// Asks a ".3db" name and writes the edited blob as one "blob3d  " chunk
// (through a file beside it, renamed over the old one when complete).
// "Unable to open the file !" when it cannot be made.  No undo step.  1.
int blobFileSave();
// Asks a ".3db" file and loads its blob in place of the edited one, as a
// "Load" undo step, the selection emptied.  "Unable to open the file !",
// "Not a Zevora blob File !" (any other chunk) and "The blob file is
// damaged !" (a chunk that does not read) leave the blob as it was and
// record nothing.  Neither redraws nor rebuilds the preview.  1.
int blobFileLoad();

// ---- shared by the tools and panels ----------------------------------------------------------------

// In the object view: the preview freed and made again from the blob.
void blobPreviewRefresh();
// The component of a selection record, NULL when its index is no component.
blobCompDef *blobComponentAt(int index);
// The number of selection records and whether index is selected.
int blobSelectionCount();
int blobIsSelected(int index);
// The selection becomes the component alone / the component is added.
void blobSelectOnly(int index);
void blobSelectAdd(int index);
// The index of the one selected component; -1 unless exactly one is.
int blobSingleSelected();
// The kind (BLOB_...) of the one selected component; -1 unless exactly one.
int blobComponentKind();
// Records an undo step of the blob returning to tool 768; 0 when none was
// recorded.
int blobUndo(const char *message);
