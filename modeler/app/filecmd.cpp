// File menu commands, recent files and adding objects from a scene file.
#include "filecmd.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "actlog.h"
#include "commands.h"
#include "csg3d.h"
#include "filesel.h"
#include "mainwin.h"
#include "menu.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "multisel.h"
#include "paths.h"
#include "projrec.h"
#include "resource.h"
#include "scenefile.h"
#include "scenemat.h"
#include "texture.h"
#include "toolbox.h"
#include "wingraph.h"
#include "toolid.h"
#include "undo.h"
#include "zvmem.h"

static const appSceneFileDef sceneFileFunctions = {sceneLoad, sceneSave, sceneIconRead, sceneLoadMessage};
appSceneFileDef appSceneFile = sceneFileFunctions;

static const char *const recentKeys[4] = {"lastLoadedFile1", "lastLoadedFile2", "lastLoadedFile3",
                                          "lastLoadedFile4"};

// The labels of the recent-file items: copies, so that the menu never points
// into rc values that a later update replaces.
enum { RECENT_LABEL_SIZE = 1024 };
static char recentLabels[4][RECENT_LABEL_SIZE];

void freeText(char **text)
{
  if (*text)
    memFree(*text);
  *text = NULL;
}

// ---- names ----

// Where the extension of path's own name begins (its last '.'), or the
// terminating zero when the name has none: a '.' in a folder name is not one.
static size_t extensionStart(const char *path)
{
  const char *base = fileBaseName(path);
  const char *dot = strrchr(base, '.');
  return dot ? (size_t)(dot - path) : strlen(path);
}

char *fileWithSceneExtension(const char *path)
{
  std::string s(path);
  if (extensionStart(path) == s.size())
    s += ".3de";
  return memStrdup(s.c_str());
}

char *fileIncrementalName(const char *path)
{
  std::string stem(path, extensionStart(path));
  size_t len = stem.size();
  std::string last = len >= 2 ? stem.substr(len - 2) : stem;
  int n = atoi(last.c_str());
  if (n != 0) {
    stem.resize(len - last.size());
    n = n + 1;
  } else if (last == "00") {
    stem.resize(len - 2);
    n = 1;
  } else if (len >= 1 && stem[len - 1] == '0') {
    stem.resize(len - 1);
  }
  char num[16];
  snprintf(num, sizeof num, "%02d", n);
  return memStrdup((stem + num + ".3de").c_str());
}

// path as seen from the current folder, made absolute: a name given
// relative (on the command line, by a script) keeps its meaning wherever
// the file is named later.
static std::string absolutePath(const char *path)
{
  char *cwd = getCurrentDir();
  std::string abs = pathAbsolute(cwd, path);
  freeText(&cwd);
  return abs;
}

// ---- recent files ----

static const char *rcValue(const char *key)
{
  rcEntryDef *e = rcFindEntry(rcAppTable(), key);
  return e && e->kind == RC_STRING ? e->value : NULL;
}

static void rcSetValue(const char *key, const char *value)
{
  rcDef *rc = rcAppTable();
  if (!rcReplaceString(rc, key, value) && !rcFindEntry(rc, key))
    rcAddEntry(rc, rcEntryNew(key, value));
}

int updateRecentFiles(const char *path)
{
  if (!path || !rcAppTable())
    return 0;
  int created = 0;
  if (!rcValue(recentKeys[0])) {
    rcSetValue(recentKeys[0], path);
    created = 1;
  }
  for (const char *key : recentKeys) {
    const char *v = rcValue(key);
    if (!v)
      break;
    if (strcmp(v, path) == 0) {
      // Already listed: the order stays.  A first entry just made is still
      // written, so that it survives the session.
      if (!created)
        return 1;
      return modDoc.rcPath ? rcSave(modDoc.rcPath, rcAppTable()) : 1;
    }
  }
  for (int i = 3; i > 0; i--) {
    const char *above = rcValue(recentKeys[i - 1]);
    if (above) {
      std::string moved(above);
      rcSetValue(recentKeys[i], moved.c_str());
    }
  }
  rcSetValue(recentKeys[0], path);
  return modDoc.rcPath ? rcSave(modDoc.rcPath, rcAppTable()) : 1;
}

void recentFilesMakeAbsolute()
{
  for (const char *key : recentKeys) {
    const char *v = rcValue(key);
    if (!v || !*v)
      continue;
    std::string abs = absolutePath(v);
    if (abs != v)
      rcSetValue(key, abs.c_str());
  }
}

// The recent-file entries are not reordered: the loaded path is listed already.
static int recentFileOpen(int n)
{
  const char *v = rcValue(recentKeys[n]);
  if (!v || !*v)
    return 1;
  std::string path(v);
  if (fileAskSaveChanges())
    fileLoadPath(path.c_str());
  return 1;
}

static int recentFile1(graphObjDef *) { return recentFileOpen(0); }
static int recentFile2(graphObjDef *) { return recentFileOpen(1); }
static int recentFile3(graphObjDef *) { return recentFileOpen(2); }
static int recentFile4(graphObjDef *) { return recentFileOpen(3); }
static const graphObjCallbackFn recentCommands[4] = {recentFile1, recentFile2, recentFile3, recentFile4};

static int nothing(graphObjDef *) { return 1; }

int fileMenuOpen(graphObjDef *w)
{
  if (!w || w->type != GO_MENU)
    return 1;
  // Back to the items as built: everything up to "Quit".
  goMenuDef *m = &w->menu;
  for (int i = 0; i < m->count; i++) {
    const char *key = (const char *)m->items[i].itemData;
    if (key && key != (const char *)1 && strcmp(key, "mnuFileQuit") == 0) {
      m->count = i + 1;
      break;
    }
  }
  const char *first = rcValue(recentKeys[0]);
  if (!first || !*first)
    return 1;
  menuAddItem(w, NULL, 1, nothing);
  for (int i = 0; i < 4; i++) {
    const char *v = rcValue(recentKeys[i]);
    if (!v || !*v)
      break;
    snprintf(recentLabels[i], RECENT_LABEL_SIZE, "%s", v);
    menuAddItem(w, recentLabels[i], 1, recentCommands[i]);
  }
  return 1;
}

// ---- scene commands ----

// The digest of the document as last saved, loaded or made new; 0 before
// the first, when there is nothing the user could lose.
static uint64_t savedDigest;

// The main window's title names the current file: "Zevora - name.3de".
static void showFileNameInTitle()
{
  if (!mainDialog.isOpen)
    return;
  std::string title = "Zevora";
  if (modDoc.fileName && *modDoc.fileName)
    title = title + " - " + fileBaseName(modDoc.fileName);
  setWindowTitle(mainDialog.windowKey, title.c_str());
}

void fileMarkSaved()
{
  savedDigest = sceneFingerprint(&modDoc);
  showFileNameInTitle();
}

static void clearTopBarButton() { mainWidgets.topBar.toolBar.current = -1; }

static void setXyz(point3dDef *p, float x, float y, float z)
{
  p->x = x;
  p->y = y;
  p->z = z;
}

void fileDefaultScene()
{
  cameraDef *cam = cameraNew();
  if (cam) {
    cam->name = memStrdup("Camera00");
    setXyz(&cam->position, 0, 0, 150.0f);
    setXyz(&cam->direction, 0, 0, -1.0f);
    cam->fov = 66.0f;
    listAdd(&modDoc.cameras, cam);
  }
  sceneLightDef *light = lightNew();
  if (light) {
    light->name = memStrdup("Light00");
    setXyz(&light->pos, 0, 0, 200.0f);
    listAdd(&modDoc.lights, light);
  }
  setXyz(&modDoc.viewCamera.position, 0, 0, 150.0f);
  setXyz(&modDoc.viewCamera.direction, 0, 0, -1.0f);
  listAdd(&modDoc.materials, &defaultMat);
  listAdd(&modDoc.materials, &defaultSmoothMat);
}

// The tool at work ends while the scene it works on still exists: a step
// left pending (an extrusion, a bevel) is finished and an open deformer
// given up before New or Load frees their objects.
static void endToolAtWork()
{
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxes();
}

int fileNew(graphObjDef *)
{
  if (!fileAskSaveChanges())
    return 1;
  endToolAtWork();
  logPrint("new");
  sceneClear(&modDoc);
  // The steps were taken in the scene just freed: a deleted object would
  // come back into the new one.
  undoClear();
  fileDefaultScene();
  freeText(&modDoc.fileName);
  fileMarkSaved();
  // A refusal said about the former scene no longer holds.
  setStatusText(NULL);
  clearTopBarButton();
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  return 1;
}

int fileLoadPath(const char *path)
{
  std::string p = absolutePath(path);
  endToolAtWork();
  logPrintStr("load file : %s", p.c_str());
  if (!appSceneFile.load || !appSceneFile.load(&modDoc, p.c_str())) {
    const char *why = appSceneFile.loadMessage ? appSceneFile.loadMessage() : "no scene reader";
    std::string msg = "cannot load : " + p + " : " + why;
    setStatusText(msg.c_str());
    redrawStatusLine();
    return 0;
  }
  // The steps belong to the scene the load replaced.
  undoClear();
  freeText(&modDoc.fileName);
  modDoc.fileName = memStrdup(p.c_str());
  fileMarkSaved();
  updateRecentFiles(p.c_str());
  // A message of an earlier failed load no longer holds; what the reader
  // dropped to load the rest is said instead.
  setStatusText(appSceneFile.loadMessage ? appSceneFile.loadMessage() : "");
  redrawStatusLine();
  clearTopBarButton();
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  return 1;
}

int fileLoad(graphObjDef *)
{
  if (!fileAskSaveChanges())
    return 1;
  const char *path = imageFileSelectDialog("*.3de", 0, appSceneFile.iconRead);
  if (!path || !*path)
    return 1;
  fileLoadPath(path);
  return 1;
}

// Writes the document to path.  On success path becomes the file name and
// the status line says so; on failure the old name and the old file stay
// and the status line says that nothing was saved.
static int saveTo(const char *path, const char *logFormat, int recent)
{
  std::string p(path);
  logPrintStr(logFormat, p.c_str());
  clearTopBarButton();
  if (!appSceneFile.save || !appSceneFile.save(&modDoc, p.c_str())) {
    std::string msg = "cannot save to : " + p;
    setStatusText(msg.c_str());
    showInfoText(1, "not saved");
    redrawStatusLine();
    return 0;
  }
  if (!modDoc.fileName || strcmp(modDoc.fileName, p.c_str()) != 0) {
    freeText(&modDoc.fileName);
    modDoc.fileName = memStrdup(p.c_str());
  }
  fileMarkSaved();
  if (recent)
    updateRecentFiles(p.c_str());
  std::string msg = "saved to : " + p;
  setStatusText(msg.c_str());
  showInfoText(1, "saved");
  redrawStatusLine();
  return 1;
}

// Save as: asks for a name; 1 when the document was written.
static int saveAsAsked()
{
  const char *answer = fileSelectDialog("*.3de", 1);
  if (!answer || !*answer)
    return 0;
  char *path = fileWithSceneExtension(absolutePath(answer).c_str());
  int saved = saveTo(path, "save to file : %s", 1);
  memFree(path);
  return saved;
}

// Save: to the current file, or as a new one without it; 1 when written.
static int saveDocument()
{
  if (!modDoc.fileName || !*modDoc.fileName)
    return saveAsAsked();
  std::string path(modDoc.fileName);
  return saveTo(path.c_str(), "save to file : %s", 0);
}

int fileSaveAs(graphObjDef *)
{
  saveAsAsked();
  return 1;
}

int fileSave(graphObjDef *)
{
  saveDocument();
  return 1;
}

int fileSaveIncremental(graphObjDef *w)
{
  if (!modDoc.fileName || !*modDoc.fileName)
    return fileSaveAs(w);
  char *path = fileIncrementalName(modDoc.fileName);
  saveTo(path, "save incremental to file : %s", 1);
  memFree(path);
  return 1;
}

int fileQuit(graphObjDef *) { return fileAskSaveChanges() ? 0 : 1; }

// ---- unsaved changes ----

int fileDocumentChanged() { return savedDigest != 0 && sceneFingerprint(&modDoc) != savedDigest; }

int fileMainWindowClose(dialogDef *)
{
  // A modal dialog over the window is answered first.
  if (modalNestingCount() > 0)
    return 0;
  // The window stays: the program ends as after Quit, shutting down first.
  if (fileAskSaveChanges())
    stopMainLoop();
  return 0;
}

int fileAskSaveChanges()
{
  if (!fileDocumentChanged())
    return 1;
  switch (warningDialog("Zevora", "Save changes?", "Yes", "No", "Cancel")) {
    case 1: return saveDocument();
    case 2: return 1;
    default: return 0;
  }
}

// ---- adding objects from a scene file ----

// The colour and shading bytes that follow a material's name.
static const size_t MAT_VALUES = offsetof(rawMaterialDef, doubleSided) + 1 - offsetof(rawMaterialDef, ambient);
static_assert(MAT_VALUES == 15, "fifteen colour and shading bytes");

static int materialsMatch(const rawMaterialDef *a, const rawMaterialDef *b)
{
  const char *na = a->name ? a->name : "";
  const char *nb = b->name ? b->name : "";
  return strcmp(na, nb) == 0 && memcmp(a->ambient, b->ambient, MAT_VALUES) == 0;
}

// Points every face of mesh at a document material equal to its own by name
// and values, or at a new copy of it under the next free id.
static void relinkMaterials(obj3dDef *mesh, int *nextId)
{
  for (int f = 0; f < mesh->nbFaces; f++) {
    face3dDef *face = &mesh->faces[f];
    rawMaterialDef *mat = face3dMaterialOrDefault(face);
    rawMaterialDef *found = NULL;
    for (listDef *n = modDoc.materials; n && !found; n = n->next)
      if (materialsMatch((rawMaterialDef *)n->item, mat))
        found = (rawMaterialDef *)n->item;
    if (!found) {
      found = rawMaterialCopy(mat);
      if (!found) {
        face3dSetMaterial(face, &defaultMat);
        continue;
      }
      found->id = (*nextId)++;
      listAdd(&modDoc.materials, found);
    }
    // mat goes with the other document: without a slot left for found, the
    // face falls back on the default as when the copy finds no memory.
    if (!face3dSetMaterial(face, found))
      face3dSetMaterial(face, &defaultMat);
  }
}

// Moves the texture entries of tmp that hold a slot of mesh to the document.
static void moveTextures(modDocDef *tmp, obj3dDef *mesh)
{
  for (int s = 0; s < mesh->nbTextures; s++) {
    for (listDef *n = tmp->textures; n; n = n->next) {
      textureDef *tex = (textureDef *)n->item;
      if (tex->mipmap && tex->mipmap == mesh->textures[s]) {
        listRemove(&tmp->textures, tex);
        listAdd(&modDoc.textures, tex);
        break;
      }
    }
  }
}

// Moves the texture entries of tmp that the object's projectors map.
static void moveProjectorTextures(modDocDef *tmp, modObjDef *obj)
{
  for (int i = 0; i < obj->projectorCount && obj->projectors; i++) {
    txtProjDef *p = obj->projectors[i];
    if (!p)
      continue;
    for (int k = 0; k < 4; k++)
      if (textureDef *t = *txtProjMap(p, k); t && listContains(&tmp->textures, t)) {
        listRemove(&tmp->textures, t);
        listAdd(&modDoc.textures, t);
      }
  }
}

// The history's kept meshes point at the same scene's materials and
// textures as the current mesh.
static void adoptNode(modDocDef *tmp, csg3dDef *node, int *nextId)
{
  if (node->mesh) {
    relinkMaterials(node->mesh, nextId);
    moveTextures(tmp, node->mesh);
  }
  for (int i = 0; i < node->childCount; i++)
    if (node->children[i])
      adoptNode(tmp, node->children[i], nextId);
}

// Moves the chosen objects of tmp (its list positions) into the document.
void fileAddObjects(modDocDef *tmp, listDef *chosen)
{
  int nextId = 1;
  for (listDef *n = modDoc.materials; n; n = n->next) {
    int id = ((rawMaterialDef *)n->item)->id;
    if (id + 1 > nextId)
      nextId = id + 1;
  }
  // Pointers first: the positions refer to the list before anything moved.
  listDef *objs = NULL;
  for (listDef *n = chosen; n; n = n->next) {
    modObjDef *obj = (modObjDef *)listNth(&tmp->objects, (int)(intptr_t)n->item);
    if (obj && !listContains(&objs, obj))
      listAppend(&objs, obj);
  }
  int objectsBefore = listCount(modDoc.objects);
  for (listDef *n = objs; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    listRemove(&tmp->objects, obj);
    listAdd(&modDoc.objects, obj);
    relinkMaterials(&obj->mesh, &nextId);
    moveTextures(tmp, &obj->mesh);
    moveProjectorTextures(tmp, obj);
    if (obj->displayMesh)
      relinkMaterials(obj->displayMesh, &nextId);
    adoptNode(tmp, &obj->def, &nextId);
  }
  listFree(&objs);
  // One step takes the added objects out again; the materials and textures
  // that came with them stay, unused, as after any object is deleted.
  undoRecordAddedFront(objectsBefore, "Add objects", undoUserTool());
}

int mnuFileAdd(graphObjDef *)
{
  const char *answer = imageFileSelectDialog("*.3de", 0, appSceneFile.iconRead);
  if (!answer || !*answer)
    return 1;
  std::string path(answer);
  modDocDef *tmp = (modDocDef *)memCalloc(1, sizeof(modDocDef));
  if (!tmp)
    return 1;
  if (appSceneFile.load)
    appSceneFile.load(tmp, path.c_str());
  listDef *names = NULL;
  for (listDef *n = tmp->objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    listAppend(&names, (void *)(obj->def.name ? obj->def.name : ""));
  }
  listDef *chosen = NULL;
  if (names) {
    if (multiSelectDialog("Objects", "Add", "Cancel", names, &chosen) != 1)
      listFree(&chosen);
  }
  listFree(&names);
  if (chosen) {
    // The dialog gives the last selected first: handle them in that order.
    fileAddObjects(tmp, chosen);
    listFree(&chosen);
  }
  sceneClear(tmp);
  memFree(tmp);
  refreshAll();
  return 1;
}

void fileCommandsInstall()
{
  appSetCommand(CMD_fileNew, fileNew);
  appSetCommand(CMD_fileLoad, fileLoad);
  appSetCommand(CMD_fileSave, fileSave);
  appSetCommand(CMD_fileSaveAs, fileSaveAs);
  appSetCommand(CMD_fileSaveIncr, fileSaveIncremental);
  appSetCommand(CMD_fileAdd, mnuFileAdd);
  appSetCommand(CMD_fileQuit, fileQuit);
  appSetCommand(CMD_fileMenuOpen, fileMenuOpen);
}

void fileCommandsReset()
{
  memset(recentLabels, 0, sizeof recentLabels);
  savedDigest = 0;
  appSceneFile = sceneFileFunctions;
}
