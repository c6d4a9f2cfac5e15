// Texture-coordinate projection: a plane, a cylinder and a sphere that give
// chosen faces of a mesh texel positions of a texture placed in space.  Each
// adds the texture to the mesh's texture array when it is missing, writes
// each chosen face's texturePos and textureIndex and sets its routine to
// draw3dFaceTexture.  Positions are int texels of level 0; values outside the
// texture are allowed (the face routines wrap them).
#pragma once

#include "list.h"
#include "vec3d.h"

struct obj3dDef;
struct midmapDef;

// Index of the texture in the mesh's texture array, appended (the array
// grown by one) when missing; -1 when memory ran out.
int obj3dTextureSlot(obj3dDef *mesh, midmapDef *texture);

// faces: a list whose items are face indices (cast to pointers, as
// listAdd((void *)(intptr_t)i)), or NULL for every face.  Indices outside the
// mesh are skipped.  Nothing happens for a NULL mesh or texture, a mesh
// without faces or vertices, or a degenerate placement (an axis parallel to
// the u axis or reference direction).  1 when the faces were projected; 0
// otherwise, also when memory ran out (faces projected before stay so).

// Planar: u along uAxis, v along normal x uAxis, centred on the origin's
// projection onto the plane (normal . p = d); suInv and svInv are 1 / size.
// normal and uAxis are normalised in place.
int obj3dProjectTexturePlane(obj3dDef *mesh, midmapDef *texture, listDef *faces, point3dDef *normal, float d,
                             vec3dDef *uAxis, const vec3dDef *origin, float suInv, float svInv);
// Cylindrical around axis through origin, the seam at the reference
// direction; hInv = 1 / height, wrap = turns of the texture round the axis.
// axis and ref are normalised in place.
int obj3dProjectTextureCylinder(obj3dDef *mesh, midmapDef *texture, listDef *faces, vec3dDef *axis, vec3dDef *ref,
                                const vec3dDef *origin, float hInv, float wrap);
// Spherical around origin with the poles on axis and the seam at ref (both
// taken as given).
int obj3dProjectTextureSphere(obj3dDef *mesh, midmapDef *texture, listDef *faces, const vec3dDef *axis,
                              const vec3dDef *ref, const vec3dDef *origin);
