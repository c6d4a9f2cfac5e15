// POV-Ray export.
#include "povexport.h"

#include <math.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "csg3d.h"
#include "exportkit.h"
#include "imgfile.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "obj3d.h"
#include "paths.h"
#include "raster.h"
#include "rscale.h"
#include "scenelight.h"
#include "scenemat.h"
#include "texture.h"
#include "zvmem.h"

// ---- identifiers ------------------------------------------------------------------------

// POV-Ray's reserved words, sorted (strcmp order) for the binary search.
static const char *const reservedWords[] = {
    "aa_level", "aa_threshold", "abs", "absorption", "accuracy", "acos", "acosh", "adaptive", "adc_bailout",
    "agate", "agate_turb", "all", "all_intersections", "alpha", "altitude", "always_sample", "ambient",
    "ambient_light", "angle", "aoi", "aperture", "append", "arc_angle", "area_illumination", "area_light",
    "array", "as", "asc", "ascii", "asin", "asinh", "assumed_gamma", "atan", "atan2", "atanh", "autostop",
    "average", "b_spline", "background", "bezier_spline", "bicubic_patch", "bitwise_and", "bitwise_or",
    "bitwise_xor", "black_hole", "blob", "blue", "blur_samples", "bounded_by", "box", "boxed", "bozo", "break",
    "brick", "brick_size", "brightness", "brilliance", "bump_map", "bump_size", "bumps", "camera", "carray",
    "case", "caustics", "ceil", "cells", "charset", "checker", "chr", "circular", "clipped_by", "clock",
    "clock_delta", "clock_on", "collect", "color", "color_map", "colour", "colour_map", "component",
    "composite", "concat", "cone", "confidence", "conic_sweep", "conserve_energy", "contained_by", "control0",
    "control1", "coords", "cos", "cosh", "count", "crackle", "crand", "cube", "cubic", "cubic_spline",
    "cubic_wave", "cutaway_textures", "cylinder", "cylindrical", "datetime", "debug", "declare", "default",
    "defined", "degrees", "density", "density_file", "density_map", "dents", "deprecated", "df3",
    "difference", "diffuse", "dimension_size", "dimensions", "direction", "disc", "dispersion",
    "dispersion_samples", "dist_exp", "distance", "div", "double_illuminate", "eccentricity", "else",
    "elseif", "emission", "end", "error", "error_bound", "evaluate", "exp", "expand_thresholds", "exponent",
    "exterior", "extinction", "face_indices", "facets", "fade_color", "fade_colour", "fade_distance",
    "fade_power", "falloff", "falloff_angle", "false", "fclose", "file_exists", "filter", "final_clock",
    "final_frame", "finish", "fisheye", "flatness", "flip", "floor", "focal_point", "fog", "fog_alt",
    "fog_offset", "fog_type", "fopen", "for", "form", "frame_number", "frequency", "fresnel", "function",
    "gather", "gif", "global_lights", "global_settings", "gradient", "granite", "gray", "gray_threshold",
    "green", "grey", "gts", "hexagon", "hf_gray_16", "hierarchy", "hollow", "hypercomplex", "if", "ifdef",
    "iff", "ifndef", "image_height", "image_map", "image_pattern", "image_width", "import", "inbound",
    "include", "initial_clock", "initial_frame", "inside", "inside_point", "inside_vector", "int", "interior",
    "interior_texture", "internal", "interpolate", "intersection", "intervals", "inverse", "ior", "irid",
    "irid_wavelength", "isosurface", "jitter", "jpeg", "julia", "julia_fractal", "lambda", "lathe",
    "leopard", "light_group", "light_source", "linear_spline", "linear_sweep", "ln", "load_file", "local",
    "location", "log", "look_at", "looks_like", "low_error_factor", "macro", "magnet", "major_radius",
    "mandel", "map_type", "marble", "material", "material_map", "matrix", "max", "max_extent", "max_gradient",
    "max_intersections", "max_iteration", "max_sample", "max_trace_level", "maximum_reuse", "media",
    "media_attenuation", "media_interaction", "merge", "mesh", "mesh2", "mesh_camera", "metallic", "method",
    "metric", "min", "min_extent", "minimum_reuse", "mm_per_unit", "mod", "mortar", "natural_spline",
    "nearest_count", "no", "no_bump_scale", "no_image", "no_radiosity", "no_reflection", "no_shadow",
    "noise_generator", "normal", "normal_indices", "normal_map", "normal_vectors", "now", "number_of_waves",
    "object", "octaves", "off", "offset", "omega", "omnimax", "on", "once", "onion", "open", "orient",
    "orientation", "orthographic", "outbound", "ovus", "panoramic", "parallel", "parametric", "pass_through",
    "pattern", "pavement", "perspective", "pgm", "phase", "phong", "phong_size", "photons", "pi", "pigment",
    "pigment_map", "pigment_pattern", "planar", "plane", "png", "point_at", "poly", "poly_wave", "polygon",
    "polynomial", "pot", "pow", "ppm", "precision", "precompute", "pretrace_end", "pretrace_start", "prism",
    "prod", "projected_through", "pwr", "quadratic_spline", "quadric", "quartic", "quaternion", "quick_color",
    "quick_colour", "quilted", "radial", "radians", "radiosity", "radius", "rainbow", "ramp_wave", "rand",
    "range", "ratio", "read", "reciprocal", "recursion_limit", "red", "reflection", "reflection_exponent",
    "refraction", "render", "repeat", "rgb", "rgbf", "rgbft", "rgbt", "right", "ripples", "rotate",
    "roughness", "samples", "save_file", "scale", "scallop_wave", "scattering", "seed", "select", "shadowless",
    "sin", "sine_wave", "sinh", "size", "sky", "sky_sphere", "slice", "slope", "slope_map", "smooth",
    "smooth_triangle", "solid", "sor", "spacing", "specular", "sphere", "sphere_sweep", "spherical", "spiral1",
    "spiral2", "spline", "split_union", "spotlight", "spotted", "sqr", "sqrt", "statistics", "str", "strcmp",
    "strength", "strlen", "strlwr", "strupr", "sturm", "substr", "subsurface", "sum", "superellipsoid",
    "switch", "sys", "t", "tan", "tanh", "target", "text", "texture", "texture_list", "texture_map", "tga",
    "thickness", "threshold", "tiff", "tightness", "tile2", "tiles", "tiling", "tolerance", "toroidal",
    "torus", "trace", "transform", "translate", "translucency", "transmit", "triangle", "triangle_wave",
    "true", "ttf", "turb_depth", "turbulence", "type", "u", "u_steps", "ultra_wide_angle", "undef", "union",
    "up", "use_alpha", "use_color", "use_colour", "use_index", "user_defined", "utf8", "uv_indices",
    "uv_mapping", "uv_vectors", "v", "v_steps", "val", "variance", "vaxis_rotate", "vcross", "vdot", "version",
    "vertex_vectors", "vlength", "vnormalize", "vrotate", "vstr", "vturbulence", "warning", "warp",
    "water_level", "waves", "while", "width", "wood", "wrinkles", "write", "x", "y", "yes", "z",
};

// Binary search over an inclusive range lo..hi, so the table must stay in strcmp order or words
// will be missed. An underscore sorts before the small letters: "b_spline" stands before
// "background". The comparison is case-sensitive, so "Box" is not reserved while "box" is.
int povReservedWord(const char *word)
{
  int lo = 0, hi = (int)(sizeof reservedWords / sizeof *reservedWords) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2, c = strcmp(word, reservedWords[mid]);
    if (c == 0)
      return 1;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return 0;
}

// Plain ASCII ranges, independent of the locale; the bytes of a UTF-8 letter outside ASCII all
// fail.
static int identByte(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// An identifier passes when it is 1 to POV_NAME_MAX identifier bytes, does not start with a digit
// and is no reserved word. The empty test comes first because s[0] is read right after it.
static int validIdent(const std::string &s)
{
  if (s.empty() || s.size() > POV_NAME_MAX || (s[0] >= '0' && s[0] <= '9'))
    return 0;
  for (char c : s)
    if (!identByte(c))
      return 0;
  return !povReservedWord(s.c_str());
}

static std::string nameBuffer;

// Turns any text into a POV-Ray identifier: "1 box.old" gives "zv_1_box_old", "box" gives
// "zv_box", and NULL or "" gives "zv_". Different texts can give the same name ("a b" and "a.b"),
// so callers that need distinct ones go through uniqueIn. The result points into a shared buffer
// that the next call overwrites; copy it before calling again.
const char *povName(const char *text)
{
  std::string s = text ? text : "";
  for (char &c : s)
    if (c == ' ' || c == '\t' || c == '.')
      c = '_';
  if (!validIdent(s)) {
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores.
    for (char &c : s)
      if (!identByte(c))
        c = '_';
    if (s.empty() || (s[0] >= '0' && s[0] <= '9') || povReservedWord(s.c_str()))
      s = "zv_" + s;
    // Cut after the prefix is added, so that the prefix counts towards the limit too.
    if (s.size() > POV_NAME_MAX)
      s.resize(POV_NAME_MAX);
  }
  nameBuffer = s;
  return nameBuffer.c_str();
}

// ---- per-export state -------------------------------------------------------------------

struct povStateDef {
  // Keyed by address, not by name, so two materials of the same name get two identifiers. NULL is
  // a possible key.
  std::map<const rawMaterialDef *, std::string> matIdents;  // a material's identifier
  std::map<std::string, std::string> comboIdents;          // a textured combination's identifier
  std::set<std::string> usedIdents;                        // every identifier given out
  std::map<const midmapDef *, int> mapIds;                 // pyramid identity numbers, from 1
  // The stem of each image written (texture with its alpha pyramid, or a
  // bump pyramid alone), and the stems given out.
  std::map<std::pair<const midmapDef *, const midmapDef *>, std::string> stems;
  // Kept apart from usedIdents: an image file and a texture identifier may bear the same name
  // without a clash.
  std::set<std::string> usedStems;
};
// Shared by the block writers below: the identifier a declaration was written with is found again
// here when a triangle or primitive refers to it.
static povStateDef pov;

// The maps are keyed by addresses, which the allocator can hand out again once a material or
// pyramid is freed. Entries left from an earlier export could then give a new object an old name,
// so povExport calls this first.
void povExportReset() { pov = povStateDef(); }

// wanted, or wanted with "_2", "_3", ... when another took it.
static std::string uniqueIn(std::set<std::string> &used, const std::string &wanted)
{
  // With "Red" and "Red_2" both taken, a third "Red" becomes "Red_3". The result is recorded at
  // once, so the next caller cannot get it too.
  std::string id = wanted;
  for (int n = 2; used.count(id); n++)
    id = wanted + "_" + std::to_string(n);
  used.insert(id);
  return id;
}

// The first call for a material fixes its identifier and later calls return the same one. The
// reference points into a std::map node, which does not move when other entries are added, so it
// holds until the state is reset.
static const std::string &matIdent(const rawMaterialDef *mat)
{
  auto it = pov.matIdents.find(mat);
  if (it != pov.matIdents.end())
    return it->second;
  std::string id = uniqueIn(pov.usedIdents, povName(mat ? mat->name : NULL));
  return pov.matIdents[mat] = id;
}

// Numbers a pyramid on first sight; 0 is kept for "no map", so a missing alpha cannot be confused
// with a real one.
static int mapId(const midmapDef *p)
{
  if (!p)
    return 0;
  auto it = pov.mapIds.find(p);
  if (it != pov.mapIds.end())
    return it->second;
  // The size is read before the new entry is added, so the first pyramid gets 1.
  int id = (int)pov.mapIds.size() + 1;
  pov.mapIds[p] = id;
  return id;
}

// "%s_%d_%d_%d_%d": the material's identifier and the identity numbers of
// texture, alpha, gloss and bump.
static const std::string &comboIdent(const rawMaterialDef *mat, const midmapDef *texture, const midmapDef *alpha,
                                     const midmapDef *gloss, const midmapDef *bump)
{
  // Numbered in this order (arguments would be evaluated in any order).
  int t = mapId(texture), a = mapId(alpha), g = mapId(gloss), b = mapId(bump);
  // For a material "Brick" whose texture is the first pyramid seen and whose bump is the second,
  // without alpha or gloss, this is "_1_0_0_2" and the identifier "Brick_1_0_0_2".
  char nums[64];
  snprintf(nums, sizeof nums, "_%d_%d_%d_%d", t, a, g, b);
  // The lookup key uses the material's address, since the final identifier is not known until
  // uniqueIn has run: another material may already be named "Brick_1_0_0_2".
  char key[64];
  snprintf(key, sizeof key, "%p", (const void *)mat);
  std::string k = std::string(key) + nums;
  auto it = pov.comboIdents.find(k);
  if (it != pov.comboIdents.end())
    return it->second;
  std::string id = uniqueIn(pov.usedIdents, matIdent(mat) + nums);
  return pov.comboIdents[k] = id;
}

// ---- texture images ---------------------------------------------------------------------

static textureDef *sceneTextureOf(const midmapDef *p)
{
  // Compares pointers along the document's texture list. The test of p ends the loop at once for
  // NULL, which would otherwise match a texture that has no pyramid.
  for (listDef *n = modDoc.textures; n && p; n = n->next) {
    textureDef *tex = (textureDef *)n->item;
    if (tex && tex->mipmap == p)
      return tex;
  }
  return NULL;
}

// The full-size image of a pyramid: its scene texture's raster, else level 0.
// *owned is set when the caller must free the result.
static rasterDef *imageOf(const midmapDef *p, int *owned)
{
  // When the scene texture has a raster, that very raster is returned and still belongs to the
  // texture; otherwise a new one is made from the pyramid. The result can be NULL, so callers test
  // it.
  textureDef *tex = sceneTextureOf(p);
  *owned = !(tex && tex->raster);
  return *owned ? midmapToRaster(p) : tex->raster;
}

// The grey alpha for a w x h image: the alpha pyramid's level 0 when it has
// that size, else its image scaled.  The caller frees it.
static morasterDef *alphaFor(const midmapDef *alpha, int w, int h)
{
  // A pyramid that already has the size skips the detour through a colour raster and the
  // resampling.
  if (alpha->width == w && alpha->height == h)
    return midmapToGrey(alpha);
  int owned;
  rasterDef *src = imageOf(alpha, &owned);
  rasterDef *scaled = src ? rasterScale(src, w, h) : NULL;
  morasterDef *grey = scaled ? morasterFromRaster(scaled) : NULL;
  rasterFree(scaled);
  // Only a raster that imageOf made may be freed here; the other kind is still held by the scene
  // texture.
  if (owned)
    rasterFree(src);
  return grey;
}

// Writes the image of a pyramid (with alpha when given) into dir once per
// export; its stem.
static const std::string &writeImage(const std::string &dir, const midmapDef *p, const midmapDef *alpha)
{
  // The alpha is part of the key because it is stored in the image file itself: one texture used
  // with two alphas needs two files. A bump pyramid comes with a NULL alpha and shares the file of
  // the same pyramid used as a texture without alpha.
  auto key = std::make_pair(p, alpha);
  auto it = pov.stems.find(key);
  if (it != pov.stems.end())
    return it->second;
  textureDef *tex = sceneTextureOf(p);
  // A pyramid with no scene texture has no name to borrow, so its identity number makes one, such
  // as "texture3".
  std::string wanted =
      tex ? exportStem(fileBaseName(fileNameNoExt(tex->name ? tex->name : ""))) : "texture" + std::to_string(mapId(p));
  // Two textures whose names reduce to the same stem get "wood.tga" and "wood_2.tga", so the
  // second does not overwrite the first.
  std::string stem = uniqueIn(pov.usedStems, wanted);
  std::string path = dir + stem + ".tga";
  // ok stays 0 when there is no image or no grey alpha, so those cases are reported below just
  // like a failed write.
  int owned, ok = 0;
  rasterDef *image = imageOf(p, &owned);
  if (image && alpha) {
    morasterDef *grey = alphaFor(alpha, image->width, image->height);
    ok = grey && tgaWriteRgba(image, grey, path.c_str());
    morasterFree(grey);
  } else if (image) {
    ok = rasterSave(image, path.c_str());
  }
  if (owned)
    rasterFree(image);
  if (!ok)
    exportFailure("Cannot write the texture image " + path);
  // Remembered even after a failure, so the same image is neither tried nor reported again in this
  // export and the scene text still gets a file name.
  return pov.stems[key] = stem;
}

// ---- blocks -----------------------------------------------------------------------------

static void writeText(FILE *f, const char *text)
{
  // The text goes in as it stands, without a check of its syntax; NULL and empty text write
  // nothing, not even a blank line.
  if (text && *text)
    fprintf(f, "  %s\n", text);
}

void povWriteCamera(FILE *f, cameraDef *camera)
{
  // Must run before the fields are read below, so that the block holds the values this update
  // leaves.
  updateCameraFrame(camera);
  const point3dDef &p = camera->position, &u = camera->up, &a = camera->aim;
  fprintf(f, "camera {\n");
  fprintf(f, "  location <%g, %g, %g>\n", p.x, p.y, p.z);
  // POV-Ray handles the camera's items in order, and look_at turns the camera with the sky vector
  // in force at that point. sky therefore has to precede look_at.
  fprintf(f, "  sky <%g, %g, %g>\n", u.x, u.y, u.z);
  fprintf(f, "  angle %g\n", camera->fov);
  fprintf(f, "  look_at <%g, %g, %g>\n", a.x, a.y, a.z);
  writeText(f, camera->povText);
  fprintf(f, "}\n");
}

void povWriteLight(FILE *f, const sceneLightDef *light)
{
  const point3dDef &p = light->pos;
  fprintf(f, "light_source { <%g, %g, %g>,\n", p.x, p.y, p.z);
  // Colour bytes are brought to 0..1 and multiplied by the intensity without a clamp: red 255 at
  // intensity 2 writes 2, which POV-Ray accepts as a brighter light.
  fprintf(f, "  rgb <%g, %g, %g>\n", light->red * light->intensity / 255.0, light->green * light->intensity / 255.0,
          light->blue * light->intensity / 255.0);
  // The spotlight keyword has to come before radius, falloff and point_at, which belong to it.
  // Without it the block is a point light and the aim is not written.
  if (light->spot) {
    fprintf(f, "  spotlight\n");
    fprintf(f, "  radius %d\n", light->spotInner);
    fprintf(f, "  falloff %d\n", light->spotOuter);
    fprintf(f, "  point_at <%g, %g, %g>\n", light->aim.x, light->aim.y, light->aim.z);
  }
  writeText(f, light->povText);
  fprintf(f, "}\n");
}

// The common inside of image_map and bump_map. map_type 0 is the planar projection and interpolate
// 2 the bilinear filter; with no "once" the image repeats, which the shifted coordinates of
// writeTriangles rely on.
static void writeMapBlock(FILE *f, const std::string &path)
{
  fprintf(f, "      tga %s\n", exportQuoted(path.c_str()).c_str());
  fprintf(f, "      map_type 0\n");
  fprintf(f, "      interpolate 2\n");
}

// Works in two modes. Without a texture it declares the plain material under matIdent and ignores
// the other maps. With one it declares the combination under comboIdent and, as a side effect,
// writes the image files into dir. The gloss map enters only into the identifier. mat must not be
// NULL.
void povWriteMaterial(FILE *f, const rawMaterialDef *mat, const char *dir, midmapDef *texture, midmapDef *alpha,
                      midmapDef *gloss, midmapDef *bump)
{
  // dir is put directly before the file name, so it must end with its separator; NULL leaves bare
  // file names.
  std::string d = dir ? dir : "";
  std::string id = texture ? comboIdent(mat, texture, alpha, gloss, bump) : matIdent(mat);
  fprintf(f, "#declare %s = texture {\n", id.c_str());
  if (!texture) {
    // The fourth component is POV-Ray's transmit: transparency 0 is opaque, 255 gives 1, fully
    // clear.
    fprintf(f, "  pigment { rgbt < %g, %g, %g, %g > }\n", mat->diffuse[0] / 255.0, mat->diffuse[1] / 255.0,
            mat->diffuse[2] / 255.0, mat->transparency / 255.0);
  } else {
    std::string stem = writeImage(d, texture, alpha);
    fprintf(f, "  pigment {\n    image_map {\n");
    writeMapBlock(f, d + stem + ".tga");
    fprintf(f, "    }\n  }\n");
    if (bump) {
      std::string bumpStem = writeImage(d, bump, NULL);
      fprintf(f, "  normal {\n    bump_map {\n");
      writeMapBlock(f, d + bumpStem + ".tga");
      fprintf(f, "    }\n    bump_size 1\n  }\n");
    }
  }
  const uint8_t *s = mat->specular;
  fprintf(f, "  finish {\n");
  fprintf(f, "    ambient rgb <%g, %g, %g>\n", mat->ambient[0] / 255.0, mat->ambient[1] / 255.0,
          mat->ambient[2] / 255.0);
  fprintf(f, "    diffuse 1.0\n");
  // The specular colour becomes one strength, its length divided by that of white: 255, 255, 255
  // has length 441.673 and gives phong 1, while 255, 0, 0 gives about 0.58.
  fprintf(f, "    phong %g\n", sqrt((double)(s[0] * s[0] + s[1] * s[1] + s[2] * s[2])) / 441.673);
  fprintf(f, "    phong_size %d\n", mat->shininess);
  fprintf(f, "    reflection %g\n", mat->reflexivity / 255.0);
  fprintf(f, "  }\n");
  writeText(f, mat->ext ? mat->ext->povText : NULL);
  fprintf(f, "}\n");
}

// ---- meshes -----------------------------------------------------------------------------

// The face's texture pyramid, NULL when it has none the mesh holds.
static midmapDef *slotOf(const obj3dDef *m, int index)
{
  // The index -1 for "none" and an index past the mesh's textures both end as NULL, so callers
  // need no range test of their own.
  return index >= 0 && index < m->nbTextures && m->textures ? m->textures[index] : NULL;
}

// Both are needed: texture positions for uv_vectors and a pyramid for the image. Counting,
// choosing and writing in povWriteTexturedMesh rest on this one test.
static int faceTextured(const obj3dDef *m, const face3dDef *face)
{
  return face3dTexturePos(face) && slotOf(m, face3dTextureIndex(face)) != NULL;
}

// The face's fan of smooth triangles, degenerate ones left out; with uv the
// texture coordinates of its texture.
static void writeTriangles(FILE *f, const obj3dDef *m, int index, const std::string &textureId, int uv)
{
  const face3dDef *face = &m->faces[index];
  // All corners are checked before anything is printed, so a face with a bad vertex or normal
  // index is left out whole and no half-written triangle reaches the file.
  for (int c = 0; c < face->nbPoints; c++) {
    int v = face->vertexIndexes[c];
    int n = face->normalIndexes ? face->normalIndexes[c] : 0;
    if (v < 0 || v >= m->nbVertices || (face->normalIndexes && (n < 0 || n >= m->nbNormals)))
      return;
  }
  const midmapDef *tex = uv ? slotOf(m, face3dTextureIndex(face)) : NULL;
  // Doubles, so that the divisions below keep their fractions; an empty size falls back to 1 to
  // avoid dividing by zero.
  double W = tex && tex->width > 0 ? tex->width : 1, H = tex && tex->height > 0 ? tex->height : 1;
  // The fan starts at corner 0: a quad gives 0,1,2 and 0,2,3, and n corners give n - 2 triangles.
  // Fewer than three corners give none. The fan covers the face properly only when the face is
  // convex.
  for (int k = 1; k + 1 < face->nbPoints; k++) {
    const int corners[3] = {0, k, k + 1};
    const vertex3dDef *p[3];
    for (int c = 0; c < 3; c++)
      p[c] = &m->vertices[face->vertexIndexes[corners[c]]];
    vec3dDef a, b, cross;
    vec3dSub(&a, p[0], p[1]);
    vec3dSub(&b, p[0], p[2]);
    vec3dCross(&cross, &a, &b);
    // The length of the cross product is twice the triangle's area, so triangles of area up to
    // 0.00005 are dropped. The limit is absolute, so it also takes very small but sound triangles
    // of a tiny model.
    if (vec3dLength(&cross) <= 0.0001f)
      continue;
    fprintf(f, "  smooth_triangle { // face %d\n", index);
    for (int c = 0; c < 3; c++) {
      // Without normal indices the three corners share the face's normal, which makes the smooth
      // triangle look flat.
      const vec3dDef *n = face->normalIndexes ? &m->normals[face->normalIndexes[corners[c]]] : &face->norm;
      fprintf(f, "    <%g, %g, %g>, <%g, %g, %g>%s", p[c]->x, p[c]->y, p[c]->z, n->x, n->y, n->z,
              c < 2 ? ",\n" : "\n");
    }
    if (tex) {
      double uvs[6];
      for (int c = 0; c < 3; c++) {
        // Read without a NULL test: a caller that passes uv must have checked the face with
        // faceTextured.
        const int *t = face3dTexturePos(face)[corners[c]];
        // Texture positions are in pixels of level 0. On a 256 x 128 image the position 64, 32
        // gives u = 0.25 - 1 = -0.75 and v = (1 - 0.25) - 1 = -0.25. v is turned over because
        // POV-Ray counts it from the bottom; the shift by one whole tile does not show, as the map
        // repeats.
        uvs[2 * c] = t[0] / W - 1;
        uvs[2 * c + 1] = (1 - t[1] / H) - 1;
      }
      fprintf(f, "  uv_vectors <%g, %g>, <%g, %g>, <%g, %g>\n", uvs[0], uvs[1], uvs[2], uvs[3], uvs[4], uvs[5]);
    }
    fprintf(f, "    texture{ %s }\n", textureId.c_str());
    fprintf(f, "  }\n");
  }
}

void povWriteMesh(FILE *f, modObjDef *obj, const char *name, int sdsLevel)
{
  // The mesh returned belongs to this function and is freed at its end. When there is none, the
  // failure is recorded and nothing is written for the object, while povExport goes on with the
  // next one.
  obj3dDef *m = exportMeshOf(obj, sdsLevel);
  if (!m) {
    exportFailure(std::string("Not enough memory to write ") + name);
    return;
  }
  fprintf(f, "mesh {  // %s\n", name);
  // The texture is named per triangle, so faces of different materials can share one mesh block.
  for (int i = 0; i < m->nbFaces; i++)
    writeTriangles(f, m, i, matIdent(face3dMaterial(&m->faces[i])), 0);
  fprintf(f, "}\n\n");
  obj3dFree(m);
}

// The faces of one mesh that share material and maps.
struct povTextureComboDef {
  const rawMaterialDef *material;
  int texture, gloss, bump, alpha;  // indices into the mesh's textures, -1 none
  int number;                       // 0, 1, 2, ... in order of first appearance
};

// Collects the material and map combinations of the faces, declares those with a texture, then
// writes the faces as up to two meshes, textured and untextured. The declarations come first
// because POV-Ray must know an identifier before it is used.
void povWriteTexturedMesh(FILE *f, modObjDef *obj, const char *name, const char *dir, int sdsLevel)
{
  // A negative level means the object's own, kept in its first integer parameter.
  obj3dDef *m = exportMeshOf(obj, sdsLevel < 0 ? obj->def.intParams[0] : sdsLevel);
  if (!m) {
    exportFailure(std::string("Not enough memory to write ") + name);
    return;
  }
  // Newest combination first, as the blocks are written.
  std::vector<povTextureComboDef> combos;
  int textured = 0;
  // A mesh without textures leaves combos empty and textured at 0, so all its faces go to the
  // untextured part.
  if (m->nbTextures > 0) {
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *face = &m->faces[i];
      int found = 0;
      for (const povTextureComboDef &c : combos)
        found |= c.material == face3dMaterial(face) && c.texture == face3dTextureIndex(face) && c.gloss == face3dGlossIndex(face) &&
                 c.bump == face3dBumpIndex(face) && c.alpha == face3dAlphaIndex(face);
      if (!found)
        combos.insert(combos.begin(), {face3dMaterial(face), face3dTextureIndex(face), face3dGlossIndex(face), face3dBumpIndex(face),
                                       face3dAlphaIndex(face), (int)combos.size()});
      textured += faceTextured(m, face);
    }
  }
  // Combinations without a usable texture are skipped: their faces are drawn with the plain
  // material. This pass is also where new pyramids get their identity numbers, starting with the
  // newest combination.
  for (const povTextureComboDef &c : combos)
    if (slotOf(m, c.texture))
      povWriteMaterial(f, c.material, dir, slotOf(m, c.texture), slotOf(m, c.alpha), slotOf(m, c.gloss),
                       slotOf(m, c.bump));
  if (textured > 0) {
    fprintf(f, "mesh {  // %s textured part\n", name);
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *face = &m->faces[i];
      // comboIdent must get the same five values as in the declaring pass above; otherwise it
      // would make up a new identifier that no declaration in the file carries.
      if (faceTextured(m, face))
        writeTriangles(f, m, i,
                       comboIdent(face3dMaterial(face), slotOf(m, face3dTextureIndex(face)), slotOf(m, face3dAlphaIndex(face)),
                                  slotOf(m, face3dGlossIndex(face)), slotOf(m, face3dBumpIndex(face))),
                       1);
    }
    // Makes the image follow the uv_vectors of the triangles; without it POV-Ray would project the
    // image through space.
    fprintf(f, "  uv_mapping\n");
    writeText(f, obj->povText);
    fprintf(f, "}\n\n");
  }
  // With 10 faces of which 4 are textured both parts are written; with all 10 textured this one is
  // left out, as it would be empty.
  if (textured < m->nbFaces) {
    fprintf(f, "mesh {  // %s untextured part\n", name);
    // The exact opposite of the test for the textured part, so a face lands in one part and not in
    // both.
    for (int i = 0; i < m->nbFaces; i++)
      if (!(m->nbTextures > 0 && faceTextured(m, &m->faces[i])))
        writeTriangles(f, m, i, matIdent(face3dMaterial(&m->faces[i])), 0);
    // Repeated in both parts, since they are separate objects to POV-Ray and a modifier in the
    // text has to act on each.
    writeText(f, obj->povText);
    fprintf(f, "}\n\n");
  }
  obj3dFree(m);
}

// ---- primitives -------------------------------------------------------------------------

// The mesh form for an object of several materials or with a texture; 1
// when it was written so.
static int meshFallback(FILE *f, modObjDef *obj, const char *name, int textured, const char *dir, int sdsLevel)
{
  // A POV-Ray primitive gets a single texture here, so it is used only when exportOneMaterial
  // agrees; otherwise the object's mesh carries the materials face by face. On a return of 1 the
  // caller must write nothing more.
  if (exportOneMaterial(obj, 1))
    return 0;
  if (textured)
    povWriteTexturedMesh(f, obj, name, dir, sdsLevel);
  else
    povWriteMesh(f, obj, name, sdsLevel);
  return 1;
}

// The placement, texture, POV text and end of a primitive block.
static void primitiveTail(FILE *f, const modObjDef *obj, const mat3dDef *m)
{
  // The matrix is stored by rows with the translation in e[3], e[7], e[11], while POV-Ray wants
  // the transposed form with the translation last: a move by 5 along x has e[3] = 5 and prints "5,
  // 0, 0" as the fourth row. The elements from e[12] on have no place in POV-Ray's form.
  const float *e = m->m;
  fprintf(f, "  matrix < %g, %g, %g,\n", e[0], e[4], e[8]);
  fprintf(f, "           %g, %g, %g,\n", e[1], e[5], e[9]);
  fprintf(f, "           %g, %g, %g,\n", e[2], e[6], e[10]);
  fprintf(f, "           %g, %g, %g>\n", e[3], e[7], e[11]);
  // The first face speaks for the whole object, which holds because meshFallback has sent objects
  // of several materials elsewhere. The object's mesh must have at least one face.
  fprintf(f, "  texture{ %s }\n", matIdent(face3dMaterial(&obj->mesh.faces[0])).c_str());
  writeText(f, obj->povText);
  fprintf(f, "}\n");
}

void povWriteBox(FILE *f, modObjDef *obj, const char *name, float sx, float sy, float sz, const mat3dDef *m,
                 int textured, const char *dir, int sdsLevel)
{
  if (meshFallback(f, obj, name, textured, dir, sdsLevel))
    return;
  fprintf(f, "box {  // %s\n", name);
  // Centred on the origin: sizes 2, 4, 6 give the corners <1, 2, 3> and <-1, -2, -3>, and the
  // matrix then puts the box in place.
  fprintf(f, "  <%g, %g, %g>, <%g, %g, %g>\n", sx / 2, sy / 2, sz / 2, -sx / 2, -sy / 2, -sz / 2);
  primitiveTail(f, obj, m);
}

void povWriteCylinder(FILE *f, modObjDef *obj, const char *name, float radius, float height, int firstCap,
                      int secondCap, const mat3dDef *m, int textured, const char *dir, int sdsLevel)
{
  if (meshFallback(f, obj, name, textured, dir, sdsLevel))
    return;
  // POV-Ray's "open" removes both ends at once. With only one cap the cylinder is therefore
  // written open and the cap added as a disc of its own: firstCap 1 and secondCap 0 give an open
  // tube and a disc at -height / 2. With no cap only the tube remains.
  int open = !(firstCap == 1 && secondCap == 1);
  fprintf(f, "cylinder {  // %s\n", name);
  fprintf(f, "  <0, 0, %g>,\n", -height / 2);
  fprintf(f, "  <0, 0, %g>,\n", height / 2);
  fprintf(f, "  %g\n", radius);
  if (open)
    fprintf(f, "  open\n");
  primitiveTail(f, obj, m);
  const int caps[2] = {firstCap, secondCap};
  for (int c = 0; c < 2 && open; c++) {
    if (caps[c] != 1)
      continue;
    fprintf(f, "disc {  // %s\n", name);
    fprintf(f, "  <0, 0, %g>,\n", c == 0 ? -height / 2 : height / 2);
    fprintf(f, "  <0, 0, 1>,\n");
    fprintf(f, "  %g\n", radius);
    // The disc is a separate object, so it needs the same matrix, texture and POV text as the tube
    // to stay on its end.
    primitiveTail(f, obj, m);
  }
}

void povWriteSphere(FILE *f, modObjDef *obj, const char *name, float radius, const mat3dDef *m, int textured,
                    const char *dir, int sdsLevel)
{
  if (meshFallback(f, obj, name, textured, dir, sdsLevel))
    return;
  fprintf(f, "sphere {  // %s\n", name);
  fprintf(f, "  <0, 0, 0>, %g\n", radius);
  primitiveTail(f, obj, m);
}

void povWriteCone(FILE *f, modObjDef *obj, const char *name, float radius, float height, int cap,
                  const mat3dDef *m, int textured, const char *dir, int sdsLevel)
{
  if (meshFallback(f, obj, name, textured, dir, sdsLevel))
    return;
  fprintf(f, "cone {  // %s\n", name);
  // Unlike the cylinder, which is centred, the cone has its base at the origin and its tip at z =
  // height. It has a single cap, so "open" alone covers the case without one.
  fprintf(f, "  <0, 0, 0>, %g,\n", radius);
  fprintf(f, "  <0, 0, %g>, 0\n", height);
  if (cap != 1)
    fprintf(f, "  open\n");
  primitiveTail(f, obj, m);
}

void povWriteTorus(FILE *f, modObjDef *obj, const char *name, float ringRadius, float sectionRadius,
                   const mat3dDef *m, int textured, const char *dir, int sdsLevel)
{
  if (meshFallback(f, obj, name, textured, dir, sdsLevel))
    return;
  fprintf(f, "torus {  // %s\n", name);
  fprintf(f, "  %g, %g\n", ringRadius, sectionRadius);
  // POV-Ray's torus lies flat around the y axis; the quarter turn brings its axis onto z. It must
  // come before the object's matrix, because transformations apply in the order written.
  fprintf(f, "  rotate <90, 0, 0>\n");
  primitiveTail(f, obj, m);
}

// ---- the file ---------------------------------------------------------------------------

static void writeObject(FILE *f, modObjDef *obj, int textured, const char *dir, int sdsLevel)
{
  // Copied into a string because matIdent calls povName again while the object is being written
  // and overwrites the shared buffer. The cleaned name also cannot hold a line break, which would
  // end the // comment it is printed in.
  std::string name = povName(obj->def.name);
  const char *n = name.c_str();
  const float *fp = obj->def.floatParams;
  const int *ip = obj->def.intParams;
  const mat3dDef *m = &obj->def.matrix;
  // Primitives take their sizes from the type's own parameter slots, and the cap flags sit at
  // different places: 2 and 3 for the cylinder, 1 for the cone. Any other type is written as a
  // mesh.
  switch (obj->def.type) {
    case CSG3D_BOX: povWriteBox(f, obj, n, fp[0], fp[1], fp[2], m, textured, dir, sdsLevel); return;
    case CSG3D_CYLINDER: povWriteCylinder(f, obj, n, fp[0], fp[1], ip[2], ip[3], m, textured, dir, sdsLevel); return;
    case CSG3D_SPHERE: povWriteSphere(f, obj, n, fp[0], m, textured, dir, sdsLevel); return;
    case CSG3D_CONE: povWriteCone(f, obj, n, fp[0], fp[1], ip[1], m, textured, dir, sdsLevel); return;
    case CSG3D_TORUS: povWriteTorus(f, obj, n, fp[0], fp[1], m, textured, dir, sdsLevel); return;
    default:
      if (textured)
        povWriteTexturedMesh(f, obj, n, dir, sdsLevel);
      else
        povWriteMesh(f, obj, n, sdsLevel);
  }
}

// Writes camera, lights, materials, objects and the scene's text in that order; materials must
// precede the objects that name them. Image files are written along the way, while the objects
// are. Returns 0 when the file cannot be begun, else the result of exportEnd.
int povExport(const char *path, int textured, cameraDef *camera, listDef *materials, listDef *lights,
              listDef *objects, const char *scenePovText, int sdsLevel)
{
  povExportReset();
  char *tmp;
  std::string dir;
  FILE *f = exportBegin(path, &tmp, &dir);
  if (!f)
    return 0;
  fprintf(f, "// Created by Zevora\n");
  if (camera)
    povWriteCamera(f, camera);
  fprintf(f, "\n\n");
  for (listDef *n = lights; n; n = n->next)
    povWriteLight(f, (const sceneLightDef *)n->item);
  fprintf(f, "\n\n");
  // Written for a textured export too, since untextured faces and primitives refer to these plain
  // declarations. It also gives the listed materials their identifiers before any combination can
  // take one.
  for (listDef *n = materials; n; n = n->next)
    povWriteMaterial(f, (const rawMaterialDef *)n->item, dir.c_str(), NULL, NULL, NULL, NULL);
  fprintf(f, "\n\n");
  for (listDef *n = objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    // Only the value 1 counts as visible; an object with any other value is left out.
    if (obj->visible == 1)
      writeObject(f, obj, textured == POV_TEXTURED, dir.c_str(), sdsLevel);
  }
  if (scenePovText)
    fprintf(f, "%s\n", scenePovText);
  // A failure recorded on the way does not stop the writing, so this is reached whenever the file
  // could be begun, and the stream and tmp are handed over here.
  return exportEnd(f, tmp, path);
}
