// Typed value structures: a named, ordered list of typed values with a label
// each.  They carry the parameters of procedural texture generators, of
// scripts (mirroring a script's `params` array) and of script-made objects,
// between the script parameter arrays (zvmparam.h), the editor dialog
// (valedit.h), the scene file (valchunk.h) and the generators, whose built-in
// parameter sets are static structures of this type (never freed, only
// duplicated).
//
// A structure may name the model script whose `params` it mirrors (`owner`).
// Every structure with an owner is known to this module, so that a script
// replaced by a reload hands its structures to its successor and a freed
// script leaves none pointing at it (valueStructsReplaceOwner).
#pragma once

#include "vec3d.h"

struct paletteDef;
struct monoPaletteDef;
struct modelScriptDef;

// Item types; the numbering of the scripts' zvmParamType.
enum {
  VALUE_BOOL = 0, VALUE_INT = 1, VALUE_FLOAT = 2, VALUE_STRING = 3, VALUE_CHOICE = 4,
  VALUE_COMBO = 5, VALUE_COLOR = 6, VALUE_PALETTE = 7, VALUE_MONO_PALETTE = 8, VALUE_VECTOR = 9,
  VALUE_TYPES = 10
};

// limitFlags bits.
enum { VALUE_LIMIT_MAX = 1, VALUE_LIMIT_MIN = 2 };

// Only the fields of the item's type are meaningful; the others are zero.
struct valueItemDef {
  int type;                  // VALUE_...
  char *name;                // owned; the item's label
  int intValue;              // bool (0/1), int, or the option index of a choice or combo
  float floatValue;          // float
  char *stringValue;         // owned; string
  int color;                 // 0x00RRGGBB; colour
  paletteDef *palette;       // owned; palette
  monoPaletteDef *monoPalette;  // owned; grey-level palette
  point3dDef vector;         // x, y, z are the value; vector
  int limitFlags;            // VALUE_LIMIT_...; int and float items; not stored in files
  float minimum, maximum;
  int *paletteTable;         // owned 256 colours expanded from palette; NULL until built
  char **choices;            // owned NULL-terminated option texts; choice and combo
};

struct valueStructDef {
  char *name;                // owned; the title
  int count;                 // items
  valueItemDef *items;       // owned, count entries
  modelScriptDef *owner;     // not owned; NULL for no script (set it with valueStructSetOwner)
};

// All fields zero, name a copy (NULL stays NULL).
valueStructDef *valueStructNew(const char *name);
// Deep copy with the same owner; NULL for NULL.  Choices are copied text by
// text, palettes duplicated with a fresh 256-entry table.
valueStructDef *valueStructDup(const valueStructDef *vs);
// Clears dst (all but its choices) and copies src's type, name and the
// fields of its type into it; nothing for a NULL src.
void valueItemCopy(const valueItemDef *src, valueItemDef *dst);
// Frees the item's name and its type's owned values (not its choices, which
// belong to the structure); nothing for NULL.
void valueItemFree(valueItemDef *item);
// Frees everything; 0 for NULL, else 1.
int valueStructFree(valueStructDef *vs);
// 1 when both hold the same values: (NULL, NULL) 1, (NULL, s) 0; a first
// structure without owner equals any second without owner whatever the
// items; otherwise counts, types and the values of every type but vectors
// are compared.  The second must not be NULL when the first is not.
int valueStructEqual(const valueStructDef *a, const valueStructDef *b);

// Makes owner the structure's owner (NULL: none).
void valueStructSetOwner(valueStructDef *vs, modelScriptDef *owner);
// Every live structure owned by old is owned by fresh from now on (NULL:
// by nobody).  Called when a reload replaces a script and when a script is
// freed.  Returns how many changed.
int valueStructsReplaceOwner(modelScriptDef *old, modelScriptDef *fresh);

// The choices of an item: number of texts.
int valueChoiceCount(char *const *choices);
// A NULL-terminated copy of n texts (NULL texts become ""); NULL for n < 0.
char **valueChoicesDup(char *const *choices);
void valueChoicesFree(char **choices);
