// The face panels.
#include "facepanels.h"

#include <stdlib.h>

#include "actlog.h"
#include "faceextr.h"
#include "facetool.h"
#include "moddoc.h"
#include "modobj.h"
#include "panelkit.h"
#include "view.h"

// ORDER FACEPANEL: PP_SEL_FACES .. PP_SMALL_FACE
enum { FACE_PANELS = PP_SMALL_FACE - PP_SEL_FACES + 1 };
// One slot per panel id, found by subtracting PP_SEL_FACES, so the ids must stay consecutive.
// Builders, fillers and callbacks all reach their widgets through this table. Being static it
// starts zeroed, so no panel counts as built at first.
static paramPanelDef panels[FACE_PANELS];

static paramPanelDef *panelOf(int id) { return &panels[id - PP_SEL_FACES]; }
// The result may be NULL or a widget of another kind, so callers test it and its type before they
// touch kind-specific members.
static graphObjDef *field(int id, int n) { return paramField(&panelOf(id)->box, n); }

// The views show a field's change; the area is painted again once the event
// that shifts its containers is done.
static int showChange()
{
  viewRefreshViews();
  viewParamArea()->scrollPanel.needsRedraw = 1;
  return 1;
}

int onFaceNumberField(graphObjDef *w)
{
  // With more than one record the field shows a count, which must not be taken for a face number.
  if (listCount(modDoc.selection) != 1)
    return 1;
  logPrint("tools: down face");
  selectionDef *s = selectionFirst(&modDoc);
  modObjDef *obj = s ? s->object : NULL;
  if (!obj || w->type != GO_INPUT)
    return 1;
  long n = strtol(w->input.text, NULL, 10);
  // The range is tested before the address is formed: with 6 faces, 0 to 5 pass while 6 and -1
  // leave the selection alone. Naming the face already selected skips the parameter area's
  // refresh.
  if (n >= 0 && n < obj->mesh.nbFaces && &obj->mesh.faces[n] != s->face) {
    s->face = &obj->mesh.faces[n];
    viewRefreshParamArea();
  }
  return showChange();
}

int onFaceExtrudeField(graphObjDef *w)
{
  // The value is the total distance, not an increment: entering 0.3 and then 0.5 leaves the caps
  // at 0.5.
  faceExtrudeSet(w->floatSpin.value);
  return showChange();
}

int onFaceScaleField(graphObjDef *w)
{
  faceScaleSet(w->floatSpin.value);
  return showChange();
}

// The three spins share this callback, so the widget passed in is ignored and all three angles are
// read again. A missing spin counts as 0.
int onFaceRotateFields(graphObjDef *)
{
  int angle[3] = {0, 0, 0};
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(PP_FACE_ROTATE, k);
    angle[k] = f && f->type == GO_INT_SPIN ? f->intSpin.value : 0;
  }
  faceRotateSet(angle[0], angle[1], angle[2]);
  return showChange();
}

int onSmallFaceField(graphObjDef *w)
{
  float x = w->floatSpin.value;
  // Clamping first keeps the inset within 0..100 too: 130 counts as 100 and gives inset 0, while
  // 30 gives 70.
  x = x < 0.0f ? 0.0f : x > 100.0f ? 100.0f : x;
  // The field means the inner faces' size; the operation takes the inset.
  faceSmallSet(100.0f - x);
  return showChange();
}

// ---- builders ----

static void sized(graphObjDef *w, int width)
{
  if (w)
    w->width = width;
}

// A float field: width, value, step, callback; bounds when lo < hi.
static void floatField(graphObjDef *f, float value, float step, float lo, float hi, graphObjCallbackFn fn)
{
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  sized(f, 100);
  f->floatSpin.value = value;
  f->floatSpin.step = step;
  f->floatSpin.reformat = 1;
  f->floatSpin.callback = fn;
  // Equal limits, as the extrude and scale panels pass, leave the field's bounds untouched.
  if (lo < hi) {
    f->floatSpin.bounds = 3;
    f->floatSpin.min = lo;
    f->floatSpin.max = hi;
  }
}

// Makes the panel from its cell table on the first call, then dress gives
// its fields their sizes, values and callbacks.  The frame; NULL when it
// cannot be made.
template <typename F>
static graphObjDef *make(int id, F dress)
{
  paramPanelDef *p = panelOf(id);
  // A panel already built returns before dress, so reopening it does not reset its values to the
  // defaults.
  if (p->built)
    return &p->box;
  if (!paramPanelMakeFor(p, id))
    return NULL;
  // The dress functions look their widgets up through the panel's box, so the cells must exist by
  // now.
  dress();
  return &p->box;
}

graphObjDef *buildSelFacesPanel()
{
  return make(PP_SEL_FACES, [] {
    static const int widths[] = {80, 80, 80, 117};
    for (int n = 0; n < 4; n++)
      sized(field(PP_SEL_FACES, n), widths[n]);
    graphObjDef *number = field(PP_SEL_FACES, 1);
    if (number && number->type == GO_INPUT)
      number->input.enterFn = onFaceNumberField;
  });
}

graphObjDef *buildFaceExtrudePanel()
{
  // The 0.1 step is only a start value; fillExtrude replaces it with the grid step.
  return make(PP_FACE_EXTRUDE, [] { floatField(field(PP_FACE_EXTRUDE, 0), 0.0f, 0.1f, 0, 0, onFaceExtrudeField); });
}

graphObjDef *buildFaceScalePanel()
{
  return make(PP_FACE_SCALE, [] { floatField(field(PP_FACE_SCALE, 0), 1.0f, 0.05f, 0, 0, onFaceScaleField); });
}

graphObjDef *buildFaceRotatePanel()
{
  return make(PP_FACE_ROTATE, [] {
    for (int k = 0; k < 3; k++) {
      graphObjDef *f = field(PP_FACE_ROTATE, k);
      if (!f || f->type != GO_INT_SPIN)
        continue;
      sized(f, 80);
      f->intSpin.value = 0;
      f->intSpin.reformat = 1;
      f->intSpin.bounds = 3;
      f->intSpin.min = -180;
      f->intSpin.max = 180;
      f->intSpin.callback = onFaceRotateFields;
    }
  });
}

graphObjDef *buildSmallFacePanel()
{
  return make(PP_SMALL_FACE,
              [] { floatField(field(PP_SMALL_FACE, 0), 50.0f, 1.0f, 0.0f, 100.0f, onSmallFaceField); });
}

void freeFacePanels()
{
  // Forgotten too: a second start in one process builds them again.
  for (paramPanelDef &p : panels) {
    paramPanelFree(&p);
    // Left set, the mark would make the next build call return a frame whose cells are freed.
    p.built = 0;
  }
}

// ---- fillers ----

static void setFloat(graphObjDef *f, float value)
{
  if (!f || f->type != GO_FLOAT_SPIN)
    return;
  // A plain store does not run the field's callback, so filling a panel does not apply the value
  // to the operation again.
  f->floatSpin.value = value;
  f->floatSpin.reformat = 1;
}

static void fillExtrude(graphObjDef *)
{
  graphObjDef *f = field(PP_FACE_EXTRUDE, 0);
  setFloat(f, getFaceExtrudeAmount());
  // setFloat's own check does not cover this write, so the test is repeated. Reading the grid step
  // at each fill picks up a changed grid.
  if (f && f->type == GO_FLOAT_SPIN)
    f->floatSpin.step = modDoc.gridStep[0];
}

static void fillScale(graphObjDef *) { setFloat(field(PP_FACE_SCALE, 0), getFaceScaleFactor()); }

static void fillRotate(graphObjDef *)
{
  int angle[3];
  getFaceRotateAngles(&angle[0], &angle[1], &angle[2]);
  for (int k = 0; k < 3; k++) {
    graphObjDef *f = field(PP_FACE_ROTATE, k);
    if (!f || f->type != GO_INT_SPIN)
      continue;
    f->intSpin.value = angle[k];
    f->intSpin.reformat = 1;
  }
}

void facePanelsInstall()
{
  // ORDER FACEPANEL
  static graphObjDef *(*const builders[FACE_PANELS])() = {buildSelFacesPanel, buildFaceExtrudePanel,
                                                          buildFaceScalePanel, buildFaceRotatePanel,
                                                          buildSmallFacePanel};
  // Entry k goes to id PP_SEL_FACES + k, so the builders must be listed in id order or a panel id
  // would get another panel's builder.
  for (int k = 0; k < FACE_PANELS; k++)
    paramPanelSlots.build[PP_SEL_FACES + k] = builders[k];
  // Only the extrude, scale and rotate panels get a filler here; the small face panel starts at 50
  // and is not refilled from its operation.
  paramPanelSlots.fill[PP_FACE_EXTRUDE] = fillExtrude;
  paramPanelSlots.fill[PP_FACE_SCALE] = fillScale;
  paramPanelSlots.fill[PP_FACE_ROTATE] = fillRotate;
  paramPanelSlots.freeOwner[PO_FACE] = freeFacePanels;
}
