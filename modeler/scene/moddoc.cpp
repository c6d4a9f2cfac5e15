// The document record and the selection records.
#include "moddoc.h"

#include <string.h>

#include "modobj.h"
#include "scenefile.h"
#include "scenemat.h"
#include "sceneint.h"
#include "texture.h"

modDocDef modDoc;

void modDocReset()
{
  modDocDef *d = &modDoc;
  sceneClear(d);
  sceneFree(d->fileName);
  sceneFree(d->rcPath);
  clipboardFree();
  obj3dFree(d->blobPreviewMesh);
  sceneFree(d->plan);
  listFree(&d->uvSelection);
  memset(d, 0, sizeof *d);
}

selectionDef *selectionNew(modObjDef *object)
{
  selectionDef *s = (selectionDef *)memCalloc(1, sizeof(selectionDef));
  if (!s)
    return NULL;
  s->object = object;
  if (object)
    s->face = object->mesh.faces;
  return s;
}

void selectionFree(selectionDef *sel)
{
  sceneFree(sel);
}

void selectionFreeItem(void *sel)
{
  selectionFree((selectionDef *)sel);
}

selectionDef *selectionFirst(const modDocDef *doc)
{
  return doc->selection ? (selectionDef *)doc->selection->item : NULL;
}

modObjDef *selectionFirstObject(const modDocDef *doc)
{
  selectionDef *s = selectionFirst(doc);
  return s ? s->object : NULL;
}

void selectionClear(modDocDef *doc)
{
  listFreeWith(&doc->selection, selectionFreeItem);
}
