// Overlay markers and the wireframes of draw modes 0 and 1 with the face,
// vertex and edge selection drawn over them.
#include "draw.h"
#include "font.h"
#include "modobj.h"
#include "morph.h"
#include "vertops.h"
#include "wingraph.h"
#include "view.h"
#include "zvmem.h"

void drawSquareMarker(int x, int y, int h)
{
  drawLine(x - h, y - h, x + h, y - h);
  drawLine(x + h, y - h, x + h, y + h);
  drawLine(x + h, y + h, x - h, y + h);
  drawLine(x - h, y + h, x - h, y - h);
}

typedef void (*lineFn)(int, int, int, int);

static void star(lineFn line, int x, int y, int h)
{
  line(x - h, y - h, x + h, y + h);
  line(x - h, y, x + h, y);
  line(x - h, y + h, x + h, y - h);
  line(x, y - h, x, y + h);
}

void drawStarMarker(int x, int y, int h) { star(drawLine, x, y, h); }
void drawXorStar(int x, int y, int h) { star(drawXorLine, x, y, h); }

void drawXorSquare(int x, int y, int h)
{
  drawXorLine(x - h, y - h, x + h - 1, y - h);
  drawXorLine(x + h, y - h, x + h, y + h - 1);
  drawXorLine(x + h, y + h, x - h + 1, y + h);
  drawXorLine(x - h, y + h, x - h, y - h + 1);
}

int selectionHasObject(listDef *selection, modObjDef *obj)
{
  for (listDef *l = selection; l; l = l->next)
    if (((selectionDef *)l->item)->object == obj)
      return 1;
  return 0;
}

// ---- wireframes ---------------------------------------------------------------------------

static int meshInSelection(modDocDef *doc, obj3dDef *mesh)
{
  for (listDef *l = doc->selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->object && &s->object->mesh == mesh)
      return 1;
  }
  return 0;
}

static int ownsMesh(const selectionDef *s, const obj3dDef *mesh) { return s && s->object && &s->object->mesh == mesh; }

// The projected vertices to pixels; 0 (nothing to draw) when the mesh has no
// eye positions for its vertices (memory ran out).
static int toScreen(graphObjDef *w, obj3dDef *mesh)
{
  if (mesh->nbVertices > 0 && (!mesh->eyes || mesh->nbEyes < mesh->nbVertices))
    return 0;
  float cx = (float)(w->left + w->width / 2), cy = (float)(w->top + w->height / 2);
  float zoom = viewOf(w)->zoom;
  for (int i = 0; i < mesh->nbVertices; i++) {
    vec3dDef &e = mesh->eyes[i];
    e.x = e.x * zoom + cx;
    e.y = cy - e.y * zoom;
  }
  return 1;
}

static void px(const obj3dDef *mesh, int i, int *x, int *y)
{
  *x = viewTrunc(mesh->eyes[i].x);
  *y = viewTrunc(mesh->eyes[i].y);
}

static void edgeLine(const obj3dDef *mesh, const segmentDef &e)
{
  int x0, y0, x1, y1;
  px(mesh, e.vertex0, &x0, &y0);
  px(mesh, e.vertex1, &x1, &y1);
  drawLine(x0, y0, x1, y1);
}

static void edgeMid(const obj3dDef *mesh, const segmentDef &e, int *x, int *y)
{
  const vec3dDef &a = mesh->eyes[e.vertex0], &b = mesh->eyes[e.vertex1];
  *x = viewTrunc((a.x + b.x) / 2);
  *y = viewTrunc((a.y + b.y) / 2);
}

static int edgeHidden(const obj3dDef *mesh, const segmentDef &e)
{
  return face3dHidden(&mesh->faces[e.face0]) && face3dHidden(&mesh->faces[e.face1]);
}
static int edgeFront(const obj3dDef *mesh, const segmentDef &e)
{
  return face3dVisibleAt(mesh, e.face0) || face3dVisibleAt(mesh, e.face1);
}

static void outlineFace(const obj3dDef *mesh, const face3dDef *f, int marker)
{
  if (f->nbPoints < 1)
    return;
  int lx, ly, sx = 0, sy = 0;
  px(mesh, f->vertexIndexes[f->nbPoints - 1], &lx, &ly);
  for (int i = 0; i < f->nbPoints; i++) {
    int x, y;
    px(mesh, f->vertexIndexes[i], &x, &y);
    drawLine(lx, ly, x, y);
    lx = x;
    ly = y;
    sx += x;
    sy += y;
  }
  if (marker)
    drawSquareMarker(sx / f->nbPoints, sy / f->nbPoints, 2);
}

// Digit at the centre of a face, moved by half a character cell.
static void faceDigit(const obj3dDef *mesh, const face3dDef *f, int ch)
{
  float sx = 0, sy = 0;
  for (int i = 0; i < f->nbPoints; i++) {
    sx += mesh->eyes[f->vertexIndexes[i]].x;
    sy += mesh->eyes[f->vertexIndexes[i]].y;
  }
  int n = f->nbPoints > 0 ? f->nbPoints : 1;
  putChar(ch, viewTrunc(sx / n) - charWidth / 2, viewTrunc(sy / n) + lineHeight / 2);
}

static int validEdge(const obj3dDef *mesh, int i) { return i >= 0 && i < mesh->nbEdges; }
static int validVertex(const obj3dDef *mesh, int i) { return i >= 0 && i < mesh->nbVertices; }

// Lines of the vertex normals for the normal editing tool.
static void drawNormals(graphObjDef *w, obj3dDef *mesh)
{
  modDocDef *doc = viewOf(w)->doc;
  if (doc->toolId != TOOL_VTX_EDIT_NORMAL || doc->selKind != SEL_VERTICES || !ownsMesh(selectionFirst(doc), mesh) || !mesh->nbNormals)
    return;
  int *map = obj3dNormalVertexMap(mesh);
  if (!map)
    return;
  setColor(viewColors.selectedPartColor);
  float F = viewDrawFocal(w);
  for (int i = 0; i < mesh->nbNormals; i++) {
    int v = map[i];
    if (!validVertex(mesh, v))
      continue;
    point3dDef q = {};
    q.x = mesh->vertices[v].x + 5 * mesh->normals[i].x;
    q.y = mesh->vertices[v].y + 5 * mesh->normals[i].y;
    q.z = mesh->vertices[v].z + 5 * mesh->normals[i].z;
    viewProjectPoint(w, &q, F);
    int x0, y0, x1, y1;
    px(mesh, v, &x0, &y0);
    viewPointPixel(w, &q, &x1, &y1);
    drawLine(x0, y0, x1, y1);
  }
  memFree(map);
}

// The selected edges with their digits; visibleOnly: the mode 1 rules.
static void drawEdgeSelection(graphObjDef *w, obj3dDef *mesh, int visibleOnly)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  for (listDef *l = doc->selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (!validEdge(mesh, s->index))
      continue;
    const segmentDef &e = mesh->edges[s->index];
    int front = edgeFront(mesh, e);
    if (visibleOnly && !front)
      continue;
    setColor(front || visibleOnly ? viewColors.selectedPartColor : viewColors.selectedPartBackColor);
    if (v->showMarkers) {
      int x, y;
      edgeMid(mesh, e, &x, &y);
      drawSquareMarker(x, y, 2);
    }
    edgeLine(mesh, e);
  }
  if (listCount(doc->selection) != 1)
    return;
  selectionDef *s = selectionFirst(doc);
  if (!validEdge(mesh, s->index))
    return;
  const segmentDef &e = mesh->edges[s->index];
  face3dDef *faces[2] = {obj3dFaceAt(mesh, e.face0), obj3dFaceAt(mesh, e.face1)};
  for (int k = 0; k < 2; k++) {
    face3dDef *f = faces[k];
    if (k == 1 && f == faces[0])
      break;
    if (visibleOnly && !face3dVisible(mesh, f))
      continue;
    setColor(face3dVisible(mesh, f) || visibleOnly ? viewColors.selectedPartColor : viewColors.selectedPartBackColor);
    faceDigit(mesh, f, '1' + k);
  }
}

void drawMeshWire(graphObjDef *w, obj3dDef *mesh)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  if (!toScreen(w, mesh))
    return;
  int sel = meshInSelection(doc, mesh);
  int back = sel ? viewColors.selectedBackColor : viewColors.unselectedBackColor;
  int front = sel ? viewColors.selectedColor : viewColors.unselectedColor;
  setColor(back);
  for (int i = 0; i < mesh->nbEdges; i++)
    if (!edgeHidden(mesh, mesh->edges[i]) && !edgeFront(mesh, mesh->edges[i]))
      edgeLine(mesh, mesh->edges[i]);
  setColor(front);
  for (int i = 0; i < mesh->nbEdges; i++)
    if (!edgeHidden(mesh, mesh->edges[i]) && edgeFront(mesh, mesh->edges[i]))
      edgeLine(mesh, mesh->edges[i]);
  if (v->orthographic && v->showBoundSpheres) {
    int cx = w->left + w->width / 2, cy = w->top + w->height / 2;
    float F = viewDrawFocal(w);
    for (int i = 0; i < mesh->nbBoundSpheres; i++) {
      const point3dDef &c = mesh->boundCentres[i];
      int r = viewTrunc(mesh->boundRadii[i] * F * v->zoom);
      drawEllipse(viewTrunc(c.eye.x * v->zoom + cx), viewTrunc(cy - c.eye.y * v->zoom), r, r);
    }
  }
  selectionDef *first = selectionFirst(doc);
  if (doc->selKind == SEL_FACES) {
    for (listDef *l = doc->selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      if (!ownsMesh(s, mesh))
        return;
      if (!s->face)
        continue;
      setColor(face3dVisible(mesh, s->face) ? viewColors.selectedPartColor : viewColors.selectedPartBackColor);
      outlineFace(mesh, s->face, v->showMarkers == 1);
    }
  } else if (doc->selKind == SEL_VERTICES && first && v->showMarkers == 1) {
    if (doc->toolId == TOOL_MORPH_VERTEX) {
      if (!doc->morphObject || &doc->morphObject->mesh != mesh || !doc->morphTarget)
        return;
      setColor(viewColors.selectedColor);
      const morphTargetDef *t = doc->morphTarget;
      for (int i = 0; i < t->count; i++)
        if (validVertex(mesh, t->indices[i])) {
          int x, y;
          px(mesh, t->indices[i], &x, &y);
          drawSquareMarker(x, y, 2);
        }
    } else {
      if (!ownsMesh(first, mesh))
        return;
      setColor(viewColors.selectedColor);
      for (int i = 0; i < mesh->nbVertices; i++) {
        int x, y;
        px(mesh, i, &x, &y);
        drawSquareMarker(x, y, 2);
      }
    }
    setColor(viewColors.selectedPartColor);
    for (listDef *l = doc->selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      if (validVertex(mesh, s->index)) {
        int x, y;
        px(mesh, s->index, &x, &y);
        drawSquareMarker(x, y, 2);
      }
    }
  } else if (doc->selKind == SEL_EDGES && first) {
    if (!ownsMesh(first, mesh))
      return;
    if (v->showMarkers == 1) {
      for (int pass = 0; pass < 2; pass++) {
        setColor(pass ? viewColors.selectedColor : viewColors.selectedBackColor);
        for (int i = 0; i < mesh->nbEdges; i++) {
          if (edgeFront(mesh, mesh->edges[i]) != pass)
            continue;
          int x, y;
          edgeMid(mesh, mesh->edges[i], &x, &y);
          drawSquareMarker(x, y, 2);
        }
      }
    }
    drawEdgeSelection(w, mesh, 0);
  }
  drawNormals(w, mesh);
}

// Shared by the visible and outline drawers: the selection over visible faces.
static void drawVisibleSelection(graphObjDef *w, obj3dDef *mesh, int outline)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  selectionDef *first = selectionFirst(doc);
  if (doc->selKind == SEL_FACES) {
    setColor(viewColors.selectedPartColor);
    for (listDef *l = doc->selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      if (!ownsMesh(s, mesh))
        return;
      if (s->face && face3dVisible(mesh, s->face) && !face3dHidden(s->face))
        outlineFace(mesh, s->face, !outline && v->showMarkers == 1);
    }
  } else if (doc->selKind == SEL_VERTICES && first && (outline || v->showMarkers == 1)) {
    if (!ownsMesh(first, mesh))
      return;
    setColor(viewColors.selectedPartColor);
    for (int f = 0; f < mesh->nbFaces; f++) {
      const face3dDef &face = mesh->faces[f];
      if (!face3dVisible(mesh, &face))
        continue;
      for (int k = 0; k < face.nbPoints; k++) {
        int vi = face.vertexIndexes[k];
        for (listDef *l = doc->selection; l; l = l->next)
          if (((selectionDef *)l->item)->index == vi) {
            int x, y;
            px(mesh, vi, &x, &y);
            drawSquareMarker(x, y, 2);
            break;
          }
      }
    }
  } else if (doc->selKind == SEL_EDGES && first && !outline) {
    if (!ownsMesh(first, mesh))
      return;
    if (v->showMarkers == 1) {
      setColor(viewColors.selectedColor);
      for (int i = 0; i < mesh->nbEdges; i++)
        if (edgeFront(mesh, mesh->edges[i])) {
          int x, y;
          edgeMid(mesh, mesh->edges[i], &x, &y);
          drawSquareMarker(x, y, 2);
        }
    }
    drawEdgeSelection(w, mesh, 1);
  }
  drawNormals(w, mesh);
}

void drawMeshWireVisible(graphObjDef *w, obj3dDef *mesh)
{
  if (!toScreen(w, mesh))
    return;
  modDocDef *doc = viewOf(w)->doc;
  setColor(meshInSelection(doc, mesh) ? viewColors.selectedColor : viewColors.unselectedColor);
  for (int i = 0; i < mesh->nbEdges; i++)
    if (!edgeHidden(mesh, mesh->edges[i]) && edgeFront(mesh, mesh->edges[i]))
      edgeLine(mesh, mesh->edges[i]);
  drawVisibleSelection(w, mesh, 0);
}

void drawMeshWireOutline(graphObjDef *w, obj3dDef *mesh)
{
  if (!toScreen(w, mesh))
    return;
  modDocDef *doc = viewOf(w)->doc;
  setColor(meshInSelection(doc, mesh) ? viewColors.selectedColor : viewColors.unselectedColor);
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef &e = mesh->edges[i];
    if (edgeHidden(mesh, e))
      continue;
    int v0 = face3dVisibleAt(mesh, e.face0), v1 = face3dVisibleAt(mesh, e.face1);
    if (v0 != v1 || (e.face0 == e.face1 && v0))
      edgeLine(mesh, e);
  }
  drawVisibleSelection(w, mesh, 1);
}
