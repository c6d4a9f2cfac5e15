// The script tool's parameter panel.
#include "scrparam.h"

#include <string.h>

#include <vector>

#include "contain.h"
#include "csg3d.h"
#include "draw.h"
#include "graphobj.h"
#include "list.h"
#include "moddoc.h"
#include "modobj.h"
#include "modscript.h"
#include "resource.h"
#include "scrctx.h"
#include "valstruct.h"
#include "view.h"
#include "zvmem.h"
#include "zvmparam.h"
#include "zvstring.h"

// Turns the records of a script's params array into a column of edit widgets and carries the edits
// back. scriptParamsPanel builds the fields once and links frame, grid and cells; a changed widget
// calls scriptParamsChanged, which has scriptParamsApply copy the widget values into the records,
// rerun the main entry and restamp the selected scripted meshes, then refreshes the views. One
// panel exists at a time, held in the statics below, with built and builtFor telling whether it is
// there and for which script. A panel of another script is freed before a new one is built.
enum { FIELD_W = 110, FIELD_H = 16, LINE_H = 16 };

static graphObjDef frame, grid;
// Holds borrowed pointers to the widgets, which the fields own, so only the array itself is freed
// with the panel.
static graphObjDef **cells;
// A position here can differ from the element index: an element whose field could not be made is
// left out, so use the field's own index to reach its record.
static std::vector<scriptParamFieldDef *> fields;
static int built;
// Only compared with other script pointers, never followed.
static modelScriptDef *builtFor;
// The frame's box keeps a pointer to this buffer, so it has to outlive setUpFrame.
static char title[256];

graphObjDef *scriptParamsFrame() { return &frame; }
int scriptParamsFieldCount() { return (int)fields.size(); }
scriptParamFieldDef *scriptParamsField(int i) { return i >= 0 && i < (int)fields.size() ? fields[i] : NULL; }

char **splitLines(char *text)
{
  if (!text)
    return NULL;
  int n = 0;
  for (const char *p = text; *p; p++)
    n += *p == '\n';
  // One newline makes two lines, so n + 1 pointers and the closing NULL are needed. "a\nb" gives n
  // = 1 and three entries: "a", "b", NULL. A newline at the end yields a last, empty line.
  char **lines = (char **)memCalloc(n + 2, sizeof(char *));
  if (!lines)
    return NULL;
  int i = 0;
  lines[i++] = text;
  for (char *p = text; *p; p++)
    if (*p == '\n') {
      *p = 0;
      lines[i++] = p + 1;
    }
  return lines;
}

// The element's record, looked up again each time; NULL when the script no
// longer has it.
static int32_t *recordOf(const scriptParamFieldDef *f)
{
  // A rerun of the script may have shortened the array, so the index is checked against the
  // current count.
  if (!modelScriptIsLoaded(f->script) || f->index >= scriptParamsCount(f->script))
    return NULL;
  // The product is taken in 64 bits so that a large index cannot overflow an int.
  return scriptParamsArray(f->script) + (int64_t)f->index * ZVM_PARAM_WORDS;
}

static graphObjDef *newWidget(int type, int width, int height)
{
  // Zeroed memory gives the type's own members a defined start; makeField sets only those that
  // differ from zero.
  graphObjDef *w = (graphObjDef *)memCalloc(1, sizeof(graphObjDef));
  if (!w)
    return NULL;
  w->type = (uint8_t)type;
  w->left = 5;
  w->top = 20;
  w->width = width;
  w->height = height;
  w->resize = GO_RESIZE_HEIGHT;
  return w;
}

// Widgets borrow the label and the option lines, so these strings are freed once, here, and the
// widgets as plain blocks. The entries of lines point into optionText and are not freed one by
// one.
static void freeField(scriptParamFieldDef *f)
{
  if (f->label)
    memFree(f->label);
  if (f->lines)
    memFree(f->lines);
  if (f->optionText)
    memFree(f->optionText);
  if (f->labelWidget)
    memFree(f->labelWidget);
  if (f->valueWidget)
    memFree(f->valueWidget);
  memFree(f);
}

// The field of element i with its widgets; NULL when memory runs out.
static scriptParamFieldDef *makeField(modelScriptDef *s, int i, const int32_t *rec)
{
  scriptParamFieldDef *f = (scriptParamFieldDef *)memCalloc(1, sizeof(scriptParamFieldDef));
  if (!f)
    return NULL;
  f->script = s;
  f->type = rec[ZVM_PARAM_TYPE];
  f->index = i;
  const char *name = zvmParamText(s->context, rec[ZVM_PARAM_NAME]);
  f->label = memStrdup(name ? name : "Undefined");
  graphObjDef *w = NULL;
  switch (f->type) {
  case VALUE_BOOL:
    if ((w = newWidget(GO_RADIO, FIELD_W, FIELD_H))) {
      w->radio.checked = rec[ZVM_PARAM_BOOL] != 0;
      w->radio.label = f->label;
      w->radio.callback = scriptParamsChanged;
    }
    break;
  case VALUE_INT:
    if ((w = newWidget(GO_INT_SPIN, FIELD_W, FIELD_H))) {
      w->intSpin.value = rec[ZVM_PARAM_INT];
      w->intSpin.editable = 1;
      w->intSpin.reformat = 1;
      w->intSpin.callback = scriptParamsChanged;
    }
    break;
  case VALUE_FLOAT:
    if ((w = newWidget(GO_FLOAT_SPIN, FIELD_W, FIELD_H))) {
      w->floatSpin.value = vmFloatFromWord(rec[ZVM_PARAM_FLOAT]);
      w->floatSpin.step = 0.1f;
      w->floatSpin.editable = 1;
      w->floatSpin.reformat = 1;
      w->floatSpin.callback = scriptParamsChanged;
    }
    break;
  case VALUE_STRING:
    if ((w = newWidget(GO_INPUT, FIELD_W, FIELD_H))) {
      const char *text = zvmParamText(s->context, rec[ZVM_PARAM_STRING]);
      snprintf(w->input.text, sizeof w->input.text, "%s", text ? text : "");
      w->input.editable = 1;
      w->input.changeFn = scriptParamsChanged;
    }
    break;
  case VALUE_CHOICE:
  case VALUE_COMBO: {
    // The copy is cut up by splitLines, which writes into its text; the script's own string stays
    // whole. It must live as long as lines, whose entries point into it.
    f->optionText = memStrdup(zvmParamText(s->context, rec[ZVM_PARAM_OPTIONS]));
    f->lines = splitLines(f->optionText);
    int n = 0;
    while (f->lines && f->lines[n])
      n++;
    if (f->type == VALUE_COMBO) {
      if ((w = newWidget(GO_COMBO, FIELD_W, FIELD_H))) {
        w->combo.items = (const char **)f->lines;
        w->combo.selected = rec[ZVM_PARAM_SELECTED];
        w->combo.callback = scriptParamsChanged;
      }
      break;
    }
    // The labels array of a radio group is fixed in size, so options beyond GO_RADIO_ITEMS are not
    // shown. The height follows the clamped count: three options make 3 * 16 = 48.
    if (n > GO_RADIO_ITEMS)
      n = GO_RADIO_ITEMS;
    if ((w = newWidget(GO_RADIO_GROUP, FIELD_W, LINE_H * n))) {
      w->radioGroup.count = n;
      for (int k = 0; k < n; k++)
        w->radioGroup.labels[k] = f->lines[k];
      w->radioGroup.selected = rec[ZVM_PARAM_SELECTED];
      w->radioGroup.callback = scriptParamsChanged;
    }
    break;
  }
  default: return f;  // colour, palette, vector and unknown types: no cell
  }
  // Without its value widget the field is useless and is given up. A label widget that cannot be
  // made is tolerated below, and the value then stands without a caption.
  if (!w) {
    freeField(f);
    return NULL;
  }
  f->valueWidget = w;
  if (f->type != VALUE_BOOL) {
    int tw = 0;
    stringExtent(f->label, &tw, NULL);
    if ((f->labelWidget = newWidget(GO_PROMPT, tw, FIELD_H)))
      f->labelWidget->prompt.label = f->label;
  }
  return f;
}

// Frame and grid of a panel of n elements.
static int setUpFrame(modelScriptDef *s, graphObjDef *area, int n)
{
  // Room for the largest case, a label and a value per element; scriptParamsPanel lowers the row
  // count to the cells really filled.
  cells = (graphObjDef **)memCalloc(2 * n, sizeof(graphObjDef *));
  if (!cells)
    return 0;
  rcEntryDef *label = modelScriptGetRc(s, 0);
  snprintf(title, sizeof title, "%s", label && label->kind == RC_STRING && label->value ? label->value : "Script");
  memset(&frame, 0, sizeof frame);
  memset(&grid, 0, sizeof grid);
  frame.type = GO_BOX;
  frame.left = 5;
  frame.top = 10;
  frame.width = (area ? area->width : 200) - 25;
  frame.height = 15;
  frame.resize = GO_RESIZE_HEIGHT;
  frame.box.title = title;
  frame.box.isOpen = 1;
  frame.box.headerHeight = 16;
  frame.box.contentHeight = 22;
  grid.type = GO_GRID;
  grid.left = grid.top = 5;
  grid.resize = GO_RESIZE_HEIGHT;
  grid.grid.columns = 1;
  grid.grid.rows = 2 * n;
  grid.grid.colGap = grid.grid.rowGap = 3;
  grid.grid.cells = cells;
  boxAddObj(&frame, &grid);
  return 1;
}

void scriptParamsPanel(modelScriptDef *script, graphObjDef *area)
{
  int n = scriptParamsCount(script);
  if (n <= 0)
    return;
  // The kept widgets belong to one script; when that script comes back, building is skipped and
  // they keep what the user entered.
  if (built && builtFor != script)
    scriptParamsPanelFree();
  if (!built) {
    if (!setUpFrame(script, area, n))
      return;
    const int32_t *params = scriptParamsArray(script);
    int used = 0;
    for (int i = 0; i < n; i++) {
      scriptParamFieldDef *f = makeField(script, i, params + (int64_t)i * ZVM_PARAM_WORDS);
      if (!f)
        continue;
      // Cells are packed without gaps. For a bool, an int and a colour the array has room for six,
      // but used ends at 3: check box, int label, int spin.
      if (f->labelWidget)
        cells[used++] = f->labelWidget;
      if (f->valueWidget)
        cells[used++] = f->valueWidget;
      // Fields without cells are kept too, so that scriptParamsPanelFree finds them.
      fields.push_back(f);
    }
    grid.grid.rows = used > 0 ? used : 1;
    // The grid is laid out before the frame is fitted around it.
    gridLayout(&grid);
    boxFitHeight(&frame);
    built = 1;
    builtFor = script;
  }
  if (area)
    scrollPanelAddObj(area, &frame);
}

// One field's widget value into its record.
static void applyField(const scriptParamFieldDef *f)
{
  int32_t *rec = recordOf(f);
  const graphObjDef *w = f->valueWidget;
  // The script may have changed the element's type since the panel was built; the widget's value
  // would then land in a word that means something else.
  if (!rec || !w || rec[ZVM_PARAM_TYPE] != f->type)
    return;
  switch (f->type) {
  case VALUE_BOOL: rec[ZVM_PARAM_BOOL] = w->radio.checked; break;
  case VALUE_INT: rec[ZVM_PARAM_INT] = w->intSpin.value; break;
  case VALUE_FLOAT: rec[ZVM_PARAM_FLOAT] = vmWordFromFloat(w->floatSpin.value); break;
  case VALUE_STRING: {
    scriptContextDef *ctx = f->script->context;
    // An existing string gets its text replaced, so the record's word stays the same. A word of 0
    // means no string yet, and a new one is made and stored.
    if (rec[ZVM_PARAM_STRING])
      scriptStringSet(ctx, scriptStringOf(ctx, rec[ZVM_PARAM_STRING]), w->input.text);
    else
      rec[ZVM_PARAM_STRING] = scriptStringValue(ctx, scriptStringNew(ctx, w->input.text));
    break;
  }
  case VALUE_CHOICE: rec[ZVM_PARAM_SELECTED] = w->radioGroup.selected; break;
  case VALUE_COMBO: rec[ZVM_PARAM_SELECTED] = w->combo.selected; break;
  default: break;
  }
}

// The selected scripted meshes of a create-object script carry its identity
// and current values, which the scene file keeps.
static void stampMadeObjects(modelScriptDef *s)
{
  if (s->type != zvmCreateObjScript)
    return;
  for (listDef *n = modDoc.selection; n; n = n->next) {
    modObjDef *obj = ((selectionDef *)n->item)->object;
    if (!obj || obj->def.type != CSG3D_SCRIPTED)
      continue;
    // The old stamp is released before a fresh one is taken from the script, so repeated applies
    // do not pile up copies.
    scriptParamsFree(obj->def.scriptParams);
    obj->def.scriptParams = scriptParamsNew(s);
  }
}

int scriptParamsApply()
{
  modelScriptDef *s = modelScriptIsLoaded(modDoc.paramScript);
  if (!s)
    return 0;
  // With no panel, or one of another script, the records stay as they are, but the main entry
  // still runs.
  if (built && builtFor == s)
    for (const scriptParamFieldDef *f : fields)
      applyField(f);
  int ran = modelScriptRunMainAgain(s);
  // Stamped after the run, so the meshes that are selected once the script has rebuilt its result
  // get the values that produced it.
  stampMadeObjects(s);
  return ran;
}

int scriptParamsChanged(graphObjDef *)
{
  scriptParamsApply();
  viewRefreshViews();
  return 1;
}

void scriptParamsPanelFree()
{
  for (scriptParamFieldDef *f : fields)
    freeField(f);
  fields.clear();
  if (cells)
    memFree(cells);
  cells = NULL;
  // frame and grid outlive the panel, so they must let go of the freed cells.
  grid.grid.cells = NULL;
  boxClear(&frame);
  built = 0;
  builtFor = NULL;
}

void scriptParamsClose()
{
  // The close entry runs while the fields still exist. Widget values are not written back here;
  // the script sees those of the last apply.
  modelScriptRunEntry(modelScriptIsLoaded(modDoc.paramScript), ZVM_ENTRY_CLOSE);
  scriptParamsPanelFree();
}
