// The resource file: a text file of named entries, one a line,
//   name s= value        string entry ("|n" in the value stands for a line break)
//   name i= file         image entry; the image is loaded relative to the current folder
// Lines that are not entries (blank lines, remarks) are kept as they are when
// the file is rewritten.  Lines end in LF or CR LF.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct listDef;
struct rasterDef;

struct rcEntryDef {
  char *name;          // own copy
  char *value;         // string: never NULL; image: the file name, or NULL until saved
  rasterDef *image;    // image entries: owned; NULL when the file did not load
  uint8_t kind;        // RC_STRING or RC_IMAGE
  uint8_t seen;        // marker used while saving
};

enum { RC_STRING = 0, RC_IMAGE = 1 };

struct rcDef {
  int nbBuckets;       // at least 1
  listDef **buckets;   // nbBuckets list heads of rcEntryDef items
};

// Longest line read at once; longer lines are read in pieces.
#define RC_LINE_MAX 1022

// Length of the name plus its characters taken as signed bytes.
int rcHash(const char *name);

// Empty table; nbBuckets <= 0 gives 1.
rcDef *rcNew(int nbBuckets);
// Frees every entry and the table; NULL ignored.
void rcFree(rcDef *rc);
// A new table with every entry line of the open file, read to its end; a later
// line of the same name replaces an earlier one.
rcDef *rcLoad(FILE *f, int nbBuckets);
// Adds every entry line of the file to the table; 1, or 0 for a NULL argument.
int rcLoadInto(FILE *f, rcDef *rc);
// Rewrites the file at path from the table: unchanged lines are copied byte
// for byte, entries whose value changed are rewritten in place, entries the
// file lacks are appended.  The new text goes to "tmp.rc" beside the file and
// replaces it only when every write succeeded; image entries without a file
// are saved beside it first.  1 on success; 0 when the file cannot be read,
// "tmp.rc" cannot be created or any write fails, and the old file is intact.
int rcSave(const char *path, rcDef *rc);

// Frees an entry of the same name, then adds the entry (taking ownership) at
// the front of its bucket.  Returns the new node's list id; 0 for NULL.
int rcAddEntry(rcDef *rc, rcEntryDef *e);
// Unlinks the entry without freeing it; 1 when it was in the table.
int rcRemoveEntry(rcDef *rc, rcEntryDef *e);
// Exact, case-sensitive; NULL when absent or for a NULL argument.
rcEntryDef *rcFindEntry(rcDef *rc, const char *name);
// Gives the string entry name a copy of value as its new value; never adds
// an entry.  1 when replaced; 0 when the table has no string entry of that
// name, or when memory runs out (the old value stays).
int rcReplaceString(rcDef *rc, const char *name, const char *value);
// The first string entry, in bucket order, whose value equals value.
rcEntryDef *rcFindEntryByValue(rcDef *rc, const char *value);
// Buckets from 0 upwards, each from its front.
void rcForEachEntry(rcDef *rc, void (*fn)(rcEntryDef *e, void *data), void *data);

// String entry; NULL name gives NULL, NULL value an empty one; "|n" in the
// value becomes a line break.
rcEntryDef *rcEntryNew(const char *name, const char *value);
// Image entry holding a copy of the raster and no file name; NULL for NULL.
rcEntryDef *rcEntryNewImage(const char *name, rasterDef *image);
// Image entry loaded from file; when the file does not load, NULL unless
// keepMissing, which gives an entry without an image.
rcEntryDef *rcEntryNewImageFile(const char *name, const char *file, int keepMissing);
// Copy; an image entry without an image, or NULL, gives NULL.
rcEntryDef *rcEntryDup(rcEntryDef *e);
void rcEntryFree(rcEntryDef *e);
// Parses one line (its line break, LF or CR LF, is ignored); NULL when the
// line is not an entry or an image does not load and keepMissing is 0.
rcEntryDef *rcEntryParse(const char *line, int keepMissing);
// Reads one line of at most RC_LINE_MAX characters and parses it; NULL at the
// end of the file or when the line is not an entry.
rcEntryDef *rcEntryRead(FILE *f);
// Writes one entry line.  An image entry without a file name is first saved as
// "<name>.tga" in the current folder (blanks and slashes in the name become
// "_").  A line break in a string value is written as "|n".  1 on success.
int rcEntryWrite(FILE *f, rcEntryDef *e);

// The application's table, loaded at start-up; NULL until set.  Not owned here.
rcDef *rcAppTable();
void rcSetAppTable(rcDef *rc);
// Tests: forgets the application's table (without freeing it).
void rcReset();
