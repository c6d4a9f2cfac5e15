// The polygon mesh: obj3dDef with its vertex, normal, face and edge arrays,
// the face record face3dDef and the edge record segmentDef, and the
// operations that keep a mesh consistent (build, copy, free, planes, bounding
// sphere, edges, transform, smoothing).  The C-source exporter prints faces
// as initialisers in a fixed order of its own, whatever the layout here.
//
// Builders fill the arrays themselves, then call obj3dUpdateGeometry and
// obj3dBuildEdges; editors move vertices, then recompute planes and geometry.
// Every allocation goes through the debug allocator.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "facedraw.h"
#include "list.h"
#include "material.h"
#include "vec3d.h"

struct midmapDef;  // texture pyramid, owned by the scene's texture list
struct lightDef;   // light record of the display pipeline

// Pointers of the records a mesh holds millions of are aligned to 4 bytes
// only, so no padding follows the 32-bit fields before them; such loads are
// as fast on x86-64.  Nothing takes the address of such a field.
#define ZV_ALIGN4 __attribute__((packed, aligned(4)))

// The texture group of a face that names a map: the four map indices (into
// the mesh's textures; -1 none), then, in the same block, nbPoints (u, v)
// texels of level 0, one per corner, meaningful while textureIndex >= 0.  Read
// through face3dTextureIndex .. face3dTexturePos, set through face3dSetMap.
enum { FACE3D_TEXTURE, FACE3D_GLOSS, FACE3D_BUMP, FACE3D_ALPHA, FACE3D_MAPS };
struct face3dTexDef {
  int maps[FACE3D_MAPS];    // colour (textureIndex), gloss, bump and
                            // transparency maps, in that order
};
static_assert(sizeof(face3dTexDef) == 16, "the texels follow at once");

// One polygon.  Index arrays, normal indices and texture positions are
// parallel: entry k belongs to corner k.
struct face3dDef {
  int nbPoints;             // corners
  int *vertexIndexes ZV_ALIGN4;  // owned; nbPoints vertex indices along the outline
  int *normalIndexes ZV_ALIGN4;  // owned, one normal index per corner; NULL = flat
  face3dTexDef *tex ZV_ALIGN4;  // the texture group: NULL while the face
                            // names no map; otherwise owned (see face3dSetMap)
  int spare;                // copied, no meaning to the core; subdivision keeps
                            // the index of the face a derived face came from
  vec3dDef norm;            // unit plane normal
  float D;                  // plane distance: norm . p = D on the plane
  uint8_t levels[3];        // legacy shading levels ambient, diffuse, specular
                            // (180, 70, 0 when made), clamped to 0..255; read
                            // and set through face3dAmbient .. face3dSetLevels
  uint8_t red, green, blue; // face colour 0..255, 255 when made
  uint8_t colorIndex;       // colour-cube index 0..215, 215 when made
  draw3dFunc drawFunc;      // routine identity, draw3dFaceFlat when made
  uint16_t wideLevels;      // 0, or the id of the exact levels when one lies
                            // outside 0..255 (see face3dSetLevels)
  uint16_t matHidden;       // bits 0..14 the material's slot (rawMaterialSlot):
                            // never slot 0 (NULL) once made, the material not
                            // owned; bit 15 hidden by the user, never drawn.
                            // Read and set through face3dMaterial .. face3dSetHidden
  int mark;                 // working mark of editing, texture and file code;
                            // copied, no meaning to the core
};

// Colour and routine are bytes, like colorIndex, the material a slot beside
// the hidden flag, and the pointers 4-byte aligned.  What the display
// pipeline works out for a face each frame lives beside the mesh (obj3dDef's
// frames), not here.
static_assert(sizeof(face3dDef) == 64, "no padding: a mesh holds millions of faces");

enum { FACE3D_MAT_SLOT = RAW_MATERIAL_SLOTS - 1, FACE3D_HIDDEN = 0x8000 };
static_assert((FACE3D_MAT_SLOT & FACE3D_HIDDEN) == 0, "the slot and the flag share a word");

// The face's material (NULL only on a zeroed record).
inline rawMaterialDef *face3dMaterial(const face3dDef *face)
{
  return rawMaterialInSlot(face->matHidden & FACE3D_MAT_SLOT);
}
// The face's material, or the default material when it names none: the
// material it is drawn and written with.
inline rawMaterialDef *face3dMaterialOrDefault(const face3dDef *face)
{
  rawMaterialDef *m = face3dMaterial(face);
  return m ? m : &defaultMat;
}
// The face names mat from now on, its hidden flag kept.  0, the face
// unchanged, when mat has no slot and none is left (see rawMaterialSlot).
inline int face3dSetMaterial(face3dDef *face, const rawMaterialDef *mat)
{
  int slot = mat == &defaultMat ? (int)RAW_MATERIAL_SLOT_FLAT : rawMaterialSlot(mat);
  if (slot < 0)
    return 0;
  face->matHidden = (uint16_t)((face->matHidden & FACE3D_HIDDEN) | slot);
  return 1;
}
// dst names src's material, its own hidden flag kept.
inline void face3dCopyMaterial(face3dDef *dst, const face3dDef *src)
{
  dst->matHidden = (uint16_t)((dst->matHidden & FACE3D_HIDDEN) | (src->matHidden & FACE3D_MAT_SLOT));
}
// 1 when the user hid the face.
inline int face3dHidden(const face3dDef *face)
{
  return (face->matHidden & FACE3D_HIDDEN) != 0;
}
inline void face3dSetHidden(face3dDef *face, int hidden)
{
  face->matHidden = (uint16_t)((face->matHidden & FACE3D_MAT_SLOT) | (hidden ? FACE3D_HIDDEN : 0));
}

// What the display pipeline works out for one face in a frame.  Only the
// faces of the last frame's stage hold current values; the light and the
// depth cue only on faces found visible (or on every face of a mesh beyond
// the far limit).
struct face3dFrameDef {
  vec3dDef eye;             // the plane normal in eye space
  lightDef *light ZV_ALIGN4;  // light of a visible face
  float depthCue;           // depth cue of a visible face
  uint8_t visible;          // 1 front-facing or double-sided
};
static_assert(sizeof(face3dFrameDef) == 28, "streamed once a frame per face");

// One undirected edge.  Its faces are named by their index in the face array
// the edges were built from (the mesh's faces): a copy of the faces in the
// same order keeps the edges valid, and an index costs half a pointer.
struct segmentDef {
  int vertex0;              // the lower vertex index (as built)
  int32_t face0;            // first face holding the edge; -1 none
  int vertex1;              // the higher vertex index
  int32_t face1;            // last face holding it; == face0 on a border edge
  uint8_t attr[4];          // 1, 215, 0, 0 when built; attr[2] == 255 sharp
                            // (subdivision); attr[3] a selection / scratch mark
};
static_assert(sizeof(segmentDef) == 20, "edges carry no padding");

struct obj3dDef {
  int nbVertices;
  vertex3dDef *vertices;    // owned
  int nbNormals;            // 0 when none
  vertex3dDef *normals;     // owned; unit vectors in x, y, z; or NULL
  int nbFaces;
  face3dDef *faces;         // owned, made by face3dArrayNew
  int nbEdges;              // 0 until the edges are built
  segmentDef *edges;        // owned, or NULL
  int nbTextures;
  midmapDef **textures;     // the array is owned; the pyramids are not
  lightDef *light;          // pipeline working fields, from here ...
  float lightDist2;
  float depthCue;
  point3dDef lightVec;
  face3dFrameDef *frames;   // owned: one per face, made by the pipeline
  int nbFrames;             // entries of frames (may exceed nbFaces)
  int *shades;              // owned: one per face, the 8-bit flat routine's
  int nbShades;             // result; subdivision and symmetry leave marks here
  vec3dDef *worldNorms;     // owned: one per face, the plane normals in world
  int nbWorldNorms;         // space (obj3dToWorld)
  vec3dDef *eyes;           // owned: one per vertex, eye space, then projected
  int nbEyes;               // x, y and the eye depth; marks of a few edits
  vec3dDef *normEyes;       // owned: one per normal, in eye space
  int nbNormEyes;
  vec3dDef *worlds;         // owned: one per vertex, in world space (obj3dToWorld)
  int nbWorlds;
  vec3dDef *normWorlds;     // owned: one per normal, in world space
  int nbNormWorlds;         // ... to here; not copied
  vec3dDef *saved;          // owned: one per vertex, positions an edit keeps to
  int nbSaved;              // come back to (rest shape of posing and morphs);
                            // copied with the mesh
  int nbBoundSpheres;       // 0..3
  point3dDef boundCentres[3];
  float boundRadii[3];
};

// Progress callback of the edge builder, (done, total); NULL for none.
typedef void (*obj3dProgressFn)(int done, int total);

// ---- Per-face and per-vertex working storage -----------------------------------
// Made when first needed, sized to the faces (vertices, normals) of that time
// and grown with them, freed with the mesh, never copied nor stored.  A face
// outside the mesh's face array, or an index beyond the storage, has none.

// Frame records for every face (contents of new entries zero).  0 when memory
// runs out: the mesh then has none.
int obj3dReserveFrames(obj3dDef *mesh);
// Shades for every face, the same way.
int obj3dReserveShades(obj3dDef *mesh);
// World-space plane normals for every face, the same way.
int obj3dReserveWorldNorms(obj3dDef *mesh);
// Eye-space positions for every vertex, the same way.
int obj3dReserveEyes(obj3dDef *mesh);
// Eye-space normals for every normal, the same way.
int obj3dReserveNormEyes(obj3dDef *mesh);
// World-space positions for every vertex, the same way.
int obj3dReserveWorlds(obj3dDef *mesh);
// World-space normals for every normal, the same way.
int obj3dReserveNormWorlds(obj3dDef *mesh);
// Frees the per-face and per-vertex working storage above; the mesh keeps
// everything else (its saved positions too).
void obj3dFreeWorkspace(obj3dDef *mesh);
// Saved positions for every vertex: made zero, grown with the vertices
// (entries kept, new ones zero), copied with the mesh, freed with it.  0 when
// memory runs out: the mesh then keeps the ones it had.
int obj3dReserveSaved(obj3dDef *mesh);

// Index of face in the mesh's face array, or -1 when it points elsewhere.
inline int obj3dFaceIndex(const obj3dDef *mesh, const face3dDef *face)
{
  if (!face || !mesh->faces || face < mesh->faces || face >= mesh->faces + mesh->nbFaces)
    return -1;
  return (int)(face - mesh->faces);
}
// The face at index i of the mesh's faces, or NULL when i is outside them
// (an edge's face0 or face1, say).
inline face3dDef *obj3dFaceAt(const obj3dDef *mesh, int i)
{
  return mesh->faces && i >= 0 && i < mesh->nbFaces ? &mesh->faces[i] : NULL;
}
// i when it indexes the mesh's faces, else -1.
inline int obj3dFaceIndexOk(const obj3dDef *mesh, int i)
{
  return mesh->faces && i >= 0 && i < mesh->nbFaces ? i : -1;
}
// The face's frame record, or NULL without one.
inline face3dFrameDef *face3dFrame(const obj3dDef *mesh, const face3dDef *face)
{
  int i = obj3dFaceIndex(mesh, face);
  return i >= 0 && i < mesh->nbFrames && mesh->frames ? &mesh->frames[i] : NULL;
}
// 1 when the last frame found the face visible.
inline int face3dVisible(const obj3dDef *mesh, const face3dDef *face)
{
  const face3dFrameDef *r = face3dFrame(mesh, face);
  return r ? r->visible : 0;
}
// 1 when the last frame found face i of the mesh visible (0 for an index
// outside its faces).
inline int face3dVisibleAt(const obj3dDef *mesh, int i)
{
  return i >= 0 && i < mesh->nbFrames && i < mesh->nbFaces && mesh->frames ? mesh->frames[i].visible : 0;
}
// The face's shade, or NULL without one.
inline int *face3dShadeAt(const obj3dDef *mesh, const face3dDef *face)
{
  int i = obj3dFaceIndex(mesh, face);
  return i >= 0 && i < mesh->nbShades && mesh->shades ? &mesh->shades[i] : NULL;
}
// The face's shade; 0 without one.
inline int face3dShade(const obj3dDef *mesh, const face3dDef *face)
{
  const int *s = face3dShadeAt(mesh, face);
  return s ? *s : 0;
}

// The vertex's eye-space (then projected) position, or NULL without one.
inline vec3dDef *obj3dVertexEye(const obj3dDef *mesh, int v)
{
  return v >= 0 && v < mesh->nbEyes && mesh->eyes ? &mesh->eyes[v] : NULL;
}
// The normal's eye-space copy, or NULL without one.
inline vec3dDef *obj3dNormalEye(const obj3dDef *mesh, int n)
{
  return n >= 0 && n < mesh->nbNormEyes && mesh->normEyes ? &mesh->normEyes[n] : NULL;
}
// The vertex's world-space position, or NULL without one.
inline vec3dDef *obj3dVertexWorld(const obj3dDef *mesh, int v)
{
  return v >= 0 && v < mesh->nbWorlds && mesh->worlds ? &mesh->worlds[v] : NULL;
}
// The vertex's saved position, or NULL without one.
inline vec3dDef *obj3dVertexSaved(const obj3dDef *mesh, int v)
{
  return v >= 0 && v < mesh->nbSaved && mesh->saved ? &mesh->saved[v] : NULL;
}
// The vertex's saved position; (0, 0, 0) without one.
inline vec3dDef obj3dSavedPosition(const obj3dDef *mesh, int v)
{
  const vec3dDef *p = obj3dVertexSaved(mesh, v);
  return p ? *p : vec3dDef{0, 0, 0};
}

// ---- Records -----------------------------------------------------------------

// A zero-filled mesh record (a valid empty mesh); NULL when memory runs out.
obj3dDef *obj3dNew();
// count faces, zeroed (no maps), then ambient 180, diffuse 70, specular
// 0, colour 255, 255, 255, colorIndex 215, material defaultMat, routine
// draw3dFaceFlat.  count <= 0 gives NULL.
face3dDef *face3dArrayNew(int count);
// The legacy shading levels are ints that files hold in 32 bits; the face
// keeps them as bytes.  A level outside 0..255 (from a file, or set by an
// edit) keeps its exact value: the face's bytes hold the clamped levels and
// wideLevels names the exact triple in a table shared by every mesh, so a face
// copied by value, into any mesh, still reads the same values and writes the
// same bytes back.  The table keeps every triple ever stored (65535 at most;
// past that a level is clamped).
void face3dSetLevels(face3dDef *face, int ambient, int diffuse, int specular);
int face3dLevel(const face3dDef *face, int which);  // 0 ambient, 1 diffuse, 2 specular
inline int face3dAmbient(const face3dDef *face) { return face3dLevel(face, 0); }
inline int face3dDiffuse(const face3dDef *face) { return face3dLevel(face, 1); }
inline int face3dSpecular(const face3dDef *face) { return face3dLevel(face, 2); }
// 1 when both faces hold the same three levels.
inline int face3dSameLevels(const face3dDef *a, const face3dDef *b)
{
  return a->wideLevels == b->wideLevels && a->levels[0] == b->levels[0] && a->levels[1] == b->levels[1] &&
         a->levels[2] == b->levels[2];
}
// Copies the three levels of src to dst.
inline void face3dCopyLevels(face3dDef *dst, const face3dDef *src)
{
  memcpy(dst->levels, src->levels, 3);
  dst->wideLevels = src->wideLevels;
}

// ---- The texture group -------------------------------------------------------
// A face holds its map indices and texels in one block it owns, made when a
// map is first set and freed when the last is cleared, so a face without maps
// costs a NULL pointer.  A face copied by value shares its copy's block: give
// the copy its own (face3dCopyMaps) or drop it (tex = NULL) before either is
// released.
// Map which (FACE3D_TEXTURE .. FACE3D_ALPHA) of the face; -1 none.
inline int face3dMap(const face3dDef *face, int which)
{
  return face->tex ? face->tex->maps[which] : -1;
}
inline int face3dTextureIndex(const face3dDef *face) { return face3dMap(face, FACE3D_TEXTURE); }
inline int face3dGlossIndex(const face3dDef *face) { return face3dMap(face, FACE3D_GLOSS); }
inline int face3dBumpIndex(const face3dDef *face) { return face3dMap(face, FACE3D_BUMP); }
inline int face3dAlphaIndex(const face3dDef *face) { return face3dMap(face, FACE3D_ALPHA); }
// The face's nbPoints texels while textureIndex >= 0, else NULL.
inline int (*face3dTexturePos(const face3dDef *face))[2]
{
  return face->tex && face->tex->maps[FACE3D_TEXTURE] >= 0 ? (int(*)[2])(face->tex + 1) : NULL;
}
// 1 when both faces name the same four maps.
inline int face3dSameMaps(const face3dDef *a, const face3dDef *b)
{
  for (int k = 0; k < FACE3D_MAPS; k++)
    if (face3dMap(a, k) != face3dMap(b, k))
      return 0;
  return 1;
}
// Adds by to each map the face names: every map indexes its mesh's texture
// list, so a face joining a mesh whose list is put before its own moves by
// that list's length.
inline void face3dShiftMaps(face3dDef *face, int by)
{
  if (face->tex)
    for (int &map : face->tex->maps)
      if (map >= 0)
        map += by;
}
// Sets map which to index (below 0: none).  The block is made for nbPoints
// texels when the first map is set (texels zero) and freed when the last is
// cleared; setting the colour map on a face without one zeroes the texels.
// 0, the face unchanged, when memory runs out.
int face3dSetMap(face3dDef *face, int which, int index);
inline int face3dSetTexture(face3dDef *face, int index) { return face3dSetMap(face, FACE3D_TEXTURE, index); }
// Sets the four maps from maps[FACE3D_MAPS]; 0, the face unchanged, when
// memory runs out.
int face3dSetMaps(face3dDef *face, const int maps[FACE3D_MAPS]);
// Frees the block: the face names no map.
void face3dClearMaps(face3dDef *face);
// dst gets a block of its own holding src's maps and, for each of dst's
// nbPoints corners that src has, src's texel (the rest zero).  dst's old
// block is not freed: dst is a by-value copy sharing it, or has none.  0, dst
// without maps, when memory runs out.
int face3dCopyMaps(face3dDef *dst, const face3dDef *src);
// A new block holding face's maps (its colour map only when textured) and
// room for n texels, zero; NULL when that leaves no map (face NULL included)
// or when memory runs out.  For corner arrays built apart, then handed over
// with face3dTexSet.
face3dTexDef *face3dTexNew(const face3dDef *face, int n, int textured);
// 1 when face3dTexNew(face, n, textured) has maps to keep.
inline int face3dTexKept(const face3dDef *face, int textured)
{
  if (!face || !face->tex)
    return 0;
  for (int k = textured ? FACE3D_TEXTURE : FACE3D_GLOSS; k < FACE3D_MAPS; k++)
    if (face->tex->maps[k] >= 0)
      return 1;
  return 0;
}
// The texels of block t while its colour map is set, else NULL.
inline int (*face3dTexels(face3dTexDef *t))[2]
{
  return t && t->maps[FACE3D_TEXTURE] >= 0 ? (int(*)[2])(t + 1) : NULL;
}
// The face's block becomes t (NULL: no maps); the old one is freed.
void face3dTexSet(face3dDef *face, face3dTexDef *t);
// Bytes of a block for n texels.
inline int64_t face3dTexBytes(int n) { return (int64_t)sizeof(face3dTexDef) + (int64_t)(n > 0 ? n : 0) * (int64_t)sizeof(int[2]); }

// Frees the face's arrays and its texture group; leaves a face with no
// corners, no arrays and no maps.  The record stays.
void face3dRelease(face3dDef *face);
// Releases every face, frees every array (not the pyramids, with the per-face
// working storage) and the record.  NULL is ignored.
void obj3dFree(obj3dDef *obj);
// Deep copy: own index arrays, edges naming the copy's faces, the
// same pyramids; pipeline working fields and storage not copied.  NULL gives NULL; NULL
// also when memory runs out (nothing leaks).  Free with obj3dFree.
obj3dDef *obj3dCopy(const obj3dDef *obj);
// The face's description as text (corners, normals, plane, edges).
void face3dDump(FILE *f, int faceIndex, const obj3dDef *obj);

// ---- Geometry ----------------------------------------------------------------

// norm and D of one face by Newell's method.  A degenerate face, or one with
// an index outside the vertices, gets a zero normal and keeps its old D.
void face3dComputePlane(const obj3dDef *obj, face3dDef *face);
void obj3dComputeFacePlanes(obj3dDef *obj);
// For normals set from outside: normalises each non-zero norm and recomputes D.
void obj3dNormalizeFacePlanes(obj3dDef *obj);
// One bounding sphere (Ritter); returns obj.
obj3dDef *obj3dComputeBoundSphere(obj3dDef *obj);
// Face planes and bounding sphere, then nbEdges 0 and edges NULL without
// freeing (for meshes just built); returns obj.
obj3dDef *obj3dUpdateGeometry(obj3dDef *obj);
// Component-wise extremes of the vertices; (0, 0, 0) twice without vertices.
void obj3dBoundingBox(const obj3dDef *obj, vec3dDef *min, vec3dDef *max);
// Mean of the vertices; (0, 0, 0) without vertices.
void obj3dCentroid(const obj3dDef *obj, vec3dDef *out);
// m applied to every vertex, its 3x3 part to every normal (renormalised);
// then face planes and bounding sphere.
void obj3dTransform(obj3dDef *obj, const mat3dDef *m);

// ---- Edges -------------------------------------------------------------------

// Builds edges / nbEdges from the faces: one edge per unordered vertex pair,
// in bucket order of a hash of nbFaces / 5 + 1 buckets on vertex0 + vertex1,
// each bucket newest first.  An earlier edges array is not freed: callers
// free or hand it over first.  progress gets (done, total) every 20 faces and
// every 20 edges.  0 when memory runs out (edges NULL, nbEdges 0), else 1.
int obj3dBuildEdges(obj3dDef *obj, obj3dProgressFn progress);
// The same edges for a bare face array as a list of new segmentDef records in
// the same order (their faces indices into faces), owned by the caller (listFreeWith(&l, listFreeItem)); NULL
// for count 0.  progress gets (face index, count - 1) for every face.
listDef *segmentListBuild(face3dDef *faces, int count, obj3dProgressFn progress);

// ---- Normals -----------------------------------------------------------------

// Frees every face's normalIndexes and the normals; every face's routine
// becomes draw3dFaceFlat.
void obj3dDropNormals(obj3dDef *obj);
// New vertex normals from faces meeting at edges whose plane normals differ by
// less than degrees; those faces get normal indices and draw3dFacePhong.
// Needs the edges; border edges (one face) never smooth.
void obj3dSmoothByAngle(obj3dDef *obj, int degrees);
// New vertex normals per material smoothing group (0 none, -1 every group);
// faces of a group get draw3dFacePhongRaster, the others draw3dFaceFlatRaster.
void obj3dSmoothByGroup(obj3dDef *obj);

// ---- Checks ------------------------------------------------------------------

// 1 when the mesh is consistent; otherwise 0 with the first fault named in
// why (at most whySize bytes, always terminated; why may be NULL).  Checks:
// counts and arrays, faces of 3 or more corners, vertex / normal / texture
// indices in range, no texture group without a map, materials set,
// routine identities known, edges in range pointing into the face array,
// every vertex and saved position finite, and, when edges are built, the edge
// list equal as a set to a fresh build.
int obj3dValidate(const obj3dDef *obj, char *why, int whySize);
