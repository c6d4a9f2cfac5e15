// Scene lights and cameras: plain records in the document's lights and
// cameras lists, their creation and release, and the two operations that
// recompute a light's spot direction and a camera's frame from their aim.
#pragma once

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
// aim (a camera standing on its aim keeps its old direction, or -z), up made
// orthonormal to it (a perpendicular is chosen when up is too short or
// parallel).  NULL ignored.
void updateCameraFrame(cameraDef *camera);
