// The blob mode's overlay and view popup (see blobtool.h).
#include <math.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "blob.h"
#include "blobmode.h"
#include "blobtool.h"
#include "draw.h"
#include "curve3d.h"
#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "poly3d.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

namespace {

vec3dDef v3(float x, float y, float z)
{
  vec3dDef v = {x, y, z};
  return v;
}

// Both ends go to pixels on their own and are joined by a straight screen line in the current
// colour, so callers set the colour first.
void line3d(graphObjDef *view, vec3dDef a, vec3dDef b)
{
  int x0, y0, x1, y1;
  viewPixelOf(view, &a, &x0, &y0);
  viewPixelOf(view, &b, &x1, &y1);
  drawLine(x0, y0, x1, y1);
}

void marker3d(graphObjDef *view, vec3dDef p, int half)
{
  int x, y;
  viewPixelOf(view, &p, &x, &y);
  drawSquareMarker(x, y, half);
}

// centre + m (x, y, z), m's 3x3 part only.
vec3dDef turned(const mat3dDef *m, const vec3dDef &centre, float x, float y, float z)
{
  const float *r = m->m;
  return v3(centre.x + r[0] * x + r[1] * y + r[2] * z, centre.y + r[4] * x + r[5] * y + r[6] * z,
            centre.z + r[8] * x + r[9] * y + r[10] * z);
}

const float degree = (float)M_PI / 180.0f;

// The closed 36-segment ring of the points f(a) at every 10 degrees.
template <typename F> void ring(graphObjDef *view, F at)
{
  // The walk starts at angle 0 and k = 36 comes back to 360 degrees, so the last segment closes
  // the ring without a special case.
  vec3dDef prev = at(0.0f);
  for (int k = 1; k <= 36; k++) {
    vec3dDef p = at((float)(k * 10) * degree);
    line3d(view, prev, p);
    prev = p;
  }
}

// The middle of the component's bounding box, not a centre it may store: x bounds of -10 and 30
// put the marker at x = 10.
vec3dDef markerOf(blobCompDef *c)
{
  float min[3], max[3];
  c->bounds(c, min, max);
  return v3((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2);
}

// A box size setting below 1 still gives a marker half-width of 1.
int half()
{
  int h = viewSelBoxSize();
  return h < 1 ? 1 : h;
}

// The mesh's edges: those between two faces turned away first, in back,
// then the others in front; every edge in front when all is set.
void meshEdges(graphObjDef *view, obj3dDef *mesh, int back, int front, bool all)
{
  viewProjectMesh(view, mesh, &viewOf(view)->matrix, viewLight(&modDoc));
  // Vertices are turned into pixels once here, since several edges can share one; the edge loop
  // then looks them up by index.
  std::vector<int> xs((size_t)mesh->nbVertices), ys((size_t)mesh->nbVertices);
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef p = mesh->vertices[i];
    viewPixelOf(view, &p, &xs[(size_t)i], &ys[(size_t)i]);
  }
  // Pass 0 draws the hidden edges and pass 1 the others, so front lines end up over back ones.
  // With all set the loop starts at pass 1 and the back colour goes unused.
  for (int pass = all ? 1 : 0; pass < 2; pass++) {
    setColor(pass == 0 ? back : front);
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef &e = mesh->edges[i];
      // The vertex numbers index xs and ys below, so an edge naming a vertex outside the mesh is
      // passed over.
      if (e.vertex0 < 0 || e.vertex0 >= mesh->nbVertices || e.vertex1 < 0 || e.vertex1 >= mesh->nbVertices)
        continue;
      bool hidden = !all && !face3dVisibleAt(mesh, e.face0) && !face3dVisibleAt(mesh, e.face1);
      if (all || hidden == (pass == 0))
        drawLine(xs[(size_t)e.vertex0], ys[(size_t)e.vertex0], xs[(size_t)e.vertex1], ys[(size_t)e.vertex1]);
    }
  }
}

// The radius at curve point i (an on-curve point), 0 when the list has none.
float radiusAt(const blobSplineDef *s, int i)
{
  // The number of on-curve points before i is also the slot of i's radius: with on-curve points at
  // 0, 3 and 6, point 6 reads radii[2].
  int k = blobSplineFlaggedBefore(s, i);
  return k >= 0 && k < s->radiusCount && s->radii ? s->radii[k] : 0.0f;
}

// Draws the flattened curve, then a ring and a marker at each on-curve point, and last the
// selected point with its off-curve neighbours, so that the selection lies on top. The flattened
// copy is freed here; without one the points are still drawn.
void drawSpline(graphObjDef *view, blobSplineDef *s, int index, int colour, int h)
{
  const curve3dDef *c = s->curve;
  if (!c || c->count == 0)
    return;
  auto at = [&](int i) { return v3(c->points[i].x, c->points[i].y, c->points[i].z); };
  setColor(colour);
  if (poly3dDef *poly = curve3dToPoly3d(c, modDoc.splineRes / 2)) {
    for (int i = 0; i + 1 < poly->count; i++)
      line3d(view, poly->points[i], poly->points[i + 1]);
    if (poly->count > 0) {
      // The flattening leaves each span's end out: the last point closes it.
      vec3dDef last = poly->points[poly->count - 1];
      // An open curve ends at its last on-curve point, so trailing off-curve points are stepped
      // over: with five points of which 0 and 3 are on the curve, end goes from 4 to 3.
      int end = c->count - 1;
      while (end > 0 && !c->points[end].onCurve)
        end--;
      line3d(view, last, c->closed ? static_cast<vec3dDef>(poly->points[0]) : at(end));
    }
    poly3dFree(poly);
  }
  const int n = c->count;
  for (int i = 0; i < n; i++) {
    if (!c->points[i].onCurve)
      continue;
    int before, after;
    if (c->closed) {
      before = i == 0 ? n - 1 : i - 1;
      after = i == n - 1 ? i : i + 1;
      if (i == n - 1)
        before = 0;
    } else {
      // At an end of an open curve the point stands in for its missing neighbour: with n = 4,
      // point 0 uses points 0 and 1, point 3 uses 2 and 3.
      before = i > 0 ? i - 1 : i;
      after = i + 1 < n ? i + 1 : i;
    }
    vec3dDef d = v3(c->points[after].x - c->points[before].x, c->points[after].y - c->points[before].y,
                    c->points[after].z - c->points[before].z);
    vec3dDef p = at(i);
    drawBlobRing(view, &p, &d, radiusAt(s, i));
    marker3d(view, p, h);
  }
  // The selected point number belongs to one spline, so it counts just when that spline is the
  // component being drawn.
  int sel = blobSelectedSplineComponent() == index ? blobSelectedSplinePoint() : -1;
  if (sel >= 0 && sel < n) {
    setColor(viewColors.selectedPartColor);
    marker3d(view, at(sel), h);
    for (int dir : {-1, 1}) {
      int k = sel + dir;
      // Past an end a closed curve wraps and an open one has no neighbour: with n = 6 and sel = 0,
      // dir -1 gives k = -1, which becomes 5 when closed.
      if (k < 0 || k >= n)
        k = c->closed ? (k + n) % n : -1;
      if (k < 0 || k == sel || c->points[k].onCurve)
        continue;
      line3d(view, at(sel), at(k));
      marker3d(view, at(k), h);
    }
  }
}

// The one popup record of this mode: blobPopup fills it, blobPopupMenu hands out its address and
// blobPopupReset empties it.
graphObjDef popup;

// Wraps a command that takes no arguments as a menu action, dropping the view. The lambda captures
// nothing, so fn has to be a function name, not a local variable.
#define BLOB_ITEM(fn) [](graphObjDef *) { return fn(); }

}  // namespace

// Three rings, one in each plane of the axes (xy, xz, yz), stand for the surface. Radii of 10, 20
// and 5 make the first ring reach 10 along the first axis and 20 along the second.
void drawBlobEllipsoid(graphObjDef *view, const vec3dDef *centre, const mat3dDef *axes, const float r[3])
{
  ring(view, [&](float a) { return turned(axes, *centre, r[0] * cosf(a), r[1] * sinf(a), 0.0f); });
  ring(view, [&](float a) { return turned(axes, *centre, r[0] * cosf(a), 0.0f, r[2] * sinf(a)); });
  ring(view, [&](float a) { return turned(axes, *centre, 0.0f, r[1] * cosf(a), r[2] * sinf(a)); });
}

// The ring lies in the plane across direction, which need not be of unit length: a copy is
// normalized and the caller's vector stays as it was.
void drawBlobRing(graphObjDef *view, const vec3dDef *centre, const vec3dDef *direction, float r)
{
  vec3dDef d = *direction;
  vec3dNormalize(&d);
  mat3dDef m;
  mat3dIdentity(&m);
  // The circle of the xy plane turned from z onto the direction, by whole
  // degrees about their cross product.
  vec3dDef axis = v3(-d.y, d.x, 0.0f);
  // Rounding can leave d.z just outside -1..1, where acosf gives no number and the conversion to
  // int below would be undefined.
  float cosine = d.z > 1.0f ? 1.0f : d.z < -1.0f ? -1.0f : d.z;
  int degrees = (int)(acosf(cosine) / degree);
  // A direction along z gives a zero cross product and so no axis to turn about. Along +z the
  // identity already fits; along -z a half turn about x flips y and z.
  if (axis.x != 0.0f || axis.y != 0.0f)
    mat3dFromAxisAngle(&axis, degrees, &m);
  else if (d.z < 0.0f)
    m.m[5] = m.m[10] = -1.0f;
  ring(view, [&](float a) { return turned(&m, *centre, r * cosf(a), r * sinf(a), 0.0f); });
}

// Shows either the preview mesh or the components themselves, then the selection's box markers
// over both. Does nothing without a view or a blob.
void blobDraw(graphObjDef *view)
{
  if (!view || !modDoc.blob)
    return;
  if (view->window)
    selectWindow(*view->window);
  blobDef *b = modDoc.blob;
  const int h = half();
  if (modDoc.blobPreviewOn) {
    if (obj3dDef *m = modDoc.blobPreviewMesh) {
      viewProjectMesh(view, m, &viewOf(view)->matrix, viewLight(&modDoc));
      if (viewOf(view)->drawMode == VIEW_WIRE_VISIBLE)
        drawMeshWireVisible(view, m);
      else
        drawMeshWire(view, m);
    }
    setColor(viewColors.unselectedBoxColor);
    // The preview marks all components in one colour, faces included, and does so even when there
    // is no preview mesh.
    for (int i = 0; i < b->count; i++)
      marker3d(view, markerOf(b->components[i]), h);
  } else {
    for (int i = 0; i < b->count; i++) {
      blobCompDef *c = b->components[i];
      const bool selected = blobIsSelected(i);
      const int colour = selected ? viewColors.selectedColor : viewColors.unselectedColor;
      setColor(colour);
      switch (c->kind) {
        case BLOB_SPHERE: {
          const blobSphereDef *s = (const blobSphereDef *)c;
          mat3dDef id;
          // A sphere is drawn as an ellipsoid with unturned axes and three equal radii.
          mat3dIdentity(&id);
          const float r[3] = {s->radius, s->radius, s->radius};
          vec3dDef centre = s->centre;
          drawBlobEllipsoid(view, &centre, &id, r);
          break;
        }
        case BLOB_ELLIPSE: {
          const blobEllipseDef *e = (const blobEllipseDef *)c;
          vec3dDef centre = e->centre;
          drawBlobEllipsoid(view, &centre, &e->axes, e->radii);
          break;
        }
        case BLOB_FACE: {
          blobFaceDef *f = (blobFaceDef *)c;
          // A face that has shapes shows all its edges in the front colour; one with a mesh alone
          // has its hidden edges set back.
          if (f->mesh)
            meshEdges(view, f->mesh, selected ? viewColors.selectedBackColor : viewColors.unselectedBackColor,
                      colour, f->shapes != NULL);
          // This continues the component loop, not the switch, so the marker code after the switch
          // is skipped; a break would reach it.
          continue;  // no marker
        }
        case BLOB_SPLINE: drawSpline(view, (blobSplineDef *)c, i, colour, h); break;
      }
      // Set again for each component, because the drawing above leaves its own colour behind.
      setColor(viewColors.unselectedBoxColor);
      marker3d(view, markerOf(c), h);
    }
  }
  vec3dDef centre, corner;
  if (blobSelectionBounds(view, &centre, &corner)) {
    setColor(viewColors.selectedBoxColor);
    marker3d(view, centre, h);
    marker3d(view, corner, h);
  }
}

void blobPopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&popup, view) : NULL;
  if (!m)
    return;
  // Commands that act on the selection are greyed while nothing is selected.
  const int some = blobSelectionCount() > 0 ? MENU_PLAIN : MENU_GREYED;
  auto sep = [&] { menuAddItem(m, NULL, MENU_PLAIN, noAction); };
  menuAddItem(m, "Select element tool", MENU_PLAIN, BLOB_ITEM(blobSelect));
  menuAddItem(m, "Move Selected Element tool", some, BLOB_ITEM(blobMove));
  menuAddItem(m, "Scale Selected Element tool", some, BLOB_ITEM(blobScale));
  menuAddItem(m, "Rotate Selected Element tool", some, BLOB_ITEM(blobRotate));
  menuAddItem(m, "Delete Selected Element tool", some, BLOB_ITEM(blobDelete));
  menuAddItem(m, "Duplicate Selected Element tool", some, BLOB_ITEM(blobDup));
  sep();
  menuAddItem(m, "Add Sphere component tool", MENU_PLAIN, BLOB_ITEM(blobSphere));
  menuAddItem(m, "Add Ellipse component tool", MENU_PLAIN, BLOB_ITEM(blobEllipse));
  menuAddItem(m, "Add Face component tool", MENU_PLAIN, BLOB_ITEM(blobFace));
  menuAddItem(m, "Add Spline component tool", MENU_PLAIN, BLOB_ITEM(blobSpline));
  sep();
  // The marked entry is the view shown: choosing it changes nothing.
  menuAddItem(m, "View squetch", modDoc.blobPreviewOn ? MENU_PLAIN : MENU_CHECKED,
              [](graphObjDef *) { return modDoc.blobPreviewOn ? blobView() : 1; });
  // blobView toggles between the two views, so each entry calls it just when the other view is
  // shown. The flag is read when the entry is chosen, not when the menu is built.
  menuAddItem(m, "View object", modDoc.blobPreviewOn ? MENU_CHECKED : MENU_PLAIN,
              [](graphObjDef *) { return modDoc.blobPreviewOn ? 1 : blobView(); });
  sep();
  menuAddItem(m, "Load ...", MENU_PLAIN, BLOB_ITEM(blobFileLoad));
  menuAddItem(m, "Save ...", MENU_PLAIN, BLOB_ITEM(blobFileSave));
  modePopupOpen(m, view, x, y);
}

graphObjDef *blobPopupMenu() { return &popup; }

void blobPopupReset()
{
  // The order matters: an open menu is closed while its record is still intact, and the items are
  // cleared before the memset wipes the fields that lead to them. A second reset finds isOpen zero
  // and skips the close.
  if (popup.menu.isOpen && popup.window)
    popupMenuClose(&popup);
  menuClearItems(&popup);
  memset((void *)&popup, 0, sizeof popup);
}
