// The "Material Properties" editor.
#include "mateditor.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "colordlg.h"
#include "csg3d.h"
#include "facedraw.h"
#include "iconart.h"
#include "material.h"
#include "matfile.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "multisel.h"
#include "note.h"
#include "obj3d.h"
#include "objgen.h"
#include "preview.h"
#include "progdlg.h"
#include "raster.h"
#include "renderhooks.h"
#include "rscale.h"
#include "scenemat.h"
#include "selist.h"
#include "stddlg.h"
#include "texgen.h"
#include "zvmem.h"

// All of the editor's state lives in this one record: widgets, preview, swatches, name array and
// current material. The callbacks take no context, so they reach it through E. materialEditorReset
// frees what it owns and zeroes it.
materialEditorDef materialEditor;

static materialEditorDef &E = materialEditor;

enum {
  DIALOG_WIDTH = 670,
  DIALOG_HEIGHT = 360,
  PREVIEW_SIDE = 120,
  SWATCH_WIDTH = 64,
  SWATCH_HEIGHT = 15,
  ROW_COUNT = 10,
};

// ORDER ROWS: materialEditorDef.rowLabels follows it.
static const char *const rowTexts[ROW_COUNT] = {
    "Material Id    :", "Name           :", "Clone Of       :", "Ambient Color  :", "Diffuse Color  :",
    "Specular Color :", "Shininess      :", "Transparency   :", "Reflexivity    :", "SmoothGroup    :"};
// The loops over ROW_COUNT index both rowTexts and rowLabels, so a row added to one of them alone
// would read or write past the other's end.
static_assert(sizeof rowTexts / sizeof rowTexts[0] == sizeof materialEditor.rowLabels / sizeof(graphObjDef),
              "one label per property row");

// The progress window's gauge colours (cube indices): blue done, grey to do.
enum { PROGRESS_DONE_COLOR = 5, PROGRESS_TODO_COLOR = 172 };

// ---- the material's kind and extension ------------------------------------------------------

static int isBuiltIn(const rawMaterialDef *m) { return m->id == 0 || m->id == 1; }

// Non-NULL makes m a clone. The values then come from this source, and materialEditApply copies
// them again at each change.
static rawMaterialDef *sourceOf(const rawMaterialDef *m) { return m->ext ? m->ext->linkedMaterial : NULL; }

static textureGeneratorDef *generatorOf(const rawMaterialDef *m) { return m->ext ? m->ext->generator : NULL; }

// Colours, shading, flags and texture are the user's only on a normal
// material: built-in ones keep theirs and clones follow their source.
static int isNormal(const rawMaterialDef *m) { return m && !isBuiltIn(m) && !sourceOf(m); }

// The extension, made when missing; NULL when memory runs out.
static modMatDef *extensionOf(rawMaterialDef *m)
{
  // Callers must test the result and not read m->ext on trust, because a failed modMatNew leaves
  // it NULL.
  if (!m->ext)
    m->ext = modMatNew();
  return m->ext;
}

// An extension that holds nothing any more goes.
static void dropEmptyExtension(rawMaterialDef *m)
{
  // m->ext may be NULL after this, so callers fetch the generator or texts again instead of
  // keeping an older pointer into the extension.
  if (m->ext && !modMatHasData(m->ext)) {
    modMatFree(m->ext);
    m->ext = NULL;
  }
}

// ---- widgets -------------------------------------------------------------------------------

static void redraw(graphObjDef *w)
{
  // materialEdit fills the fields once before dialogOpen. This test lets the same loading code run
  // then without drawing.
  if (E.dlg.isOpen)
    graphObjDraw(w);
}

// Packs the bytes as 0xRRGGBB, for instance {255, 128, 0} as 0xFF8000. rgbStore is the inverse and
// ignores the bits above the low 24.
static uint32_t rgbOf(const uint8_t c[3]) { return (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2]; }

static void rgbStore(uint8_t c[3], int rgb)
{
  c[0] = (uint8_t)(rgb >> 16);
  c[1] = (uint8_t)(rgb >> 8);
  c[2] = (uint8_t)rgb;
}

// Swatch k (0 ambient, 1 diffuse, 2 specular) becomes r, shown on its button.
static void setSwatch(int k, rasterDef *r)
{
  // The record owns the raster and the button only borrows the pointer. Hence r must be a fresh
  // raster that the caller does not free. Replacing the old one has to update the icon too, or the
  // button would point at freed memory.
  graphObjDef *buttons[3] = {&E.ambient, &E.diffuse, &E.specular};
  rasterFree(E.swatches[k]);
  E.swatches[k] = r;
  buttons[k]->button.icon = r;
}

// Text longer than the input's buffer is cut. The cursor is taken from the stored text, not from
// the argument, so it stays inside the buffer.
static void setText(graphObjDef *w, const char *text)
{
  snprintf(w->input.text, sizeof w->input.text, "%s", text ? text : "");
  w->input.cursor = (int32_t)strlen(w->input.text);
  w->input.scroll = 0;
}

// The number and its text are separate fields of the spin and must be set together. Assigning them
// directly does not run the change callback, so loading a material does not write back into it.
static void setInt(graphObjDef *w, int value)
{
  w->intSpin.value = value;
  snprintf(w->intSpin.text, sizeof w->intSpin.text, "%d", value);
}

// Same pairing as setInt. %g keeps six significant digits, so a byte of 128 (128 / 255) shows as
// 0.501961.
static void setFloat(graphObjDef *w, float value)
{
  w->floatSpin.value = value;
  snprintf(w->floatSpin.text, sizeof w->floatSpin.text, "%g", (double)value);
}

// The procedural-texture button's picture: a texture present or none.
static void showProceduralIcon(int present)
{
  rasterDef *icon = iconArtBuiltin(present ? "proctex.tga" : "procnone.tga");
  E.procedural.button.icon = icon;
  // Without the picture the button falls back to a letter, so that the two states can still be
  // told apart.
  E.procedural.button.label = icon ? NULL : present ? "T" : "-";
}

// ---- the list ------------------------------------------------------------------------------

static int selectedRow()
{
  // Returns -1 when nothing is selected, which also covers a list without a selection array.
  const goSelectListDef &l = E.list.selectList;
  return l.selCount > 0 && l.selection ? l.selection[0] : -1;
}

// The scene materials sorted by name, their names in the list and the
// current one's row selected.
static void fillList()
{
  // Static because the widget keeps the pointer after this function returns.
  static const char *none[] = {NULL};
  // The scene's own list is sorted, not a copy, because materialEditShow turns a row number back
  // into a material with listNth. Rows and list must therefore have the same order.
  listSort(&modDoc.materials, materialCompareNames);
  memFree(E.names);
  // Between the free and the assignment below, the widget still points at the old array, so
  // nothing may draw the list in between.
  E.names = materialNameArray();
  E.list.selectList.items = E.names ? E.names : none;
  int row = listIndexOf(modDoc.materials, E.current);
  if (row < 0)
    selectListFreeSelection(&E.list);
  else
    selectListAdd(&E.list, row);
}

static void refillList()
{
  fillList();
  redraw(&E.list);
}

// ---- the preview ---------------------------------------------------------------------------

static void freeSphereTextures(obj3dDef *mesh)
{
  // The faces keep their slot numbers, which then name nothing. The caller has to clear their maps
  // before the sphere is drawn again.
  for (int i = 0; i < mesh->nbTextures; i++)
    midmapFree(mesh->textures[i]);
  memFree(mesh->textures);
  mesh->textures = NULL;
  mesh->nbTextures = 0;
}

// New textures for the sphere when the material asks for them: none for a
// material without extension, the generator's render of every face when
// its `modified` flag is set.  Textures made for another material (the
// list moved to this one) are never kept.
static void materialPreviewRetexture(rawMaterialDef *m)
{
  obj3dDef *mesh = E.sphere;
  // Textures are kept only for an extension that is unmodified and was the last one textured. A
  // material without extension goes on each time, which costs just the loop over the faces.
  if (m->ext && !m->ext->modified && E.texturedFor == m)
    return;
  E.texturedFor = m;
  freeSphereTextures(mesh);
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    face3dClearMaps(f);
    face3dSetMaterial(f, m);
    // A plain starting routine for each face. materialEditApply picks the final ones after this
    // function returns.
    f->drawFunc = draw3dFaceFlatRaster;
  }
  if (!m->ext)
    return;
  // Cleared before rendering, so later applies of the same material reuse the textures. The
  // separate retexture flag is left alone, since it tells the caller of the editor that the
  // scene's faces need baking.
  m->ext->modified = 0;
  textureGeneratorDef *g = m->ext->generator;
  if (!g)
    return;
  texGenPrepare(g->params);
  progressDialogOpen(mesh->nbFaces, PROGRESS_DONE_COLOR, PROGRESS_TODO_COLOR, "Generating Preview");
  for (int i = 0; i < mesh->nbFaces; i++) {
    faceTextureGenerate(mesh, i, TEXGEN_DEFAULT_DENSITY, g->generate, g->params);
    // The gauge moves at every tenth face, to spend less time on drawing it.
    if (i % 10 == 0)
      progressDialogUpdate(i);
  }
  progressDialogClose();
  // Reported after the progress window has closed, once for the whole sphere and not face by face.
  renderReportScriptErrors();
}

// Brings everything that depends on the current material up to date, and is to be called after
// each change to it. Values flow from source to clone: first from m to its direct clones, then,
// when m is a clone itself, from its source into m. The preview sphere comes last, so it shows the
// resulting values.
void materialEditApply()
{
  rawMaterialDef *m = E.current;
  if (!m)
    return;
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *other = (rawMaterialDef *)n->item;
    if (other != m && sourceOf(other) == m)
      sceneMaterialAssign(other, m);
  }
  if (rawMaterialDef *source = sourceOf(m))
    sceneMaterialAssign(m, source);
  // The scene materials are up to date by now, so without a sphere there is nothing left to do.
  if (!E.sphere)
    return;
  // The faces must hold m before the smoothing. materialPreviewRetexture assigns it too, but only
  // afterwards and only when it makes new textures.
  for (int i = 0; i < E.sphere->nbFaces; i++)
    face3dSetMaterial(&E.sphere->faces[i], m);
  obj3dSmoothByGroup(E.sphere);
  materialPreviewRetexture(m);
  // Smoothing and texturing each pick a routine for one half of the face's
  // state; the renderer's routine follows from both.
  obj3dAssignDrawFuncs(E.sphere, modDoc.renderer / 8);
  redraw(&E.preview);
}

// ---- loading the fields --------------------------------------------------------------------

// The diffuse button's picture: the texture sample (made at 50 x 50 when
// missing) or the colour.
static void showDiffuse(rawMaterialDef *m)
{
  // The sample is cached in the extension, so later calls only scale it down to the button. When
  // the generator's parameters change, renewSample has to replace it, or the old picture would
  // stay.
  textureGeneratorDef *g = generatorOf(m);
  if (g && !m->ext->raster) {
    texGenPrepare(g->params);
    rasterDef *sample = textureGeneratorSample(TEXGEN_DEFAULT_DENSITY, g->generate, g->params);
    m->ext->raster = sample ? rasterScale(sample, 50, 50) : NULL;
    rasterFree(sample);
  }
  rasterDef *shown = NULL;
  if (g && m->ext->raster)
    shown = rasterScale(m->ext->raster, SWATCH_WIDTH, SWATCH_HEIGHT);
  // Reached without a generator, and also when sampling or scaling gave no raster: the button then
  // shows the plain diffuse colour. setSwatch takes over the raster in either case.
  if (!shown)
    shown = rasterNew(SWATCH_WIDTH, SWATCH_HEIGHT, rgbOf(m->diffuse));
  setSwatch(1, shown);
  showProceduralIcon(g != NULL);
}

// Serves both as the list's callback and as the general refresh, called with NULL. It ignores its
// argument and reads the selected row, which wins over E.current. Code that sets E.current must
// therefore call fillList first, as reload does, or the old row would be picked again.
int materialEditShow(graphObjDef *)
{
  rawMaterialDef *picked = (rawMaterialDef *)listNth(&modDoc.materials, selectedRow());
  if (picked)
    E.current = picked;
  rawMaterialDef *m = E.current;
  if (!m)
    return 1;
  // Exactly one of the three is 1, and built-in goes before clone. So clone implies a non-NULL
  // source, which the clone field below relies on when it reads the source's name.
  int builtIn = isBuiltIn(m), normal = isNormal(m), clone = !builtIn && !normal;
  E.pov.button.label = !builtIn && m->ext && m->ext->povText ? "Edit POV Cmd.." : "Add POV Cmd..";
  E.rib.button.label = !builtIn && m->ext && m->ext->ribText ? "Edit RIB Cmd.." : "Add RIB Cmd..";
  E.name.input.editable = !builtIn;
  // These commands write to the material's own values or remove it, so they are off for built-in
  // materials and clones. Their callbacks test editable() as well.
  for (graphObjDef *b : {&E.pov, &E.rib, &E.ambient, &E.diffuse, &E.specular, &E.procedural, &E.delButton})
    b->button.disabled = !normal;
  E.shininess.intSpin.editable = (uint8_t)normal;
  E.transparency.floatSpin.editable = (uint8_t)normal;
  E.reflexivity.floatSpin.editable = (uint8_t)normal;
  E.noShading.radio.disabled = !normal;
  E.doubleSided.radio.disabled = !normal;
  // The smooth group and the clone link may be changed on any material, built-in ones and clones
  // included. smoothGroupChanged and clonePressed accept E.current accordingly.
  E.smoothGroup.intSpin.editable = 1;
  E.cloneButton.button.disabled = 0;

  setText(&E.name, m->name);
  setSwatch(0, rasterNew(SWATCH_WIDTH, SWATCH_HEIGHT, rgbOf(m->ambient)));
  showDiffuse(m);
  setText(&E.clone, clone ? sourceOf(m)->name : "");
  setSwatch(2, rasterNew(SWATCH_WIDTH, SWATCH_HEIGHT, rgbOf(m->specular)));
  char id[16];
  snprintf(id, sizeof id, "%02d", m->id);
  setText(&E.id, id);
  setInt(&E.shininess, m->shininess);
  setFloat(&E.transparency, (float)(m->transparency / 255.0));
  setFloat(&E.reflexivity, (float)(m->reflexivity / 255.0));
  // The field is a signed byte, so the cast is needed for groups above 127: a stored -56 is shown
  // as 200.
  setInt(&E.smoothGroup, (uint8_t)m->smoothGroup);
  E.noShading.radio.checked = m->noShading;
  E.doubleSided.radio.checked = m->doubleSided;
  for (graphObjDef *w : {&E.pov, &E.rib, &E.name, &E.delButton, &E.ambient, &E.diffuse, &E.procedural,
                         &E.specular, &E.clone, &E.cloneButton, &E.id, &E.shininess, &E.transparency,
                         &E.reflexivity, &E.smoothGroup, &E.noShading, &E.doubleSided})
    redraw(w);
  // Comes last because it may render the generator on the whole sphere, with a progress window.
  // The fields already show the new material by then.
  materialEditApply();
  return 1;
}

// The reload after a command changed the current material or the list.
static void reload()
{
  // fillList must come first: it sorts the list and selects the row of E.current, which
  // materialEditShow then reads back.
  fillList();
  materialEditShow(NULL);
  redraw(&E.list);
}

// ---- colours, values and flags -------------------------------------------------------------

// The current material when the user may change its shading.
static rawMaterialDef *editable()
{
  return isNormal(E.current) ? E.current : NULL;
}

// c points into the material itself, so the chosen colour is in place before materialEditApply
// copies it to the clones and the sphere. k is the swatch index of setSwatch.
static int pickColor(uint8_t c[3], int k)
{
  rgbStore(c, colorDialog((int)rgbOf(c)));
  setSwatch(k, rasterNew(SWATCH_WIDTH, SWATCH_HEIGHT, rgbOf(c)));
  materialEditApply();
  return 1;
}

static int ambientPressed(graphObjDef *)
{
  if (rawMaterialDef *m = editable()) {
    pickColor(m->ambient, 0);
    redraw(&E.ambient);
  }
  return 1;
}

static int specularPressed(graphObjDef *)
{
  if (rawMaterialDef *m = editable()) {
    pickColor(m->specular, 2);
    redraw(&E.specular);
  }
  return 1;
}

static int diffusePressed(graphObjDef *)
{
  rawMaterialDef *m = editable();
  if (!m)
    return 1;
  // With a texture present the button offers to remove it, and the diffuse colour is left as it
  // is. Choosing a colour then takes a second press.
  if (generatorOf(m)) {
    if (warningDialog("Material", "Remove the procedural texture ?", "Yes", "No", NULL) != 1)
      return 1;
    textureGeneratorFree(m->ext->generator);
    m->ext->generator = NULL;
    dropEmptyExtension(m);
  } else {
    rgbStore(m->diffuse, colorDialog((int)rgbOf(m->diffuse)));
  }
  // dropEmptyExtension may have removed m->ext. showDiffuse fetches the generator anew and so
  // copes with both cases.
  showDiffuse(m);
  materialEditApply();
  redraw(&E.diffuse);
  redraw(&E.procedural);
  return 1;
}

// The sample the list and panel show: the middle 32 x 32 of the render.
static void renewSample(modMatDef *ext)
{
  // Expects a generator in ext. When rendering fails the raster stays NULL, and showDiffuse makes
  // another attempt.
  rasterFree(ext->raster);
  ext->raster = NULL;
  textureGeneratorDef *g = ext->generator;
  texGenPrepare(g->params);
  rasterDef *sample = textureGeneratorSample(TEXGEN_DEFAULT_DENSITY, g->generate, g->params);
  // The cut runs from 34 to 65 in both directions, which is centred when the sample is 100 pixels
  // wide and high (34 + 32 + 34).
  if (sample)
    ext->raster = rasterSub(sample, 34, 34, 32, 32);
  rasterFree(sample);
}

// Adds a generator to a material without one, or edits the present one. Either way the dialog
// works on a copy, and the material is touched only once the edit is accepted. A density of 0
// means no accepted edit: the copy is freed and the old generator stays.
static int proceduralPressed(graphObjDef *)
{
  rawMaterialDef *m = editable();
  if (!m)
    return 1;
  textureGeneratorDef *old = generatorOf(m), *copy = NULL;
  float density = 0.0f;
  if (!old) {
    listDef *names = NULL;
    for (int i = 0; i < modDoc.textureGenerators.count; i++) {
      const char *name = modDoc.textureGenerators.generators[i]->name;
      // Appended in array order, so the chosen row is directly the index into the generators. The
      // strings are borrowed, and only the list is freed below.
      listAppend(&names, (void *)(name ? name : ""));
    }
    int chosen = selectionDialog("Procedural textures", "Ok", "Cancel", names);
    listFree(&names);
    if (chosen < 0 || chosen >= modDoc.textureGenerators.count)
      return 1;
    copy = textureGeneratorDup(modDoc.textureGenerators.generators[chosen]);
    density = copy ? textureGeneratorEdit(copy, TEXGEN_DEFAULT_DENSITY) : 0.0f;
    // The extension is made only after the edit was accepted, so cancelling does not leave an
    // empty one on the material.
    modMatDef *ext = density != 0.0f ? extensionOf(m) : NULL;
    if (!ext) {
      textureGeneratorFree(copy);
      return 1;
    }
    ext->generator = copy;
    ext->density = density;
    // Two readers, two flags: modified makes the preview sphere render again, retexture marks the
    // scene's faces for baking.
    ext->modified = ext->retexture = 1;
  } else {
    m->ext->modified = 0;
    copy = textureGeneratorDup(old);
    density = copy ? textureGeneratorEdit(copy, m->ext->density) : 0.0f;
    if (density == 0.0f) {
      textureGeneratorFree(copy);
      return 1;
    }
    // The comparison needs both parameter sets, so it has to come before the old generator is
    // freed. Equal parameters leave the flags alone and spare a new rendering.
    int same = texGenParamsEqual(old->params, copy->params);
    if (!same)
      m->ext->modified = m->ext->retexture = 1;
    textureGeneratorFree(old);
    m->ext->generator = copy;
    m->ext->density = density;
  }
  // Must precede materialEditShow, whose diffuse button is drawn from this cached sample.
  renewSample(m->ext);
  materialEditShow(NULL);
  return 1;
}

static int shininessChanged(graphObjDef *w)
{
  if (rawMaterialDef *m = editable()) {
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, but would become
    // 44 as a bare byte.
    m->shininess = (uint8_t)(w->intSpin.value < 0 ? 0 : w->intSpin.value > 255 ? 255 : w->intSpin.value);
    materialEditApply();
  }
  return 1;
}

// Uses E.current instead of editable(), because the smooth group is open on every material. The
// range 0 to 255 is stored in a signed byte, so 200 is kept as -56 and materialEditShow casts it
// back.
static int smoothGroupChanged(graphObjDef *w)
{
  if (rawMaterialDef *m = E.current) {
    m->smoothGroup = (int8_t)(uint8_t)(w->intSpin.value < 0 ? 0 : w->intSpin.value > 255 ? 255 : w->intSpin.value);
    materialEditApply();
  }
  return 1;
}

// A fraction 0..1 as the byte trunc(value x 255).
static uint8_t fractionByte(float v)
{
  // Written as a negation so that NaN gives 0 too, like zero and negative values. In between the
  // result is cut, not rounded: 0.5 gives 127.
  if (!(v > 0.0f))
    return 0;
  return v >= 1.0f ? 255 : (uint8_t)(v * 255.0f);
}

static int transparencyChanged(graphObjDef *w)
{
  if (rawMaterialDef *m = editable()) {
    m->transparency = fractionByte(w->floatSpin.value);
    materialEditApply();
  }
  return 1;
}

static int reflexivityChanged(graphObjDef *w)
{
  if (rawMaterialDef *m = editable()) {
    m->reflexivity = fractionByte(w->floatSpin.value);
    materialEditApply();
  }
  return 1;
}

// Both check boxes share this callback, so it reads both and does not need to know which one was
// pressed.
static int flagChanged(graphObjDef *)
{
  if (rawMaterialDef *m = editable()) {
    m->noShading = E.noShading.radio.checked ? 1 : 0;
    m->doubleSided = E.doubleSided.radio.checked ? 1 : 0;
    materialEditApply();
  }
  return 1;
}

// Clones may be renamed, built-in materials may not. The old name is freed only once the copy
// exists, so running out of memory changes nothing. The list is rebuilt because the name is its
// sort key. Equal names are let through here and caught by namesClash on closing.
static int nameChanged(graphObjDef *w)
{
  rawMaterialDef *m = E.current;
  if (!m || isBuiltIn(m))
    return 1;
  char *copy = memStrdup(w->input.text);
  if (!copy)
    return 1;
  memFree(m->name);
  m->name = copy;
  refillList();
  return 1;
}

// ---- clone link and renderer texts ---------------------------------------------------------

static int clonePressed(graphObjDef *)
{
  rawMaterialDef *m = E.current;
  if (!m)
    return 1;
  listDef *candidates = NULL, *names = NULL;
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *other = (rawMaterialDef *)n->item;
    // Neither the material itself nor another clone is offered, so the chosen source holds values
    // of its own. Both lists grow by the same call at the same time, which makes a row of names an
    // index into candidates.
    if (other != m && !sourceOf(other)) {
      listAdd(&candidates, other);
      listAdd(&names, (void *)(other->name ? other->name : ""));
    }
  }
  // The blank entry has a NULL candidate and stands for no source. That is why a cancelled dialog
  // has to be told apart by chosen < 0 and not by the NULL source.
  listAdd(&candidates, NULL);
  listAdd(&names, (void *)"");
  int chosen = selectionDialog("Clone Material", "Ok", "Cancel", names);
  rawMaterialDef *source = chosen >= 0 ? (rawMaterialDef *)listNth(&candidates, chosen) : NULL;
  listFree(&names);
  listFree(&candidates);
  if (chosen < 0)
    return 1;
  if (!source) {
    // Choosing the blank entry drops the whole extension and not just the link. Linking, below,
    // keeps whatever else the extension holds.
    modMatFree(m->ext);
    m->ext = NULL;
  } else if (modMatDef *ext = extensionOf(m)) {
    ext->linkedMaterial = source;
  }
  // Applied before showing, so that a new clone has its source's values when the fields are
  // loaded.
  materialEditApply();
  materialEditShow(NULL);
  return 1;
}

// The POV or RIB text of the current material through the note dialog.
static void editRendererText(int rib)
{
  rawMaterialDef *m = editable();
  if (!m)
    return;
  char *present = m->ext ? (rib ? m->ext->ribText : m->ext->povText) : NULL;
  const char *title = present ? (rib ? "Edit Material RIB command" : "Edit Material POV command")
                              : (rib ? "Add Material RIB command" : "Add Material POV command");
  char *text = noteDialog(title, present ? present : "");
  // An empty or NULL text takes the other branch, which removes the stored one.
  if (text && text[0]) {
    if (modMatDef *ext = extensionOf(m)) {
      char *&slot = rib ? ext->ribText : ext->povText;
      memFree(slot);
      slot = text;
      // The extension owns the text now, and clearing the pointer keeps the memFree at the end
      // from freeing it. When no extension could be made, that call frees the text.
      text = NULL;
    }
  } else if (m->ext) {
    char *&slot = rib ? m->ext->ribText : m->ext->povText;
    memFree(slot);
    slot = NULL;
    dropEmptyExtension(m);
  }
  memFree(text);
  materialEditApply();
  materialEditShow(NULL);
}

static int povPressed(graphObjDef *)
{
  editRendererText(0);
  return 1;
}

static int ribPressed(graphObjDef *)
{
  editRendererText(1);
  return 1;
}

// ---- new and delete ------------------------------------------------------------------------

static int newPressed(graphObjDef *)
{
  if (!E.current)
    return 1;
  // The highest id is searched, not the count, so gaps left by deleted materials cannot lead to an
  // id already in use. With 7 as the highest, the new material gets id 8 and the name "material
  // 009".
  int highest = -1;
  for (listDef *n = modDoc.materials; n; n = n->next)
    if (((rawMaterialDef *)n->item)->id > highest)
      highest = ((rawMaterialDef *)n->item)->id;
  rawMaterialDef *made = sceneMaterialDup(E.current);
  char name[32];
  snprintf(name, sizeof name, "material %03d", highest + 2);
  char *copy = made ? memStrdup(name) : NULL;
  // Until listAdd succeeds the scene is unchanged, so on failure freeing the two copies is enough.
  if (!copy || !listAdd(&modDoc.materials, made)) {
    memFree(copy);
    sceneMaterialFree(made);
    return 1;
  }
  made->id = highest + 1;
  memFree(made->name);
  made->name = copy;
  // Set before reload, which selects the row of E.current.
  E.current = made;
  reload();
  return 1;
}

// Materials are matched by id, not by address. A NULL mesh uses nothing, and faces without a
// material are passed over.
static int usesMaterial(const obj3dDef *mesh, int id)
{
  for (int i = 0; mesh && i < mesh->nbFaces; i++)
    if (face3dMaterial(&mesh->faces[i]) && face3dMaterial(&mesh->faces[i])->id == id)
      return 1;
  return 0;
}

// Matches as usesMaterial does and also accepts a NULL mesh, so callers can pass a display or
// history mesh that may be absent.
static void replaceMaterial(obj3dDef *mesh, int id, rawMaterialDef *by)
{
  for (int i = 0; mesh && i < mesh->nbFaces; i++)
    if (face3dMaterial(&mesh->faces[i]) && face3dMaterial(&mesh->faces[i])->id == id)
      face3dSetMaterial(&mesh->faces[i], by);
}

// The meshes a history keeps point to scene materials as the object's does.
static void replaceInHistory(csg3dDef *node, int id, rawMaterialDef *by)
{
  replaceMaterial(node->mesh, id, by);
  for (int i = 0; i < node->childCount; i++)
    if (node->children && node->children[i])
      replaceInHistory(node->children[i], id, by);
}

// Carries the arguments of replaceInKept through the void pointer of modDocForEachKeptObject.
struct replaceInKeptDef {
  int id;
  rawMaterialDef *by;
};

// Copies kept aside (undo ring, clipboard) follow the scene's faces, so that
// what comes back never names the freed material, nor a later one that gets
// its address.
static void replaceInKept(modObjDef *obj, void *ctx)
{
  const replaceInKeptDef *r = (const replaceInKeptDef *)ctx;
  replaceMaterial(&obj->mesh, r->id, r->by);
  replaceInHistory(&obj->def, r->id, r->by);
}

static int delPressed(graphObjDef *)
{
  rawMaterialDef *m = editable();
  if (!m)
    return 1;
  // Only the objects' current meshes decide whether to ask, and the search stops at the first
  // user. History and kept copies are repointed below without a question.
  int used = 0;
  for (listDef *n = modDoc.objects; n && !used; n = n->next)
    used = usesMaterial(&((modObjDef *)n->item)->mesh, m->id);
  if (used && warningDialog("Material", "Thsi material is in use. Delete anyway ?", "Yes", "No", NULL) != 1)
    return 1;
  // A material with a smooth group is replaced by the smooth default, one with group 0 by the flat
  // default, so the faces keep roughly their shading.
  rawMaterialDef *by = m->smoothGroup != 0 ? &defaultSmoothMat : &defaultMat;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    // Every pointer to m has to be gone before it is freed: in the mesh, the display mesh and the
    // history of each object, then in the kept copies, the clones and the preview sphere.
    replaceMaterial(&obj->mesh, m->id, by);
    replaceMaterial(obj->displayMesh, m->id, by);
    replaceInHistory(&obj->def, m->id, by);
  }
  replaceInKeptDef kept = {m->id, by};
  modDocForEachKeptObject(&modDoc, replaceInKept, &kept);
  // Clones keep the values they copied but lose the link to the freed
  // material.
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *other = (rawMaterialDef *)n->item;
    if (sourceOf(other) == m) {
      other->ext->linkedMaterial = NULL;
      dropEmptyExtension(other);
    }
  }
  if (E.sphere)
    for (int i = 0; i < E.sphere->nbFaces; i++)
      face3dSetMaterial(&E.sphere->faces[i], by);
  // A later material could be allocated at the freed address, and materialPreviewRetexture would
  // then take the old textures for its own.
  E.texturedFor = NULL;
  listRemove(&modDoc.materials, m);
  sceneMaterialFree(m);
  // Has to replace the freed pointer before reload, which looks up and shows E.current.
  E.current = by;
  reload();
  return 1;
}

// ---- files, replace, help, Ok --------------------------------------------------------------

static int replacePressed(graphObjDef *)
{
  if (E.current)
    materialReplaceDialog(E.current->id);
  return 1;
}

static int loadPressed(graphObjDef *)
{
  materialFileLoad();
  reload();
  return 1;
}

static int savePressed(graphObjDef *)
{
  materialFileSave();
  reload();
  return 1;
}

static int helpPressed(graphObjDef *)
{
  renderShowHelpPage("material_raw.html");
  return 1;
}

// 1 when two scene materials have the same name (after the warning).
static int namesClash()
{
  // Compares each pair once. A missing name counts as an empty one, so two unnamed materials clash
  // as well.
  for (listDef *a = modDoc.materials; a; a = a->next)
    for (listDef *b = a->next; b; b = b->next) {
      const char *na = ((rawMaterialDef *)a->item)->name, *nb = ((rawMaterialDef *)b->item)->name;
      if (strcmp(na ? na : "", nb ? nb : "") == 0) {
        warningDialog("Material", "You can't define two materials with the same name", "Ok", NULL, NULL);
        return 1;
      }
    }
  return 0;
}

static int okPressed(graphObjDef *)
{
  // On a clash the dialog stays open, so the user can rename one of the two.
  if (namesClash())
    return 1;
  dialogClose(E.dlg.windowKey);
  return 0;
}

// The close box ends the dialog as Ok does.
static int closed(dialogDef *)
{
  return !namesClash();
}

// ---- building and layout -------------------------------------------------------------------

void materialEditLayout(int width, int height)
{
  // Half of any extra width goes to the list, the other half to the value fields. At 670 the list
  // is 165 wide and the fields 105; at 770 they are 215 and 155.
  int w = (width - 640) / 2 + 150;
  graphObjPlace(&E.listLabel, 10, 5, E.listLabel.width, E.listLabel.height);
  graphObjPlace(&E.list, 10, 25, w, height - 65);
  int bx = w + 20;
  graphObjPlace(&E.newButton, bx, 50, 70, 20);
  graphObjPlace(&E.delButton, bx, 80, 70, 20);
  graphObjPlace(&E.replaceButton, bx, 130, 100, 20);
  graphObjPlace(&E.loadButton, bx, 180, 70, 20);
  graphObjPlace(&E.saveButton, bx, 210, 70, 20);
  // The 140 kept free on the right holds the preview (120), a margin of 10 beside it and a gap of
  // 10 to the fields.
  int lx = bx + 110, x = lx + 130, fieldWidth = width - x - 140;
  for (int r = 0; r < ROW_COUNT; r++)
    graphObjPlace(&E.rowLabels[r], lx, 15 + 25 * r, E.rowLabels[r].width, E.rowLabels[r].height);
  // Fields sit 2 pixels above their labels to line up with the text. The last one, row 9, spans
  // 238 to 258 and ends just above the check boxes at 263.
  auto row = [](int r) { return 13 + 25 * r; };
  graphObjPlace(&E.id, x, row(0), fieldWidth, 20);
  graphObjPlace(&E.name, x, row(1), width - x - 10, 20);
  graphObjPlace(&E.clone, x, row(2), width - x - 40, 20);
  graphObjPlace(&E.cloneButton, width - 30, row(2), 20, 20);
  graphObjPlace(&E.ambient, x, row(3), 70, 20);
  graphObjPlace(&E.diffuse, x, row(4), 70, 20);
  graphObjPlace(&E.procedural, x + 75, row(4), 20, 20);
  graphObjPlace(&E.specular, x, row(5), 70, 20);
  graphObjPlace(&E.shininess, x, row(6), fieldWidth, 20);
  graphObjPlace(&E.transparency, x, row(7), fieldWidth, 20);
  graphObjPlace(&E.reflexivity, x, row(8), fieldWidth, 20);
  graphObjPlace(&E.smoothGroup, x, row(9), fieldWidth, 20);
  graphObjPlace(&E.noShading, lx, 263, 120, 20);
  graphObjPlace(&E.doubleSided, lx, 288, 120, 20);
  graphObjPlace(&E.pov, lx, 313, 120, 20);
  graphObjPlace(&E.rib, lx + 130, 313, 120, 20);
  int py = (height - 208) / 2 + 88;
  graphObjPlace(&E.preview, width - 130, py, PREVIEW_SIDE, PREVIEW_SIDE);
  graphObjPlace(&E.previewLabel, width - 130, py - 20, E.previewLabel.width, E.previewLabel.height);
  graphObjPlace(&E.ok, 10, height - 30, 70, 20);
  graphObjPlace(&E.help, 90, height - 30, 100, 20);
}

static void onResize(int width, int height)
{
  materialEditLayout(width, height);
  dialogRedraw(E.dlg.windowKey, 1);
}

// Position and size are left at 0, as for the other widgets here, because materialEditLayout sets
// them. The range is that of the bytes the value is stored in.
static void intSpin(graphObjDef *w, graphObjCallbackFn callback)
{
  stdDialogWidget(w, GO_INT_SPIN, 0, 0, 0, 0);
  w->intSpin.bounds = 3;
  w->intSpin.min = 0;
  w->intSpin.max = 255;
  w->intSpin.editable = 1;
  w->intSpin.callback = callback;
}

static void fractionSpin(graphObjDef *w, graphObjCallbackFn callback)
{
  stdDialogWidget(w, GO_FLOAT_SPIN, 0, 0, 0, 0);
  w->floatSpin.step = 0.01f;
  w->floatSpin.bounds = 3;
  w->floatSpin.min = 0.0f;
  w->floatSpin.max = 1.0f;
  w->floatSpin.editable = 1;
  w->floatSpin.callback = callback;
}

static void checkBox(graphObjDef *w, const char *label)
{
  stdDialogWidget(w, GO_RADIO, 0, 0, 0, 0);
  w->radio.label = label;
  w->radio.callback = flagChanged;
}

// Needs E.view for the preview widget, so makePreview must have succeeded before.
static void buildDialog()
{
  stdDialogLabel(&E.listLabel, "material List :", 0, 0);
  stdDialogWidget(&E.list, GO_SELECT_LIST, 0, 0, 0, 0);
  // With both limits at 1 the list works as a choice of one material.
  E.list.selectList.maxSelected = 1;
  E.list.selectList.minSelected = 1;
  E.list.selectList.callback = materialEditShow;
  stdDialogButton(&E.newButton, "New", newPressed, 0, 0, 0, 0);
  stdDialogButton(&E.delButton, "Del", delPressed, 0, 0, 0, 0);
  stdDialogButton(&E.replaceButton, "Rep. in scene", replacePressed, 0, 0, 0, 0);
  stdDialogButton(&E.loadButton, "Load ...", loadPressed, 0, 0, 0, 0);
  stdDialogButton(&E.saveButton, "Save ...", savePressed, 0, 0, 0, 0);
  for (int r = 0; r < ROW_COUNT; r++)
    stdDialogLabel(&E.rowLabels[r], rowTexts[r], 0, 0);
  stdDialogWidget(&E.id, GO_INPUT, 0, 0, 0, 0);
  stdDialogWidget(&E.name, GO_INPUT, 0, 0, 0, 0);
  E.name.input.changeFn = nameChanged;
  stdDialogWidget(&E.clone, GO_INPUT, 0, 0, 0, 0);
  stdDialogButton(&E.cloneButton, NULL, clonePressed, 0, 0, 0, 0);
  E.cloneButton.button.icon = iconArtBuiltin("matclone.tga");
  if (!E.cloneButton.button.icon)
    E.cloneButton.button.label = "...";
  // The three colour buttons and the texture button have no label here. Their pictures come from
  // materialEditShow.
  stdDialogButton(&E.ambient, NULL, ambientPressed, 0, 0, 0, 0);
  stdDialogButton(&E.diffuse, NULL, diffusePressed, 0, 0, 0, 0);
  stdDialogButton(&E.procedural, NULL, proceduralPressed, 0, 0, 0, 0);
  stdDialogButton(&E.specular, NULL, specularPressed, 0, 0, 0, 0);
  intSpin(&E.shininess, shininessChanged);
  fractionSpin(&E.transparency, transparencyChanged);
  fractionSpin(&E.reflexivity, reflexivityChanged);
  intSpin(&E.smoothGroup, smoothGroupChanged);
  checkBox(&E.noShading, "No shading");
  checkBox(&E.doubleSided, "Double Sided");
  stdDialogButton(&E.pov, "Add POV Cmd...", povPressed, 0, 0, 0, 0);
  stdDialogButton(&E.rib, "Add RIB Cmd...", ribPressed, 0, 0, 0, 0);
  stdDialogLabel(&E.previewLabel, "preview :", 0, 0);
  previewWidget(&E.preview, E.view, 0, 0, PREVIEW_SIDE, PREVIEW_SIDE);
  stdDialogButton(&E.ok, "Ok", okPressed, 0, 0, 0, 0);
  stdDialogButton(&E.help, "Help ...", helpPressed, 0, 0, 0, 0);
  // Runs after the labels are made, since it passes their own width and height back to
  // graphObjPlace.
  materialEditLayout(DIALOG_WIDTH, DIALOG_HEIGHT);
  for (graphObjDef *w : {&E.listLabel, &E.list, &E.newButton, &E.delButton, &E.replaceButton, &E.loadButton,
                         &E.saveButton, &E.id, &E.name, &E.clone, &E.cloneButton, &E.ambient, &E.diffuse,
                         &E.procedural, &E.specular, &E.shininess, &E.transparency, &E.reflexivity,
                         &E.smoothGroup, &E.noShading, &E.doubleSided, &E.pov, &E.rib, &E.previewLabel,
                         &E.preview, &E.ok, &E.help})
    dialogAddObj(&E.dlg, w);
  for (graphObjDef &label : E.rowLabels)
    dialogAddObj(&E.dlg, &label);
  E.dlg.resizeHook = onResize;
  E.dlg.closeHook = closed;
}

// The sphere with the routines of the document's pixel depth, seen from
// (0, 0, -75) towards +z without lights of its own.
static int makePreview()
{
  E.sphere = obj3dNewSphere(10.0f, 12, 12);
  E.view = previewNew(PREVIEW_SIDE, PREVIEW_SIDE);
  // On failure nothing is freed here: whatever was made is in E, and the reset at the end of
  // materialEdit releases it.
  if (!E.sphere || !E.view || !listAdd(&E.view->objects, E.sphere))
    return 0;
  obj3dAssignDrawFuncs(E.sphere, modDoc.renderer / 8);
  vec3dDef eye = {0.0f, 0.0f, -75.0f}, direction = {0.0f, 0.0f, 1.0f};
  previewSetCameraOf(E.view, &eye, &direction);
  return 1;
}

rawMaterialDef *materialEdit(rawMaterialDef *mat)
{
  // There is one record, so a second call while the dialog is open must not reset it and hands the
  // argument back.
  if (E.dlg.isOpen)
    return mat;
  materialEditorReset();
  for (listDef *n = modDoc.materials; n; n = n->next) {
    rawMaterialDef *m = (rawMaterialDef *)n->item;
    // Starting from cleared flags, those set on return mark the textures changed in this session,
    // which the caller then bakes.
    if (m->ext)
      m->ext->retexture = 0;
  }
  // Without a given material the first of the scene is shown. If there is none either, the dialog
  // is skipped and mat is returned.
  E.current = mat ? mat : modDoc.materials ? (rawMaterialDef *)modDoc.materials->item : NULL;
  if (E.current && makePreview()) {
    buildDialog();
    fillList();
    materialEditShow(NULL);
    if (dialogOpen(&E.dlg, 4, 4, "Material Properties", DIALOG_WIDTH, DIALOG_HEIGHT))
      stdDialogModalLoop(&E.dlg);
    dialogFreeObjs(&E.dlg);
  }
  // Read before the reset, which zeroes E.current. New, Del and the list may have moved it away
  // from mat.
  rawMaterialDef *result = E.current ? E.current : mat;
  materialEditorReset();
  return result;
}

// Can be called at any time, also twice in a row: after the final memset each pointer is NULL and
// the dialog counts as closed. materialEdit runs it before and after a session.
void materialEditorReset()
{
  if (E.dlg.isOpen)
    dialogClose(E.dlg.windowKey);
  dialogFreeObjs(&E.dlg);
  // The view lists the sphere among its objects but does not own it, so the view goes first and
  // the sphere is freed on its own, textures before mesh.
  previewFree(E.view);
  if (E.sphere) {
    freeSphereTextures(E.sphere);
    obj3dFree(E.sphere);
  }
  for (rasterDef *r : E.swatches)
    rasterFree(r);
  selectListFreeSelection(&E.list);
  memFree(E.names);
  memset(&E, 0, sizeof E);
}
