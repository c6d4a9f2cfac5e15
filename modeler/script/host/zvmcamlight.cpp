// Camera and light builtins.
#include "zvmcamlight.h"

#include <math.h>
#include <stdio.h>

#include "list.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenelight.h"
#include "tables.h"
#include "zvmem.h"
#include "zvmhost.h"

namespace {

// Lets scripts create, inspect and change the cameras and lights held in the global modDoc. Both
// kinds can aim in two ways, at a free target point or at a linked object with an optional vertex
// and offset, and templates shared by the two kinds carry out the linking and its checks. Those
// templates end in reaim, whose overloads pick the camera or the light update, so the derived
// direction follows the new target. Free aiming is refused while a link exists, so a script must
// remove the link before it sets a target point. The two row tables connect the functions to their
// script names, and zvmCamLightDeclare registers them.
const int CAM = ZVM_KIND_CAMERA, LIGHT = ZVM_KIND_LIGHT;

// The result can be null, so each caller either tests it or hands it to a helper that does, such
// as pointVertex or pointTo.
cameraDef *camOf(scriptContextDef *ctx, int32_t w) { return (cameraDef *)zvmRecord(ctx, w, CAM); }
sceneLightDef *lightOf(scriptContextDef *ctx, int32_t w) { return (sceneLightDef *)zvmRecord(ctx, w, LIGHT); }

// Copies the point or vector a word names into *dst; 0 when it names none.
int copyPoint(scriptContextDef *ctx, point3dDef *dst, int32_t word)
{
  // Filled in by zvmVectorOf, so that the copy knows whether the source is a point or a vector.
  // The destination is written as a plain vector in either case.
  int kind = 0;
  vec3dDef *v = zvmVectorOf(ctx, word, &kind);
  if (v)
    zvmVectorCopy(dst, VM_KIND_VECTOR, v, kind);
  // When the word names nothing, *dst has not been touched, so callers can pass a live field of a
  // record and use the result to decide whether an update is due.
  return v != NULL;
}

// ---- aiming, shared by cameras and lights ----

// The record's target recomputed from its link (when it has one) and its
// direction from its position to the target.
void reaim(cameraDef *c) { updateCameraFrame(c); }
// An overload under the same name, so the templates below compile for both record types without
// knowing which update function belongs to which.
void reaim(sceneLightDef *l) { updateLightAim(l); }

// Links r to obj, one of the scene's objects (a copy made for an export is
// not, and changes nothing), aiming at its centre; NULL unlinks, the target
// staying where it is.  1 when the link changed.
template <typename R> int linkTo(R *r, modObjDef *obj)
{
  // A null obj skips the search and goes on, because null is the request to unlink. Only an object
  // absent from the scene's list is turned away, before anything has been written.
  if (obj && listIndexOf(modDoc.objects, obj) < 0)
    return 0;
  // The link is stored before reaim runs, as the target is worked out from it.
  r->pointedObject = obj;
  if (obj) {
    // The cast limits the assignment to the vec3dDef part of aim, which is all that a centre
    // provides.
    static_cast<vec3dDef &>(r->aim) = obj->center;
    // A new link starts at the centre with no offset. Without this reset a vertex number chosen on
    // the previous object would survive: vertex 40 means nothing on a mesh with 8 vertices.
    r->pointedVertex = -1;
    r->pointedDelta = point3dDef{};
  }
  // Runs for an unlink too, once the link is cleared.
  reaim(r);
  return 1;
}

// The linked vertex: -1 for the object's centre, else one of its mesh's
// vertices; any other number, or no link, changes nothing.
template <typename R> void pointVertex(R *r, int v)
{
  // The order of the tests matters, since the mesh can be read only once r and its link are known
  // to exist. With 8 vertices the accepted numbers are -1 to 7.
  if (!r || !r->pointedObject || v < -1 || v >= r->pointedObject->mesh.nbVertices)
    return;
  r->pointedVertex = v;
  reaim(r);
}

// Sets the offset from the linked point. Without a link the word is not even looked at, and a word
// that names no point leaves both offset and aim as they were.
template <typename R> void pointDelta(scriptContextDef *ctx, R *r, int32_t word)
{
  // copyPoint comes last because it writes: by then the record and its link have been checked, and
  // the aim is refreshed only after a successful copy.
  if (r && r->pointedObject && copyPoint(ctx, &r->pointedDelta, word))
    reaim(r);
}

// A free target; nothing for a linked record.
template <typename R> int pointTo(scriptContextDef *ctx, R *r, int32_t word)
{
  // As in pointDelta, the copy is the last test, so a refused call leaves the old target in place.
  if (!r || r->pointedObject || !copyPoint(ctx, &r->aim, word))
    return 0;
  // Reports success instead of calling reaim, because the callers differ: a light has to be marked
  // as a spot first, a camera only needs its frame updated.
  return 1;
}

// The debugger text of both kinds.
const char *printNamed(const char *label, const void *record, const char *name, const vec3dDef *pos)
{
  // One buffer serves both kinds, so printing a light overwrites the text of a camera printed
  // before it. Use or copy the text before the next call.
  static char text[512];
  return zvmPrintf(text, sizeof text, label, record, "\n  name = %s\n  pos\n    x = %g\n    y = %g\n    z = %g",
                   name ? name : "", pos ? (double)pos->x : 0.0, pos ? (double)pos->y : 0.0,
                   pos ? (double)pos->z : 0.0);
}

// ---- cameras ----

int32_t cNew(scriptContextDef *ctx, const int32_t *)
{
  // The camera is completed before it joins the scene, so the list does not receive one without a
  // name.
  cameraDef *c = cameraNew();
  if (c) {
    c->name = memStrdup("camera");
    // -1 selects the centre of a linked object, whereas 0 would be a vertex number.
    c->pointedVertex = -1;
  }
  // The three ways to fail share one exit, and the list append is tried last. A camera that did
  // not get into the list belongs to nobody else and is freed here; c may be null at that point,
  // if cameraNew was what failed. The script then receives 0.
  if (!c || !c->name || !listAppend(&modDoc.cameras, c)) {
    cameraFree(c);
    return 0;
  }
  // From here on the scene's list holds the camera, and the script only has a word that names it.
  return zvmWord(ctx, c, CAM);
}
int32_t cGetName(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, CAM, &cameraDef::name); }
int32_t cSetName(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, CAM, &cameraDef::name); }
int32_t cGetPos(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, CAM, &cameraDef::position); }
int32_t cSetPos(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  // The direction runs from the position to the target, so moving the camera makes it stale until
  // the frame is updated. This is why the position does not use the plain zvmSetPoint.
  if (c && copyPoint(ctx, &c->position, a[1]))
    updateCameraFrame(c);
  return 0;
}
int32_t cGetFov(scriptContextDef *ctx, const int32_t *a) { return zvmGetFloat(ctx, a, CAM, &cameraDef::fov); }
int32_t cSetFov(scriptContextDef *ctx, const int32_t *a) { return zvmSetFloat(ctx, a, CAM, &cameraDef::fov); }
int32_t cGetUp(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, CAM, &cameraDef::up); }
int32_t cSetUp(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  // The vector is brought to unit length before the frame is updated, so a script may pass any
  // length: (0, 0, 2) is stored as (0, 0, 1), and that is also what cGetUp returns afterwards.
  if (c && copyPoint(ctx, &c->up, a[1])) {
    vec3dNormalize(&c->up);
    updateCameraFrame(c);
  }
  return 0;
}
int32_t cGetPointTo(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, CAM, &cameraDef::aim); }
// The direction is a derived value, so the table offers no setter; a script changes it through the
// position, the target or the link.
int32_t cGetDir(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, CAM, &cameraDef::direction); }
int32_t cSetPointTo(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  // The frame is updated only if the target was accepted. For a linked camera pointTo returns 0
  // and the call has no effect.
  if (pointTo(ctx, c, a[1]))
    updateCameraFrame(c);
  return 0;
}
int32_t cGetPointedObject(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  return c ? zvmWord(ctx, c->pointedObject, ZVM_KIND_OBJECT) : 0;
}
int32_t cSetPointedObj(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  // A zero word and a word that names no object both leave obj null, but they mean different
  // things. The first asks to unlink; the second is a bad argument.
  modObjDef *obj = a[1] ? (modObjDef *)zvmRecord(ctx, a[1], ZVM_KIND_OBJECT) : NULL;
  // Testing a[1] again separates the two cases, so a bad word keeps the present link instead of
  // silently removing it.
  if (c && (obj || !a[1]))
    linkTo(c, obj);
  return 0;
}
int32_t cGetPointedVertexNum(scriptContextDef *ctx, const int32_t *a)
{
  cameraDef *c = camOf(ctx, a[0]);
  // -1 has three meanings for a script: the centre of the linked object, no link at all, or a word
  // that names no camera. zvmCameraGetPointedObject tells the first from the others.
  return c && c->pointedObject ? c->pointedVertex : -1;
}
int32_t cSetPointedVertexNum(scriptContextDef *ctx, const int32_t *a)
{
  // The lookup result goes in unchecked because pointVertex tests for null itself, along with the
  // link and the range.
  pointVertex(camOf(ctx, a[0]), a[1]);
  return 0;
}
int32_t cGetPointedDelta(scriptContextDef *ctx, const int32_t *a)
{
  // Returns the stored offset whether or not the camera is linked; unlinking does not clear it,
  // but the next link does.
  return zvmGetPoint(ctx, a, CAM, &cameraDef::pointedDelta);
}
int32_t cSetPointedDelta(scriptContextDef *ctx, const int32_t *a)
{
  pointDelta(ctx, camOf(ctx, a[0]), a[1]);
  return 0;
}
// The POV and RIB commands are kept as text on the record, and nothing here parses them.
int32_t cGetPov(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, CAM, &cameraDef::povText); }
int32_t cSetPov(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, CAM, &cameraDef::povText); }
int32_t cGetRib(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, CAM, &cameraDef::ribText); }
int32_t cSetRib(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, CAM, &cameraDef::ribText); }

const char *printCamera(const char *label, int value)
{
  cameraDef *c = (cameraDef *)zvmPrintRecord(value, CAM);
  // The address of the position is taken only when there is a camera, so printNamed gets a null it
  // can recognise and prints zeros.
  return printNamed(label, c, c ? c->name : NULL, c ? &c->position : NULL);
}

// ---- lights ----

int32_t lNew(scriptContextDef *ctx, const int32_t *)
{
  // Same scheme as cNew: fill in the light, append it last, and free it if any step failed.
  sceneLightDef *l = lightNew();
  if (l) {
    l->name = memStrdup("light");
    l->pointedVertex = -1;
  }
  // Once listAppend has succeeded the light must not be freed here, since the scene's list then
  // refers to it.
  if (!l || !l->name || !listAppend(&modDoc.lights, l)) {
    lightFree(l);
    return 0;
  }
  return zvmWord(ctx, l, LIGHT);
}
int32_t lGetName(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, LIGHT, &sceneLightDef::name); }
int32_t lSetName(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, LIGHT, &sceneLightDef::name); }
int32_t lGetPos(scriptContextDef *ctx, const int32_t *a)
{
  // The record type is spelled out because a pointer to an inherited member has the base class in
  // its type, and deduction would then settle on that base instead of sceneLightDef. The other
  // calls here that name sceneLightDef in angle brackets follow the same form.
  return zvmGetPoint<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::pos);
}
int32_t lSetPos(scriptContextDef *ctx, const int32_t *a)
{
  return zvmSetPoint<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::pos);
}
int32_t lGetIntensity(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetFloat<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::intensity);
}
int32_t lSetIntensity(scriptContextDef *ctx, const int32_t *a)
{
  return zvmSetFloat<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::intensity);
}
int32_t lGetColor(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // Packs the colour as red, green and blue from high to low byte: 255, 128, 0 gives 0xFF8000. The
  // masks stop a component outside 0 to 255 from spilling into its neighbour. A null light gives
  // 0, which is also the value of black.
  return l ? (l->red & 255) << 16 | (l->green & 255) << 8 | (l->blue & 255) : 0;
}
int32_t lSetColor(scriptContextDef *ctx, const int32_t *a)
{
  if (sceneLightDef *l = lightOf(ctx, a[0])) {
    // The reverse of lGetColor. Shifts bind tighter than &, so each component is moved down first
    // and then cut to 8 bits; bits above the red byte are dropped, and 0x01FF8000 still gives 255,
    // 128, 0.
    l->red = a[1] >> 16 & 255;
    l->green = a[1] >> 8 & 255;
    l->blue = a[1] & 255;
  }
  return 0;
}
int32_t lGetFallOffBegin(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetFloat<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::fallBegin);
}
int32_t lSetFallOffBegin(scriptContextDef *ctx, const int32_t *a)
{
  if (sceneLightDef *l = lightOf(ctx, a[0])) {
    l->fallBegin = zvmFloatArg(a, 1);
    // The square is stored beside the radius, so a radius of 3 keeps 9 with it. Any code that
    // changes fallBegin has to renew fallBegin2 as well, which is why the plain float setter is
    // not used.
    l->fallBegin2 = squareFloat(l->fallBegin);
  }
  return 0;
}
int32_t lGetFallOffEnd(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetFloat<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::fallEnd);
}
int32_t lSetFallOffEnd(scriptContextDef *ctx, const int32_t *a)
{
  if (sceneLightDef *l = lightOf(ctx, a[0])) {
    float end = zvmFloatArg(a, 1);
    // The end is raised to the begin radius if it is smaller: with a begin of 10, a request for 4
    // stores 10. The comparison uses the begin radius as it is at this moment, so a script that
    // sets both should set the begin first.
    l->fallEnd = end < l->fallBegin ? l->fallBegin : end;
    // Squares the stored value, not the argument, so in the example above it holds 100 and not 16.
    l->fallEnd2 = squareFloat(l->fallEnd);
  }
  return 0;
}
int32_t lIsSpot(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // The && yields exactly 0 or 1, which fits the bool in the declaration whatever non-zero value
  // spot might hold.
  return l && l->spot;
}
int32_t lGetPointTo(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, LIGHT, &sceneLightDef::aim); }
int32_t lGetDir(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetPoint<sceneLightDef>(ctx, a, LIGHT, &sceneLightDef::spotDir);
}
int32_t lSetPointTo(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // Only an accepted target turns the light into a spot. A linked light, or a word that names no
  // point, leaves the flag alone.
  if (pointTo(ctx, l, a[1])) {
    // Set before the update, so updateLightAim already sees a spot light.
    l->spot = 1;
    updateLightAim(l);
  }
  return 0;
}
int32_t lGetFullAngle(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // The angle is converted to float before it is made into a word, because zvmFloatWord carries a
  // float to the script.
  return zvmFloatWord(l ? (float)l->spotInner : 0.0f);
}
int32_t lGetOffAngle(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  return zvmFloatWord(l ? (float)l->spotOuter : 0.0f);
}
// Only a spot light takes cone angles; the off-light cone is never narrower
// than the full-light one.
int32_t lSetFullAngle(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  if (l && l->spot) {
    // The argument passes through degWhole and degIndex before it is stored, so a script that
    // reads the angle back gets the adjusted value, which can differ from the one it gave.
    l->spotInner = degIndex(degWhole(zvmFloatArg(a, 1)));
    // The cosine is kept next to the angle and computed from the stored value, so the two agree.
    // Whoever writes spotInner elsewhere must renew it too.
    l->spotCosInner = cosDeg(l->spotInner);
  }
  return 0;
}
int32_t lSetOffAngle(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  if (l && l->spot) {
    int deg = degIndex(degWhole(zvmFloatArg(a, 1)));
    // With a full-light angle of 30, a deg of 20 is raised to 30 while 45 is kept. The full-light
    // angle is read as it stands now, so set it before this one.
    l->spotOuter = deg < l->spotInner ? l->spotInner : deg;
    // Taken after the limit has been applied, so the cosine belongs to the angle that was really
    // stored.
    l->spotCosOuter = cosDeg(l->spotOuter);
  }
  return 0;
}
int32_t lGetPointedObject(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // A light that is not a spot reports no object, even if the record still holds a link.
  return l && l->spot ? zvmWord(ctx, l->pointedObject, ZVM_KIND_OBJECT) : 0;
}
// A light linked to an object becomes a spot light aimed at it.
int32_t lSetPointedObj(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  modObjDef *obj = a[1] ? (modObjDef *)zvmRecord(ctx, a[1], ZVM_KIND_OBJECT) : NULL;
  // The order carries the meaning: the word is judged first, then linkTo does the work and tells
  // whether the object was accepted, and the final obj keeps an unlink from making the light a
  // spot. An unlink leaves the spot flag as it was.
  if (l && (obj || !a[1]) && linkTo(l, obj) && obj)
    l->spot = 1;
  return 0;
}
int32_t lGetPointedVertexNum(scriptContextDef *ctx, const int32_t *a)
{
  sceneLightDef *l = lightOf(ctx, a[0]);
  // Besides the centre, -1 also answers for a light that is no spot, has no link or does not
  // exist.
  return l && l->spot && l->pointedObject ? l->pointedVertex : -1;
}
int32_t lSetPointedVertexNum(scriptContextDef *ctx, const int32_t *a)
{
  // pointVertex does not ask whether the light is a spot; a link and a valid number are enough.
  pointVertex(lightOf(ctx, a[0]), a[1]);
  return 0;
}
int32_t lGetPointedDelta(scriptContextDef *ctx, const int32_t *a)
{
  return zvmGetPoint(ctx, a, LIGHT, &sceneLightDef::pointedDelta);
}
int32_t lSetPointedDelta(scriptContextDef *ctx, const int32_t *a)
{
  // A null light is filtered out in pointDelta, and the script gets no sign of whether the offset
  // was taken.
  pointDelta(ctx, lightOf(ctx, a[0]), a[1]);
  return 0;
}
int32_t lGetPov(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, LIGHT, &sceneLightDef::povText); }
int32_t lSetPov(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, LIGHT, &sceneLightDef::povText); }
int32_t lGetRib(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, LIGHT, &sceneLightDef::ribText); }
int32_t lSetRib(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, LIGHT, &sceneLightDef::ribText); }

const char *printLight(const char *label, int value)
{
  sceneLightDef *l = (sceneLightDef *)zvmPrintRecord(value, LIGHT);
  // Null stands for a missing light in all three values, and printNamed replaces the name and the
  // coordinates with defaults.
  return printNamed(label, l, l ? l->name : NULL, l ? &l->pos : NULL);
}

// ---- declarations ----

const scriptFuncRowDef cameraRows[] = {
    {cNew, "extern funcdef zvmCamera zvmCameraNew(void);", "Creates a new camera and add it to the current scene."},
    {cGetName, "extern funcdef string zvmCameraGetName(zvmCamera camera);", "Returns the camera's name."},
    {cSetName, "extern funcdef void zvmCameraSetName(zvmCamera camera, string name);", "Sets the camera's name."},
    {cGetPos, "extern funcdef point3d zvmCameraGetPos(zvmCamera camera);", "Returns the camera's position."},
    {cSetPos, "extern funcdef void zvmCameraSetPos(zvmCamera camera, point3d pos);", "Sets the camera's position."},
    {cGetFov, "extern funcdef float zvmCameraGetFov(zvmCamera camera);", "Returns the camera's field of view."},
    {cSetFov, "extern funcdef void zvmCameraSetFov(zvmCamera camera, float fov);", "Sets the camera's field of view."},
    {cGetUp, "extern funcdef vector3d zvmCameraGetUp(zvmCamera camera);", "Returns the camera's up vector."},
    {cSetUp, "extern funcdef void zvmCameraSetUp(zvmCamera camera, vector3d up);", "Sets the camera's up vector."},
    {cGetPointTo, "extern funcdef point3d zvmCameraGetPointTo(zvmCamera camera);",
     "Returns the camera's spot camera target."},
    {cGetDir, "extern funcdef vector3d zvmCameraGetDir(zvmCamera camera);", "Returns the camera's direction."},
    {cSetPointTo, "extern funcdef void zvmCameraSetPointTo(zvmCamera camera,point3d target);",
     "Sets the camera's target (and set the camera to be a spot camera)."},
    {cGetPointedObject, "extern funcdef zvmObject zvmCameraGetPointedObject(zvmCamera camera);",
     "Returns the camera's pointed object (null if none, or if it's not a spot camera)."},
    {cSetPointedObj, "extern funcdef void zvmCameraSetPointedObj(zvmCamera camera, zvmObject obj);",
     "Sets the camera's pointed object (null to remove the link).         The camera is set to be a spot camera, "
     "and to target the object center."},
    {cGetPointedVertexNum, "extern funcdef int zvmCameraGetPointedVertexNum(zvmCamera camera);",
     "Returns the camera's pointed vertex number (-1 if it is the pointed object center, or if it's not a spot "
     "camera)."},
    {cSetPointedVertexNum, "extern funcdef void zvmCameraSetPointedVertexNum(zvmCamera camera, int vertexNum);",
     "Sets the camera's pointed vertex number (-1 to the poined object center)."},
    {cGetPointedDelta, "extern funcdef vector3d zvmCameraGetPointedDelta(zvmCamera camera);",
     "Returns the camera's displacement from the pointed point."},
    {cSetPointedDelta, "extern funcdef void zvmCameraSetPointedDelta(zvmCamera camera, vector3d delta);",
     "Sets the camera's displacement to the pointed point."},
    {cGetPov, "extern funcdef string zvmCameraGetPovCmd(zvmCamera camera);", "Returns the camera's POV command."},
    {cSetPov, "extern funcdef void zvmCameraSetPovCmd(zvmCamera camera, string cmd);", "Sets the camera's POV command."},
    {cGetRib, "extern funcdef string zvmCameraGetRibCmd(zvmCamera camera);", "Returns the camera's RIB command."},
    {cSetRib, "extern funcdef void zvmCameraSetRibCmd(zvmCamera camera, string cmd);", "Sets the camera's RIB command."},
};

// Declared types have to match the words the functions exchange: rgbColor is the packed integer of
// lGetColor, and float results are made by zvmFloatWord or zvmGetFloat. As with cameras, the
// record is a[0] and the new value a[1], except for lNew, which ignores its arguments.
const scriptFuncRowDef lightRows[] = {
    {lNew, "extern funcdef zvmLight zvmLightNew(void);", "Creates a new light and add it to the current scene."},
    {lGetName, "extern funcdef string zvmLightGetName(zvmLight light);", "Returns the light's name."},
    {lSetName, "extern funcdef void zvmLightSetName(zvmLight light, string name);", "Sets the light's name."},
    {lGetPos, "extern funcdef point3d zvmLightGetPos(zvmLight light);", "Returns the light's position."},
    {lSetPos, "extern funcdef void zvmLightSetPos(zvmLight light, point3d pos);", "Sets the light's position."},
    {lGetIntensity, "extern funcdef float zvmLightGetIntensity(zvmLight light);", "Returns the light's intensity."},
    {lSetIntensity, "extern funcdef void zvmLightSetIntensity(zvmLight light, float intensity);",
     "Sets the light's intensity."},
    {lGetColor, "extern funcdef rgbColor zvmLightGetColor(zvmLight light);", "Returns the light's color (rgb)."},
    {lSetColor, "extern funcdef void zvmLightSetColor(zvmLight light, rgbColor rgb);", "Sets the light's color (rgb)."},
    {lGetFallOffBegin, "extern funcdef float zvmLightGetFallOffBegin(zvmLight light);",
     "Returns the light's full light radius (0 if none defined)."},
    {lSetFallOffBegin, "extern funcdef void zvmLightSetFallOffBegin(zvmLight light, float fallOff);",
     "Sets the light's full light radius."},
    {lGetFallOffEnd, "extern funcdef float zvmLightGetFallOffEnd(zvmLight light);",
     "Returns the light's radius (no lightning further)."},
    {lSetFallOffEnd, "extern funcdef void zvmLightSetFallOffEnd(zvmLight light, float fallOff);",
     "Sets the light's radius."},
    {lIsSpot, "extern funcdef bool zvmLightIsSpotLight(zvmLight ligh);", "Returns true if the light is a spot light."},
    {lGetPointTo, "extern funcdef point3d zvmLightGetPointTo(zvmLight light);", "Returns the light's spot light target."},
    {lGetDir, "extern funcdef vector3d zvmLightGetDir(zvmLight light);", "Returns the light's direction."},
    {lSetPointTo, "extern funcdef void zvmLightSetPointTo(zvmLight light,point3d target);",
     "Sets the light's target (and set the light to be a spot light)."},
    {lGetFullAngle, "extern funcdef float zvmLightGetFullLightAngle(zvmLight light);",
     "Returns the light's full light cone angle in degree."},
    {lSetFullAngle, "extern funcdef void zvmLightSetFullLightAngle(zvmLight light, float angle);",
     "Sets the light's full light cone angle in degree (do nothing if the light is not a spot light)."},
    {lGetOffAngle, "extern funcdef float zvmLightGetOffLightAngle(zvmLight light);",
     "Returns the light's off light cone angle in degree."},
    {lSetOffAngle, "extern funcdef void zvmLightSetOffLightAngle(zvmLight light, float angle);",
     "Sets the light's off light cone angle in degree (do nothing if the light is not a spot light)."},
    {lGetPointedObject, "extern funcdef zvmObject zvmLightGetPointedObject(zvmLight light);",
     "Returns the light's pointed object (null if none, or if it's not a spot light)."},
    {lSetPointedObj, "extern funcdef void zvmLightSetPointedObj(zvmLight light, zvmObject obj);",
     "Sets the light's pointed object (null to remove the link).         The light is set to be a spot light, and "
     "to target the object center."},
    {lGetPointedVertexNum, "extern funcdef int zvmLightGetPointedVertexNum(zvmLight light);",
     "Returns the light's pointed vertex number (-1 if it is the pointed object center, or if it's not a spot "
     "light)."},
    {lSetPointedVertexNum, "extern funcdef void zvmLightSetPointedVertexNum(zvmLight light, int vertexNum);",
     "Sets the light's pointed vertex number (-1 to the poined object center)."},
    {lGetPointedDelta, "extern funcdef vector3d zvmLightGetPointedDelta(zvmLight light);",
     "Returns the light's displacement from the pointed point."},
    {lSetPointedDelta, "extern funcdef void zvmLightSetPointedDelta(zvmLight light, vector3d delta);",
     "Sets the light's displacement to the pointed point."},
    {lGetPov, "extern funcdef string zvmLightGetPovCmd(zvmLight light);", "Returns the light's POV command."},
    {lSetPov, "extern funcdef void zvmLightSetPovCmd(zvmLight light, string cmd);", "Sets the light's POV command."},
    {lGetRib, "extern funcdef string zvmLightGetRibCmd(zvmLight light);", "Returns the light's RIB command."},
    {lSetRib, "extern funcdef void zvmLightSetRibCmd(zvmLight light, string cmd);", "Sets the light's RIB command."},
};

}  // namespace

// Cameras and lights do not refer to each other, but both tables mention zvmObject, a type that is
// not declared here and has to come from elsewhere.
void zvmCamLightDeclare(scriptContextDef *ctx)
{
  // The text is appended piece by piece, so each heading must precede its family and the closing
  // tag must follow it before the next section begins.
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmCamera\"> Cameras</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmCamera", "Defines Cameras", printCamera, ZVM_ROWS(cameraRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmLight\"> Lights</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmLight", "Defines Lights", printLight, ZVM_ROWS(lightRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
