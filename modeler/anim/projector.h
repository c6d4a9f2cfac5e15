// Texture projectors in the editor: the projector mode over one object
// (modDoc.projectorObject), its current projector (modDoc.currentProjector)
// and that projector's gizmo (modDoc.projectorGizmo), the tool that drags
// the gizmo (tool 1024), the drawing of the gizmo, the commands of the
// mode's toolboxes and header buttons, and the choice of its textures.
//
// The gizmo is the master copy of a plane, cylinder or sphere projector's
// placement while the mode is open: its matrix is the placement drawn and
// picked (translation(point1) x matrix2 x scale(point2)), matrix2 the
// projector's orientation, point1 its centre and point2 its size / 10; its
// guides are the move (centre), rotate (lower corner) and scale (upper
// corner) handles.  projectorApply copies it into the projector and maps the
// projector's textures onto the object's faces.  A UV projector has no gizmo.
//
// Face lists of projectors come from files and outlive mesh edits: every
// loop here passes over indices outside the mesh.  Every edit of a
// projector or of its UV layout records its own undo step of the projector
// object before it changes anything (projectorUndoStep, projint.h), which
// returns to the tool the edit was made in; a press or a commit that
// changes nothing keeps none.  Opening the mode records nothing.
#pragma once

#include <stddef.h>

#include "graphobj.h"

struct modDocDef;
struct modObjDef;
struct obj3dDef;
struct textureDef;
struct midmapDef;
struct toolGizmoDef;
struct txtProjDef;

// Services of the rendering library and the shell (filled by the program
// at start-up; the callers below answer for an empty slot, and without
// txtProjNew no projector is made).
struct projectorHooksDef {
  // A plane projector of the texture (NULL: none) named name.
  txtProjDef *(*txtProjNew)(textureDef *texture, const char *name);
  // Makes a shape projector a UV projector over the mesh's faces.
  txtProjDef *(*txtProjUvBuild)(txtProjDef *p, obj3dDef *mesh);
  // Copies a UV projector's points into its faces' texture positions.
  void (*txtProjUvToFaces)(txtProjDef *p, obj3dDef *mesh);
  // The texture chooser: the chosen texture's pyramid, or NULL.
  midmapDef *(*textureListWindow)(midmapDef *current);
  // Forgets the UV views' cached images (the colour texture changed).
  void (*dropUvViewBitmaps)();
  // Cuts a UV map open along seams; joins UV points per vertex (1 when done).
  int (*txtProjUvSplitEdges)(txtProjDef *p, const int *seams, int count, obj3dDef *mesh);
  int (*txtProjUvMergeVertices)(txtProjDef *p, const int *points, int count, obj3dDef *mesh);
};
extern projectorHooksDef projectorHooks;

// The callers of the table, one per slot the editor calls: each makes the
// call through its slot, and while the slot is empty does nothing and
// answers the value its comment names.  The editor calls these; only the
// places that act otherwise without the service (no prompt for a name
// without txtProjNew, a lost UV map left as it is without txtProjUvBuild)
// test the slot themselves.
inline txtProjDef *projectorBuildUvMap(txtProjDef *p, obj3dDef *mesh)  // NULL
{
  return projectorHooks.txtProjUvBuild ? projectorHooks.txtProjUvBuild(p, mesh) : NULL;
}
inline void projectorUvToFaces(txtProjDef *p, obj3dDef *mesh)
{
  if (projectorHooks.txtProjUvToFaces)
    projectorHooks.txtProjUvToFaces(p, mesh);
}
inline midmapDef *projectorChooseTexture(midmapDef *current)  // NULL: nothing chosen
{
  return projectorHooks.textureListWindow ? projectorHooks.textureListWindow(current) : NULL;
}
// The shell's UV views forget their cached images (the colour texture or
// its luminosity changed).
inline void projectorDropUvBitmaps()
{
  if (projectorHooks.dropUvViewBitmaps)
    projectorHooks.dropUvViewBitmaps();
}
inline int projectorSplitUvSeams(txtProjDef *p, const int *seams, int count, obj3dDef *mesh)  // 0
{
  return projectorHooks.txtProjUvSplitEdges ? projectorHooks.txtProjUvSplitEdges(p, seams, count, mesh) : 0;
}
inline int projectorMergeUvPoints(txtProjDef *p, const int *points, int count, obj3dDef *mesh)  // 0
{
  return projectorHooks.txtProjUvMergeVertices ? projectorHooks.txtProjUvMergeVertices(p, points, count, mesh) : 0;
}

// Smallest magnitude of a projector's size component: a zero size would
// divide by zero in the projections.
#define PROJECTOR_MIN_SIZE 0.001f

// ---- gizmo, mapping, drawing -------------------------------------------------

// The gizmo of a plane (a 10 x 10 square), cylinder (two rings and the
// axis) or sphere (three rings) projector, placed from the projector; NULL
// for a UV or NULL projector or when memory runs out.  Free with
// toolGizmoFree.
toolGizmoDef *projectorGizmoNew(const txtProjDef *p);
// Places doc's current projector from gizmo (its placement recomputed
// first, each size component kept at least PROJECTOR_MIN_SIZE from 0 with
// its sign) and maps its colour texture and gloss map onto the projector's
// faces of doc's projector object.  Without a gizmo only a UV projector is
// mapped.  Nothing without a current projector or a colour texture.
void projectorApply(modDocDef *doc, toolGizmoDef *gizmo);
// A UV projector that lost its map (no UV points, no seams) becomes a plane
// and gets a map from its faces again, and so is a UV projector again.
// Nothing for another projector, NULL, or without the rendering library's
// UV builder.
void projectorRebuildLostMap(txtProjDef *p, obj3dDef *mesh);
// Maps every projector of obj in array order (later ones win on shared
// faces) with all four maps; a UV projector that lost its map first gets it
// rebuilt from its faces.
void modObjApplyProjectors(modObjDef *obj);
// Overlay of tool 1024: the gizmo's wire in white with black borders and
// its three handle icons.  Nothing without a gizmo.
void drawProjector(graphObjDef *view);
// Tool 1024: a press on a handle moves (grid-snapped centre), rotates (whole
// degrees about the view's depth axis) or scales the gizmo; each drag step
// applies the projector and refreshes everything; a drag the views end
// (view.h) puts the gizmo and the projector back as the press found them;
// Enter leaves the mode; a right release opens the View popup.  1.
int projectorTool(int event, int x, int y, int key, graphObjDef *view);

// ---- the mode ----------------------------------------------------------------------

// Run by the toolbox column for tool ids 1024..1031: UV projectors without
// map rebuilt, a current projector chosen (with its gizmo), a UV projector
// moved to the UV vertex tool.
void projectorModeEnter();
// The current projector's kind 0..3, -1 without one.
int projectorKind();

// Asks a name and puts a new plane projector on the selected faces (kind
// faces; placed last) or the whole projector object (placed first), makes it
// current and chooses tool 1024; its undo step returns to the tool it was
// called from.  1.
int addTextureProjector();
// Remakes the current projector's gizmo and applies it.
void refreshTextureProjector();
// The four header buttons: kinds plane, cylinder, sphere, UV.  1.
int setPlaneProjector();
int setCylinderProjector();
int setSphereProjector();
int setUvProjector();
// Toolbox commands.  1.
int textureProjRm();
int textureProjFace();
int textureProjUp();
int textureProjDown();
int textureProjDraw();
int textureProjOk();
// The face-selection sub-mode entered by textureProjFace: Ok makes the
// selected faces of the projector object the projector's face list (an
// empty choice keeps the old one) and applies it; Cancel selects the
// projector's faces again (the object for a whole-object projector).
void projectorFaceSelOk();
void projectorFaceSelCancel();
// Outlines the projector's faces in the colour texture (yellow, wrapping)
// and rebuilds its pyramid; a warning without a colour texture.  1, and
// in *drawn (NULL allowed) the number of outline lines drawn.
int drawFacesOnTexture(int *drawn = NULL);

// Tool 1025 (UV vertices): the selection cut to one vertex record, the UV
// selection derived from it.  1.
int textureProjVtxSel();
// doc's UV selection from its mesh selection: the UV points of the selected
// vertices (kind vertices) or the UV edges of the selected edges (kind
// edges), each once; empty for other kinds.
void uvSelectFromMeshSelection();

// ---- texture choice -------------------------------------------------------------

// The colour texture and the gloss, bump and alpha maps through the texture
// chooser, with the size and monochrome questions.  1.
int textureProjImage();
int textureProjGloss();
int textureProjBump();
int textureProjAlpha();

// Tests: the tool's drag state and the hooks back to their start.
void projectorReset();
