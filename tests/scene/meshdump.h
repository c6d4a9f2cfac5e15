// A text dump of every mesh field the C source export carries, shared by the
// export test and the program it compiles from the exported source (so it
// uses only the records' fields, no mesh core function).  The includer
// declares the records: the mesh core's (obj3d.h) in the test, the export's
// layout (3d.h) in the compiled program.
#pragma once

#include <stdio.h>

#include <string>

// A shading level (0 ambient, 1 diffuse, 2 specular): the export's faces hold
// ints, the mesh core's faces read theirs through face3dLevel.
template <typename Face>
auto meshDumpLevel(const Face *f, int k) -> decltype(f->ambient)
{
  return k == 0 ? f->ambient : k == 1 ? f->diffuse : f->specular;
}
template <typename Face>
auto meshDumpLevel(const Face *f, int k) -> decltype(face3dLevel(f, k))
{
  return face3dLevel(f, k);
}

// Map k (0 colour .. 3 transparency) and the texels: the export's faces
// hold them as fields, the mesh core's faces in their texture group.
template <typename Face>
auto meshDumpMap(const Face *f, int k) -> decltype(f->textureIndex)
{
  return k == 0 ? f->textureIndex : k == 1 ? f->glossIndex : k == 2 ? f->bumpIndex : f->alphaIndex;
}
template <typename Face>
auto meshDumpMap(const Face *f, int k) -> decltype(face3dMap(f, k))
{
  return face3dMap(f, k);
}
template <typename Face>
auto meshDumpTexels(const Face *f) -> decltype(f->texturePos)
{
  return f->texturePos;
}
template <typename Face>
auto meshDumpTexels(const Face *f) -> decltype(face3dTexturePos(f))
{
  return face3dTexturePos(f);
}

// The hidden flag and the material: fields of the export's faces, read
// through face3dHidden and face3dMaterial on the mesh core's.
template <typename Face>
auto meshDumpHidden(const Face *f) -> decltype((int)f->hidden)
{
  return f->hidden;
}
template <typename Face>
auto meshDumpHidden(const Face *f) -> decltype(face3dHidden(f))
{
  return face3dHidden(f);
}
template <typename Face>
auto meshDumpMaterial(const Face *f) -> decltype(f->material)
{
  return f->material;
}
template <typename Face>
auto meshDumpMaterial(const Face *f) -> decltype(face3dMaterial(f))
{
  return face3dMaterial(f);
}

// An edge's face number: the export's edges point at faces, the mesh core's
// name them by index.
template <typename Mesh, typename Face>
int meshDumpFace(const Mesh *m, Face *const &f)
{
  return (int)(f - m->faces);
}
template <typename Mesh>
int meshDumpFace(const Mesh *, int f)
{
  return f;
}

template <typename Mesh>
std::string meshDumpText(const Mesh *m)
{
  std::string s;
  char b[256];
  auto add = [&](const char *fmt, auto... v) {
    snprintf(b, sizeof b, fmt, v...);
    s += b;
  };
  add("v %d n %d f %d e %d t %d s %d\n", m->nbVertices, m->nbNormals, m->nbFaces, m->nbEdges, m->nbTextures,
      m->nbBoundSpheres);
  for (int i = 0; i < m->nbVertices; i++)
    add("p %.9g %.9g %.9g\n", m->vertices[i].x, m->vertices[i].y, m->vertices[i].z);
  for (int i = 0; i < m->nbNormals; i++)
    add("n %.9g %.9g %.9g\n", m->normals[i].x, m->normals[i].y, m->normals[i].z);
  for (int i = 0; i < m->nbFaces; i++) {
    const auto *f = &m->faces[i];
    add("f %d:", f->nbPoints);
    for (int k = 0; k < f->nbPoints; k++) {
      add(" %d", f->vertexIndexes[k]);
      if (f->normalIndexes)
        add("/%d", f->normalIndexes[k]);
      if (meshDumpMap(f, 0) >= 0)
        add("(%d,%d)", meshDumpTexels(f)[k][0], meshDumpTexels(f)[k][1]);
    }
    add(" maps %d %d %d %d spare %d\n", meshDumpMap(f, 0), meshDumpMap(f, 1), meshDumpMap(f, 2), meshDumpMap(f, 3), f->spare);
    add("  plane %.9g %.9g %.9g %.9g hidden %d\n", f->norm.x, f->norm.y, f->norm.z, f->D, meshDumpHidden(f));
    add("  shade %d %d %d colour %d %d %d %d draw %d\n", meshDumpLevel(f, 0), meshDumpLevel(f, 1), meshDumpLevel(f, 2),
        f->red, f->green, f->blue, f->colorIndex, (int)f->drawFunc);
    const rawMaterialDef *mat = meshDumpMaterial(f);
    add("  mat %d %s %d %d %d %d %d %d %d %d %d\n", mat->id, mat->name ? mat->name : "(none)", mat->ambient[0],
        mat->diffuse[1], mat->specular[2], mat->shininess, mat->transparency, mat->reflexivity, mat->smoothGroup,
        mat->noShading, mat->doubleSided);
  }
  for (int i = 0; i < m->nbEdges; i++)
    add("e %d %d %d %d\n", m->edges[i].vertex0, meshDumpFace(m, m->edges[i].face0), m->edges[i].vertex1,
        meshDumpFace(m, m->edges[i].face1));
  for (int i = 0; i < m->nbBoundSpheres; i++)
    add("s %.9g %.9g %.9g %.9g\n", m->boundCentres[i].x, m->boundCentres[i].y, m->boundCentres[i].z,
        m->boundRadii[i]);
  return s;
}
