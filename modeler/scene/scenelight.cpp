// Scene lights and cameras.
#include "scenelight.h"

#include <string.h>

#include "modobj.h"
#include "sceneint.h"
#include "scenehooks.h"

sceneLightDef *lightNew()
{
  sceneLightDef *l = (sceneLightDef *)memCalloc(1, sizeof(sceneLightDef));
  if (!l)
    return NULL;
  l->intensity = 1.0f;
  l->red = l->green = l->blue = 255;
  return l;
}

void lightFree(sceneLightDef *light)
{
  if (!light)
    return;
  sceneFree(light->name);
  if (light->anim && sceneHooks.animNodeFree)
    sceneHooks.animNodeFree(light->anim);
  sceneFree(light->povText);
  sceneFree(light->ribText);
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

void cameraFree(cameraDef *camera)
{
  if (!camera)
    return;
  sceneFree(camera->name);
  if (camera->anim && sceneHooks.animNodeFree)
    sceneHooks.animNodeFree(camera->anim);
  sceneFree(camera->povText);
  sceneFree(camera->ribText);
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
  if (vertex >= 0 && vertex < obj->mesh.nbVertices && obj->mesh.vertices)
    p = &obj->mesh.vertices[vertex];
  vec3dAdd(aim, p, delta);
}

void updateLightAim(sceneLightDef *light)
{
  if (!light)
    return;
  if (light->pointedObject)
    pointedAim(light->pointedObject, light->pointedVertex, &light->pointedDelta, &light->aim);
  vec3dSub(&light->spotDir, &light->aim, &light->pos);
  vec3dNormalize(&light->spotDir);
}

void updateCameraFrame(cameraDef *camera)
{
  if (!camera)
    return;
  if (camera->pointedObject)
    pointedAim(camera->pointedObject, camera->pointedVertex, &camera->pointedDelta, &camera->aim);
  vec3dDef dir;
  vec3dSub(&dir, &camera->aim, &camera->position);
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
  if (vec3dLength(&up) < 0.01f)
    vec3dPerpendicular(&camera->direction, &up);
  vec3dDef along = camera->direction;
  vec3dScale(&along, vec3dDot(&up, &camera->direction));
  vec3dSub(&up, &up, &along);
  if (vec3dLength(&up) < 0.001f)
    vec3dPerpendicular(&camera->direction, &up);
  vec3dNormalize(&up);
  camera->up.x = up.x;
  camera->up.y = up.y;
  camera->up.z = up.z;
}
