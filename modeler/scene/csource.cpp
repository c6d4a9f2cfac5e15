// C source export of one mesh.
#include "csource.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "scnbytes.h"

namespace {

// "%#gf" (six significant digits, always a point), or nine digits where six
// would not give the same float back, so the compiled mesh equals the source;
// the values C has no literal for are spelled as builtins.
std::string fl(float v)
{
  // NaN and the infinities must be dealt with before printing, since printf would give "nan" or
  // "inf", which is no C literal even with the suffix.
  if (isnan(v))
    return "__builtin_nanf(\"\")";
  if (isinf(v))
    return v > 0 ? "__builtin_inff()" : "-__builtin_inff()";
  char buf[64];
  // The # flag keeps the point: 1 is printed as 1.00000, where a plain %g would give 1 and the
  // suffix would make the invalid literal 1f.
  snprintf(buf, sizeof buf, "%#g", (double)v);
  // 0.1f prints as 0.100000 and reads back unchanged. 16777216 prints as 1.67772e+07, which reads
  // back as 16777200, so it is printed again as 16777216.0.
  if (strtof(buf, NULL) != v)
    snprintf(buf, sizeof buf, "%#.9g", (double)v);
  return std::string(buf) + "f";
}

// A null prefix counts as empty. "my part" becomes my_part and "3box" becomes _3box.
std::string identifierPrefix(const char *prefix)
{
  std::string s = prefix ? prefix : "";
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // have for bytes above 127.
  for (char &c : s)
    if (!isalnum((unsigned char)c) && c != '_')
      c = '_';
  if (!s.empty() && isdigit((unsigned char)s[0]))
    s.insert(s.begin(), '_');
  return s;
}

// A material's id as part of a name: negative ids as "m" and the magnitude.
std::string idText(int32_t id)
{
  char buf[24];
  // A minus sign cannot stand in an identifier, so -5 becomes m5. Widening before the negation
  // keeps the smallest int32_t, whose magnitude does not fit 32 bits, from overflowing.
  if (id < 0)
    snprintf(buf, sizeof buf, "m%lld", -(long long)id);
  else
    snprintf(buf, sizeof buf, "%d", id);
  return buf;
}

// A C string literal's contents: quotes, backslashes and every byte outside
// printable ASCII escaped (three octal digits, so no following character can
// extend the escape).
std::string cString(const char *s)
{
  std::string out;
  // A null string is written as an empty literal.
  for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += (char)*p;
    } else if (*p < 32 || *p > 126 || *p == '?') {
      // A newline becomes \012 and a question mark \077. The question mark is printable but
      // escaped as well, so that two in a row cannot start a trigraph.
      char buf[8];
      snprintf(buf, sizeof buf, "\\%03o", *p);
      out += buf;
    } else {
      out += (char)*p;
    }
  }
  return out;
}

// Must build the same name as cSourceMaterialWrite: prefix box and id 12 give &boxMat12. Ids 0 and
// 1 refer to shared names without the prefix, which is why writeMesh writes no definition for
// them.
std::string materialRef(const rawMaterialDef *m, const std::string &p)
{
  if (m->id == 0)
    return "&defaultMat";
  if (m->id == 1)
    return "&defaultSmoothMat";
  return "&" + p + "Mat" + idText(m->id);
}

// An int array definition "int <name>[n] = { a, b, ... };".
void writeIndexArray(FILE *f, const char *kind, const std::string &p, int face, int n, const int *v)
{
  // Face 7 of box gives "int boxVertexIndexes007[4] = { 0, 1, 2, 3 };". The closing brace comes
  // with the last element, so n must be at least 1; the callers test that.
  fprintf(f, "int %s%s%03d[%d] = { ", p.c_str(), kind, face, n);
  for (int i = 0; i < n; i++)
    fprintf(f, i + 1 < n ? "%d, " : "%d };\n", v[i]);
}

void writePoints(FILE *f, const char *comment, const char *name, const std::string &p, int n, const vertex3dDef *v)
{
  fprintf(f, "  /* %s */\n", comment);
  fprintf(f, "point3dDef %s%s[%d] =\n{\n", p.c_str(), name, n);
  // The last point also closes the array, so an empty array would be left open. writeMesh calls
  // this only for counts above zero.
  for (int i = 0; i < n; i++)
    fprintf(f, i + 1 < n ? "  {%s, %s, %s},\n" : "  {%s, %s, %s}\n};\n\n", fl(v[i].x).c_str(), fl(v[i].y).c_str(),
            fl(v[i].z).c_str());
}

// Writes one positional initialiser, so the order and number of values must match the record
// exactly. The arrays it names were written earlier by writeMesh, and the conditions here must
// stay equal to the ones there, or the output would name an array that is not defined.
void writeFace(FILE *f, const obj3dDef *mesh, int i, const std::string &p)
{
  const face3dDef *fc = &mesh->faces[i];
  const char *s = p.c_str();
  if (fc->nbPoints > 0 && fc->vertexIndexes)
    fprintf(f, "  {%d, %sVertexIndexes%03d, ", fc->nbPoints, s, i);
  else
    fprintf(f, "  {%d, NULL, ", fc->nbPoints);
  if (fc->normalIndexes && fc->nbPoints > 0)
    fprintf(f, "%sNormalIndexes%03d, ", s, i);
  else
    fprintf(f, "NULL, ");
  // The texture index decides for the whole group: when it is negative, the other three maps are
  // written as -1 and the positions as NULL too.
  if (face3dTextureIndex(fc) >= 0) {
    fprintf(f, "%d, %d, %d, %d, ", face3dTextureIndex(fc), face3dGlossIndex(fc), face3dBumpIndex(fc), face3dAlphaIndex(fc));
    if (face3dTexturePos(fc) && fc->nbPoints > 0)
      fprintf(f, "%sTexturePos%03d, \n", s, i);
    else
      fprintf(f, "NULL, \n");
  } else {
    fprintf(f, "-1, -1, -1, -1, NULL, \n");
  }
  fprintf(f, "   %d,\n", fc->spare);
  fprintf(f, "   {%s, %s, %s}, %s, \n", fl(fc->norm.x).c_str(), fl(fc->norm.y).c_str(), fl(fc->norm.z).c_str(),
          fl(fc->D).c_str());
  // visible, hidden, light, depth cue: the renderer's per-frame fields, and
  // the user's hidden flag between them.
  fprintf(f, "   0, %d, NULL, 0, \n", face3dHidden(fc));
  fprintf(f, "   %d, %d, %d, 0, %d, %d, %d, %d, \n", face3dAmbient(fc), face3dDiffuse(fc), face3dSpecular(fc), fc->red, fc->green,
          fc->blue, fc->colorIndex);
  fprintf(f, "   0,\n");  // the working mark
  // The same material lookup as in writeMesh's first loop, so an id found here has had its
  // definition written there.
  fprintf(f, "   %s,\n", materialRef(face3dMaterialOrDefault(fc), p).c_str());
  // No comma or line end follows; writeMesh adds the separator, since only it knows which face is
  // the last.
  fprintf(f, "   %s }", draw3dFuncName(fc->drawFunc));
}

// The order of the sections is fixed by C: a name must be defined before an initialiser uses it.
// Materials and index arrays therefore precede the faces, the faces precede the edges, and the
// object that points to them comes last.
void writeMesh(FILE *f, const obj3dDef *mesh, const std::string &p)
{
  const char *s = p.c_str();
  fprintf(f, "#include <stdlib.h>\n#include <stdio.h>\n\n\n#include \"3d.h\"\n\n");

  fprintf(f, "  /* the raw materials */\n");
  // Ids already written. A second definition with the same id would define the same variable
  // twice, so of several materials sharing an id only the first one met is written.
  std::vector<int32_t> written;
  for (int i = 0; i < mesh->nbFaces; i++) {
    const rawMaterialDef *m = face3dMaterialOrDefault(&mesh->faces[i]);
    if (m->id == 0 || m->id == 1)
      continue;
    int seen = 0;
    for (int32_t id : written)
      seen |= id == m->id;
    if (seen)
      continue;
    written.push_back(m->id);
    cSourceMaterialWrite(m, s, f);
  }

  if (mesh->nbVertices > 0)
    writePoints(f, "the vertex array", "Vertices", p, mesh->nbVertices, mesh->vertices);
  if (mesh->nbNormals > 0)
    writePoints(f, "the normal array", "Normals", p, mesh->nbNormals, mesh->normals);

  fprintf(f, "  /* the vertex index array of the faces*/\n");
  for (int i = 0; i < mesh->nbFaces; i++)
    if (mesh->faces[i].nbPoints > 0 && mesh->faces[i].vertexIndexes)
      writeIndexArray(f, "VertexIndexes", p, i, mesh->faces[i].nbPoints, mesh->faces[i].vertexIndexes);
  fprintf(f, "\n");
  fprintf(f, "  /* the normal index array of the faces*/\n");
  for (int i = 0; i < mesh->nbFaces; i++)
    if (mesh->faces[i].nbPoints > 0 && mesh->faces[i].normalIndexes)
      writeIndexArray(f, "NormalIndexes", p, i, mesh->faces[i].nbPoints, mesh->faces[i].normalIndexes);
  fprintf(f, "\n");
  fprintf(f, "  /* the texture pos array of the faces*/\n");
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *fc = &mesh->faces[i];
    // The exact opposite of writeFace's condition for naming the array, so a name is used just
    // when its definition exists.
    if (face3dTextureIndex(fc) < 0 || !face3dTexturePos(fc) || fc->nbPoints <= 0)
      continue;
    fprintf(f, "int %sTexturePos%03d[%d][2] = { ", s, i, fc->nbPoints);
    for (int k = 0; k < fc->nbPoints; k++)
      fprintf(f, k + 1 < fc->nbPoints ? "{%d, %d}, " : "{%d, %d} };\n", face3dTexturePos(fc)[k][0], face3dTexturePos(fc)[k][1]);
  }
  fprintf(f, "\n");

  if (mesh->nbFaces > 0) {
    fprintf(f, "  /* the face array */\n");
    fprintf(f, "face3dDef %sFaces[%d] =\n{\n", s, mesh->nbFaces);
    for (int i = 0; i < mesh->nbFaces; i++) {
      writeFace(f, mesh, i, p);
      fprintf(f, i + 1 < mesh->nbFaces ? ",\n" : "\n};\n\n");
    }
  }
  if (mesh->nbEdges > 0) {
    fprintf(f, "  /* the edge array */\n");
    fprintf(f, "segmentDef %sSegments[%d] =\n{\n", s, mesh->nbEdges);
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef *e = &mesh->edges[i];
      // An edge refers to its faces by address: index 3 becomes "boxFaces + 3", and a negative
      // index, meaning no face on that side, becomes NULL.
      std::string f0 = e->face0 >= 0 ? p + "Faces + " + std::to_string(e->face0) : "NULL";
      std::string f1 = e->face1 >= 0 ? p + "Faces + " + std::to_string(e->face1) : "NULL";
      fprintf(f, "  {%d, %s, %d, %s}", e->vertex0, f0.c_str(), e->vertex1, f1.c_str());
      fprintf(f, i + 1 < mesh->nbEdges ? ",\n" : "\n};\n\n");
    }
  }

  fprintf(f, "  /* the 3D object */\n");
  fprintf(f, "obj3dDef %sObj =\n{\n", s);
  if (mesh->nbVertices > 0)
    fprintf(f, "  %d, %sVertices, \n", mesh->nbVertices, s);
  else
    fprintf(f, "  0, NULL, \n");
  if (mesh->nbNormals > 0)
    fprintf(f, "  %d, %sNormals, \n", mesh->nbNormals, s);
  else
    fprintf(f, "  0, NULL, \n");
  if (mesh->nbFaces > 0)
    fprintf(f, "  %d, %sFaces, \n", mesh->nbFaces, s);
  else
    fprintf(f, "  0, NULL, \n");
  if (mesh->nbEdges > 0)
    fprintf(f, "  %d, %sSegments, \n", mesh->nbEdges, s);
  else
    fprintf(f, "  0, NULL, \n");
  fprintf(f, "  0, NULL, \n");
  fprintf(f, "  NULL, 0, 0, {0, 0, 0},  /* light */\n");
  // Limited to the range 0 to 3: a count of 5 writes three spheres, a negative count none.
  int ns = mesh->nbBoundSpheres < 0 ? 0 : mesh->nbBoundSpheres > 3 ? 3 : mesh->nbBoundSpheres;
  if (ns > 0) {
    // Centres and radii are two separate arrays, so two spheres come out as the count 2, a brace
    // with two centres, then a brace with two radii.
    fprintf(f, "  %d, { ", ns);
    for (int i = 0; i < ns; i++)
      fprintf(f, i + 1 < ns ? "{%s, %s, %s}, " : "{%s, %s, %s} }, ", fl(mesh->boundCentres[i].x).c_str(),
              fl(mesh->boundCentres[i].y).c_str(), fl(mesh->boundCentres[i].z).c_str());
    fprintf(f, " {");
    for (int i = 0; i < ns; i++)
      fprintf(f, i + 1 < ns ? "%s, " : "%s}\n", fl(mesh->boundRadii[i]).c_str());
  } else {
    // The centres and radii can be left out here because C sets members without an initialiser to
    // zero.
    fprintf(f, "  0\n");
  }
  fprintf(f, "};\n\n\n");
}

}  // namespace

// Each write is tried even after one has failed, and ok keeps the failure. Ids 0 and 1 are written
// like any other; leaving them out is up to the caller.
int cSourceMaterialWrite(const rawMaterialDef *m, const char *prefix, FILE *f)
{
  int ok = fprintf(f, "rawMaterialDef %sMat%s = {\n", prefix, idText(m->id).c_str()) > 0;
  ok &= fprintf(f, "  %d,\n", m->id) > 0;
  // The cast lets the output compile as C++, where a string literal does not convert to char * by
  // itself.
  ok &= fprintf(f, "  (char *)\"%s\",\n", cString(m->name).c_str()) > 0;
  ok &= fprintf(f, "  %d, %d, %d, \n", m->ambient[0], m->ambient[1], m->ambient[2]) > 0;
  ok &= fprintf(f, "  %d, %d, %d, \n", m->diffuse[0], m->diffuse[1], m->diffuse[2]) > 0;
  ok &= fprintf(f, "  %d, %d, %d, \n", m->specular[0], m->specular[1], m->specular[2]) > 0;
  ok &= fprintf(f, "  %d,\n  %d,\n  %d,\n  %d,\n", m->shininess, m->transparency, m->reflexivity, m->smoothGroup) > 0;
  ok &= fprintf(f, "  %d,\n  %d,\n", m->noShading, m->doubleSided) > 0;
  ok &= fprintf(f, "};\n\n") > 0;
  return ok;
}

int cSourceExport(const char *path, const obj3dDef *mesh, const char *prefix)
{
  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  // The prefix is cleaned once here, because everything below, cSourceMaterialWrite included, uses
  // it as given.
  writeMesh(f, mesh, identifierPrefix(prefix));
  // writeMesh reports no result, so success is passed on and the outcome is the one scnCommit
  // returns.
  return scnCommit(f, tmp, path, 1);
}
