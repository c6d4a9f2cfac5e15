// What the camera and light tools share: handles, placing a dragged point,
// the selection, the shell's services and the mode menus.
#include "camlight.h"

#include <stdlib.h>

#include "camlightint.h"
#include "dialog.h"
#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "view.h"
#include "viewpopup.h"

int camlightOnHandle(int x, int y, int hx, int hy, int ends)
{
  // At a distance of exactly CAMLIGHT_HANDLE (5) pixels the point is a hit with ends set and a
  // miss without; 4 hits either way.
  int dx = abs(x - hx), dy = abs(y - hy);
  return ends ? dx <= CAMLIGHT_HANDLE && dy <= CAMLIGHT_HANDLE : dx < CAMLIGHT_HANDLE && dy < CAMLIGHT_HANDLE;
}

void camlightPlaceUnder(graphObjDef *view, int x, int y, point3dDef *p)
{
  point3dDef q = {};
  q.x = p->x, q.y = p->y, q.z = p->z;
  // Projecting first gives q the depth that the next call needs; p itself is written only after
  // the snap.
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &q);
  viewSnapToGrid(view, &q);
  p->x = q.x, p->y = q.y, p->z = q.z;
}

void camlightInfo(graphObjDef *view, const char *text)
{
  viewDef *v = viewOf(view);
  if (v->infoText)
    v->infoText(1, text);
}

void camlightCursor(int which)
{
  viewSetCursor(which);
}

void camlightRefreshAll() { viewRefreshAll(); }

void camlightSelectOnly(cameraDef *camera, sceneLightDef *light)
{
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(NULL);
  // The old selection is already gone here, so a failure leaves it empty.
  if (!s)
    return;
  s->camera = camera;
  s->light = light;
  if (!listAppend(&modDoc.selection, s))
    selectionFree(s);
}

void camlightDeselect(cameraDef *camera, sceneLightDef *light)
{
  // l points at the link, not the record: after a removal it already leads to the next one, so it
  // advances only past records that are kept. The null tests stop an absent camera or light from
  // matching records whose own pointer is null.
  for (listDef **l = &modDoc.selection; *l;) {
    selectionDef *s = (selectionDef *)(*l)->item;
    if ((camera && s->camera == camera) || (light && s->light == light)) {
      listRemove(&modDoc.selection, s);
      selectionFree(s);
    } else {
      l = &(*l)->next;
    }
  }
}

void camlightOpenPopup(graphObjDef *popup, graphObjDef *view, int x, int y, const camlightMenuItemDef *items,
                       int count)
{
  if (!modePopupStart(popup, view))
    return;
  for (int i = 0; i < count; i++)
    menuAddItem(popup, items[i].label, items[i].kind, items[i].callback);
  modePopupOpen(popup, view, x, y);
}

void camlightPopupReset(graphObjDef *popup)
{
  // The items must go before the record is overwritten, which loses their pointers.
  menuClearItems(popup);
  *popup = graphObjDef{};
}

void camlightReset()
{
  camlightCameraReset();
  camlightLightReset();
}
