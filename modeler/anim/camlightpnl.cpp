// The camera and light toolboxes and parameter panels.
#include "camlightpnl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "actlog.h"
#include "camlight.h"
#include "colordlg.h"
#include "contain.h"
#include "iconart.h"
#include "list.h"
#include "moddoc.h"
#include "modobj.h"
#include "note.h"
#include "panelkit.h"
#include "raster.h"
#include "scenelight.h"
#include "tables.h"
#include "tbxtable.h"
#include "view.h"
#include "zvmem.h"

// ---- toolboxes ----

enum { CAMLIGHT_TOOLBOX_ENTRIES = 5 };

// Icons come from the built-in pictures at initialisation.  ORDER CAMTBX
static toolboxEntryDef cameraToolbox[] = {
    {NULL, NULL, cameraSelect, "Select a camera", "cameraSelect"},
    {NULL, NULL, cameraMove, "Move the selected camera", "cameraMove"},
    {NULL, NULL, cameraAdd, "Add a camera", "cameraAdd"},
    {NULL, NULL, cameraDel, "Delete the selected camera", "cameraDel"},
    {NULL, NULL, cameraPoint, "Point the camera toward the world center", "cameraPoint"},
};
// Paired with cameraToolbox by index, so an entry moved there has to move here too.
static const char *const cameraIconFiles[] = {"camselect.tga", "cammove.tga", "camadd.tga", "camdel.tga",
                                              "campoint.tga"};
// ORDER LIGHTTBX
static toolboxEntryDef lightToolbox[] = {
    {NULL, NULL, lightSelect, "Select a light", "lightSelect"},
    {NULL, NULL, lightMove, "Move a light", "lightMove"},
    {NULL, NULL, lightAdd, "Add Lights", "lightAdd"},
    {NULL, NULL, lightSpot, "Add Spot Lights", "lightSpot"},
    {NULL, NULL, lightDel, "Remove Lights", "lightDel"},
};
static const char *const lightIconFiles[] = {"lightselect.tga", "lightmove.tga", "lightadd.tga", "lightspot.tga",
                                             "lightdel.tga"};
// These checks catch a missing entry or icon, not a wrong order.
static_assert(sizeof cameraToolbox / sizeof *cameraToolbox == CAMLIGHT_TOOLBOX_ENTRIES, "five camera entries");
static_assert(sizeof lightToolbox / sizeof *lightToolbox == CAMLIGHT_TOOLBOX_ENTRIES, "five light entries");
static_assert(sizeof cameraIconFiles / sizeof *cameraIconFiles == CAMLIGHT_TOOLBOX_ENTRIES, "an icon each");
static_assert(sizeof lightIconFiles / sizeof *lightIconFiles == CAMLIGHT_TOOLBOX_ENTRIES, "an icon each");

static int initToolbox(int table, toolboxEntryDef *entries, const char *const *icons)
{
  // The built-in icons and the table come first; the overrides are then loaded into the same
  // entries, so they have the last word.
  for (int i = 0; i < CAMLIGHT_TOOLBOX_ENTRIES; i++)
    entries[i].icon = iconArtBuiltin(icons[i]);
  toolboxSetTable(table, entries, CAMLIGHT_TOOLBOX_ENTRIES);
  return loadToolboxOverrides(CAMLIGHT_TOOLBOX_ENTRIES, entries);
}

int initCameraToolbox() { return initToolbox(TBX_CAMERA, cameraToolbox, cameraIconFiles); }
int initLightToolbox() { return initToolbox(TBX_LIGHT, lightToolbox, lightIconFiles); }

// ---- the panels' tables ----

// Two-column panels hold component labels on the left, section labels and
// fields on the right.  ORDER CLPANEL
static const struct {
  const char *title;
  int columns, rows;
  const char *table;
  int closed;
} panelSpecs[CLPANEL_COUNT] = {
    {"Camera", 2, 14,
     "|L:name :||T||L:Position :|L:x:|F|L:y:|F|L:z:|F||L:Point To :|L:x:|F|L:y:|F|L:z:|F|"
     "|L:Field of vw :||F||L:Aim To :||K",
     0},
    {"Camera Aim", 2, 10,
     "|L:object :||K||L:Anchor :||K||L:#vertex :||T||L:Delta :|L:x:|F|L:y:|F|L:z:|F", 0},
    {"Cam. Render", 1, 2, "B:Add POV Cmd.|B:Add RIB Cmd.", 1},
    {"Light", 2, 10,
     "|L:name :||T||L:Position :|L:x:|F|L:y:|F|L:z:|F||L:Intensity :|L:I:|F||L:Color :||B:", 0},
    {"Light Fadeout", 1, 5, "C:use Fade|L:Begin fading :|F|L:End fading :|F", 0},
    {"Spot Light", 2, 9,
     "|L:Light Cone :|L:f:|I|L:o:|I||L:Point To :|L:x:|F|L:y:|F|L:z:|F||L:Aim To :||K", 0},
    {"Light Aim", 2, 10,
     "|L:object :||K||L:Anchor :||K||L:#vertex :||T||L:Delta :|L:x:|F|L:y:|F|L:z:|F", 0},
    {"Light Render", 1, 2, "B:Add POV Cmd.|B:Add RIB Cmd.", 1},
};

// Indexed by the CLPANEL numbers, like panelSpecs. An entry is filled the first time its panel is
// asked for and zeroed when freed, after which it can be built again.
static paramPanelDef panels[CLPANEL_COUNT];
static rasterDef *colourSwatch;  // the "Light" panel's button icon; freed with the panel

// Fields by position (every cell but labels, row order).
enum { CAM_NAME, CAM_POS, CAM_AIM = 4, CAM_FOV = 7, CAM_AIM_MODE };
// A point takes three fields in a row and is named by its first. In the camera panel CAM_POS
// covers 1 to 3 and CAM_AIM 4 to 6, which puts CAM_FOV at 7; here AIM_DELTA covers 3 to 5.
enum { AIM_OBJECT, AIM_ANCHOR, AIM_VERTEX, AIM_DELTA };
enum { RENDER_POV, RENDER_RIB };
enum { LIGHT_NAME, LIGHT_POS, LIGHT_INTENSITY = 4, LIGHT_COLOUR };
enum { FADE_ON, FADE_BEGIN, FADE_END };
enum { SPOT_FIRST, SPOT_SECOND, SPOT_AIM, SPOT_AIM_MODE = 5 };
// The aim choices.
enum { AIM_TO_OBJECT, AIM_TO_FIXED };
enum { ANCHOR_CENTER, ANCHOR_VERTEX };

// Meant for a built panel only, which is why the callbacks and fills test built before they reach
// for a field.
static graphObjDef *field(int which, int n) { return paramField(&panels[which].box, n); }

// A choice's own copy of its item list (the panel kit frees it).
static void setChoices(graphObjDef *combo, const char *const *items, int count)
{
  // The extra zeroed slot ends the list: two items take three slots, and a count of 0 gives a
  // valid empty list without reading items. Only the array is copied, so the strings must outlive
  // the choice.
  const char **copy = (const char **)memCalloc(count + 1, sizeof *copy);
  if (!copy)
    return;
  for (int i = 0; i < count; i++)
    copy[i] = items[i];
  if (combo->combo.items)
    memFree(combo->combo.items);
  combo->combo.items = copy;
}

static void sized(graphObjDef *w, int width, int height)
{
  w->width = width;
  w->height = height;
}

// The fields of a panel: sizes (80 x 20, choices 100 x 20) and one callback.
static void setCallbacks(int which, graphObjCallbackFn fn)
{
  paramPanelDef *p = &panels[which];
  for (int i = 0; i < p->cellCount; i++) {
    graphObjDef *c = &p->cells[i];
    switch (c->type) {
      case GO_INPUT:
        // The kit's text fields only show; these take typing.
        c->input.editable = 1;
        c->input.changeFn = fn;
        sized(c, 80, 20);
        break;
      case GO_FLOAT_SPIN: c->floatSpin.callback = fn; sized(c, 80, 20); break;
      case GO_INT_SPIN: c->intSpin.callback = fn; sized(c, 80, 20); break;
      case GO_COMBO: c->combo.callback = fn; sized(c, 100, 20); break;
      case GO_RADIO: c->radio.callback = fn; sized(c, 100, 20); break;
      case GO_BUTTON: c->button.callback = fn; sized(c, 80, 20); break;
      default: break;
    }
  }
}

static int makePanel(int which, graphObjCallbackFn fn)
{
  paramPanelDef *p = &panels[which];
  // 0 means "nothing new to set up", both for a panel that already exists and for one that could
  // not be made. Builders return on it, so their extra set-up runs once per build and never on a
  // missing panel.
  if (p->built)
    return 0;
  if (!paramPanelMake(p, panelSpecs[which].title, panelSpecs[which].columns, panelSpecs[which].rows,
                      panelSpecs[which].table, panelSpecs[which].closed))
    return 0;
  setCallbacks(which, fn);
  return 1;
}

static void relayout(int which)
{
  // Needed after the last change of a field's size; the grid comes first because the box is then
  // fitted to it.
  gridLayout(&panels[which].grid);
  boxFitHeight(&panels[which].box);
}

// The order must match AIM_TO_OBJECT, AIM_TO_FIXED and ANCHOR_CENTER, ANCHOR_VERTEX, since the
// selected index is compared with those.
static const char *const aimChoices[] = {"Obj.", "Fixe"};
static const char *const anchorChoices[] = {"Center", "Vertex"};

static void buildAimPanel(int which, graphObjCallbackFn fn)
{
  if (!makePanel(which, fn))
    return;
  setChoices(field(which, AIM_ANCHOR), anchorChoices, 2);
  // The objects are listed at each fill; until then the list is empty.
  setChoices(field(which, AIM_OBJECT), NULL, 0);
  relayout(which);
}

static void buildRenderPanel(int which, graphObjCallbackFn pov, graphObjCallbackFn rib)
{
  if (!makePanel(which, pov))
    return;
  // makePanel gave both buttons the pov callback; the second one is redirected here.
  field(which, RENDER_RIB)->button.callback = rib;
}

void buildCameraPanels()
{
  // Makes both the main and the aim panel, each guarded by its own built flag, so one may already
  // exist when the other is made.
  if (makePanel(CLPANEL_CAMERA, cameraPanelChanged)) {
    // With enterFn cleared, an edited name is reported through changeFn, set by setCallbacks.
    field(CLPANEL_CAMERA, CAM_NAME)->input.enterFn = NULL;
    setChoices(field(CLPANEL_CAMERA, CAM_AIM_MODE), aimChoices, 2);
    relayout(CLPANEL_CAMERA);
  }
  buildAimPanel(CLPANEL_CAMERA_AIM, cameraAimPanelChanged);
}

void buildCamRenderPanel() { buildRenderPanel(CLPANEL_CAM_RENDER, editCameraPovCommand, editCameraRibCommand); }

void buildLightPanel()
{
  if (!makePanel(CLPANEL_LIGHT, lightPanelChanged))
    return;
  graphObjDef *button = field(CLPANEL_LIGHT, LIGHT_COLOUR);
  // Replaces lightPanelChanged, which would read the fields instead of opening the colour dialog.
  // The 80 x 16 button leaves 3 pixels beside the 74 x 12 swatch and 2 above and below it.
  button->button.callback = lightColourButton;
  sized(button, 80, 16);
  colourSwatch = rasterNew(74, 12, 0xFFFFFF);
  button->button.icon = colourSwatch;
  relayout(CLPANEL_LIGHT);
}

void buildLightFadeoutPanel()
{
  if (!makePanel(CLPANEL_LIGHT_FADEOUT, lightFadePanelChanged))
    return;
  for (int n : {FADE_BEGIN, FADE_END}) {
    graphObjDef *s = field(CLPANEL_LIGHT_FADEOUT, n);
    // Puts the lower limit in force and leaves the top open. showFade later raises the end's
    // minimum to the begin distance.
    s->floatSpin.bounds = 2;
    s->floatSpin.min = 0.0f;
  }
  relayout(CLPANEL_LIGHT_FADEOUT);
}

void buildSpotLightPanel()
{
  if (!makePanel(CLPANEL_SPOT_LIGHT, spotLightPanelChanged))
    return;
  // Unbounded above: a typed or stepped angle beyond 359 reaches the
  // callback, which brings it round into the range.  The second angle's
  // lower limit, the first, comes with the values (showAngles).
  setChoices(field(CLPANEL_SPOT_LIGHT, SPOT_AIM_MODE), aimChoices, 2);
  relayout(CLPANEL_SPOT_LIGHT);
}

void buildLightAimPanel() { buildAimPanel(CLPANEL_LIGHT_AIM, lightAimPanelChanged); }
void buildLightRenderPanel() { buildRenderPanel(CLPANEL_LIGHT_RENDER, editLightPovCommand, editLightRibCommand); }

static void freePanels(int first, int last)
{
  // Both ends are included, so the panels of one owner must keep neighbouring CLPANEL numbers.
  // Zeroing the record clears built, which lets makePanel start afresh.
  for (int i = first; i <= last; i++) {
    paramPanelFree(&panels[i]);
    panels[i] = paramPanelDef{};
  }
}

void freeCameraPanels() { freePanels(CLPANEL_CAMERA, CLPANEL_CAM_RENDER); }

void freeLightPanels()
{
  // The swatch is the colour button's icon, which the kit frees.
  colourSwatch = NULL;
  freePanels(CLPANEL_LIGHT, CLPANEL_LIGHT_RENDER);
}

// In CLPANEL order. buildCameraPanels stands twice because it makes the first two panels.
static void (*const builders[CLPANEL_COUNT])() = {
    buildCameraPanels,      buildCameraPanels,   buildCamRenderPanel, buildLightPanel,
    buildLightFadeoutPanel, buildSpotLightPanel, buildLightAimPanel,  buildLightRenderPanel,
};

graphObjDef *cameraLightPanel(int which)
{
  if (which < 0 || which >= CLPANEL_COUNT)
    return NULL;
  // Called on every request; a panel that is already built passes through unchanged. The result is
  // NULL when building failed, so callers must test it.
  builders[which]();
  return panels[which].built && panels[which].cells ? &panels[which].box : NULL;
}

// ---- reading and writing fields ----

static float spinValue(int which, int n) { return field(which, n)->floatSpin.value; }

static void setSpin(int which, int n, float value, int editable = 1)
{
  graphObjDef *s = field(which, n);
  s->floatSpin.value = value;
  // Asks the spinner to write its text anew from value; setting value alone would leave the old
  // digits showing.
  s->floatSpin.reformat = 1;
  s->floatSpin.editable = (uint8_t)editable;
}

static void readPoint(int which, int first, vec3dDef *p)
{
  p->x = spinValue(which, first);
  p->y = spinValue(which, first + 1);
  p->z = spinValue(which, first + 2);
}

static void showPoint(int which, int first, const vec3dDef &p, int editable = 1)
{
  setSpin(which, first, p.x, editable);
  setSpin(which, first + 1, p.y, editable);
  setSpin(which, first + 2, p.z, editable);
}

// The owner's name takes the input's text: in its own buffer when that is
// long enough, else in a new copy.
static void takeName(char **name, const char *text)
{
  // An unchanged name costs nothing, which matters because this runs on every change of any field
  // in the panel.
  if (*name && strcmp(*name, text) == 0)
    return;
  // The length of the current name stands for the buffer's size, so the copy fits with its
  // terminator: "cam" goes into the buffer of "camera1", while "camera10" needs a new one. If that
  // cannot be allocated the old name stays.
  if (*name && strlen(*name) >= strlen(text)) {
    strcpy(*name, text);
    return;
  }
  char *copy = memStrdup(text);
  if (!copy)
    return;
  if (*name)
    memFree(*name);
  *name = copy;
}

static void showText(int which, int n, const char *text)
{
  graphObjDef *in = field(which, n);
  snprintf(in->input.text, sizeof in->input.text, "%s", text ? text : "");
}

// ---- pointing at an object ----

// The aim-mode choice applied to the owner's pointed object: 1 when the
// panels must be rebuilt.  "Obj." without objects falls back to "Fixe".
static int applyAimMode(int which, int n, modObjDef **pointed)
{
  graphObjDef *choice = field(which, n);
  if (choice->combo.selected == AIM_TO_FIXED) {
    // A rebuild is needed only if an object was being pointed at, since that is when the panels
    // shown change.
    int was = *pointed != NULL;
    *pointed = NULL;
    return was;
  }
  // The choice itself is set back, so the field does not claim an object that does not exist.
  if (!modDoc.objects) {
    choice->combo.selected = AIM_TO_FIXED;
    return 1;
  }
  // An object already chosen is kept. Otherwise the first of the document is taken as a start, and
  // the aim panel can then pick another.
  if (*pointed)
    return 0;
  *pointed = (modObjDef *)modDoc.objects->item;
  return 1;
}

// The "Aim" panel's fields applied to a pointed object, vertex and delta: 1
// when the panels must be rebuilt.
static int applyAim(int which, modObjDef **pointed, int *vertex, vec3dDef *delta)
{
  graphObjDef *object = field(which, AIM_OBJECT), *anchor = field(which, AIM_ANCHOR);
  int rebuild = 0;
  // The choice's index is a position in modDoc.objects, the order in which showAim lists the
  // names. An empty list gives no object and leaves the pointed one alone.
  modObjDef *chosen = (modObjDef *)listNth(&modDoc.objects, object->combo.selected);
  if (chosen && chosen != *pointed) {
    *pointed = chosen;
    // A vertex number belongs to the old object's mesh, so a new object starts at its centre; the
    // last branch below then sets the vertex to -1.
    anchor->combo.selected = ANCHOR_CENTER;
    rebuild = 1;
  }
  vec3dDef d;
  readPoint(which, AIM_DELTA, &d);
  // Compared before the store, so an unchanged delta asks for no rebuild.
  if (d.x != delta->x || d.y != delta->y || d.z != delta->z)
    rebuild = 1;
  *delta = d;
  if (anchor->combo.selected == ANCHOR_VERTEX) {
    if (*vertex == -1)
      rebuild = 1;
    graphObjDef *in = field(which, AIM_VERTEX);
    // Just after a switch from centre to vertex the field still reads "Obj. Center", which strtol
    // turns into 0: the anchor starts at vertex 0 if the mesh has any. The range is tested on the
    // long, before the cast to int.
    long i = strtol(in->input.text, NULL, 10);
    int count = *pointed ? (*pointed)->mesh.nbVertices : 0;
    if (i >= 0 && i < count) {
      *vertex = (int)i;
    } else {
      // A number outside the mesh is refused: with 8 vertices, 8 is too high, and the field goes
      // back to the vertex held.
      snprintf(in->input.text, sizeof in->input.text, "%d", *vertex);
      rebuild = 1;
    }
  } else {
    if (*vertex >= 0)
      rebuild = 1;
    *vertex = -1;
  }
  return rebuild;
}

static void showAim(int which, const modObjDef *pointed, int vertex, const vec3dDef &delta)
{
  graphObjDef *object = field(which, AIM_OBJECT);
  int count = listCount(modDoc.objects), i = 0, at = 0;
  // One slot per object and a zeroed one to end the list. The names are the objects' own strings,
  // not copies, so the list is good only while the objects and their names stay; each fill makes
  // it anew.
  const char **names = (const char **)memCalloc(count + 1, sizeof *names);
  for (listDef *l = modDoc.objects; l && names; l = l->next, i++) {
    const modObjDef *o = (const modObjDef *)l->item;
    names[i] = o->def.name ? o->def.name : "";
    if (o == pointed)
      at = i;
  }
  // The old list is released only once its successor exists; without memory the choice keeps what
  // it had. An object not found in the document shows as the first entry.
  if (names) {
    if (object->combo.items)
      memFree(object->combo.items);
    object->combo.items = names;
    object->combo.selected = at;
  }
  // The vertex is checked against the mesh as it is now: vertex 12 of a mesh with 10 vertices
  // shows as the centre, and the stored number is not changed.
  int anchored = pointed && vertex >= 0 && vertex < pointed->mesh.nbVertices;
  field(which, AIM_ANCHOR)->combo.selected = anchored ? ANCHOR_VERTEX : ANCHOR_CENTER;
  graphObjDef *in = field(which, AIM_VERTEX);
  if (anchored)
    snprintf(in->input.text, sizeof in->input.text, "%d", vertex);
  else
    snprintf(in->input.text, sizeof in->input.text, "%s", "Obj. Center");
  // With the centre as anchor the field holds a caption, not a number, so typing is allowed for a
  // vertex only.
  in->input.editable = (uint8_t)anchored;
  showPoint(which, AIM_DELTA, delta);
}

// The area shows a callback's changes: refilled, or rebuilt when the panels
// shown change.  A callback runs inside an event that its containers shift,
// so the area also asks to be painted again once the event is done.
static void showChanges(int rebuild)
{
  if (rebuild)
    viewRebuildParamArea();
  else
    viewRefreshParamArea();
  viewParamArea()->scrollPanel.needsRedraw = 1;
}

// The note dialog on a command text: "Edit" over a text, "Add" over an
// empty one; an empty answer removes the text.  The area shows the new label.
static void editCommandText(char **text, const char *editTitle, const char *addTitle)
{
  // The dialog is given the old text, so that is freed only after it returns. A non-empty answer
  // is kept as it is and from then on belongs to the camera or light; an empty one is freed here.
  char *answer = noteDialog(*text ? editTitle : addTitle, *text ? *text : "");
  if (*text)
    memFree(*text);
  *text = NULL;
  if (answer && *answer)
    *text = answer;
  else if (answer)
    memFree(answer);
  showChanges(1);
}

// ---- cameras ----

int cameraPanelChanged(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (!c || !panels[CLPANEL_CAMERA].built)
    return 1;
  logPrint("tools: down camera base");
  // The whole panel is copied into the camera, whichever field changed. Position, aim and pointed
  // object must all be in place before updateCameraFrame.
  readPoint(CLPANEL_CAMERA, CAM_POS, &c->position);
  readPoint(CLPANEL_CAMERA, CAM_AIM, &c->aim);
  takeName(&c->name, field(CLPANEL_CAMERA, CAM_NAME)->input.text);
  // The views keep their own field of view within these degrees.
  float fov = spinValue(CLPANEL_CAMERA, CAM_FOV);
  // Held within 1 to 179: 0.5 becomes 1 and 200 becomes 179. The first test fails for a NaN as
  // well, which then becomes 1.
  c->fov = fov >= 1.0f ? (fov <= 179.0f ? fov : 179.0f) : 1.0f;
  int rebuild = applyAimMode(CLPANEL_CAMERA, CAM_AIM_MODE, &c->pointedObject);
  updateCameraFrame(c);
  if (rebuild)
    showChanges(1);
  viewRefreshViews();
  return 1;
}

int cameraAimPanelChanged(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (!c || !panels[CLPANEL_CAMERA_AIM].built)
    return 1;
  logPrint("tools: down camera point to");
  // The pointed object, vertex and delta are settled first, since the frame is worked out from
  // them.
  int rebuild = applyAim(CLPANEL_CAMERA_AIM, &c->pointedObject, &c->pointedVertex, &c->pointedDelta);
  updateCameraFrame(c);
  if (rebuild)
    showChanges(1);
  viewRefreshViews();
  return 1;
}

int editCameraPovCommand(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (c)
    editCommandText(&c->povText, "Edit Camera POV command", "Add Camera POV command");
  return 1;
}

int editCameraRibCommand(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (c)
    editCommandText(&c->ribText, "Edit Camera RIB command", "Add Camera RIB command");
  return 1;
}

static void fillCamera(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (!c || !panels[CLPANEL_CAMERA].built)
    return;
  showText(CLPANEL_CAMERA, CAM_NAME, c->name);
  showPoint(CLPANEL_CAMERA, CAM_POS, c->position);
  // The aim can be typed only while no object is pointed at.
  showPoint(CLPANEL_CAMERA, CAM_AIM, c->aim, !c->pointedObject);
  setSpin(CLPANEL_CAMERA, CAM_FOV, c->fov);
  field(CLPANEL_CAMERA, CAM_FOV)->floatSpin.step = 1.0f;
  field(CLPANEL_CAMERA, CAM_AIM_MODE)->combo.selected = c->pointedObject ? AIM_TO_OBJECT : AIM_TO_FIXED;
}

static void fillCameraAim(graphObjDef *)
{
  cameraDef *c = camlightSelectedCamera();
  if (c && panels[CLPANEL_CAMERA_AIM].built)
    showAim(CLPANEL_CAMERA_AIM, c->pointedObject, c->pointedVertex, c->pointedDelta);
}

// ---- lights ----

static void showSwatch(const sceneLightDef *l)
{
  // There is no swatch before the light panel is built or after it is freed. The masks keep one
  // channel from spilling into the next: red 255, green 128, blue 0 gives 0xFF8000.
  if (colourSwatch)
    rasterFill(colourSwatch, (uint32_t)(l->red & 255) << 16 | (uint32_t)(l->green & 255) << 8 | (l->blue & 255));
}

int lightPanelChanged(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_LIGHT].built)
    return 1;
  logPrint("tools: down light");
  readPoint(CLPANEL_LIGHT, LIGHT_POS, &l->pos);
  takeName(&l->name, field(CLPANEL_LIGHT, LIGHT_NAME)->input.text);
  l->intensity = spinValue(CLPANEL_LIGHT, LIGHT_INTENSITY);
  updateLightAim(l);
  viewRefreshViews();
  // This panel has no aim choice, so a refill is enough and no rebuild is ever asked for.
  showChanges(0);
  return 1;
}

int lightColourButton(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l)
    return 1;
  logPrint("tools: down light rgb");
  // The colour travels as one number with red in the high byte: 0x3366CC is taken apart into 0x33,
  // 0x66 and 0xCC. The masks on the way in keep each channel to its own byte.
  int rgb = colorDialog((l->red & 255) << 16 | (l->green & 255) << 8 | (l->blue & 255));
  l->red = rgb >> 16 & 255;
  l->green = rgb >> 8 & 255;
  l->blue = rgb & 255;
  showSwatch(l);
  viewRefreshViews();
  return 1;
}

// Fade ticked: both distances editable with the light's values, the end not
// below the begin.  Not ticked: both read-only showing 0, whatever the light
// holds.
static void showFade(const sceneLightDef *l, int on)
{
  setSpin(CLPANEL_LIGHT_FADEOUT, FADE_BEGIN, on ? l->fallBegin : 0.0f, on);
  setSpin(CLPANEL_LIGHT_FADEOUT, FADE_END, on ? l->fallEnd : 0.0f, on);
  field(CLPANEL_LIGHT_FADEOUT, FADE_END)->floatSpin.min = on ? l->fallBegin : 0.0f;
}

int lightFadePanelChanged(graphObjDef *w)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_LIGHT_FADEOUT].built)
    return 1;
  logPrint("tools: down light fade");
  graphObjDef *box = field(CLPANEL_LIGHT_FADEOUT, FADE_ON);
  if (box->radio.checked) {
    // An end of 0 would read as "no fade" at the next fill, so ticking the box replaces zeros with
    // usable distances. A light holding 0 and 0 gets 0.1 and 10, and the squares below become 0.01
    // and 100.
    if (spinValue(CLPANEL_LIGHT_FADEOUT, FADE_BEGIN) == 0.0f)
      setSpin(CLPANEL_LIGHT_FADEOUT, FADE_BEGIN, 0.1f);
    if (spinValue(CLPANEL_LIGHT_FADEOUT, FADE_END) == 0.0f)
      setSpin(CLPANEL_LIGHT_FADEOUT, FADE_END, 10.0f);
    l->fallBegin = spinValue(CLPANEL_LIGHT_FADEOUT, FADE_BEGIN);
    l->fallEnd = spinValue(CLPANEL_LIGHT_FADEOUT, FADE_END);
  } else if (w == box) {
    // Unticking turns fade off; with fade off the distance fields change
    // nothing, so a light read without fade keeps what it holds.
    l->fallBegin = l->fallEnd = 0.0f;
  }
  // The squares are kept beside the distances and must follow every change to them, including the
  // reset to 0.
  l->fallBegin2 = l->fallBegin * l->fallBegin;
  l->fallEnd2 = l->fallEnd * l->fallEnd;
  showFade(l, box->radio.checked);
  viewRefreshViews();
  showChanges(0);
  return 1;
}

// The cone angles into their spinners, which show them when they next paint;
// the second angle goes no lower than the first.
static void showAngles(const sceneLightDef *l)
{
  for (int n : {SPOT_FIRST, SPOT_SECOND}) {
    graphObjDef *s = field(CLPANEL_SPOT_LIGHT, n);
    s->intSpin.value = n == SPOT_FIRST ? l->spotInner : l->spotOuter;
    s->intSpin.reformat = 1;
  }
  graphObjDef *outer = field(CLPANEL_SPOT_LIGHT, SPOT_SECOND);
  // Adds the lower limit without disturbing a bound already set; min moves with the first angle at
  // every fill.
  outer->intSpin.bounds |= 2;
  outer->intSpin.min = l->spotInner;
}

// Angle and cosine are set together so that they cannot disagree. The cosine is taken from the
// angle after it was brought into range: 370 is stored as 10 with the cosine of 10 degrees.
static void setAngle(int *angle, float *cosine, int value)
{
  *angle = degIndex(value);
  *cosine = cosDeg(*angle);
}

int spotLightPanelChanged(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_SPOT_LIGHT].built)
    return 1;
  logPrint("tools: down light dir");
  readPoint(CLPANEL_SPOT_LIGHT, SPOT_AIM, &l->aim);
  // Both spinners are read before showChanges writes the corrected angles back into them.
  setAngle(&l->spotOuter, &l->spotCosOuter, field(CLPANEL_SPOT_LIGHT, SPOT_SECOND)->intSpin.value);
  setAngle(&l->spotInner, &l->spotCosInner, field(CLPANEL_SPOT_LIGHT, SPOT_FIRST)->intSpin.value);
  int rebuild = applyAimMode(CLPANEL_SPOT_LIGHT, SPOT_AIM_MODE, &l->pointedObject);
  updateLightAim(l);
  showChanges(rebuild);  // at least the angles shown brought into range
  viewRefreshViews();
  return 1;
}

int lightAimPanelChanged(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_LIGHT_AIM].built)
    return 1;
  logPrint("tools: down light point to");
  int rebuild = applyAim(CLPANEL_LIGHT_AIM, &l->pointedObject, &l->pointedVertex, &l->pointedDelta);
  updateLightAim(l);
  if (rebuild)
    showChanges(1);
  viewRefreshViews();
  return 1;
}

int editLightPovCommand(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (l)
    editCommandText(&l->povText, "Edit Light POV command", "Add Light POV command");
  return 1;
}

int editLightRibCommand(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (l)
    editCommandText(&l->ribText, "Edit Light RIB command", "Add Light RIB command");
  return 1;
}

static void fillLight(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_LIGHT].built)
    return;
  showText(CLPANEL_LIGHT, LIGHT_NAME, l->name);
  showPoint(CLPANEL_LIGHT, LIGHT_POS, l->pos);
  setSpin(CLPANEL_LIGHT, LIGHT_INTENSITY, l->intensity);
  showSwatch(l);
}

static void fillFadeout(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_LIGHT_FADEOUT].built)
    return;
  // The end distance decides: a begin of 0 with an end of 10 is a fade, while 0 and 0, as left by
  // unticking, is none.
  int on = l->fallBegin >= 0.0f && l->fallEnd > 0.0f;
  field(CLPANEL_LIGHT_FADEOUT, FADE_ON)->radio.checked = on;
  showFade(l, on);
}

static void fillSpot(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (!l || !panels[CLPANEL_SPOT_LIGHT].built)
    return;
  showAngles(l);
  // As with the camera, the aim fields are read-only while an object is pointed at.
  showPoint(CLPANEL_SPOT_LIGHT, SPOT_AIM, l->aim, !l->pointedObject);
  field(CLPANEL_SPOT_LIGHT, SPOT_AIM_MODE)->combo.selected = l->pointedObject ? AIM_TO_OBJECT : AIM_TO_FIXED;
}

static void fillLightAim(graphObjDef *)
{
  sceneLightDef *l = camlightSelectedLight();
  if (l && panels[CLPANEL_LIGHT_AIM].built)
    showAim(CLPANEL_LIGHT_AIM, l->pointedObject, l->pointedVertex, l->pointedDelta);
}

// ---- installation ----

template <int which> static graphObjDef *buildHook() { return cameraLightPanel(which); }

void cameraLightPanelsInstall()
{
  // Nothing is built here; the hooks make a panel when it is first asked for. The render panels
  // get no fill because they hold two buttons and no values.
  paramPanelSlots.build[PP_CAMERA] = buildHook<CLPANEL_CAMERA>;
  paramPanelSlots.build[PP_CAMERA_AIM] = buildHook<CLPANEL_CAMERA_AIM>;
  paramPanelSlots.build[PP_CAM_RENDER] = buildHook<CLPANEL_CAM_RENDER>;
  paramPanelSlots.build[PP_LIGHT] = buildHook<CLPANEL_LIGHT>;
  paramPanelSlots.build[PP_LIGHT_FADEOUT] = buildHook<CLPANEL_LIGHT_FADEOUT>;
  paramPanelSlots.build[PP_SPOT_LIGHT] = buildHook<CLPANEL_SPOT_LIGHT>;
  paramPanelSlots.build[PP_LIGHT_AIM] = buildHook<CLPANEL_LIGHT_AIM>;
  paramPanelSlots.build[PP_LIGHT_RENDER] = buildHook<CLPANEL_LIGHT_RENDER>;
  paramPanelSlots.fill[PP_CAMERA] = fillCamera;
  paramPanelSlots.fill[PP_CAMERA_AIM] = fillCameraAim;
  paramPanelSlots.fill[PP_LIGHT] = fillLight;
  paramPanelSlots.fill[PP_LIGHT_FADEOUT] = fillFadeout;
  paramPanelSlots.fill[PP_SPOT_LIGHT] = fillSpot;
  paramPanelSlots.fill[PP_LIGHT_AIM] = fillLightAim;
  // Each owner releases its panels as a group, and the build hooks can make them again afterwards.
  paramPanelSlots.freeOwner[PO_LIGHT] = freeLightPanels;
  paramPanelSlots.freeOwner[PO_CAMERA] = freeCameraPanels;
}
