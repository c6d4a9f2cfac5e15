// Script parameters and value structures.
#include "zvmparam.h"

#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "graphobj.h"
#include "label.h"
#include "list.h"
#include "modscript.h"
#include "monopalette.h"
#include "palette.h"
#include "resource.h"
#include "scrctx.h"
#include "valedit.h"
#include "valstruct.h"
#include "zvmem.h"
#include "zvmvec.h"
#include "zvsdecl.h"
#include "zvstring.h"

// ---- declarations ----

static const char paramTypeDecl[] =
    "typedef zvmParamType enum = {                        zvmParamBoolType, zvmParamIntType,"
    "                       zvmParamFloatType, zvmParamStringType,                       zvmParamChoiceType,"
    " zvmParamComboType,                       zvmParamColorType, zvmParamPaletteType,"
    "                       zvmParamMonoPaletteType, zvmParamVectorType};";

// The ZVM_PARAM_* word indices used below address the fields of this structure, so a field added,
// removed or moved here needs the same change there and in ZVM_PARAM_WORDS.
static const char paramDecl[] =
    "typedef zvmParam struct {           zvmParamType type;           string name;"
    "           string selectOptions;           bool  boolValue;           int   intValue;"
    "           float floatValue;           string stringValue;           int   selectedValue;"
    "           rgbColor colorValue;           zvmPalette paletteObject;"
    "           zvmMonoPalette monoPaletteObject;           vector3d vectorObject;         };";

static const char paramDoc[] =
    "Defines the parameter structure. the type field defines         the parameter type. According to the type,"
    " one of the xxValue fields         stores the value. This value can be use to process         the selected"
    " objects.";

// The order follows the dependencies: the structure has a field of the enum type, and the function
// takes the structure by reference.
void zvmParamsDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H2><A NAME=\"Zevora_param\">     Zevora Script parameters</A></H2><BLOCKQUOTE>\n");
  scriptDeclareType(ctx, paramTypeDecl, "Defines the possible parameter types.", NULL);
  scriptDeclareType(ctx, paramDecl, paramDoc, NULL);
  scriptDeclareFunction(ctx, zvmOpenParamsWindow,
                        "extern funcdef int zvmOpenParamsWindow(string title, string label,         zvmParam &params,"
                        " int numParams);",
                        "Opens a window with the defined parameters.         Returns true if the user press 'Ok',"
                        " false if the user press 'Cancel'");
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}

// ---- records and structures ----

const char *zvmParamText(scriptContextDef *ctx, int32_t word)
{
  // Word 0 stands for no string and gives NULL. Otherwise the result points into the script's own
  // string, so code that keeps the text must copy it.
  scriptStringDef *s = word ? scriptStringOf(ctx, word) : NULL;
  return s ? s->data : NULL;
}

// Splits text in place, overwriting its newlines with terminators, so callers pass a private copy.
// The entries are separate copies and outlive text. "Red\nGreen" gives "Red", "Green" and a
// closing NULL; an empty text gives one empty entry.
char **choiceListFromText(char *text)
{
  if (!text)
    return NULL;
  int lines = 1;
  for (const char *p = text; *p; p++)
    lines += *p == '\n';
  // The extra zeroed element is the NULL that ends the list.
  char **list = (char **)memCalloc(lines + 1, sizeof(char *));
  if (!list)
    return NULL;
  char *start = text;
  for (int i = 0; i < lines; i++) {
    char *end = strchr(start, '\n');
    if (end)
      *end = 0;
    list[i] = memStrdup(start);
    start = end ? end + 1 : start + strlen(start);
  }
  return list;
}

// Item i must already hold valid or zeroed contents, because what it owns is released before it is
// refilled. Strings, choices and palettes are copied, so edits to the item do not reach the script
// until valueStructToParamArray writes them back.
void valueItemFromParam(scriptContextDef *ctx, valueStructDef *vs, const int32_t *param, int i)
{
  if (!ctx || !vs || !param || i < 0 || i >= vs->count)
    return;
  valueItemDef *item = &vs->items[i];
  valueItemFree(item);
  valueChoicesFree(item->choices);
  // Clears the pointers just released and gives the fields that the type does not use a value of
  // zero; the early return below relies on this too.
  memset(item, 0, sizeof *item);
  const char *name = zvmParamText(ctx, param[ZVM_PARAM_NAME]);
  // A name word of 0 gives "Unnamed", while a nonzero word that yields no text gives an empty
  // name.
  item->name = memStrdup(param[ZVM_PARAM_NAME] ? (name ? name : "") : "Unnamed");
  int type = param[ZVM_PARAM_TYPE];
  if (type < 0 || type >= VALUE_TYPES)
    return;  // a bool of value 0
  item->type = type;
  switch (type) {
  case VALUE_BOOL: item->intValue = param[ZVM_PARAM_BOOL]; break;
  case VALUE_INT: item->intValue = param[ZVM_PARAM_INT]; break;
  case VALUE_FLOAT: item->floatValue = vmFloatFromWord(param[ZVM_PARAM_FLOAT]); break;
  case VALUE_STRING: item->stringValue = memStrdup(zvmParamText(ctx, param[ZVM_PARAM_STRING])); break;
  case VALUE_CHOICE:
  case VALUE_COMBO: {
    // The script's string must not be cut up, so choiceListFromText works on a copy, which can go
    // at once because the list has its own strings.
    char *copy = memStrdup(zvmParamText(ctx, param[ZVM_PARAM_OPTIONS]));
    item->choices = choiceListFromText(copy);
    if (copy)
      memFree(copy);
    item->intValue = param[ZVM_PARAM_SELECTED];
    break;
  }
  case VALUE_COLOR: item->color = param[ZVM_PARAM_COLOR]; break;
  case VALUE_PALETTE:
    // The item gets its own palette; the script's palette changes later, through copyKeys.
    item->palette = paletteDup((paletteDef *)vmHandleGet(&ctx->vm, param[ZVM_PARAM_PALETTE], ZVM_KIND_PALETTE));
    item->paletteTable = paletteToTable(item->palette);
    break;
  case VALUE_MONO_PALETTE:
    item->monoPalette = monoPaletteDup(
        (monoPaletteDef *)vmHandleGet(&ctx->vm, param[ZVM_PARAM_MONO_PALETTE], ZVM_KIND_MONO_PALETTE));
    break;
  case VALUE_VECTOR: {
    int kind = 0;
    // Both kinds of vector share the vec3dDef base. A VM_KIND_VECTOR one is a full point3dDef and
    // is copied whole; from the other kind only the base part is read, and the rest of the item's
    // vector stays zero from the memset.
    if (vec3dDef *v = zvmVectorOf(ctx, param[ZVM_PARAM_VECTOR], &kind)) {
      if (kind == VM_KIND_VECTOR)
        item->vector = *static_cast<point3dDef *>(v);
      else
        static_cast<vec3dDef &>(item->vector) = *v;
    }
    break;
  }
  default: break;
  }
}

// The script palette receives a copy of the item's keys; the script's
// handles on its old keys go with them.
template <typename Palette>
static void copyKeys(scriptContextDef *ctx, Palette *to, const Palette *from)
{
  // A script palette whose handle no longer resolves, or an item without a usable palette, leaves
  // everything unchanged.
  if (!to || !from || from->count < 0 || (from->count > 0 && !from->keys))
    return;
  using Key = std::remove_pointer_t<decltype(Palette::keys)>;
  // Allocated before the old keys are released, so a failure leaves the script's palette intact. A
  // source with no keys is valid and ends as a NULL array with count 0.
  Key *keys = from->count ? (Key *)memAlloc((int64_t)from->count * (int64_t)sizeof(Key)) : NULL;
  if (from->count && !keys)
    return;
  if (keys)
    memcpy(keys, from->keys, (size_t)from->count * sizeof(Key));
  if (to->keys) {
    // The range is computed from the old array and the old count, so the handles must go before
    // the free and before the new values are stored.
    if (to->count > 0)
      vmHandleRevokeRange(&ctx->vm, to->keys, (size_t)to->count * sizeof(Key));
    memFree(to->keys);
  }
  to->keys = keys;
  to->count = from->count;
}

// The item's text into the record's string (a new one when it has none).
static void storeText(scriptContextDef *ctx, int32_t *word, const char *text)
{
  // An existing string is changed in place and the record's word stays the same; a new word is
  // stored only where there was none.
  if (*word) {
    scriptStringSet(ctx, scriptStringOf(ctx, *word), text ? text : "");
    return;
  }
  *word = scriptStringValue(ctx, scriptStringNew(ctx, text ? text : ""));
}

// Writes values back, leaving the names, types and option texts of the records alone. A count that
// differs from the structure's writes nothing and returns 0.
int valueStructToParamArray(const valueStructDef *vs, scriptContextDef *ctx, int32_t *params, int count)
{
  if (!vs || !ctx || !params || count != vs->count)
    return 0;
  for (int i = 0; i < count; i++) {
    int32_t *rec = params + (int64_t)i * ZVM_PARAM_WORDS;
    const valueItemDef &item = vs->items[i];
    int type = rec[ZVM_PARAM_TYPE];
    // Skips what valueItemFromParam turned into a placeholder bool, so an unknown type does not
    // count as a mismatch.
    if (type < 0 || type >= VALUE_TYPES)
      continue;
    // The type is read from the record again, and it may have changed since the item was made.
    // Writing stops here, but records before this one keep the values already stored: a mismatch
    // at i = 2 leaves records 0 and 1 updated.
    if (item.type != type)
      return 0;
    switch (type) {
    case VALUE_BOOL: rec[ZVM_PARAM_BOOL] = item.intValue; break;
    case VALUE_INT: rec[ZVM_PARAM_INT] = item.intValue; break;
    case VALUE_FLOAT: rec[ZVM_PARAM_FLOAT] = vmWordFromFloat(item.floatValue); break;
    case VALUE_STRING: storeText(ctx, &rec[ZVM_PARAM_STRING], item.stringValue); break;
    case VALUE_CHOICE:
    case VALUE_COMBO: rec[ZVM_PARAM_SELECTED] = item.intValue; break;
    case VALUE_COLOR: rec[ZVM_PARAM_COLOR] = item.color; break;
    case VALUE_PALETTE:
      copyKeys(ctx, (paletteDef *)vmHandleGet(&ctx->vm, rec[ZVM_PARAM_PALETTE], ZVM_KIND_PALETTE), item.palette);
      break;
    case VALUE_MONO_PALETTE:
      copyKeys(ctx, (monoPaletteDef *)vmHandleGet(&ctx->vm, rec[ZVM_PARAM_MONO_PALETTE], ZVM_KIND_MONO_PALETTE),
               item.monoPalette);
      break;
    case VALUE_VECTOR: {
      int kind = 0;
      if (vec3dDef *v = zvmVectorOf(ctx, rec[ZVM_PARAM_VECTOR], &kind)) {
        // Mirrors the read: assigning a full point3dDef through a pointer to the other kind would
        // write past the vec3dDef, so there just the base part is assigned.
        if (kind == VM_KIND_VECTOR)
          *static_cast<point3dDef *>(v) = item.vector;
        else
          *v = item.vector;
      }
      break;
    }
    default: break;
    }
  }
  return 1;
}

// The global named exactly "params" whose type name begins with "zvmParam".
static int paramsGlobal(modelScriptDef *script)
{
  // Returns the index of the first match or -1, which the two functions below turn into a count of
  // 0 and a NULL array.
  if (!script || !script->context)
    return -1;
  scriptContextDef *ctx = script->context;
  int n = scriptGlobalCount(ctx);
  for (int i = 0; i < n; i++) {
    const char *type = scriptGlobalTypeName(ctx, i);
    if (strcmp(scriptGlobalName(ctx, i), "params") == 0 && type && strncmp(type, "zvmParam", 8) == 0)
      return i;
  }
  return -1;
}

int scriptParamsCount(modelScriptDef *script)
{
  int g = paramsGlobal(script);
  // The global's size in words gives the count, so a single structure counts as 1 and an array of
  // three as 3.
  return g >= 0 ? scriptGlobalWords(script->context, g) / ZVM_PARAM_WORDS : 0;
}

int32_t *scriptParamsArray(modelScriptDef *script)
{
  int g = paramsGlobal(script);
  return g >= 0 ? scriptGlobalAddr(script->context, g) : NULL;
}

// A structure of n items read from n records.
static valueStructDef *structFromRecords(scriptContextDef *ctx, const char *name, const int32_t *params, int n)
{
  // Returns NULL when memory for the structure or its items runs out. With n = 0 the result is a
  // valid structure without items, and params is not read.
  valueStructDef *vs = valueStructNew(name);
  if (!vs)
    return NULL;
  if (n > 0) {
    // The zeroed memory matters: valueItemFromParam starts by freeing what the item holds.
    vs->items = (valueItemDef *)memCalloc(n, sizeof(valueItemDef));
    if (!vs->items) {
      valueStructFree(vs);
      return NULL;
    }
    // Must be set before the loop, because valueItemFromParam ignores an index at or above count.
    vs->count = n;
  }
  for (int i = 0; i < n; i++)
    valueItemFromParam(ctx, vs, params + (int64_t)i * ZVM_PARAM_WORDS, i);
  return vs;
}

valueStructDef *valueStructFromScript(modelScriptDef *script)
{
  if (!script)
    return NULL;
  char name[256];
  // Resource 0 supplies the name if it is a string with a value; otherwise the name is derived
  // from the script's path. snprintf cuts a long text to 255 characters.
  rcEntryDef *label = modelScriptGetRc(script, 0);
  if (label && label->kind == RC_STRING && label->value)
    snprintf(name, sizeof name, "%s", label->value);
  else
    modelScriptBaseName(script->path, name, sizeof name);
  valueStructDef *vs = structFromRecords(script->context, name, scriptParamsArray(script), scriptParamsCount(script));
  // The owner is what lets valueStructToParams find the script again; without one it returns 0.
  valueStructSetOwner(vs, script);
  return vs;
}

int valueStructToParams(const valueStructDef *vs)
{
  if (!vs || !vs->owner)
    return 0;
  modelScriptDef *s = vs->owner;
  // The records are looked up again on each call rather than remembered, and the count check in
  // valueStructToParamArray catches a "params" global that now has a different size.
  return valueStructToParamArray(vs, s->context, scriptParamsArray(s), scriptParamsCount(s));
}

scriptParamsDef *scriptParamsNew(modelScriptDef *script)
{
  if (!script)
    return NULL;
  scriptParamsDef *p = (scriptParamsDef *)memCalloc(1, sizeof(scriptParamsDef));
  if (!p)
    return NULL;
  p->scriptId = memStrdup(script->identifier);
  p->author = memStrdup(script->author);
  p->version = script->version;
  // The values may be NULL when building them fails; the block is returned all the same, so
  // readers of values have to allow for it.
  p->values = valueStructFromScript(script);
  return p;
}

scriptParamsDef *scriptParamsDup(const scriptParamsDef *p)
{
  if (!p)
    return NULL;
  scriptParamsDef *copy = (scriptParamsDef *)memCalloc(1, sizeof(scriptParamsDef));
  if (!copy)
    return NULL;
  copy->scriptId = memStrdup(p->scriptId);
  copy->author = memStrdup(p->author);
  copy->version = p->version;
  // The strings and values are duplicated rather than shared, since scriptParamsFree releases them
  // for each block separately.
  copy->values = valueStructDup(p->values);
  return copy;
}

void scriptParamsFree(scriptParamsDef *p)
{
  if (!p)
    return;
  if (p->scriptId)
    memFree(p->scriptId);
  if (p->author)
    memFree(p->author);
  valueStructFree(p->values);
  memFree(p);
}

// ---- zvmOpenParamsWindow ----

// The first of n records a by-reference argument names: the compiler passes
// the data word index of the record itself, for an element of an array, a
// plain variable and a by-reference parameter passed on alike.  NULL, after
// a run-time error, when the index or any of the records lies outside the
// data memory.
static int32_t *recordsOf(scriptContextDef *ctx, int32_t first, int n)
{
  // The first index is checked even for n = 0, so an empty request still needs a valid reference.
  if (!scriptDataRef(ctx, first))
    return NULL;
  // Computed in 64 bits, so a huge n cannot wrap round to a small index; the INT32_MAX test comes
  // before the narrowing. The records are contiguous, so checking the first and last words covers
  // those between.
  int64_t last = (int64_t)first + (int64_t)n * ZVM_PARAM_WORDS - 1;
  if (n > 0 && (last > INT32_MAX || !scriptDataRef(ctx, (int32_t)last)))
    return NULL;
  return scriptDataMemory(ctx) + first;
}

int32_t zvmOpenParamsWindow(scriptContextDef *ctx, const int32_t *args)
{
  // A negative count is treated as 0, and the window then opens without value rows.
  int n = args[3] > 0 ? args[3] : 0;
  int32_t *records = recordsOf(ctx, args[2], n);
  if (!records)
    return 0;
  valueStructDef *vs = structFromRecords(ctx, "", records, n);
  if (!vs)
    return 0;
  // The label above the rows: wrapped in 500 pixels, then fitted to its text.
  graphObjDef label = {};
  const char *labelText = zvmParamText(ctx, args[1]);
  char *labelCopy = memStrdup(labelText ? labelText : "");
  label.type = GO_TEXT_BLOCK;
  label.left = 5;
  label.top = 5;
  label.width = 500;
  label.height = lineHeight;
  label.textBlock.label = labelCopy;
  // The width is set first so that the lines are counted at the final width: a text of 3 lines,
  // the longest 40 characters, gives 40 * charWidth by 3 * lineHeight.
  label.width = textBlockMaxChars(&label) * charWidth;
  label.height = textBlockLineCount(&label) * lineHeight;
  listDef *extra = NULL;
  // The list holds the address of a local variable, so it must be freed before this function
  // returns.
  listAppend(&extra, &label);
  const char *title = zvmParamText(ctx, args[0]);
  char *titleCopy = memStrdup(title ? title : "");
  int ok = valueStructEdit(titleCopy, vs, extra, NULL);
  if (ok) {
    // The dialog ran script callbacks perhaps: find the records again.
    if ((records = recordsOf(ctx, args[2], n)))
      valueStructToParamArray(vs, ctx, records, n);
  }
  listFree(&extra);
  memFree(titleCopy);
  memFree(labelCopy);
  valueStructFree(vs);
  return ok;
}
