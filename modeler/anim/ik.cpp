// The inverse-kinematics tool and its solver.
#include "ik.h"

#include <math.h>

#include "boneint.h"
#include "sequence.h"

static listDef *ikChain;  // jointDef of the pose keyframe, the picked bone's first
static float ikDepth;     // eye depth of the picked bone's posed end at the press

void ikReset()
{
  listFree(&ikChain);
  ikDepth = 0;
}

float ikAxisGain(boneDef *bone, const point3dDef *error, point3dDef *axis, point3dDef *zAxis)
{
  vec3dDef r = {error->x, error->y, error->z};
  float L = vec3dLength(&r);
  vec3dNormalize(&r);
  vec3dDef a, z;
  vec3dRotate(&a, axis, &bone->matrix);
  vec3dRotate(&z, zAxis, &bone->matrix);
  axis->x = a.x, axis->y = a.y, axis->z = a.z;
  zAxis->x = z.x, zAxis->y = z.y, zAxis->z = z.z;
  vec3dDef c;
  vec3dCross(&c, &a, &r);
  float s1 = vec3dLength(&c);
  vec3dCross(&c, &z, &r);
  float s2 = vec3dLength(&c);
  vec3dCross(&c, &a, &z);
  float sign = vec3dDot(&c, &r) > 0 ? 1.0f : -1.0f;
  return sign * s1 * s2 * L;
}

// Within the limits, then within -360..360 as repeated turns of 360 would
// leave it (a turn of 360 is not added to a value beyond float precision).
static float turned(float angle, float lo, float hi)
{
  if (angle < lo)
    angle = lo;
  if (angle > hi)
    angle = hi;
  if (angle < -360.0f || angle > 360.0f) {
    float r = fmodf(angle, 360.0f);
    angle = r != 0.0f ? r : angle < 0 ? -360.0f : 360.0f;
  }
  return angle;
}

// One axis of one joint: its gain, the angle moved and held.
static void stepAxis(boneDef *b, const point3dDef *error, const point3dDef &axis, float *angle, float lo, float hi,
                     float step)
{
  if (!(lo < hi))
    return;
  point3dDef a = axis, z = b->zAxis;
  float g = ikAxisGain(b, error, &a, &z);
  // A target no float can reach gives no direction to turn to.
  if (!isfinite(g))
    return;
  *angle = turned(*angle + g * step, lo, hi);
}

void ikStep(listDef *chain, const point3dDef *target, float step)
{
  if (!chain)
    return;
  const boneDef *end = ((jointDef *)chain->item)->bone;
  if (!end)
    return;
  vec3dDef p = bonePosedEnd(end);
  point3dDef error = {};
  error.x = target->x - p.x;
  error.y = target->y - p.y;
  error.z = target->z - p.z;
  for (listDef *l = chain; l; l = l->next) {
    jointDef *j = (jointDef *)l->item;
    boneDef *b = j->bone;
    if (!b)
      continue;
    stepAxis(b, &error, b->xAxis, &j->xRot, b->minXRot, b->maxXRot, step);
    stepAxis(b, &error, b->yAxis, &j->yRot, b->minYRot, b->maxYRot, step);
  }
}

listDef *ikChainOf(keyframeDef *key, boneDef *bone)
{
  listDef *chain = NULL;
  for (boneDef *b = bone; b && b->father; b = b->father)
    for (int i = 0; i < key->nbJoints; i++)
      if (key->joints[i] && key->joints[i]->bone == b) {
        listAppend(&chain, key->joints[i]);
        break;
      }
  return chain;
}

void ikFollow(listDef *chain, keyframeDef *key, obj3dDef *mesh, const point3dDef *target)
{
  mat3dDef id;
  mat3dIdentity(&id);
  for (int i = 0; i < IK_STEPS; i++) {
    ikStep(chain, target, IK_STEP_SIZE);
    keyframePoseMatrices(key, &id);
  }
  keyframePose(key, mesh, &id);
}

int ikTargetTool(int event, int x, int y, int, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  keyframeDef *key = modDoc.animKeyframe;
  switch (event) {
    case VIEW_EV_RIGHT_UP: openViewPopup(view, x, y); break;
    case VIEW_EV_LEFT_DOWN:
    {
      float depth;
      int i = boneJointUnder(view, key, x, y, &depth);
      if (i < 0)
        break;
      boneDef *b = key->joints[i]->bone;
      ikDepth = depth;
      listFree(&ikChain);
      ikChain = ikChainOf(key, b);
      bonePoseKeep(key);
      boneRefreshViews();
      viewInfof(view, "selected :\n%s", b->name ? b->name : "");
      break;
    }
    case VIEW_EV_DRAG: {
      if (!ikChain || !key || !modDoc.animObject)
        break;
      point3dDef target = {};
      target.eye.z = ikDepth;
      viewUnprojectAtDepth(view, x, y, &target);
      ikFollow(ikChain, key, &modDoc.animObject->mesh, &target);
      boneRefreshViews();
      viewInfof(view, "target :\nx=%g\ny=%g\nz=%g", target.x, target.y, target.z);
      break;
    }
    case VIEW_EV_LEFT_UP:
      listFree(&ikChain);
      bonePoseForget();
      break;
    case VIEW_EV_CANCEL:
      // A drag the views ended: the pose as the press found it.
      listFree(&ikChain);
      bonePoseCancel();
      break;
    default: break;
  }
  return 1;
}
