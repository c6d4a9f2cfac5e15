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

// Draws meshes as lines in a view, with markers and the selection over them. The three mesh
// drawers start with toScreen, which turns the projected vertices into pixel positions in place;
// the edge, face and vertex drawing after it reads those pixels, so it must not run before. The
// mesh's edges are gathered in a batch that is flushed before the colour changes. Whether an edge
// appears, and in which colour, depends on its two faces: whether the user hid them and whether
// they are visible from the view.
void drawSquareMarker(int x, int y, int h)
{
  drawLine(x - h, y - h, x + h, y - h);
  drawLine(x + h, y - h, x + h, y + h);
  drawLine(x + h, y + h, x - h, y + h);
  drawLine(x - h, y + h, x - h, y - h);
}

// Lets star draw the same strokes with plain or XOR lines.
typedef void (*lineFn)(int, int, int, int);

static void star(lineFn line, int x, int y, int h)
{
  line(x - h, y - h, x + h, y + h);
  line(x - h, y, x + h, y);
  line(x - h, y + h, x + h, y - h);
  line(x, y - h, x, y + h);
}

void drawStarMarker(int x, int y, int h) { star(drawLine, x, y, h); }
// Drawn a second time at the same place, the XOR star takes itself away again.
void drawXorStar(int x, int y, int h) { star(drawXorLine, x, y, h); }

// Each side stops one pixel short of the next corner, because a pixel XORed twice would vanish.
// For h = 2 around (10, 10) the top runs from x = 8 to 11 and the right side starts at (12, 8).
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
    // The mesh is a member of its object, so comparing addresses finds the owner; the object must
    // be tested first, as an entry may have none.
    if (s->object && &s->object->mesh == mesh)
      return 1;
  }
  return 0;
}

// Takes a NULL entry as not owning the mesh, so the first selection can be passed without a test
// of its own.
static int ownsMesh(const selectionDef *s, const obj3dDef *mesh) { return s && s->object && &s->object->mesh == mesh; }

// The projected vertices to pixels; 0 (nothing to draw) when the mesh has no
// eye positions for its vertices (memory ran out).
static int toScreen(graphObjDef *w, obj3dDef *mesh)
{
  // A mesh without vertices passes and simply draws nothing.
  if (mesh->nbVertices > 0 && (!mesh->eyes || mesh->nbEyes < mesh->nbVertices))
    return 0;
  float cx = (float)(w->left + w->width / 2), cy = (float)(w->top + w->height / 2);
  float zoom = viewOf(w)->zoom;
  for (int i = 0; i < mesh->nbVertices; i++) {
    // Overwrites the eye positions, so a second call without a new projection would scale and
    // shift them again. With zoom 2 and the centre at (100, 50), the eye position (10, 10) becomes
    // (120, 30); y is turned over because pixel rows count downwards.
    vec3dDef &e = mesh->eyes[i];
    e.x = e.x * zoom + cx;
    e.y = cy - e.y * zoom;
  }
  return 1;
}

// Gives pixels only after toScreen. The index is not checked here: indices from selections, morph
// targets or the normal map go through validVertex first.
static void px(const obj3dDef *mesh, int i, int *x, int *y)
{
  *x = viewTrunc(mesh->eyes[i].x);
  *y = viewTrunc(mesh->eyes[i].y);
}

// Draws at once, for the selected edges, where markers and colour changes come between the lines.
static void edgeLine(const obj3dDef *mesh, const segmentDef &e)
{
  int x0, y0, x1, y1;
  px(mesh, e.vertex0, &x0, &y0);
  px(mesh, e.vertex1, &x1, &y1);
  drawLine(x0, y0, x1, y1);
}

// Edge lines gathered and drawn a batch at a time, in order (drawLines: a
// large mesh's edges are many short lines).  Flushed before the colour
// changes.
struct lineBatchDef {
  enum { SIZE = 256 };
  // Four numbers a line, x0, y0, x1, y1, so 256 lines fill 1024 places.
  int ends[4 * SIZE];
  // Counts lines, not numbers.
  int count = 0;
};

// Has to follow the last line of a run, since nothing else draws a batch that is not full.
static void batchFlush(lineBatchDef *b)
{
  drawLines(b->ends, b->count);
  b->count = 0;
}

static void batchLine(lineBatchDef *b, int x0, int y0, int x1, int y1)
{
  // With two lines already waiting, the third takes places 8 to 11.
  int *at = &b->ends[4 * b->count];
  at[0] = x0;
  at[1] = y0;
  at[2] = x1;
  at[3] = y1;
  // Flushing at the 256th line keeps count below SIZE between calls, so the next write stays
  // inside the array.
  if (++b->count == lineBatchDef::SIZE)
    batchFlush(b);
}

// drawSquareMarker's lines, in its order.
static void batchSquare(lineBatchDef *b, int x, int y, int h)
{
  batchLine(b, x - h, y - h, x + h, y - h);
  batchLine(b, x + h, y - h, x + h, y + h);
  batchLine(b, x + h, y + h, x - h, y + h);
  batchLine(b, x - h, y + h, x - h, y - h);
}

static void batchEdge(lineBatchDef *b, const obj3dDef *mesh, const segmentDef &e)
{
  int x0, y0, x1, y1;
  px(mesh, e.vertex0, &x0, &y0);
  px(mesh, e.vertex1, &x1, &y1);
  batchLine(b, x0, y0, x1, y1);
}

// Takes the middle of the float positions and converts once, which keeps the marker closer to the
// line than halving two converted ends would.
static void edgeMid(const obj3dDef *mesh, const segmentDef &e, int *x, int *y)
{
  const vec3dDef &a = mesh->eyes[e.vertex0], &b = mesh->eyes[e.vertex1];
  *x = viewTrunc((a.x + b.x) / 2);
  *y = viewTrunc((a.y + b.y) / 2);
}

static int edgeHidden(const obj3dDef *mesh, const segmentDef &e)
{
  // An edge between a hidden and a shown face stays, as it still bounds the shown one.
  return face3dHidden(&mesh->faces[e.face0]) && face3dHidden(&mesh->faces[e.face1]);
}
static int edgeFront(const obj3dDef *mesh, const segmentDef &e)
{
  return face3dVisibleAt(mesh, e.face0) || face3dVisibleAt(mesh, e.face1);
}

// What the wire modes draw an edge as: not at all (both faces hidden by
// the user), behind (no face visible), in front.
enum { EDGE_HIDDEN, EDGE_BACK, EDGE_FRONT };

// The class of every edge, from one pass over the faces (a byte each:
// hidden, visible) and one over the edges, rather than four face records
// read per edge and pass; NULL when memory runs out.
static uint8_t *edgeClasses(const obj3dDef *mesh)
{
  int F = mesh->nbFaces, E = mesh->nbEdges;
  // The extra byte keeps the request above 0 for a mesh without faces or edges, so that NULL can
  // stand for lack of memory; the cast widens the number before the addition.
  uint8_t *faces = (uint8_t *)memAlloc((int64_t)F + 1);
  uint8_t *classes = faces ? (uint8_t *)memAlloc((int64_t)E + 1) : NULL;
  if (!classes) {
    if (faces)
      memFree(faces);
    return NULL;
  }
  // Bit 0 is hidden, bit 1 is visible, so a face that is both holds 3.
  for (int f = 0; f < F; f++)
    faces[f] = (uint8_t)(face3dHidden(&mesh->faces[f]) | (face3dVisibleAt(mesh, f) != 0) << 1);
  for (int i = 0; i < E; i++) {
    const segmentDef &e = mesh->edges[i];
    // A face index outside the mesh counts as 0, neither hidden nor visible, and so leaves the
    // decision to the other face.
    int a = e.face0 >= 0 && e.face0 < F ? faces[e.face0] : 0, b = e.face1 >= 0 && e.face1 < F ? faces[e.face1] : 0;
    // The hidden test comes first and needs both faces. Faces 3 and 1 give EDGE_HIDDEN although
    // one is visible; 1 and 2 give EDGE_FRONT; 0 and 1 give EDGE_BACK.
    classes[i] = (uint8_t)(a & b & 1 ? EDGE_HIDDEN : (a | b) & 2 ? EDGE_FRONT : EDGE_BACK);
  }
  memFree(faces);
  return classes;
}

static void outlineFace(const obj3dDef *mesh, const face3dDef *f, int marker)
{
  // Without this test a face with no points would read index -1 and divide by 0 for the marker.
  if (f->nbPoints < 1)
    return;
  int lx, ly, sx = 0, sy = 0;
  // Starting from the last point makes the first line drawn the closing one, so the loop needs no
  // wrap-around.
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
  // The marker sits at the mean of the corner pixels: (0, 0), (10, 0) and (5, 9) give (5, 3).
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
  // At least 1, so a face without points does not divide by 0.
  int n = f->nbPoints > 0 ? f->nbPoints : 1;
  putChar(ch, viewTrunc(sx / n) - charWidth / 2, viewTrunc(sy / n) + lineHeight / 2);
}

static int validEdge(const obj3dDef *mesh, int i) { return i >= 0 && i < mesh->nbEdges; }
static int validVertex(const obj3dDef *mesh, int i) { return i >= 0 && i < mesh->nbVertices; }

// Lines of the vertex normals for the normal editing tool.
static void drawNormals(graphObjDef *w, obj3dDef *mesh)
{
  modDocDef *doc = viewOf(w)->doc;
  // Drawn while the normal tool is current, vertices are selected and the first selection belongs
  // to this mesh; other meshes in the view get none.
  if (doc->toolId != TOOL_VTX_EDIT_NORMAL || doc->selKind != SEL_VERTICES || !ownsMesh(selectionFirst(doc), mesh) || !mesh->nbNormals)
    return;
  // For each normal the map holds the index of its vertex. It is allocated for this call and freed
  // at the end.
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
    // The end point lies five normal lengths from the vertex. It starts from the model position,
    // because the eye positions already hold pixels, and therefore needs the projection below; the
    // start point can be read with px.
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
    // A selection index may lie outside this mesh's edges, so it is tested before use.
    if (!validEdge(mesh, s->index))
      continue;
    const segmentDef &e = mesh->edges[s->index];
    int front = edgeFront(mesh, e);
    if (visibleOnly && !front)
      continue;
    // With visibleOnly set the edges at the back have been skipped already, so the back colour is
    // used only by the full wireframe.
    setColor(front || visibleOnly ? viewColors.selectedPartColor : viewColors.selectedPartBackColor);
    if (v->showMarkers) {
      int x, y;
      edgeMid(mesh, e, &x, &y);
      drawSquareMarker(x, y, 2);
    }
    edgeLine(mesh, e);
  }
  // The digits that tell the two faces of an edge apart are drawn for a single selected edge only.
  if (listCount(doc->selection) != 1)
    return;
  selectionDef *s = selectionFirst(doc);
  if (!validEdge(mesh, s->index))
    return;
  const segmentDef &e = mesh->edges[s->index];
  face3dDef *faces[2] = {obj3dFaceAt(mesh, e.face0), obj3dFaceAt(mesh, e.face1)};
  for (int k = 0; k < 2; k++) {
    face3dDef *f = faces[k];
    // An edge with the same face on both sides gets just the digit 1; a second digit would land on
    // the first.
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
  // Each edge's class (edgeClasses) found once for both passes.
  uint8_t *classes = edgeClasses(mesh);
  // Without the class table the same class is worked out from the faces at each call, so a lack of
  // memory costs time but no lines.
  auto drawn = [mesh, classes](int i, int cls) {
    const segmentDef &e = mesh->edges[i];
    if (classes)
      return classes[i] == cls;
    return !edgeHidden(mesh, e) && (edgeFront(mesh, e) ? EDGE_FRONT : EDGE_BACK) == cls;
  };
  lineBatchDef batch;
  // The back edges go first, so that the front edges cover them where they cross.
  setColor(back);
  for (int i = 0; i < mesh->nbEdges; i++)
    if (drawn(i, EDGE_BACK))
      batchEdge(&batch, mesh, mesh->edges[i]);
  batchFlush(&batch);
  setColor(front);
  for (int i = 0; i < mesh->nbEdges; i++)
    if (drawn(i, EDGE_FRONT))
      batchEdge(&batch, mesh, mesh->edges[i]);
  batchFlush(&batch);
  // Freed only after both passes, because the lambda keeps reading the table through its copy of
  // the pointer.
  if (classes)
    memFree(classes);
  if (v->orthographic && v->showBoundSpheres) {
    int cx = w->left + w->width / 2, cy = w->top + w->height / 2;
    float F = viewDrawFocal(w);
    for (int i = 0; i < mesh->nbBoundSpheres; i++) {
      const point3dDef &c = mesh->boundCentres[i];
      // The centres are not touched by toScreen, so zoom and view centre are applied here. In the
      // orthographic view the radius scales alike at any depth, which makes a circle enough.
      int r = viewTrunc(mesh->boundRadii[i] * F * v->zoom);
      drawEllipse(viewTrunc(c.eye.x * v->zoom + cx), viewTrunc(cy - c.eye.y * v->zoom), r, r);
    }
  }
  selectionDef *first = selectionFirst(doc);
  if (doc->selKind == SEL_FACES) {
    for (listDef *l = doc->selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      // The list is taken to hold faces of one mesh: an entry of another object ends the drawing.
      // The normals skipped by this return need a vertex selection anyway.
      if (!ownsMesh(s, mesh))
        return;
      if (!s->face)
        continue;
      setColor(face3dVisible(mesh, s->face) ? viewColors.selectedPartColor : viewColors.selectedPartBackColor);
      outlineFace(mesh, s->face, v->showMarkers == 1);
    }
  } else if (doc->selKind == SEL_VERTICES && first && v->showMarkers == 1) {
    // The morph tool marks just the vertices its target lists; the other vertex tools mark all of
    // the mesh.
    if (doc->toolId == TOOL_MORPH_VERTEX) {
      if (!doc->morphObject || &doc->morphObject->mesh != mesh || !doc->morphTarget)
        return;
      setColor(viewColors.selectedColor);
      const morphTargetDef *t = doc->morphTarget;
      for (int i = 0; i < t->count; i++)
        if (validVertex(mesh, t->indices[i])) {
          int x, y;
          px(mesh, t->indices[i], &x, &y);
          batchSquare(&batch, x, y, 2);
        }
      // Flushed before the colour is set for the selected vertices, or the waiting markers would
      // be drawn in that colour.
      batchFlush(&batch);
    } else {
      if (!ownsMesh(first, mesh))
        return;
      setColor(viewColors.selectedColor);
      for (int i = 0; i < mesh->nbVertices; i++) {
        int x, y;
        px(mesh, i, &x, &y);
        batchSquare(&batch, x, y, 2);
      }
      batchFlush(&batch);
    }
    setColor(viewColors.selectedPartColor);
    // Selected vertices are drawn again over their plain markers, so this loop has to come after
    // them.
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
      // Pass 0 marks the edges at the back and pass 1 those in front, so front markers end up on
      // top. edgeFront gives exactly 0 or 1 and can be compared with the pass.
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
      // Unlike the full wireframe, this leaves out faces that are hidden or not visible instead of
      // using a back colour. The outline mode draws no centre marker.
      if (s->face && face3dVisible(mesh, s->face) && !face3dHidden(s->face))
        outlineFace(mesh, s->face, !outline && v->showMarkers == 1);
    }
  } else if (doc->selKind == SEL_VERTICES && first && (outline || v->showMarkers == 1)) {
    if (!ownsMesh(first, mesh))
      return;
    setColor(viewColors.selectedPartColor);
    // Goes through the visible faces rather than the selection, so a selected vertex is marked
    // only if a visible face uses it. A vertex shared by three such faces is drawn three times
    // with the same square, which changes nothing.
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
            // One match is enough, even if the vertex is in the selection more than once.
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
  // One colour serves the whole pass, as edges without a visible face are left out and no back
  // colour is needed.
  setColor(meshInSelection(doc, mesh) ? viewColors.selectedColor : viewColors.unselectedColor);
  lineBatchDef batch;
  for (int i = 0; i < mesh->nbEdges; i++)
    if (!edgeHidden(mesh, mesh->edges[i]) && edgeFront(mesh, mesh->edges[i]))
      batchEdge(&batch, mesh, mesh->edges[i]);
  batchFlush(&batch);
  drawVisibleSelection(w, mesh, 0);
}

void drawMeshWireOutline(graphObjDef *w, obj3dDef *mesh)
{
  if (!toScreen(w, mesh))
    return;
  modDocDef *doc = viewOf(w)->doc;
  setColor(meshInSelection(doc, mesh) ? viewColors.selectedColor : viewColors.unselectedColor);
  lineBatchDef batch;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef &e = mesh->edges[i];
    if (edgeHidden(mesh, e))
      continue;
    int v0 = face3dVisibleAt(mesh, e.face0), v1 = face3dVisibleAt(mesh, e.face1);
    // An edge belongs to the outline when just one of its faces is visible. Two different visible
    // faces give 1 and 1 and no line; an edge with the same face on both sides also gives 1 and 1
    // but is an open border, so the second test lets it through.
    if (v0 != v1 || (e.face0 == e.face1 && v0))
      batchEdge(&batch, mesh, e);
  }
  batchFlush(&batch);
  drawVisibleSelection(w, mesh, 1);
}
