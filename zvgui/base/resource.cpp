// The resource table and its text file.
#include "resource.h"

#include <string.h>
#include <sys/stat.h>

#include <string>

#include "imgfile.h"
#include "list.h"
#include "paths.h"
#include "raster.h"
#include "zvmem.h"

// Keeps named string and image entries in a hash table of linked lists and moves them to and from
// a line-based text file. A line read from the file goes through rcLineSplit, then an entry
// constructor, then rcAddEntry, which puts the entry in the bucket its name hashes to. Saving
// reads the old file against the table, marks the entries it meets in their seen field and appends
// those left unmarked. The table owns its entries, but one unlinked with rcRemoveEntry is the
// caller's to free. The application pointer is merely stored: setting or resetting it frees
// nothing.
static rcDef *appTable;

rcDef *rcAppTable() { return appTable; }
void rcSetAppTable(rcDef *rc) { appTable = rc; }
void rcReset() { appTable = NULL; }

int rcHash(const char *name) { return name ? hashString(name) : 0; }

static listDef **rcBucket(rcDef *rc, const char *name)
{
  // The hash may be negative and % keeps its sign: -7 in 5 buckets gives -2, which the next line
  // turns into bucket 3.
  int b = rcHash(name) % rc->nbBuckets;
  return &rc->buckets[b < 0 ? b + rc->nbBuckets : b];
}

rcDef *rcNew(int nbBuckets)
{
  // A count of 0 would make rcBucket divide by zero.
  if (nbBuckets <= 0)
    nbBuckets = 1;
  rcDef *rc = (rcDef *)memCalloc(1, sizeof(rcDef));
  if (!rc)
    return NULL;
  rc->buckets = (listDef **)memCalloc(nbBuckets, sizeof(listDef *));
  if (!rc->buckets) {
    memFree(rc);
    return NULL;
  }
  rc->nbBuckets = nbBuckets;
  return rc;
}

static void rcEntryFreeItem(void *item) { rcEntryFree((rcEntryDef *)item); }

void rcFree(rcDef *rc)
{
  if (!rc)
    return;
  for (int i = 0; i < rc->nbBuckets; i++)
    listFreeWith(&rc->buckets[i], rcEntryFreeItem);
  memFree(rc->buckets);
  memFree(rc);
}

// ---- Entries ----------------------------------------------------------------------

static rcEntryDef *rcEntryAlloc(const char *name, uint8_t kind)
{
  rcEntryDef *e = (rcEntryDef *)memCalloc(1, sizeof(rcEntryDef));
  if (!e)
    return NULL;
  e->name = memStrdup(name);
  e->kind = kind;
  return e;
}

// "|n" stands for a line break: the two characters become one, in place.
static void rcUnescape(char *s)
{
  // The write position never passes the read position, so one buffer serves both: the four
  // characters a|nb become three.
  char *out = s;
  for (const char *in = s; *in; in++) {
    if (in[0] == '|' && in[1] == 'n') {
      *out++ = '\n';
      in++;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

rcEntryDef *rcEntryNew(const char *name, const char *value)
{
  if (!name)
    return NULL;
  rcEntryDef *e = rcEntryAlloc(name, RC_STRING);
  if (!e)
    return NULL;
  // rcFindEntryByValue hands string values straight to strcmp, so a NULL is stored as an empty
  // string.
  e->value = memStrdup(value ? value : "");
  rcUnescape(e->value);
  return e;
}

rcEntryDef *rcEntryNewImage(const char *name, rasterDef *image)
{
  if (!name || !image)
    return NULL;
  rcEntryDef *e = rcEntryAlloc(name, RC_IMAGE);
  if (e)
    e->image = rasterDup(image);
  return e;
}

rcEntryDef *rcEntryNewImageFile(const char *name, const char *file, int keepMissing)
{
  if (!name || !file)
    return NULL;
  rasterDef *image = rasterLoad(file);
  if (!image && !keepMissing)
    return NULL;
  rcEntryDef *e = rcEntryAlloc(name, RC_IMAGE);
  if (!e) {
    rasterFree(image);
    return NULL;
  }
  e->image = image;
  e->value = memStrdup(file);
  return e;
}

rcEntryDef *rcEntryDup(rcEntryDef *e)
{
  if (!e)
    return NULL;
  if (e->kind != RC_IMAGE)
    return rcEntryNew(e->name, e->value);
  rcEntryDef *d = rcEntryNewImage(e->name, e->image);
  // With the file name copied too, writing the duplicate does not save the picture again.
  if (d && e->value)
    d->value = memStrdup(e->value);
  return d;
}

int rcReplaceString(rcDef *rc, const char *name, const char *value)
{
  rcEntryDef *e = rcFindEntry(rc, name);
  if (!e || e->kind != RC_STRING)
    return 0;
  // Copied before the old value is freed, so value may point into the old text.
  char *copy = memStrdup(value ? value : "");
  if (!copy)
    return 0;
  memFree(e->value);
  e->value = copy;
  return 1;
}

void rcEntryFree(rcEntryDef *e)
{
  if (!e)
    return;
  memFree(e->name);
  memFree(e->value);
  rasterFree(e->image);
  memFree(e);
}

// ---- Parsing ------------------------------------------------------------------------

struct rcLineDef {
  std::string name, value;
  uint8_t kind;
};

// The parse of one line, without making an entry.  Only the space counts as
// a blank.  0 when the line is not an entry.
static int rcLineSplit(const char *line, rcLineDef *out)
{
  // The first equals sign splits the line, so only the value may contain more of them. In "title
  // s= Hi" it is at 7, the kind letter at 6, the name covers 0 to 4 and the value starts at 9.
  const char *eq = strchr(line, '=');
  if (!eq)
    return 0;
  size_t len = strlen(line);
  if (len && line[len - 1] == '\n')
    len--;
  if (len && line[len - 1] == '\r')
    len--;
  size_t at = (size_t)(eq - line);
  // An equals sign in first place leaves no room for the kind letter, and at - 1 would wrap
  // around.
  if (at == 0 || at >= len + 1)
    return 0;
  size_t kindAt = at - 1;
  size_t start = 0;
  while (start < kindAt && line[start] == ' ')
    start++;
  size_t stop = kindAt;
  while (stop > start && line[stop - 1] == ' ')
    stop--;
  // One-character names are refused: "a s= b" is not an entry.
  if (stop - start < 2)
    return 0;
  size_t vs = at + 1, ve = len;
  while (vs < ve && line[vs] == ' ')
    vs++;
  while (ve > vs && line[ve - 1] == ' ')
    ve--;
  // Only a lower-case i makes an image; any other character in that place gives a string.
  out->kind = line[kindAt] == 'i' ? RC_IMAGE : RC_STRING;
  out->name.assign(line + start, stop - start);
  out->value.assign(vs < ve ? line + vs : "", vs < ve ? ve - vs : 0);
  return 1;
}

rcEntryDef *rcEntryParse(const char *line, int keepMissing)
{
  rcLineDef l;
  if (!line || !rcLineSplit(line, &l))
    return NULL;
  if (l.kind == RC_IMAGE)
    return rcEntryNewImageFile(l.name.c_str(), l.value.c_str(), keepMissing);
  return rcEntryNew(l.name.c_str(), l.value.c_str());
}

// One piece of at most RC_LINE_MAX characters, its line break kept; 0 at the
// end of the file or on a read error.
static int rcReadPiece(FILE *f, char *buf)
{
  // fgets reads one character less than the size it is given, which leaves room for the
  // terminating zero.
  return fgets(buf, RC_LINE_MAX + 1, f) != NULL;
}

rcEntryDef *rcEntryRead(FILE *f)
{
  char buf[RC_LINE_MAX + 2];
  if (!f || !rcReadPiece(f, buf))
    return NULL;
  return rcEntryParse(buf, 0);
}

// ---- Table --------------------------------------------------------------------------

int rcLoadInto(FILE *f, rcDef *rc)
{
  if (!f || !rc)
    return 0;
  char buf[RC_LINE_MAX + 2];
  while (rcReadPiece(f, buf)) {
    // An image line whose file does not load adds no entry. If the table has no other entry of
    // that name, rcSave copies the line unchanged.
    rcEntryDef *e = rcEntryParse(buf, 0);
    if (e)
      rcAddEntry(rc, e);
  }
  return 1;
}

rcDef *rcLoad(FILE *f, int nbBuckets)
{
  if (!f)
    return NULL;
  // If this fails, rcLoadInto returns at once for the NULL table and the caller gets NULL.
  rcDef *rc = rcNew(nbBuckets);
  rcLoadInto(f, rc);
  return rc;
}

rcEntryDef *rcFindEntry(rcDef *rc, const char *name)
{
  if (!rc || !name)
    return NULL;
  for (listDef *n = *rcBucket(rc, name); n; n = n->next) {
    rcEntryDef *e = (rcEntryDef *)n->item;
    if (strcmp(e->name, name) == 0)
      return e;
  }
  return NULL;
}

int rcAddEntry(rcDef *rc, rcEntryDef *e)
{
  if (!rc || !e || !e->name)
    return 0;
  rcEntryDef *old = rcFindEntry(rc, e->name);
  // Without this test, adding an entry that is already in the table would free it and then link
  // the freed memory.
  if (old == e)
    return 0;
  if (old) {
    // Unlinking comes before freeing because it needs the name to find the bucket.
    rcRemoveEntry(rc, old);
    rcEntryFree(old);
  }
  return listAdd(rcBucket(rc, e->name), e);
}

int rcRemoveEntry(rcDef *rc, rcEntryDef *e)
{
  if (!rc || !e || !e->name)
    return 0;
  // The bucket is found from the name, so the name must not change while the entry is in the
  // table.
  return listRemove(rcBucket(rc, e->name), e);
}

rcEntryDef *rcFindEntryByValue(rcDef *rc, const char *value)
{
  if (!rc || !value)
    return NULL;
  for (int i = 0; i < rc->nbBuckets; i++)
    for (listDef *n = rc->buckets[i]; n; n = n->next) {
      rcEntryDef *e = (rcEntryDef *)n->item;
      // The kind is tested first because an image's value may be NULL.
      if (e->kind == RC_STRING && strcmp(e->value, value) == 0)
        return e;
    }
  return NULL;
}

void rcForEachEntry(rcDef *rc, void (*fn)(rcEntryDef *e, void *data), void *data)
{
  if (!rc || !fn)
    return;
  for (int i = 0; i < rc->nbBuckets; i++)
    for (listDef *n = rc->buckets[i]; n;) {
      // Read before the call, so that fn may remove and free the entry it is given, though not the
      // one after it.
      listDef *next = n->next;
      fn((rcEntryDef *)n->item, data);
      n = next;
    }
}

// ---- Writing ------------------------------------------------------------------------

// Writes the entry line ending in eol; an unsaved image goes to dir first.
static int rcEntryWriteIn(FILE *f, rcEntryDef *e, const char *dir, const char *eol)
{
  if (!f || !e || !e->name)
    return 0;
  if (e->kind != RC_IMAGE) {
    // Reverses rcUnescape; a raw line break would split the entry over two lines.
    std::string v;
    for (const char *p = e->value ? e->value : ""; *p; p++)
      if (*p == '\n')
        v += "|n";
      else
        v += *p;
    return fprintf(f, "%s s= %s%s", e->name, v.c_str(), eol) >= 0;
  }
  if (!e->value) {
    // Blanks would end the value early; slashes would leave the folder.
    std::string file = e->name;
    for (char &c : file)
      if (c == ' ' || c == '/' || c == '\\')
        c = '_';
    file += ".tga";
    // The folder is used just for saving; the entry records the bare file name, such as
    // main_logo.tga for "main logo".
    if (!rasterSave(e->image, (std::string(dir) + file).c_str()))
      return 0;
    e->value = memStrdup(file.c_str());
  }
  return fprintf(f, "%s i= %s%s", e->name, e->value, eol) >= 0;
}

int rcEntryWrite(FILE *f, rcEntryDef *e) { return rcEntryWriteIn(f, e, "", "\n"); }

static void rcClearSeen(rcEntryDef *e, void *) { e->seen = 0; }

struct rcAppendDef {
  FILE *f;
  const char *dir, *eol;
  // Drops to 0 at the first failed write, after which the walk goes on but writes nothing.
  int ok;
};

static void rcAppendUnseen(rcEntryDef *e, void *data)
{
  rcAppendDef *a = (rcAppendDef *)data;
  if (!e->seen && a->ok)
    a->ok = rcEntryWriteIn(a->f, e, a->dir, a->eol);
}

// Reads one physical line of any length; *eol gets its line break ("" at the
// end of a file without a final break).  0 at the end of the file.
static int rcReadLine(FILE *f, std::string *line, std::string *eol)
{
  line->clear();
  eol->clear();
  int c;
  while ((c = getc(f)) != EOF) {
    if (c == '\n') {
      // A CR belongs to the break only when directly before the LF; elsewhere it stays in the
      // line.
      if (!line->empty() && line->back() == '\r') {
        line->pop_back();
        *eol = "\r\n";
      } else {
        *eol = "\n";
      }
      return 1;
    }
    *line += (char)c;
  }
  return !line->empty();
}

int rcSave(const char *path, rcDef *rc)
{
  if (!path || !rc)
    return 0;
  // With one kind of slash a single search finds the folder, which keeps its trailing slash:
  // cfg/app.rc gives "cfg/".
  std::string target = path;
  for (char &c : target)
    if (c == '\\')
      c = '/';
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);

  // A mark left by an earlier save would keep an entry from being appended when the file no longer
  // has its line.
  rcForEachEntry(rc, rcClearSeen, NULL);
  // Binary mode leaves CR LF visible to rcReadLine, so each line can be written back with its own
  // break.
  FILE *in = fopen(target.c_str(), "rb");
  if (!in)
    return 0;
  char *tmp = NULL;
  FILE *out = fileCreateBeside(target.c_str(), &tmp);
  if (!out) {
    fclose(in);
    return 0;
  }

  int ok = 1;
  std::string line, eol, fileEol;
  while (ok && rcReadLine(in, &line, &eol)) {
    // The first line's break is also used for the appended entries.
    if (fileEol.empty())
      fileEol = eol;
    // A last line without a break gets one, so that an appended entry starts on a line of its own.
    const char *end = eol.empty() ? "\n" : eol.c_str();
    // Loading reads a long line in pieces, each parsed as a line; such a line
    // is copied whole, its entries counted as present.
    rcEntryDef *replace = NULL;
    // Steps through the same pieces as loading: a line of 2000 characters is parsed from 0 and
    // from 1022.
    for (size_t at = 0; at < line.size() || at == 0; at += RC_LINE_MAX) {
      rcLineDef l;
      if (!rcLineSplit(line.substr(at, RC_LINE_MAX).c_str(), &l))
        continue;
      rcEntryDef *e = rcFindEntry(rc, l.name.c_str());
      if (!e)
        continue;
      e->seen = 1;
      if (line.size() > RC_LINE_MAX)
        continue;
      std::string value = l.value;
      if (l.kind != RC_IMAGE) {
        // The table holds real line breaks, so the file's text must be unescaped before comparing;
        // the resize then cuts off the leftover tail.
        rcUnescape(&value[0]);
        value.resize(strlen(value.c_str()));
      }
      // An image without a file name counts as changed, so rewriting its line also saves the
      // picture.
      if (!e->value || value != e->value)
        replace = e;
    }
    if (replace)
      ok = rcEntryWriteIn(out, replace, dir.c_str(), end);
    else
      ok = fwrite(line.data(), 1, line.size(), out) == line.size() && fputs(end, out) >= 0;
  }
  // getc gives EOF for a read error too; unchecked, a partly read file would replace the whole
  // one.
  if (ferror(in))
    ok = 0;
  fclose(in);
  if (ok) {
    rcAppendDef a = {out, dir.c_str(), fileEol.empty() ? "\n" : fileEol.c_str(), 1};
    rcForEachEntry(rc, rcAppendUnseen, &a);
    ok = a.ok;
  }
  ok = fileReplaceWith(out, tmp, target.c_str(), ok, 1);
  memFree(tmp);
  return ok;
}
