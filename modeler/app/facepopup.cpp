// The face popup.
#include "facepopup.h"

#include <stddef.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog.h"
#include "facestats.h"
#include "inputdlg.h"
#include "matfile.h"
#include "msgdlg.h"
#include "multisel.h"
#include "projrec.h"
#include "tables.h"
#include "view.h"
#include "facetool.h"
#include "mainwin.h"
#include "menu.h"
#include "moddoc.h"
#include "modobj.h"
#include "viewpopup.h"

graphObjDef *facePopupView;

// The edges of each face (ranges of one array, in edge order) and which
// faces the selection already names.
struct faceGraphDef {
  modObjDef *obj;
  std::vector<int> first;  // per face and one more: where its edges start in edges
  std::vector<int> edges;
  std::vector<char> named;
};

static int edgeFace(const obj3dDef *m, const face3dDef *f) { return obj3dFaceIndex(m, f); }

static void faceGraphBuild(faceGraphDef *g, modObjDef *obj)
{
  const obj3dDef *m = &obj->mesh;
  int nbEdges = m->edges ? m->nbEdges : 0;
  g->obj = obj;
  g->first.assign(m->nbFaces + 1, 0);
  // Counted, then placed: an edge's face once even when it names it twice.
  auto eachSide = [&](auto fn) {
    for (int e = 0; e < nbEdges; e++) {
      int f0 = obj3dFaceIndexOk(m, m->edges[e].face0), f1 = obj3dFaceIndexOk(m, m->edges[e].face1);
      if (f0 >= 0)
        fn(f0, e);
      if (f1 >= 0 && f1 != f0)
        fn(f1, e);
    }
  };
  eachSide([&](int f, int) { g->first[f + 1]++; });
  for (int f = 0; f < m->nbFaces; f++)
    g->first[f + 1] += g->first[f];
  g->edges.resize(g->first[m->nbFaces]);
  std::vector<int> at(g->first.begin(), g->first.end() - 1);
  eachSide([&](int f, int e) { g->edges[at[f]++] = e; });
  g->named.assign(m->nbFaces, 0);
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
    if (f < 0 || face3dHidden(&m->faces[f]))
      continue;
    for (int k = g->first[f]; k < g->first[f + 1]; k++) {
      const segmentDef *edge = &m->edges[g->edges[k]];
      int other = obj3dFaceIndexOk(m, edge->face0) == f ? obj3dFaceIndexOk(m, edge->face1) : obj3dFaceIndexOk(m, edge->face0);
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

// ---- selection by a criterion ----

static const char *const SELECT_FACES_TITLE = "Zevora - Select Faces";

// Replaces the selection by the faces of obj that match, pushed in face index
// order; with no match the selection stays and the warning says so.  The
// hidden faces count like the others.
template <typename F>
static void selectMatching(modObjDef *obj, F matches, const char *none)
{
  int found = 0;
  for (int i = 0; i < obj->mesh.nbFaces; i++) {
    if (!matches(&obj->mesh.faces[i]))
      continue;
    if (!found++)
      selectionClear(&modDoc);
    selectionDef *s = selectionNew(obj);
    if (!s)
      continue;
    s->face = &obj->mesh.faces[i];
    listAdd(&modDoc.selection, s);
  }
  if (!found)
    warningDialog(SELECT_FACES_TITLE, none, "Ok", NULL, NULL);
}

int selectFacesByMaterial()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  rawMaterialDef *mat = materialChoose();
  if (!mat)
    return 1;
  selectMatching(obj, [mat](const face3dDef *f) { return face3dMaterial(f) == mat; },
                 "No faces are associated with the selected material. The selection was not changed.");
  return refreshAll();
}

// A face's smooth group: its material's, read as an unsigned byte.
static int smoothGroupOf(const rawMaterialDef *mat) { return mat ? (uint8_t)mat->smoothGroup : 0; }

int selectFacesBySmoothGroup()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  const obj3dDef *m = &obj->mesh;
  int top = 0;
  for (listDef *l = modDoc.materials; l; l = l->next)
    top = std::max(top, smoothGroupOf((rawMaterialDef *)l->item));
  for (int i = 0; i < m->nbFaces; i++)
    top = std::max(top, smoothGroupOf(face3dMaterial(&m->faces[i])));
  std::vector<int> counts(top + 1, 0);
  for (int i = 0; i < m->nbFaces; i++)
    counts[smoothGroupOf(face3dMaterial(&m->faces[i]))]++;
  // An empty first line, then one line per group that has faces.
  std::vector<int> groups;
  std::vector<std::string> lines(1);
  for (int g = 0; g <= top; g++)
    if (counts[g] > 0) {
      groups.push_back(g);
      lines.push_back(std::to_string(g) + " (" + std::to_string(counts[g]) + " faces)");
    }
  listDef *items = NULL;
  for (auto l = lines.rbegin(); l != lines.rend(); ++l)
    listAdd(&items, (void *)l->c_str());
  int chosen = selectionDialog("Select faces by Smooth Group", "Ok", "Cancel", items);
  listFree(&items);
  if (chosen <= 0 || chosen > (int)groups.size())
    return 1;
  int group = groups[chosen - 1];
  selectMatching(obj, [group](const face3dDef *f) { return smoothGroupOf(face3dMaterial(f)) == group; },
                 "No faces are associated with the selected smooth group. The selection was not changed.");
  return refreshAll();
}

// The angle typed for the visible faces, brought into 0..180 by steps of
// 180: a negative angle comes up into 0..179, a larger one down into 1..180,
// so every positive multiple of 180 selects all faces as 180 does.  Done by
// remainders, so a huge number takes no time.
static int visibleAngle(const char *text)
{
  long a = text ? strtol(text, NULL, 10) : 0;
  if (a < 0)
    a = (a % 180 + 180) % 180;
  else if (a > 180)
    a = (a - 1) % 180 + 1;
  return (int)a;
}

int selectVisibleFaces()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  char *answer = inputDialog(
      "Zevora - Face Selection",
      "Angle (in degree) between the point of view and the faces ?\n"
      "-   0: only the faces that face the point of view are selected,\n"
      "-  90: all visible faces are selected,\n"
      "- 180: all faces are selected.",
      "90");
  // The table's cosine of 90 is 6e-17, not 0, and plane normals are unit
  // only to float precision: faces exactly across the view count.
  float limit = cosDeg(visibleAngle(answer)) - 1e-6f;
  vec3dDef d = {0, 0, 0};
  viewDef *v = facePopupView ? viewOf(facePopupView) : NULL;
  if (v)
    d = {-v->matrix.m[8], -v->matrix.m[9], -v->matrix.m[10]};
  selectMatching(obj, [&](const face3dDef *f) { return vec3dDot(&f->norm, &d) >= limit; },
                 "No faces are associated with the angle criteria.The selection was not changed.");
  return refreshAll();
}

int selectProjectorFaces()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  obj3dDef *m = &obj->mesh;
  for (int i = 0; i < m->nbFaces; i++)
    m->faces[i].mark = 0;
  int marked = 0;
  for (int p = 0; p < obj->projectorCount && obj->projectors; p++) {
    const txtProjDef *proj = obj->projectors[p];
    for (int k = 0; proj && proj->faces && k < proj->faceCount; k++) {
      // Lists come from scene files: an index outside the mesh names nothing.
      int i = proj->faces[k];
      if (i < 0 || i >= m->nbFaces)
        continue;
      marked += !m->faces[i].mark;
      m->faces[i].mark = 1;
    }
  }
  if (!marked) {
    warningDialog(SELECT_FACES_TITLE, "No faces are associated with a projector. The selection was not changed.",
                  "Ok", NULL, NULL);
    return 1;
  }
  selectMatching(obj, [](const face3dDef *f) { return f->mark == 1; }, NULL);
  return refreshAll();
}

int openFacesStatistics()
{
  modObjDef *obj = selectionFirstObject(&modDoc);
  if (!obj)
    return 1;
  facesStatisticsDialog(obj);
  return refreshAll();
}

// A popup item running a face command.
#define FACE_ITEM(fn) [](graphObjDef *) { return fn(); }

// A popup entry; a NULL label is a separator.
struct facePopupEntryDef {
  const char *label;
  graphObjCallbackFn callback;
};

// ORDER FACEPOPUP: after "View" and its separator.
static const facePopupEntryDef facePopupEntries[] = {
    {"Select faces tool", FACE_ITEM(faceSelect)},
    {"Select faces by area tool", FACE_ITEM(faceLasso)},
    {"Select connected faces", FACE_ITEM(selectConnectedFaces)},
    {"Select all connected faces", FACE_ITEM(selectAllConnectedFaces)},
    {"Select faces by material ...", FACE_ITEM(selectFacesByMaterial)},
    {"Select faces by smooth group ...", FACE_ITEM(selectFacesBySmoothGroup)},
    {"Select visible faces ...", FACE_ITEM(selectVisibleFaces)},
    {"Select faces associated with a projector", FACE_ITEM(selectProjectorFaces)},
    {"Faces statistics ...", FACE_ITEM(openFacesStatistics)},
    {NULL, noAction},
    {"Extrude faces tool", FACE_ITEM(faceExtrude)},
    {"Rotate faces tool", FACE_ITEM(faceRotate)},
    {"Scale faces tool", FACE_ITEM(faceScale)},
    {NULL, noAction},
    {"Split middle", FACE_ITEM(faceMid)},
    {"Small middle", FACE_ITEM(faceSmall)},
    {"Flip", FACE_ITEM(faceFlip)},
    {NULL, noAction},
    {"Select vertices", FACE_ITEM(faceVertices)},
};
static_assert(sizeof facePopupEntries / sizeof *facePopupEntries == 19, "21 entries with View and its separator");

static const facePopupEntryDef selFacePopupEntries[] = {
    {"Select faces tool", FACE_ITEM(selFaceSelect)},
    {"Select faces by rectangle tool", FACE_ITEM(selFaceRectSel)},
    {"Select connected faces", FACE_ITEM(selectConnectedFaces)},
    {"Select all connected faces", FACE_ITEM(selectAllConnectedFaces)},
    {"Select faces by material ...", FACE_ITEM(selectFacesByMaterial)},
    {"Select visible faces ...", FACE_ITEM(selectVisibleFaces)},
};
static_assert(sizeof selFacePopupEntries / sizeof *selFacePopupEntries == 6, "8 entries with View and its separator");

// Builds the shared popup record for the view (viewLabel over the View
// popup, the entries, the first labelled firstLabel) and opens it at (x, y).
template <size_t N>
static void openPopup(graphObjDef *view, const char *viewLabel, const char *firstLabel,
                      const facePopupEntryDef (&entries)[N], int x, int y)
{
  graphObjDef *popup = view ? facePopupStart(view, viewLabel) : NULL;
  if (!popup)
    return;
  facePopupView = view;
  for (size_t i = 0; i < N; i++)
    menuAddItem(popup, i == 0 ? firstLabel : entries[i].label, MENU_PLAIN, entries[i].callback);
  modePopupOpen(popup, view, x, y);
}

void openFacePopup(graphObjDef *view, int x, int y)
{
  openPopup(view, rcString("popupView", "View"), rcString("popupFaceSelect", facePopupEntries[0].label),
            facePopupEntries, x, y);
}

void openSelFacePopup(graphObjDef *view, int x, int y)
{
  openPopup(view, "View", selFacePopupEntries[0].label, selFacePopupEntries, x, y);
}
