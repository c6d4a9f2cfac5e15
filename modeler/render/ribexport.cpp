// RIB export.
#include "ribexport.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "csg3d.h"
#include "exportkit.h"
#include "imgfile.h"
#include "midmap.h"
#include "modobj.h"
#include "obj3d.h"
#include "paths.h"
#include "raster.h"
#include "scenelight.h"
#include "zvmem.h"

// ribExportReset repeats these defaults, so a change has to be made in both places.
ribSettingsDef ribSettings = {320, 240, 0, 0.0, 60.0};

void ribExportReset() { ribSettings = {320, 240, 0, 0.0, 60.0}; }

// Holds the last result of ribName. The next call overwrites it, which is why writeObject copies
// the name into its own string.
static std::string nameBuffer;

const char *ribName(const char *text)
{
  nameBuffer = text ? text : "";
  for (char &c : nameBuffer)
    if (c == ' ' || c == '\t')
      c = '_';
  return nameBuffer.c_str();
}

// ---- statements -------------------------------------------------------------------------

// The view basis of a camera: D its direction; U the world's y made
// orthogonal to D, or the camera's own up when D is vertical (y then gives
// no plane); R = U x D.
static void viewBasis(const cameraDef *camera, vec3dDef *R, vec3dDef *U, vec3dDef *D)
{
  *D = camera->direction;
  // For D = (0, 0, 1) side is (1, 0, 0), U is (0, 1, 0) and R is (1, 0, 0). For a vertical D side
  // vanishes and U with it, which the length test catches.
  vec3dDef y = {0.0f, 1.0f, 0.0f}, side;
  vec3dCross(&side, &y, D);
  vec3dCross(U, D, &side);
  if (vec3dLength(U) < 1e-6f)
    *U = camera->up;
  vec3dNormalize(U);
  // R is not normalised, so it has unit length only when D has.
  vec3dCross(R, U, D);
}

void ribWriteCamera(FILE *f, cameraDef *camera)
{
  // Has to come first, since the position, direction and up vector are read from the camera below.
  updateCameraFrame(camera);
  fprintf(f, "Projection \"perspective\" \"fov\" [ %g ]\n", camera->fov);
  // A zero lens diameter stands for a pinhole: the huge f-stop leaves everything sharp, and the
  // division by the diameter is avoided.
  if (ribSettings.lensDiameter == 0.0) {
    fprintf(f, "DepthOfField 1e+38 1e-10 1\n");
  } else {
    // A whole-number aspect; a zero height (the window reads it leniently)
    // counts as 1 rather than dividing by it, and the quotient is taken
    // wide enough for any pair of ints.
    int64_t a = ribSettings.height != 0 ? (int64_t)ribSettings.width / ribSettings.height : ribSettings.width;
    // Dividing by 360 turns the full angle in degrees into half of it in radians. At 320 x 240 the
    // aspect is 1; a field of view of 90 gives focal length 1, and a lens diameter of 0.5 then
    // gives f-stop 2.
    double focal = (double)a / tan(camera->fov * M_PI / 360.0);
    fprintf(f, "DepthOfField %g %g %g\n", focal / ribSettings.lensDiameter, focal, ribSettings.focalDistance);
  }
  vec3dDef R, U, D;
  viewBasis(camera, &R, &U, &D);
  const point3dDef &P = camera->position;
  // RIB multiplies row vectors from the left, so R, U and D stand in the columns and the
  // translation in the last row. A world point comes out as its distances from the eye along R, U
  // and D.
  fprintf(f, "Transform [ %g %g %g 0\n", R.x, U.x, D.x);
  fprintf(f, "            %g %g %g 0\n", R.y, U.y, D.y);
  fprintf(f, "            %g %g %g 0\n", R.z, U.z, D.z);
  fprintf(f, "            %g %g %g 1 ]\n", -vec3dDot(&P, &R), -vec3dDot(&P, &U), -vec3dDot(&P, &D));
}

void ribWriteLight(FILE *f, const sceneLightDef *light, int number)
{
  fprintf(f, light->spot ? "LightSource \"zvSpotlight\" %d " : "LightSource \"zvPointlight\" %d ", number);
  fprintf(f, " \"intensity\" [ %g ]", light->intensity);
  fprintf(f, " \"lightcolor\" [%g %g %g]", light->red / 255.0, light->green / 255.0, light->blue / 255.0);
  fprintf(f, " \"from\" [%g %g %g] ", light->pos.x, light->pos.y, light->pos.z);
  // Without a valid fade range both parameters are left out, and the light shader's own defaults
  // apply.
  if (light->fallBegin >= 0 && light->fallEnd > 0)
    fprintf(f, " \"fadebegin\" [ %g ] \"fadeend\" [ %g ] ", light->fallBegin, light->fallEnd);
  if (light->spot) {
    fprintf(f, " \"to\" [%g %g %g] ", light->aim.x, light->aim.y, light->aim.z);
    // The scene keeps the cone angles in degrees, the shader gets radians: 45 is written as
    // 0.785398.
    fprintf(f, " \"conefull\" [ %g ] \"coneoff\" [ %g ]", light->spotInner * M_PI / 180.0,
            light->spotOuter * M_PI / 180.0);
  }
  fprintf(f, "\n");
}

static double colourLength(const uint8_t c[3])
{
  return sqrt((double)(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
}

// Ka, Kd and Ks are each colour's share of the three lengths, so they add up to 1. Black ambient,
// diffuse (30, 40, 0) and specular (0, 0, 150) have lengths 0, 50 and 150, giving 0, 0.25 and
// 0.75. An all-black material gets three zeros instead of a division by zero.
void ribWriteSurface(FILE *f, const rawMaterialDef *mat, const char *texturePath)
{
  double a = colourLength(mat->ambient), d = colourLength(mat->diffuse), s = colourLength(mat->specular);
  double t = a + d + s;
  fprintf(f, texturePath ? "Surface \"paintedplastic\" " : "Surface \"plastic\" ");
  fprintf(f, "\"Ka\" [%g] \"Kd\" [%g] \"Ks\" [%g]", t > 0 ? a / t : 0.0, t > 0 ? d / t : 0.0, t > 0 ? s / t : 0.0);
  // Roughness is the reciprocal of shininess, 50 giving 0.02; a shininess of 0 takes the fixed
  // dull value.
  fprintf(f, "\"roughness\" [%g] \"specularcolor\" [%g %g %g] ",
          mat->shininess ? 1.0 / mat->shininess : RIB_ROUGHNESS_DULL, mat->specular[0] / 255.0,
          mat->specular[1] / 255.0, mat->specular[2] / 255.0);
  if (texturePath)
    fprintf(f, "\"texturename\" %s", exportQuoted(texturePath).c_str());
  fprintf(f, "\n");
  fprintf(f, "Color [ %g %g %g ]\n", mat->diffuse[0] / 255.0, mat->diffuse[1] / 255.0, mat->diffuse[2] / 255.0);
}

// ---- polygons ---------------------------------------------------------------------------

static void blockBegin(FILE *f, const char *name)
{
  // The attribute block confines the surface, colour and transform to this object, so the next one
  // does not inherit them. Each call needs its blockEnd.
  fprintf(f, "AttributeBegin\n");
  fprintf(f, "Attribute \"identifier\" \"name\" [ %s ]\n", exportQuoted(name).c_str());
  fprintf(f, "TransformBegin\n");
}

static void blockEnd(FILE *f) { fprintf(f, "TransformEnd\nAttributeEnd\n\n\n"); }

// The faces of one mesh that share material and texture.
struct ribTextureComboDef {
  const rawMaterialDef *material;
  int texture;        // index into the mesh's textures, -1 none
  int number;         // 0, 1, 2, ... in order of first appearance
  std::string path;   // the image
  // Set before the attempt, so a failing image is tried and reported once and not for each face
  // that uses it.
  int written;        // 1 once the image was written (or tried)
};

// An index of -1 or beyond the mesh's textures gives NULL, which the caller treats as untextured.
static midmapDef *slotOf(const obj3dDef *m, int index)
{
  return index >= 0 && index < m->nbTextures && m->textures ? m->textures[index] : NULL;
}

// 1 when every index of the face lies in the mesh.
static int faceInMesh(const obj3dDef *m, const face3dDef *face)
{
  // Guards writePolygon, which indexes the vertex and normal arrays unchecked. A face without
  // normals is judged by its vertices alone.
  for (int c = 0; c < face->nbPoints; c++) {
    int v = face->vertexIndexes[c];
    int n = face->normalIndexes ? face->normalIndexes[c] : 0;
    if (v < 0 || v >= m->nbVertices || (face->normalIndexes && (n < 0 || n >= m->nbNormals)))
      return 0;
  }
  return 1;
}

// The face must have passed faceInMesh, and with tex it must have texture positions.
static void writePolygon(FILE *f, const obj3dDef *m, const face3dDef *face, const midmapDef *tex)
{
  fprintf(f, "  Polygon \"P\" [");
  for (int c = 0; c < face->nbPoints; c++) {
    const vertex3dDef &v = m->vertices[face->vertexIndexes[c]];
    fprintf(f, " %g %g %g ", v.x, v.y, v.z);
  }
  fprintf(f, "] ");
  if (face->normalIndexes) {
    fprintf(f, "\"N\" [");
    for (int c = 0; c < face->nbPoints; c++) {
      const vertex3dDef &n = m->normals[face->normalIndexes[c]];
      fprintf(f, " %g %g %g ", n.x, n.y, n.z);
    }
    fprintf(f, "]");
  }
  if (tex) {
    // The positions are in texels and offset by one whole texture: at a width of 256, position 256
    // becomes 0, 384 becomes 0.5 and 512 becomes 1. A size of 0 counts as 1 to keep the division
    // valid.
    double W = tex->width > 0 ? tex->width : 1, H = tex->height > 0 ? tex->height : 1;
    fprintf(f, " \"st\" [");
    for (int c = 0; c < face->nbPoints; c++)
      fprintf(f, " %g %g ", face3dTexturePos(face)[c][0] / W - 1, face3dTexturePos(face)[c][1] / H - 1);
    fprintf(f, "]");
  }
  fprintf(f, "\n");
}

// Works in two passes: the first gives each pair of material and texture an image name, the second
// writes the faces and saves each image when a face first needs it.
void ribWriteMesh(FILE *f, modObjDef *obj, const char *name, const char *dir)
{
  // This mesh is released with obj3dFree at the end, so an early return added after the check
  // would have to free it too.
  obj3dDef *m = exportMeshOf(obj, obj->def.intParams[0]);
  if (!m) {
    exportFailure(std::string("Not enough memory to write ") + name);
    return;
  }
  std::vector<ribTextureComboDef> combos;
  std::string stem = std::string(dir ? dir : "") + exportStem(name);
  if (m->nbTextures > 0)
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *face = &m->faces[i];
      // Untextured faces of a textured mesh take a number as well, though no image is written for
      // them. If the first face has no texture, the first image may therefore end in 001.
      int found = 0;
      for (const ribTextureComboDef &c : combos)
        found |= c.material == face3dMaterial(face) && c.texture == face3dTextureIndex(face);
      if (!found) {
        char number[16];
        snprintf(number, sizeof number, "%03d", (int)combos.size());
        combos.push_back({face3dMaterial(face), face3dTextureIndex(face), (int)combos.size(), stem + number + ".tif", 0});
      }
    }
  blockBegin(f, name);
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *face = &m->faces[i];
    if (!faceInMesh(m, face))
      continue;
    // A face lacking texture positions or a usable texture gets NULL here, matches no entry below
    // and is written plain.
    midmapDef *tex = face3dTexturePos(face) ? slotOf(m, face3dTextureIndex(face)) : NULL;
    ribTextureComboDef *combo = NULL;
    for (ribTextureComboDef &c : combos)
      if (tex && c.material == face3dMaterial(face) && c.texture == face3dTextureIndex(face))
        combo = &c;
    if (!combo) {
      ribWriteSurface(f, face3dMaterial(face), NULL);
      writePolygon(f, m, face, NULL);
      continue;
    }
    if (!combo->written) {
      combo->written = 1;
      rasterDef *image = midmapToRaster(tex);
      // A failed image is only reported; the polygons still name its path and the export goes on.
      if (!image || !rasterSave(image, combo->path.c_str()))
        exportFailure("Cannot write the texture image " + combo->path);
      rasterFree(image);
    }
    // The surface is repeated for every face, since neighbouring faces may differ in material or
    // texture.
    ribWriteSurface(f, face3dMaterial(face), combo->path.c_str());
    writePolygon(f, m, face, tex);
  }
  blockEnd(f);
  obj3dFree(m);
}

// ---- quadrics ---------------------------------------------------------------------------

// Polygons for an object of several materials; else the head of the quadric
// block (surface and placement).  1 when the polygons were written.
static int quadricHead(FILE *f, modObjDef *obj, const char *name, const mat3dDef *m, const char *dir)
{
  // On 1 the mesh writer has already closed its block, so the caller must return at once. On 0 the
  // block is left open for the caller's quadric and blockEnd.
  if (!exportOneMaterial(obj, 0)) {
    ribWriteMesh(f, obj, name, dir);
    return 1;
  }
  blockBegin(f, name);
  ribWriteSurface(f, face3dMaterial(&obj->mesh.faces[0]), NULL);
  // The object's matrix has its translation in elements 3, 7 and 11. RIB wants it in the last row,
  // so the matrix is written transposed.
  const float *e = m->m;
  fprintf(f, "Transform [ %g %g %g 0\n", e[0], e[4], e[8]);
  fprintf(f, "            %g %g %g 0\n", e[1], e[5], e[9]);
  fprintf(f, "            %g %g %g 0\n", e[2], e[6], e[10]);
  fprintf(f, "            %g %g %g 1 ]\n", e[3], e[7], e[11]);
  return 0;
}

void ribWriteSphere(FILE *f, modObjDef *obj, const char *name, float radius, const mat3dDef *m, const char *dir)
{
  if (quadricHead(f, obj, name, m, dir))
    return;
  fprintf(f, "Sphere %g %g %g 360\n", radius, -radius, radius);
  blockEnd(f);
}

void ribWriteCylinder(FILE *f, modObjDef *obj, const char *name, float radius, float height, int firstCap,
                      int secondCap, const mat3dDef *m, const char *dir)
{
  if (quadricHead(f, obj, name, m, dir))
    return;
  // The axis is z and the middle lies at the origin: height 10 runs from -5 to 5.
  fprintf(f, "Cylinder %g %g %g 360\n", radius, -height / 2, height / 2);
  // The negative sweep reverses the disk's orientation, so the two caps face opposite ways, both
  // outwards.
  if (firstCap == 1)
    fprintf(f, "Disk %g %g -360\n", -height / 2, radius);
  if (secondCap == 1)
    fprintf(f, "Disk %g %g 360\n", height / 2, radius);
  blockEnd(f);
}

void ribWriteCone(FILE *f, modObjDef *obj, const char *name, float radius, float height, int cap,
                  const mat3dDef *m, const char *dir)
{
  if (quadricHead(f, obj, name, m, dir))
    return;
  // Unlike the cylinder, the cone is not centred: its base lies at z = 0, where the cap goes, and
  // its tip at z = height.
  fprintf(f, "Cone %g %g 360\n", height, radius);
  if (cap == 1)
    fprintf(f, "Disk 0 %g -360\n", radius);
  blockEnd(f);
}

void ribWriteTorus(FILE *f, modObjDef *obj, const char *name, float ringRadius, float sectionRadius,
                   const mat3dDef *m, const char *dir)
{
  if (quadricHead(f, obj, name, m, dir))
    return;
  // The section angle runs from 0 to 360 and the sweep is 360, which makes a complete ring.
  fprintf(f, "Torus %g %g 0 360 360\n", ringRadius, sectionRadius);
  blockEnd(f);
}

// ---- the file ---------------------------------------------------------------------------

static void writeObject(FILE *f, modObjDef *obj, const char *dir)
{
  std::string name = ribName(obj->def.name);
  const char *n = name.c_str();
  const float *fp = obj->def.floatParams;
  const int *ip = obj->def.intParams;
  const mat3dDef *m = &obj->def.matrix;
  // The parameter slots differ by type: the cylinder's caps are ip[2] and ip[3], the cone's is
  // ip[1]. Types without a case go out as polygons.
  switch (obj->def.type) {
    case CSG3D_CYLINDER: ribWriteCylinder(f, obj, n, fp[0], fp[1], ip[2], ip[3], m, dir); return;
    case CSG3D_SPHERE: ribWriteSphere(f, obj, n, fp[0], m, dir); return;
    case CSG3D_CONE: ribWriteCone(f, obj, n, fp[0], fp[1], ip[1], m, dir); return;
    case CSG3D_TORUS: ribWriteTorus(f, obj, n, fp[0], fp[1], m, dir); return;
    default: ribWriteMesh(f, obj, n, dir);
  }
}

int ribExport(const char *path, cameraDef *camera, listDef *lights, listDef *objects)
{
  char *tmp;
  std::string dir;
  // After this succeeds every way out has to pass through exportEnd, which takes the open file and
  // the temporary name.
  FILE *f = exportBegin(path, &tmp, &dir);
  if (!f)
    return 0;
  fprintf(f, "## Created by Zevora\n\n");
  // A RIB reader must know a parameter's type before it is used, so these precede the LightSource
  // lines.
  fprintf(f, "Declare \"conefull\" \"float\"\n");
  fprintf(f, "Declare \"coneoff\" \"float\"\n");
  fprintf(f, "Declare \"fadebegin\" \"float\"\n");
  fprintf(f, "Declare \"fadeend\" \"float\"\n\n\n");
  std::string image = std::string(fileNameNoExt(path)) + ".tiff";
  fprintf(f, "Display %s \"file\" %s\n", exportQuoted(image.c_str()).c_str(),
          ribSettings.alpha ? "\"rgba\"" : "\"rgb\"");
  fprintf(f, "ShadingRate 4.000000\n");
  fprintf(f, "FrameBegin 0\n");
  fprintf(f, "Format %d %d 1.000000\n", ribSettings.width, ribSettings.height);
  // The camera transform must stand before WorldBegin, which takes the current transform as
  // world-to-camera and resets it for the objects.
  if (camera)
    ribWriteCamera(f, camera);
  fprintf(f, "WorldBegin\n");
  fprintf(f, "Attribute \"light\" \"shadows\" \"on\"\n\n");
  // The numbers are the lights' handles, from 0 in list order, so each light has its own.
  int number = 0;
  for (listDef *n = lights; n; n = n->next)
    ribWriteLight(f, (const sceneLightDef *)n->item, number++);
  fprintf(f, "\n\n\n\n");
  for (listDef *n = objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    if (obj->visible == 1)
      writeObject(f, obj, dir.c_str());
  }
  fprintf(f, "WorldEnd\n");
  fprintf(f, "FrameEnd\n\n");
  return exportEnd(f, tmp, path);
}
