// The File menu's scene commands (New, Load, Save, Save as, Save
// Incremental, Quit), the four recent files kept in the resource file with
// the menu's open hook that lists them, and "Add object from 3de file...".
//
// The scene file itself (reading, writing, the icon preview) is reached
// through appSceneFile, which holds the scene model's functions; tests put
// their own in.
#pragma once

#include "graphobj.h"

struct modDocDef;
struct rasterDef;
struct listDef;
struct dialogDef;

struct appSceneFileDef {
  // 1 when the file was read into the scene; 0 leaves the scene as it was.
  int (*load)(modDocDef *scene, const char *path);
  // 1 when the file was written; 0 keeps any old file.
  int (*save)(modDocDef *scene, const char *path);
  // Draws the file's icon into the 100 x 100 preview; 1 when drawn.
  int (*iconRead)(const char *path, rasterDef *target);
  // Why the last load failed; after a success, what it dropped ("" for
  // nothing).
  const char *(*loadMessage)();
};
extern appSceneFileDef appSceneFile;

// Menu callbacks.  Each returns 1, but fileQuit, which returns 0 and so ends
// the main loop.  Quit, New, Load and the recent files first ask "Save
// changes?" (fileAskSaveChanges); Cancel leaves everything as it was (Quit
// then returns 1).  New, like a load, empties the undo ring.
int fileNew(graphObjDef *w);
int fileLoad(graphObjDef *w);
int fileSave(graphObjDef *w);
int fileSaveAs(graphObjDef *w);
int fileSaveIncremental(graphObjDef *w);
int fileQuit(graphObjDef *w);
int mnuFileAdd(graphObjDef *w);
// The File menu's open hook: the menu as built, then a separator and one
// item per recent file that is set, newest first, stopping at the first
// missing or empty one.  1.
int fileMenuOpen(graphObjDef *w);

// Unsaved changes.  The document counts as changed when the file it would
// save differs from the one it was last saved to, loaded from or made new as
// (fileMarkSaved, which also puts the file name in the main window's title:
// "Zevora - name.3de"); before the first mark nothing counts as changed.
void fileMarkSaved();
int fileDocumentChanged();
// With a changed document, the question "Save changes?" (Yes, No, Cancel):
// Yes saves (Save as without a file name).  1 to go on (unchanged, No, or
// saved); 0 to keep everything (Cancel, or a save that failed or was
// cancelled).
int fileAskSaveChanges();
// The main window's close box: like Quit, the question first, then the
// main loop ends; Cancel keeps everything.  Ignored while a modal dialog is
// open.  Always 0: the window stays until the program has shut down.
int fileMainWindowClose(dialogDef *dlg);

// Reads path (made absolute from the current folder) into the document as
// the current scene: logs "load file : %s"; only when a scene was really
// read does it become the document's file name and the newest recent file
// (an entry already listed keeps its place), the undo ring is emptied (its
// steps were the replaced scene's) and the status line is emptied.  Then
// tool id 0, the toolbox column and a full refresh.  1 when the scene was
// read; otherwise the reason is shown in the status line and 0 returned.
int fileLoadPath(const char *path);

// Records path as the newest of lastLoadedFile1..4 (an entry already in the
// list leaves the list as it is) and rewrites the resource file when its
// path is known.  The result of that rewrite; 1 when nothing needed writing.
int updateRecentFiles(const char *path);
// Makes every relative recent-file entry absolute, as seen from the current
// folder (at start-up, the installation folder the shipped entries name
// their scenes in); the file dialogs move the current folder later.  The
// resource file is rewritten with the next recent file.
void recentFilesMakeAbsolute();

// The name Save Incremental gives path: the two last characters of the
// name without extension read as a number n; "scene07.3de" gives
// "scene08.3de", "scene.3de" "scene00.3de", "x99.3de" "x100.3de",
// "scene7.3de" "scene700.3de".  The extension is looked for in the file's
// own name only.  A new memAlloc'd text.
char *fileIncrementalName(const char *path);
// path with ".3de" appended when its own name has no extension; memAlloc'd.
char *fileWithSceneExtension(const char *path);

// Moves the objects of tmp at the list positions in chosen (integers in the
// item pointers) to the front of the document's objects: each face takes the
// document material of the same name and colour and shading values, or a
// copy of its own under the next free id; the textures their meshes use move
// along.  tmp keeps the rest.
void fileAddObjects(modDocDef *tmp, listDef *chosen);

// Adds the default scene's camera "Camera00" at (0, 0, 150) looking along
// -z (field of view 66, up and frame left unset), the light "Light00" at
// (0, 0, 200), the view camera at (0, 0, 150) looking along -z and the two
// built-in materials, to the document's (empty) lists.
void fileDefaultScene();

// Frees *text when set and makes it NULL.
void freeText(char **text);

// Installs the commands of this module in the command table.
void fileCommandsInstall();
// Tests: forgets the menu labels and gives appSceneFile the scene model's functions again.
void fileCommandsReset();
