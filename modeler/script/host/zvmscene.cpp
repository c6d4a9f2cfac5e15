// Scene builtins.
#include "zvmscene.h"

#include <algorithm>
#include <vector>

#include "moddoc.h"
#include "modobj.h"
#include "scrctx.h"
#include "zvmhost.h"
#include "zvsiter.h"

namespace {

// zvmSelectionType
enum { Z_SEL_OBJECT, Z_SEL_FACE, Z_SEL_EDGE, Z_SEL_VERTEX, Z_SEL_LIGHT, Z_SEL_CAMERA, Z_SEL_UNDEFINED };

// An iterator over one of the document's lists, read through the list's own
// head: elements added or freed while the script walks are seen, and a walk
// whose current element left the list ends with a run-time error.
int32_t sceneList(scriptContextDef *ctx, listDef **head, int kind)
{
  // The current head starts the walk, but the iterator also keeps the address given to
  // iteratorFollowList on the next line. That address must belong to a field that outlives the
  // iterator, as the members of the global modDoc do; the address of a local copy of the head
  // would dangle once this function returns.
  iteratorDef *it = iteratorNewList(ctx, *head, kind);
  return iteratorWord(ctx, iteratorFollowList(ctx, it, head, NULL, NULL));
}
int32_t sObjects(scriptContextDef *ctx, const int32_t *) { return sceneList(ctx, &modDoc.objects, ZVM_KIND_OBJECT); }
int32_t sLights(scriptContextDef *ctx, const int32_t *) { return sceneList(ctx, &modDoc.lights, ZVM_KIND_LIGHT); }
int32_t sCameras(scriptContextDef *ctx, const int32_t *) { return sceneList(ctx, &modDoc.cameras, ZVM_KIND_CAMERA); }
int32_t sMaterials(scriptContextDef *ctx, const int32_t *)
{
  return sceneList(ctx, &modDoc.materials, ZVM_KIND_MATERIAL);
}
int32_t sTextures(scriptContextDef *ctx, const int32_t *) { return sceneList(ctx, &modDoc.textures, ZVM_KIND_TEXTURE); }

// Maps the document's own selection kind to the numbers scripts see. The Z_SEL values must keep
// the order of the names in selectionTypeDecl, since a script compares the returned number with
// those names: SEL_EDGES gives 2, which is zvmSelEdge.
int32_t sSelectionType(scriptContextDef *, const int32_t *)
{
  switch (modDoc.selKind) {
  case SEL_OBJECTS: return Z_SEL_OBJECT;
  case SEL_FACES: return Z_SEL_FACE;
  case SEL_EDGES: return Z_SEL_EDGE;
  case SEL_VERTICES: return Z_SEL_VERTEX;
  case SEL_LIGHTS: return Z_SEL_LIGHT;
  case SEL_CAMERAS: return Z_SEL_CAMERA;
  default: return Z_SEL_UNDEFINED;
  }
}

// The kinds whose selection lies inside a mesh, so that sSelectedObjects answers with the object
// that holds the elements.
bool elementKind(int kind) { return kind == SEL_FACES || kind == SEL_VERTICES || kind == SEL_EDGES; }

// The selection records, most recent first.
template <typename Fn> void eachSelected(Fn fn)
{
  // The next pointer is read after fn returns, so fn must not free or unlink the record it is
  // given. Records with a null item are skipped and fn never sees them.
  for (listDef *n = modDoc.selection; n; n = n->next)
    if (n->item)
      fn((selectionDef *)n->item);
}

// A new dynamic array of the words.
int32_t intArray(scriptContextDef *ctx, const std::vector<int32_t> &words)
{
  // An empty list still asks for an array, of length 0, so a script with nothing selected can loop
  // over the result without a special case. The null word is returned when the array cannot be
  // made.
  dArrayDef *a = dArrayNew(ctx, (int)words.size());
  if (!a)
    return 0;
  std::copy(words.begin(), words.end(), a->items);
  return dArrayWord(ctx, a);
}

// Indexes taken each once: the first met comes last.
struct onceDef {
  // Accepted indexes in the order they were met; word() turns them round.
  std::vector<int32_t> order;
  // One flag for each index in 0 .. range - 1. Its size doubles as the upper bound that add()
  // checks.
  std::vector<char> seen;
  // A negative count is raised to 0 before the cast, because as a size_t it would become a huge
  // length.
  explicit onceDef(int range) : seen((size_t)std::max(range, 0), 0) {}
  void add(int i)
  {
    // Indexes outside the range are dropped silently, so callers can pass what the mesh stores
    // without checking it. With range 4, adding 2, 0, 2, 7 leaves order as 2, 0, and word() then
    // gives 0, 2.
    if (i >= 0 && i < (int)seen.size() && !seen[(size_t)i]) {
      seen[(size_t)i] = 1;
      order.push_back(i);
    }
  }
  int32_t word(scriptContextDef *ctx)
  {
    // Reverses the member itself, so call word() once, after the last add(); a second call would
    // give the opposite order.
    std::reverse(order.begin(), order.end());
    return intArray(ctx, order);
  }
};

// 0 .. n - 1.
int32_t allIndexes(scriptContextDef *ctx, int n)
{
  // The clamp keeps a negative count from turning into a huge size, and gives an empty array
  // instead.
  std::vector<int32_t> all((size_t)std::max(n, 0));
  for (size_t i = 0; i < all.size(); i++)
    all[i] = (int32_t)i;
  return intArray(ctx, all);
}

// The index of a selected face in its object's face array; -1 when the face
// is not one of them.
int faceIndex(const modObjDef *obj, const face3dDef *face)
{
  // Selection records hold face pointers while scripts work with indexes. A pointer inside the
  // object's array gives its distance from the start, so &faces[3] gives 3. A null face or one
  // from another object's mesh fails the range test and gives -1, which callers use as a filter.
  const obj3dDef &m = obj->mesh;
  return face && m.faces && face >= m.faces && face < m.faces + m.nbFaces ? (int)(face - m.faces) : -1;
}

// Objects: every selected one, most recent first; faces, vertices and
// edges: their object; any other kind: none.
int32_t sSelectedObjects(scriptContextDef *ctx, const int32_t *)
{
  std::vector<int32_t> words;
  if (modDoc.selKind == SEL_OBJECTS)
    eachSelected([&](selectionDef *s) { words.push_back(zvmWord(ctx, s->object, ZVM_KIND_OBJECT)); });
  else if (elementKind(modDoc.selKind) && selectionFirstObject(&modDoc))
    words.push_back(zvmWord(ctx, selectionFirstObject(&modDoc), ZVM_KIND_OBJECT));
  return intArray(ctx, words);
}

int32_t sSelectedFaces(scriptContextDef *ctx, const int32_t *)
{
  // Face indexes have a meaning within one mesh only, so the result is limited to the object
  // selectionFirstObject gives, even when the selection spans several.
  modObjDef *last = selectionFirstObject(&modDoc);
  std::vector<int32_t> words;
  if (last && modDoc.selKind == SEL_OBJECTS)
    return allIndexes(ctx, last->mesh.nbFaces);
  if (last && modDoc.selKind == SEL_FACES)
    eachSelected([&](selectionDef *s) {
      int i = faceIndex(last, s->face);
      if (i >= 0)
        words.push_back(i);
    });
  return intArray(ctx, words);
}

int32_t sSelectedEdges(scriptContextDef *ctx, const int32_t *)
{
  modObjDef *last = selectionFirstObject(&modDoc);
  if (last && modDoc.selKind == SEL_OBJECTS)
    return allIndexes(ctx, last->mesh.nbEdges);
  if (last && modDoc.selKind == SEL_FACES) {
    const obj3dDef &m = last->mesh;
    // Marks the selected faces first, so that one pass over the edges is enough however many faces
    // are selected.
    std::vector<char> selected((size_t)std::max(m.nbFaces, 0), 0);
    eachSelected([&](selectionDef *s) {
      int i = faceIndex(last, s->face);
      if (i >= 0)
        selected[(size_t)i] = 1;
    });
    onceDef once(m.nbEdges);
    // Edges are added in ascending order and word() reverses them: if edges 1, 4 and 7 touch a
    // selected face, the script receives 7, 4, 1.
    for (int e = 0; e < m.nbEdges && m.edges; e++) {
      // An edge counts when either neighbour is selected. A negative result means there is no
      // usable face on that side, and it must be tested before it indexes the flags.
      int f0 = obj3dFaceIndexOk(&m, m.edges[e].face0), f1 = obj3dFaceIndexOk(&m, m.edges[e].face1);
      if ((f0 >= 0 && selected[(size_t)f0]) || (f1 >= 0 && selected[(size_t)f1]))
        once.add(e);
    }
    return once.word(ctx);
  }
  std::vector<int32_t> words;
  if (last && modDoc.selKind == SEL_EDGES)
    eachSelected([&](selectionDef *s) { words.push_back(s->index); });
  return intArray(ctx, words);
}

int32_t sSelectedVertices(scriptContextDef *ctx, const int32_t *)
{
  modObjDef *last = selectionFirstObject(&modDoc);
  if (last && modDoc.selKind == SEL_OBJECTS)
    return allIndexes(ctx, last->mesh.nbVertices);
  std::vector<int32_t> words;
  if (last && modDoc.selKind == SEL_VERTICES)
    eachSelected([&](selectionDef *s) { words.push_back(s->index); });
  // Leaves with the vertex indexes just gathered, or with an empty array for no object, lights,
  // cameras and other kinds. Below this point last is not null and the kind is faces or edges.
  if (!last || (modDoc.selKind != SEL_FACES && modDoc.selKind != SEL_EDGES))
    return intArray(ctx, words);
  const obj3dDef &m = last->mesh;
  // Neighbouring faces and edges share vertices, so the indexes go through onceDef to be reported
  // once.
  onceDef once(m.nbVertices);
  eachSelected([&](selectionDef *s) {
    if (modDoc.selKind == SEL_FACES) {
      // faceIndex gives -1 for a null face, so this test must come before s->face is dereferenced.
      if (faceIndex(last, s->face) >= 0 && s->face->vertexIndexes)
        for (int k = 0; k < s->face->nbPoints; k++)
          once.add(s->face->vertexIndexes[k]);
    } else if (s->index >= 0 && s->index < m.nbEdges && m.edges) {
      // The lower vertex is added first and so comes out last. For edge 5-2 followed by edge 2-8,
      // the additions are 2, 5, 8 and the script receives 8, 5, 2.
      const segmentDef &e = m.edges[s->index];
      once.add(std::min(e.vertex0, e.vertex1));
      once.add(std::max(e.vertex0, e.vertex1));
    }
  });
  return once.word(ctx);
}

int32_t sSelectedCamera(scriptContextDef *ctx, const int32_t *)
{
  // One record is looked at, so with several cameras selected the script gets the one
  // selectionFirst returns. The kind is tested before s->camera is read, and a mismatch gives the
  // null word.
  selectionDef *s = selectionFirst(&modDoc);
  return s && modDoc.selKind == SEL_CAMERAS ? zvmWord(ctx, s->camera, ZVM_KIND_CAMERA) : 0;
}
int32_t sSelectedLight(scriptContextDef *ctx, const int32_t *)
{
  selectionDef *s = selectionFirst(&modDoc);
  return s && modDoc.selKind == SEL_LIGHTS ? zvmWord(ctx, s->light, ZVM_KIND_LIGHT) : 0;
}

int32_t sGetPov(scriptContextDef *ctx, const int32_t *) { return zvmStringWord(ctx, modDoc.povText); }
int32_t sSetPov(scriptContextDef *ctx, const int32_t *a)
{
  // Passes the address of the document's text pointer, so that the stored text itself can be
  // replaced; a[0] is the script's string word.
  zvmSetText(ctx, &modDoc.povText, a[0]);
  return 0;
}
int32_t sGetRib(scriptContextDef *ctx, const int32_t *) { return zvmStringWord(ctx, modDoc.ribText); }
int32_t sSetRib(scriptContextDef *ctx, const int32_t *a)
{
  zvmSetText(ctx, &modDoc.ribText, a[0]);
  return 0;
}

// The order of these names fixes their numbers and must stay in step with the Z_SEL enum above.
const char selectionTypeDecl[] =
    "typedef zvmSelectionType enum  = {           zvmSelObject, zvmSelFace, zvmSelEdge, zvmSelVertex,"
    "          zvmSelLight, zvmSelCamera,          zvmSelUndefined };";

// Each row ties a native function to its script declaration and its documentation text. The
// declared parameters set what a[0] and onwards hold, and the declared return type sets how the
// returned word is read, so a signature and its function must change together.
const scriptFuncRowDef sceneRows[] = {
    {sObjects, "extern funcdef zvmObjectIterator zvmGetObjects(void);", "Returns the objects of the current scene."},
    {sLights, "extern funcdef zvmLightIterator zvmGetLights(void);", "Returns the lights of the current scene."},
    {sCameras, "extern funcdef zvmCameraIterator zvmGetCameras(void);", "Returns the cameras of the current scene."},
    {sMaterials, "extern funcdef zvmMaterialIterator zvmGetMaterials(void);",
     "Returns the materials of the current scene."},
    {sTextures, "extern funcdef zvmTextureIterator zvmGetTextures(void);",
     "Returns the textures of the current scene."},
    {sSelectionType, "extern funcdef zvmSelectionType zvmGetSelectionType(void);",
     "Returns the type of selection in the current scene."},
    {sSelectedObjects, "extern funcdef zvmObjectDArray zvmGetSelectedObjects(void);",
     "Returns the selected objects of the current scene.         If the selection type is zvmSelLight, zvmSelCamera "
     "or zvmSelUndefined,         the returned dynamic array is empty.         If the selection type is zvmSelFace, "
     "zvmSelEdge or zvmSelVertex,         the returned iterator contains only one element, the last          "
     "selected object.         If the selection type is zvmSelObject,         the returned dynamic array contains the "
     "selected objects."},
    {sSelectedFaces, "extern funcdef intDArray zvmGetSelectedFaces(void);",
     "Returns the indexes of the selected faces of the last selected object.         If the selection type is "
     "zvmSelObject,         the returned dynamic array contains every face of the last selected object.         If "
     "the selection type is zvmSelFace,         it contains the selected faces.         Else it is empty."},
    {sSelectedEdges, "extern funcdef intDArray zvmGetSelectedEdges(void);",
     "Returns the indexes of the selected edges of the last selected object.         If the selection type is "
     "zvmSelObject,         the returned dynamic array contains every edge of the last selected object.         If "
     "the selection type is zvmSelFace,         it contains the edges of the selected faces.         If the "
     "selection type is zvmSelEdge,         it contains the selected edges.         Else it is empty."},
    {sSelectedVertices, "extern funcdef intDArray zvmGetSelectedVertices(void);",
     "Returns the indexes of the selected vertices of the last selected object.         If the selection type is "
     "zvmSelObject,         the returned dynamic array contains every vertex of the last selected object.         If "
     "the selection type is zvmSelFace or zvmSelEdge,         it contains the vertices of the selected faces or "
     "edges.         If the selection type is zvmSelVertex,         it contains the selected vertices.         Else "
     "it is empty."},
    {sSelectedCamera, "extern funcdef zvmCamera zvmGetSelectedCamera(void);",
     "Returns the selected camera.         If the selection type is not zvmSelCamera then         a null object is "
     "returned."},
    {sSelectedLight, "extern funcdef zvmLight zvmGetSelectedLight(void);",
     "Returns the selected light.         If the selection type is not zvmSelLight then         a null object is "
     "returned."},
    {sGetPov, "extern funcdef string zvmSceneGetPovCmd(void);", "Returns the scene's POV command."},
    {sSetPov, "extern funcdef void zvmSceneSetPovCmd(string cmd);", "Sets the scene's POV command."},
    {sGetRib, "extern funcdef string zvmSceneGetRibCmd(void);", "Returns the scene's RIB command."},
    {sSetRib, "extern funcdef void zvmSceneSetRibCmd(string cmd);", "Sets the scene's RIB command."},
};

}  // namespace

void zvmSceneDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H2><A NAME=\"zvmScene\"> Scene</A></H2><BLOCKQUOTE>\n");
  // The type comes before the functions because the declaration of zvmGetSelectionType names it.
  // The iterator, array, camera and light types used by the rows are not declared here and must
  // already exist in the context.
  scriptDeclareType(ctx, selectionTypeDecl, "Defines the possible selection types.", NULL);
  scriptDeclareFunctions(ctx, ZVM_ROWS(sceneRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
