// The ray tracer.
#include "rtrace.h"

#include <math.h>

#include "material.h"
#include "midmap.h"
#include "obj3d.h"
#include "rtaccel.h"

// Hits closer than this to a triangle's edges still count, and secondary
// rays start this far along their way so they do not meet their own face.
static const float RAY_EPSILON = 0.001f;
// Secondary rays carrying less of the pixel are not cast.
static const float RAY_MIN_WEIGHT = 1.0f / 256.0f;

static int levelOf(const raytraceDef *job)
{
  if (job->depth < 0)
    return 0;
  return job->depth > RAYTRACE_MAX_DEPTH ? RAYTRACE_MAX_DEPTH : job->depth;
}

// ---- sampling ----

// The pixels (ix, iy), (ix1, iy), (ix, iy1) and (ix1, iy1) of the raster
// mixed by the weights wx, wy of the second column and row.
static void mixBilinear(const rasterDef *r, int ix, int iy, int ix1, int iy1, float wx, float wy, float colour[3])
{
  const uint32_t *row0 = r->pixels + (int64_t)iy * r->width;
  const uint32_t *row1 = r->pixels + (int64_t)iy1 * r->width;
  uint32_t p00 = row0[ix], p10 = row0[ix1], p01 = row1[ix], p11 = row1[ix1];
  for (int c = 0; c < 3; c++) {
    int shift = 16 - 8 * c;
    float a = (float)((p00 >> shift) & 0xFF), b = (float)((p10 >> shift) & 0xFF);
    float d = (float)((p01 >> shift) & 0xFF), e = (float)((p11 >> shift) & 0xFF);
    colour[c] = (1.0f - wx) * (1.0f - wy) * a + wx * (1.0f - wy) * b + (1.0f - wx) * wy * d + wx * wy * e;
  }
}

// The pixel at (fx, fy) of the raster, mixed bilinearly from the four around
// it (the last column and row repeat); the position is clamped to the raster.
static void sampleBilinear(const rasterDef *r, float fx, float fy, float colour[3])
{
  float maxX = (float)(r->width - 1), maxY = (float)(r->height - 1);
  if (!(fx >= 0.0f))
    fx = 0.0f;
  if (fx > maxX)
    fx = maxX;
  if (!(fy >= 0.0f))
    fy = 0.0f;
  if (fy > maxY)
    fy = maxY;
  int ix = (int)fx, iy = (int)fy;
  int ix1 = ix < r->width - 1 ? ix + 1 : ix;
  int iy1 = iy < r->height - 1 ? iy + 1 : iy;
  mixBilinear(r, ix, iy, ix1, iy1, fx - (float)ix, fy - (float)iy, colour);
}

// A texel position brought into 0 <= p < size by whole tiles; NaN and
// infinities give 0.
static float wrapTexel(float p, int size)
{
  float s = (float)size;
  p = fmodf(p, s);
  if (p < 0.0f)
    p += s;
  return p >= 0.0f && p < s ? p : 0.0f;
}

// The texture at (fx, fy), mixed bilinearly: a texture repeats beyond its
// edges, as the view renderer draws it, so the last column mixes with the
// first.
static void sampleTiled(const rasterDef *r, float fx, float fy, float colour[3])
{
  fx = wrapTexel(fx, r->width);
  fy = wrapTexel(fy, r->height);
  int ix = (int)fx, iy = (int)fy;
  if (ix >= r->width)
    ix = r->width - 1;
  if (iy >= r->height)
    iy = r->height - 1;
  mixBilinear(r, ix, iy, ix + 1 < r->width ? ix + 1 : 0, iy + 1 < r->height ? iy + 1 : 0, fx - (float)ix,
              fy - (float)iy, colour);
}

// The colour a face shows at the hit before lighting: its texture there, or
// its material's diffuse colour (also when the texture cannot be had).
static void baseColour(const rayHitDef *hit, float colour[3])
{
  const face3dDef *f = hit->face;
  const obj3dDef *mesh = hit->mesh;
  const rawMaterialDef *m = face3dMaterialOrDefault(f);
  if (face3dTextureIndex(f) >= 0 && face3dTextureIndex(f) < mesh->nbTextures && mesh->textures && face3dTexturePos(f)) {
    midmapDef *pyramid = mesh->textures[face3dTextureIndex(f)];
    if (pyramid && midmapSetKind(pyramid, MIDMAP_RASTER) && pyramid->kind == MIDMAP_RASTER && pyramid->rasters &&
        pyramid->rasters[0] && pyramid->rasters[0]->width > 0 && pyramid->rasters[0]->height > 0) {
      float w1 = hit->weight1, w2 = hit->weight2, w0 = 1.0f - w1 - w2;
      const int(*pos)[2] = face3dTexturePos(f);
      float u = w0 * (float)pos[hit->corner0][0] + w1 * (float)pos[hit->corner1][0] + w2 * (float)pos[hit->corner2][0];
      float v = w0 * (float)pos[hit->corner0][1] + w1 * (float)pos[hit->corner1][1] + w2 * (float)pos[hit->corner2][1];
      sampleTiled(pyramid->rasters[0], u, v, colour);
      return;
    }
  }
  for (int c = 0; c < 3; c++)
    colour[c] = (float)m->diffuse[c];
}

// ---- intersections ----

int rayHitsSphere(const vec3dDef *centre, float radius, const rayDef *ray)
{
  vec3dDef oc;
  vec3dSub(&oc, &ray->origin, centre);
  float b = 2.0f * vec3dDot(&ray->direction, &oc);
  float k = vec3dDot(&oc, &oc) - radius * radius;
  float disc = b * b - 4.0f * k;
  if (disc <= 0.0f)
    return 0;
  float s = sqrtf(disc);
  return -b - s > 0.0f || -b + s > 0.0f;
}

// The two coordinates of the plane that drops a normal's dominant axis.
struct projectionDef {
  int a, b;  // 0 x, 1 y, 2 z
};

static projectionDef projectionOf(const vec3dDef *n)
{
  float ax = fabsf(n->x), ay = fabsf(n->y), az = fabsf(n->z);
  if (az >= ax && az >= ay)
    return {0, 1};
  if (ay >= ax && ay >= az)
    return {0, 2};
  return {1, 2};
}

static inline float axisOf(const vec3dDef *v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }

int rayFaceIntersect(face3dDef *face, obj3dDef *mesh, const rayDef *ray, rayHitDef *hit)
{
  const vec3dDef *n = &face->norm;
  float denom = vec3dDot(n, &ray->direction);
  if (!(denom < 0.0f))
    return 0;
  float t = -(vec3dDot(n, &ray->origin) - face->D) / denom;
  if (!(t > 0.0f))
    return 0;
  if (face->nbPoints < 3)
    return 0;
  hit->distance = t;
  hit->point.x = ray->origin.x + t * ray->direction.x;
  hit->point.y = ray->origin.y + t * ray->direction.y;
  hit->point.z = ray->origin.z + t * ray->direction.z;
  hit->mesh = mesh;
  hit->face = face;

  projectionDef pr = projectionOf(n);
  const int *vi = face->vertexIndexes;
  const vertex3dDef *vertices = mesh->vertices;
  const vec3dDef *c0 = &vertices[vi[0]];
  float c0a = axisOf(c0, pr.a), c0b = axisOf(c0, pr.b);
  float pa = axisOf(&hit->point, pr.a) - c0a, pb = axisOf(&hit->point, pr.b) - c0b;
  // Corners relative to corner 0 are worked out where needed, so a face of
  // any number of corners needs no buffer.
  float minA = 0.0f, minB = 0.0f, maxA = 0.0f, maxB = 0.0f;
  for (int k = 1; k < face->nbPoints; k++) {
    const vec3dDef *c = &vertices[vi[k]];
    float ra = axisOf(c, pr.a) - c0a, rb = axisOf(c, pr.b) - c0b;
    if (ra < minA)
      minA = ra;
    if (ra > maxA)
      maxA = ra;
    if (rb < minB)
      minB = rb;
    if (rb > maxB)
      maxB = rb;
  }
  if (pa + RAY_EPSILON < minA || pb + RAY_EPSILON < minB || pa - RAY_EPSILON > maxA || pb - RAY_EPSILON > maxB)
    return 0;

  const vec3dDef *c1 = &vertices[vi[1]];
  float r1a = axisOf(c1, pr.a) - c0a, r1b = axisOf(c1, pr.b) - c0b;
  for (int k = 1; k + 1 < face->nbPoints; k++) {
    const vec3dDef *c2 = &vertices[vi[k + 1]];
    float r2a = axisOf(c2, pr.a) - c0a, r2b = axisOf(c2, pr.b) - c0b;
    float det = r1a * r2b - r1b * r2a;
    if (det != 0.0f) {
      float s = (r2b * pa - r2a * pb) / det;
      float u = (r1a * pb - r1b * pa) / det;
      if (s >= -RAY_EPSILON && u >= -RAY_EPSILON && s + u <= 1.0f + RAY_EPSILON) {
        hit->corner0 = 0;
        hit->corner1 = k;
        hit->corner2 = k + 1;
        hit->weight1 = s;
        hit->weight2 = u;
        return 1;
      }
    }
    r1a = r2a;
    r1b = r2b;
  }
  return 0;
}

// 1 when the ray may meet the mesh: one of its bounding spheres is hit.  A
// mesh without a sphere is never met.
static int meshInReach(const obj3dDef *mesh, const rayDef *ray)
{
  for (int s = 0; s < mesh->nbBoundSpheres && s < 3; s++)
    if (rayHitsSphere(&mesh->boundCentres[s], mesh->boundRadii[s], ray))
      return 1;
  return 0;
}

// ---- tracing ----

// The hierarchy over the faces of the job being rendered; rays of any other
// job walk every face.
static rtAccelDef *accel;
static const raytraceDef *accelJob;
static int walkEveryFace;

void raytraceWalkEveryFace(int on) { walkEveryFace = on; }

// Up to this many hits on one mesh along a shadow ray are gathered from the
// hierarchy; a ray through more walks the mesh's faces.
enum { SHADOW_HITS = 64 };

void raytraceBackground(raytraceDef *job, const rayDef *, int depth, float colour[3])
{
  colour[0] = colour[1] = colour[2] = 0.0f;
  if (job->backgroundKind == 0) {
    colour[0] = (float)((job->backgroundColor >> 16) & 0xFF);
    colour[1] = (float)((job->backgroundColor >> 8) & 0xFF);
    colour[2] = (float)(job->backgroundColor & 0xFF);
    return;
  }
  const rasterDef *bg = job->background;
  if (job->backgroundKind != 1 || depth != 0 || !bg || !job->result)
    return;
  int w = job->result->width, h = job->result->height;
  // Multiplied before divided: a raster of the image's size then maps pixel
  // to pixel exactly.
  float fx = w > 1 ? (float)job->x * (float)(bg->width - 1) / (float)(w - 1) : 0.0f;
  float fy = h > 1 ? (float)job->y * (float)(bg->height - 1) / (float)(h - 1) : 0.0f;
  sampleBilinear(bg, fx, fy, colour);
}

void raytraceTrace(raytraceDef *job, const rayDef *ray, float weight, int depth, float colour[3])
{
  rayHitDef best, hit;
  int found = 0;
  for (int m = 0; m < job->nbMeshes; m++) {
    obj3dDef *mesh = job->meshes[m];
    if (!mesh || !meshInReach(mesh, ray))
      continue;
    if (accel && accelJob == job) {
      if (rtAccelNearest(accel, m, ray, &hit) && (!found || hit.distance < best.distance)) {
        best = hit;
        found = 1;
      }
      continue;
    }
    for (int f = 0; f < mesh->nbFaces; f++)
      if (rayFaceIntersect(&mesh->faces[f], mesh, ray, &hit) && (!found || hit.distance < best.distance)) {
        best = hit;
        found = 1;
      }
  }
  if (found)
    raytraceShade(job, ray, &best, weight, depth, colour);
  else
    raytraceBackground(job, ray, depth, colour);
}

void raytraceNormal(const rayHitDef *hit, vec3dDef *normal)
{
  const face3dDef *f = hit->face;
  if (!f->normalIndexes) {
    *normal = f->norm;
    return;
  }
  const vertex3dDef *normals = hit->mesh->normals;
  const vec3dDef *n0 = &normals[f->normalIndexes[hit->corner0]];
  const vec3dDef *n1 = &normals[f->normalIndexes[hit->corner1]];
  const vec3dDef *n2 = &normals[f->normalIndexes[hit->corner2]];
  float w1 = hit->weight1, w2 = hit->weight2, w0 = 1.0f - w1 - w2;
  normal->x = w0 * n0->x + w1 * n1->x + w2 * n2->x;
  normal->y = w0 * n0->y + w1 * n1->y + w2 * n2->y;
  normal->z = w0 * n0->z + w1 * n1->z + w2 * n2->z;
  vec3dNormalize(normal);
}

void reflectVector(const rayDef *src, const vec3dDef *normal, rayDef *dst)
{
  vec3dDef d = src->direction;
  float k = 2.0f * vec3dDot(&d, normal);
  dst->direction.x = d.x - k * normal->x;
  dst->direction.y = d.y - k * normal->y;
  dst->direction.z = d.z - k * normal->z;
}

// The light's intensity at squared distance d2 from it: whole within the
// fade's begin, falling linearly in d2 to nothing at its end.
static float fadedIntensity(const lightDef *light, float d2)
{
  float i = light->intensity;
  if (!(light->fallBegin >= 0.0f && light->fallEnd > 0.0f))
    return i;
  if (d2 <= light->fallBegin2)
    return i;
  if (d2 < light->fallEnd2)
    return i * (light->fallEnd2 - d2) / (light->fallEnd2 - light->fallBegin2);
  return 0.0f;
}

// The spot cone: whole inside the radius, falling to nothing at the falloff.
static float spotIntensity(const lightDef *light, const vec3dDef *toLight, float i)
{
  if (!light->spot)
    return i;
  float cosS = -vec3dDot(&light->spotDir, toLight);
  if (cosS <= light->spotCosOuter)
    return 0.0f;
  if (cosS < light->spotCosInner)
    return i * (cosS - light->spotCosOuter) / (light->spotCosInner - light->spotCosOuter);
  return i;
}

// A secondary ray from the hit along dir, its share mixed into colour.
static void secondaryRay(raytraceDef *job, const vec3dDef *point, const vec3dDef *dir, int k, float weight,
                         int depth, float colour[3])
{
  rayDef next;
  next.direction = *dir;
  next.origin.x = point->x + RAY_EPSILON * dir->x;
  next.origin.y = point->y + RAY_EPSILON * dir->y;
  next.origin.z = point->z + RAY_EPSILON * dir->z;
  float c2[3];
  raytraceTrace(job, &next, weight * (float)k / 255.0f, depth + 1, c2);
  float keep = (float)(255 - k) / 255.0f * weight;
  for (int c = 0; c < 3; c++)
    colour[c] = colour[c] * keep + c2[c];
}

void raytraceShade(raytraceDef *job, const rayDef *ray, const rayHitDef *hit, float weight, int depth,
                   float colour[3])
{
  const rawMaterialDef *m = face3dMaterialOrDefault(hit->face);
  const vec3dDef *P = &hit->point, *D = &ray->direction;
  float base[3];
  baseColour(hit, base);
  for (int c = 0; c < 3; c++)
    colour[c] = (float)m->ambient[c] * weight;
  vec3dDef N;
  raytraceNormal(hit, &N);

  for (int l = 0; l < job->nbLights; l++) {
    const lightDef *light = &job->lights[l];
    rayDef toLight;
    vec3dSub(&toLight.direction, &light->pos, P);
    float dist = vec3dLength(&toLight.direction);
    vec3dNormalize(&toLight.direction);
    const vec3dDef *L = &toLight.direction;
    float cosA = vec3dDot(L, &N);
    if (!(cosA > 0.0f))
      continue;
    toLight.origin.x = P->x + RAY_EPSILON * L->x;
    toLight.origin.y = P->y + RAY_EPSILON * L->y;
    toLight.origin.z = P->z + RAY_EPSILON * L->z;
    float T[3];
    if (!(raytraceShadow(job, &toLight, dist, T) > 0.0f))
      continue;
    float I = spotIntensity(light, L, fadedIntensity(light, dist * dist));
    const int lightRgb[3] = {light->red, light->green, light->blue};
    float lc[3];
    for (int c = 0; c < 3; c++)
      lc[c] = (float)lightRgb[c] * I * T[c] / 65535.0f;
    for (int c = 0; c < 3; c++)
      colour[c] += cosA * base[c] * lc[c];
    rayDef mirrored = toLight;
    reflectVector(&toLight, &N, &mirrored);
    float spec = vec3dDot(D, &mirrored.direction);
    if (spec > 1.0f)
      spec = 1.0f;
    if (spec > 0.0f) {
      spec = powf(spec, (float)m->shininess);
      for (int c = 0; c < 3; c++)
        colour[c] += (float)m->specular[c] * spec * lc[c];
    }
  }

  if (depth == levelOf(job) || weight < RAY_MIN_WEIGHT)
    return;
  if (m->reflexivity) {
    rayDef mirrored = *ray;
    reflectVector(ray, &N, &mirrored);
    secondaryRay(job, P, &mirrored.direction, m->reflexivity, weight, depth, colour);
  }
  if (m->transparency)
    secondaryRay(job, P, D, m->transparency, weight, depth, colour);
}

float raytraceShadow(raytraceDef *job, const rayDef *ray, float maxDistance, float colour[3])
{
  colour[0] = colour[1] = colour[2] = 255.0f;
  rayHitDef hit, gathered[SHADOW_HITS];
  for (int m = 0; m < job->nbMeshes; m++) {
    obj3dDef *mesh = job->meshes[m];
    if (!mesh || !meshInReach(mesh, ray))
      continue;
    // The faces met, in the mesh's order: from the hierarchy when it has
    // them all, else by walking every face.
    int count = accel && accelJob == job ? rtAccelHitsBefore(accel, m, ray, maxDistance, gathered, SHADOW_HITS) : -1;
    int walkAll = count < 0;
    for (int f = 0; f < (walkAll ? mesh->nbFaces : count); f++) {
      if (!walkAll)
        hit = gathered[f];
      else if (!rayFaceIntersect(&mesh->faces[f], mesh, ray, &hit) || !(hit.distance < maxDistance))
        continue;
      const rawMaterialDef *mat = face3dMaterialOrDefault(hit.face);
      if (mat->transparency == 0)
        return 0.0f;
      float opacity = (float)(255 - mat->transparency) / 255.0f;
      float filter[3];
      baseColour(&hit, filter);
      for (int c = 0; c < 3; c++)
        colour[c] -= opacity * filter[c];
    }
  }
  for (int c = 0; c < 3; c++)
    if (colour[c] < 0.0f)
      colour[c] = 0.0f;
  return 1.0f;
}

// ---- the image ----

uint32_t raytracePackColour(const float in[3])
{
  float colour[3] = {in[0], in[1], in[2]};
  float largest = 0.0f;
  for (int c = 0; c < 3; c++)
    if (colour[c] > largest)
      largest = colour[c];
  if (largest > 255.0f)
    for (int c = 0; c < 3; c++)
      colour[c] *= 255.0f / largest;
  uint32_t pixel = 0;
  for (int c = 0; c < 3; c++) {
    float v = colour[c];
    int i = v > 0.0f ? (v < 255.0f ? (int)v : 255) : 0;
    pixel = (pixel << 8) | (uint32_t)i;
  }
  return pixel;
}

void raytraceRender(raytraceDef *job)
{
  if (!job || !job->camera || !job->result || !job->result->pixels)
    return;
  if (job->backgroundKind == 1 && !job->background)
    job->backgroundKind = 0;
  const viewCameraDef *cam = job->camera;
  vec3dDef dir = {cam->direction.x, cam->direction.y, cam->direction.z};
  vec3dDef up = {cam->up.x, cam->up.y, cam->up.z};
  vec3dDef right;
  vec3dCross(&right, &up, &dir);
  rasterDef *out = job->result;
  int W = out->width, H = out->height;
  int size = W >= H ? W : H;
  int halfW = W / 2, halfH = H / 2;
  float focal = job->focal;
  // A render started from the progress callback keeps the outer one's.
  rtAccelDef *outer = accel;
  const raytraceDef *outerJob = accelJob;
  accel = walkEveryFace ? NULL : rtAccelBuild(job);
  accelJob = job;
  for (int i = 0; i < H; i++)
    for (int j = 0; j < W; j++) {
      float u = (float)(j - halfW) / (float)size;
      float v = (float)(halfH - i) / (float)size;
      rayDef ray;
      ray.origin.x = cam->position.x;
      ray.origin.y = cam->position.y;
      ray.origin.z = cam->position.z;
      ray.direction.x = focal * dir.x + u * right.x + v * up.x;
      ray.direction.y = focal * dir.y + u * right.y + v * up.y;
      ray.direction.z = focal * dir.z + u * right.z + v * up.z;
      vec3dNormalize(&ray.direction);
      job->x = j;
      job->y = i;
      float colour[3];
      raytraceTrace(job, &ray, 1.0f, 0, colour);
      out->pixels[(int64_t)i * W + j] = raytracePackColour(colour);
      if (job->progress && !job->progress(job)) {
        i = H;
        break;
      }
    }
  rtAccelFree(accel);
  accel = outer;
  accelJob = outerJob;
}
