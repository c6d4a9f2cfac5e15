// The face popup.
#include "facepopup.h"

#include <stddef.h>

#include <vector>

#include "dialog.h"
#include "facetool.h"
#include "mainwin.h"
#include "menu.h"
#include "moddoc.h"
#include "modobj.h"
#include "viewpopup.h"

graphObjDef *facePopupView;

// The faces next to each face over the object's edges, in edge order, and
// which faces the selection already names.
struct faceGraphDef {
  modObjDef *obj;
  std::vector<std::vector<int>> edges;  // per face: indices of its edges
  std::vector<char> named;
};

static int edgeFace(const obj3dDef *m, const face3dDef *f) { return obj3dFaceIndex(m, f); }

static void faceGraphBuild(faceGraphDef *g, modObjDef *obj)
{
  const obj3dDef *m = &obj->mesh;
  g->obj = obj;
  g->edges.assign(m->nbFaces, {});
  g->named.assign(m->nbFaces, 0);
  for (int e = 0; e < m->nbEdges && m->edges; e++) {
    int f0 = edgeFace(m, m->edges[e].face0), f1 = edgeFace(m, m->edges[e].face1);
    if (f0 >= 0)
      g->edges[f0].push_back(e);
    if (f1 >= 0 && f1 != f0)
      g->edges[f1].push_back(e);
  }
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = edgeFace(m, ((selectionDef *)l->item)->face);
    if (i >= 0 && ((selectionDef *)l->item)->object == obj)
      g->named[i] = 1;
  }
}

// Visits the first visit records in list order: each shown face adds its
// neighbours not named yet at the front.  Returns the number added, which
// are the records the next pass has left to visit.
static int spreadFaces(faceGraphDef *g, int visit)
{
  const obj3dDef *m = &g->obj->mesh;
  std::vector<int> faces;
  for (listDef *l = modDoc.selection; l && (int)faces.size() < visit; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    faces.push_back(s->object == g->obj ? edgeFace(m, s->face) : -1);
  }
  int added = 0;
  for (int f : faces) {
    if (f < 0 || m->faces[f].hidden)
      continue;
    for (int e : g->edges[f]) {
      const segmentDef *edge = &m->edges[e];
      int other = edgeFace(m, edge->face0) == f ? edgeFace(m, edge->face1) : edgeFace(m, edge->face0);
      if (other < 0 || g->named[other])
        continue;
      selectionDef *s = selectionNew(g->obj);
      if (!s)
        continue;
      s->face = &m->faces[other];
      g->named[other] = 1;
      listAdd(&modDoc.selection, s);
      added++;
    }
  }
  return added;
}

int selectConnectedFaces()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  faceGraphDef g;
  faceGraphBuild(&g, obj);
  spreadFaces(&g, listCount(modDoc.selection));
  return refreshAll();
}

int selectAllConnectedFaces()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  faceGraphDef g;
  faceGraphBuild(&g, obj);
  // Records visited once add nothing later: each pass visits only the last
  // pass's additions, which sit at the front.
  for (int visit = listCount(modDoc.selection); visit > 0;)
    visit = spreadFaces(&g, visit);
  return refreshAll();
}

// A popup item running a face command.
#define FACE_ITEM(fn) [](graphObjDef *) { return fn(); }

void openFacePopup(graphObjDef *view, int x, int y)
{
  graphObjDef *popup = view ? facePopupStart(view, rcString("popupView", "View")) : NULL;
  if (!popup)
    return;
  facePopupView = view;
  menuAddItem(popup, rcString("popupFaceSelect", "Select faces tool"), MENU_PLAIN, FACE_ITEM(faceSelect));
  menuAddItem(popup, "Select faces by area tool", MENU_PLAIN, FACE_ITEM(faceLasso));
  menuAddItem(popup, "Select connected faces", MENU_PLAIN, FACE_ITEM(selectConnectedFaces));
  menuAddItem(popup, "Select all connected faces", MENU_PLAIN, FACE_ITEM(selectAllConnectedFaces));
  menuAddItem(popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(popup, "Extrude faces tool", MENU_PLAIN, FACE_ITEM(faceExtrude));
  menuAddItem(popup, "Rotate faces tool", MENU_PLAIN, FACE_ITEM(faceRotate));
  menuAddItem(popup, "Scale faces tool", MENU_PLAIN, FACE_ITEM(faceScale));
  menuAddItem(popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(popup, "Split middle", MENU_PLAIN, FACE_ITEM(faceMid));
  menuAddItem(popup, "Small middle", MENU_PLAIN, FACE_ITEM(faceSmall));
  menuAddItem(popup, "Flip", MENU_PLAIN, FACE_ITEM(faceFlip));
  menuAddItem(popup, NULL, MENU_PLAIN, noAction);
  menuAddItem(popup, "Select vertices", MENU_PLAIN, FACE_ITEM(faceVertices));
  modePopupOpen(popup, view, x, y);
}
