// The undo ring: up to UNDO_RING_SIZE snapshots, kept in the document
// (undoStart, undoCount, undoRing), of whatever the selection kind edits:
// copies of objects, of the 2D shape set, of the 3D curve or of the blob.
// Undo works in the selection kinds of objects, faces, vertices and edges
// (0, 1, 2, 11), blobs (3), the 3D curve (5) and 2D shapes (6, 7); in any
// other kind recording and undoing do nothing.
#pragma once

#include "graphobj.h"
#include "moddoc.h"  // the entry kinds UNDO_...

// 1 when undo works in the selection kind.
int undoKindUndoable(int selKind);
// Pushes a step: the 33rd frees the oldest.  In shape, curve and blob kinds
// the entry kind is forced to theirs; in object kinds the selected objects
// (only the first record's outside kind 0) are copied with the ids of their
// scene list nodes.  0, recording nothing, when the kind is not undoable.
int undoRecord(int kind, const char *message, int returnToolId);
// Pushes an object step (UNDO_ADDED, UNDO_CHANGED or UNDO_DELETED) of the
// given objects whatever the selection kind edits: a command that builds
// or rebuilds an object from an editor records it so.  Objects not in the
// scene are left out.  1, or 0 for another kind.
int undoRecordObjects(int kind, modObjDef *const *objects, int count, const char *message, int returnToolId);
int undoRecordObject(int kind, modObjDef *object, const char *message, int returnToolId);
// The added step of a command that put its objects at the front of the
// scene list: the objects there beyond the objectsBefore the scene had.
// 0, recording nothing, when none came.
int undoRecordAddedFront(int objectsBefore, const char *message, int returnToolId);
// The tool a step of objects returns to: the user's own while it works on
// objects, else the object select tool (a step of objects is undone only in
// the object kinds, where an editor's tool would open an empty editor).
int undoUserTool();
// Marks the place where undo stops, for a change the ring cannot hold:
// undoBack never passes it, in any kind, and the Undo dialog lists nothing
// older.  A mark right after a mark is not repeated.
void undoMarkStop(const char *message);
// The newest entry is undone together with the one before it, as one step
// (a command that deletes some objects and adds others); nothing with fewer
// than two entries.
void undoJoinLast();
// The step of a parameter panel's edit that changes the selected objects
// (undoRecord of kind UNDO_CHANGED, returning to undoUserTool), taken before the
// change.  Edits of one field on one object in a row share one step: none is
// recorded while the newest step is the one this field's last edit made on
// that object.  UNDO_PANEL_NEW when a step was recorded (undoDropLast takes
// it back when the edit then changes nothing), UNDO_PANEL_SHARED when the
// edit shares the newest step, 0 when the kind is not undoable.
int undoRecordPanelEdit(const graphObjDef *field, const char *message);
// Frees the newest entry; nothing with an empty ring.
void undoDropLast();
// The Cancel of an editor: frees the newest entries while they are of kind
// (UNDO_SHAPES or UNDO_CURVE: a blob component's editor, whose blob step
// that opened it goes too), or of any of UNDO_SHAPES, UNDO_CURVE and
// UNDO_BLOB for UNDO_ANY_EDITOR (view.h: an editor with the editors it
// opened, a shape editor's path, a blob's components).  A later editor of
// the same kind would otherwise walk into the steps thrown away.
void undoDropEditorSteps(int kind);
// Frees the newest entry when it is step (undoNewestStep of moddoc.h, 0 for
// none) and changed nothing a scene file keeps nor which faces and objects
// are shown: a "changed" step (not joined to an older one) whose objects
// are exactly as it holds them, an "added" one (not joined) that names no
// object, or a whole-scene step (added, joined to a deleted one) whose
// objects are those it deleted, at their places, exactly as it holds them;
// neither may have made lights, cameras or textures.  A command that turned
// out to change nothing drops its own step so; an older step is never
// dropped.  1 when dropped.
int undoDropIfUnchanged(int step);
// undoRecord, then the step recorded (undoNewestStep); 0 when none was.
// (Inline: the call of undoRecord stays the caller's, as fuzz_ui's link
// wrapping sees it.)
inline int undoRecordStep(int kind, const char *message, int returnToolId)
{
  return undoRecord(kind, message, returnToolId) ? undoNewestStep() : 0;
}
// The scene's lights, cameras and textures as a command starts (undoKeepMade
// frees it).
struct undoSceneMarkDef {
  int count;           // -1 when memory ran out
  const void **items;  // owned
};
void undoSceneMark(undoSceneMarkDef *mark);
// The lights, cameras and textures the scene holds beyond mark, which the
// command made, go with its step (undoNewestStep after it recorded it): the
// step's Undo takes them out again, a texture only while no object uses it.
// When step is 0 or no longer the newest, a stop is marked with message
// instead (undoMarkStop).  Frees mark's array.
void undoKeepMade(undoSceneMarkDef *mark, int step, const char *message);
// Frees every entry; the ring starts at 0 again.
void undoClear();
// Frees what ring slot index owns and leaves it empty.
void undoFreeEntry(int index);
// Steps back n steps (newest first) as far as entries fit the selection
// kind, then rebuilds the toolbox column and refreshes.  A deleted object
// comes back with its node id at its place in the list.  A step taken in
// the shape, curve or blob editor returns to a tool of that editor.  The
// status line says undoStoppedText when a stop mark or an entry of another
// editor ends the walk and undoNothingText when nothing was given back;
// only steps taken are logged.  With a deformer open it only cancels the
// deformer.  A tool's live drag ends first.
void undoBack(int n);
extern const char undoStoppedText[];
extern const char undoNothingText[];
// The "Undo" dialog: the steps that undoBack would take, newest first,
// between "undo nothing" and "undo all"; a warning when there is none.
void undoDialog();
