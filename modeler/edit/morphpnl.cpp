// The polygon-on-face and morph toolboxes, the "Morph" panel and the
// percentage panels.
#include "morphpnl.h"

#include <stdio.h>
#include <string.h>

#include "contain.h"
#include "facepoly.h"
#include "moddoc.h"
#include "modobj.h"
#include "morph.h"
#include "morphtool.h"
#include "panelkit.h"
#include "planetbx.h"
#include "tbxtable.h"
#include "toolid.h"
#include "zvmem.h"
#include "view.h"

// Supplies the rows and icons of the face polygon and morph toolboxes and runs the panels in which
// morph targets are named and weighted. The percentage panels form one list, built on demand, that
// remembers the object and targets it was made for. It is compared with the document before it is
// reused or a weight is changed, and is freed and rebuilt when they differ. A changed percentage
// goes into its target's weight, then back out to all fields, and then to the views. CMD lets a
// command without parameters stand where a row needs a callback that takes a widget.
#define CMD(fn) [](graphObjDef *) { return fn(); }

// ---- the toolboxes ----------------------------------------------------------------------------------

enum { FACE_POLY_ENTRIES = 8, MORPH_ENTRIES = 11, MORPH_FACE_ENTRIES = 3, MORPH_VERTEX_ENTRIES = 9,
       // These counts size the icon tables and go to toolboxHandOver, so a new row means raising
       // its count and adding its icon.
       MORPH_PLAY_ENTRIES = 2 };

// ORDER FACEPOLYTBX
static toolboxEntryDef facePolyToolbox[] = {
    {NULL, NULL, CMD(facePolyAddEdge), "Add a new edge", "facePolyAddEdge"},
    {NULL, NULL, CMD(facePolyRmEdge), "Remove an added edge", "facePolyRmEdge"},
    {NULL, NULL, CMD(facePolyMoveVtx), "Move an added vertex", "facePolyMoveVtx"},
    {NULL, NULL, CMD(facePolyRmVtx), "Remove an added vertex", "facePolyRmVtx"},
    {NULL, NULL, CMD(facePolyRegular), "Add a regular polygon", "facePolyRegular"},
    {NULL, NULL, CMD(facePolyRectangle), "Add a rectangle", "facePolyRectangle"},
    {NULL, NULL, CMD(facePolyOk), "Proceed", "facePolyOk"},
    {NULL, NULL, CMD(facePolyCancel), "Cancel", "facePolyCancel"},
};
// Stops the build when rows and count differ. The icon table has no such check: with too few names
// its last places would be NULL.
static_assert(sizeof facePolyToolbox / sizeof *facePolyToolbox == FACE_POLY_ENTRIES, "eight entries");
// Icons belong to rows by position, so moving a row means moving its icon: the second, topcut.tga,
// goes with facePolyRmEdge.
static const char *const facePolyIcons[FACE_POLY_ENTRIES] = {
    "addpoly.tga", "topcut.tga", "viewmove.tga", "topdelete.tga", "pyramid.tga", "rectangle.tga", "play.tga",
    "viewquit.tga"};

// ORDER MORPHTBX
static toolboxEntryDef morphToolbox[] = {
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, CMD(morphEdit), "Edit the selected Morphing target", "morphEdit"},
    {NULL, NULL, CMD(morphAdd), "Add a new Morphing target", "morphAdd"},
    {NULL, NULL, CMD(morphDup), "Duplicate the selected Morphing target", "morphDup"},
    {NULL, NULL, CMD(morphRm), "Remove the selected Morphing target", "morphRm"},
    {NULL, NULL, CMD(morphResetToolboxHighlight), NULL, NULL},
    {"Nme", NULL, CMD(morphName), "Set the name of the selected Morphing target", "morphName"},
    {"Icn", NULL, noAction, "Set the icon of the selected Morphing target", "morphIcon"},
    {NULL, NULL, CMD(morphPlay), "Test the Morphing targets", "morphPlay"},
    {NULL, NULL, CMD(morphResetToolboxHighlight), NULL, NULL},
    {NULL, NULL, CMD(morphOk), "Return to the modeling tools", "morphOk"},
};
static_assert(sizeof morphToolbox / sizeof *morphToolbox == MORPH_ENTRIES, "eleven entries");
// NULL stands at the places of rows without an icon: 0, 5 and 9, and the rows \"Nme\" and \"Icn\"
// at 6 and 7, which carry a text instead.
static const char *const morphIcons[MORPH_ENTRIES] = {
    NULL, "editpos.tga", "newface.tga", "topcopy.tga", "topdelete.tga", NULL, NULL, NULL, "play.tga", NULL,
    "viewquit.tga"};

// ORDER MORPHFACETBX
static toolboxEntryDef morphFaceToolbox[] = {
    {NULL, NULL, CMD(morphFaceSelect), "Select faces One by one", "faceSelect"},
    {NULL, NULL, CMD(faceRectSel), "Select faces by rectangles", "faceRectSel"},
    {NULL, NULL, CMD(morphFaceOk), "Morphing target Faces selected", "morphFaceOk"},
};
static_assert(sizeof morphFaceToolbox / sizeof *morphFaceToolbox == MORPH_FACE_ENTRIES, "three entries");
static const char *const morphFaceIcons[MORPH_FACE_ENTRIES] = {"selface.tga", "facessel.tga", "play.tga"};

// ORDER MORPHVTXTBX
static toolboxEntryDef morphVertexToolbox[] = {
    {NULL, NULL, CMD(morphVtxSelect), "Select vertices One by one", "vtxSelect"},
    {NULL, NULL, CMD(vtxRectSel), "Select vertices by rectangles", "vtxRectSel"},
    {NULL, NULL, CMD(morphVtxMove), "Move selected vertices", "vtxMove"},
    {NULL, NULL, CMD(morphVtxGrab), "Grab selected vertices", "vtxGrab"},
    {NULL, NULL, CMD(morphVtxParallel), "Move selected vertices parallel to a plane", "vtxParallel"},
    {NULL, NULL, CMD(morphVtxOrtho), "Move selected vertices perpendicularly to a plane", "vtxOrtho"},
    {NULL, NULL, CMD(morphVtxScale), "Scale selected vertices", "vtxScale"},
    {NULL, NULL, CMD(morphVtxRotate), "Rotate selected vertices", "vtxRotate"},
    {NULL, NULL, CMD(morphEditOk), "Morphing target Edited", "morphEditOk"},
};
static_assert(sizeof morphVertexToolbox / sizeof *morphVertexToolbox == MORPH_VERTEX_ENTRIES, "nine entries");
static const char *const morphVertexIcons[MORPH_VERTEX_ENTRIES] = {
    "vertices.tga", "facessel.tga", "viewmove.tga", "editpos.tga", "selplane.tga", "normal.tga", "vtxscale.tga",
    "vtxrotate.tga", "play.tga"};

// ORDER MORPHPLAYTBX
static toolboxEntryDef morphPlayToolbox[] = {
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, CMD(morphPlayOk), "Return to morphing target Edition", "morphPlayOk"},
};
static_assert(sizeof morphPlayToolbox / sizeof *morphPlayToolbox == MORPH_PLAY_ENTRIES, "two entries");
static const char *const morphPlayIcons[MORPH_PLAY_ENTRIES] = {NULL, "viewquit.tga"};

void initFacePolyToolbox()
{
  toolboxHandOver(TBX_POLY_ON_FACE, facePolyToolbox, facePolyIcons, FACE_POLY_ENTRIES);
}

void initMorphToolboxes()
{
  // The rows, icons and count of a call must belong together, as the count is the only length
  // passed along.
  toolboxHandOver(TBX_MORPH, morphToolbox, morphIcons, MORPH_ENTRIES);
  toolboxHandOver(TBX_MORPH_FACE, morphFaceToolbox, morphFaceIcons, MORPH_FACE_ENTRIES);
  toolboxHandOver(TBX_MORPH_VERTEX, morphVertexToolbox, morphVertexIcons, MORPH_VERTEX_ENTRIES);
  toolboxHandOver(TBX_MORPH_PLAY, morphPlayToolbox, morphPlayIcons, MORPH_PLAY_ENTRIES);
}

// ---- the test tool ------------------------------------------------------------------------------

static int leavePlay()
{
  // Handed to switchToolWithCancel by morphPlay. It only removes the panels and, unlike
  // morphPlayOk, neither sets a tool nor rebuilds the toolboxes.
  freeMorphPercentPanels();
  return 1;
}

int morphPlay()
{
  switchToolWithCancel(TOOL_MORPH_PLAY, leavePlay);
  modDoc.toolId = TOOL_MORPH_PLAY;
  return viewRebuildToolboxes();
}

int morphPlayOk()
{
  // The panels go first, so the rebuild with the new tool does not meet panels of the test tool.
  freeMorphPercentPanels();
  modDoc.toolId = TOOL_MORPH_LIST;
  return viewRebuildToolboxes();
}

int morphResetToolboxHighlight() { return viewResetToolboxSelection(); }

// ---- the "Morph" panel ------------------------------------------------------------------------------

static paramPanelDef morphPanel;

int onMorphTargetName(graphObjDef *w)
{
  morphTargetDef *t = modDoc.morphTarget;
  if (!t || !w)
    return 1;
  // The copy is made before the old name is freed, so when memory runs out the target keeps its
  // old name.
  char *name = memStrdup(w->input.text);
  if (name) {
    memFree(t->name);
    t->name = name;
  }
  return 1;
}

graphObjDef *buildMorphPanel()
{
  // The panel is built once, and later calls return the same frame. Only freeMorphPanels makes it
  // start afresh.
  if (!morphPanel.built) {
    if (!paramPanelMakeFor(&morphPanel, PP_MORPH))
      return NULL;
    for (int n = 0; n < 3; n++)
      if (graphObjDef *f = paramField(&morphPanel.box, n)) {
        f->width = 80;
        f->height = 20;
      }
    // Field 1 is the name input; its changes go to the current target through onMorphTargetName.
    if (graphObjDef *name = paramField(&morphPanel.box, 1))
      name->input.changeFn = onMorphTargetName;
  }
  return &morphPanel.box;
}

// ---- the percentage panels ------------------------------------------------------------------------

struct percentPanelDef {
  paramPanelDef panel;        // first: the frame is the record's address
  // Counted from 0, and used to look up the object's present target for the comparison with made.
  int target;                 // place of the target in the object's array
  morphTargetDef *made;       // the target it was made for (compared only)
  char title[64];
};

static listDef *percentPanels;   // percentPanelDef, in target order
static modObjDef *percentObject; // the object they were made for (compared only)

// 1 when the panels were made for the morph object's present targets.
static int panelsMatch()
{
  modObjDef *obj = modDoc.morphObject;
  // A missing object never matches, even when percentObject is NULL as well.
  if (obj != percentObject || !obj || listCount(percentPanels) != obj->morphCount)
    return 0;
  for (listDef *n = percentPanels; n; n = n->next) {
    const percentPanelDef *p = (const percentPanelDef *)n->item;
    // The count alone would miss a swap: after B is removed from A, B, C and D is added there are
    // still three, but place 1 now holds C. Only the addresses are compared, so made is not
    // followed here even if its target is gone.
    if (p->target >= obj->morphCount || !obj->morphs || obj->morphs[p->target] != p->made)
      return 0;
  }
  return 1;
}

// The target of a panel while it still has one, else NULL.
static morphTargetDef *targetOf(const percentPanelDef *p)
{
  // made may be followed only after a match, since otherwise its target may no longer exist.
  return panelsMatch() ? p->made : NULL;
}

void freeMorphPercentPanels()
{
  // The area is asked for only when there are panels to take out of it.
  graphObjDef *area = percentPanels ? viewParamArea() : NULL;
  for (listDef *n = percentPanels; n; n = n->next) {
    percentPanelDef *p = (percentPanelDef *)n->item;
    // A freed panel must not stay in the area's list.
    int at = 0;
    // Walks the area's children to find the panel's place, counted from 0, because removal goes by
    // place. c ends as NULL when the panel is not in the area, and nothing is removed then.
    listDef *c = area ? area->scrollPanel.children : NULL;
    for (; c && c->item != &p->panel.box; c = c->next)
      at++;
    if (c)
      scrollPanelRemoveNth(area, at);
    // The panel lies inside the record, so its contents are freed before the record.
    paramPanelFree(&p->panel);
    memFree(p);
  }
  listFree(&percentPanels);
  percentObject = NULL;
}

listDef *buildMorphPercentPanels()
{
  // Freeing sets the list to NULL, so stale panels lead on to a rebuild below, while matching ones
  // are returned as they are.
  if (percentPanels && !panelsMatch())
    freeMorphPercentPanels();
  modObjDef *obj = modDoc.morphObject;
  if (percentPanels || !obj)
    return percentPanels;
  percentObject = obj;
  for (int i = 0; i < obj->morphCount && obj->morphs; i++) {
    percentPanelDef *p = (percentPanelDef *)memCalloc(1, sizeof(percentPanelDef));
    if (!p)
      break;
    p->target = i;
    p->made = obj->morphs[i];
    // Longer names are cut to 63 characters, and a target without a name gets an empty title.
    snprintf(p->title, sizeof p->title, "%s", p->made && p->made->name ? p->made->name : "");
    // On failure the record is not in the list yet, so it must be freed here.
    if (!paramPanelMake(&p->panel, p->title, 1, 2, "L:Percentage :|I")) {
      memFree(p);
      break;
    }
    if (graphObjDef *f = paramField(&p->panel.box, 0)) {
      f->width = 80;
      f->height = 20;
      f->intSpin.bounds = 0;
      f->intSpin.value = 0;
      f->intSpin.callback = onMorphPercent;
    }
    // Appending keeps the list in target order.
    listAppend(&percentPanels, p);
  }
  // A short list (memory ran out) would fail every later match: none at all.
  if (listCount(percentPanels) != obj->morphCount)
    freeMorphPercentPanels();
  return percentPanels;
}

int applyMorphPercentages()
{
  // 0 tells attachMorphPercentPanels that there is no mix to show, so it skips the refresh.
  if (!percentPanels || !panelsMatch())
    return 0;
  for (listDef *n = percentPanels; n; n = n->next) {
    percentPanelDef *p = (percentPanelDef *)n->item;
    if (graphObjDef *f = paramField(&p->panel.box, 0)) {
      // Values go from the targets to the fields, not back. A caller with a new percentage must
      // store it in the target first or it is overwritten here.
      f->intSpin.value = p->made ? p->made->weight : 0;
      f->intSpin.reformat = 1;
    }
  }
  morphShowMix();
  return modDoc.morphObject ? modDoc.morphObject->morphCount : 0;
}

void attachMorphPercentPanels()
{
  // Frames are added without a look at whether the area holds them already, so it must not contain
  // them when this is called.
  graphObjDef *area = viewParamArea();
  for (listDef *n = buildMorphPercentPanels(); n && area; n = n->next)
    scrollPanelAddObj(area, &((percentPanelDef *)n->item)->panel.box);
  // The views were drawn before the area: they show the mix again.
  if (applyMorphPercentages())
    viewRefreshViews();
}

int onMorphPercent(graphObjDef *w)
{
  for (listDef *n = percentPanels; n && w; n = n->next) {
    percentPanelDef *p = (percentPanelDef *)n->item;
    // The callback gets only the field, so its panel is found by comparing addresses.
    if (paramField(&p->panel.box, 0) != w)
      continue;
    // NULL when the object or its targets have changed since the panels were made; the percentage
    // is then dropped instead of being written to a target that may be gone.
    morphTargetDef *t = targetOf(p);
    if (!t)
      return 1;
    // Must come before applyMorphPercentages, which refills this very field from the weight and
    // would otherwise put the old number back.
    t->weight = w->intSpin.value;
    applyMorphPercentages();
    // Only the views change.  The area is left alone: painted from inside
    // its own event, while its containers shift the panel, it would come
    // out blank.
    viewRefreshViews();
    return 1;
  }
  return 1;
}

void freeMorphPanels()
{
  // Percentage panels are taken out of the area before they are freed, so the parameter area must
  // still exist at this point if there are any.
  freeMorphPercentPanels();
  // Forgotten too: a second start in one process builds it again.
  paramPanelFree(&morphPanel);
  morphPanel.built = 0;
}

// ---- installation -------------------------------------------------------------------------------

void morphPanelsInstall()
{
  // Only function pointers are stored here; the panel itself is made when buildMorphPanel is first
  // called.
  paramPanelSlots.build[PP_MORPH] = buildMorphPanel;
  paramPanelSlots.freeOwner[PO_MORPH] = freeMorphPanels;
}
