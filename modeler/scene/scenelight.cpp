// Scene lights and cameras.
#include "scenelight.h"

#include <math.h>
#include <string.h>

#include "lookalong.h"
#include "modobj.h"
#include "sceneint.h"
#include "scenehooks.h"
#include "tables.h"

// Creates, frees, aims and stores lights and cameras. The two update functions refresh the aim
// from a followed object and derive the direction from it, so they must run again after the
// object, the position or the aim moves. Each writer puts a payload size in front of its data, so
// a size function has to follow the same conditions as its writer. Readers clear the record, take
// sub-chunks in whatever order they come, and hand back a followed object only as a key, with
// pointedObject still NULL.
sceneLightDef *lightNew()
{
  sceneLightDef *l = (sceneLightDef *)memCalloc(1, sizeof(sceneLightDef));
  if (!l)
    return NULL;
  l->intensity = 1.0f;
  l->red = l->green = l->blue = 255;
  return l;
}

// Frees what the light owns. pointedObject is only a reference to an object of the scene and is
// left alone.
void lightFree(sceneLightDef *light)
{
  if (!light)
    return;
  sceneFree(light->name);
  sceneAnimNodeFree(light->anim);
  sceneFree(light->povText);
  sceneFree(light->ribText);
  // The notice goes out while the record still exists: after memFree the same address could
  // already belong to a new record.
  sceneForget(light, sizeof *light);
  memFree(light);
}

void lightFreeItem(void *light)
{
  lightFree((sceneLightDef *)light);
}

cameraDef *cameraNew()
{
  return (cameraDef *)memCalloc(1, sizeof(cameraDef));
}

// Works like lightFree: the followed object stays, and the notice precedes memFree.
void cameraFree(cameraDef *camera)
{
  if (!camera)
    return;
  sceneFree(camera->name);
  sceneAnimNodeFree(camera->anim);
  sceneFree(camera->povText);
  sceneFree(camera->ribText);
  sceneForget(camera, sizeof *camera);
  memFree(camera);
}

void cameraFreeItem(void *camera)
{
  cameraFree((cameraDef *)camera);
}

// The pointed vertex (its centre when the index is out of range) plus delta.
static void pointedAim(const modObjDef *obj, int vertex, const point3dDef *delta, point3dDef *aim)
{
  const vec3dDef *p = &obj->center;
  // The index can outlive the vertex it named, so it is checked on every use. With 8 vertices, 0
  // to 7 pick a vertex, while -1 or 8 give the centre.
  if (vertex >= 0 && vertex < obj->mesh.nbVertices && obj->mesh.vertices)
    p = &obj->mesh.vertices[vertex];
  vec3dAdd(aim, p, delta);
}

// For a followed object the stored aim is overwritten; otherwise the aim stays as set. The
// direction is computed for lights without a spot too. A light at (0, 10, 0) aimed at the origin
// gets (0, -10, 0), normalised to (0, -1, 0).
void updateLightAim(sceneLightDef *light)
{
  if (!light)
    return;
  if (light->pointedObject)
    pointedAim(light->pointedObject, light->pointedVertex, &light->pointedDelta, &light->aim);
  vec3dSub(&light->spotDir, &light->aim, &light->pos);
  vec3dNormalize(&light->spotDir);
}

// Works in three steps, each using the one before: the aim, then the direction, then the up
// vector. The up vector is either replaced by the look-along rule or made orthogonal to the new
// direction.
void updateCameraFrame(cameraDef *camera)
{
  if (!camera)
    return;
  if (camera->pointedObject)
    pointedAim(camera->pointedObject, camera->pointedVertex, &camera->pointedDelta, &camera->aim);
  // Saved before direction is overwritten, because the test for a hand-set up compares with the
  // rule for the old direction.
  const vec3dDef was = camera->direction;
  vec3dDef dir;
  vec3dSub(&dir, &camera->aim, &camera->position);
  // A normalised vector has length 1 and a zero one has no length, so the 0.5 below separates the
  // two without depending on rounding.
  vec3dNormalize(&dir);
  // A camera standing on its aim point has no direction to look along: it
  // keeps the one it had (or looks down -z), so the frame stays usable.
  if (vec3dLength(&dir) < 0.5f) {
    dir = camera->direction;
    vec3dNormalize(&dir);
    if (vec3dLength(&dir) < 0.5f)
      dir = {0.0f, 0.0f, -1.0f};
  }
  camera->direction.x = dir.x;
  camera->direction.y = dir.y;
  camera->direction.z = dir.z;
  vec3dDef up = camera->up;
  // A camera whose up nobody set (none, or the look-along up of the
  // direction it had) takes the look-along up of its new direction, as a
  // view looking through it does: an up kept across a vertical aim would
  // stay sideways, and the renderers' pictures rolled, once it looks level
  // again.
  vec3dDef ruled, off;
  lookAlongUp(&was, &ruled);
  vec3dSub(&off, &up, &ruled);
  // The first test finds an up that was never set. The second allows for rounding, so an up that
  // came from the rule is still recognised when its last digits differ.
  if (vec3dLength(&up) < 0.01f || vec3dLength(&off) < 1e-4f) {
    // From here ruled holds the up for the new direction, no longer for the old one.
    lookAlongUp(&dir, &ruled);
    vec3dSub(&off, &up, &ruled);
    // Kept bit for bit when it does not move, so a scene saved and loaded
    // again writes the same bytes.
    if (vec3dLength(&off) >= 1e-6f)
      camera->up.x = ruled.x, camera->up.y = ruled.y, camera->up.z = ruled.z;
    return;
  }
  // An up set by hand that is already a unit vector across the view stays
  // as it is, bit for bit, for the same reason.
  if (fabsf(vec3dDot(&up, &dir)) < 1e-6f && fabsf(vec3dLength(&up) - 1) < 1e-6f)
    return;
  // Takes out the part of up that lies along the view. With direction (0, 0, -1) and up (0, 1, -1)
  // the dot product is 1, along becomes (0, 0, -1), and (0, 1, 0) remains.
  vec3dDef along = camera->direction;
  vec3dScale(&along, vec3dDot(&up, &camera->direction));
  vec3dSub(&up, &up, &along);
  // Almost nothing is left when up was parallel to the view; normalising that remainder would give
  // an arbitrary or zero vector, so a perpendicular is chosen instead.
  if (vec3dLength(&up) < 0.001f)
    vec3dPerpendicular(&camera->direction, &up);
  vec3dNormalize(&up);
  camera->up.x = up.x;
  camera->up.y = up.y;
  camera->up.z = up.z;
}

// ---- Chunks ------------------------------------------------------------------

enum { LIGHT_FIXED = 28, FALLOFF_PAYLOAD = 8, SPOT_PAYLOAD = 20, CAMERA3D_PAYLOAD = 36, POINTED_PAYLOAD = 32 };

// A begin of 0 is valid, but an end of 0 means no fall-off, which is the state light3dRead leaves
// without a "lightfal" chunk. Size and writer both ask here, so they agree on whether the chunk
// exists.
static int hasFalloff(const lightDef *l)
{
  return l->fallBegin >= 0 && l->fallEnd > 0;
}

// Payload bytes without the light's own 12-byte header: 28 fixed, 20 more with a fall-off, 32 more
// for a spot. A spot with a fall-off gives 28 + 20 + 32 = 80.
int light3dChunkSize(const lightDef *light)
{
  return LIGHT_FIXED + (hasFalloff(light) ? FALLOFF_PAYLOAD + 12 : 0) + (light->spot ? SPOT_PAYLOAD + 12 : 0);
}

// Writes only the base values; the squared distances and the cosines are left out, since
// light3dRead derives them again.
int light3dWrite(FILE *f, const lightDef *l)
{
  int ok = chunkWriteHeader(f, "light3d ", light3dChunkSize(l)) && chunkWriteFloat(f, l->pos.x) &&
           chunkWriteFloat(f, l->pos.y) && chunkWriteFloat(f, l->pos.z) && chunkWriteFloat(f, l->intensity) &&
           chunkWriteInt(f, l->red) && chunkWriteInt(f, l->green) && chunkWriteInt(f, l->blue);
  if (ok && hasFalloff(l))
    ok = chunkWriteHeader(f, "lightfal", FALLOFF_PAYLOAD) && chunkWriteFloat(f, l->fallBegin) &&
         chunkWriteFloat(f, l->fallEnd);
  if (ok && l->spot)
    ok = chunkWriteHeader(f, "spot3d  ", SPOT_PAYLOAD) && chunkWriteFloat(f, l->spotDir.x) &&
         chunkWriteFloat(f, l->spotDir.y) && chunkWriteFloat(f, l->spotDir.z) && chunkWriteInt(f, l->spotInner) &&
         chunkWriteInt(f, l->spotOuter);
  return ok;
}

// Stops at the first failure with the earlier values already stored, so callers read into a local
// array and copy it once the read has succeeded.
static int readFloats(FILE *f, float *out, int n)
{
  for (int i = 0; i < n; i++)
    if (!chunkReadFloat(f, &out[i]))
      return 0;
  return 1;
}

// Reads the fixed part, then the optional sub-chunks within the rest of the payload. A failure in
// a sub-chunk leaves the light partly filled; modlrLightRead clears it in that case.
int light3dRead(FILE *f, chunkHeaderDef *h, lightDef *l)
{
  float v[4];
  int32_t rgb[3];
  if (h->length < LIGHT_FIXED || !readFloats(f, v, 4) || !chunkReadInt(f, &rgb[0]) || !chunkReadInt(f, &rgb[1]) ||
      !chunkReadInt(f, &rgb[2]))
    return 0;
  l->pos.x = v[0];
  l->pos.y = v[1];
  l->pos.z = v[2];
  l->intensity = v[3];
  // Keeps the low byte only, so a colour of 300 becomes 44 and -1 becomes 255.
  l->red = rgb[0] & 255;
  l->green = rgb[1] & 255;
  l->blue = rgb[2] & 255;
  // Spot and fall-off are marked by the presence of a sub-chunk, so both must be off before the
  // loop in case the record held older values.
  l->spot = 0;
  l->fallBegin = l->fallEnd = 0;
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - LIGHT_FIXED);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "lightfal")) {
      if (sub.length != FALLOFF_PAYLOAD || !chunkReadFloat(f, &l->fallBegin) || !chunkReadFloat(f, &l->fallEnd))
        return 0;
      // The squares must follow the distances whenever these change; a begin of 3 gives 9.
      l->fallBegin2 = l->fallBegin * l->fallBegin;
      l->fallEnd2 = l->fallEnd * l->fallEnd;
    } else if (chunkIs(&sub, "spot3d  ")) {
      float d[3];
      int32_t a, b;
      if (sub.length != SPOT_PAYLOAD || !readFloats(f, d, 3) || !chunkReadInt(f, &a) || !chunkReadInt(f, &b))
        return 0;
      l->spotDir.x = d[0];
      l->spotDir.y = d[1];
      l->spotDir.z = d[2];
      l->spotInner = degIndex(a);
      l->spotOuter = degIndex(b);
      // Looked up from the angles already brought into range, not from the raw a and b, which
      // could lie outside the cosine table.
      l->spotCosInner = cosDeg(l->spotInner);
      l->spotCosOuter = cosDeg(l->spotOuter);
      l->spot = 1;
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  return !kids.failed;
}

// The parameter is unused because the size is the same for every camera: nine floats of 4 bytes,
// 36 in all.
int camera3dChunkSize(const void *)
{
  return CAMERA3D_PAYLOAD;
}

int cameraFrameWrite(FILE *f, const point3dDef *position, const point3dDef *direction, const point3dDef *up)
{
  const point3dDef *v[3] = {position, direction, up};
  int ok = chunkWriteHeader(f, "camera3d", CAMERA3D_PAYLOAD);
  for (int i = 0; i < 3 && ok; i++)
    ok = chunkWriteFloat(f, v[i]->x) && chunkWriteFloat(f, v[i]->y) && chunkWriteFloat(f, v[i]->z);
  return ok;
}

// The length must match exactly, and nothing is stored until all nine floats are in, so a failure
// leaves the three vectors as they were. The vectors are taken as stored, without normalising.
int cameraFrameRead(FILE *f, chunkHeaderDef *h, point3dDef *position, point3dDef *direction, point3dDef *up)
{
  float v[9];
  if (h->length != CAMERA3D_PAYLOAD || !readFloats(f, v, 9))
    return 0;
  point3dDef *p[3] = {position, direction, up};
  for (int i = 0; i < 3; i++) {
    // Vector i occupies three consecutive floats: direction, i = 1, takes v[3] to v[5].
    p[i]->x = v[3 * i];
    p[i]->y = v[3 * i + 1];
    p[i]->z = v[3 * i + 2];
  }
  return 1;
}

int camera3dWrite(FILE *f, const cameraDef *c)
{
  return cameraFrameWrite(f, &c->position, &c->direction, &c->up);
}

int camera3dRead(FILE *f, chunkHeaderDef *h, cameraDef *c)
{
  return cameraFrameRead(f, h, &c->position, &c->direction, &c->up);
}

int textChunkSize(const char *text)
{
  return stringChunkSize(text);
}

static int textWrite(FILE *f, const char *tag, const char *text)
{
  int n = stringChunkSize(text);
  return chunkWriteHeader(f, tag, n) && chunkWriteBytes(f, text, n);
}

int povTextChunkWrite(FILE *f, const char *text)
{
  return textWrite(f, "povtxt  ", text);
}

int ribTextChunkWrite(FILE *f, const char *text)
{
  return textWrite(f, "ribtxt  ", text);
}

// The pointed-object part shared by lights and cameras.
static int pointedSize(const modObjDef *pointed, const char *povText, const char *ribText)
{
  // The 32 bytes of a pointed payload are key and vertex, 4 each, and a nested vector of 12 bytes
  // with its 12-byte header. These branches must match those of pointedWrite.
  int size = pointed ? POINTED_PAYLOAD + 12 : vec3dChunkSize() + 12;
  if (povText)
    size += textChunkSize(povText) + 12;
  if (ribText)
    size += textChunkSize(ribText) + 12;
  return size;
}

static int pointedWrite(FILE *f, const char *tag, int key, int vertex, const point3dDef *delta, const point3dDef *aim,
                        int pointed, const char *povText, const char *ribText)
{
  // Either the link or the aim is written, not both: with a followed object the aim can be worked
  // out again from vertex and offset.
  int ok = pointed ? chunkWriteHeader(f, tag, POINTED_PAYLOAD) && chunkWriteInt(f, key) &&
                         chunkWriteInt(f, vertex) && vec3dChunkWrite(f, delta)
                   : vec3dChunkWrite(f, aim);
  if (ok && povText)
    ok = povTextChunkWrite(f, povText);
  if (ok && ribText)
    ok = ribTextChunkWrite(f, ribText);
  return ok;
}

// The offset is optional. Without a "vector3d" child delta keeps its value, which is zero here
// because both callers clear their record first.
static int pointedRead(FILE *f, chunkHeaderDef *h, int *key, int *vertex, point3dDef *delta)
{
  int32_t k, v;
  if (h->length < 8 || !chunkReadInt(f, &k) || !chunkReadInt(f, &v))
    return 0;
  *key = k;
  *vertex = v;
  // The key and vertex just read take 8 bytes; the children may use only what remains.
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 8);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "vector3d")) {
      vec3dDef d;
      if (!vec3dChunkRead(f, &sub, &d))
        return 0;
      delta->x = d.x;
      delta->y = d.y;
      delta->z = d.z;
    } else if (!chunkSkip(f, &sub)) {
      return 0;
    }
  }
  return !kids.failed;
}

// Each 12 is the header of a nested chunk, the first for "light3d " and the second for the name;
// pointedSize already counts its own headers.
int modlrLightChunkSize(const sceneLightDef *l)
{
  return light3dChunkSize(l) + 12 + stringChunkSize(l->name) + 12 +
         pointedSize(l->pointedObject, l->povText, l->ribText);
}

// The key matters only while pointedObject is set; otherwise it is not written, whatever its
// value.
int modlrLightWrite(FILE *f, const sceneLightDef *l, int key)
{
  return chunkWriteHeader(f, "modlrli ", modlrLightChunkSize(l)) && light3dWrite(f, l) &&
         stringChunkWrite(f, l->name) &&
         pointedWrite(f, "mdliptr ", key, l->pointedVertex, &l->pointedDelta, &l->aim, l->pointedObject != NULL,
                      l->povText, l->ribText);
}

// Frees a light's or camera's owned strings (the record then cleared).
static void freeTexts(char **name, char **pov, char **rib)
{
  sceneFree(*name);
  sceneFree(*pov);
  sceneFree(*rib);
}

// A repeated sub-chunk replaces the earlier one. For a followed object the file carries no aim, so
// aim stays zero until the key has been resolved and updateLightAim has run.
int modlrLightRead(FILE *f, chunkHeaderDef *h, sceneLightDef *l, int *key)
{
  memset(l, 0, sizeof *l);
  *key = 0;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    vec3dDef v;
    if (chunkIs(&sub, "light3d ")) {
      ok = light3dRead(f, &sub, l);
    } else if (chunkIs(&sub, "vector3d")) {
      // A vector at this level is the aim. The offset vector inside "mdliptr " is consumed by
      // pointedRead and does not arrive here.
      if ((ok = vec3dChunkRead(f, &sub, &v)))
        l->aim.x = v.x, l->aim.y = v.y, l->aim.z = v.z;
    } else if (chunkIs(&sub, "string  ")) {
      ok = sceneReadString(f, &sub, &l->name);
    } else if (chunkIs(&sub, "mdliptr ")) {
      ok = pointedRead(f, &sub, key, &l->pointedVertex, &l->pointedDelta);
    } else if (chunkIs(&sub, "povtxt  ")) {
      ok = sceneReadString(f, &sub, &l->povText);
    } else if (chunkIs(&sub, "ribtxt  ")) {
      ok = sceneReadString(f, &sub, &l->ribText);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    // The strings go first, since the memset erases the only pointers to them.
    freeTexts(&l->name, &l->povText, &l->ribText);
    memset(l, 0, sizeof *l);
    *key = 0;
    return 0;
  }
  return 1;
}

// The leading 4 is the bare fov float. With the frame and its header, 4 + 36 + 12 = 52 bytes come
// before the name's chunk.
int modlrCameraChunkSize(const cameraDef *c)
{
  return 4 + CAMERA3D_PAYLOAD + 12 + stringChunkSize(c->name) + 12 +
         pointedSize(c->pointedObject, c->povText, c->ribText);
}

int modlrCameraWrite(FILE *f, const cameraDef *c, int key)
{
  return chunkWriteHeader(f, "modlrcam", modlrCameraChunkSize(c)) && chunkWriteFloat(f, c->fov) &&
         camera3dWrite(f, c) && stringChunkWrite(f, c->name) &&
         pointedWrite(f, "mdcamptr", key, c->pointedVertex, &c->pointedDelta, &c->aim, c->pointedObject != NULL,
                      c->povText, c->ribText);
}

// Differs from the light reader in that fov stands in front of the sub-chunks without a header, so
// it must be read before the chunk loop starts. The frame is taken from the file as it is;
// updateCameraFrame is not called here.
int modlrCameraRead(FILE *f, chunkHeaderDef *h, cameraDef *c, int *key)
{
  memset(c, 0, sizeof *c);
  *key = 0;
  // Nothing is owned yet at this point, so a plain return leaks nothing.
  if (h->length < 4 || !chunkReadFloat(f, &c->fov))
    return 0;
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 4);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    vec3dDef v;
    if (chunkIs(&sub, "camera3d")) {
      ok = camera3dRead(f, &sub, c);
    } else if (chunkIs(&sub, "vector3d")) {
      if ((ok = vec3dChunkRead(f, &sub, &v)))
        c->aim.x = v.x, c->aim.y = v.y, c->aim.z = v.z;
    } else if (chunkIs(&sub, "string  ")) {
      ok = sceneReadString(f, &sub, &c->name);
    } else if (chunkIs(&sub, "mdcamptr")) {
      ok = pointedRead(f, &sub, key, &c->pointedVertex, &c->pointedDelta);
    } else if (chunkIs(&sub, "povtxt  ")) {
      ok = sceneReadString(f, &sub, &c->povText);
    } else if (chunkIs(&sub, "ribtxt  ")) {
      ok = sceneReadString(f, &sub, &c->ribText);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    freeTexts(&c->name, &c->povText, &c->ribText);
    memset(c, 0, sizeof *c);
    *key = 0;
    return 0;
  }
  return 1;
}
