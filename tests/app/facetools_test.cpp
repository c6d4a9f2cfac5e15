// The face tools as the program wires them: the shell started on the staged
// installation enters face mode with the mode selector and, with no
// stand-in hooks, picks and lassos faces, runs tools 38-43 through their
// commands and ends the new face with the new-face toolbox's "Proceed".
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "edgetool.h"
#include "faceextr.h"
#include "facepoly.h"
#include "facepopup.h"
#include "facetool.h"
#include "filecmd.h"
#include "meshkit.h"
#include "modobj.h"
#include "paramarea.h"
#include "projector.h"
#include "projrec.h"
#include "scenefile.h"
#include "scriptrun.h"
#include "testkit.h"
#include "../toolkit/stddlgkit.h"
#include "toolbox.h"
#include "undo.h"

namespace {

class FaceToolsWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void click(int x, int y)
  {
    harnessClick(key(), x, y);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  void pixel(modObjDef *o, int v, int *x, int *y)
  {
    vec3dDef p = o->mesh.vertices[v];
    viewPixelOf(view(), &p, x, y);
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  int selectedFace(modObjDef *o)
  {
    selectionDef *s = selectionFirst(&modDoc);
    return s ? obj3dFaceIndex(&o->mesh, s->face) : -1;
  }
};

TEST_F(FaceToolsWiredTest, TheProgramWiresTheFaceTools)
{
  ASSERT_EQ(1, startStaged("facetools"));
  EXPECT_EQ(faceSelectTool, viewToolHandlerOf(TOOL_FACE_SELECT));
  EXPECT_EQ(faceNewTool, viewToolHandlerOf(TOOL_FACE_NEW));
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
  ASSERT_TRUE(o);
  viewDef *v = viewOf(view());
  v->drawMode = VIEW_WIRE_ALL;
  v->orthographic = 1;
  viewSetStdOrientation(view(), 'z');
  v->matrix.m[3] = -1.0f, v->matrix.m[7] = -0.5f, v->matrix.m[11] = 150.0f;
  v->zoom = 40.0f;

  // Face mode from the mode selector: the object's first face is selected.
  clickToolbar(getModeSelectorToolbox(), 2);
  ASSERT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_FACES, modDoc.selKind);
  int x0, y0, x5, y5;
  pixel(o, 0, &x0, &y0);
  pixel(o, 5, &x5, &y5);
  int cx1 = x0 + (x5 - x0) * 3 / 4, cy = (y0 + y5) / 2;
  click(cx1, cy);
  EXPECT_EQ(1, selectedFace(o));

  // The lasso around both faces selects them.
  faceLasso();
  ASSERT_EQ(TOOL_FACE_LASSO, modDoc.toolId);
  harnessMouseDown(key(), x0 - 8, y0 + 8);
  harnessMouseMove(key(), x5 + 8, y0 + 8);
  harnessMouseMove(key(), x5 + 8, y5 - 8);
  harnessMouseMove(key(), x0 - 8, y5 - 8);
  harnessMouseUp(key(), x0 - 8, y5 - 8);
  harnessDrain();
  EXPECT_EQ(2, listCount(modDoc.selection));

  // Extrude: leaving the tool for another keeps the extrusion, once.
  faceExtrude();
  ASSERT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
  EXPECT_TRUE(faceExtrudeInProgress());
  drag(cx1, cy, cx1 + 20, cy);
  EXPECT_FLOAT_EQ(1.0f, getFaceExtrudeAmount());
  faceSelect();
  EXPECT_FALSE(faceExtrudeInProgress());
  EXPECT_EQ(8, o->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // Scale, rotate and small faces through their commands and tools.
  faceScale();
  ASSERT_EQ(TOOL_FACE_SCALE, modDoc.toolId);
  drag(cx1, cy, cx1 + 30, cy);
  EXPECT_FLOAT_EQ(1.5f, getFaceScaleFactor());
  faceRotate();
  ASSERT_EQ(TOOL_FACE_ROTATE, modDoc.toolId);
  EXPECT_EQ(1, listCount(modDoc.selection));
  drag(cx1, cy, cx1 + 25, cy);
  int a, b, c;
  getFaceRotateAngles(&a, &b, &c);
  EXPECT_EQ(5, a);
  faceSmall();
  ASSERT_EQ(TOOL_FACE_SMALL, modDoc.toolId);
  int faces = o->mesh.nbFaces;
  drag(cx1, cy, cx1 - 12, cy);  // 50 - 4 x 0.25
  graphObjDef *field = paramField(paramPanel(PP_SMALL_FACE), 0);
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(49.0f, field->floatSpin.value);
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));

  // A new face on three clicked vertices, ended with "Proceed".
  faceNew();
  ASSERT_EQ(TOOL_FACE_NEW, modDoc.toolId);
  ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
  const toolboxEntryDef *table = toolboxTableOf(TBX_NEW_FACE, &a);
  ASSERT_EQ(4, a);
  EXPECT_STREQ("Proceed", table[2].tip);
  for (int vtx : {1, 4}) {
    int x, y;
    pixel(o, vtx, &x, &y);
    click(x, y);
  }
  EXPECT_EQ(3, listCount(modDoc.selection));
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  ASSERT_EQ(faces + 1, o->mesh.nbFaces);
  const face3dDef *made = &o->mesh.faces[faces];
  ASSERT_EQ(3, made->nbPoints);
  EXPECT_EQ(0, made->vertexIndexes[0]);
  EXPECT_EQ(faces, selectedFace(o));
  EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
  appShutdown();
}

// The corners of every face, in order.
static std::vector<std::vector<int>> cornersOf(const obj3dDef *m)
{
  std::vector<std::vector<int>> out;
  for (int i = 0; i < m->nbFaces; i++) {
    const int *v = m->faces[i].vertexIndexes;
    out.emplace_back(v, v + m->faces[i].nbPoints);
  }
  return out;
}

// The face toolbox's commands, each run by clicking its entry with faces of
// a fresh object selected in the listed order, then undone.
TEST_F(FaceToolsWiredTest, FaceToolboxEntriesRunTheirCommandsAndUndo)
{
  ASSERT_EQ(1, startStaged("facecmds"));
  int count = 0;
  const toolboxEntryDef *table = toolboxTableOf(TBX_FACE, &count);
  ASSERT_EQ(18, count);
  EXPECT_STREQ("Remove the selected faces", table[3].tip);

  struct caseDef {
    const char *name;
    int entry;
    bool tagged;  // the cube with per-corner normals and texture positions
    std::vector<int> faces;
    std::function<void(const obj3dDef *before, modObjDef *o)> check;
    bool undone;
    const char *answer;  // the button pressed in the question the command asks
  };
  auto selected = [] {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next) {
      selectionDef *s = (selectionDef *)l->item;
      out.push_back(obj3dFaceIndex(&s->object->mesh, s->face));
    }
    return out;
  };
  auto removed = [&](std::vector<int> gone, int kept) {
    return [=](const obj3dDef *before, modObjDef *o) {
      auto want = cornersOf(before);
      for (int i = (int)gone.size() - 1; i >= 0; i--)
        want.erase(want.begin() + gone[i]);
      EXPECT_EQ(want, cornersOf(&o->mesh));
      EXPECT_EQ(std::vector<int>{kept}, selected());
    };
  };
  // The faces moved or copied into a new object, whose first face is the
  // one selection.
  auto separated = [&](modObjDef *source, const char *name, int faces) {
    modObjDef *made = selectionFirstObject(&modDoc);
    ASSERT_TRUE(made && made != source);
    EXPECT_STREQ(name, made->def.name);
    EXPECT_EQ(CSG3D_MESH, made->def.type);
    EXPECT_EQ(faces, made->mesh.nbFaces);
    EXPECT_EQ(SEL_FACES, modDoc.selKind);
    EXPECT_EQ(1, listCount(modDoc.selection));
    EXPECT_EQ(made->mesh.faces, selectionFirst(&modDoc)->face);
    EXPECT_TRUE(meshkitValidate(&made->mesh, MESHKIT_EDGES));
  };
  const caseDef cases[] = {
      {"delete 3 then 5", 3, false, {3, 5}, removed({3, 5}, 3), true, NULL},
      {"delete 5 then 3", 3, false, {5, 3}, removed({3, 5}, 2), true, NULL},
      {"delete 0", 3, false, {0}, removed({0}, 0), true, NULL},
      {"split middle", 4, false, {1, 4},
       [&](const obj3dDef *, modObjDef *o) {
         EXPECT_EQ(12, o->mesh.nbFaces);
         for (int i = 1; i < 5; i++)
           EXPECT_EQ(3, o->mesh.faces[i].nbPoints) << i;
         EXPECT_EQ((std::vector<int>{1, 7}), selected());
       },
       true, NULL},
      {"divide", 6, false, {0},
       [&](const obj3dDef *, modObjDef *o) {
         EXPECT_EQ(9, o->mesh.nbFaces);
         EXPECT_EQ(4u, selected().size());
       },
       true, NULL},
      {"flip a textured face of a primitive", 8, true, {2},
       [&](const obj3dDef *before, modObjDef *o) {
         EXPECT_TRUE(meshkitTagOk(&o->mesh, 8));
         std::vector<int> c = cornersOf(before)[2];
         EXPECT_EQ(std::vector<int>(c.rbegin(), c.rend()), cornersOf(&o->mesh)[2]);
         // The flip is part of the mesh history, not lost to a rebuild.
         EXPECT_EQ(CSG3D_MESH, o->def.type);
       },
       true, NULL},
      {"separate and keep", 13, false, {1, 4},
       [&](const obj3dDef *before, modObjDef *o) {
         EXPECT_EQ(cornersOf(before), cornersOf(&o->mesh));
         separated(o, "separate and keep'", 2);
       },
       true, "No"},
      {"separate and remove", 13, false, {1, 4},
       [&](const obj3dDef *, modObjDef *o) {
         EXPECT_EQ(4, o->mesh.nbFaces);
         separated(o, "separate and remove'", 2);
       },
       true, "Yes"},
      {"vertices of two faces", 14, false, {0, 1},
       [&](const obj3dDef *, modObjDef *) {
         EXPECT_EQ(SEL_VERTICES, modDoc.selKind);
         EXPECT_EQ(TOOL_VTX_MOVE, modDoc.toolId);
         EXPECT_EQ(6, listCount(modDoc.selection));
       },
       false, NULL},
      {"hide", 16, false, {0, 2},
       [&](const obj3dDef *, modObjDef *o) {
         EXPECT_EQ(1, face3dHidden(&o->mesh.faces[0]));
         EXPECT_EQ(1, face3dHidden(&o->mesh.faces[2]));
         EXPECT_EQ(std::vector<int>{1}, selected());
       },
       false, NULL},
  };
  modObjDef *last = NULL;
  for (const caseDef &t : cases) {
    SCOPED_TRACE(t.name);
    obj3dDef *mesh = t.tagged ? meshkitTagged() : meshkitGrid(3, 2);
    obj3dDef *before = obj3dCopy(mesh);
    modObjDef *o = modObjNew(&modDoc, t.tagged ? CSG3D_BOX : CSG3D_MESH, t.name, mesh);
    ASSERT_TRUE(o && before);
    selectionClear(&modDoc);
    modDoc.selKind = SEL_FACES;
    modDoc.toolId = TOOL_FACE_SELECT;
    rebuildToolboxes();
    for (int f : t.faces) {
      selectionDef *s = selectionNew(o);
      s->face = &o->mesh.faces[f];
      listAppend(&modDoc.selection, s);
    }
    undoClear();
    const char *answer = t.answer;
    if (answer)
      uikitIdleSteps({[answer] { stddlgClickButton(answer); }});
    clickToolbar(getModeToolbox(), t.entry);
    if (answer) {
      EXPECT_EQ(0, uikitIdleStepsLeft());
    }
    t.check(before, o);
    EXPECT_TRUE(meshkitValidate(&o->mesh, MESHKIT_EDGES));
    if (t.undone) {
      EXPECT_EQ(1, modDoc.undoCount);
      undoBack(1);
      modObjDef *back = NULL;
      for (listDef *l = modDoc.objects; l; l = l->next)
        if (!strcmp(((modObjDef *)l->item)->def.name, t.name))
          back = (modObjDef *)l->item;
      ASSERT_TRUE(back);
      EXPECT_EQ(cornersOf(before), cornersOf(&back->mesh));
    }
    obj3dFree(before);
    last = o;
  }

  // Unhide shows the hidden faces though none of them is selected.
  ASSERT_TRUE(last);
  clickToolbar(getModeToolbox(), 17);
  for (int i = 0; i < last->mesh.nbFaces; i++)
    EXPECT_EQ(0, face3dHidden(&last->mesh.faces[i])) << i;

  // "Material edit" hands the faces to the projector editor: a projector on
  // them (its name asked), the projector tool; leaving it comes back here.
  listAdd(&modDoc.uvSelection, last);
  undoClear();
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  clickToolbar(getModeToolbox(), 2);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(last, modDoc.projectorObject);
  ASSERT_EQ(1, last->projectorCount);
  EXPECT_STREQ("projector", last->projectors[0]->name);
  EXPECT_EQ(listCount(modDoc.selection), last->projectors[0]->faceCount);
  EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  EXPECT_FALSE(modDoc.uvSelection);
  EXPECT_EQ(1, modDoc.undoCount);
  textureProjOk();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);

  // The face popup from a right press in tool 32: connected faces grow over
  // shared edges and never reach the separate cube.
  modObjDef *two = modObjNew(&modDoc, CSG3D_MESH, "two cubes", meshkitTwoCubes());
  ASSERT_TRUE(two);
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(two);
  ASSERT_TRUE(s);
  listAdd(&modDoc.selection, s);
  modDoc.toolId = TOOL_FACE_SELECT;
  rebuildToolboxes();
  harnessClick(key(), view()->left + view()->width / 2, view()->top + view()->height / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *popup = newFacePopupMenu();
  ASSERT_EQ(popup, mainDialog.popup);
  ASSERT_EQ(view(), facePopupView);
  auto item = [&](const char *label) {
    for (int i = 0; i < popup->menu.count; i++)
      if (popup->menu.items[i].label && !strcmp(popup->menu.items[i].label, label))
        return popup->menu.items[i].callback(popup);
    ADD_FAILURE() << label;
    return 0;
  };
  EXPECT_EQ(1, item("Select connected faces"));
  EXPECT_EQ(5, listCount(modDoc.selection));
  EXPECT_EQ(1, item("Select all connected faces"));
  EXPECT_EQ(6, listCount(modDoc.selection));
  for (listDef *l = modDoc.selection; l; l = l->next)
    EXPECT_LT(obj3dFaceIndex(&two->mesh, ((selectionDef *)l->item)->face), 6);
  appShutdown();
}

// A new or loaded scene frees the objects that a face or edge tool under way
// holds (an extrusion's backup, a polygon drawing's saved mesh, an edge
// selection set aside): the tool ends before they go, so nothing is left to
// touch them when the next tool is chosen.
TEST_F(FaceToolsWiredTest, ANewOrLoadedSceneEndsTheToolUnderWay)
{
  ASSERT_EQ(1, startStaged("facetoolsscene"));
  std::string other = testTempDir("facetoolsscene-file") + "/other.3de";
  ASSERT_EQ(1, sceneSave(&modDoc, other.c_str()));
  const struct {
    const char *name;
    int mode;  // the mode selector's button
    std::function<int()> start;
    int toolId;
  } tools[] = {
      {"extrude", 2, faceExtrude, TOOL_FACE_EXTRUDE},
      {"scale", 2, faceScale, TOOL_FACE_SCALE},
      {"small faces", 2, faceSmall, TOOL_FACE_SMALL},
      {"polygon on a face", 2, faceAddPoly, TOOL_FACE_POLY_FIRST},
      {"add an edge", 1, edgeAdd, TOOL_EDGE_ADD},
  };
  for (const auto &t : tools)
    for (bool load : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (load ? ", load" : ", new"));
      modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
      ASSERT_TRUE(o);
      clickToolbar(getModeSelectorToolbox(), t.mode);
      t.start();
      ASSERT_EQ(t.toolId, modDoc.toolId);
      if (load) {
        ASSERT_EQ(1, fileLoadPath(other.c_str()));
      } else {
        uikitIdleSteps({[] { stddlgClickButton("No"); }});
        fileNew(NULL);
      }
      EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
      EXPECT_EQ(nullptr, modDoc.objects);
      EXPECT_EQ(nullptr, modDoc.selection);
      // Choosing tools again finds nothing left of the old scene.
      faceSelect();
      modDoc.toolId = TOOL_OBJ_SELECT;
      rebuildToolboxes();
      EXPECT_EQ(nullptr, modDoc.selection);
      EXPECT_EQ(SEL_OBJECTS, modDoc.selKind);
    }
  appShutdown();
}

// What a face command leaves: each face's corners and hidden flag, then the
// selection kind, the number of records and the tool.
static std::vector<int> outcomeOf(const modObjDef *o)
{
  std::vector<int> out;
  for (int i = 0; o && i < o->mesh.nbFaces; i++) {
    const face3dDef &f = o->mesh.faces[i];
    out.push_back(f.nbPoints);
    out.insert(out.end(), f.vertexIndexes, f.vertexIndexes + f.nbPoints);
    out.push_back(face3dHidden(&f));
  }
  out.push_back(-1);
  out.push_back(modDoc.selKind);
  out.push_back(listCount(modDoc.selection));
  out.push_back(modDoc.toolId);
  return out;
}

static modObjDef *onlyObject() { return modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL; }

// A fresh 2 x 1 grid in face mode, its face 0 selected.
static modObjDef *gridFaceZero()
{
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
  if (!o)
    return NULL;
  selectionClear(&modDoc);
  modDoc.selKind = SEL_FACES;
  modDoc.toolId = TOOL_FACE_SELECT;
  rebuildToolboxes();
  selectionDef *s = selectionNew(o);
  s->face = &o->mesh.faces[0];
  listAdd(&modDoc.selection, s);
  return o;
}

// A face command run while an extrusion waits at distance 0 ends the
// extrusion first (giving the mesh and the selection of before back), so
// what it leaves, after the next tool too, is what it leaves with nothing
// pending; its undo step gives the mesh back as it was before the command.
TEST_F(FaceToolsWiredTest, ACommandRunWhileAnExtrusionWaitsKeepsItsChange)
{
  ASSERT_EQ(1, startStaged("facetoolspending"));
  const struct {
    const char *name;
    std::function<int()> command;
    bool undoable;
  } commands[] = {
      {"split middle", faceMid, true},   {"divide", faceSplit, true},         {"flip", faceFlip, true},
      {"remove", faceDel, true},         {"to convex", faceConvex, true},     {"hide", faceHide, false},
      {"small faces", faceSmall, true},  {"scale", faceScale, true},          {"rotate", faceRotate, true},
      {"vertices", faceVertices, false}, {"polygon on a face", faceAddPoly, false},
  };
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    std::vector<int> after[2], next[2];
    for (int pending : {0, 1}) {
      SCOPED_TRACE(pending ? "extrusion pending" : "nothing pending");
      modObjDef *o = gridFaceZero();
      ASSERT_TRUE(o);
      std::vector<std::vector<int>> grid = cornersOf(&o->mesh);
      if (pending) {
        faceExtrude();
        ASSERT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
        ASSERT_TRUE(faceExtrudeInProgress());
        ASSERT_EQ(6, o->mesh.nbFaces);
      }
      c.command();
      EXPECT_FALSE(faceExtrudeInProgress());
      after[pending] = outcomeOf(o);
      faceSelect();
      next[pending] = outcomeOf(onlyObject());
      EXPECT_TRUE(meshkitValidate(&onlyObject()->mesh, MESHKIT_EDGES));
      if (c.undoable) {
        undoBack(1);
        EXPECT_EQ(grid, cornersOf(&onlyObject()->mesh));
      }
      modDocRemoveObject(&modDoc, onlyObject());
      undoClear();
    }
    EXPECT_EQ(after[0], after[1]);
    EXPECT_EQ(next[0], next[1]);
  }
  appShutdown();
}

// A model script that frees or replaces the object of an extrusion left at
// 0 ends the extrusion first, whether the extrusion was there when the
// script started or began while the script waited: nothing is left to touch
// the freed object when the next tool is chosen.
TEST_F(FaceToolsWiredTest, AScriptThatFreesTheExtrudedObjectEndsTheExtrusion)
{
  ASSERT_EQ(1, startStaged("facetoolsscript"));
  std::string dir = testTempDir("facetoolsscript-scripts");
  const struct {
    const char *name;
    const char *statement;  // on o, the scene's first object
    bool waits;             // the extrusion begins while the script waits
    int faces;              // the object's faces afterwards, -1 when it is gone
  } runs[] = {
      {"free", "zvmObjectFree(o);", false, -1},
      {"free after a wait", "zvmObjectFree(o);", true, -1},
      {"triangulate", "zvmObjectTriangulate(o);", false, 4},
      // The script's copy, taken before the mesh is replaced, holds the
      // extrusion as it stood.
      {"triangulate after a wait", "zvmObjectTriangulate(o);", true, 12},
      {"split middle", "zvmObjectSplitFaceMiddle(o, 0);", false, 5},
  };
  int n = 0;
  for (const auto &r : runs) {
    SCOPED_TRACE(r.name);
    std::string path = dir + "/run" + std::to_string(n++) + ".zvs";
    ASSERT_EQ(1, testWriteFile(path, std::string("funcdef zvmScriptType zvmGetScriptType(void) { return "
                                                 "zvmCommandScript; }\n"
                                                 "funcdef void zvmMain(void)\n{\n  vardef zvmObject o;\n") +
                                         (r.waits ? "  wait(10);\n" : "") +
                                         "  o = zvmObjectIteratorNthElem(zvmGetObjects(), 0);\n  " + r.statement +
                                         "\n}\n"));
    modelScriptDef *script = modelScriptLoadAndAdd(path.c_str());
    ASSERT_TRUE(script);
    ASSERT_TRUE(gridFaceZero());
    auto extrude = [] {
      faceExtrude();
      EXPECT_TRUE(faceExtrudeInProgress());
    };
    if (r.waits)
      uikitIdleSteps({extrude});
    else
      extrude();
    modelScriptRun(script);
    if (r.waits) {
      EXPECT_EQ(0, uikitIdleStepsLeft());
    }
    EXPECT_FALSE(faceExtrudeInProgress());
    // Choosing the next tool finds nothing of the extrusion left.
    faceSelect();
    modObjDef *left = onlyObject();
    if (r.faces < 0) {
      EXPECT_EQ(nullptr, left);
      EXPECT_EQ(nullptr, modDoc.selection);
    } else {
      ASSERT_TRUE(left);
      EXPECT_EQ(r.faces, left->mesh.nbFaces);
      EXPECT_TRUE(meshkitValidate(&left->mesh, MESHKIT_EDGES));
      modDocRemoveObject(&modDoc, left);
    }
  }
  appShutdown();
}

// The new-face tool builds on the object chosen when it began: once that
// object is freed while the tool is current (as a script run from the menu
// may free it), Proceed and Cancel go back to the face tools with nothing
// selected.
TEST_F(FaceToolsWiredTest, TheNewFaceToolOutlivesItsObject)
{
  ASSERT_EQ(1, startStaged("facenewfreed"));
  for (bool proceed : {false, true}) {
    SCOPED_TRACE(proceed ? "proceed" : "cancel");
    modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
    ASSERT_TRUE(o);
    clickToolbar(getModeSelectorToolbox(), 2);
    ASSERT_EQ(SEL_FACES, modDoc.selKind);
    faceNew();
    ASSERT_EQ(TOOL_FACE_NEW, modDoc.toolId);
    ASSERT_EQ(o, faceNewTarget());
    modDocRemoveObject(&modDoc, o);
    EXPECT_EQ(nullptr, faceNewTarget());
    EXPECT_EQ(nullptr, modDoc.selection);
    proceed ? faceNewOk() : faceNewCancel();
    EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
    EXPECT_EQ(nullptr, modDoc.selection);
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
  }
  appShutdown();
}

}  // namespace
