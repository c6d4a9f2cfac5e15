// Animation tracks: the channels an object, light or camera may animate.
// A node (one per owner) holds tracks (one per property, "Position"), a track
// holds curves (one per component, "x"), a curve holds keys sorted by
// strictly increasing time.  Every level keeps the first and last key time
// below it (-1, -1 when there is none), so a viewer shows a channel's span
// without walking its keys.
//
// Nodes are made lazily by the animation tree (objectAnimNodeNew and its
// kin), copied with their object (modObjDup through sceneHooks.animNodeCopy)
// and freed with their owner (sceneHooks.animNodeFree).  Keys enter a curve
// only through animCurveAddKey.
//
// Child arrays are pointer arrays sized exactly to their count (NULL when
// empty), reallocated on every insertion and removal.  Track and curve names
// are borrowed constant strings.  A node keeps its own copy of its name: the
// owner's name string is freed and replaced by every rename, so a borrowed
// pointer would dangle (readers that want the current name ask the owner).
#pragma once

#include <stdint.h>

struct modObjDef;
struct sceneLightDef;
struct cameraDef;

struct animCurveDef;
struct animTrackDef;

// One key of a curve.
struct animCurveKeyDef {
  int32_t time;         // unique within its curve
  int32_t a;            // the five key values, stored and copied unchanged
  uint8_t b;
  int32_t c;
  uint8_t d;
  int32_t e;
  animCurveDef *curve;  // owning curve, NULL until inserted
};

// One component of a property.
struct animCurveDef {
  const char *name;             // borrowed
  uint8_t colour;               // cube index of its label: 180 red, 30 green, 5 blue
  int32_t user;                 // copied, never read
  int32_t firstTime, lastTime;  // first and last key time, -1 without keys
  int keyCount;
  animCurveKeyDef **keys;       // owned, sorted by time
  animTrackDef *track;          // owner, or NULL
};

// One animated property.
struct animTrackDef {
  const char *name;             // borrowed
  uint8_t colour;               // 0 for every track the system makes
  int32_t user;
  int32_t firstTime, lastTime;  // span of its curves' keys, -1 when none
  int curveCount;
  animCurveDef **curves;        // owned
  struct animNodeDef *node;     // owner, or NULL
};

// The channels of one owner.
struct animNodeDef {
  char *name;                   // owned copy of the owner's name at creation
  uint8_t colour;               // label colour in the tree; 0 for nodes the system makes
  int32_t user;
  int32_t firstTime, lastTime;  // span of every key below, -1 when none
  int trackCount;
  animTrackDef **tracks;        // owned
  int childCount;
  animNodeDef **children;       // owned
  animNodeDef *parent;          // NULL for a top node
};

// ---- construction and release (records from memAlloc, zero-filled) ----

// A key with the six values and no curve.
animCurveKeyDef *animCurveKeyNew(int32_t time, int32_t a, uint8_t b, int32_t c, uint8_t d, int32_t e);
// An unattached key with the same six values.
animCurveKeyDef *animCurveKeyCopy(const animCurveKeyDef *key);
void animCurveKeyFree(animCurveKeyDef *key);  // NULL ignored
// Empty records, both times -1.  animNodeNew copies the name (NULL: none).
animCurveDef *animCurveNew(const char *name, uint8_t colour, int32_t user);
animTrackDef *animTrackNew(const char *name, uint8_t colour, int32_t user);
animNodeDef *animNodeNew(const char *name, uint8_t colour, int32_t user);
// Append the child last and set its back pointer; spans are not recomputed.
// Each returns its first argument.
animTrackDef *animTrackAddCurve(animTrackDef *track, animCurveDef *curve);
animNodeDef *animNodeAddTrack(animNodeDef *node, animTrackDef *track);
animNodeDef *animNodeAddChild(animNodeDef *node, animNodeDef *child);
// Free the record with everything it owns (keys, curves, tracks, child
// nodes); NULL ignored.  Only the node's own name copy is freed.
void animCurveFree(animCurveDef *curve);
void animTrackFree(animTrackDef *track);
void animNodeFree(animNodeDef *node);

// ---- copies (the source is not changed) ----

// Same name pointer, colour, user value and span; a copy of every key.
animCurveDef *animCurveCopy(const animCurveDef *curve);
// Same name pointer, colour, user value and span; a copy of every curve in order.
animTrackDef *animTrackCopy(const animTrackDef *track);
// NULL for NULL; else a node named name (copied) with the source's colour,
// user value and span, a copy of each track, and a copy of each child node
// under the child's own name.
animNodeDef *animNodeCopy(const animNodeDef *node, const char *name);

// ---- keys ----

// Inserts the key in time order, sets its curve and brings the spans of the
// whole tree holding the curve up to date.  When a key of that time is
// already there nothing changes and the caller keeps the key.
void animCurveAddKey(animCurveDef *curve, animCurveKeyDef *key);
// Takes that key (by identity) out of the curve and returns it, not freed;
// spans brought up to date.  NULL when the key is not in the curve.
animCurveKeyDef *animCurveRemoveKey(animCurveDef *curve, animCurveKeyDef *key);

// ---- lookups and spans ----

// The top node above node (node itself without a parent); NULL for NULL.
animNodeDef *animNodeRoot(animNodeDef *node);
// animNodeRoot of the track's node; NULL when it has none.
animNodeDef *animTrackRoot(const animTrackDef *track);
// animTrackRoot of the curve's track; NULL when it has none.
animNodeDef *animCurveRoot(const animCurveDef *curve);
// Recompute first and last times, children before parents; a child whose
// span is -1 is skipped.
void animCurveUpdateRange(animCurveDef *curve);
void animTrackUpdateRange(animTrackDef *track);
void animNodeUpdateRange(animNodeDef *node);

// ---- the owners' nodes (made by the animation tree) ----

// A node named after the owner with its fixed tracks and curves:
//   object: "Position", "Rotation", "Scale" (x, y, z), "Visibilty" (%)
//   light:  "Position" (x, y, z), "Color" (red, green, blue), "Intensity" (i)
//   camera: "Position", "PointTo" (x, y, z), "Field Of View" (degree)
// The first curve of a track is red (180), the second green (30), the third
// blue (5); everything else colour 0, user 0, times -1.
animNodeDef *objectAnimNodeNew(const modObjDef *object);
animNodeDef *lightAnimNodeNew(const sceneLightDef *light);
animNodeDef *cameraAnimNodeNew(const cameraDef *camera);

