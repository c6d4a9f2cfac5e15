// The ray-tracing job record.
#include "raytrace.h"

#include "zvmem.h"

// Makes, empties and frees the ray-tracing job. Emptying drops the meshes and lights but keeps the
// camera, settings and rasters, so the job can be filled again; freeing empties it first.
raytraceDef *raytraceNew(viewCameraDef *camera)
{
  raytraceDef *job = (raytraceDef *)memCalloc(1, sizeof(raytraceDef));
  if (!job)
    return NULL;
  job->camera = camera;
  job->focal = 2.0f;
  job->depth = 5;
  job->result = rasterNew(320, 200, 0);
  if (!job->result) {
    memFree(job);
    return NULL;
  }
  return job;
}

void raytraceEmpty(raytraceDef *job)
{
  if (!job)
    return;
  for (int i = 0; i < job->nbMeshes; i++)
    obj3dFree(job->meshes[i]);
  if (job->meshes)
    memFree(job->meshes);
  if (job->lights)
    memFree(job->lights);
  // Cleared so that a second raytraceEmpty, or a raytraceFree, finds nothing left to free.
  job->meshes = NULL;
  job->lights = NULL;
  job->nbMeshes = 0;
  job->nbLights = 0;
}

int raytraceFree(raytraceDef *job)
{
  if (!job)
    return 0;
  raytraceEmpty(job);
  rasterFree(job->background);
  rasterFree(job->result);
  memFree(job);
  return 1;
}
