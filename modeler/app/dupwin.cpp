// The "Duplicate Objects" window and the guide toolboxes.
#include "dupwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "contain.h"
#include "dupmodes.h"
#include "iconart.h"
#include "mainwin.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "objgen.h"
#include "obj3d.h"
#include "planetbx.h"
#include "preview.h"
#include "raster.h"
#include "reqlimit.h"
#include "stddlg.h"
#include "toolbox.h"
#include "undo.h"
#include "wingraph.h"

// Places copies of the selected objects in a chosen arrangement, with a live preview, from a modal
// window. readWindow turns the current page's fields into one request, and place hands it to
// dupPlaceCopies both for the preview and for Ok; only the copy and move functions and the
// position limit differ. Each field change rebuilds the preview from unit boxes, while Ok checks
// the numbers, copies the real objects and puts them in the document as one undo step. All window
// state lives in the one static record, which duplicateObjectsWindow clears before building and
// again after the loop. The end of the code hands over two small guide toolboxes.
dupWindowDef dupWindow;

// Short name for the same record, not a second one.
static dupWindowDef &D = dupWindow;

// The rows of each page, in page order (DUP_CUBE ...): letter, from, to.
// ORDER DUPPAGES
static const struct {
  // The table drives building, reading and checking alike. Only the first rows entries of each
  // array count; on the "Line" page the other two letters are NULL and must not be printed.
  const char *title;
  int rows;
  const char *letter[3];
  float from[3], to[3];
} dupPages[] = {
    {"Cube", 3, {"x:", "y:", "z:"}, {-10, -10, -10}, {10, 10, 10}},
    {"Sphere", 3, {"a:", "b:", "r:"}, {0, -90, 10}, {360, 90, 10}},
    {"Cylinder", 3, {"a:", "r:", "h:"}, {0, 0, -10}, {360, 10, 10}},
    {"Rectangle", 2, {"x:", "y:"}, {-10, -10}, {10, 10}},
    {"Circle", 2, {"a:", "r:"}, {0, 0}, {360, 10}},
    {"Line", 1, {"x:"}, {-10}, {10}},
};
static_assert(sizeof dupPages / sizeof *dupPages == DUP_KIND_COUNT, "one page per arrangement");

// ---- reading the fields -------------------------------------------------------------------------

// A value field's number; 0 for one past the float range, which Ok refuses
// (valuesTyped), so that the preview never places at one.
static float valueOf(const graphObjDef *w)
{
  float v = 0.0f;
  return reqTypedFloat(NULL, NULL, w->input.text, &v) ? v : 0.0f;
}

// The arrangement of the page shown and its rows (rows the page lacks: 0).
struct dupRequestDef {
  // An index into dupPages and D.page; readWindow keeps it within range.
  int kind;
  // These hold the rows in order, not always coordinates: on "Cylinder" x is the angle, y the
  // radius and z the height.
  vec3dDef start, end;
  int n[3];
  float jitter;
};

static dupRequestDef readWindow()
{
  dupRequestDef r = {};
  r.kind = D.pages.pages.current;
  // A page number outside the table falls back to the cube, since the number indexes the arrays
  // below.
  if (r.kind < 0 || r.kind >= DUP_KIND_COUNT)
    r.kind = DUP_CUBE;
  float from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
  // Rows the page lacks stay 0: "Line" with -10 to 10 gives start {-10, 0, 0} and end {10, 0, 0}.
  for (int i = 0; i < dupPages[r.kind].rows; i++) {
    const dupPageWidgetsDef *p = &D.page[r.kind];
    r.n[i] = dupCountOf(p->count[i].input.text);
    from[i] = valueOf(&p->from[i]);
    to[i] = valueOf(&p->to[i]);
  }
  r.start = {from[0], from[1], from[2]};
  r.end = {to[0], to[1], to[2]};
  r.jitter = valueOf(&D.random);
  return r;
}

// The result is a new list that the caller owns. The preview limits the positions with
// DUP_PREVIEW_MAX; Ok passes 0 and relies on countsAllowed having checked the numbers first.
static listDef *place(const dupRequestDef &r, listDef *sources, int *count, dupCopyFn copy, dupMoveFn move,
                      int maxPositions)
{
  return dupPlaceCopies(sources, r.kind, &r.start, &r.end, r.n[0], r.n[1], r.n[2], count, r.jitter, copy, move,
                        maxPositions);
}

static void translation(mat3dDef *m, const vec3dDef *by)
{
  mat3dIdentity(m);
  // The offset goes into the fourth element of each of the first three rows.
  m->m[3] = by->x;
  m->m[7] = by->y;
  m->m[11] = by->z;
}

// ---- the preview --------------------------------------------------------------------------------

static void freeMeshItem(void *mesh) { obj3dFree((obj3dDef *)mesh); }

// The preview copies bare meshes, so its items are freed with obj3dFree and not as document
// objects.
static void *copyMesh(const void *mesh) { return obj3dCopy((const obj3dDef *)mesh); }

static void moveMesh(void *mesh, const vec3dDef *by)
{
  mat3dDef m;
  translation(&m, by);
  obj3dTransform((obj3dDef *)mesh, &m);
}

// What the preview camera looks at.
static vec3dDef previewTarget(const dupRequestDef &r)
{
  // The midpoint is a place in space only where the row is a coordinate. A cube page from 0 to 10
  // in x looks at x 5; on "Cylinder" only the height row counts, and "Sphere" and "Circle" look at
  // the origin.
  vec3dDef mid = {(r.start.x + r.end.x) / 2, (r.start.y + r.end.y) / 2, (r.start.z + r.end.z) / 2};
  switch (r.kind) {
    case DUP_CUBE: return mid;
    case DUP_CYLINDER: return {0, 0, mid.z};
    case DUP_RECTANGLE: return {mid.x, mid.y, 0};
    case DUP_LINE: return {mid.x, 0, 0};
    default: return {0, 0, 0};
  }
}

static void setCountText(const char *fmt, int n)
{
  // The text is written straight into the record, so the scroll is put back to show the number
  // from its start.
  snprintf(D.count.input.text, sizeof D.count.input.text, fmt, n);
  D.count.input.cursor = -1;
  D.count.input.scroll = 0;
}

void dupPreviewUpdate()
{
  previewDef *p = D.previewRec;
  if (!p)
    return;
  dupRequestDef r = readWindow();
  // The last preview's boxes go first, as the pointer to their list is overwritten below.
  listFreeWith(&p->objects, freeMeshItem);
  vec3dDef unit = {1, 1, 1};
  obj3dDef *box = obj3dNewBox(&unit, 1, 1, 1);
  listDef *sources = NULL;
  int count = 0;
  // If the box or its list node cannot be made, the preview stays empty and the count shows 0.
  if (box && listAdd(&sources, box))
    p->objects = place(r, sources, &count, copyMesh, moveMesh, DUP_PREVIEW_MAX);
  listFree(&sources);
  // copyMesh gave every placed item its own mesh, so the source box can go; listFree above
  // released only the list.
  obj3dFree(box);
  // A count at the limit may be exact or cut off. Asking again with a limit one higher tells them
  // apart: were the limit 100, then 100 positions show "100" and 101 show "over 100".
  if (count == DUP_PREVIEW_MAX &&
      dupPositionCount(r.kind, &r.start, &r.end, r.n[0], r.n[1], r.n[2], DUP_PREVIEW_MAX + 1) > DUP_PREVIEW_MAX)
    setCountText("over %d", DUP_PREVIEW_MAX);
  else
    setCountText("%d", count);

  vec3dDef eye = {p->eye.x, p->eye.y, p->eye.z}, target = previewTarget(r), dir;
  // The camera stays where it is and only turns towards the target.
  vec3dSub(&dir, &target, &eye);
  vec3dNormalize(&dir);
  // An eye on the target keeps the direction it had.
  if (dir.x == 0 && dir.y == 0 && dir.z == 0)
    dir = {p->direction.x, p->direction.y, p->direction.z};
  previewSetCamera(&D.preview, &eye, &dir);
  // With the window closed the records are still brought up to date, just not drawn.
  if (D.dlg.isOpen)
    for (graphObjDef *w : {&D.preview, &D.count})
      graphObjDraw(w);
}

static int onFieldChange(graphObjDef *)
{
  dupPreviewUpdate();
  return 1;
}

// ---- Ok and Cancel ------------------------------------------------------------------------------

static void *copyObject(const void *obj) { return modObjDupNamed(&modDoc, (const modObjDef *)obj); }

static void moveObject(void *obj, const vec3dDef *by)
{
  // Moves the copy in its place by the offset, leaving the source object alone.
  mat3dDef m;
  translation(&m, by);
  modObjTransform((modObjDef *)obj, &m);
}

// The page's counts within what one request may make: each row is named
// where the product of the rows so far (an upper bound of the positions)
// passes the limit.  0 after the warning.
static int countsAllowed(const dupRequestDef &r, listDef *sources)
{
  // 64 bits, because the product of three typed counts can pass the int range.
  int64_t objects = 0, faces = 0, positions = 1;
  for (listDef *l = sources; l; l = l->next) {
    objects++;
    faces += ((modObjDef *)l->item)->mesh.nbFaces;
  }
  for (int i = 0; i < dupPages[r.kind].rows; i++) {
    char field[32];
    snprintf(field, sizeof field, "Times %s", dupPages[r.kind].letter[i]);
    // Counts of 10, 10 and 5 are checked as 10, 100 and 500 positions, so the warning names the
    // first row that goes too far. A count below 1 multiplies by 1 and so cannot hide the later
    // rows.
    positions = reqMul(positions, r.n[i] > 1 ? r.n[i] : 1);
    if (!dupCopiesAllowed(field, r.n[i], positions, objects, faces))
      return 0;
  }
  return 1;
}

// The page's ranges and the jitter as numbers: the first past the float range
// is named ("From x", "To x", "Random").  0 after the warning.
static int valuesTyped(int kind)
{
  // Reads the text again and not the request, where valueOf has already turned a refused number
  // into 0. The value itself is dropped.
  const dupPageWidgetsDef *p = &D.page[kind];
  float v;
  for (int i = 0; i < dupPages[kind].rows; i++) {
    char from[32], to[32];
    snprintf(from, sizeof from, "From %s", dupPages[kind].letter[i]);
    snprintf(to, sizeof to, "To %s", dupPages[kind].letter[i]);
    if (!reqTypedFloatOrWarn("Duplicate", from, p->from[i].input.text, &v) ||
        !reqTypedFloatOrWarn("Duplicate", to, p->to[i].input.text, &v))
      return 0;
  }
  return reqTypedFloatOrWarn("Duplicate", "Random :", D.random.input.text, &v);
}

int dupWindowOk()
{
  dupRequestDef r = readWindow();
  // Returning 1 keeps the window open with the typed text, so the user can correct it.
  if (!valuesTyped(r.kind))
    return 1;
  // Holds each selected object once and does not own it: listFree releases the nodes alone.
  listDef *sources = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    modObjDef *o = ((selectionDef *)l->item)->object;
    // Element selections name their object once per element.
    if (o && !listContains(&sources, o))
      listAppend(&sources, o);
  }
  if (!countsAllowed(r, sources)) {
    listFree(&sources);
    return 1;
  }
  int count = 0;
  // Encloses the copying, in which copyObject names each new object. The two calls are a pair, so
  // no return may come between them.
  modDocNamesBegin(&modDoc);
  listDef *copies = place(r, sources, &count, copyObject, moveObject, 0);
  modDocNamesEnd();
  // count is the number of positions, not of copies: 6 positions of 2 objects should give 12
  // items.
  int wanted = count * listCount(sources);
  listFree(&sources);
  // A copy memory could not hold: none of them goes in.
  if (listCount(copies) != wanted) {
    // The document has not been touched yet, so freeing the copies undoes everything.
    listFreeWith(&copies, modObjFreeItem);
    return reqWarnMemory("Duplicate");
  }
  // Counted before the lists are joined, so the undo step can tell the old objects from the new
  // ones in front of them.
  int objectsBefore = listCount(modDoc.objects);
  // The old objects are appended to the copies, which makes the copies' head the new head of the
  // document's list.
  listConcat(&copies, modDoc.objects);
  modDoc.objects = copies;
  // One step takes every copy back, in the tool the window was opened from.
  undoRecordAddedFront(objectsBefore, "Duplicate", undoUserTool());
  // Left in the record for duplicateObjectsWindow, which reads it after the modal loop.
  D.accepted = 1;
  dialogClose(D.dlg.windowKey);
  return 0;
}

int dupWindowCancel()
{
  D.accepted = 0;
  dialogClose(D.dlg.windowKey);
  return 0;
}

// ---- building -----------------------------------------------------------------------------------

static void field(graphObjDef *w, int left, int top, int width, const char *text)
{
  // Used for every field the user can type in; the change function is what keeps the preview live.
  stdDialogWidget(w, GO_INPUT, left, top, width, 20);
  w->input.editable = 1;
  snprintf(w->input.text, sizeof w->input.text, "%s", text);
  w->input.changeFn = onFieldChange;
}

static void numberField(graphObjDef *w, int left, int top, float v)
{
  char text[32];
  snprintf(text, sizeof text, "%g", v);
  field(w, left, top, 80, text);
}

static void buildPage(int kind)
{
  dupPageWidgetsDef *p = &D.page[kind];
  stdDialogWidget(&p->timesFrame, GO_FRAME, 5, 5, 90, 125);
  p->timesFrame.frame.title = "Times";
  stdDialogWidget(&p->rangeFrame, GO_FRAME, 105, 5, 240, 125);
  p->rangeFrame.frame.title = "From, To";
  multiPageAddObj(&D.pages, kind, &p->timesFrame);
  multiPageAddObj(&D.pages, kind, &p->rangeFrame);
  for (int i = 0; i < dupPages[kind].rows; i++) {
    // Tops of 30, 62 and 94; the third field ends at 114, inside the frames, which end at 130. The
    // letters sit 3 lower to line up with the text.
    int top = 30 + 32 * i;
    stdDialogLabel(&p->timesLetter[i], dupPages[kind].letter[i], 15, top + 3);
    // Counts start empty, and what an empty count means is left to dupCountOf.
    field(&p->count[i], 37, top, 45, "");
    stdDialogLabel(&p->rangeLetter[i], dupPages[kind].letter[i], 115, top + 3);
    numberField(&p->from[i], 137, top, dupPages[kind].from[i]);
    numberField(&p->to[i], 227, top, dupPages[kind].to[i]);
    for (graphObjDef *w : {&p->timesLetter[i], &p->count[i], &p->rangeLetter[i], &p->from[i], &p->to[i]})
      multiPageAddObj(&D.pages, kind, w);
  }
}

static void buildDupWindow()
{
  stdDialogWidget(&D.pages, GO_PAGES, 5, 5, 355, 190);
  for (int k = 0; k < DUP_KIND_COUNT; k++) {
    multiPageAddPage(&D.pages, dupPages[k].title, NULL);
    buildPage(k);
  }
  D.pages.pages.current = DUP_CUBE;
  stdDialogLabel(&D.randomLabel, "Random :", 10, 213);
  field(&D.random, 75, 210, 60, "0");
  stdDialogLabel(&D.countLabel, "Num. Objects :", 160, 213);
  // Made without the editable flag and without a change function: it only displays the number that
  // setCountText writes.
  stdDialogWidget(&D.count, GO_INPUT, 265, 210, 95, 20);
  D.count.input.cursor = -1;
  stdDialogLabel(&D.previewLabel, "Preview :", 375, 8);
  // Takes the preview record made earlier, so D.previewRec has to be set before this function
  // runs.
  previewWidget(&D.preview, D.previewRec, 375, 25, 200, 200);
  stdDialogButton(&D.ok, "Ok", [](graphObjDef *) { return dupWindowOk(); }, 10, 275, 70, 20);
  stdDialogButton(&D.cancel, "Cancel", [](graphObjDef *) { return dupWindowCancel(); }, 90, 275, 70, 20);
  D.dlg.modal = 1;
  for (graphObjDef *w : {&D.pages, &D.randomLabel, &D.random, &D.countLabel, &D.count, &D.previewLabel,
                         &D.preview, &D.ok, &D.cancel})
    dialogAddObj(&D.dlg, w);
}

// The preview of the proxies, its camera from the document's.
static previewDef *dupPreviewNew()
{
  previewDef *p = previewNew(200, 200);
  if (!p)
    return NULL;
  p->backgroundRaster = rasterNew(200, 200, 0);
  // Without its background the preview is given up as a whole, and the window then does not open.
  if (!p->backgroundRaster) {
    previewFree(p);
    return NULL;
  }
  previewSetCameraOf(p, &modDoc.viewCamera.position, &modDoc.viewCamera.direction);
  return p;
}

void duplicateObjectsWindow()
{
  // The memset below would wipe the records of a window still open.
  if (D.dlg.isOpen)
    return;
  memset(&D, 0, sizeof D);
  D.previewRec = dupPreviewNew();
  if (D.previewRec) {
    buildDupWindow();
    if (dialogOpen(&D.dlg, 4, 4, "Duplicate Objects", 585, 310))
      stdDialogModalLoop(&D.dlg);
  }
  // Saved first, because dupWindowReset clears the record it is in. The refresh then runs with the
  // window gone.
  int accepted = D.accepted;
  dupWindowReset();
  if (accepted)
    refreshAll();
}

void dupWindowReset()
{
  // Also serves when the window is still open or was never built; each step copes with a cleared
  // record.
  if (D.dlg.isOpen)
    dialogClose(D.dlg.windowKey);
  dialogFreeObjs(&D.dlg);
  // The page count comes from the record, so the lists are emptied before the final memset.
  for (int k = 0; k < D.pages.pages.count; k++)
    multiPageClear(&D.pages, k);
  // The boxes are released here, with the function that matches copyMesh, before the preview that
  // holds their list.
  if (D.previewRec)
    listFreeWith(&D.previewRec->objects, freeMeshItem);
  previewFree(D.previewRec);
  memset(&D, 0, sizeof D);
}

// ---- the guide toolboxes -----------------------------------------------------------------------

enum { GUIDE_ENTRIES = 4 };

// Wraps a call in a lambda without captures, which converts to the plain function pointer a static
// table needs.
#define CMD(call) [](graphObjDef *) { return call; }

// Entry 0 is the gizmo tool itself, already current; entry 1 a blank
// button that highlights it again.  ORDER GUIDETBX
static toolboxEntryDef ellipseToolbox[] = {
    {NULL, NULL, CMD(1), "Move, scale, Rotate the Ellipse", NULL},
    {"", NULL, CMD(resetToolboxSelection()), "", NULL},
    {NULL, NULL, CMD(dupEllipseOk()), "Proceed", NULL},
    {NULL, NULL, CMD(dupEllipseCancel()), "Cancel", NULL},
};
static toolboxEntryDef rectToolbox[] = {
    {NULL, NULL, CMD(1), "Move, scale, Rotate the Rectangle", NULL},
    {"", NULL, CMD(resetToolboxSelection()), "", NULL},
    {NULL, NULL, CMD(dupRectOk()), "Proceed", NULL},
    {NULL, NULL, CMD(dupRectCancel()), "Cancel", NULL},
};
// Icons are paired with entries by position, so both tables and both icon lists must keep the same
// length.
static_assert(sizeof ellipseToolbox / sizeof *ellipseToolbox == GUIDE_ENTRIES, "four entries");
static_assert(sizeof rectToolbox / sizeof *rectToolbox == GUIDE_ENTRIES, "four entries");
static const char *const ellipseIcons[GUIDE_ENTRIES] = {"ellipse.tga", NULL, "play.tga", "viewquit.tga"};
static const char *const rectIcons[GUIDE_ENTRIES] = {"rectangle.tga", NULL, "play.tga", "viewquit.tga"};

void initDuplicateToolboxes()
{
  // The tables and icon lists are static, so they remain valid after this function returns.
  toolboxHandOver(TBX_GHOST_ELLIPSE, ellipseToolbox, ellipseIcons, GUIDE_ENTRIES);
  toolboxHandOver(TBX_GHOST_RECT, rectToolbox, rectIcons, GUIDE_ENTRIES);
}

// The hooked function runs the modal loop itself, so whoever calls the hook gets control back once
// the window has closed.
void dupShellInstall() { dupHooks.duplicateObjectsWindow = duplicateObjectsWindow; }
