// Chunks of value structures, script parameter records and script
// references.
#include "valchunk.h"

#include <string.h>

#include "modscript.h"
#include "monopalette.h"
#include "palette.h"
#include "valstruct.h"
#include "vec3d.h"
#include "zvmem.h"
#include "zvmparam.h"

// Writes and reads value items, value structures, script parameter records and script references
// as nested tagged chunks. Sizes are worked out first, from the innermost chunk outwards, because
// a header with its length goes out before its content; each size function must therefore count
// exactly what its write function emits. Reading walks a container's children through
// forEachChild, skips unknown tags and replaces or appends what it knows. The container readers
// empty their target when a child fails, so callers are left with nothing but the outer block to
// free.
enum { HEADER = 12, WORD_CHUNK = 16 };

// The typed chunks in item-type order.  ORDER VALUE
static const char *const typedTags[VALUE_TYPES] = {
    "valbool ", "valint  ", "valfloat", "valstr  ", "valchoic",
    "valcombo", "valcolor", "valpal  ", "valmpal ", "valvect ",
};

static int textSize(const char *s) { return stringChunkSize(s); }

// What a palette item with no palette writes: the new-palette ramp.
static const paletteColorDef rampColors[2] = {{0, 0}, {0xFFFFFF, 255}};
static const paletteDef rampPalette = {2, 0, (paletteColorDef *)rampColors};
static const paletteLevelDef rampLevels[2] = {{0, 0}, {255, 255}};
static const monoPaletteDef rampMonoPalette = {2, 0, (paletteLevelDef *)rampLevels};

// The size and write functions both pick the palette here, so the length written matches the
// content when the ramp is used.
static const paletteDef *itemPalette(const valueItemDef *item) { return item->palette ? item->palette : &rampPalette; }
static const monoPaletteDef *itemMonoPalette(const valueItemDef *item)
{
  return item->monoPalette ? item->monoPalette : &rampMonoPalette;
}

// Guards the index into typedTags. Items that fail it count 0 bytes and must also be left out when
// writing.
static int validType(const valueItemDef *item) { return item && item->type >= 0 && item->type < VALUE_TYPES; }

// T, the whole size of the typed chunk.
static int typedSize(const valueItemDef *item)
{
  switch (item->type) {
  // Two headers are counted: that of the typed chunk and that of the string chunk inside it. A
  // word type has one header and four bytes, 12 + 4 = 16.
  case VALUE_STRING: return textSize(item->stringValue) + 2 * HEADER;
  case VALUE_PALETTE: return paletteChunkSize(itemPalette(item)) + 2 * HEADER;
  case VALUE_MONO_PALETTE: return monoPaletteChunkSize(itemMonoPalette(item)) + 2 * HEADER;
  case VALUE_VECTOR: return vec3dChunkSize() + 2 * HEADER;
  default: return WORD_CHUNK;
  }
}

int valueChunkSize(const valueItemDef *item)
{
  // The name's text and header, then the whole typed chunk. The header of the "value   " chunk
  // itself is not included; callers add it. An int whose name takes 5 bytes gives 5 + 12 + 16 =
  // 33.
  return validType(item) ? textSize(item->name) + HEADER + typedSize(item) : 0;
}

static int wordOf(const valueItemDef *item)
{
  switch (item->type) {
  case VALUE_FLOAT: {
    int32_t bits;
    // The float's bits are stored unchanged, so 1.0 is written as 0x3F800000 and not as the
    // integer 1.
    memcpy(&bits, &item->floatValue, 4);
    return bits;
  }
  case VALUE_COLOR: return item->color;
  default: return item->intValue;
  }
}

int valueChunkWrite(FILE *f, const valueItemDef *item)
{
  if (!validType(item))
    return 0;
  int v = valueChunkSize(item);
  int ok = chunkWriteHeader(f, "value   ", v) && stringChunkWrite(f, item->name);
  if (!ok)
    return 0;
  const char *tag = typedTags[item->type];
  switch (item->type) {
  case VALUE_STRING:
    // The length field counts on from v for nested content. With a 5 byte name and a 4 byte text,
    // v is 5 + 12 + 28 = 45 and the field holds 61, though 16 bytes follow. valueChunkRead ignores
    // this field, so it must not be used to skip the chunk.
    return chunkWriteHeader(f, tag, v + textSize(item->stringValue) + HEADER) &&
           stringChunkWrite(f, item->stringValue);
  case VALUE_PALETTE:
    return chunkWriteHeader(f, tag, v + paletteChunkSize(itemPalette(item)) + HEADER) &&
           paletteChunkWrite(f, itemPalette(item));
  case VALUE_MONO_PALETTE:
    return chunkWriteHeader(f, tag, v + monoPaletteChunkSize(itemMonoPalette(item)) + HEADER) &&
           monoPaletteChunkWrite(f, itemMonoPalette(item));
  case VALUE_VECTOR: return chunkWriteHeader(f, tag, v + 2 * HEADER) && vec3dChunkWrite(f, &item->vector);
  default: return chunkWriteHeader(f, tag, WORD_CHUNK) && chunkWriteInt(f, wordOf(item));
  }
}

int valueItemChunkSize(const valueItemDef *item)
{
  if (!validType(item))
    return 0;
  // The item's value chunk with its header, then one string chunk per choice. Two choices of 4
  // bytes add 2 * (4 + 12) = 32.
  int d = valueChunkSize(item) + HEADER;
  for (int i = 0; item->choices && item->choices[i]; i++)
    d += textSize(item->choices[i]) + HEADER;
  return d;
}

int valueItemChunkWrite(FILE *f, const valueItemDef *item)
{
  if (!validType(item))
    return 0;
  int ok = chunkWriteHeader(f, "dispval ", valueItemChunkSize(item)) && valueChunkWrite(f, item);
  for (int i = 0; ok && item->choices && item->choices[i]; i++)
    ok = stringChunkWrite(f, item->choices[i]);
  return ok;
}

int valueStructChunkSize(const valueStructDef *vs)
{
  if (!vs)
    return 0;
  int s = textSize(vs->name) + HEADER;
  for (int i = 0; vs->items && i < vs->count; i++)
    if (validType(&vs->items[i]))
      s += valueItemChunkSize(&vs->items[i]) + HEADER;
  return s;
}

int valueStructChunkWrite(FILE *f, const valueStructDef *vs)
{
  // Nothing to write counts as success, which lets scriptParamsChunkWrite chain this call for a
  // record without values; its size function adds nothing in that case.
  if (!vs)
    return 1;
  int ok = chunkWriteHeader(f, "strucval", valueStructChunkSize(vs)) && stringChunkWrite(f, vs->name);
  for (int i = 0; ok && vs->items && i < vs->count; i++)
    if (validType(&vs->items[i]))
      ok = valueItemChunkWrite(f, &vs->items[i]);
  return ok;
}

// ---- reading ----

// The container loop: child(&header) for each child of h's payload, which
// must read or skip the child's payload; 0 at the first damaged header or
// failed child.
template <typename Child>
static int forEachChild(FILE *f, const chunkHeaderDef *h, Child child)
{
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (!child(&sub))
      return 0;
  }
  // The loop ends both at the end of the payload and at a damaged header; the reader's flag tells
  // the two apart.
  return !kids.failed;
}

// Takes over text, which may be NULL to clear the field.
static void replaceText(char **field, char *text)
{
  if (*field)
    memFree(*field);
  *field = text;
}

// A string child into *field (its old text freed); 0 on damage.
static int readText(FILE *f, chunkHeaderDef *h, char **field)
{
  char *text = NULL;
  // The old text is replaced only after a good read, so a damaged chunk leaves the field as it
  // was.
  if (!stringChunkRead(f, h, &text))
    return 0;
  replaceText(field, text);
  return 1;
}

// The typed chunk's content, read by its own structure within the avail
// bytes of its "value   " chunk left after its header.  Returns the bytes
// read, -1 on damage.
static int readTyped(FILE *f, int type, int64_t avail, valueItemDef *item)
{
  // Types outside these four are stored as a single word with no nested chunk, mirroring the
  // default case of valueChunkWrite.
  if (type != VALUE_STRING && type != VALUE_PALETTE && type != VALUE_MONO_PALETTE && type != VALUE_VECTOR) {
    int32_t word = 0;
    if (avail < 4 || !chunkReadInt(f, &word))
      return -1;
    if (type == VALUE_FLOAT)
      memcpy(&item->floatValue, &word, 4);
    else if (type == VALUE_COLOR)
      item->color = word;
    else
      item->intValue = word;
    return 4;
  }
  chunkHeaderDef nested;
  // The nested header is checked against avail, the room left in the surrounding chunk, because
  // the typed chunk's own length says nothing about it.
  if (!chunkHeaderRead(f, &nested, avail))
    return -1;
  int ok = 0;
  switch (type) {
  case VALUE_STRING: ok = readText(f, &nested, &item->stringValue); break;
  case VALUE_PALETTE: {
    paletteDef *p = (paletteDef *)memCalloc(1, sizeof(paletteDef));
    // The item gets the palette only after a good read; otherwise the block is freed and the item
    // keeps its pointer.
    ok = p && paletteChunkRead(f, &nested, p);
    if (ok)
      item->palette = p;
    else if (p)
      memFree(p);
    break;
  }
  case VALUE_MONO_PALETTE: {
    monoPaletteDef *p = (monoPaletteDef *)memCalloc(1, sizeof(monoPaletteDef));
    ok = p && monoPaletteChunkRead(f, &nested, p);
    if (ok)
      item->monoPalette = p;
    else if (p)
      memFree(p);
    break;
  }
  default: ok = vec3dChunkRead(f, &nested, &item->vector); break;
  }
  // The nested header counts as read too, so the caller can work out how much of its chunk
  // remains.
  return ok ? nested.length + HEADER : -1;
}

static int typedTagType(const char *tag)
{
  for (int t = 0; t < VALUE_TYPES; t++)
    if (memcmp(tag, typedTags[t], 8) == 0)
      return t;
  return -1;
}

// Skips n bytes of a payload; 0 when the file ends first.
static int skipBytes(FILE *f, int64_t n)
{
  chunkHeaderDef h = {};
  h.length = (int)n;
  // With nothing to skip the file is not touched.
  return n <= 0 || chunkSkip(f, &h);
}

int valueChunkRead(FILE *f, chunkHeaderDef *h, valueItemDef *item)
{
  if (!f || !h || !item)
    return 0;
  int64_t left = h->length;
  while (left > 0) {
    // A typed chunk's length field is no payload length: only its tag and
    // what remains of this chunk bound it.
    char tag[8];
    int32_t length = 0;
    // Headers are read by hand here, since the usual check of the length against the payload would
    // not hold for typed chunks.
    if (left < HEADER || !chunkReadBytes(f, tag, 8) || !chunkReadInt(f, &length))
      return 0;
    int type = typedTagType(tag);
    if (type >= 0) {
      item->type = type;
      // The bytes read are balanced against the chunk. With a 33 byte payload and a 5 byte name,
      // 33 - 17 = 16 remain; less the header that leaves 4, which an int uses up, so nothing is
      // skipped.
      int used = readTyped(f, type, left - HEADER, item);
      // The typed chunk ends the item; anything after it is skipped.
      return used >= 0 && skipBytes(f, left - HEADER - used);
    }
    chunkHeaderDef sub = {};
    memcpy(sub.tag, tag, 8);
    sub.length = length;
    // Ordinary children do have a true length, so it is held against both this chunk and the rest
    // of the file before anything is read or skipped.
    if (length < 0 || length > left - HEADER || length > chunkFileRemaining(f))
      return 0;
    if (chunkIs(&sub, "string  ")) {
      if (!readText(f, &sub, &item->name))
        return 0;
    } else if (!chunkSkip(f, &sub))
      return 0;
    left -= (int64_t)length + HEADER;
  }
  // A chunk that runs out without a typed chunk is accepted, and the item keeps the type it came
  // with.
  return 1;
}

// Appends a text to a NULL-terminated choice array.
static int appendChoice(char ***choices, char *text)
{
  int n = valueChoiceCount(*choices);
  // Room for the old entries, the new one and the closing NULL, which the zeroed memory supplies.
  char **grown = (char **)memCalloc(n + 2, sizeof(char *));
  if (!grown)
    return 0;
  if (*choices) {
    memcpy(grown, *choices, (size_t)n * sizeof(char *));
    memFree(*choices);
  }
  // The array takes over text only on success; when memory runs out it still belongs to the
  // caller.
  grown[n] = text;
  *choices = grown;
  return 1;
}

// The item must be zeroed or hold valid data, since its pointers are freed. It ends zeroed, so
// emptying it again finds nothing left to release.
static void itemEmpty(valueItemDef *item)
{
  valueItemFree(item);
  valueChoicesFree(item->choices);
  memset(item, 0, sizeof *item);
}

// A choice or combo item's index must name one of its options (0 without any).
static int indexSound(const valueItemDef *item)
{
  if (item->type != VALUE_CHOICE && item->type != VALUE_COMBO)
    return 1;
  int n = valueChoiceCount(item->choices);
  // With three options 0 to 2 pass and 3 fails. The check needs the whole item, because choices
  // may follow the value in the file.
  return item->intValue >= 0 && (item->intValue < n || (n == 0 && item->intValue == 0));
}

int valueItemChunkRead(FILE *f, chunkHeaderDef *h, valueItemDef *item)
{
  if (!f || !h || !item)
    return 0;
  int ok = forEachChild(f, h, [&](chunkHeaderDef *sub) {
    if (chunkIs(sub, "value   ")) {
      // Choices are set aside while the item is emptied, so those read before the value survive. A
      // second value chunk replaces the first one without leaking its content.
      char **choices = item->choices;
      item->choices = NULL;
      itemEmpty(item);
      item->choices = choices;
      return valueChunkRead(f, sub, item);
    }
    if (chunkIs(sub, "string  ")) {
      char *text = NULL;
      // appendChoice keeps the text when it succeeds; if it fails, the text is freed below.
      if (stringChunkRead(f, sub, &text) && appendChoice(&item->choices, text))
        return 1;
      if (text)
        memFree(text);
      return 0;
    }
    return chunkSkip(f, sub);
  });
  // An index out of range is treated like damage and the whole item is refused, so later code can
  // use the index on the choices.
  if (ok && indexSound(item))
    return 1;
  itemEmpty(item);
  return 0;
}

static void structEmpty(valueStructDef *vs)
{
  for (int i = 0; vs->items && i < vs->count; i++)
    itemEmpty(&vs->items[i]);
  if (vs->items)
    memFree(vs->items);
  if (vs->name)
    memFree(vs->name);
  memset(vs, 0, sizeof *vs);
}

// One more zeroed item at the end.
static valueItemDef *growItems(valueStructDef *vs)
{
  // The array moves with each new item, so pointers to earlier items do not survive this call.
  // count is left alone for the caller to raise.
  valueItemDef *grown = (valueItemDef *)memCalloc(vs->count + 1, sizeof(valueItemDef));
  if (!grown)
    return NULL;
  if (vs->items) {
    memcpy(grown, vs->items, (size_t)vs->count * sizeof(valueItemDef));
    memFree(vs->items);
  }
  vs->items = grown;
  return &grown[vs->count];
}

int valueStructChunkRead(FILE *f, chunkHeaderDef *h, valueStructDef *vs)
{
  if (!f || !h || !vs)
    return 0;
  int ok = forEachChild(f, h, [&](chunkHeaderDef *sub) {
    if (chunkIs(sub, "string  "))
      return readText(f, sub, &vs->name);
    if (chunkIs(sub, "dispval ")) {
      valueItemDef *item = growItems(vs);
      // A failed item has already been emptied and is not counted, so structEmpty does not need to
      // see it. Its slot is freed with the array.
      if (!item || !valueItemChunkRead(f, sub, item))
        return 0;
      vs->count++;
      return 1;
    }
    return chunkSkip(f, sub);
  });
  // Items read before the damage are dropped as well. Anything vs held on entry goes with them, so
  // it must come in zeroed or valid.
  if (!ok)
    structEmpty(vs);
  return ok;
}

// ---- script identity: "scriptid", "scriauth", "scriver " ----

static int identitySize(const char *id, const char *author)
{
  // Three children with their headers. Texts of 5 and 4 bytes give 5 + 12 + 4 + 12 + 4 + 12 = 49.
  return textSize(id) + HEADER + textSize(author) + HEADER + 4 + HEADER;
}

static int writeText(FILE *f, const char *tag, const char *text)
{
  // Stands in for a missing text, so that the chunk is still written and a reader meets the same
  // three children.
  static const char none = 0;
  int size = textSize(text);
  return chunkWriteHeader(f, tag, size) && chunkWriteBytes(f, text ? text : &none, size);
}

static int identityWrite(FILE *f, const char *id, const char *author, float version)
{
  return writeText(f, "scriptid", id) && writeText(f, "scriauth", author) && chunkWriteHeader(f, "scriver ", 4) &&
         chunkWriteFloat(f, version);
}

// One identity child; 1 when h was one of them and was read, -1 when it was
// none of them (the caller handles it), 0 on damage.
static int identityRead(FILE *f, chunkHeaderDef *h, char **id, char **author, float *version)
{
  // Both tags carry a plain text, so the string reader serves them although the tag is not "string
  // ".
  if (chunkIs(h, "scriptid"))
    return readText(f, h, id);
  if (chunkIs(h, "scriauth"))
    return readText(f, h, author);
  if (chunkIs(h, "scriver "))
    return floatChunkRead(f, h, version);
  return -1;
}

int scriptParamsChunkSize(const scriptParamsDef *p)
{
  if (!p)
    return 0;
  // Values count their own header only when present, matching valueStructChunkWrite, which writes
  // nothing for NULL.
  return identitySize(p->scriptId, p->author) + (p->values ? valueStructChunkSize(p->values) + HEADER : 0);
}

int scriptParamsChunkWrite(FILE *f, const scriptParamsDef *p)
{
  if (!p)
    return 1;
  return chunkWriteHeader(f, "zvsparam", scriptParamsChunkSize(p)) &&
         identityWrite(f, p->scriptId, p->author, p->version) && valueStructChunkWrite(f, p->values);
}

int scriptParamsChunkRead(FILE *f, chunkHeaderDef *h, scriptParamsDef *p)
{
  if (!f || !h || !p)
    return 0;
  int ok = forEachChild(f, h, [&](chunkHeaderDef *sub) {
    int got = identityRead(f, sub, &p->scriptId, &p->author, &p->version);
    // Zero is passed on as damage and stops the loop; only -1 falls through to the other tags.
    if (got >= 0)
      return got;
    if (!chunkIs(sub, "strucval"))
      return chunkSkip(f, sub);
    valueStructDef *vs = (valueStructDef *)memCalloc(1, sizeof(valueStructDef));
    int read = vs && valueStructChunkRead(f, sub, vs);
    // The new structure replaces the old one even when its read failed. It is empty then, and the
    // cleanup after the loop frees it.
    valueStructFree(p->values);
    p->values = vs;
    return read;
  });
  if (!ok) {
    valueStructFree(p->values);
    replaceText(&p->scriptId, NULL);
    replaceText(&p->author, NULL);
    memset(p, 0, sizeof *p);
  }
  return ok;
}

scriptParamsDef *scriptParamsChunkReadNew(FILE *f, chunkHeaderDef *h)
{
  scriptParamsDef *p = (scriptParamsDef *)memCalloc(1, sizeof(scriptParamsDef));
  // The record's content is already gone after a failed read, so only the block is freed.
  if (p && !scriptParamsChunkRead(f, h, p)) {
    memFree(p);
    p = NULL;
  }
  return p;
}

int scriptRefChunkSize(const modelScriptDef *ref)
{
  // A missing script gets the size of an empty identity, as scriptRefWrite then writes NULL texts
  // and version 0.
  return ref ? identitySize(ref->identifier, ref->author) : identitySize(NULL, NULL);
}

int scriptRefWrite(FILE *f, const modelScriptDef *ref)
{
  const char *id = ref ? ref->identifier : NULL, *author = ref ? ref->author : NULL;
  return chunkWriteHeader(f, "moscript", scriptRefChunkSize(ref)) &&
         identityWrite(f, id, author, ref ? ref->version : 0.0f);
}

// Fills only identifier, author and version. The caller owns both texts afterwards; on damage they
// are freed here and the version is set to 0.
int scriptRefRead(FILE *f, chunkHeaderDef *h, modelScriptDef *ref)
{
  if (!f || !h || !ref)
    return 0;
  int ok = forEachChild(f, h, [&](chunkHeaderDef *sub) {
    int got = identityRead(f, sub, &ref->identifier, &ref->author, &ref->version);
    // Children other than the identity are skipped, so extra content in a reference does not make
    // it unreadable.
    return got >= 0 ? got : chunkSkip(f, sub);
  });
  if (!ok) {
    replaceText(&ref->identifier, NULL);
    replaceText(&ref->author, NULL);
    ref->version = 0;
  }
  return ok;
}
