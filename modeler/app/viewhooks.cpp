// Joins the view drawing and dispatch (modeler/edit) to the shell: the view
// widgets' paint and event slots lead to them, and the views reach the
// shell's refresh, layout and cursors through their own hook table.
#include "apphooks.h"
#include "mainwin.h"
#include "startup.h"
#include "view.h"

// The view widget that holds the record.
static graphObjDef *widgetOf(viewDef *v)
{
  for (graphObjDef &w : mainWidgets.views)
    if (w.app.userData == v)
      return &w;
  return NULL;
}

void shellInstallViewHooks()
{
  appHooks.viewPaint = viewDraw;
  appHooks.viewEvent = viewEvent;
  appHooks.viewSetStdOrientation = [](viewDef *v, int key) {
    graphObjDef *w = widgetOf(v);
    if (w)
      viewSetStdOrientation(w, key == 99 ? 'c' : key);
  };
  viewHooks.refreshAll = refreshAll;
  viewHooks.hideAll = [] { toggleAllAreas(NULL); };
  viewHooks.relayout = relayoutWindow;
  viewHooks.setCursor = [](int which) { shellSetCursor(which == VIEW_CURSOR_VIEW ? 0 : 4); };
}
