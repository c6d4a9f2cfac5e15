// Pieces the POV-Ray and RIB exports share.
#include "exportkit.h"

#include "csg3d.h"
#include "modobj.h"
#include "obj3d.h"
#include "paths.h"
#include "polysplit.h"
#include "zvmem.h"

obj3dDef *exportMeshOf(modObjDef *obj, int sdsLevel)
{
  int type = obj->def.type;
  if (type == CSG3D_SDS || type == CSG3D_SYMMETRICAL || type == CSG3D_SYMMETRICAL_SDS) {
    // Levels below 0 are raised to 0 here: -1, which the POV window can pass, asks for the same
    // mesh as 0.
    obj3dDef *derived = modObjGetMesh(obj, sdsLevel > 0 ? sdsLevel : 0);
    if (!derived)
      return NULL;
    // The convex copy is a mesh of its own, so the derived one is freed at once and the caller
    // frees one mesh whichever branch ran.
    obj3dDef *convex = obj3dConvexCopy(derived);
    obj3dFree(derived);
    return convex;
  }
  return obj3dConvexCopy(&obj->mesh);
}

obj3dDef *exportDrawnMesh(modObjDef *obj)
{
  obj3dDef *derived = modObjGetMesh(obj, obj->def.intParams[0]);
  return derived ? derived : obj3dCopy(&obj->mesh);
}

int exportOneMaterial(const modObjDef *obj, int noTextures)
{
  const obj3dDef *m = &obj->mesh;
  if (m->nbFaces <= 0)
    return 0;
  // Materials are compared by address, so two separate records with equal values still count as
  // different and the answer is 0.
  const rawMaterialDef *first = face3dMaterial(&m->faces[0]);
  for (int i = 0; i < m->nbFaces; i++) {
    if (face3dMaterial(&m->faces[i]) != first)
      return 0;
    if (noTextures && face3dTextureIndex(&m->faces[i]) >= 0)
      return 0;
  }
  return 1;
}

std::string exportStem(const char *name)
{
  std::string out;
  for (const char *c = name ? name : ""; *c; c++) {
    char ch = *c;
    int keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-';
    out += keep ? ch : '_';
  }
  // Different names can give one stem: "a.b" and "a b" both become "a_b", so a caller needing
  // distinct files must tell them apart itself.
  return out.empty() ? "texture" : out;
}

std::string exportQuoted(const char *text)
{
  std::string out = "\"";
  for (const char *c = text ? text : ""; *c; c++) {
    // Taken as unsigned so that bytes from 128 up, negative in a signed char, are not mistaken for
    // control bytes and blanked.
    unsigned char ch = (unsigned char)*c;
    if (ch == '"' || ch == '\\')
      out += '\\';
    out += ch < 32 || ch == 127 ? ' ' : (char)ch;
  }
  return out + "\"";
}

static std::string failures;

FILE *exportBegin(const char *path, char **tmp, std::string *dir)
{
  exportFailuresClear();
  *tmp = NULL;
  FILE *f = path && *path ? fileCreateBeside(path, tmp) : NULL;
  if (!f) {
    exportFailure(std::string("Cannot open ") + (path ? path : "") + " for writing");
    return NULL;
  }
  *dir = fileDirectory(path);
  return f;
}

int exportEnd(FILE *f, char *tmp, const char *path)
{
  int ok = !ferror(f);
  if (!fileReplaceWith(f, tmp, path, ok, 0))
    exportFailure(std::string("Cannot write ") + path);
  memFree(tmp);
  // Looks at the whole collection, not just this file: a failure noted anywhere since exportBegin
  // gives 0 even when the scene file itself was put in place.
  return failures.empty() ? 1 : 0;
}

void exportFailuresClear() { failures.clear(); }

void exportFailure(const std::string &what)
{
  if (!failures.empty())
    failures += "\n";
  failures += what;
}

const std::string &exportFailures() { return failures; }
