/*
 * Builds one fixed scene in the global modDoc, renders it with the ray tracer and supplies the
 * tools to compare pictures of it. expsceneBuild empties the document and fills it, so it comes
 * first; expsceneObject and expsceneTrace then read whatever modDoc holds at that moment.
 * Pictures, traced or read from PPM bytes, can be reduced to on/off masks, and
 * expsceneMaskMismatch counts where two masks disagree by more than an edge shift of one pixel.
 * Rasters are handed to the caller, while the camera and objects stay in the document's lists.
 */
#include "expscene.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "modprim.h"
#include "raster.h"
#include "raytrace.h"
#include "rtrace.h"
#include "scenelight.h"
#include "tables.h"
#include "texture.h"
#include "zvmem.h"

static rawMaterialDef *expsceneMaterial(const char *name, std::vector<int> ambient, std::vector<int> diffuse,
                                std::vector<int> specular, int shininess)
{
  // Starting from a copy of defaultMat gives every field not set below its default value; the copy
  // has its own name, which must be freed before it is replaced.
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  memFree(m->name);
  m->name = memStrdup(name);
  // The id depends on the list length before the append: with the two default materials already
  // listed, the four made by expsceneBuild get 4, 5, 6 and 7.
  m->id = listCount(modDoc.materials) + 2;
  int i = 0;
  for (int v : ambient)
    m->ambient[i++] = (uint8_t)v;
  i = 0;
  for (int v : diffuse)
    m->diffuse[i++] = (uint8_t)v;
  i = 0;
  for (int v : specular)
    m->specular[i++] = (uint8_t)v;
  m->shininess = (uint8_t)shininess;
  m->smoothGroup = 1;
  listAppend(&modDoc.materials, m);
  return m;
}

// Names the object, gives all its faces mat and moves it (mesh and
// placement) to (0, y, z).
static modObjDef *place(modObjDef *obj, const char *name, rawMaterialDef *mat, float y, float z)
{
  memFree(obj->def.name);
  obj->def.name = memStrdup(name);
  for (int i = 0; i < obj->mesh.nbFaces; i++)
    face3dSetMaterial(&obj->mesh.faces[i], mat);
  // m[7] and m[11] are the y and z translation. The mesh vertices already include the placement,
  // so the same shift goes into both the vertices and def.matrix; changing one alone would make
  // them disagree. The bounds are updated last, from the moved mesh.
  mat3dDef t;
  mat3dIdentity(&t);
  t.m[7] = y;
  t.m[11] = z;
  obj3dTransform(&obj->mesh, &t);
  obj->def.matrix.m[7] += y;
  obj->def.matrix.m[11] += z;
  modObjUpdateBounds(obj);
  return obj;
}

// A torus about z of n x m quads, wound outwards.
static obj3dDef *torusMesh(float R, float r, int n, int m)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      // Angle a goes round the z axis and b round the tube; vertex (i, j) is stored at i * m + j.
      double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
      xyz.push_back((float)((R + r * cos(b)) * cos(a)));
      xyz.push_back((float)((R + r * cos(b)) * sin(a)));
      xyz.push_back((float)(r * sin(b)));
      // The modulo joins the last ring to the first: with n = 48, i = 47 gives i1 = 0, so no seam
      // vertices are duplicated.
      int i1 = (i + 1) % n, j1 = (j + 1) % m;
      faces.push_back({i * m + j, i1 * m + j, i1 * m + j1, i * m + j1});
    }
  return meshkitBuild(xyz, faces);
}

// A mesh turned to face +x (from facing +z) then made an object.
static modObjDef *meshObject(obj3dDef *m, const char *name)
{
  vec3dDef axis = {0, 1, 0};
  mat3dDef turn;
  mat3dFromAxisAngle(&axis, 90, &turn);
  obj3dTransform(m, &turn);
  return modObjNew(&modDoc, CSG3D_MESH, name, m);
}

// Lays the objects out in rows near y = 10, 0 and -10, spread along z, for a camera on the +x
// axis. With ambientOnly set, diffuse colours are white and no light is added. The returned camera
// is the very one listed in modDoc.cameras.
cameraDef *expsceneBuild(int ambientOnly)
{
  trigInit();
  modDocReset();
  rawMaterialResetDefaults();
  listAdd(&modDoc.materials, &defaultMat);
  listAdd(&modDoc.materials, &defaultSmoothMat);
  // Ambient only: white diffuse colours, so POV-Ray's pigment times
  // ambient is the ambient colour.
  auto diffuse = [&](int r, int g, int b) {
    return ambientOnly ? std::vector<int>{255, 255, 255} : std::vector<int>{r, g, b};
  };
  rawMaterialDef *matA = expsceneMaterial("Mat 1.a", {128, 255, 0}, diffuse(200, 100, 50), {255, 255, 255}, 30);
  rawMaterialDef *matBox = expsceneMaterial("box", {40, 40, 160}, diffuse(50, 150, 255), {0, 0, 0}, 0);
  rawMaterialDef *matOdd = expsceneMaterial("2-tone (\xfc)", {200, 60, 60}, diffuse(255, 80, 80), {90, 90, 90}, 8);
  rawMaterialDef *matGrey = expsceneMaterial("grey", {90, 90, 90}, diffuse(160, 160, 160), {40, 40, 40}, 12);

  vec3dDef boxSize = {4, 3, 2};
  // Open tube ends face away from the camera: the tracer's faces are
  // one-sided, so it never shows a tube's inside.
  place(modObjBox(&modDoc, &boxSize, 1, 1, 1, NULL), "Box one.two", matA, 10, -15);
  place(modObjCylinder(&modDoc, 1.5f, 4, 1, 24, 1, 1, NULL), "Cyl both", matGrey, 10, -7);
  place(modObjCylinder(&modDoc, 1.5f, 4, 1, 24, 1, 0, NULL), "Cyl first", matOdd, 10, 7);
  place(modObjCylinder(&modDoc, 1.5f, 4, 1, 24, 0, 0, NULL), "Cyl none", matGrey, 10, 0);
  place(modObjSphere(&modDoc, 2, 24, 12, NULL), "Sphere", matBox, 0, -15);
  modObjDef *two = place(modObjSphere(&modDoc, 2, 12, 6, NULL), "Sphere two", matA, 0, -5);
  // Every other face turns grey and the rest keep matA, giving one mesh with two materials.
  for (int i = 0; i < two->mesh.nbFaces; i += 2)
    face3dSetMaterial(&two->mesh.faces[i], matGrey);
  place(modObjCone(&modDoc, 2, 4, 6, 1, NULL), "Cone", matOdd, 1.3f, 3);
  // The torus turned to face the camera, its placement turned with it.
  // Its mesh is made here: the generator's checks make a fine torus slow.
  modObjDef *torus = modObjNew(&modDoc, CSG3D_TORUS, "Torus", torusMesh(2.5f, 0.7f, 48, 16));
  // The mesh was not made from these parameters, so they must be kept equal to the radii passed to
  // torusMesh.
  torus->def.floatParams[0] = 2.5f;
  torus->def.floatParams[1] = 0.7f;
  vec3dDef yAxis = {0, 1, 0};
  // The turn must precede place(): rotating afterwards would swing the z offset of 15 onto the x
  // axis.
  mat3dFromAxisAngle(&yAxis, 90, &torus->def.matrix);
  obj3dTransform(&torus->mesh, &torus->def.matrix);
  place(torus, "Torus", matA, 0, 15);

  // A 4 x 4 texture on a 2 x 2 grid: four faces of one material and texture.
  rasterDef *image = rasterNew(4, 4, 0);
  // Each of the 16 pixels gets a different colour; the mask drops the overflow, as for i = 15,
  // where 0x1020300 becomes 0x020300.
  for (int i = 0; i < 16; i++)
    image->pixels[i] = (uint32_t)(0x102030 * (i + 1)) & 0xFFFFFF;
  textureDef *tex = textureNew("pics/wood grain.tga", image);
  listAppend(&modDoc.textures, tex);
  obj3dDef *grid = meshkitGrid(2, 2);
  mat3dDef scale;
  mat3dIdentity(&scale);
  mat3dScale(&scale, 2, 2, 1);
  // Doubling takes the grid from 0..2 to 0..4, and the shift of -2 centres it on the origin.
  scale.m[3] = -2;
  scale.m[7] = -2;
  obj3dTransform(grid, &scale);
  grid->nbTextures = 1;
  grid->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  // The slot points at the texture's own mipmap, which is shared with modDoc.textures and not
  // copied.
  grid->textures[0] = tex->mipmap;
  for (int i = 0; i < grid->nbFaces; i++) {
    face3dDef *f = &grid->faces[i];
    face3dSetTexture(f, 0);
    for (int k = 0; k < f->nbPoints; k++) {
      const vertex3dDef &v = grid->vertices[f->vertexIndexes[k]];
      // Vertices at -2, 0 and 2 map to 0, 2 and 4, spanning the 4-pixel image once. This has to
      // happen before meshObject turns the grid, while x still runs across it.
      face3dTexturePos(f)[k][0] = (int)((v.x + 2) * 1);
      face3dTexturePos(f)[k][1] = (int)((v.y + 2) * 1);
    }
  }
  place(meshObject(grid, "Grid.tex"), "Grid.tex", matGrey, -10, -12);

  // A pentagon (three triangles) and a degenerate triangle (none).
  obj3dDef *penta = meshkitBuild({0, 2, 0, -1.9f, 0.6f, 0, -1.2f, -1.6f, 0, 1.2f, -1.6f, 0, 1.9f, 0.6f, 0, 5, 5, 0,
                                  6, 6, 0, 7, 7, 0},
                                 {{0, 1, 2, 3, 4}, {5, 6, 7}});
  place(meshObject(penta, "Penta-gon"), "Penta-gon", matOdd, -10, 0);
  // This box stays in modDoc.objects, but expsceneTrace skips it because visible is 0.
  place(modObjBox(&modDoc, &boxSize, 1, 1, 1, NULL), "Hidden", matA, 0, 0)->visible = 0;

  if (!ambientOnly) {
    sceneLightDef *spot = lightNew();
    spot->name = memStrdup("Spot");
    spot->pos.x = 30;
    spot->pos.y = 20;
    spot->pos.z = 10;
    spot->red = 255;
    spot->green = 200;
    spot->blue = 100;
    spot->spot = 1;
    spot->spotInner = 30;
    spot->spotOuter = 40;
    spot->fallBegin = -1;
    listAppend(&modDoc.lights, spot);
    updateLightAim(spot);
    sceneLightDef *point = lightNew();
    point->name = memStrdup("Point");
    point->pos.x = 30;
    point->pos.y = -20;
    point->pos.z = -10;
    point->intensity = 0.5f;
    point->fallBegin = 10;
    point->fallEnd = 100;
    listAppend(&modDoc.lights, point);
  }

  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Cam 1");
  cam->position.x = 40;
  cam->up.y = 1;
  cam->fov = 60;
  listAppend(&modDoc.cameras, cam);
  updateCameraFrame(cam);
  return cam;
}

// Returns the first object whose name matches exactly, or NULL; unnamed objects are passed over.
// The pointer refers to the document's own object.
modObjDef *expsceneObject(const char *name)
{
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    if (o->def.name && strcmp(o->def.name, name) == 0)
      return o;
  }
  return NULL;
}

// Traces the visible objects and all lights of modDoc into a new w x h raster, which the caller
// must free.
rasterDef *expsceneTrace(cameraDef *camera, int w, int h)
{
  viewCameraDef view = {camera->position, camera->direction, camera->up};
  raytraceDef *job = raytraceNew(&view);
  rasterFree(job->result);
  job->result = rasterNew(w, h, 0);
  int objects = listCount(modDoc.objects), lights = listCount(modDoc.lights);
  // Sized for every object, hidden ones included; nbMeshes counts the entries really filled. The
  // job receives mesh copies, so freeing it leaves the document's meshes alone.
  job->meshes = (obj3dDef **)memCalloc(objects, sizeof(obj3dDef *));
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    if (o->visible)
      job->meshes[job->nbMeshes++] = obj3dCopy(&o->mesh);
  }
  if (lights)
    job->lights = (lightDef *)memCalloc(lights, sizeof(lightDef));
  for (listDef *n = modDoc.lights; n; n = n->next)
    job->lights[job->nbLights++] = *(const lightDef *)(const sceneLightDef *)n->item;
  // Focal length for an image plane one unit across: a fov of 60 degrees gives 1 / (2 * tan 30) =
  // 0.866.
  job->focal = 1.0f / (2.0f * tanf(camera->fov / 2.0f * (float)M_PI / 180.0f));
  job->depth = 5;
  raytraceRender(job);
  rasterDef *out = job->result;
  // Detaching the raster keeps raytraceFree from releasing the picture about to be returned.
  job->result = NULL;
  raytraceFree(job);
  return out;
}

// A pixel is on when its low 24 bits are not zero, so an object drawn in pure black counts as
// background.
expsceneMaskDef expsceneMaskOf(const rasterDef *r)
{
  expsceneMaskDef m;
  m.width = r->width;
  m.height = r->height;
  m.on.resize((size_t)r->width * r->height);
  for (size_t i = 0; i < m.on.size(); i++)
    m.on[i] = (r->pixels[i] & 0xFFFFFF) != 0;
  return m;
}

// Each output row looks up its source row, so a factor above 1 shrinks the shape about the middle.
// With height 100 and factor 2, row 60 reads row 70, while row 10 would read row -30 and is
// cleared.
expsceneMaskDef expsceneMaskScaleY(const expsceneMaskDef &m, double factor)
{
  expsceneMaskDef out = m;
  double middle = m.height / 2.0;
  for (int y = 0; y < m.height; y++) {
    int from = (int)lround(middle + (y - middle) * factor);
    for (int x = 0; x < m.width; x++)
      out.on[(size_t)y * m.width + x] = from >= 0 && from < m.height ? m.at(x, from) : 0;
  }
  return out;
}

// Returns the number of unexplained pixels, or -1 when the sizes differ. Both masks must explain a
// differing pixel: 0011 against 0001 gives 0, but 0111 against 0001 gives 2, because the edge
// moved by two.
int expsceneMaskMismatch(const expsceneMaskDef &a, const expsceneMaskDef &b)
{
  if (a.width != b.width || a.height != b.height)
    return -1;
  // A pixel of one mask is explained when the other has its value within
  // one pixel.
  auto near = [](const expsceneMaskDef &m, int x, int y, uint8_t v) {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        int u = x + dx, w = y + dy;
        if (u >= 0 && w >= 0 && u < m.width && w < m.height && m.at(u, w) == v)
          return 1;
      }
    return 0;
  };
  int bad = 0;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++)
      if (a.at(x, y) != b.at(x, y) && !(near(b, x, y, a.at(x, y)) && near(a, x, y, b.at(x, y))))
        bad++;
  return bad;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int expsceneCount(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

rasterDef *expsceneReadPpm(const std::string &bytes)
{
  // "P6" w h maxval, each after blanks (comments are not written by netpbm).
  size_t at = 0;
  auto word = [&]() {
    while (at < bytes.size() && strchr(" \t\r\n", bytes[at]))
      at++;
    size_t start = at;
    while (at < bytes.size() && !strchr(" \t\r\n", bytes[at]))
      at++;
    return bytes.substr(start, at - start);
  };
  if (word() != "P6")
    return NULL;
  // The three declarators are evaluated left to right, which is what reads width, height and
  // maxval in file order.
  int w = atoi(word().c_str()), h = atoi(word().c_str()), maxval = atoi(word().c_str());
  // Exactly one blank separates the header from the pixels; skipping more could swallow a first
  // colour byte that happens to equal a blank.
  at++;
  if (w <= 0 || h <= 0 || maxval != 255 || bytes.size() - at < (size_t)w * h * 3)
    return NULL;
  rasterDef *r = rasterNew(w, h, 0);
  for (int i = 0; i < w * h; i++) {
    const uint8_t *p = (const uint8_t *)bytes.data() + at + 3 * i;
    // Packs red, green and blue as 0xRRGGBB: bytes 16, 32, 48 become 0x102030.
    r->pixels[i] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  }
  return r;
}
