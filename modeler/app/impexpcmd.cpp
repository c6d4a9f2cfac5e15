// File > Import and File > Export commands.
#include "impexpcmd.h"

#include <stdio.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "actlog.h"
#include "commands.h"
#include "dxffile.h"
#include "exportwin.h"
#include "exportkit.h"
#include "filesel.h"
#include "mainwin.h"
#include "material.h"
#include "meshchunk.h"
#include "moddoc.h"
#include "modobj.h"
#include "obj3do.h"
#include "scenefile.h"
#include "objfile.h"
#include "paths.h"
#include "polysplit.h"
#include "read3ds.h"
#include "readlwo.h"
#include "readmd2.h"
#include "readmdl.h"
#include "scnbytes.h"
#include "toolbox.h"
#include "toolid.h"
#include "undo.h"
#include "vrmlfile.h"
#include "write3ds.h"
#include "xchange.h"
#include "zvmem.h"

// Asks for a file; false when the user cancelled.  The path is copied out of
// the selector's buffer, which the next dialog reuses.
static bool askFile(const char *filter, int save, std::string *path)
{
  const char *answer = fileSelectDialog(filter, save);
  if (!answer || !*answer)
    return false;
  *path = answer;
  return true;
}

// ---- exports ----

// The mesh an export writes for obj: a new mesh, the derived one of symmetric
// and subdivision objects, else a copy; split into convex faces when asked.
// Made from the object's own shape, as the scene file is, whatever a mode
// shows in its vertices.  NULL when memory runs out.
static obj3dDef *exportMesh(modObjDef *obj, int convex)
{
  struct drawnDef {
    modObjDef *obj;
    obj3dDef *mesh;
  } drawn = {obj, NULL};
  sceneWithRestShapes(
      &modDoc,
      [](void *ctx) {
        drawnDef *d = (drawnDef *)ctx;
        d->mesh = exportDrawnMesh(d->obj);
        return 1;
      },
      &drawn);
  obj3dDef *m = drawn.mesh;
  if (convex && m) {
    obj3dDef *c = obj3dConvexCopy(m);
    obj3dFree(m);
    m = c;
  }
  return m;
}

// A writer that could not make its file says so in the status line; the
// file it was to replace is kept as it was.
static int exportResult(int written, const std::string &path)
{
  if (!written) {
    std::string msg = "cannot export to : " + path;
    setStatusText(msg.c_str());
    redrawStatusLine();
  }
  return 1;
}

enum { WRITE_3DS, WRITE_X, WRITE_DXF, WRITE_OBJ };

// Writes every object of the scene: meshes and names in the reverse of the
// scene order, mesh i belonging to name i.
static int sceneExport(const char *filter, const char *logFormat, int writer)
{
  std::string path;
  if (!askFile(filter, 1, &path))
    return 1;
  logPrintStr(logFormat, path.c_str());
  listDef *meshes = NULL, *names = NULL;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    obj3dDef *m = obj ? exportMesh(obj, writer != WRITE_OBJ) : NULL;
    if (!m)
      continue;
    listAdd(&meshes, m);
    listAdd(&names, obj->def.name);
  }
  int written;
  switch (writer) {
  case WRITE_3DS: written = export3dsFile(path.c_str(), meshes, names, modDoc.lights, modDoc.cameras); break;
  case WRITE_X: written = exportXFile(path.c_str(), meshes, names); break;
  case WRITE_DXF: written = exportDxfFile(path.c_str(), meshes, names); break;
  default: written = exportObjFile(path.c_str(), meshes, names); break;
  }
  for (listDef *n = meshes; n; n = n->next)
    obj3dFree((obj3dDef *)n->item);
  listFree(&meshes);
  listFree(&names);
  return exportResult(written, path);
}

int exportScene3ds(graphObjDef *) { return sceneExport("*.3ds", "export 3DS to file : %s", WRITE_3DS); }
int exportSceneX(graphObjDef *) { return sceneExport("*.x", "export DIRECTX to file : %s", WRITE_X); }
int exportSceneDxf(graphObjDef *) { return sceneExport("*.dxf", "export DXF to file : %s", WRITE_DXF); }
int exportSceneObj(graphObjDef *) { return sceneExport("*.obj", "export OBJ to file : %s", WRITE_OBJ); }

int exportObject3do(graphObjDef *)
{
  if (!selectionFirstObject(&modDoc)) {
    setStatusText("Export to 3do : No selected object");
    redrawStatusLine();
    return 1;
  }
  std::string path;
  if (!askFile("*.3do", 1, &path))
    return 1;
  logPrintStr("export 3do to file : %s", path.c_str());
  // The selector runs the event loop: take the object again afterwards.
  modObjDef *obj = selectionFirstObject(&modDoc);
  obj3dDef *m = obj ? exportMesh(obj, 0) : NULL;
  int written = m && obj3doSave(path.c_str(), m);
  obj3dFree(m);
  return exportResult(written, path);
}

int exportObjectText(graphObjDef *)
{
  if (!selectionFirstObject(&modDoc))
    return 1;
  std::string path;
  if (!askFile("*.3dt", 1, &path))
    return 1;
  logPrintStr("export 3dtext to file : %s", path.c_str());
  // Written beside the file it replaces: a failed write keeps the old one.
  std::string tmp;
  FILE *f = scnCreate(path.c_str(), &tmp);
  if (!f)
    return exportResult(0, path);
  modObjDef *obj = selectionFirstObject(&modDoc);
  obj3dDef *m = obj ? exportMesh(obj, 0) : NULL;
  for (int i = 0; m && i < m->nbFaces; i++)
    face3dDump(f, i, m);
  int written = scnCommit(f, tmp, path.c_str(), m != NULL);
  obj3dFree(m);
  return exportResult(written, path);
}

// ---- imports ----

// Merges the materials of meshes (a list of obj3dDef) that may share them:
// mesh after mesh, each material not merged before once, in the reverse order
// of its first use.  A material that the scene holds already is replaced on
// the faces of every mesh, not only on those of the mesh it was met in, before
// it is freed.
static void mergeListMaterials(modDocDef *doc, listDef *meshes)
{
  std::unordered_map<rawMaterialDef *, std::vector<face3dDef *>> users;
  std::vector<rawMaterialDef *> order;
  for (listDef *l = meshes; l; l = l->next) {
    obj3dDef *mesh = (obj3dDef *)l->item;
    std::vector<rawMaterialDef *> first;
    for (int i = 0; mesh && i < mesh->nbFaces; i++) {
      rawMaterialDef *m = face3dMaterial(&mesh->faces[i]);
      // The built-in materials belong to every scene already; giving them an
      // id here would change them for all.
      if (!m || m == &defaultMat || m == &defaultSmoothMat)
        continue;
      std::vector<face3dDef *> &faces = users[m];
      if (faces.empty())
        first.push_back(m);
      faces.push_back(&mesh->faces[i]);
    }
    order.insert(order.end(), first.rbegin(), first.rend());
  }
  for (rawMaterialDef *m : order) {
    // One face standing for all the material's users tells what the scene
    // replaced the material by.
    face3dDef probe{};
    face3dSetMaterial(&probe, m);
    obj3dDef carrier{};
    carrier.nbFaces = 1;
    carrier.faces = &probe;
    listDef *one = NULL;
    listAdd(&one, m);
    modObjMergeMaterials(doc, &carrier, one);
    listFree(&one);
    for (face3dDef *f : users[m])
      face3dCopyMaterial(f, &probe);
  }
}

void mergeMeshMaterials(modDocDef *doc, obj3dDef *mesh)
{
  listDef *one = NULL;
  listAdd(&one, mesh);
  mergeListMaterials(doc, one);
  listFree(&one);
}

// The common end of an import: one undo step for the objects it put at the
// front of the scene (beyond the objectsBefore it had), object selection,
// the tool column, a full refresh and the status line emptied (a refusal of
// an earlier import no longer holds).
static int importDone(int objectsBefore)
{
  undoRecordAddedFront(objectsBefore, "Import", undoUserTool());
  setStatusText(NULL);
  modDoc.toolId = TOOL_OBJ_SELECT;
  rebuildToolboxesBeforeRefresh();
  refreshAll();
  resetStatusProgress();
  redrawStatusLine();
  return 1;
}

// A mesh the scene does not take: its materials, pyramids and record freed.
static void dropMesh(obj3dDef *m)
{
  if (!m)
    return;
  xchFreeMeshMaterials(m);
  meshFreePyramids(m);
  obj3dFree(m);
}

static void dropLists(listDef **meshes, listDef **names)
{
  // Meshes of one file share their materials: each is freed once.
  xchFreeFaceMaterials(*meshes);
  for (listDef *n = *meshes; n; n = n->next)
    meshFreePyramids((obj3dDef *)n->item);
  importListsFree(meshes, names);
}

// The name the list's node gives (NULL or "" for none), stepping it on.
static const char *nextName(listDef **node)
{
  const char *given = *node ? (const char *)(*node)->item : NULL;
  if (*node)
    *node = (*node)->next;
  return given;
}

// Makes every mesh of the list a scene object named by the parallel name
// list; where a name is missing or empty, by the file's name
// (xchObjectName), followed by the mesh's number ("%s%02d") when more than
// one mesh of the file lacks a name; frees both lists.  The objects made.
static int addMeshList(const std::string &path, listDef **meshes, listDef **names)
{
  int made = 0;
  mergeListMaterials(&modDoc, *meshes);
  int unnamed = 0;
  listDef *name = *names;
  for (listDef *l = *meshes; l; l = l->next) {
    const char *given = nextName(&name);
    unnamed += !given || !*given;
  }
  int n = 0;
  name = *names;
  for (listDef *l = *meshes; l; l = l->next, n++) {
    obj3dDef *mesh = (obj3dDef *)l->item;
    l->item = NULL;  // taken over by modObjNew
    const char *given = nextName(&name);
    std::string objName;
    if (given && *given) {
      objName = given;
    } else {
      objName = xchObjectName(path.c_str());
      char num[16];
      snprintf(num, sizeof num, "%02d", n);
      if (unnamed > 1)
        objName += num;
    }
    if (mesh && modObjNew(&modDoc, CSG3D_MESH, objName.c_str(), mesh))
      made++;
  }
  importListsFree(meshes, names);
  logPrintInt("import %d objects", n);
  return made;
}

// A file a reader refused: the status line says why, as a failed scene
// load does ("Import <format> : <reason>"), so that the refusal does not look
// like nothing happened.  A file that cannot be opened says so, whatever
// the reader made of it.
static int importRefused(const char *format, const std::string &path, const char *why)
{
  FILE *f = fileOpen(path.c_str(), "rb");
  if (f)
    fclose(f);
  std::string msg = std::string("Import ") + format + " : " + (f ? why : "Cannot open file.");
  logPrintStr("%s", msg.c_str());
  resetStatusProgress();
  setStatusText(msg.c_str());
  redrawStatusLine();
  return 1;
}

static const char *read3dsReason(int code)
{
  switch (code) {
  case READ3DS_CANNOT_OPEN: return "Cannot open file.";
  case READ3DS_NOT_3DS: return "Not a 3DS file.";
  case READ3DS_SHORT: return "Damaged file: a chunk runs past its data.";
  case READ3DS_MEMORY: return "Not enough memory.";
  default: return "Damaged file.";
  }
}

enum { READ_3DS, READ_VRML, READ_DXF };

static int listImport(const char *filter, const char *logFormat, int reader)
{
  std::string path;
  if (!askFile(filter, 0, &path))
    return 1;
  int objectsBefore = listCount(modDoc.objects);
  logPrintStr(logFormat, path.c_str());
  listDef *meshes = NULL, *names = NULL;
  int ok, code;
  const char *format, *why;
  switch (reader) {
  case READ_3DS:
    code = import3dsFile(path.c_str(), 1, &meshes, &names);
    ok = code == READ3DS_OK;
    format = "3DS";
    why = read3dsReason(code);
    break;
  case READ_DXF:
    ok = importDxfFile(path.c_str(), &meshes, &names, progressLoad) == 1;
    format = "DXF";
    why = "Cannot open file.";
    break;
  default:
    ok = importVrmlFile(path.c_str(), &meshes, &names) == 1;
    format = "VRML 1.0";
    why = "Not a VRML file: the first line is not \"#VRML V...\".";
    break;
  }
  if (!ok) {
    // A damaged 3DS file still hands over what it read whole: nothing of it
    // is kept.
    dropLists(&meshes, &names);
    return importRefused(format, path, why);
  }
  if (addMeshList(path, &meshes, &names) == 0)
    return importRefused(format, path, "no object in the file.");
  return importDone(objectsBefore);
}

int import3ds(graphObjDef *) { return listImport("*.3ds", "import 3ds from file : %s", READ_3DS); }
int importVrml(graphObjDef *) { return listImport("*.wrl", "import vrml from file : %s", READ_VRML); }
int importDxf(graphObjDef *) { return listImport("*.dxf", "import dxf from file : %s", READ_DXF); }

enum { READ_3DO, READ_RAW, READ_LWO, READ_MD2, READ_OBJ };

// The format names of the one-mesh readers, for their refusals (ORDER: the
// reader numbers above).
static const char *const meshFormats[] = {"3DO", "RAW", "LWO", "MD2", "OBJ"};
static_assert(sizeof meshFormats / sizeof meshFormats[0] == READ_OBJ + 1, "one name per reader");

// Reads one mesh; NULL when the reader refused the file (nothing kept) and
// *why says what it found.  *materials receives the materials a .3do file
// carries; *name the name a reader gives the object (the caller frees it),
// else NULL.
static obj3dDef *readOneMesh(const std::string &path, int reader, listDef **materials, char **name,
                             const char **why)
{
  const char *p = path.c_str();
  *name = NULL;
  *why = "Not enough memory.";
  if (reader == READ_MD2) {
    *why = "Not an MD2 model (\"IDP2\" version 8), or a damaged one.";
    return md2Load(p, progressLoad);
  }
  if (reader == READ_OBJ)
    return importObjFile(p, name);
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  int ok;
  switch (reader) {
  case READ_3DO:
    ok = obj3doLoad(p, m, materials) == 1;
    *why = "Not a 3DO object file, or a damaged one.";
    break;
  case READ_RAW:
    ok = rawLoad(p, m, progressLoad) == 1 && m->nbVertices > 0 && m->nbFaces > 0;
    *why = "No triangles in the file.";
    break;
  default:
    ok = lwoLoad(p, m, progressLoad) == 1;
    *why = "Not a LightWave object (\"FORM\" \"LWOB\"), or a damaged one.";
    break;
  }
  if (!ok) {
    dropMesh(m);
    meshMaterialsFree(materials);
    return NULL;
  }
  return m;
}

static int meshImport(const char *filter, const char *logFormat, int reader)
{
  std::string path;
  if (!askFile(filter, 0, &path))
    return 1;
  int objectsBefore = listCount(modDoc.objects);
  logPrintStr(logFormat, path.c_str());
  listDef *materials = NULL;
  char *name = NULL;
  const char *why = NULL;
  obj3dDef *m = readOneMesh(path, reader, &materials, &name, &why);
  if (!m) {
    if (name)
      memFree(name);
    return importRefused(meshFormats[reader], path, why);
  }
  if (reader == READ_3DO) {
    modObjMergeMaterials(&modDoc, m, materials);
    listFree(&materials);
  } else if (reader != READ_RAW) {
    mergeMeshMaterials(&modDoc, m);
  }
  // Named as the reader says, else after the file alone, not its folders.
  modObjNew(&modDoc, CSG3D_MESH, name ? name : xchObjectName(path.c_str()).c_str(), m);
  if (name)
    memFree(name);
  return importDone(objectsBefore);
}

int import3do(graphObjDef *) { return meshImport("*.3do", "import 3do from file : %s", READ_3DO); }
int importRaw(graphObjDef *) { return meshImport("*.raw", "import raw from file : %s", READ_RAW); }
int importLwo(graphObjDef *) { return meshImport("*.lwo", "import lwo from file : %s", READ_LWO); }
int importMd2(graphObjDef *) { return meshImport("*.md2", "import md2 from file : %s", READ_MD2); }
int importObj(graphObjDef *) { return meshImport("*.obj", "import obj from file : %s", READ_OBJ); }

int importHlMdl(graphObjDef *)
{
  std::string path;
  if (!askFile("*.mdl", 0, &path))
    return 1;
  int objectsBefore = listCount(modDoc.objects);
  logPrintStr("import hl mdl from file : %s", path.c_str());
  if (!importMdlFile(path.c_str()))
    return importRefused("MDL", path, "Not a Half-Life model (\"IDST\" version 10 with bones), or a damaged one.");
  return importDone(objectsBefore);
}

// ---- renderers ----

int renderPovCommand(graphObjDef *)
{
  povExportWindow();
  return 1;
}

int renderRibCommand(graphObjDef *)
{
  ribExportWindow();
  return 1;
}

void importExportCommandsInstall()
{
  appSetCommand(CMD_renderPovCommand, renderPovCommand);
  appSetCommand(CMD_renderRibCommand, renderRibCommand);
  appSetCommand(CMD_exportScene3ds, exportScene3ds);
  appSetCommand(CMD_exportSceneX, exportSceneX);
  appSetCommand(CMD_exportObject3do, exportObject3do);
  appSetCommand(CMD_exportObjectText, exportObjectText);
  appSetCommand(CMD_exportSceneDxf, exportSceneDxf);
  appSetCommand(CMD_exportSceneObj, exportSceneObj);
  appSetCommand(CMD_import3ds, import3ds);
  appSetCommand(CMD_import3do, import3do);
  appSetCommand(CMD_importRaw, importRaw);
  appSetCommand(CMD_importVrml, importVrml);
  appSetCommand(CMD_importLwo, importLwo);
  appSetCommand(CMD_importMd2, importMd2);
  appSetCommand(CMD_importDxf, importDxf);
  appSetCommand(CMD_importObj, importObj);
  appSetCommand(CMD_importHlMdl, importHlMdl);
}
