// Scene builtins.
#include "zvmscene.h"

#include "moddoc.h"
#include "scrctx.h"
#include "zvmhost.h"
#include "zvsiter.h"

namespace {

// Read through the document's own list head, so objects added or removed
// while the script walks are seen.
int32_t sObjects(scriptContextDef *ctx, const int32_t *)
{
  iteratorDef *it = iteratorNewList(ctx, modDoc.objects, ZVM_KIND_OBJECT);
  return iteratorWord(ctx, iteratorFollowList(ctx, it, &modDoc.objects, NULL, NULL));
}

// Objects: every selected one, most recent first; faces, vertices and
// edges: their object; any other kind: none.
int32_t sSelectedObjects(scriptContextDef *ctx, const int32_t *)
{
  int kind = modDoc.selKind, n = 0;
  if (kind == SEL_OBJECTS)
    n = listCount(modDoc.selection);
  else if (kind == SEL_FACES || kind == SEL_VERTICES || kind == SEL_EDGES)
    n = modDoc.selection ? 1 : 0;
  dArrayDef *a = dArrayNew(ctx, n);
  if (!a)
    return 0;
  listDef *node = modDoc.selection;
  for (int i = 0; i < a->count && node; i++, node = node->next)
    a->items[i] = zvmWord(ctx, ((selectionDef *)node->item)->object, ZVM_KIND_OBJECT);
  return dArrayWord(ctx, a);
}

const scriptFuncRowDef sceneRows[] = {
    {sObjects, "extern funcdef zvmObjectIterator zvmGetObjects(void);", "Returns the objects of the current scene."},
    {sSelectedObjects, "extern funcdef zvmObjectDArray zvmGetSelectedObjects(void);",
     "Returns the selected objects of the current scene.         If the selection type is zvmSelLight, zvmSelCamera "
     "or zvmSelUndefined,         the returned dynamic array is empty.         If the selection type is zvmSelFace, "
     "zvmSelEdge or zvmSelVertex,         the returned iterator contains only one element, the last          "
     "selected object.         If the selection type is zvmSelObject,         the returned dynamic array contains the "
     "selected objects."},
};

}  // namespace

void zvmSceneDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H2><A NAME=\"zvmScene\"> Scene</A></H2><BLOCKQUOTE>\n");
  scriptDeclareFunctions(ctx, ZVM_ROWS(sceneRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
