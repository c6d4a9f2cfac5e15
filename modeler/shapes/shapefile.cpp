// Loading and saving the shape set and the curves (see shapemode.h).
#include <stdio.h>

#include "actlog.h"
#include "blobmode.h"
#include "chunk.h"
#include "curve2d.h"
#include "curve3d.h"
#include "filesel.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "paths.h"
#include "shape2d.h"
#include "shapeint.h"
#include "shapemode.h"
#include "toolid.h"
#include "view.h"
#include "zvmem.h"

// What each file kind holds and says.
struct shapeFileDef {
  const char *filter;
  const char *tag;
  const char *loadLog, *saveLog, *failLog, *saveTitle;
  const char *undo;
  int undoKind;
  int toolId;
};

static const shapeFileDef setFile = {"*.s2d", "sha2dset", "shape2d: load from file %s", "shape2d: save to file %s",
                                     "shape2d: can't open file", "Save Shapes", "Load", UNDO_SHAPES,
                                     TOOL_SHAPE2D_SELECT};
static const shapeFileDef curve2dFile = {"*.c2d", "curve2d ", "curve2d: load from file %s",
                                         "curve2d: save to file %s", "curve2d: can't open file", "Save Curve",
                                         "Load Curve", UNDO_SHAPES, TOOL_SHAPE2D_PT_SELECT};
static const shapeFileDef curve3dFile = {"*.c3d", "curve3d ", "curve3d: load from file %s",
                                         "curve3d: save to file %s", "curve3d: can't open file", "Save Shapes",
                                         "Load curve", UNDO_CURVE, TOOL_CURVE3D_SELECT};

// The edited shape's first curve, the one a ".c2d" file holds.
static curve2dDef **edited2dCurve()
{
  shape2dDef *s = modDoc.selectedShape;
  return s && s->count > 0 ? &s->curves[0] : NULL;
}

// Reads the file's one chunk into a new record and puts it in place; a
// wrong tag or a chunk that does not read changes nothing.
static int load(const shapeFileDef *kind)
{
  char *path = fileSelectDialog(kind->filter, 0);
  if (!path || !path[0])
    return 1;
  logPrintStr(kind->loadLog, path);
  FILE *f = fileOpen(path, "rb");
  chunkHeaderDef h;
  if (f && chunkHeaderRead(f, &h, chunkFileRemaining(f)) && chunkIs(&h, kind->tag)) {
    if (kind == &setFile) {
      shapeSetDef *set = shapeSetNew();
      if (set && shapeSetChunkRead(f, &h, set)) {
        viewUndoRecord(kind->undoKind, kind->undo, kind->toolId);
        shapeSetFree(modDoc.shapeSet);
        modDoc.shapeSet = set;
        modDoc.selectedShape = NULL;
      } else {
        shapeSetFree(set);
      }
    } else if (kind == &curve2dFile) {
      curve2dDef **slot = edited2dCurve();
      curve2dDef *c = slot ? curve2dNew(0) : NULL;
      if (c && curve2dChunkRead(f, &h, c)) {
        viewUndoRecord(kind->undoKind, kind->undo, kind->toolId);
        curve2dFree(*slot);
        *slot = c;
        shape2dUpdateBounds(modDoc.selectedShape);
      } else {
        curve2dFree(c);
      }
    } else {
      curve3dDef *c = curve3dNew(0);
      if (c && curve3dChunkRead(f, &h, c)) {
        viewUndoRecord(kind->undoKind, kind->undo, kind->toolId);
        curve3dFree(modDoc.curve3d);
        modDoc.curve3d = c;
      } else {
        curve3dFree(c);
      }
    }
  }
  if (f)
    fclose(f);
  selectionClear(&modDoc);
  return viewSetTool(kind->toolId);
}

static void cannotSave(const shapeFileDef *kind, const char *path)
{
  logPrint(kind->failLog);
  char text[1100];
  snprintf(text, sizeof text, "Unable to open the file %s.", path);
  warningDialog(kind->saveTitle, text, "Ok", NULL, NULL);
}

static int save(const shapeFileDef *kind)
{
  char *path = fileSelectDialog(kind->filter, 1);
  if (!path || !path[0])
    return 1;
  logPrintStr(kind->saveLog, path);
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path, &tmp);
  if (!f) {
    cannotSave(kind, path);
    return 1;
  }
  int ok;
  if (kind == &setFile) {
    ok = modDoc.shapeSet ? shapeSetChunkWrite(f, modDoc.shapeSet) : 0;
  } else if (kind == &curve2dFile) {
    curve2dDef **slot = edited2dCurve();
    ok = slot ? curve2dChunkWrite(f, *slot) : 0;
  } else {
    // A blob spline's loan keeps its radius tags in the points' spare bytes:
    // the file gets the bytes of the points' own.
    curve3dDef *own = blobLentCurveUntagged(modDoc.curve3d);
    const curve3dDef *c = own ? own : modDoc.curve3d;
    ok = c ? curve3dChunkWrite(f, c) : 0;
    curve3dFree(own);
  }
  // Nothing to write leaves the file alone; a write that fails is said as a
  // failed open is, the file as it was.
  bool written = fileReplaceWith(f, tmp, path, ok, 0);
  memFree(tmp);
  if (ok && !written) {
    cannotSave(kind, path);
    return 1;
  }
  return viewSetTool(kind->toolId);
}

int curve2dLoad() { return load(&setFile); }
int curve2dSave() { return save(&setFile); }
int curve2dPtLoad() { return load(&curve2dFile); }
int curve2dPtSave() { return save(&curve2dFile); }
int curve3dPtLoad() { return load(&curve3dFile); }
int curve3dPtSave() { return save(&curve3dFile); }
