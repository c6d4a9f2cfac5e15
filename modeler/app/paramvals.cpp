// The parameter area's values: the refresh that fills every shown panel from
// the document, the selection and the current tool, and the shell's own
// "Material" and "3de File" panels.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "actlog.h"
#include "bonepnl.h"
#include "contain.h"
#include "list.h"
#include "mainwin.h"
#include "matbake.h"
#include "material.h"
#include "mateditor.h"
#include "moddoc.h"
#include "modobj.h"
#include "morph.h"
#include "iconart.h"
#include "objcmd.h"
#include "paramarea.h"
#include "paths.h"
#include "polysplit.h"
#include "raster.h"
#include "rscale.h"
#include "scriptrun.h"
#include "scenelight.h"
#include "scenemat.h"
#include "toolid.h"
#include "undo.h"
#include "zvmem.h"

// Turns document state into cell contents. refreshParamArea looks at the tool id, then at the
// selection kind, writes the values it can work out here, runs the modes' fill hooks for panels
// hanging in the column, and draws. Cells are addressed by field number through small setters that
// do nothing when the cell is missing, so those numbers have to follow the order of each panel's
// cells. The "Material" panel also works the other way: materialPanelEdit runs the editor and
// materialPanelApply puts the result on the selection inside an undo step. Both shell panels
// report their frames through the function declared here, because paramPanel reads them back from
// its table.
void paramAreaSetFrame(int id, graphObjDef *frame);

// ---- setting cells ----

static void setSpin(graphObjDef *frame, int n, float value, float step)
{
  graphObjDef *f = paramField(frame, n);
  if (f && f->type == GO_FLOAT_SPIN) {
    f->floatSpin.value = value;
    f->floatSpin.step = step;
    // Marks the text as out of date against the value; fieldText clears the same flag when the
    // text itself is written.
    f->floatSpin.reformat = 1;
  }
}

static void setIntSpin(graphObjDef *frame, int n, int value)
{
  graphObjDef *f = paramField(frame, n);
  if (f && f->type == GO_INT_SPIN) {
    f->intSpin.value = value;
    f->intSpin.reformat = 1;
  }
}

static void setCheck(graphObjDef *frame, int n, int value)
{
  graphObjDef *f = paramField(frame, n);
  if (f && f->type == GO_RADIO)
    f->radio.checked = (uint8_t)value;
}

// The text of a text field, or of a spinner's own buffer.
static char *fieldText(graphObjDef *f, size_t *size)
{
  if (!f)
    return NULL;
  if (f->type == GO_INPUT) {
    *size = sizeof f->input.text;
    return f->input.text;
  }
  if (f->type == GO_FLOAT_SPIN) {
    // Switched off so that the text about to be written stands. The value is not touched, so the
    // two can differ, for instance when a field is blanked for an index outside the mesh.
    f->floatSpin.reformat = 0;
    *size = sizeof f->floatSpin.text;
    return f->floatSpin.text;
  }
  if (f->type == GO_INT_SPIN) {
    f->intSpin.reformat = 0;
    *size = sizeof f->intSpin.text;
    return f->intSpin.text;
  }
  return NULL;
}

// The attribute lets the compiler check the arguments. It can also warn about an empty format, and
// callers blank a cell with "%s" and "".
__attribute__((format(printf, 3, 4))) static void setText(graphObjDef *frame, int n, const char *fmt, ...)
{
  size_t size;
  char *text = fieldText(paramField(frame, n), &size);
  // size is set only when a buffer comes back, so this test must stay ahead of vsnprintf.
  if (!text)
    return;
  va_list ap;
  va_start(ap, fmt);
  // A text longer than the cell's buffer, such as a long path, is cut and still terminated.
  vsnprintf(text, size, fmt, ap);
  va_end(ap);
}

static void setEditable(graphObjDef *frame, int n, int on)
{
  graphObjDef *f = paramField(frame, n);
  if (!f)
    return;
  if (f->type == GO_INPUT)
    f->input.editable = (uint8_t)on;
  else if (f->type == GO_FLOAT_SPIN)
    f->floatSpin.editable = (uint8_t)on;
  else if (f->type == GO_INT_SPIN)
    f->intSpin.editable = (uint8_t)on;
}

static void setLabel(graphObjDef *frame, int n, const char *label)
{
  graphObjDef *l = paramLabel(frame, n);
  if (l)
    l->prompt.label = label;
}

static void setButtonLabel(graphObjDef *frame, int n, const char *label)
{
  graphObjDef *b = paramField(frame, n);
  if (b && b->type == GO_BUTTON)
    b->button.label = label;
}

static bool shown(graphObjDef *area, graphObjDef *frame)
{
  return frame && listContains(&area->scrollPanel.children, frame);
}

// The mode's filler of panel id, when it has one and the area shows the panel.
static void fillShown(graphObjDef *area, int id)
{
  // The hook is tested first because paramPanel builds on demand: an id without a filler must not
  // cause a panel to be made.
  if (paramPanelSlots.fill[id] && shown(area, paramPanel(id)))
    paramPanelSlots.fill[id](paramPanel(id));
}

// Spinner increments follow the document's grid for each axis, so a changed grid reaches them at
// the next refresh.
static float step(int axis) { return modDoc.gridStep[axis]; }

static void renderLabels(graphObjDef *frame, const char *pov, const char *rib)
{
  // The object, scene, light and camera render panels share this layout, POV button in field 0 and
  // RIB button in field 1. Only the pointer is tested, so an empty but present text still reads
  // "Edit".
  setButtonLabel(frame, 0, pov ? "Edit POV Cmd." : "Add POV Cmd.");
  setButtonLabel(frame, 1, rib ? "Edit RIB Cmd." : "Add RIB Cmd.");
}

static void meshCounts(graphObjDef *frame, int vertices, int edges, int faces)
{
  // Serves PP_MESH and PP_SDS_MESH, so both must keep vertices, edges and faces as their first
  // three fields.
  setText(frame, 0, "%d", vertices);
  setText(frame, 1, "%d", edges);
  setText(frame, 2, "%d", faces);
}

// ---- kind 0: objects ----

// A zero subdivision count of an outline object takes the document's default
// curve subdivision, in the definition itself.
static int subdivOf(modObjDef *obj, int i)
{
  // The write happens during a refresh, so showing the object is enough to fix its count: with
  // splineRes at 8 a stored 0 becomes 8, and a later change of splineRes no longer reaches this
  // object.
  if (obj->def.intParams[i] == 0)
    obj->def.intParams[i] = modDoc.splineRes;
  return obj->def.intParams[i];
}

// Each case has to name the same panel addTypePanel chose for the type, otherwise the values land
// in a panel that is not in the column. Field numbers follow that panel's cells, not the parameter
// indexes. A type without a case writes nothing.
static void fillTypePanel(modObjDef *obj)
{
  const float *f = obj->def.floatParams;
  const int *i = obj->def.intParams;
  graphObjDef *p;
  switch (obj->def.type) {
    case CSG3D_BOX:
      p = paramPanel(PP_BOX);
      setSpin(p, 0, f[0], step(0));
      setSpin(p, 1, f[1], step(1));
      setSpin(p, 2, f[2], step(2));
      for (int k = 0; k < 3; k++)
        setIntSpin(p, 3 + k, i[k]);
      break;
    case CSG3D_THICK_CUBE:
      p = paramPanel(PP_THICK_BOX);
      for (int k = 0; k < 6; k++)
        setText(p, k, "%g", f[k]);
      // The six lengths take fields 0 to 5, so the three counts start at 6.
      for (int k = 0; k < 3; k++)
        setIntSpin(p, 6 + k, i[k]);
      break;
    case CSG3D_CYLINDER:
      p = paramPanel(PP_CYLINDER);
      setSpin(p, 0, f[0], step(0));
      setSpin(p, 1, f[1], step(1));
      setIntSpin(p, 2, i[0]);
      setIntSpin(p, 3, i[1]);
      // Only the low byte of the parameter counts as the flag, so 1 shows as checked and 256 as
      // unchecked.
      setCheck(p, 4, i[2] & 0xFF);
      setCheck(p, 5, i[3] & 0xFF);
      break;
    case CSG3D_THICK_CYLINDER:
      p = paramPanel(PP_THICK_CYLINDER);
      for (int k = 0; k < 4; k++)
        setText(p, k, "%g", f[k]);
      setText(p, 4, "%d", i[0]);
      setText(p, 5, "%d", i[1]);
      setCheck(p, 6, i[2] & 0xFF);
      setCheck(p, 7, i[3] & 0xFF);
      break;
    case CSG3D_SPHERE:
      p = paramPanel(PP_SPHERE);
      setSpin(p, 0, f[0], step(0));
      setIntSpin(p, 1, i[0]);
      setIntSpin(p, 2, i[1]);
      break;
    case CSG3D_THICK_SPHERE:
      p = paramPanel(PP_THICK_SPHERE);
      setText(p, 0, "%g", f[0]);
      setText(p, 1, "%g", f[1]);
      setText(p, 2, "%d", i[0]);
      setText(p, 3, "%d", i[1]);
      break;
    case CSG3D_GRID:
      p = paramPanel(PP_PLANE);
      setSpin(p, 0, f[0], step(0));
      setSpin(p, 1, f[1], step(1));
      // A grid stores its points per side (one made by "Add grid" 1 for
      // one cell); the fields show cells, and an edit gives cells + 1.
      setIntSpin(p, 2, i[0] > 1 ? i[0] - 1 : 1);
      // Five stored points show as 4 cells; stored values of 1 and 2 both show 1.
      setIntSpin(p, 3, i[1] > 1 ? i[1] - 1 : 1);
      setCheck(p, 4, i[2] & 0xFF);
      break;
    case CSG3D_CONE:
      p = paramPanel(PP_CONE);
      setSpin(p, 0, f[0], step(0));
      setSpin(p, 1, f[1], step(1));
      setIntSpin(p, 2, i[0]);
      setCheck(p, 3, i[1] & 0xFF);
      break;
    case CSG3D_THICK_CONE:
      p = paramPanel(PP_THICK_CONE);
      for (int k = 0; k < 4; k++)
        setText(p, k, "%g", f[k]);
      setText(p, 4, "%d", i[0]);
      setCheck(p, 5, i[1] & 0xFF);
      break;
    case CSG3D_TORUS:
      p = paramPanel(PP_TORUS);
      setSpin(p, 0, f[0], step(0));
      setSpin(p, 1, f[1], step(1));
      setIntSpin(p, 2, i[0]);
      setIntSpin(p, 3, i[1]);
      break;
    case CSG3D_THICK_TORUS:
      p = paramPanel(PP_THICK_TORUS);
      for (int k = 0; k < 3; k++)
        setText(p, k, "%g", f[k]);
      setText(p, 3, "%d", i[0]);
      setText(p, 4, "%d", i[1]);
      break;
    case CSG3D_SDS:
    case CSG3D_SYMMETRICAL_SDS: {
      setIntSpin(paramPanel(PP_SDS), 0, i[0]);
      p = paramPanel(PP_SDS_MESH);
      // The counts here are those of the display mesh, while PP_MESH shows obj->mesh, so the two
      // panels can differ. Without a display mesh the cells are blanked, or the previous object's
      // counts would stay.
      const obj3dDef *d = obj->displayMesh;
      if (d) {
        meshCounts(p, d->nbVertices, d->nbEdges, d->nbFaces);
      } else {
        for (int k = 0; k < 3; k++)
          setText(p, k, "%s", "");
      }
      break;
    }
    case CSG3D_LATHE_AXIS:
    case CSG3D_LATHE:
    case CSG3D_EXTRUDE:
    case CSG3D_SKIN:
      p = paramPanel(PP_SUBDIV2);
      setIntSpin(p, 0, subdivOf(obj, 0));
      setIntSpin(p, 1, subdivOf(obj, 1));
      break;
    case CSG3D_PYRAMID:
    case CSG3D_PLANE_POLYGON:
      setIntSpin(paramPanel(PP_SUBDIV), 0, subdivOf(obj, 0));
      break;
  }
}

static rawMaterialDef *firstMaterial(const obj3dDef *mesh)
{
  // Face 0 stands for the whole object, so an object with several materials shows just that one. A
  // mesh without faces gives NULL.
  return mesh->nbFaces > 0 ? face3dMaterial(&mesh->faces[0]) : NULL;
}

static bool fillObjects(int n, selectionDef *first)
{
  // False tells refreshParamArea to return without running the fill hooks or drawing.
  if (n < 1)
    return false;
  graphObjDef *p = paramPanel(PP_SEL_OBJECTS);
  vec3dDef c, size;
  selectionCenter(&c);
  selectionSize(&size);
  setSpin(p, 0, c.x, step(0));
  setSpin(p, 1, c.y, step(1));
  setSpin(p, 2, c.z, step(2));
  setText(p, 3, "%g", size.x);
  setText(p, 4, "%g", size.y);
  setText(p, 5, "%g", size.z);
  // Totals over the whole selection, so two cubes of 8 vertices show 16. Entries without an object
  // add nothing.
  int v = 0, e = 0, f = 0;
  for (listDef *s = modDoc.selection; s; s = s->next) {
    modObjDef *obj = ((selectionDef *)s->item)->object;
    if (obj) {
      v += obj->mesh.nbVertices;
      e += obj->mesh.nbEdges;
      f += obj->mesh.nbFaces;
    }
  }
  meshCounts(paramPanel(PP_MESH), v, e, f);
  modObjDef *obj = first->object;
  if (n == 1 && obj) {
    p = paramPanel(PP_PIVOT);
    setSpin(p, 0, obj->pivot.x, step(0));
    setSpin(p, 1, obj->pivot.y, step(1));
    setSpin(p, 2, obj->pivot.z, step(2));
    fillTypePanel(obj);
    materialPanelShow(firstMaterial(&obj->mesh));
    // The same condition under which the panel is added, a single object and this tool, so it is
    // not built for nothing.
    if (modDoc.toolId == TOOL_OBJ_SELECT)
      renderLabels(paramPanel(PP_OBJ_RENDER), obj->povText, obj->ribText);
  }
  // Shown at tool 0 for any selection.
  if (modDoc.toolId == TOOL_OBJ_SELECT)
    renderLabels(paramPanel(PP_SCENE_RENDER), modDoc.povText, modDoc.ribText);
  p = paramPanel(PP_3DE_FILE);
  if (modDoc.fileName) {
    setText(p, 0, "%s", fileDirectory(modDoc.fileName));
    setText(p, 1, "%s", fileBaseName(modDoc.fileName));
  } else {
    // Blanked on purpose: the panel outlives a document, and the former path would otherwise
    // remain.
    setText(p, 0, "%s", "");
    setText(p, 1, "%s", "");
  }
  graphObjDef *icon = paramField(p, 2);
  // The picture borrows the document's raster and does not own it. When modDoc.icon is replaced a
  // refresh has to follow, or the cell keeps pointing at the old one.
  if (icon)
    icon->picture.raster = modDoc.icon;
  return true;
}

// ---- kinds 1, 2 and 11: faces, vertices, edges ----

static void fillFaces(int n, selectionDef *first)
{
  modObjDef *obj = first->object;
  if (!obj)
    return;
  // The counts come from the first selected face's object only.
  const obj3dDef *mesh = &obj->mesh;
  meshCounts(paramPanel(PP_MESH), mesh->nbVertices, mesh->nbEdges, mesh->nbFaces);
  materialPanelShow(first->face ? face3dMaterial(first->face) : NULL);
  graphObjDef *p = paramPanel(PP_SEL_FACES);
  setText(p, 0, "%s", obj->def.name ? obj->def.name : "");
  // Field 1 has two meanings: the locked number of faces for several, the editable face index for
  // one. Label, editability and text therefore have to change together.
  if (n > 1) {
    int points = 0;
    for (listDef *s = modDoc.selection; s; s = s->next) {
      const face3dDef *face = ((selectionDef *)s->item)->face;
      // Corners are summed face by face, so a vertex shared by two faces counts twice: two
      // adjacent quads give 8, not 6.
      points += face ? face->nbPoints : 0;
    }
    setLabel(p, 1, "# faces :");
    setEditable(p, 1, 0);
    setText(p, 1, "%d", n);
    setText(p, 2, "%d", points);
    setText(p, 3, "%s", "");
  } else if (first->face) {
    const face3dDef *face = first->face;
    setLabel(p, 1, "Face nu. :");
    setEditable(p, 1, 1);
    // The index is the distance from the start of the face array, which holds only while the
    // selected face lies in this very mesh.
    setText(p, 1, "%d", (int)(face - mesh->faces));
    setText(p, 2, "%d", face->nbPoints);
    // A textured quad with no inward corner reads "convex, textured".
    int convex = face3dIsConvex(face->nbPoints, face->vertexIndexes, mesh->vertices);
    setText(p, 3, "%s%s", convex ? "convex" : "concave", face3dTextureIndex(face) >= 0 ? ", textured" : "");
  }
}

static void positionRow(graphObjDef *p, int first, int n, int index, int count, const point3dDef *at,
                        bool barycentreEditable)
{
  // first names the label's field, while the coordinates are always fields 2 to 4; both callers
  // pass 2.
  if (n > 1) {
    setLabel(p, first, "Barycenter :");
    for (int k = 0; k < 3; k++)
      setEditable(p, 2 + k, barycentreEditable);
  } else {
    setLabel(p, first, "Position :");
  }
  // A single index outside the mesh has no position, so the row is blanked and locked before the
  // coordinates in at are used.
  if (n == 1 && (index < 0 || index >= count)) {
    for (int k = 0; k < 3; k++) {
      setText(p, 2 + k, "%s", "");
      setEditable(p, 2 + k, 0);
    }
    return;
  }
  if (n == 1)
    for (int k = 0; k < 3; k++)
      setEditable(p, 2 + k, 1);
  // A barycentre that cannot be edited keeps the steps its fields already have; otherwise they
  // follow the grid.
  bool keepSteps = n > 1 && !barycentreEditable;
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = paramField(p, 2 + k);
    // Reads floatSpin without a type test, so fields 2 to 4 of these panels must be float
    // spinners.
    float s = keepSteps && f ? f->floatSpin.step : step(k);
    // Indexing from x relies on x, y and z being consecutive members of the same type.
    setSpin(p, 2 + k, (&at->x)[k], s);
  }
}

static void countRow(graphObjDef *p, int n, int index, const char *many, const char *one)
{
  // Three selected vertices show "# vertices :" with a locked 3; vertex 7 alone shows "vertex nu.
  // :" with an editable 7.
  setLabel(p, 1, n > 1 ? many : one);
  setEditable(p, 1, n == 1);
  setText(p, 1, "%d", n > 1 ? n : index);
}

static void fillVertices(int n, selectionDef *first)
{
  modObjDef *obj = first->object;
  if (!obj)
    return;
  const obj3dDef *mesh = &obj->mesh;
  meshCounts(paramPanel(PP_MESH), mesh->nbVertices, mesh->nbEdges, mesh->nbFaces);
  graphObjDef *p = paramPanel(PP_SEL_VERTICES);
  setText(p, 0, "%s", obj->def.name ? obj->def.name : "");
  countRow(p, n, first->index, "# vertices :", "vertex nu. :");
  // Zeroed because the loop below adds to it.
  point3dDef at = {};
  if (n > 1) {
    for (listDef *s = modDoc.selection; s; s = s->next) {
      int i = ((selectionDef *)s->item)->index;
      if (i >= 0 && i < mesh->nbVertices) {
        // Each vertex adds its n-th share, so x values of 1 and 3 give 0.5 + 1.5 = 2.
        at.x += mesh->vertices[i].x / n;
        at.y += mesh->vertices[i].y / n;
        at.z += mesh->vertices[i].z / n;
      }
    }
  } else if (first->index >= 0 && first->index < mesh->nbVertices) {
    at = point3dOfVertex(mesh->vertices[first->index]);
  }
  positionRow(p, 2, n, first->index, mesh->nbVertices, &at, true);
  graphObjDef *color = paramField(p, 5);
  if (color && color->type == GO_BUTTON) {
    // The button's icon is made anew at each refresh, so the former one is released first. An 80
    // by 20 button gets a 74 by 16 raster, and the tests keep both sides at 1 or more on a very
    // small button.
    rasterFree(color->button.icon);
    color->button.icon = rasterNew(color->width > 6 ? color->width - 6 : 1, color->height > 4 ? color->height - 4 : 1,
                                   0xFFFFFF);
  }
  // The spinner's present step is handed back so that a refresh leaves it alone. The 0.1 applies
  // only when the field is missing, where setSpin does nothing.
  if (modDoc.toolId == TOOL_VTX_GRAB)
    setSpin(paramPanel(PP_VERTEX_GRAB), 0, modDoc.grabRadius, paramField(paramPanel(PP_VERTEX_GRAB), 0)
                                                                   ? paramField(paramPanel(PP_VERTEX_GRAB), 0)->floatSpin.step
                                                                   : 0.1f);
}

// "Smooth", "Sharp" or "Mixed" for the crease marks of the selected edges.
static const char *creaseKind(const obj3dDef *mesh)
{
  // -1 means no usable edge yet. If it is still there at the end the answer is "Smooth".
  int seen = -1;
  for (listDef *s = modDoc.selection; s; s = s->next) {
    int i = ((selectionDef *)s->item)->index;
    if (i < 0 || i >= mesh->nbEdges)
      continue;
    int flag = mesh->edges[i].attr[2];
    // Raw marks are compared, so two different non-zero marks also count as mixed.
    if (seen >= 0 && flag != seen)
      return "Mixed";
    seen = flag;
  }
  return seen > 0 ? "Sharp" : "Smooth";
}

static void fillEdges(int n, selectionDef *first)
{
  modObjDef *obj = first->object;
  if (!obj)
    return;
  const obj3dDef *mesh = &obj->mesh;
  meshCounts(paramPanel(PP_MESH), mesh->nbVertices, mesh->nbEdges, mesh->nbFaces);
  graphObjDef *p = paramPanel(PP_SEL_EDGES);
  setText(p, 0, "%s", obj->def.name ? obj->def.name : "");
  if (obj->def.type == CSG3D_SDS || obj->def.type == CSG3D_SYMMETRICAL_SDS)
    setText(paramPanel(PP_SDS_WEIGHT), 0, "%s", creaseKind(mesh));
  countRow(p, n, first->index, "# edges :", "edge nu. :");
  point3dDef at = {};
  float length = 0;
  for (listDef *s = modDoc.selection; s; s = s->next) {
    int i = ((selectionDef *)s->item)->index;
    if (i < 0 || i >= mesh->nbEdges)
      continue;
    const vertex3dDef &a = mesh->vertices[mesh->edges[i].vertex0], &b = mesh->vertices[mesh->edges[i].vertex1];
    // Half of both ends gives the midpoint and n averages the midpoints: one edge from x 0 to x 4
    // adds 4 / 2 = 2.
    at.x += (a.x + b.x) / (2.0f * n);
    at.y += (a.y + b.y) / (2.0f * n);
    at.z += (a.z + b.z) / (2.0f * n);
    // Overwritten for each edge; the result is shown only for a single edge, where just one pass
    // writes it.
    length = sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
  // The barycentre of several edges is shown but cannot be edited, unlike that of vertices.
  positionRow(p, 2, n, first->index, mesh->nbEdges, &at, false);
  if (n == 1 && first->index >= 0 && first->index < mesh->nbEdges)
    setText(p, 5, "%g", length);
  else
    setText(p, 5, "%s", "");
}

// ---- lights, cameras, shapes ----

static void fillLight(sceneLightDef *light)
{
  // Only the two command buttons are set here; the other light panels get their values from fill
  // hooks.
  graphObjDef *p = paramPanel(PP_LIGHT_RENDER);
  renderLabels(p, light->povText, light->ribText);
}

static void fillCamera(cameraDef *camera) { renderLabels(paramPanel(PP_CAM_RENDER), camera->povText, camera->ribText); }

// ---- the refresh ----

static graphObjDef *area;

// Tools are looked at before the selection kind because several of them fill the column whatever
// is selected. The face and vertex morph tools are the exception: they fill PP_MORPH and go on to
// the selection part, matching the panels rebuildParamArea gives them.
int refreshParamArea()
{
  if (!area)
    area = getParamArea();
  if (isParamAreaHidden())
    return 1;
  int tool = modDoc.toolId;
  if (tool == TOOL_MIROR || tool == TOOL_MIROR_THICKNESS) {
    graphObjDef *p = paramPanel(PP_MIROR);
    // The thickness moves by half a grid step on the first axis: a grid of 1 gives steps of 0.5.
    setSpin(p, 0, modDoc.mirorThickness, modDoc.gridStep[0] / 2.0f);
    graphObjDraw(area);
    return 1;
  }
  if (tool == TOOL_MORPH_LIST || tool == TOOL_MORPH_FACE || tool == TOOL_MORPH_VERTEX) {
    graphObjDef *p = paramPanel(PP_MORPH);
    modObjDef *obj = modDoc.morphObject;
    setText(p, 0, "%s", obj && obj->def.name ? obj->def.name : "");
    if (modDoc.morphTarget) {
      setText(p, 1, "%s", modDoc.morphTarget->name ? modDoc.morphTarget->name : "");
      setEditable(p, 1, 1);
      setText(p, 2, "%d", modDoc.morphTarget->count);
    } else {
      setText(p, 1, "%s", "");
      // Without a target there is nothing to rename, so the name is blanked and locked.
      setEditable(p, 1, 0);
      setText(p, 2, "%s", "");
    }
    // The list tool shows PP_MORPH alone and stops here.
    if (tool == TOOL_MORPH_LIST) {
      graphObjDraw(area);
      return 1;
    }
  } else if (tool == TOOL_MODIFIER_SCRIPT || tool == TOOL_MORPH_PLAY || (tool >= TOOL_PROJECTOR && tool <= TOOL_UV_LAST)) {
    // the script, morph and projector modes fill their own panels
    if (tool == TOOL_MODIFIER_SCRIPT)
      runParamScript();
    for (int id = 0; id < PP_COUNT; id++)
      fillShown(area, id);
    graphObjDraw(area);
    return 1;
  }
  int n = listCount(modDoc.selection);
  selectionDef *first = selectionFirst(&modDoc);
  switch (modDoc.selKind) {
    case SEL_OBJECTS:
      // Nothing is left to draw in this case, since rebuildParamArea draws the emptied column
      // itself.
      if (!fillObjects(n, first))
        return 1;
      break;
    case SEL_FACES:
      if (n >= 1)
        fillFaces(n, first);
      break;
    case SEL_VERTICES:
      if (n >= 1)
        fillVertices(n, first);
      break;
    case SEL_EDGES:
      if (n >= 1)
        fillEdges(n, first);
      break;
    case SEL_SHAPES:
      // Written ahead of the fill hooks, so a filler installed for PP_SHAPE has the last word on
      // these two fields.
      if (n == 0) {
        graphObjDef *p = paramPanel(PP_SHAPE);
        setText(p, 1, "%s", "no sel. shape");
        setText(p, 2, "%s", "no sel. shape");
      }
      break;
    case SEL_LIGHTS:
      if (n == 1 && first->light)
        fillLight(first->light);
      break;
    case SEL_CAMERAS:
      if (n == 1 && first->camera)
        fillCamera(first->camera);
      break;
    case SEL_BONE_WEIGHT:
      // The key pose panels have a refresh of their own and take no part in the hook loop below.
      if (modDoc.toolId == TOOL_BONE_POSE || modDoc.toolId == TOOL_IK_TARGET) {
        refreshKeyPosePanels();
        graphObjDraw(area);
        return 1;
      }
      // The bone and joint panels need exactly one bone. Other counts fill the skeleton panel, and
      // the position panel too as long as something is selected.
      if (n != 1) {
        if (n > 0)
          fillShown(area, PP_BONE_POSITION);
        fillShown(area, PP_SKELETON);
        return 1;
      }
      break;
  }
  // Hooks come after the values set above, so a mode can replace any of them, and before the
  // drawing, so that one draw shows both.
  for (int id = 0; id < PP_COUNT; id++)
    fillShown(area, id);
  graphObjDraw(area);
  return 1;
}

// ---- the "Material" panel ----

static paramPanelDef materialPanel, filePanel;
// Ambient, diffuse and specular, in that order. They are owned here; the picture cells only point
// at them.
static rasterDef *swatches[3];

// The procedural-texture sign shown for a material whose generator has not
// made its texture yet (the installation's proctex.tga); transparent
// pixels where it is missing.
static uint32_t proceduralIcon(int x, int y)
{
  rasterDef *icon = iconArtBuiltin("proctex.tga");
  // A smaller icon fills the top left of the swatch and the remaining pixels get the filler value.
  // Only the upper bounds are tested, so x and y must not be negative.
  return icon && x < icon->width && y < icon->height ? icon->pixels[y * icon->width + x] : 0xFFFFFFFFu;
}

void buildMaterialPanel()
{
  // Makes the call cheap to repeat; materialPanelShow makes it every time.
  if (materialPanel.built)
    return;
  // Two cells to a row, empty ones included, which makes the 15 rows passed below. Field numbers
  // skip the labels: 0 is the id, 1 to 3 the swatches, 4 to 7 the numbers and 8 the button. Adding
  // a row means changing the row count and the numbers used in materialPanelShow.
  static const char *table =
      "L:mat. Id :||T||L:Ambient:|P|L:Diffuse:|P|L:Specular:|P|L:Shininess:||T||L:Transparency:||T||"
      "L:Reflexivity:||T||L:Smooth Group:||T||L:Materials :||B:Edit ...|";
  if (!paramPanelMake(&materialPanel, "Material", 2, 15, table))
    return;
  graphObjDef *frame = &materialPanel.box;
  for (int k = 0; k < 3; k++) {
    swatches[k] = rasterNew(16, 16, 0x0000FF);
    paramField(frame, 1 + k)->picture.raster = swatches[k];
  }
  paramField(frame, 0)->width = 100;
  graphObjDef *edit = paramField(frame, 8);
  edit->button.callback = materialPanelEdit;
  // The width set above came after the panel was made, so the grid is laid out again before the
  // box is fitted to it.
  gridLayout(&materialPanel.grid);
  boxFitHeight(frame);
  // Registered last, so paramPanel can only hand out a finished frame.
  paramAreaSetFrame(PP_MATERIAL, frame);
}

void freeMaterialPanel()
{
  if (!materialPanel.built)
    return;
  // Set to NULL after release because fillSwatch and materialPanelShow test the pointer before
  // writing pixels.
  for (auto &s : swatches) {
    rasterFree(s);
    s = NULL;
  }
  paramPanelFree(&materialPanel);
}

static void fillSwatch(rasterDef *r, const uint8_t rgb[3])
{
  // Packs red highest: 255, 128, 0 becomes 0xFF8000.
  if (r)
    rasterFill(r, (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2]);
}

void materialPanelShow(rawMaterialDef *mat)
{
  // fillObjects and fillFaces come here without asking paramPanel first, so the panel may not
  // exist yet.
  buildMaterialPanel();
  // Returns before any cell is touched, so with a NULL material the values shown last stay in
  // place.
  if (!materialPanel.built || !mat)
    return;
  graphObjDef *p = &materialPanel.box;
  fillSwatch(swatches[0], mat->ambient);
  rasterDef *diffuse = swatches[1];
  // For a generated texture the diffuse swatch is a thumbnail of its raster and not a plain
  // colour. Without a scaled raster the sign is drawn pixel by pixel.
  if (mat->ext && mat->ext->generator && diffuse) {
    rasterDef *scaled = mat->ext->raster ? rasterScale(mat->ext->raster, 16, 16) : NULL;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        diffuse->pixels[y * 16 + x] = scaled ? scaled->pixels[y * 16 + x] : proceduralIcon(x, y);
    // The scaled copy is made for this one fill; its pixels are already in the swatch.
    rasterFree(scaled);
  } else {
    fillSwatch(diffuse, mat->diffuse);
  }
  fillSwatch(swatches[2], mat->specular);
  setText(p, 4, "%d", mat->shininess);
  // The 0..255 scale is shown as 0..1, so 51 reads 0.2; dividing by 255.0 avoids integer division.
  setText(p, 5, "%g", mat->transparency / 255.0);
  setText(p, 6, "%g", mat->reflexivity / 255.0);
  // The cast shows the group as 0..255, so a stored -1 would read 255.
  setText(p, 7, "%d", (uint8_t)mat->smoothGroup);
  setText(p, 0, "%s", mat->name ? mat->name : "");
}

int materialPanelEdit(graphObjDef *)
{
  selectionDef *first = selectionFirst(&modDoc);
  if (!first || !first->object)
    return 1;
  logPrint("tools: down face add material");
  // Face selection starts from the selected face's material, any other kind from the first face of
  // the first object.
  rawMaterialDef *mat = modDoc.selKind == SEL_FACES && first->face ? face3dMaterial(first->face)
                                                                   : firstMaterial(&first->object->mesh);
  // Without a face there is no material to start the editor from.
  if (!mat)
    return 1;
  mat = materialEdit(mat);
  graphObjDef *params = getParamArea();
  // A NULL result, or a material that is not in the scene's list, is not put on the selection.
  if (mat && listContains(&modDoc.materials, mat)) {
    materialPanelApply(mat);
    // The other materials the editor changed: their faces elsewhere too.
    materialsRegenerateEdited();
    params->scrollPanel.needsRedraw = 1;
    refreshAll();
  } else {
    // The editor may have changed materials even when none is to be applied, so their faces are
    // still brought up to date. Every object is smoothed again because the smooth group is part of
    // a material.
    materialsRegenerateEdited();
    for (listDef *n = modDoc.objects; n; n = n->next)
      obj3dSmoothByGroup(&((modObjDef *)n->item)->mesh);
    refreshParamArea();
    params->scrollPanel.needsRedraw = 1;
    refreshViews();
  }
  return 1;
}

void materialPanelApply(rawMaterialDef *mat)
{
  if (!mat || !modDoc.selection)
    return;
  // The material and any texture it makes come with the step, which goes
  // again when nothing changed.
  undoSceneMarkDef mark;
  // Taken before the step is recorded and anything is applied, so that what is made afterwards can
  // be told from what was there.
  undoSceneMark(&mark);
  // This local holds the undo step and hides the grid step function of the same name.
  int step = undoRecordStep(UNDO_CHANGED, "Material", undoUserTool());
  materialApplyToSelection(mat, progressMaterialTextures);
  materialTexturesMade();
  modObjDef *obj = ((selectionDef *)modDoc.selection->item)->object;
  if (obj)
    obj3dSmoothByGroup(&obj->mesh);
  // Has to come before the next call, which may drop the step this one refers to.
  undoKeepMade(&mark, step, "Material");
  undoDropIfUnchanged(step);
}

// ---- the "3de File" panel ----

void build3deFilePanel()
{
  if (filePanel.built)
    return;
  // One column, so each label and each field takes a row: three pairs make 6. Fields 0, 1 and 2
  // are directory, file and picture, as fillObjects expects.
  if (!paramPanelMake(&filePanel, "3de File", 1, 6, "L:Directory :|T|L:File:|T|L:Scene Raster:|P"))
    return;
  graphObjDef *icon = paramField(&filePanel.box, 2);
  // Sized before the layout, which has to leave room for the picture.
  icon->width = icon->height = 80;
  gridLayout(&filePanel.grid);
  boxFitHeight(&filePanel.box);
  paramAreaSetFrame(PP_3DE_FILE, &filePanel.box);
}

// Has no test for a built panel, and paramAreaReset and paramValuesReset both call it in one
// reset, so paramPanelFree must accept a panel that is already empty.
void free3deFilePanel() { paramPanelFree(&filePanel); }

void paramValuesReset()
{
  freeMaterialPanel();
  free3deFilePanel();
  // With the flags left set the build functions would return at once, and no frame would be
  // registered again after a reset.
  materialPanel.built = filePanel.built = 0;
  // The next refresh then asks the main window for the column again.
  area = NULL;
}
