// Script parameters: the bridge between a script's `zvmParam` records and
// value structures (valstruct.h), the builtin zvmOpenParamsWindow, and the
// parameter record a script-made object keeps (scriptParamsDef).
//
// A zvmParam in data memory is 12 words:
//
//   word  field               word  field
//   0     type (zvmParamType) 6     stringValue (string)
//   1     name (string)       7     selectedValue (option index)
//   2     selectOptions       8     colorValue (0x00RRGGBB)
//         (string, one option 9     paletteObject (zvmPalette)
//          per line)          10    monoPaletteObject (zvmMonoPalette)
//   3     boolValue           11    vectorObject (vector3d)
//   4     intValue
//   5     floatValue (bits)
//
// Strings and objects are handles; every one is resolved through the
// script's handle table, so a forged word is a run-time error of the script.
#pragma once

#include <stdint.h>

#include "vmheap.h"

struct scriptContextDef;
struct modelScriptDef;
struct valueStructDef;

enum {
  ZVM_PARAM_WORDS = 12,
  ZVM_PARAM_TYPE = 0, ZVM_PARAM_NAME, ZVM_PARAM_OPTIONS, ZVM_PARAM_BOOL, ZVM_PARAM_INT,
  ZVM_PARAM_FLOAT, ZVM_PARAM_STRING, ZVM_PARAM_SELECTED, ZVM_PARAM_COLOR, ZVM_PARAM_PALETTE,
  ZVM_PARAM_MONO_PALETTE, ZVM_PARAM_VECTOR
};

// Handle kinds of the palettes a script holds (paletteDef, monoPaletteDef),
// apart from the other host kinds.
enum { ZVM_KIND_PALETTE = VM_KIND_HOST + 64, ZVM_KIND_MONO_PALETTE };

// The parameter record of a script-made object (its construction record).
struct scriptParamsDef {
  char *scriptId;          // owned copy of the script's identifier, or NULL
  char *author;            // owned copy of the script's author, or NULL
  float version;
  valueStructDef *values;  // owned, or NULL
};

// zvmParamType, zvmParam and zvmOpenParamsWindow with their documentation.
void zvmParamsDeclare(scriptContextDef *ctx);

// Fills item i of vs (zeroed first) from one record; a type outside 0..9
// gives a bool item of value 0 with the record's name.
void valueItemFromParam(scriptContextDef *ctx, valueStructDef *vs, const int32_t *param, int i);
// The lines of text (cut in place at every newline) as an owned
// NULL-terminated array of owned copies, the piece after the last newline
// included even when empty.  NULL for NULL.
char **choiceListFromText(char *text);
// Copies the items' values into count records: 0 (nothing copied) when
// count differs from the structure's; 0 at the first item whose type
// differs from its record's, the records before it updated; else 1.
int valueStructToParamArray(const valueStructDef *vs, scriptContextDef *ctx, int32_t *params, int count);
// A structure built from the script's params (owner the script), named by
// its string resource, else its file name without folder and extension.
// NULL for NULL.
valueStructDef *valueStructFromScript(modelScriptDef *script);
// valueStructToParamArray into the owner's params; 0 without owner.
int valueStructToParams(const valueStructDef *vs);

scriptParamsDef *scriptParamsNew(modelScriptDef *script);
scriptParamsDef *scriptParamsDup(const scriptParamsDef *p);
void scriptParamsFree(scriptParamsDef *p);

// The text of a string word: NULL for 0, and NULL with a run-time error for
// a word that is no string.
const char *zvmParamText(scriptContextDef *ctx, int32_t word);

// The builtin: (title, label, params by reference, numParams) -> 1 on Ok.
// The reference is the data word index of the first record; records that
// do not lie wholly inside the data memory are a run-time error (0).  A
// cancelled dialog leaves the records as they were.
int32_t zvmOpenParamsWindow(scriptContextDef *ctx, const int32_t *args);

// The params global of a script: its element count (0 when absent or for
// NULL) and its first word in data memory (NULL when absent).
int scriptParamsCount(modelScriptDef *script);
int32_t *scriptParamsArray(modelScriptDef *script);
