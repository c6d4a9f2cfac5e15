// The projector's textures: the colour texture and the gloss, bump and
// alpha maps, which must be monochrome and of the colour texture's size.
#include "projector.h"

#include <stdio.h>

#include "list.h"
#include "msgdlg.h"
#include "projint.h"
#include "projrec.h"
#include "raster.h"
#include "rscale.h"
#include "texture.h"
#include "view.h"

// The scene texture whose pyramid is m, NULL for none.
static textureDef *textureOfPyramid(const midmapDef *m)
{
  for (listDef *n = m ? modDoc.textures : NULL; n; n = n->next) {
    textureDef *t = (textureDef *)n->item;
    if (t && t->mipmap == m)
      return t;
  }
  return NULL;
}

static midmapDef *pyramidOf(const textureDef *t) { return t ? t->mipmap : NULL; }

static textureDef *choose(const textureDef *current)
{
  return textureOfPyramid(projectorChooseTexture(pyramidOf(current)));
}

static int sameSize(const textureDef *a, const textureDef *b)
{
  const rasterDef *ra = a->raster, *rb = b->raster;
  if (!ra || !rb)
    return ra == rb;
  return ra->width == rb->width && ra->height == rb->height;
}

// The remake of the gizmo and the mapping after a texture changed.
static void applyChange()
{
  refreshTextureProjector();
  projectorRebuild();
}

int textureProjImage()
{
  txtProjDef *p = modDoc.currentProjector;
  textureDef *chosen = p ? choose(p->texture) : NULL;
  if (!chosen) {
    projectorRebuild();
    projectorDropUvBitmaps();
    projectorRefreshAll();
    return 1;
  }
  struct {
    textureDef **map;
    const char *text, *remove;
  } maps[3] = {
      {&p->glossTexture,
       "The gloss map already associated with the object isn't of the same size than the selected diffuse map. "
       "You can:",
       "Remove Gloss Map"},
      {&p->bumpTexture,
       "The bump map already associated with the object isn't of the same size than the selected diffuse map. "
       "You can:",
       "Remove Bump Map"},
      {&p->alphaTexture,
       "The alpha map already associated with the object isn't of the same size than the selected diffuse map. "
       "You can:",
       "Remove Alpha Map"},
  };
  // One step, before the first change: a map removed (kept removed when a
  // later question is cancelled) or the texture itself.
  bool recorded = false;
  auto step = [&recorded] {
    if (!recorded)
      projectorUndoStep("Texture projector texture", modDoc.toolId);
    recorded = true;
  };
  for (auto &m : maps) {
    if (!*m.map || sameSize(*m.map, chosen))
      continue;
    if (warningDialog("Texture Projector Diffuse Map", m.text, m.remove, "Cancel Diffuse Map Selection", NULL) != 1) {
      projectorRebuild();
      projectorRefreshAll();
      return 1;
    }
    step();
    *m.map = NULL;
  }
  if (chosen != p->texture)
    step();
  p->texture = chosen;
  applyChange();
  projectorDropUvBitmaps();
  projectorRefreshAll();
  return 1;
}

// A new monochrome scene texture named by format with the name of from,
// from the grey levels of r (left to the caller); NULL when memory ran out.
static textureDef *monoTexture(const char *format, const textureDef *from, const rasterDef *r)
{
  char name[256];
  snprintf(name, sizeof name, format, from->name ? from->name : "");
  morasterDef *grey = morasterFromRaster(r);
  textureDef *t = grey ? textureNewMono(name, grey) : NULL;
  if (t)
    listAdd(&modDoc.textures, t);
  return t;
}

// The family of the three maps.
struct mapChoiceDef {
  const char *title;
  const char *format;
  textureDef *txtProjDef::*map;
};

static int chooseMap(const mapChoiceDef &c)
{
  txtProjDef *p = modDoc.currentProjector;
  if (!p) {
    projectorRebuild();
    return 1;
  }
  if (!p->texture) {
    warningDialog(c.title, "Please, select a diffuse texture before.", "Ok", NULL, NULL);
    projectorRebuild();
    return 1;
  }
  textureDef *chosen = choose(p->*c.map);
  if (chosen) {
    textureDef *copy = NULL;
    if (chosen->kind != TEXTURE_MONO) {
      int yes = warningDialog(c.title,
                              "The selected Texture is not a monochrome texture. Do you want to create a "
                              "monochrome copy ?",
                              "Yes", "No", NULL) == 1;
      copy = yes && chosen->raster ? monoTexture(c.format, chosen, chosen->raster) : NULL;
      chosen = copy;
    }
    const rasterDef *size = p->texture->raster;
    if (chosen && size && chosen->raster && !sameSize(chosen, p->texture)) {
      if (copy) {
        // The copy is ours: resampled in place, without a second question.
        if (rasterDef *r = rasterScale(copy->raster, size->width, size->height)) {
          rasterFree(copy->raster);
          copy->raster = r;
          textureUpdateMipmaps(copy);
        }
      } else if (warningDialog(c.title,
                               "The selected Texture hasn't the same size than the Diffuse Texture. Do you want "
                               "to resize it ?",
                               "Yes", "No", NULL) == 1) {
        rasterDef *r = rasterScale(chosen->raster, size->width, size->height);
        chosen = r ? monoTexture(c.format, chosen, r) : NULL;
        rasterFree(r);
      } else {
        chosen = NULL;
      }
    }
    if (chosen && chosen != p->*c.map) {
      projectorUndoStep(c.title, modDoc.toolId);
      p->*c.map = chosen;
    }
  }
  applyChange();
  projectorRefreshAll();
  return 1;
}

int textureProjGloss()
{
  return chooseMap({"Texture Projector Gloss Map", "%s_gloss", &txtProjDef::glossTexture});
}

int textureProjBump() { return chooseMap({"Texture Projector Bump Map", "%s_bump", &txtProjDef::bumpTexture}); }

int textureProjAlpha()
{
  return chooseMap({"Texture Projector Alpha Map", "%s_alpha", &txtProjDef::alphaTexture});
}
