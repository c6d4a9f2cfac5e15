// Scene lights and cameras: plain records in the document's lights and
// cameras lists, their creation and release, and the two operations that
// recompute a light's spot direction and a camera's frame from their aim.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "light3d.h"
#include "vec3d.h"

struct modObjDef;
struct animNodeDef;

// A scene light.  It begins with the renderer's light record (position,
// intensity, colour, fall-off and spot data), so the renderer copies its
// leading part.
struct sceneLightDef : lightDef {
  point3dDef aim;           // point the light looks at
  char *name;               // owned
  modObjDef *pointedObject; // object the light follows, or NULL
  int pointedVertex;        // vertex of that object's mesh; out of range: its centre
  point3dDef pointedDelta;  // offset added to the pointed vertex or centre
  animNodeDef *anim;        // owned animation data, or NULL
  char *povText;            // owned user POV-Ray text, or NULL
  char *ribText;            // owned user RIB text, or NULL
};

struct cameraDef {
  point3dDef position;      // these three have the layout of the document's viewCamera
  point3dDef direction;     // unit view direction
  point3dDef up;            // unit, orthogonal to direction
  point3dDef aim;           // point the camera looks at
  char *name;               // owned
  modObjDef *pointedObject; // object the camera follows, or NULL
  int pointedVertex;        // out of range: the object's centre
  point3dDef pointedDelta;
  float fov;                // degrees; 66.0 for new default cameras
  animNodeDef *anim;        // owned, or NULL
  char *povText;            // owned, or NULL
  char *ribText;            // owned, or NULL
};

// A zeroed light, intensity 1.0, white.  NULL when memory runs out.
sceneLightDef *lightNew();
// Frees name, animation data, texts and record; NULL ignored.  The light
// list's item deleter (lightFreeItem).
void lightFree(sceneLightDef *light);
void lightFreeItem(void *light);
// aim from the pointed object (vertex or centre, plus delta) when there is
// one, then spotDir = normalise(aim - position).  NULL ignored.
void updateLightAim(sceneLightDef *light);
// A zeroed camera.  NULL when memory runs out.
cameraDef *cameraNew();
void cameraFree(cameraDef *camera);
void cameraFreeItem(void *camera);
// aim from the pointed object when there is one, direction from position to
// aim (a camera standing on its aim keeps its old direction, or -z).  A
// camera whose up nobody set by hand (none, or the look-along up of the
// direction it had, lookAlongUp) takes the look-along up of the new
// direction, as a view looking through it does; any other up is made
// orthonormal to the direction (a perpendicular is chosen when it is
// parallel).  NULL ignored.
void updateCameraFrame(cameraDef *camera);

// ---- Chunks --------------------------------------------------------------------
// "light3d "  position x, y, z, intensity (floats), R, G, B (ints), then
//             "lightfal" (begin, end) when begin >= 0 and end > 0, then
//             "spot3d  " (direction x, y, z, two int angles) for a spot
// "camera3d"  position, direction, up (nine floats)
// "modlrli "  "light3d ", "string  " name, then "mdliptr " {key, vertex,
//             "vector3d" offset} with a pointed object, else a "vector3d"
//             aim; "povtxt  ", "ribtxt  " when present
// "modlrcam"  fov (float), "camera3d", "string  " name, "mdcamptr" or a
//             "vector3d" aim, "povtxt  ", "ribtxt  "
// A pointed object is stored as its key in the file (key 0: none); writers
// take the key, readers give it back through *key for the scene reader to
// resolve.  Readers skip unknown sub-chunks; spot angles are brought into
// 0..359 (the cosine table covers nothing else).  0 on a malformed payload.
int light3dChunkSize(const lightDef *light);
int light3dWrite(FILE *f, const lightDef *light);
int light3dRead(FILE *f, chunkHeaderDef *h, lightDef *light);
int camera3dChunkSize(const void *camera = 0);
int camera3dWrite(FILE *f, const cameraDef *camera);
int camera3dRead(FILE *f, chunkHeaderDef *h, cameraDef *camera);
// The same "camera3d" for any frame of three points (the document's view camera).
int cameraFrameWrite(FILE *f, const point3dDef *position, const point3dDef *direction, const point3dDef *up);
int cameraFrameRead(FILE *f, chunkHeaderDef *h, point3dDef *position, point3dDef *direction, point3dDef *up);
int modlrLightChunkSize(const sceneLightDef *light);
int modlrLightWrite(FILE *f, const sceneLightDef *light, int key);
// Clears the light first (the values lightNew set are not kept).
int modlrLightRead(FILE *f, chunkHeaderDef *h, sceneLightDef *light, int *key);
int modlrCameraChunkSize(const cameraDef *camera);
int modlrCameraWrite(FILE *f, const cameraDef *camera, int key);
int modlrCameraRead(FILE *f, chunkHeaderDef *h, cameraDef *camera, int *key);
// One "povtxt  " or "ribtxt  " chunk: the text and its zero.
int textChunkSize(const char *text);
int povTextChunkWrite(FILE *f, const char *text);
int ribTextChunkWrite(FILE *f, const char *text);
