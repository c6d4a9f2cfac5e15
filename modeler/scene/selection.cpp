// The selection: kind changes and the measures the panels and tools take of
// the selected objects.
#include <string.h>

#include "curve3d.h"
#include "moddoc.h"
#include "modobj.h"
#include "sceneint.h"
#include "shape2d.h"

// Changes what kind of part the document's selection holds, measures the selected objects and
// marks the selection for display. All of it works on the one selection list in modDoc, whose
// records name an object and, for parts, a face or an index. The measures apply to object
// selections alone and skip records without an object. When an object is replaced or its face
// array rebuilt, the records are redirected so that they do not point into the old one.
static int objectKind(int kind)
{
  return kind == SEL_OBJECTS || kind == SEL_FACES || kind == SEL_VERTICES || kind == SEL_EDGES;
}


void setSelectionKind(unsigned kind)
{
  modDocDef *d = &modDoc;
  if (kind >= SEL_KIND_COUNT || (int)kind == d->selKind)
    return;
  if (!d->selection) {
    d->selKind = (int)kind;
    return;
  }
  if (objectKind((int)kind) && objectKind(d->selKind)) {
    // Keep the first record, reset to its object.
    selectionDef *first = (selectionDef *)d->selection->item;
    // Detached from its node before the clear, so the record can be reused and put back as the
    // only one.
    d->selection->item = NULL;
    selectionClear(d);
    if (first) {
      first->face = first->object ? first->object->mesh.faces : NULL;
      first->index = 0;
      listAdd(&d->selection, first);
    }
  } else {
    selectionClear(d);
  }
  d->selKind = (int)kind;
  sceneRefreshAll();
}

// The object's centre, projected onto its symmetry plane for symmetric types.
static void objectCenter(const modObjDef *obj, vec3dDef *out)
{
  vec3dCopy(out, &obj->center);
  plane3dDef plane;
  if ((obj->def.type == CSG3D_SYMMETRICAL || obj->def.type == CSG3D_SYMMETRICAL_SDS) &&
      modObjSymmetryPlane(obj, &plane)) {
    // The signed distance to the plane, normal . centre - D, times the normal is taken off the
    // centre. With normal (1,0,0), D 2 and centre x 5 the distance is 3 and x becomes 2. This
    // holds for a normal of length 1.
    vec3dDef n = plane.normal;
    vec3dScale(&n, vec3dDot(&plane.normal, out) - plane.D);
    vec3dSub(out, out, &n);
  }
}

vec3dDef *selectionCenter(vec3dDef *out)
{
  vec3dClear(out);
  if (modDoc.selKind != SEL_OBJECTS)
    return out;
  int n = 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s || !s->object)
      continue;
    vec3dDef c;
    objectCenter(s->object, &c);
    vec3dAdd(out, out, &c);
    n++;
  }
  if (n >= 2)
    vec3dScale(out, 1.0f / n);
  return out;
}

point3dDef *selectionBox(point3dDef *out, const vec3dDef *fallback)
{
  out->x = fallback->x;
  out->y = fallback->y;
  out->z = fallback->z;
  if (modDoc.selKind != SEL_OBJECTS)
    return out;
  int first = 1;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s || !s->object)
      continue;
    // The first object's corner replaces the fallback instead of being merged with it, so a large
    // fallback cannot win the maximum.
    if (first)
      *out = s->object->max;
    else
      vec3dMax(out, out, &s->object->max);
    first = 0;
  }
  return out;
}

vec3dDef *selectionSize(vec3dDef *out)
{
  vec3dClear(out);
  if (modDoc.selKind != SEL_OBJECTS)
    return out;
  int n = 0;
  vec3dDef min = {0, 0, 0}, max = {0, 0, 0};
  const modObjDef *only = NULL;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s || !s->object)
      continue;
    // The reflected corner 2 centre - max stands in for the minimum.
    vec3dDef lo = s->object->center;
    // Per axis, centre 3 and max 5 give 2 * 3 - 5 = 1 as the low side, so a size of 4.
    vec3dScale(&lo, 2);
    vec3dSub(&lo, &lo, &s->object->max);
    if (n == 0) {
      max = s->object->max;
      min = lo;
    } else {
      vec3dMax(&max, &max, &s->object->max);
      vec3dMin(&min, &min, &lo);
    }
    only = s->object;
    n++;
  }
  // A single object is measured from its mesh, which replaces the estimate made from its centre.
  if (n == 1)
    obj3dBoundingBox(&only->mesh, &min, &max);
  if (n > 0)
    vec3dSub(out, &max, &min);
  return out;
}

// The first record on old moves to now and is returned, with face and index reset since they
// referred to the old mesh; further records on old are removed, so now does not end up selected
// several times.
selectionDef *selectionFollowObject(const modObjDef *old, modObjDef *now)
{
  selectionDef *first = NULL;
  for (listDef *n = modDoc.selection; n;) {
    selectionDef *sel = (selectionDef *)n->item;
    // Stepped before the record may be removed from the list.
    n = n->next;
    if (!sel || sel->object != old)
      continue;
    if (!first) {
      first = sel;
      sel->object = now;
      sel->face = now->mesh.nbFaces > 0 ? now->mesh.faces : NULL;
      sel->index = 0;
    } else {
      listRemove(&modDoc.selection, sel);
      selectionFree(sel);
    }
  }
  return first;
}

void selectionRebaseFaces(face3dDef *oldFaces, int shift, int fromIndex)
{
  if (modDoc.selKind != SEL_FACES)
    return;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s || !s->object || !s->face)
      continue;
    // The old array serves only to turn the pointer into an index. With shift -1 and fromIndex 4,
    // face 6 becomes 5 and face 4 stays.
    long i = s->face - oldFaces;
    if (i > fromIndex)
      i += shift;
    modObjDef *obj = s->object;
    // A place the rebuilt array no longer has falls back to its first face.
    s->face = i >= 0 && i < obj->mesh.nbFaces ? obj->mesh.faces + i : obj->mesh.faces;
  }
}

// The mesh the views draw for the object.
static obj3dDef *displayed(modObjDef *obj)
{
  return obj->displayMesh ? obj->displayMesh : &obj->mesh;
}

static void paintFaces(obj3dDef *m, uint8_t color)
{
  for (int i = 0; i < m->nbFaces; i++)
    m->faces[i].colorIndex = color;
}

enum { VERTEX_SELECTED_BYTE = 2, EDGE_SELECTED_BYTE = 3 };

// Clears the marks of every object first, then marks the current selection, so no mark of an
// earlier selection remains.
void setVertexSelectionColors()
{
  modDocDef *d = &modDoc;
  if (!objectKind(d->selKind))
    return;
  uint8_t unselected = sceneUnselectedColor();
  uint8_t part = sceneSelectedPartColor();
  for (listDef *l = d->objects; l; l = l->next) {
    modObjDef *obj = (modObjDef *)l->item;
    paintFaces(displayed(obj), unselected);
    for (int i = 0; i < obj->mesh.nbVertices; i++)
      obj->mesh.vertices[i].extra.bytes[VERTEX_SELECTED_BYTE] = 0;
    for (int i = 0; i < obj->mesh.nbEdges; i++)
      obj->mesh.edges[i].attr[EDGE_SELECTED_BYTE] = 0;
  }
  if (!d->selection)
    return;
  if (d->selKind == SEL_OBJECTS) {
    for (listDef *l = d->selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      if (s && s->object)
        paintFaces(displayed(s->object), 215);
    }
    return;
  }
  // For parts, the first record decides which object is highlighted; records on other objects are
  // passed over.
  selectionDef *first = (selectionDef *)d->selection->item;
  if (!first || !first->object)
    return;
  modObjDef *obj = first->object;
  obj3dDef *shown = displayed(obj);
  paintFaces(shown, 215);
  for (listDef *l = d->selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!s || s->object != obj)
      continue;
    if (d->selKind == SEL_FACES && s->face) {
      long fi = s->face - obj->mesh.faces;
      if (fi < 0 || fi >= obj->mesh.nbFaces)
        continue;
      if (shown == &obj->mesh) {
        s->face->colorIndex = part;
      } else {
        // The display mesh's faces carry in spare the index of the mesh face they stand for. The
        // loop runs to the end because several may share one.
        for (int i = 0; i < shown->nbFaces; i++)
          if (shown->faces[i].spare == fi)
            shown->faces[i].colorIndex = part;
      }
    } else if (d->selKind == SEL_EDGES) {
      if (s->index >= 0 && s->index < obj->mesh.nbEdges)
        obj->mesh.edges[s->index].attr[EDGE_SELECTED_BYTE] = 1;
    } else if (d->selKind == SEL_VERTICES) {
      if (s->index >= 0 && s->index < obj->mesh.nbVertices)
        obj->mesh.vertices[s->index].extra.bytes[VERTEX_SELECTED_BYTE] = 1;
    }
  }
}

void clipboardFree()
{
  modDocDef *d = &modDoc;
  if (d->clipShapes)
    shapeSetFree(d->clipShapes);
  d->clipShapes = NULL;
  if (d->clipCurve)
    curve3dFree(d->clipCurve);
  d->clipCurve = NULL;
  modObjFree(d->clipObject);
  d->clipObject = NULL;
}
