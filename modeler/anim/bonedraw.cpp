// Drawing the skeleton over a view.
#include "bonedraw.h"

#include <string.h>

#include "boneint.h"
#include "draw.h"
#include "render3d.h"

// Paints the skeleton over one view by walking its bone tree from the root to the sons. The view's
// current tool picks one of two looks: posed, where the bone's mesh goes through its pose matrix,
// or at rest, where the colours follow the selection. Both looks take their mesh from
// projectedBoneMesh, which gives a new one that the caller must free. The drawing colour is shared
// state, so setColor has to come before the lines and markers meant to wear it.
int selectionHasBone(listDef *selection, boneDef *bone)
{
  for (listDef *l = selection; l; l = l->next)
    if (((selectionDef *)l->item)->bone == bone)
      return 1;
  return 0;
}

int selectionHasSon(listDef *selection, boneDef *bone)
{
  for (listDef *l = selection; l; l = l->next) {
    const boneDef *b = ((selectionDef *)l->item)->bone;
    if (!b)
      return 0;
    if (b->father == bone)
      return 1;
  }
  return 0;
}

// The bone's mesh (moved by its pose matrix when posed) in eye space and
// projected for the view, lit from the eye; NULL when memory ran out.
static obj3dDef *projectedBoneMesh(graphObjDef *view, const boneDef *bone, int posed)
{
  obj3dDef *m = boneMeshNew(bone);
  if (!m)
    return NULL;
  if (posed)
    obj3dTransform(m, &bone->matrix);
  viewDef *v = viewOf(view);
  // The inverse is taken on a copy, so the view's own matrix stays as it is. The inverse's
  // translation is the eye's place in the world: a view matrix that only shifts by (0, 0, -10)
  // puts the light at z = 10.
  mat3dDef inv = v->matrix;
  mat3dInvertRigid(&inv);
  lightDef light;
  memset(&light, 0, sizeof light);
  light.pos.x = inv.m[3];
  light.pos.y = inv.m[7];
  light.pos.z = inv.m[11];
  light.intensity = 1.0f;
  light.red = light.green = light.blue = 255;
  obj3dToEye(m, &v->matrix);
  if (v->orthographic) {
    obj3dProjectOrtho(m, &light);
  } else {
    // Only the perspective projection needs the focal, and it must be set before the mesh is
    // projected.
    render3dSetFocal(viewDrawFocal(view));
    obj3dProjectPerspective(m, &light);
  }
  return m;
}

static void marker(graphObjDef *view, const vec3dDef &p)
{
  int x, y;
  viewPixelOf(view, &p, &x, &y);
  drawSquareMarker(x, y, bonePickSize());
}

// A line from the bone's start to start + 3 x axis, the letter at its end.
static void axisLine(graphObjDef *view, const boneDef *bone, const vec3dDef &axis, int colour, int letter)
{
  vec3dDef tip = axis;
  vec3dScale(&tip, 3.0f);
  vec3dAdd(&tip, &tip, &bone->center);
  int x0, y0, x1, y1;
  viewPixelOf(view, &bone->center, &x0, &y0);
  viewPixelOf(view, &tip, &x1, &y1);
  setColor(colour);
  drawLine(x0, y0, x1, y1);
  putChar(letter, x1, y1);
}

static void drawPosed(graphObjDef *view, boneDef *bone)
{
  obj3dDef *m = projectedBoneMesh(view, bone, 1);
  if (m) {
    setColor(viewColors.unselectedColor);
    drawMeshWireVisible(view, m);
    obj3dFree(m);
  }
  // The end marker needs no mesh, so it is drawn even when memory ran out above.
  setColor(viewColors.selectedBoxColor);
  marker(view, bonePosedEnd(bone));
}

static void drawRest(graphObjDef *view, boneDef *bone)
{
  modDocDef *doc = viewOf(view)->doc;
  int selected = selectionHasBone(doc->selection, bone);
  obj3dDef *m = projectedBoneMesh(view, bone, 0);
  if (m) {
    // Being selected wins over being the father of a selected bone.
    setColor(selected ? BONE_COLOR_SELECTED
                      : selectionHasSon(doc->selection, bone) ? BONE_COLOR_FATHER : BONE_COLOR_OTHER);
    // The window's centre is the origin and y is subtracted because pixel rows grow downwards.
    // With cx = 100, cy = 50 and zoom 10, the point (5, 2) lands on pixel (150, 30).
    int cx = view->left + view->width / 2, cy = view->top + view->height / 2;
    float zoom = viewOf(view)->zoom;
    for (int i = 0; i < m->nbEdges; i++) {
      const vec3dDef *a = obj3dVertexEye(m, m->edges[i].vertex0), *b = obj3dVertexEye(m, m->edges[i].vertex1);
      if (a && b)
        drawLine(cx + viewTrunc(a->x * zoom), cy - viewTrunc(a->y * zoom), cx + viewTrunc(b->x * zoom),
                 cy - viewTrunc(b->y * zoom));
    }
    obj3dFree(m);
  }
  if (selected) {
    axisLine(view, bone, bone->xAxis, BONE_COLOR_X_AXIS, 'x');
    axisLine(view, bone, bone->yAxis, BONE_COLOR_Y_AXIS, 'y');
    setColor(viewColors.selectedColor);
    marker(view, boneStart(bone));
    marker(view, boneEnd(bone));
    const modObjDef *obj = doc->animObject;
    if (obj && (doc->toolId == TOOL_BONE_ATTACH || doc->toolId == TOOL_BONE_WEIGHT))
      for (int k = 0; k < bone->nbVertices; k++) {
        int i = bone->vertexIndexes[k];
        // Weights may name vertices the mesh no longer has.
        if (i < 0 || i >= obj->mesh.nbVertices)
          continue;
        const vertex3dDef &p = obj->mesh.vertices[i];
        marker(view, vec3dDef{p.x, p.y, p.z});
      }
  }
  setColor(viewColors.selectedBoxColor);
  marker(view, boneGrab(bone));
}

void drawBone(graphObjDef *view, boneDef *bone)
{
  if (!bone)
    return;
  int tool = viewOf(view)->doc->toolId;
  if (tool == TOOL_BONE_POSE || tool == TOOL_IK_TARGET || tool == TOOL_ANIM_PLAY) {
    // Returning here skips the sons too, so a cleared flag hides the whole skeleton in this view.
    if (!viewOf(view)->showBones)
      return;
    drawPosed(view, bone);
  } else if (tool == TOOL_ANIM_KEYFRAMES) {
    drawPosed(view, bone);
  } else {
    drawRest(view, bone);
  }
  for (int i = 0; i < bone->nbSons; i++)
    drawBone(view, bone->sons[i]);
}

void drawBonesOverlay(graphObjDef *view)
{
  const modObjDef *obj = viewOf(view)->doc->animObject;
  if (obj)
    drawBone(view, obj->skeleton);
}
