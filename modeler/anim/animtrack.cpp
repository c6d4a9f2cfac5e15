// Animation nodes, tracks, curves and keys.
#include "animtrack.h"

#include <string.h>

#include "animint.h"
#include "animtree.h"
#include "modobj.h"
#include "scenelight.h"
#include "zvmem.h"

// Builds, copies, edits and frees the hierarchy of nodes, tracks, curves and keys that holds an
// owner's animation. Parents own their children through exactly sized pointer arrays, while back
// pointers let a changed curve find the top of its tree. Inserting or removing a key climbs those
// pointers and then recomputes the spans of the whole tree from the top node down. Attaching a
// curve, track or node leaves the spans alone, so code that attaches a child already holding keys
// has to update or copy the range itself. Freeing a node first makes the animation tree drop rows
// that point at it.
template <class T>
static T *zeroed()
{
  T *r = (T *)memAlloc(sizeof(T));
  memset(r, 0, sizeof(T));
  return r;
}

// ---- construction and release ----

animCurveKeyDef *animCurveKeyNew(int32_t time, int32_t a, uint8_t b, int32_t c, uint8_t d, int32_t e)
{
  animCurveKeyDef *k = zeroed<animCurveKeyDef>();
  k->time = time;
  k->a = a;
  k->b = b;
  k->c = c;
  k->d = d;
  k->e = e;
  return k;
}

animCurveKeyDef *animCurveKeyCopy(const animCurveKeyDef *key)
{
  return animCurveKeyNew(key->time, key->a, key->b, key->c, key->d, key->e);
}

void animCurveKeyFree(animCurveKeyDef *key) { memFree(key); }

// The fields every level shares.
template <class T>
static T *channelNew(uint8_t colour, int32_t user)
{
  T *r = zeroed<T>();
  r->colour = colour;
  r->user = user;
  // This is the pair that spanOf skips as holding no keys; the zeros left by zeroed would read as
  // a real key at time 0.
  r->firstTime = r->lastTime = -1;
  return r;
}

animCurveDef *animCurveNew(const char *name, uint8_t colour, int32_t user)
{
  animCurveDef *c = channelNew<animCurveDef>(colour, user);
  c->name = name;
  return c;
}

animTrackDef *animTrackNew(const char *name, uint8_t colour, int32_t user)
{
  animTrackDef *t = channelNew<animTrackDef>(colour, user);
  t->name = name;
  return t;
}

animNodeDef *animNodeNew(const char *name, uint8_t colour, int32_t user)
{
  animNodeDef *n = channelNew<animNodeDef>(colour, user);
  n->name = name ? memStrdup(name) : NULL;
  return n;
}

animTrackDef *animTrackAddCurve(animTrackDef *track, animCurveDef *curve)
{
  animArrayAppend(&track->curves, &track->curveCount, curve);
  curve->track = track;
  return track;
}

animNodeDef *animNodeAddTrack(animNodeDef *node, animTrackDef *track)
{
  animArrayAppend(&node->tracks, &node->trackCount, track);
  track->node = node;
  return node;
}

animNodeDef *animNodeAddChild(animNodeDef *node, animNodeDef *child)
{
  animArrayAppend(&node->children, &node->childCount, child);
  child->parent = node;
  return node;
}

void animCurveFree(animCurveDef *curve)
{
  if (!curve)
    return;
  for (int i = 0; i < curve->keyCount; i++)
    animCurveKeyFree(curve->keys[i]);
  memFree(curve->keys);
  memFree(curve);
}

void animTrackFree(animTrackDef *track)
{
  if (!track)
    return;
  for (int i = 0; i < track->curveCount; i++)
    animCurveFree(track->curves[i]);
  memFree(track->curves);
  memFree(track);
}

void animNodeFree(animNodeDef *node)
{
  if (!node)
    return;
  // A tree row may show this node: it lets go before the records go.
  animTreeForgetNode(node);
  for (int i = 0; i < node->trackCount; i++)
    animTrackFree(node->tracks[i]);
  memFree(node->tracks);
  // Each child calls animTreeForgetNode again, which returns at once when the rows are already
  // gone.
  for (int i = 0; i < node->childCount; i++)
    animNodeFree(node->children[i]);
  memFree(node->children);
  memFree(node->name);
  memFree(node);
}

// ---- copies ----

animCurveDef *animCurveCopy(const animCurveDef *curve)
{
  animCurveDef *c = animCurveNew(curve->name, curve->colour, curve->user);
  // The new curve has no track yet, so updateRoot finds no root and the inserts leave its span at
  // -1; the assignments after the loop supply it. Every insert also reallocates the array, so the
  // cost grows with the square of the key count.
  for (int i = 0; i < curve->keyCount; i++)
    animCurveAddKey(c, animCurveKeyCopy(curve->keys[i]));
  c->firstTime = curve->firstTime;
  c->lastTime = curve->lastTime;
  return c;
}

animTrackDef *animTrackCopy(const animTrackDef *track)
{
  animTrackDef *t = animTrackNew(track->name, track->colour, track->user);
  // Attaching does not recompute spans, so the track's own span is copied after the loop.
  for (int i = 0; i < track->curveCount; i++)
    animTrackAddCurve(t, animCurveCopy(track->curves[i]));
  t->firstTime = track->firstTime;
  t->lastTime = track->lastTime;
  return t;
}

animNodeDef *animNodeCopy(const animNodeDef *node, const char *name)
{
  if (!node)
    return NULL;
  animNodeDef *n = animNodeNew(name, node->colour, node->user);
  n->firstTime = node->firstTime;
  n->lastTime = node->lastTime;
  for (int i = 0; i < node->trackCount; i++)
    animNodeAddTrack(n, animTrackCopy(node->tracks[i]));
  for (int i = 0; i < node->childCount; i++)
    animNodeAddChild(n, animNodeCopy(node->children[i], node->children[i]->name));
  return n;
}

// ---- keys ----

// The spans of the tree holding the curve; a curve outside a node keeps its own.
static void updateRoot(animCurveDef *curve)
{
  // The update starts at the top because any level above may have taken its first or last time
  // from this curve.
  animNodeDef *root = animCurveRoot(curve);
  if (root)
    animNodeUpdateRange(root);
}

// Searches linearly for the first key not earlier than the new one and builds a new array around
// that position. With keys at 10, 20 and 30, a key at 25 stops at index 2 and gives 10, 20, 25,
// 30, while a key at 20 stops at index 1 and is refused.
void animCurveAddKey(animCurveDef *curve, animCurveKeyDef *key)
{
  int n = curve->keyCount;
  int at = 0;
  while (at < n && curve->keys[at]->time < key->time)
    at++;
  // Tested before anything is allocated or linked, so a refused key is left untouched.
  if (at < n && curve->keys[at]->time == key->time)
    return;
  animCurveKeyDef **keys = (animCurveKeyDef **)memAlloc((int64_t)(n + 1) * (int64_t)sizeof(*keys));
  if (at > 0)
    memcpy(keys, curve->keys, (size_t)at * sizeof(*keys));
  keys[at] = key;
  if (n > at)
    memcpy(keys + at + 1, curve->keys + at, (size_t)(n - at) * sizeof(*keys));
  memFree(curve->keys);
  curve->keys = keys;
  curve->keyCount = n + 1;
  key->curve = curve;
  // Needs the new array and count in place, because the range update reads the first and last
  // entries.
  updateRoot(curve);
}

// Compares pointers, not times, so a copy of a key with the same time is not found.
animCurveKeyDef *animCurveRemoveKey(animCurveDef *curve, animCurveKeyDef *key)
{
  int n = curve->keyCount;
  int at = 0;
  while (at < n && curve->keys[at] != key)
    at++;
  if (at == n)
    return NULL;
  // Stays NULL when the only key is removed, which keeps the rule that an empty curve has no
  // array.
  animCurveKeyDef **keys = NULL;
  if (n > 1) {
    keys = (animCurveKeyDef **)memAlloc((int64_t)(n - 1) * (int64_t)sizeof(*keys));
    if (at > 0)
      memcpy(keys, curve->keys, (size_t)at * sizeof(*keys));
    if (n - 1 > at)
      memcpy(keys + at, curve->keys + at + 1, (size_t)(n - 1 - at) * sizeof(*keys));
  }
  memFree(curve->keys);
  curve->keys = keys;
  curve->keyCount = n - 1;
  updateRoot(curve);
  return key;
}

// ---- lookups and spans ----

animNodeDef *animNodeRoot(animNodeDef *node)
{
  while (node && node->parent)
    node = node->parent;
  return node;
}

animNodeDef *animTrackRoot(const animTrackDef *track) { return track ? animNodeRoot(track->node) : NULL; }

animNodeDef *animCurveRoot(const animCurveDef *curve) { return curve ? animTrackRoot(curve->track) : NULL; }

void animCurveUpdateRange(animCurveDef *curve)
{
  // Relies on the sorted order: the two ends of the array are the extremes, so no key is scanned.
  if (curve->keyCount > 0) {
    curve->firstTime = curve->keys[0]->time;
    curve->lastTime = curve->keys[curve->keyCount - 1]->time;
  } else {
    curve->firstTime = curve->lastTime = -1;
  }
}

// Widens (*first, *last) by a child's span; a child without keys (-1) is skipped.
template <class T>
static void spanOf(const T *child, int32_t *first, int32_t *last)
{
  if (child->firstTime == -1 || child->lastTime == -1)
    return;
  // A -1 here means nothing has been gathered yet. Starting from (-1, -1), children spanning 10 to
  // 40 and then 5 to 20 give (10, 40) and then (5, 40).
  if (*first == -1 || child->firstTime < *first)
    *first = child->firstTime;
  if (*last == -1 || child->lastTime > *last)
    *last = child->lastTime;
}

void animTrackUpdateRange(animTrackDef *track)
{
  int32_t first = -1, last = -1;
  for (int i = 0; i < track->curveCount; i++) {
    // The child is refreshed before its span is read; otherwise the track would gather stale
    // times.
    animCurveUpdateRange(track->curves[i]);
    spanOf(track->curves[i], &first, &last);
  }
  track->firstTime = first;
  track->lastTime = last;
}

void animNodeUpdateRange(animNodeDef *node)
{
  // Gathered from scratch rather than widened from the stored span, so the range can also shrink
  // after a key is removed.
  int32_t first = -1, last = -1;
  for (int i = 0; i < node->trackCount; i++) {
    animTrackUpdateRange(node->tracks[i]);
    spanOf(node->tracks[i], &first, &last);
  }
  for (int i = 0; i < node->childCount; i++) {
    animNodeUpdateRange(node->children[i]);
    spanOf(node->children[i], &first, &last);
  }
  node->firstTime = first;
  node->lastTime = last;
}

// ---- the owners' nodes ----

// One row of an owner's fixed channels: a track and up to three curves.
struct ownerTrackDef {
  const char *track;
  // Unused places at the end are NULL, which stops the loop in ownerNodeNew.
  const char *curves[3];
};

// Indexed by the curve's place in its row, so the single curve of "Intensity" gets 180.
static const uint8_t curveColours[3] = {180, 30, 5};

static const ownerTrackDef objectTracks[] = {
    {"Position", {"x", "y", "z"}},
    {"Rotation", {"x", "y", "z"}},
    {"Scale", {"x", "y", "z"}},
    {"Visibilty", {"%", NULL, NULL}},
};
static const ownerTrackDef lightTracks[] = {
    {"Position", {"x", "y", "z"}},
    {"Color", {"red", "green", "blue"}},
    {"Intensity", {"i", NULL, NULL}},
};
static const ownerTrackDef cameraTracks[] = {
    {"Position", {"x", "y", "z"}},
    {"PointTo", {"x", "y", "z"}},
    {"Field Of View", {"degree", NULL, NULL}},
};

// The row count comes from the table's type, so a row added to a table needs no count changed
// here.
template <size_t N>
static animNodeDef *ownerNodeNew(const char *name, const ownerTrackDef (&tracks)[N])
{
  animNodeDef *node = animNodeNew(name, 0, 0);
  for (const ownerTrackDef &row : tracks) {
    animTrackDef *t = animTrackNew(row.track, 0, 0);
    for (int i = 0; i < 3 && row.curves[i]; i++)
      animTrackAddCurve(t, animCurveNew(row.curves[i], curveColours[i], 0));
    animNodeAddTrack(node, t);
  }
  return node;
}

animNodeDef *objectAnimNodeNew(const modObjDef *object) { return ownerNodeNew(object->def.name, objectTracks); }

animNodeDef *lightAnimNodeNew(const sceneLightDef *light) { return ownerNodeNew(light->name, lightTracks); }

animNodeDef *cameraAnimNodeNew(const cameraDef *camera) { return ownerNodeNew(camera->name, cameraTracks); }
