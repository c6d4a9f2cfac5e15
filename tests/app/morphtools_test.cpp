// Polygons on a face and morph-target editing as the program wires them: the
// shell started on the staged installation, with no stand-in hooks, draws
// on a face from the face toolbox's entry and proceeds, leaves a drawing by
// the mode selector and by undo, then edits, tests and closes morph targets
// through the morph toolboxes, the views and the percentage panels.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

#include "appkit.h"
#include "bonecmd.h"
#include "browser.h"
#include "boneint.h"
#include "editcmd.h"
#include "filecmd.h"
#include "headless.h"
#include "lattice.h"
#include "meshchunk.h"
#include "obj3do.h"
#include "sequence.h"
#include "shortcuts.h"
#include "skeleton.h"
#include "button.h"
#include "commands.h"
#include "contain.h"
#include "csg3d.h"
#include "facepoly.h"
#include "meshkit.h"
#include "modobj.h"
#include "morph.h"
#include "morphpnl.h"
#include "morphtool.h"
#include "paramarea.h"
#include "../toolkit/stddlgkit.h"
#include "toolbox.h"
#include "undo.h"
#include "viewkit.h"
#include "wingraph.h"

namespace {

class MorphToolsWiredTest : public shellStartTest {
 protected:
  modObjDef *obj = NULL;
  obj3dDef *original = NULL;

  void TearDown() override
  {
    obj3dFree(original);
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void pixel(float x, float y, int *px, int *py)
  {
    vec3dDef p = {x, y, 0.0f};
    viewPixelOf(view(), &p, px, py);
  }
  void click(float x, float y)
  {
    int px, py;
    pixel(x, y, &px, &py);
    harnessClick(key(), px, py);
    harnessDrain();
  }
  void drag(float x0, float y0, float x1, float y1)
  {
    int a, b, c, d;
    pixel(x0, y0, &a, &b);
    pixel(x1, y1, &c, &d);
    harnessMouseDown(key(), a, b);
    harnessMouseMove(key(), (a + c) / 2, (b + d) / 2);
    harnessMouseMove(key(), c, d);
    harnessMouseUp(key(), c, d);
    harnessDrain();
  }
  void clickToolbar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  // The entry of the shown toolbox whose rc key is k.
  void clickEntry(const char *k)
  {
    const goToolBarDef *box = &getModeToolbox()->toolBar;
    for (int i = 0; i < box->count; i++)
      if (box->buttons[i].rcKey && !strcmp(box->buttons[i].rcKey, k))
        return clickToolbar(getModeToolbox(), i);
    ADD_FAILURE() << "no entry " << k << " in the toolbox of tool " << modDoc.toolId;
  }
  void start()
  {
    ASSERT_EQ(1, startStaged("morphtools"));
    obj = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
    ASSERT_TRUE(obj);
    original = obj3dCopy(&obj->mesh);
    viewDef *v = viewOf(view());
    v->drawMode = VIEW_WIRE_ALL;
    v->orthographic = 1;
    viewSetStdOrientation(view(), 'z');
    v->matrix.m[3] = -1.0f, v->matrix.m[7] = -0.5f, v->matrix.m[11] = 150.0f;
    v->zoom = 40.0f;
  }
  void faceMode()
  {
    clickToolbar(getModeSelectorToolbox(), 2);
    ASSERT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
    click(0.25f, 0.5f);
  }
};

TEST_F(MorphToolsWiredTest, ThePolygonOnFaceModeRunsFromTheFaceToolbox)
{
  start();
  EXPECT_EQ(facePolyTool, viewToolHandlerOf(TOOL_FACE_POLY_LAST));
  int count = 0;
  ASSERT_TRUE(toolboxTableOf(TBX_POLY_ON_FACE, &count));
  EXPECT_EQ(8, count);

  // Draw the diagonal of face 0 and proceed: two triangles; undo brings the
  // face back without the drawing.
  faceMode();
  clickEntry("faceAddPoly");
  ASSERT_EQ(TOOL_FACE_POLY_FIRST, modDoc.toolId);
  drag(0, 0, 1, 1);
  EXPECT_EQ(modDoc.facePoly.baseEdges + 1, obj->mesh.nbEdges);
  // Another entry of the mode keeps the drawing.
  clickEntry("facePolyMoveVtx");
  EXPECT_EQ(TOOL_FACE_POLY_FIRST + 2, modDoc.toolId);
  ASSERT_TRUE(modDoc.facePoly.mesh);
  clickEntry("facePolyOk");
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  EXPECT_EQ(3, obj->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  undoBack(1);
  obj = (modObjDef *)modDoc.objects->item;
  EXPECT_TRUE(viewkitMeshEqual(original, &obj->mesh));

  // Leaving for another mode (as its button or menu does) drops the
  // drawing and its copy.
  faceMode();
  clickEntry("faceAddPoly");
  drag(0.2f, 0.2f, 0.8f, 0.8f);
  EXPECT_EQ(8, obj->mesh.nbVertices);
  modDoc.toolId = TOOL_VTX_SELECT;
  rebuildToolboxes();
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.facePoly.mesh);
  EXPECT_TRUE(viewkitMeshEqual(original, &obj->mesh));
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));

  // Another tool taking the pending slot ends the drawing too.
  faceMode();
  clickEntry("faceAddPoly");
  drag(0.2f, 0.2f, 0.8f, 0.8f);
  switchToolWithCancel(TOOL_FACE_EXTRUDE, NULL);
  EXPECT_FALSE(modDoc.facePoly.mesh);
  EXPECT_TRUE(viewkitMeshEqual(original, &obj->mesh));
  modDoc.toolId = TOOL_FACE_SELECT;
  rebuildToolboxes();

  // Undo while drawing: the step of a border insertion holds the mesh
  // without the drawing, and the drawing is gone.
  faceMode();
  clickEntry("faceAddPoly");
  drag(0.2f, 0.2f, 1.0f, 0.5f);
  EXPECT_EQ(8, obj->mesh.nbVertices);
  undoBack(1);
  obj = (modObjDef *)modDoc.objects->item;
  EXPECT_FALSE(modDoc.facePoly.mesh);
  EXPECT_TRUE(viewkitMeshEqual(original, &obj->mesh));
  appShutdown();
}

TEST_F(MorphToolsWiredTest, MorphTargetsAreAddedEditedTestedAndClosed)
{
  start();
  EXPECT_EQ(morphVertexTool, viewToolHandlerOf(TOOL_MORPH_VERTEX));
  const int counts[4][2] = {{TBX_MORPH, 11}, {TBX_MORPH_FACE, 3}, {TBX_MORPH_VERTEX, 9}, {TBX_MORPH_PLAY, 2}};
  for (const auto &c : counts) {
    int n = 0;
    EXPECT_TRUE(toolboxTableOf(c[0], &n));
    EXPECT_EQ(c[1], n);
  }
  clickToolbar(getModeSelectorToolbox(), 3);
  listAdd(&modDoc.selection, selectionNew(obj));
  appCommandRun(CMD_newMorphTarget, NULL);
  ASSERT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
  ASSERT_EQ(obj, modDoc.morphObject);

  // A target on face 0, vertex 4 dragged up by 0.5.
  stddlgAnswerNext("lift");
  clickEntry("morphAdd");
  ASSERT_EQ(TOOL_MORPH_FACE, modDoc.toolId);
  ASSERT_TRUE(modDoc.morphTarget);
  EXPECT_STREQ("lift", modDoc.morphTarget->name);
  click(0.25f, 0.5f);
  clickEntry("morphFaceOk");
  ASSERT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  EXPECT_EQ(4, modDoc.morphTarget->count);
  click(1, 1);
  drag(1, 1, 1, 1.5f);
  // Delete is refused in the step.
  viewToolHandlerOf(TOOL_MORPH_VERTEX)(VIEW_EV_KEY, 0, 0, ZVKEY_DELETE, view());
  EXPECT_EQ(6, obj->mesh.nbVertices);
  clickEntry("morphEditOk");
  ASSERT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
  morphTargetDef *lift = obj->morphs[0];
  EXPECT_FLOAT_EQ(1.5f, obj->mesh.vertices[4].y);
  EXPECT_FLOAT_EQ(1.0f, obj->mesh.saved[4].y);

  // A copy, edited further: vertex 3 dragged left.
  clickEntry("morphDup");
  ASSERT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  ASSERT_EQ(2, obj->morphCount);
  click(0, 1);
  drag(0, 1, -0.5f, 1);
  clickEntry("morphEditOk");
  morphTargetDef *wide = obj->morphs[1];

  // The test: a panel per target; 50 % each in either order gives rest +
  // half of each.
  clickEntry("morphPlay");
  ASSERT_EQ(TOOL_MORPH_PLAY, modDoc.toolId);
  listDef *panels = buildMorphPercentPanels();
  ASSERT_EQ(2, listCount(panels));
  auto set = [&](int panel, int percent) {
    graphObjDef *f = paramField((graphObjDef *)listNth(&panels, panel), 0);
    ASSERT_TRUE(f);
    f->intSpin.value = percent;
    f->intSpin.callback(f);
  };
  for (int order = 0; order < 2; order++) {
    set(order, 50);
    set(1 - order, 50);
    EXPECT_EQ(50, lift->weight);
    EXPECT_EQ(50, wide->weight);
    EXPECT_FLOAT_EQ(1.25f, obj->mesh.vertices[4].y);
    EXPECT_FLOAT_EQ(-0.25f, obj->mesh.vertices[3].x);
    set(0, 0), set(1, 0);
  }
  set(0, 200);
  EXPECT_FLOAT_EQ(2.0f, obj->mesh.vertices[4].y);
  // The area still shows both panels.
  EXPECT_EQ(2, scrollPanelCount(getParamArea()));
  // Panels that no longer match the targets (one more) are made again.
  morphTargetDef *extra = morphTargetDup(lift);
  morphTargetDef **grown = (morphTargetDef **)memCalloc(3, sizeof(morphTargetDef *));
  grown[0] = obj->morphs[0], grown[1] = obj->morphs[1], grown[2] = extra;
  memFree(obj->morphs);
  obj->morphs = grown;
  obj->morphCount = 3;
  rebuildParamArea();
  EXPECT_EQ(3, scrollPanelCount(getParamArea()));
  panels = buildMorphPercentPanels();
  set(2, 100);
  EXPECT_EQ(100, extra->weight);
  set(2, 0);

  // Left another way than its entry the panels go; the next test makes
  // them again for the same targets.
  modDoc.toolId = TOOL_MORPH_LIST;
  rebuildToolboxes();
  EXPECT_EQ(0, applyMorphPercentages());
  clickEntry("morphPlay");
  ASSERT_EQ(3, listCount(buildMorphPercentPanels()));
  clickEntry("morphPlayOk");
  EXPECT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
  clickEntry("morphOk");
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.morphObject);
  EXPECT_TRUE(viewkitMeshEqual(original, &obj->mesh));
  appShutdown();
}

// A command that replaces the morph object's mesh (Decimation) or moves its
// vertices (Vertex to Grid) ends the morph mode first, as its Ok does: what
// the command made stays through the redraws, which in the mode put every
// vertex back at its rest position.
TEST_F(MorphToolsWiredTest, ACommandThatChangesTheMeshEndsTheMorphMode)
{
  start();
  auto typeTarget = [] {
    decimkitTypeTarget("30");
    uikitClickObj(&decimationWindow.ok);
  };
  const struct {
    const char *what;
    int cmd;
    std::vector<std::function<void()>> answers;
    int vertices;  // afterwards
  } cases[] = {
      {"Decimation", CMD_decimateCommand, {typeTarget}, 30},
      {"Vertex to Grid", CMD_verticesToGrid, {}, 49},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A 6 x 6 grid off the document's grid by 0.3.
    obj3dDef *grid = meshkitGrid(6, 6);
    for (int i = 0; i < grid->nbVertices; i++)
      grid->vertices[i].x += 0.3f, grid->vertices[i].y += 0.3f;
    modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, c.what, grid);
    ASSERT_TRUE(o);
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    clickToolbar(getModeSelectorToolbox(), 3);
    selectionClear(&modDoc);
    listAdd(&modDoc.selection, selectionNew(o));
    appCommandRun(CMD_newMorphTarget, NULL);
    ASSERT_EQ(TOOL_MORPH_LIST, modDoc.toolId);
    ASSERT_EQ(o, modDoc.morphObject);

    uikitIdleSteps(c.answers);
    appCommandRun(c.cmd, NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
    EXPECT_EQ(NULL, modDoc.morphObject);
    ASSERT_EQ(c.vertices, o->mesh.nbVertices);
    obj3dDef *made = obj3dCopy(&o->mesh);
    refreshAll();
    EXPECT_TRUE(viewkitMeshEqual(made, &o->mesh)) << "the redraw keeps what the command made";
    obj3dFree(made);
    if (c.cmd == CMD_verticesToGrid) {
      for (int i = 0; i < o->mesh.nbVertices; i++)
        EXPECT_EQ(roundf(o->mesh.vertices[i].x), o->mesh.vertices[i].x) << "vertex " << i;
    }
  }
  appShutdown();
}

// Every writer of the scene file writes each object's own shape with its
// targets and keys, whatever a mode shows in its vertices, and the views
// keep showing it; leaving the mode by a mode key puts
// the rest shape back.  Each shown state (a target in the list, in its
// vertex editing, at 50 % in the test; a key in the key list, in the pose
// editor) is crossed with each way out; the file is read back.  Then Undo
// in a target's vertex editing and in the bone tools, the browser's joint
// values outside a pose, and a target set from another object.
TEST_F(MorphToolsWiredTest, SavesWriteTheRestShapeWhateverIsShown)
{
  start();
  std::string path = testTempDir("morphsaved") + "/scene.3de";
  std::vector<vec3dDef> rest;
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    rest.push_back({obj->mesh.vertices[v].x, obj->mesh.vertices[v].y, obj->mesh.vertices[v].z});
  const point3dDef restCentre = obj->center;
  // The grid again, alone and selected, in a saved document of that name.
  auto fresh = [&] {
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
    if (fileDocumentChanged())
      uikitIdleSteps({[] { stddlgClickButton("No"); }});
    fileNew(NULL);
    obj = modObjNew(&modDoc, CSG3D_MESH, "grid", meshkitGrid(2, 1));
    modDoc.fileName = memStrdup(path.c_str());
    fileMarkSaved();
    clickToolbar(getModeSelectorToolbox(), 3);
    listAdd(&modDoc.selection, selectionNew(obj));
  };
  // Target "up": vertex 4 half a unit up, shown in the target list.
  auto target = [&] {
    appCommandRun(CMD_newMorphTarget, NULL);
    stddlgAnswerNext("up");
    clickEntry("morphAdd");
    click(0.25f, 0.5f);
    clickEntry("morphFaceOk");
    click(1, 1);
    drag(1, 1, 1, 1.5f);
    clickEntry("morphEditOk");
  };
  // Sequence "seq" with key #0 moving the grid 10 to the right, shown in the
  // key list.
  auto key0 = [&] {
    clickToolbar(getModeSelectorToolbox(), 5);
    clickEntry("boneSequence");
    stddlgAnswerNext("seq");
    clickEntry("animSeqNew");
    clickEntry("animKeyAdd");
    ASSERT_EQ(TOOL_BONE_POSE, modDoc.toolId);
    modDoc.animKeyframe->matrix.m[3] += 10.0f;
    bonePoseMesh(modDoc.animKeyframe);
    clickEntry("animPosOk");
  };
  // Key #1 at 1 s back at rest, then Play: the way out is taken while it
  // plays (the idle steps run inside its loop).
  std::function<void()> play;
  auto playing = [&] {
    key0();
    clickEntry("animKeyAdd");
    modDoc.animKeyframe->matrix.m[3] = 0.0f;
    bonePoseMesh(modDoc.animKeyframe);
    stddlgAnswerNext("1");
    clickEntry("animPosOk");
    ASSERT_EQ(2, obj->sequences.sequences[0]->nbKeyframes);
    uikitIdleSteps({[] { stddlgClickButton("Ok"); },  // speed 1
                    [&] {
                      EXPECT_EQ(TOOL_ANIM_PLAY, modDoc.toolId);
                      play();
                    },
                    [] { modDoc.animStopRequest = 1; }});
    clickEntry("animKeyPlay");
  };
  struct {
    const char *name;
    std::function<void()> show;
    int tool;
    bool bones;
  } shown[] = {
      {"target list", target, TOOL_MORPH_LIST, false},
      {"target's vertex editing", [&] { target(), clickEntry("morphEdit"); }, TOOL_MORPH_VERTEX, false},
      {"test at 50 %",
       [&] {
         target();
         clickEntry("morphPlay");
         listDef *panels = buildMorphPercentPanels();
         graphObjDef *f = paramField((graphObjDef *)listNth(&panels, 0), 0);
         f->intSpin.value = 50;
         f->intSpin.callback(f);
       },
       TOOL_MORPH_PLAY, false},
      {"key list", key0, TOOL_ANIM_KEYFRAMES, true},
      {"pose editor",
       [&] {
         key0();
         modDoc.animKeyframeIndex = 0;  // key #0 chosen in the list
         clickEntry("animKeyEdit");
       },
       TOOL_BONE_POSE, true},
      {"Play", playing, TOOL_ANIM_PLAY, true},
  };
  struct {
    const char *name;
    std::function<void()> out;
    bool leaves;  // the mode ends: the rest shape is shown again
  } ways[] = {
      {"F2", [&] { harnessKey(key(), ZVK_F1 + 1), harnessDrain(); }, false},
      {"Save as",
       [&] {
         uikitIdleSteps({[&] {
           uikitClickObj(stddlgNth(stddlgTop(), GO_INPUT, 0));
           harnessType(stddlgTop()->windowKey, path.c_str());
           stddlgClickButton("Ok");
         }});
         appCommandRun(CMD_fileSaveAs, NULL);
       },
       false},
      {"Load, Save changes? Yes",
       [&] {
         uikitIdleSteps({[] { stddlgClickButton("Yes"); }, [] { stddlgClickButton("Cancel"); }});
         appCommandRun(CMD_fileLoad, NULL);
       },
       false},
      {"F8", [&] { harnessKey(key(), ZVK_F1 + 7), harnessDrain(); }, true},
      // The mode selector shows only the mode's indicator in these modes.
      {"F7", [&] { harnessKey(key(), ZVK_F1 + 6), harnessDrain(); }, true},
  };
  for (const auto &st : shown)
    for (const auto &w : ways) {
      SCOPED_TRACE(std::string(st.name) + ", " + w.name);
      fresh();
      if (st.tool == TOOL_ANIM_PLAY) {
        // Keys only: a dialog's own loop inside Play's is not driven here.
        if (strcmp(w.name, "F2") && strcmp(w.name, "F8"))
          continue;
        unlink(path.c_str());
        play = [&] { harnessKey(key(), ZVK_F1 + (w.name[1] == '2' ? 1 : 7)); };
        playing();
        uikitIdleSteps({});
        if (w.leaves) {
          for (int v = 0; v < obj->mesh.nbVertices; v++)
            EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;
          harnessKey(key(), ZVK_F1 + 1), harnessDrain();
        }
        ASSERT_EQ(1, fileLoadPath(path.c_str()));
        obj = (modObjDef *)modDoc.objects->item;
        for (int v = 0; v < obj->mesh.nbVertices; v++)
          EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;
        ASSERT_EQ(1, obj->sequences.nbSequences);
        EXPECT_EQ(2, obj->sequences.sequences[0]->nbKeyframes);
        continue;
      }
      st.show();
      ASSERT_EQ(st.tool, modDoc.toolId);
      std::vector<vec3dDef> before;
      for (int v = 0; v < obj->mesh.nbVertices; v++)
        before.push_back({obj->mesh.vertices[v].x, obj->mesh.vertices[v].y, obj->mesh.vertices[v].z});
      bool another = false;
      for (size_t v = 0; v < rest.size(); v++)
        another = another || rest[v].x != before[v].x || rest[v].y != before[v].y;
      ASSERT_TRUE(another) << "the state shows a shape that is not the rest shape";
      unlink(path.c_str());
      w.out();
      EXPECT_EQ(0, uikitIdleStepsLeft());
      if (w.leaves) {
        for (int v = 0; v < obj->mesh.nbVertices; v++)
          EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;
        EXPECT_FALSE(modDoc.morphObject);
        harnessKey(key(), ZVK_F1 + 1), harnessDrain();
      } else if (modDoc.toolId == st.tool) {
        // The views show what they showed.
        for (int v = 0; v < obj->mesh.nbVertices; v++) {
          EXPECT_EQ(before[v].x, obj->mesh.vertices[v].x) << v;
          EXPECT_EQ(before[v].y, obj->mesh.vertices[v].y) << v;
        }
      }
      ASSERT_EQ(1, fileLoadPath(path.c_str()));
      ASSERT_EQ(1, listCount(modDoc.objects));
      obj = (modObjDef *)modDoc.objects->item;
      ASSERT_EQ((int)rest.size(), obj->mesh.nbVertices);
      for (int v = 0; v < obj->mesh.nbVertices; v++) {
        EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;
        EXPECT_EQ(rest[v].y, obj->mesh.vertices[v].y) << v;
        EXPECT_EQ(rest[v].z, obj->mesh.vertices[v].z) << v;
      }
      EXPECT_EQ(restCentre.x, obj->center.x);
      EXPECT_EQ(restCentre.y, obj->center.y);
      if (st.bones) {
        ASSERT_TRUE(obj->skeleton);
        ASSERT_EQ(1, obj->sequences.nbSequences);
        ASSERT_EQ(1, obj->sequences.sequences[0]->nbKeyframes);
        EXPECT_EQ(10.0f, obj->sequences.sequences[0]->keyframes[0]->matrix.m[3]);
      } else {
        ASSERT_EQ(1, obj->morphCount);
        const morphTargetDef *t = obj->morphs[0];
        EXPECT_STREQ("up", t->name);
        ASSERT_EQ(4, t->count);
        for (int i = 0; i < t->count; i++)
          EXPECT_EQ(t->indices[i] == 4 ? 0.5f : 0.0f, t->deltas[i].y) << t->indices[i];
      }
    }

  // An export writes the rest shape too (the exporters' prepared meshes).
  std::string exported = testTempDir("morphsaved") + "/grid.3do";
  for (const auto &st : shown) {
    if (st.tool == TOOL_ANIM_PLAY)
      continue;
    SCOPED_TRACE(std::string(st.name) + ", export .3do");
    fresh();
    st.show();
    uikitIdleSteps({[&] {
      uikitClickObj(stddlgNth(stddlgTop(), GO_INPUT, 0));
      harnessType(stddlgTop()->windowKey, exported.c_str());
      stddlgClickButton("Ok");
    }});
    appCommandRun(CMD_exportObject3do, NULL);
    EXPECT_EQ(st.tool, modDoc.toolId);
    obj3dDef *m = obj3dNew();
    listDef *materials = NULL;
    ASSERT_EQ(1, obj3doLoad(exported.c_str(), m, &materials));
    meshMaterialsFree(&materials);
    ASSERT_EQ((int)rest.size(), m->nbVertices);
    for (int v = 0; v < m->nbVertices; v++) {
      EXPECT_EQ(rest[v].x, m->vertices[v].x) << v;
      EXPECT_EQ(rest[v].y, m->vertices[v].y) << v;
    }
    obj3dFree(m);
  }

  // So does an open deformer's preview; the deformer stays open.
  fresh();
  appCommandRun(CMD_deformTwist, NULL);
  ASSERT_TRUE(modDoc.deformer.bindings);
  for (int i = 0; i < modDoc.deformer.pointCount; i++)
    modDoc.deformer.points[i].x += 5.0f;
  deformerApply(&modDoc.deformer);
  ASSERT_NE(rest[0].x, obj->mesh.vertices[0].x);
  float deformed = obj->mesh.vertices[0].x;
  harnessKey(key(), ZVK_F1 + 1), harnessDrain();
  EXPECT_TRUE(modDoc.deformer.bindings);
  EXPECT_EQ(deformed, obj->mesh.vertices[0].x);
  appCommandRun(CMD_fileNew, NULL);  // the deformer given up first, nothing to ask
  ASSERT_EQ(1, fileLoadPath(path.c_str()));
  obj = (modObjDef *)modDoc.objects->item;
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;

  // Undo in the target's vertex editing takes back one edit and stays
  // there; its Ok keeps the edit that remains.
  fresh();
  target();
  clickEntry("morphEdit");
  click(1, 1.5f);
  clickEntry("vtxMove");
  drag(1, 1.5f, 1, 2);
  drag(1, 2, 1, 2.5f);
  ASSERT_EQ(2.5f, obj->mesh.vertices[4].y);
  undoLastStep(NULL);
  EXPECT_EQ(TOOL_MORPH_VERTEX, modDoc.toolId);
  obj = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(obj, modDoc.morphObject);
  EXPECT_EQ(2.0f, obj->mesh.vertices[4].y);
  clickEntry("morphEditOk");
  ASSERT_EQ(1, obj->morphCount);
  for (int i = 0; i < obj->morphs[0]->count; i++)
    EXPECT_EQ(obj->morphs[0]->indices[i] == 4 ? 1.0f : 0.0f, obj->morphs[0]->deltas[i].y);
  harnessKey(key(), ZVK_F1 + 1), harnessDrain();
  ASSERT_EQ(1, fileLoadPath(path.c_str()));
  obj = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(rest[4].y, obj->mesh.vertices[4].y);
  // The bone tools keep no steps: Undo says so.
  fresh();
  key0();
  undoLastStep(NULL);
  EXPECT_STREQ(undoStoppedText, getStatusText());
  // Back in the sequence list the browser's joint values change the working
  // keyframe only: the vertices stay the object's own.
  clickEntry("animKeyOk");
  ASSERT_EQ(TOOL_ANIM_SEQUENCES, modDoc.toolId);
  const float moved[6] = {20, 0, 0, 0, 0, 0};
  EXPECT_EQ(1, browserSetJointValues(&modDoc, obj->skeleton, moved));
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    EXPECT_EQ(rest[v].x, obj->mesh.vertices[v].x) << v;

  // "Set an object as morphing target" at 100 % gives the target's vertices.
  fresh();
  appCommandRun(CMD_editCopy, NULL);
  appCommandRun(CMD_editPaste, NULL);
  ASSERT_EQ(2, listCount(modDoc.objects));
  modObjDef *copy = (modObjDef *)(modDoc.objects->item == obj ? modDoc.objects->next->item : modDoc.objects->item);
  ASSERT_NE(obj->mesh.vertices[0].x, copy->mesh.vertices[0].x) << "the copy sits apart";
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, selectionNew(obj));
  uikitIdleSteps({[] { stddlgClickButton("Ok"); },
                  [] {
                    harnessType(stddlgTop()->windowKey, "copy");
                    stddlgClickButton("Ok");
                  }});
  appCommandRun(CMD_setAsMorphTarget, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, obj->morphCount);
  obj3dDef *mixed = obj3dCopy(&obj->mesh);
  morphApply(mixed, obj->morphs[0], 1.0f);
  for (int v = 0; v < mixed->nbVertices; v++) {
    EXPECT_EQ(copy->mesh.vertices[v].x, mixed->vertices[v].x) << v;
    EXPECT_EQ(copy->mesh.vertices[v].y, mixed->vertices[v].y) << v;
  }
  obj3dFree(mixed);
  appShutdown();
}

}  // namespace
