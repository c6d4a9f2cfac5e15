// Helpers of the shell's tests that drive the projector and UV mode as a
// user does, in a shell started on the staged installation (shellStartTest
// with startStaged): the mode entered on the selected object from the object
// toolbox with a texture and a UV projector, one UV point dragged in a UV
// view, the top bar's Undo, and a text of what the projectors put on the
// objects, to compare a scene before and after.
#pragma once

#include <stdio.h>

#include <string>

#include "appkit.h"
#include "projector.h"
#include "texlist.h"
#include "texture.h"
#include "txtproj.h"
#include "uvint.h"
#include "uvtools.h"

// The object toolbox's "Material edit" row and the projector toolbox's
// "Select the texture" row (0-based).
enum { UVKIT_OBJ_MATERIAL_ROW = 6, UVKIT_PROJ_TEXTURE_ROW = 2 };

// A 64 x 32 checker texture added to the scene's texture list.
inline textureDef *uvkitTexture(const char *name = "checker")
{
  rasterDef *r = rasterNew(64, 32, 0x806040);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++)
      if ((x / 8 + y / 8) % 2)
        r->pixels[y * 64 + x] = 0x204080;
  textureDef *t = textureNew(name, r);
  listAppend(&modDoc.textures, t);
  return t;
}

// The row of t in the texture chooser, -1 when the scene has no t.
inline int uvkitTextureRow(const textureDef *t)
{
  int i = 0;
  for (listDef *n = modDoc.textures; n; n = n->next, i++)
    if (n->item == t)
      return i;
  return -1;
}

// Presses the top bar's Undo button.
inline void uvkitPressUndo() { appkitPressUndo(); }

// The three steps into the UV mode, each recording an undo step: the object
// toolbox's "Material edit" on the selected object (a new projector, its
// name dialog answered "Ok"), the projector toolbox's "Select the texture"
// with tex chosen, then the header's UV button (ends in tool 1025).
inline void uvkitAddProjector()
{
  ASSERT_TRUE(selectionFirstObject(&modDoc)) << "select an object first";
  viewSetTool(TOOL_OBJ_SELECT);
  harnessDrain();
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  appkitClickBar(getModeToolbox(), UVKIT_OBJ_MATERIAL_ROW);
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
}
inline void uvkitChooseTexture(textureDef *tex)
{
  int row = uvkitTextureRow(tex);
  ASSERT_GE(row, 0);
  uikitIdleSteps({[row] {
    textureList.list.selectList.selection[0] = row;
    uikitClickObj(&textureList.ok);
  }});
  appkitClickBar(getModeToolbox(), UVKIT_PROJ_TEXTURE_ROW);
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(modDoc.currentProjector);
  ASSERT_EQ(tex, modDoc.currentProjector->texture);
}
inline void uvkitUvButton()
{
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_UV);
  ASSERT_TRUE(modDoc.currentProjector);
  ASSERT_EQ(TXTPROJ_UV, modDoc.currentProjector->kind);
  ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
}

// The UV mode on the selected object as a user opens it from the object
// tool, the three steps above with tex (a new checker texture when NULL).
inline void uvkitEnterUvMode(textureDef *tex = NULL)
{
  ASSERT_TRUE(selectionFirstObject(&modDoc)) << "select an object first";
  if (!tex)
    tex = uvkitTexture();
  ASSERT_GE(uvkitTextureRow(tex), 0);
  uvkitAddProjector();
  uvkitChooseTexture(tex);
  uvkitUvButton();
}

// View i becomes a UV view at zoom 1, the texture centred, without the
// manipulators (which would take a press on points lying on one another).
inline void uvkitUvView(int i = 0)
{
  graphObjDef *w = &mainWidgets.views[i];
  viewDef *v = viewOf(w);
  v->drawMode = VIEW_UV;
  v->orthographic = 1;
  v->zoom = 1.0f;
  v->showManipulators = 0;
  v->matrix.m[3] = v->matrix.m[7] = 0.0f;
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  v->displayBitmap = 0;
  viewDraw(w);
  harnessDrain();
}

// In the UV vertex tool: UV point `point` of the current projector is
// selected by a click in UV view i (made one) and dragged by (dx, dy)
// screen pixels, one press, drag and release.
inline void uvkitDragUvPoint(int point = 0, int dx = 7, int dy = 5, int i = 0)
{
  txtProjDef *p = modDoc.currentProjector;
  ASSERT_TRUE(p && p->uvPoints && point >= 0 && point < p->uvCount);
  ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
  uvkitUvView(i);
  int x, y;
  uvToScreen(uvPlace(&mainWidgets.views[i]), (float)p->uvPoints[point][0], (float)p->uvPoints[point][1], &x, &y);
  harnessClick(mainDialog.windowKey, x, y);
  harnessDrain();
  ASSERT_TRUE(uvSelectionHas(point));
  appkitDrag(x, y, x + dx, y + dy);
}

// What the projectors put on obj: each projector's name, kind, placement,
// textures by name, faces, UV points and UV edges, then the mesh's texture
// table size and each face's colour and gloss slots with its corners'
// texture positions.
inline std::string uvkitProjectionText(const modObjDef *obj)
{
  std::string s;
  char b[256];
  auto name = [](const textureDef *t) { return std::string(t ? (t->name ? t->name : "?") : "-"); };
  s += std::string(obj->def.name ? obj->def.name : "") + "\n";
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++) {
    const txtProjDef *p = obj->projectors[i];
    snprintf(b, sizeof b, "proj %s kind %d/%d c %g %g %g s %g %g %g loops %g lum %d edited %d\n", p->name ? p->name : "",
             p->kind, p->oldKind, p->center.x, p->center.y, p->center.z, p->size.x, p->size.y, p->size.z, p->loops,
             p->luminosity, p->uvEdited);
    s += b;
    for (int k = 0; k < 12; k++) {
      snprintf(b, sizeof b, " %g", p->matrix.m[k]);
      s += b;
    }
    s += "\n maps " + name(p->texture) + " " + name(p->glossTexture) + " " + name(p->bumpTexture) + " " +
         name(p->alphaTexture) + "\n faces";
    for (int k = 0; k < p->faceCount && p->faces; k++)
      s += " " + std::to_string(p->faces[k]);
    s += "\n uv";
    for (int k = 0; k < p->uvCount && p->uvPoints; k++)
      s += " " + std::to_string(p->uvPoints[k][0]) + "," + std::to_string(p->uvPoints[k][1]);
    s += "\n seams " + std::to_string(p->seamCount) + "\n";
  }
  const obj3dDef &m = obj->mesh;
  s += "textures " + std::to_string(m.nbTextures) + "\n";
  for (int f = 0; f < m.nbFaces; f++) {
    const face3dDef *fc = &m.faces[f];
    s += "face " + std::to_string(face3dTextureIndex(fc)) + "/" + std::to_string(face3dGlossIndex(fc)) + ":";
    for (int k = 0; face3dTexturePos(fc) && k < fc->nbPoints; k++)
      s += " " + std::to_string(face3dTexturePos(fc)[k][0]) + "," + std::to_string(face3dTexturePos(fc)[k][1]);
    s += "\n";
  }
  return s;
}

// uvkitProjectionText of every scene object, in the scene's order.
inline std::string uvkitSceneText()
{
  std::string s;
  for (listDef *n = modDoc.objects; n; n = n->next)
    s += uvkitProjectionText((const modObjDef *)n->item);
  return s;
}
