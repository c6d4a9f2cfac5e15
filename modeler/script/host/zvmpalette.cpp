// Palette builtins.
#include "zvmpalette.h"

#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "monopalette.h"
#include "palette.h"
#include "scrctx.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvsiter.h"

namespace {

// Takes the element type from the palette's own keys pointer, so the templates below size, copy
// and revoke keys correctly for both palette structures: paletteColorDef for paletteDef,
// paletteLevelDef for monoPaletteDef.
template <typename P> using keyOf = std::remove_pointer_t<decltype(P::keys)>;

// The handle kinds of a palette type and of its keys.
template <typename P> struct kindsOf;
// The primary template is declared but not defined, so using these helpers with a palette type
// that has no specialisation fails to compile instead of picking a wrong handle kind.
template <> struct kindsOf<paletteDef> {
  static const int palette = ZVM_KIND_PALETTE, key = ZVM_KIND_PALETTE_COLOR;
};
template <> struct kindsOf<monoPaletteDef> {
  static const int palette = ZVM_KIND_MONO_PALETTE, key = ZVM_KIND_PALETTE_LEVEL;
};

// The cast is sound because the handle kind is derived from P, so the kind asked for and the type
// returned cannot disagree. The result can be NULL, and callers that dereference it test for that
// first.
template <typename P> P *paletteOf(scriptContextDef *ctx, int32_t w)
{
  return (P *)zvmRecord(ctx, w, kindsOf<P>::palette);
}

// The handles on keys first .. count - 1 go: those keys moved or died.
template <typename P> void forgetKeys(vmStateDef *vm, P *p, int first)
{
  // Reads the present keys and count, so it must run before either is changed or the array is
  // freed. With count 5 and first 2 it revokes the three keys 2, 3 and 4; with first equal to
  // count there is nothing to revoke.
  if (p->keys && first < p->count)
    vmHandleRevokeRange(vm, p->keys + first, (size_t)(p->count - first) * sizeof(keyOf<P>));
}

// The finalizer of a palette record: its keys.
template <typename P> void releasePalette(vmStateDef *vm, void *block)
{
  P *p = (P *)block;
  // The key handles go first, while keys and count still describe the array; once they are
  // cleared, forgetKeys would find nothing to revoke.
  forgetKeys(vm, p, 0);
  if (p->keys)
    memFree(p->keys);
  p->keys = NULL;
  p->count = 0;
}

// A palette made by the library moved into a record of the script's heap
// (its keys stay where they are); its word, 0 when memory runs out.
template <typename P> int32_t scriptPalette(scriptContextDef *ctx, P *made)
{
  // The record and its handle are both obtained before anything is moved, so on failure the
  // library's palette is still whole and is released here. The caller gives up ownership of made
  // whether this succeeds or not.
  P *p = made ? (P *)scriptHeapAlloc(ctx, sizeof(P)) : NULL;
  int32_t h = p ? vmHandleFor(&ctx->vm, p, kindsOf<P>::palette) : 0;
  if (!h) {
    if (p)
      scriptHeapFree(ctx, p);
    if (made) {
      memFree(made->keys);
      memFree(made);
    }
    return 0;
  }
  *p = *made;
  // Frees the library's outer structure alone: the assignment above copied the keys pointer, so
  // the array now belongs to the record.
  memFree(made);
  // Set last, when the record holds valid keys and count. The failure path above frees a record
  // that was never filled in, which releasePalette could not handle.
  vmHeapSetFinalizer(&ctx->vm, p, releasePalette<P>);
  return h;
}

template <typename P> int32_t freePalette(scriptContextDef *ctx, const int32_t *a)
{
  P *p = paletteOf<P>(ctx, a[0]);
  // A handle that vmHandleRefuseLent refuses leaves the palette alone. Otherwise just the record
  // is freed here; its keys are the business of releasePalette, the finalizer set in
  // scriptPalette.
  if (p && !vmHandleRefuseLent(&ctx->vm, a[0]))
    scriptHeapFree(ctx, p);
  return 0;
}

// An iterator over the keys, bounded by the current count, following the
// key array and empty once the palette is freed.
template <typename P> int32_t keysIterator(scriptContextDef *ctx, const int32_t *a)
{
  P *p = paletteOf<P>(ctx, a[0]);
  if (!p)
    return 0;
  // The iterator gets the address of count, not its value, and iteratorFollow gets the address of
  // the keys pointer. That is how it keeps up when addKey swaps the array or delKey shortens it,
  // so both fields must stay inside the record.
  iteratorDef *it = iteratorNewRecArray(ctx, &p->count, 0, (int)sizeof(keyOf<P>), p->keys, kindsOf<P>::key);
  return iteratorWord(ctx, iteratorFollow(ctx, it, (void **)&p->keys, p, kindsOf<P>::palette));
}

// A key {value, position} after every key at or before position, in a new
// array; only strictly between the end keys' positions 0 and 255.
template <typename P> void addKey(scriptContextDef *ctx, P *p, const keyOf<P> &key)
{
  // Also turns away the NULL that paletteOf may give, and a palette whose count claims keys it
  // does not have.
  if (!p || key.position <= 0 || key.position >= 255 || p->count < 0 || (p->count && !p->keys))
    return;
  // The new array is allocated before the old one is touched, so running out of memory leaves the
  // palette and the handles on its keys as they were.
  keyOf<P> *keys = (keyOf<P> *)memAlloc((int64_t)(p->count + 1) * (int64_t)sizeof key);
  if (!keys)
    return;
  int at = 0;
  // The "<=" puts a key after those that share its position: with keys at 0, 100 and 255, adding
  // one at 100 gives at = 2, between the old 100 and 255.
  while (at < p->count && p->keys[at].position <= key.position)
    at++;
  if (at)
    memcpy(keys, p->keys, (size_t)at * sizeof key);
  keys[at] = key;
  if (p->count > at)
    memcpy(keys + at + 1, p->keys + at, (size_t)(p->count - at) * sizeof key);
  // All old handles go, even those on keys before the insertion point, because the whole array
  // moves to a new address. This has to precede the free and the count change, as forgetKeys reads
  // both fields.
  forgetKeys(&ctx->vm, p, 0);
  if (p->keys)
    memFree(p->keys);
  p->keys = keys;
  p->count++;
}

// Removes key i, neither the first nor the last; the array keeps its size.
template <typename P> void delKey(scriptContextDef *ctx, P *p, int i)
{
  // Index 0 and index count - 1 are refused, so a palette of two keys can lose neither.
  if (!p || i <= 0 || i >= p->count - 1)
    return;
  // Handles on key i and on those after it are revoked, since the move below puts other keys at
  // their addresses; handles on earlier keys stay good. With count 4 and i = 1, three keys are
  // revoked and two are moved down.
  forgetKeys(&ctx->vm, p, i);
  memmove(p->keys + i, p->keys + i + 1, (size_t)(p->count - 1 - i) * sizeof(keyOf<P>));
  p->count--;
  // Keeps selected on the same key when that key shifted down, and moves it to the previous key
  // when the selected one was removed. As i is at least 1, the result cannot fall below 0.
  if (p->selected >= i)
    p->selected--;
}

// A key's position; only a key between the ends moves (the end keys keep
// theirs), and the keys are not re-sorted.
template <typename K, int kind> int32_t getPosition(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetInt(ctx, a, kind, &K::position);
}
template <typename K, int kind> int32_t setPosition(scriptContextDef *ctx, const int32_t *a)
{
  // The end keys are recognised by their position, 0 or 255, not by their index, since a key
  // handle does not tell which palette it belongs to. The range test on a[1] keeps the narrowing
  // to a byte from wrapping.
  K *key = (K *)zvmRecord(ctx, a[0], kind);
  if (key && a[1] >= 0 && a[1] <= 255 && key->position != 0 && key->position != 255)
    key->position = (uint8_t)a[1];
  return 0;
}

// ---- colour keys ----

const int COLOR_KEY = ZVM_KIND_PALETTE_COLOR, LEVEL_KEY = ZVM_KIND_PALETTE_LEVEL;

int32_t kGetColor(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetInt(ctx, a, COLOR_KEY, &paletteColorDef::colour);
}
int32_t kSetColor(scriptContextDef *ctx, const int32_t *a)
{
  // Stores the whole word unmasked, unlike vSetLevel, which keeps the low byte.
  if (paletteColorDef *k = (paletteColorDef *)zvmRecord(ctx, a[0], COLOR_KEY))
    k->colour = a[1];
  return 0;
}

// ---- colour palettes ----

int32_t pNew(scriptContextDef *ctx, const int32_t *a)
{
  paletteDef *p = paletteNew();
  if (p) {
    // The start and end colours go into the first and last keys that paletteNew supplies, which
    // are the two that delKey refuses to remove.
    p->keys[0].colour = a[0];
    p->keys[p->count - 1].colour = a[1];
  }
  return scriptPalette(ctx, p);
}
int32_t pAddColor(scriptContextDef *ctx, const int32_t *a)
{
  // The range is tested on the full int before the cast to a byte: a position of 300 would become
  // 44 and slip through the check in addKey.
  if (a[2] > 0 && a[2] < 255)
    addKey(ctx, paletteOf<paletteDef>(ctx, a[0]), paletteColorDef{a[1], (uint8_t)a[2]});
  return 0;
}
int32_t pDelColor(scriptContextDef *ctx, const int32_t *a)
{
  delKey(ctx, paletteOf<paletteDef>(ctx, a[0]), a[1]);
  return 0;
}
int32_t pGetColor(scriptContextDef *ctx, const int32_t *a)
{
  return paletteGetColor(paletteOf<paletteDef>(ctx, a[0]), zvmFloatArg(a, 1));
}

// ---- grey-level keys ----

int32_t vGetLevel(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetInt(ctx, a, LEVEL_KEY, &paletteLevelDef::level);
}
// The low byte of the level.
int32_t vSetLevel(scriptContextDef *ctx, const int32_t *a)
{
  if (paletteLevelDef *k = (paletteLevelDef *)zvmRecord(ctx, a[0], LEVEL_KEY))
    k->level = (uint8_t)(a[1] & 255);
  return 0;
}

// ---- grey-level palettes ----

int32_t mNew(scriptContextDef *ctx, const int32_t *a)
{
  monoPaletteDef *p = monoPaletteNew();
  if (p) {
    p->keys[0].level = (uint8_t)(a[0] & 255);
    p->keys[p->count - 1].level = (uint8_t)(a[1] & 255);
  }
  return scriptPalette(ctx, p);
}
int32_t mAddLevel(scriptContextDef *ctx, const int32_t *a)
{
  // As in pAddColor, the position is checked before it is narrowed. The level is masked instead,
  // so 260 is stored as 4.
  if (a[2] > 0 && a[2] < 255)
    addKey(ctx, paletteOf<monoPaletteDef>(ctx, a[0]), paletteLevelDef{(uint8_t)(a[1] & 255), (uint8_t)a[2]});
  return 0;
}
int32_t mDelLevel(scriptContextDef *ctx, const int32_t *a)
{
  delKey(ctx, paletteOf<monoPaletteDef>(ctx, a[0]), a[1]);
  return 0;
}
int32_t mGetLevel(scriptContextDef *ctx, const int32_t *a)
{
  return monoPaletteGetLevel(paletteOf<monoPaletteDef>(ctx, a[0]), zvmFloatArg(a, 1));
}

// ---- debugger texts ----

unsigned keyValue(const paletteColorDef &k) { return (unsigned)k.colour; }
// Overloaded on the key type, so printKey can print a colour or a level with one format; both come
// out as six hexadecimal digits.
unsigned keyValue(const paletteLevelDef &k) { return k.level; }
template <typename K, int kind> const char *printKey(const char *label, int value)
{
  // The returned text lives in a static buffer, one for each instantiation, and is overwritten by
  // the next call for the same key type.
  static char text[256];
  K *k = (K *)zvmPrintRecord(value, kind);
  // The arguments are evaluated even when no record was found, hence the zeros in place of a NULL
  // dereference.
  return zvmPrintf(text, sizeof text, label, k, "\n  col= 0x%06x\n  pos=%d", k ? keyValue(*k) : 0u,
                   k ? k->position : 0);
}
template <typename P> const char *printPalette(const char *label, int value)
{
  static char text[256];
  P *p = (P *)zvmPrintRecord(value, kindsOf<P>::palette);
  return zvmPrintf(text, sizeof text, label, p, "\n  #col = %d", p ? p->count : 0);
}

// ---- declarations ----

const scriptFuncRowDef colorKeyRows[] = {
    {kGetColor, "extern funcdef rgbColor zvmPaletteColorGetColor(zvmPaletteColor palCol);",
     "Returns the palette color's color."},
    {kSetColor, "extern funcdef void zvmPaletteColorSetColor(zvmPaletteColor palCol, rgbColor col);",
     "Sets the palette color's color."},
    {getPosition<paletteColorDef, COLOR_KEY>, "extern funcdef int zvmPaletteColorGetPosition(zvmPaletteColor palCol);",
     "Returns the palette color's position."},
    {setPosition<paletteColorDef, COLOR_KEY>, "extern funcdef void zvmPaletteColorSetPosition(zvmPaletteColor palCol, int pos);",
     "Sets the palette color's position."},
};

// A row joins the function, its script prototype and its documentation. The prototype's parameters
// arrive in order as a[0], a[1] and so on, so changing a parameter list means changing the indices
// in the function too.
const scriptFuncRowDef paletteRows[] = {
    {pNew, "extern funcdef zvmPalette zvmPaletteNew(rgbColor colorStart, rgbColor colorEnd);",
     "Creates a new palette."},
    {freePalette<paletteDef>, "extern funcdef void zvmPaletteFree(zvmPalette palette);", "Frees a palette."},
    {keysIterator<paletteDef>, "extern funcdef zvmPaletteColorIterator zvmPaletteGetColors(zvmPalette palette);",
     "Returns the palette palette color."},
    {pAddColor, "extern funcdef void zvmPaletteAddColor(zvmPalette palette, rgbColor color, int position);",
     "Adds a new palette color to the palette."},
    {pDelColor, "extern funcdef void zvmPaletteDelColor(zvmPalette palette, int colorIndex);",
     "Removes a palette color from the palette. The first and the last         palette color can't be removed."},
    {pGetColor, "extern funcdef rgbColor zvmPaletteGetColor(zvmPalette palette, float pos);",
     "Returns the palette color at position pos [0, 255]."},
};

const scriptFuncRowDef levelKeyRows[] = {
    {vGetLevel, "extern funcdef int zvmPaletteLevelGetLevel(zvmPaletteLevel palLev);",
     "Returns the palette level's level."},
    {vSetLevel, "extern funcdef void zvmPaletteLevelSetLevel(zvmPaletteLevel palLev, int level);",
     "Sets the palette level's level."},
    {getPosition<paletteLevelDef, LEVEL_KEY>, "extern funcdef int zvmPaletteLevelGetPosition(zvmPaletteLevel palLev);",
     "Returns the palette level's position."},
    {setPosition<paletteLevelDef, LEVEL_KEY>, "extern funcdef void zvmPaletteLevelSetPosition(zvmPaletteLevel palLev, int pos);",
     "Sets the palette level's position."},
};

// The same templates serve here as in paletteRows, instantiated for monoPaletteDef. Scripts see
// the names in the prototypes, so zvmPaletteGetLevels keeps its name although it takes a
// zvmMonoPalette.
const scriptFuncRowDef monoPaletteRows[] = {
    {mNew, "extern funcdef zvmMonoPalette zvmMonoPaletteNew(int levelStart, int levelEnd);",
     "Creates a new monochrome palette."},
    {freePalette<monoPaletteDef>, "extern funcdef void zvmMonoPaletteFree(zvmMonoPalette monoPalette);",
     "Frees a monochrome palette."},
    {keysIterator<monoPaletteDef>,
     "extern funcdef zvmPaletteLevelIterator zvmPaletteGetLevels(zvmMonoPalette monoPalette);",
     "Returns the palette levels."},
    {mAddLevel, "extern funcdef void zvmMonoPaletteAddLevel(zvmMonoPalette monoPalette, int level, int position);",
     "Adds a new palette level to the monochrome palette."},
    {mDelLevel, "extern funcdef void zvmMonoPaletteDelLevel(zvmMonoPalette monoPalette, int levelIndex);",
     "Removes a palette level from the monochrome palette.         The first and the last palette levels can't be "
     "removed."},
    {mGetLevel, "extern funcdef int zvmMonoPaletteGetLevel(zvmMonoPalette monoPalette, float pos);",
     "Returns the monochrome palette level at position pos [0, 255]."},
};

}  // namespace

void zvmPalettesDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmPalette\"> Palettes</A></H3><BLOCKQUOTE>\n");
  // The key family is declared before its palette family, whose prototypes name the key's iterator
  // type; the monochrome pair below follows the same order.
  zvmDeclareFamily(ctx, "zvmPaletteColor", "Defines palette colors.", printKey<paletteColorDef, COLOR_KEY>, ZVM_ROWS(colorKeyRows));
  zvmDeclareFamily(ctx, "zvmPalette", "Defines Palettes", printPalette<paletteDef>, ZVM_ROWS(paletteRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmMonoPalette\"> Monochrome Palettes</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmPaletteLevel", "Defines monochrome palette level.", printKey<paletteLevelDef, LEVEL_KEY>,
                   ZVM_ROWS(levelKeyRows));
  zvmDeclareFamily(ctx, "zvmMonoPalette", "Defines Monochrome Palettes", printPalette<monoPaletteDef>,
                   ZVM_ROWS(monoPaletteRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
