// VRML 1.0 import and VRML 2.0 export.
#include "vrmlfile.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "material.h"
#include "midmap.h"
#include "paths.h"
#include "scnbytes.h"
#include "tables.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// Separators nested deeper than this are passed over like unknown nodes, so
// a hostile file cannot exhaust the stack.
const int kMaxDepth = 200;

// Turns VRML 1.0 text into meshes and writes meshes as VRML 2.0 text. On import one vrmlReaderDef
// passes through the parsing functions: vrmlReadToken puts the next word into token,
// vrmlReadSeparator picks the function for each node, and Coordinate3 and DEF leave points and
// name behind for the IndexedFaceSet nodes after them. Each mesh and its name go to two parallel
// lists owned by the caller. Export shares none of this state: exportVrmlFile settles a name per
// mesh, and writeMesh prints the shared coordinate tables first, then one shape per material and
// texture.
struct vrmlReaderDef {
  FILE *f;
  char token[512];
  std::vector<vec3dDef> points;  // the current point table
  std::string name;              // the current DEF name
  int hasName;
  listDef **meshes;
  listDef **names;
  int ok;  // 0 once memory ran out
};

// Commas count as blanks, as in VRML; braces and brackets are tokens of
// their own wherever they stand ("0,1,2,-1" is four numbers, "point[" two
// tokens).
int vrmlBlank(int c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

int vrmlPunctuation(int c)
{
  return c == '{' || c == '}' || c == '[' || c == ']';
}

// The next token into r->token; 0 at the end of the file.
int vrmlReadToken(vrmlReaderDef *r)
{
  int c;
  // Comments are skipped up to the line end and the search starts again, so several comment lines
  // in a row give no token.
  for (;;) {
    c = getc(r->f);
    while (vrmlBlank(c))
      c = getc(r->f);
    if (c == EOF)
      return 0;
    if (c != '#')
      break;
    while (c != '\n' && c != '\r' && c != EOF)
      c = getc(r->f);
    if (c == EOF)
      return 0;
  }
  int n = 0;
  if (vrmlPunctuation(c)) {
    r->token[n++] = (char)c;
  } else {
    while (c != EOF && !vrmlBlank(c) && c != '#') {
      if (vrmlPunctuation(c)) {
        // Pushed back so that it forms the next token: "point[" yields "point" now and "[" on the
        // next call.
        ungetc(c, r->f);
        break;
      }
      r->token[n++] = (char)c;
      if (n == 511)
        break;  // a longer word continues as the next token
      c = getc(r->f);
    }
    if (c == '#')
      ungetc(c, r->f);  // a comment right after a word
  }
  r->token[n] = 0;
  return 1;
}

int is(const vrmlReaderDef *r, const char *word)
{
  return strcmp(r->token, word) == 0;
}

// The token as an index through strtol, clamped to the int range.
int tokenIndex(const char *t)
{
  long v = strtol(t, NULL, 10);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// Passes over a braced block (up to its first "}") when the next token opens one.
void vrmlSkipBlock(vrmlReaderDef *r)
{
  if (!vrmlReadToken(r) || !is(r, "{"))
    return;
  while (vrmlReadToken(r) && !is(r, "}")) {
  }
}

// Passes over a bracketed list (up to its first "]") when the next token opens one.
void vrmlSkipList(vrmlReaderDef *r)
{
  if (!vrmlReadToken(r) || !is(r, "["))
    return;
  while (vrmlReadToken(r) && !is(r, "]")) {
  }
}

void vrmlReadDef(vrmlReaderDef *r)
{
  if (!vrmlReadToken(r))
    return;
  // Nothing resets the name, so it covers all face sets up to the next DEF.
  r->name = r->token;
  r->hasName = 1;
}

void vrmlReadCoordinate3(vrmlReaderDef *r)
{
  // Cleared first, so a node that is not laid out as expected leaves an empty table rather than
  // the previous node's points.
  r->points.clear();
  if (!vrmlReadToken(r) || !is(r, "{") || !vrmlReadToken(r) || !is(r, "point") || !vrmlReadToken(r) ||
      !is(r, "["))
    return;
  int more = vrmlReadToken(r);
  while (more && !is(r, "]")) {
    vec3dDef p;
    p.x = (float)atof(r->token);
    if (!vrmlReadToken(r))
      return;
    p.y = (float)atof(r->token);
    if (!vrmlReadToken(r))
      return;
    p.z = (float)atof(r->token);
    r->points.push_back(p);
    more = vrmlReadToken(r);
    if (more && is(r, ","))
      more = vrmlReadToken(r);
  }
  if (more)
    vrmlReadToken(r);  // the node's closing brace
}

// The mesh of the faces read (corners in file order) over the current points.
obj3dDef *vrmlMesh(vrmlReaderDef *r, const std::vector<std::vector<int>> &faces)
{
  int np = (int)r->points.size();
  std::vector<const std::vector<int> *> kept;
  // A face is kept when it has at least three corners that all lie inside the point table; an
  // empty face from two -1 in a row falls out here.
  for (const std::vector<int> &fc : faces) {
    int ok = fc.size() >= 3;
    for (int v : fc)
      ok &= v >= 0 && v < np;
    if (ok)
      kept.push_back(&fc);
  }
  if (kept.empty())
    return NULL;
  obj3dDef *m = obj3dNew();
  if (!m || !(m->vertices = (vertex3dDef *)memCalloc(np, sizeof(vertex3dDef))) ||
      !(m->faces = face3dArrayNew((int)kept.size()))) {
    obj3dFree(m);
    return NULL;
  }
  m->nbVertices = np;
  for (int i = 0; i < np; i++) {
    m->vertices[i].x = r->points[i].x;
    m->vertices[i].y = r->points[i].y;
    m->vertices[i].z = r->points[i].z;
  }
  int nf = (int)kept.size();
  // Faces and their corners are both stored back to front: of three faces the last read becomes
  // face 0, and corners 0, 1, 2 become 2, 1, 0, which turns the winding round.
  for (int i = 0; i < nf; i++) {
    const std::vector<int> &src = *kept[nf - 1 - i];  // faces in reverse reading order
    face3dDef *fc = &m->faces[i];
    int n = (int)src.size();
    if (!(fc->vertexIndexes = (int *)memAlloc((int64_t)n * sizeof(int)))) {
      m->nbFaces = i;
      obj3dFree(m);
      return NULL;
    }
    // Raised face by face, so that a failure hands obj3dFree only records that were filled.
    m->nbFaces = i + 1;
    fc->nbPoints = n;
    for (int k = 0; k < n; k++)
      fc->vertexIndexes[k] = src[n - 1 - k];
    face3dSetLevels(fc, 51, 204, 0);
    fc->red = fc->green = fc->blue = 255;
    fc->colorIndex = colorIndexNearest(0xFFFFFF);
  }
  obj3dComputeFacePlanes(m);
  obj3dNormalizeFacePlanes(m);
  obj3dComputeBoundSphere(m);
  return m;
}

void vrmlReadIndexedFaceSet(vrmlReaderDef *r)
{
  if (!vrmlReadToken(r) || !is(r, "{"))
    return;
  for (;;) {
    if (!vrmlReadToken(r) || is(r, "}"))
      return;
    if (is(r, "coordIndex"))
      break;
    if (is(r, "materialIndex") || is(r, "normalIndex") || is(r, "textureCoordIndex"))
      vrmlSkipList(r);
  }
  if (!vrmlReadToken(r) || !is(r, "["))
    return;
  std::vector<std::vector<int>> faces;
  std::vector<int> current;
  int more;
  while ((more = vrmlReadToken(r)) && !is(r, "]")) {
    if (is(r, ","))
      continue;
    int v = tokenIndex(r->token);
    // -1 closes a face: 0, 1, 2, -1, 2, 3, 0, -1 gives two triangles.
    if (v == -1) {
      faces.push_back(current);
      current.clear();
    } else {
      current.push_back(v);
    }
  }
  obj3dDef *m = vrmlMesh(r, faces);
  if (m) {
    char *name = memStrdup(r->hasName ? r->name.c_str() : "");
    // Until listAdd succeeds the mesh belongs to nobody else and is released here. Once it is in
    // the list, a failure to add its name only clears ok, and importVrmlStream then releases both
    // lists.
    if (!name || listAdd(r->meshes, m) < 0) {
      obj3dFree(m);
      if (name)
        memFree(name);
      r->ok = 0;
    } else if (listAdd(r->names, name) < 0) {
      memFree(name);
      r->ok = 0;
    }
  }
  if (more)
    vrmlReadToken(r);  // the node's closing brace
}

void vrmlReadSeparator(vrmlReaderDef *r, int depth)
{
  if (!vrmlReadToken(r) || !is(r, "{"))
    return;
  // Clearing ok ends this loop at every nesting level, so no further node is read once memory ran
  // out.
  while (r->ok && vrmlReadToken(r) && !is(r, "}")) {
    if (is(r, "DEF"))
      vrmlReadDef(r);
    else if (is(r, "Separator") && depth < kMaxDepth)
      vrmlReadSeparator(r, depth + 1);
    else if (is(r, "Coordinate3"))
      vrmlReadCoordinate3(r);
    else if (is(r, "IndexedFaceSet"))
      vrmlReadIndexedFaceSet(r);
    else
      vrmlSkipBlock(r);
  }
}

}  // namespace

void importListsFree(listDef **meshes, listDef **names)
{
  if (meshes) {
    for (listDef *l = *meshes; l; l = l->next)
      obj3dFree((obj3dDef *)l->item);
    listFree(meshes);
  }
  if (names)
    listFreeWith(names, listFreeItem);
}

int importVrmlStream(FILE *f, listDef **meshes, listDef **names)
{
  *meshes = NULL;
  *names = NULL;
  char line[512];
  if (!fileReadLine(line, 510, f) || strncmp(line, "#VRML V", 7) != 0)
    return 0;
  // VRML 2.0 (our own export among them) names its nodes differently: read as
  // 1.0 it would give no objects and no word why.
  if (strncmp(line, "#VRML V1.", 9) != 0) {
    if (xchUi.warn)
      xchUi.warn("vrml import", "Only VRML 1.0 files can be imported.");
    return 0;
  }
  vrmlReaderDef r;
  r.f = f;
  r.token[0] = 0;
  r.hasName = 0;
  r.meshes = meshes;
  r.names = names;
  r.ok = 1;
  // Words ahead of the first Separator are passed over, and reading stops after that one. A
  // Separator without any usable face set still counts as success, with both lists empty.
  while (vrmlReadToken(&r))
    if (is(&r, "Separator")) {
      vrmlReadSeparator(&r, 0);
      break;
    }
  if (!r.ok) {
    importListsFree(meshes, names);
    return 0;
  }
  return 1;
}

int importVrmlFile(const char *path, listDef **meshes, listDef **names)
{
  *meshes = NULL;
  *names = NULL;
  FILE *f = path ? fileOpen(path, "r") : NULL;
  if (!f)
    return 0;
  int ok = importVrmlStream(f, meshes, names);
  fclose(f);
  return ok;
}

// ---- Export ---------------------------------------------------------------------

namespace {

float byteLength(const uint8_t *c)
{
  return sqrtf((float)(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
}

// The size a texture position is divided by: the slot's level-0 size, 1 when
// the slot has no pyramid or an empty one.
void textureSize(const obj3dDef *m, int t, float *w, float *h)
{
  const midmapDef *p = t >= 0 && t < m->nbTextures && m->textures ? m->textures[t] : NULL;
  *w = p && p->width > 0 ? (float)p->width : 1.0f;
  *h = p && p->height > 0 ? (float)p->height : 1.0f;
}

void writeMesh(FILE *f, const obj3dDef *m, const std::string &n)
{
  const char *s = n.c_str();
  int hasNormals = m->nbNormals > 0 && m->normals;
  int hasTextures = m->nbTextures > 0;
  fprintf(f, "DEF %s Transform {\n  children [\n    Shape {\n", s);
  fprintf(f, "      geometry DEF %s-FACES IndexedFaceSet {\n        ccw TRUE\n", s);
  fprintf(f, "        coord DEF %s-COORD Coordinate { point [\n", s);
  // Coordinates shrink to a hundredth and z changes sign: (100, 250, -50) is written as 1 2.5 0.5.
  // The sign change mirrors the mesh and so reverses its winding, which is why the index lists
  // below run from the last corner to the first.
  for (int i = 0; i < m->nbVertices; i++)
    fprintf(f, "          %g %g %g%s\n", m->vertices[i].x / 100, m->vertices[i].y / 100, -m->vertices[i].z / 100,
            i + 1 < m->nbVertices ? "," : "");
  fprintf(f, "          ]\n        }\n");
  if (hasNormals) {
    fprintf(f, "        normal DEF %s-NORM Normal { vector [\n", s);
    // The face normals come first, one per face, and the vertex normals after them. Entry i is
    // therefore face i's normal, and vertex normal j is entry nbFaces + j, which the normalIndex
    // lists rely on.
    for (int i = 0; i < m->nbFaces; i++)
      fprintf(f, "          %g %g %g,\n", m->faces[i].norm.x, m->faces[i].norm.y, -m->faces[i].norm.z);
    for (int i = 0; i < m->nbNormals; i++)
      fprintf(f, "          %g %g %g%s\n", m->normals[i].x, m->normals[i].y, -m->normals[i].z,
              i + 1 < m->nbNormals ? "," : "");
    fprintf(f, "          ]\n        }\n");
  }
  std::vector<int> firstUv(m->nbFaces, -1);
  if (hasTextures) {
    fprintf(f, "        texCoord DEF %s-TEXCOORD TextureCoordinate { point [\n", s);
    int at = 0;
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      if (face3dTextureIndex(fc) < 0)
        continue;
      float w, h;
      textureSize(m, face3dTextureIndex(fc), &w, &h);
      // Every corner of a textured face gets an entry of its own, and firstUv keeps where a face's
      // entries start. A triangle, an untextured face and a quad give 0, -1, 3.
      firstUv[i] = at;
      // Positions become fractions of the texture's size: 64 in a slot 256 wide gives 0.25. A
      // textured face without positions still writes zeros, so the entry count keeps up with
      // firstUv.
      for (int k = 0; k < fc->nbPoints; k++, at++)
        fprintf(f, "          %g %g,\n", face3dTexturePos(fc) ? face3dTexturePos(fc)[k][0] / w : 0.0f,
                face3dTexturePos(fc) ? face3dTexturePos(fc)[k][1] / h : 0.0f);
    }
    fprintf(f, "          ]\n        }\n");
  }
  // This first shape holds only the tables, no faces; the shapes below refer to them with USE.
  fprintf(f, "      }\n    }\n");

  // Each pass takes the first face not yet written and gathers all later ones with the same
  // material and texture into its shape; written keeps a face from appearing twice.
  std::vector<char> written(m->nbFaces, 0);
  for (int first = 0; first < m->nbFaces; first++) {
    if (written[first])
      continue;
    const face3dDef *F = &m->faces[first];
    const rawMaterialDef *mat = face3dMaterialOrDefault(F);
    int textured = face3dTextureIndex(F) >= 0 && hasTextures;
    int normals = F->normalIndexes && hasNormals;
    float dl = byteLength(mat->diffuse);
    fprintf(f, "    Shape {\n      appearance Appearance {\n        material Material {\n");
    fprintf(f, "          diffuseColor %g %g %g\n", mat->diffuse[0] / 255.0, mat->diffuse[1] / 255.0,
            mat->diffuse[2] / 255.0);
    // The intensity is the ratio of the two colour lengths: ambient (50, 50, 50) over diffuse
    // (200, 200, 200) gives 0.25. A black diffuse colour would divide by zero and gives 0 instead.
    fprintf(f, "          ambientIntensity %g\n", dl > 0 ? byteLength(mat->ambient) / dl : 0.0f);
    fprintf(f, "          specularColor %g %g %g\n", mat->specular[0] / 255.0, mat->specular[1] / 255.0,
            mat->specular[2] / 255.0);
    fprintf(f, "          shininess %g\n", mat->shininess / 128.0);
    fprintf(f, "          transparency %g\n        }\n", mat->transparency / 255.0);
    if (textured)
      fprintf(f, "        texture ImageTexture {\n          url \"%s-%d.jpg\"\n        }\n", s, face3dTextureIndex(F));
    fprintf(f, "      }\n      geometry DEF %s-FACES IndexedFaceSet {\n        ccw TRUE\n", s);
    fprintf(f, "        coord USE %s-COORD\n", s);
    if (normals)
      fprintf(f, "        normal USE %s-NORM\n", s);
    if (textured)
      fprintf(f, "        texCoord USE %s-TEXCOORD\n", s);
    std::vector<int> members;
    for (int i = first; i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      // Materials are compared by address, so two records with equal values make two shapes.
      if (!written[i] && face3dMaterialOrDefault(fc) == mat && face3dTextureIndex(fc) == face3dTextureIndex(F)) {
        members.push_back(i);
        written[i] = 1;
      }
    }
    fprintf(f, "        coordIndex [\n");
    for (int i : members) {
      const face3dDef *fc = &m->faces[i];
      fprintf(f, "          ");
      for (int k = fc->nbPoints - 1; k >= 0; k--)
        fprintf(f, "%d, ", fc->vertexIndexes[k]);
      fprintf(f, "-1,\n");
    }
    fprintf(f, "        ]\n");
    if (normals) {
      fprintf(f, "        normalIndex [\n");
      for (int i : members) {
        const face3dDef *fc = &m->faces[i];
        fprintf(f, "          ");
        // With 12 faces, vertex normal 5 is entry 17; a face without normal indices uses its own
        // face normal at every corner.
        for (int k = fc->nbPoints - 1; k >= 0; k--)
          fprintf(f, "%d, ", fc->normalIndexes ? fc->normalIndexes[k] + m->nbFaces : i);
        fprintf(f, "-1,\n");
      }
      fprintf(f, "        ]\n");
    }
    if (textured) {
      fprintf(f, "        texCoordIndex [\n");
      for (int i : members) {
        const face3dDef *fc = &m->faces[i];
        fprintf(f, "          ");
        for (int k = fc->nbPoints - 1; k >= 0; k--)
          fprintf(f, "%d, ", firstUv[i] + k);
        fprintf(f, "-1,\n");
      }
      fprintf(f, "        ]\n");
    }
    fprintf(f, "      }\n    }\n");
  }
  fprintf(f, "  ]\n}\n\n");
}

}  // namespace

int exportVrmlFile(const char *path, listDef *meshes, listDef *names)
{
  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  fprintf(f, "#VRML V2.0 utf8\n\n# Exported by Zevora\n");
  fprintf(f, "DEF DirLigth DirectionalLight {\n  color 1 1 1\n  direction 0 -1 0\n  intensity 1\n  on TRUE\n}\n\n");
  fprintf(f, "DEF NavInfo NavigationInfo {\n  headlight TRUE\n  speed 1\n  type \"EXAMINE\"\n}\n\n");
  // Seeded with the two nodes defined above, so that a mesh called "NavInfo" is renamed too.
  std::set<std::string> used = {"DirLigth", "NavInfo"};
  int counter = 0;
  listDef *nl = names;
  for (listDef *l = meshes; l; l = l->next, counter++) {
    char fallback[32];
    snprintf(fallback, sizeof fallback, "obj_%02d", counter);
    // The name list may be shorter than the mesh list; meshes past its end are passed as NULL with
    // a numbered fallback, "obj_03" for the fourth mesh.
    std::string n = xchNameVrml(nl ? (const char *)nl->item : NULL, fallback);
    if (nl)
      nl = nl->next;
    // A name already used gets the mesh's position added: a second "box" that is the third mesh
    // becomes "box_2".
    if (!used.insert(n).second) {
      n += "_" + std::to_string(counter);
      used.insert(n);
    }
    writeMesh(f, (const obj3dDef *)l->item, n);
  }
  return scnCommit(f, tmp, path, 1);
}
