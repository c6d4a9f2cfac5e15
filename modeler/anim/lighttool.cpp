// The light mode: its view tool, menu and commands.
#include "camlight.h"

#include <stdio.h>

#include "actlog.h"
#include "camlightint.h"
#include "draw.h"
#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "scenelight.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

// Grab modes of the light tool.
enum { LIGHT_GRAB_POSITION, LIGHT_GRAB_AIM };

// The tool's state between a press and its release.
static struct {
  sceneLightDef *grabbed;  // NULL outside a drag
  int mode;                // LIGHT_GRAB_...
  // The Select tool compares the release with this pixel to tell a click from a drag.
  int pressX, pressY;
  int lastX, lastY;        // the rubber star
  // Flips with each XOR drawing, so it tells whether a star has to be erased before the next one.
  int starShown;
  point3dDef pos, aim, spotDir;  // the grabbed light's at the press
} lightDrag;

static graphObjDef lightPopup;

// Looks at the first selection record alone: NULL when nothing is selected or when that record
// holds no light, even if a later one does.
sceneLightDef *camlightSelectedLight()
{
  selectionDef *s = selectionFirst(&modDoc);
  return s ? s->light : NULL;
}

// A spot that points at an object offers no aim handle, so its aim cannot be grabbed here.
static int hasAimHandle(const sceneLightDef *l) { return l->spot && !l->pointedObject; }

static void lightInfo(graphObjDef *view, const char *what, const vec3dDef &v)
{
  char text[200];
  // An empty what also drops the line break, so the text then starts directly with "x=".
  snprintf(text, sizeof text, "%s%sx=%g\ny=%g\nz=%g", what, *what ? "\n" : "", (double)v.x, (double)v.y,
           (double)v.z);
  camlightInfo(view, text);
}

// The handle of a selected light under the pointer, in selection order: its
// light and grab mode, or NULL.  The Move tool's search ends at a record
// without a light, the Select tool's passes over it.
static sceneLightDef *selectedHandleAt(graphObjDef *view, int x, int y, int *mode, int stopAtOther)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    sceneLightDef *light = ((selectionDef *)l->item)->light;
    if (!light && stopAtOther)
      break;
    if (!light)
      continue;
    int px, py;
    viewPixelOf(view, &light->pos, &px, &py);
    // The position is tested before the aim, so where a light's two handles overlap on screen the
    // press takes the position.
    if (camlightOnHandle(x, y, px, py, 1)) {
      *mode = LIGHT_GRAB_POSITION;
      return light;
    }
    viewPixelOf(view, &light->aim, &px, &py);
    if (hasAimHandle(light) && camlightOnHandle(x, y, px, py, 1)) {
      *mode = LIGHT_GRAB_AIM;
      return light;
    }
  }
  return NULL;
}

// A handle press grabbed the light: what its drag may change is kept.
static void grabLight(sceneLightDef *light)
{
  // Stored even when NULL, so a press that misses the handles also ends any earlier grab.
  lightDrag.grabbed = light;
  if (!light)
    return;
  lightDrag.pos = light->pos;
  lightDrag.aim = light->aim;
  lightDrag.spotDir = light->spotDir;
}

// A drag the views ended: the grabbed light as it was at the press.
static void cancelLightDrag()
{
  sceneLightDef *light = lightDrag.grabbed;
  // The grab ends before the light is put back, so drag events that still arrive find nothing to
  // move.
  lightDrag.grabbed = NULL;
  lightDrag.starShown = 0;
  if (!light)
    return;
  light->pos = lightDrag.pos;
  light->aim = lightDrag.aim;
  light->spotDir = lightDrag.spotDir;
  camlightRefreshAll();
}

// Needs a grabbed light. The result points into the light itself, so placing it under the pointer
// moves the light at once.
static point3dDef *grabbedPoint()
{
  return lightDrag.mode == LIGHT_GRAB_POSITION ? &lightDrag.grabbed->pos : &lightDrag.grabbed->aim;
}

// ---- the Select tool (84) ----

static void lightSelectEvent(int event, int x, int y, int key, graphObjDef *view)
{
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_DELETE)
        lightDel(NULL);
      return;
    case VIEW_EV_HOVER: {
      int mode;
      camlightCursor(selectedHandleAt(view, x, y, &mode, 0) ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      // Hovering lets go of the light, so a drag changes nothing until a new press hits a handle.
      lightDrag.grabbed = NULL;
      return;
    }
    case VIEW_EV_LEFT_DOWN: {
      int mode = LIGHT_GRAB_POSITION;
      grabLight(selectedHandleAt(view, x, y, &mode, 0));
      lightDrag.mode = mode;
      lightDrag.pressX = x, lightDrag.pressY = y;
      // A press on a handle of a selected light starts a drag and leaves the selection alone; a
      // miss goes on to pick a light below.
      if (lightDrag.grabbed)
        return;
      camlightCursor(VIEW_CURSOR_VIEW);
      // The first light in document order whose position lies under the pointer becomes the
      // selection. It is not grabbed, so dragging it takes a second press.
      for (listDef *l = modDoc.lights; l; l = l->next) {
        sceneLightDef *light = (sceneLightDef *)l->item;
        int px, py;
        viewPixelOf(view, &light->pos, &px, &py);
        if (camlightOnHandle(x, y, px, py, 1)) {
          camlightSelectOnly(NULL, light);
          camlightRefreshAll();
          return;
        }
      }
      return;
    }
    case VIEW_EV_DRAG:
      if (!lightDrag.grabbed)
        return;
      camlightPlaceUnder(view, x, y, grabbedPoint());
      lightInfo(view, lightDrag.mode == LIGHT_GRAB_POSITION ? "light :" : "light to :", *grabbedPoint());
      updateLightAim(lightDrag.grabbed);
      camlightRefreshAll();
      return;
    case VIEW_EV_LEFT_UP: {
      sceneLightDef *light = lightDrag.grabbed;
      if (!light)
        return;
      // A release on the very pixel of the press counts as a click and deselects the light:
      // pressed and released at (100, 50) it is deselected, released at (101, 50) it stays
      // selected.
      if (x == lightDrag.pressX && y == lightDrag.pressY) {
        camlightDeselect(NULL, light);
        camlightRefreshAll();
      }
      updateLightAim(light);
      lightDrag.grabbed = NULL;
      camlightCursor(VIEW_CURSOR_VIEW);
      return;
    }
    default: return;
  }
}

// ---- the Move tool (80 and the ids without a tool of their own) ----

static void rubberStar()
{
  // Drawing the same XOR star twice restores the pixels beneath it, so lastX and lastY must not
  // change between drawing a star and erasing it.
  setColor(CAMLIGHT_RUBBER_COLOR);
  drawXorStar(lightDrag.lastX, lightDrag.lastY, 4);
  lightDrag.starShown = !lightDrag.starShown;
}

static void lightMoveEvent(int event, int x, int y, graphObjDef *view)
{
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      int mode = LIGHT_GRAB_POSITION;
      grabLight(selectedHandleAt(view, x, y, &mode, 1));
      lightDrag.mode = mode;
      lightDrag.starShown = 0;
      if (lightDrag.grabbed)
        viewPixelOf(view, grabbedPoint(), &lightDrag.lastX, &lightDrag.lastY);
      return;
    }
    case VIEW_EV_DRAG: {
      sceneLightDef *light = lightDrag.grabbed;
      if (!light)
        return;
      // The old star is erased at its own place, before lastX and lastY take the new pointer
      // position and before a refresh can repaint the views.
      if (lightDrag.starShown)
        rubberStar();
      camlightPlaceUnder(view, x, y, grabbedPoint());
      // A refresh repaints the views, so the star is drawn after it.
      if (light->spot || lightDrag.mode == LIGHT_GRAB_AIM) {
        // A light that is not a spot, dragged by its position, skips this refresh; the star alone
        // follows the pointer until the release draws the view.
        updateLightAim(light);
        camlightRefreshAll();
      }
      lightDrag.lastX = x, lightDrag.lastY = y;
      rubberStar();
      lightInfo(view, lightDrag.mode == LIGHT_GRAB_POSITION ? "light:" : "light to:", *grabbedPoint());
      return;
    }
    case VIEW_EV_LEFT_UP: {
      sceneLightDef *light = lightDrag.grabbed;
      if (!light)
        return;
      logPrintVector("light: set light pos at : ", &light->pos.x);
      updateLightAim(light);
      lightInfo(view, "light:", light->pos);
      viewDraw(view);
      lightDrag.grabbed = NULL;
      // The flag is cleared without another XOR, since the view has just been drawn anew.
      lightDrag.starShown = 0;
      return;
    }
    default: return;
  }
}

// ---- the Add and Spot tools (81, 85) ----

static void lightAddAt(int x, int y, graphObjDef *view, int spot)
{
  sceneLightDef *light = lightNew();
  if (!light)
    return;
  char name[32];
  // The count is taken before the light joins the list: with one light present the new one is
  // named "light01".
  snprintf(name, sizeof name, "light%02d", listCount(modDoc.lights));
  light->name = memStrdup(name);
  camlightPlaceUnder(view, x, y, &light->pos);
  light->pointedVertex = -1;
  if (spot) {
    light->spot = 1;
    light->spotInner = 45;
    light->spotOuter = 90;
    // The cosines are kept beside the angles, so whoever changes an angle must set its cosine as
    // well.
    light->spotCosInner = cosDeg(light->spotInner);
    light->spotCosOuter = cosDeg(light->spotOuter);
    updateLightAim(light);
  }
  // Both failures end here. If the name is missing the append is not tried, so the light being
  // freed is not left in the document's list.
  if (!light->name || !listAppend(&modDoc.lights, light)) {
    lightFree(light);
    return;
  }
  logPrintVector("light: add light at : ", &light->pos.x);
  camlightSelectOnly(NULL, light);
  lightInfo(view, "", light->pos);
  camlightRefreshAll();
}

// ---- the handler ----

int lightTool(int event, int x, int y, int key, graphObjDef *view)
{
  // Handled before the tool is looked up, so the grabbed light is put back whichever tool is
  // current by then.
  if (event == VIEW_EV_CANCEL) {
    cancelLightDrag();
    return 1;
  }
  if (event == VIEW_EV_RIGHT_DOWN) {
    lightViewPopup(view, x, y);
    return 1;
  }
  // The tool id comes from the view's own document. Ids not named here fall to the Move tool,
  // which makes it the default of the light mode.
  switch (viewOf(view)->doc->toolId) {
    case TOOL_LIGHT_SELECT: lightSelectEvent(event, x, y, key, view); break;
    case TOOL_LIGHT_ADD:
    case TOOL_LIGHT_SPOT:
      if (event == VIEW_EV_LEFT_DOWN)
        lightAddAt(x, y, view, viewOf(view)->doc->toolId == TOOL_LIGHT_SPOT);
      break;
    default: lightMoveEvent(event, x, y, view); break;
  }
  return 1;
}

void lightViewPopup(graphObjDef *view, int x, int y)
{
  // Any selection record enables these entries, whether or not it holds a light.
  int greyed = modDoc.selection ? MENU_PLAIN : MENU_GREYED;
  const camlightMenuItemDef items[] = {
      {"Select Light", MENU_PLAIN, lightSelect},
      {"Move selected light tool", greyed, lightMove},
      {"Add light tool", MENU_PLAIN, lightAdd},
      {"Add spot light tool", MENU_PLAIN, lightSpot},
      {"Remove selected Light", greyed, lightDel},
  };
  camlightOpenPopup(&lightPopup, view, x, y, items, sizeof items / sizeof *items);
}

// ---- commands ----

int lightSelect(graphObjDef *) { return viewSetTool(TOOL_LIGHT_SELECT); }
int lightMove(graphObjDef *) { return viewSetTool(TOOL_LIGHT_MOVE); }
int lightAdd(graphObjDef *) { return viewSetTool(TOOL_LIGHT_ADD); }
int lightSpot(graphObjDef *) { return viewSetTool(TOOL_LIGHT_SPOT); }

int lightDel(graphObjDef *)
{
  // With one light or none in the document nothing is deleted, and both selection and tool stay as
  // they are.
  if (listCount(modDoc.lights) <= 1)
    return 1;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    sceneLightDef *light = ((selectionDef *)l->item)->light;
    // A light named twice is freed once.
    if (!light || !listRemove(&modDoc.lights, light))
      continue;
    logPrintVector("light: delete light at : ", &light->pos.x);
    // Delete typed in the middle of a drag: the drag goes on with nothing.
    if (lightDrag.grabbed == light)
      lightDrag.grabbed = NULL;
    lightFree(light);
  }
  // The records still point at the freed lights, so the selection is emptied before the refresh.
  selectionClear(&modDoc);
  camlightRefreshAll();
  return viewSetTool(TOOL_LIGHT_SELECT);
}

void camlightLightReset()
{
  lightDrag = {};
  camlightPopupReset(&lightPopup);
}
