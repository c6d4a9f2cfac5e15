// The bone mode as the program wires it: the shell started on the staged
// installation enters the mode from the mode selector on a selected object
// and walks it by toolbox clicks and injected events (a son drawn out, the
// joint dialog, the bone panels, a new sequence, keyframes posed by a drag
// and by the key pose panels, End, Play, Stop playing), with golden images
// of the bone toolbox column and of a posed frame.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "appkit.h"
#include "bonecmd.h"
#include "boneint.h"
#include "bonepnl.h"
#include "bonetool.h"
#include "button.h"
#include "jointdlg.h"
#include "meshkit.h"
#include "modobj.h"
#include "mainwin.h"
#include "scenefile.h"
#include "scriptrun.h"
#include "sequence.h"
#include "skeleton.h"
#include "toolboxids.h"

namespace {

// Entries of the toolboxes (their tables' order).
enum { BONE_ADD = 2, BONE_DEL = 3, BONE_JOINT = 4, BONE_SEQUENCE = 8, BONE_DEFORM = 9, BONE_LOAD = 10, BONE_SAVE = 11 };
enum { SEQ_NEW = 1, SEQ_OK = 5 };
enum { KEY_ADD = 1, KEY_PLAY = 4, KEY_OK = 8 };
enum { POSE_SHOW = 2, POSE_OK = 3 };
enum { PLAY_STOP = 2 };

class BoneModeProgramTest : public shellStartTest {
 protected:
  int started = 0;
  void TearDown() override
  {
    harnessSetIdle({});
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i) { return &mainWidgets.views[i]; }
  void clickBar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  void entry(int i) { clickBar(getModeToolbox(), i); }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  std::vector<std::string> shownTitles() { return appkitPanelTitles(); }
  void select(std::vector<boneDef *> bones)
  {
    selectionClear(&modDoc);
    for (boneDef *b : bones) {
      selectionDef *s = selectionNew(modDoc.animObject);
      s->bone = b;
      listAppend(&modDoc.selection, s);
    }
    rebuildParamArea();
  }
  std::vector<vec3dDef> positions(const obj3dDef *mesh)
  {
    std::vector<vec3dDef> out;
    for (int v = 0; v < mesh->nbVertices; v++)
      out.push_back({mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z});
    return out;
  }
};

graphObjDef *bonePanelField(int panel, int n) { return paramField(bonePanel(panel), n); }
void setSpin(graphObjDef *f, float v)
{
  f->floatSpin.value = v;
  f->floatSpin.callback(f);
}
void boneChoose(int item)
{
  graphObjDef *f = bonePanelField(BONEPANEL_BONE, 4);
  f->combo.selected = item;
  f->combo.callback(f);
}
void clickJointWidget(int which)
{
  int x, y;
  uikitObjCentre(jointDialogWidget(which), &x, &y);
  harnessClick(jointDialogKey(), x, y);
}
jointDef *jointOf(keyframeDef *key, boneDef *b)
{
  for (int i = 0; key && i < key->nbJoints; i++)
    if (key->joints[i]->bone == b)
      return key->joints[i];
  return NULL;
}

TEST_F(BoneModeProgramTest, TheBoneModeWalkedByToolboxClicksPanelsAndViews)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("bonemode"));
  started = 1;
  harnessDrain();
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  listAdd(&modDoc.selection, selectionNew(body));
  refreshAll();

  // The mode selector: the object gets its root, the root is selected.
  clickBar(getModeSelectorToolbox(), MODE_BONES);
  ASSERT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  ASSERT_EQ(body, modDoc.animObject);
  boneDef *root = body->skeleton;
  ASSERT_TRUE(root);
  EXPECT_EQ((std::vector<std::string>{"Bone", "Skeleton", "Bone"}), shownTitles());
  EXPECT_STREQ("Body", bonePanelField(BONEPANEL_SKELETON, 0)->input.text);
  EXPECT_STREQ("8", bonePanelField(BONEPANEL_SKELETON, 1)->input.text);
  EXPECT_STREQ("1", bonePanelField(BONEPANEL_SKELETON, 2)->input.text);
  graphObjDef *jointChoice = bonePanelField(BONEPANEL_BONE, 4);
  EXPECT_TRUE(jointChoice->combo.disabled);
  ASSERT_TRUE(jointChoice->combo.items && jointChoice->combo.items[0]);
  EXPECT_STREQ("Root", jointChoice->combo.items[0]);
  refreshAll();
  harnessDrain();
  graphObjDef *tbx = getModeToolbox();
  uikitExpectGolden(key(), "bonetoolbox.ppm", tbx->left, tbx->top, tbx->width, tbx->height, "app");

  // A son drawn out from the root's start, named "arm".
  entry(BONE_ADD);
  EXPECT_EQ(TOOL_BONE_ADD, modDoc.toolId);
  int x0, y0;
  viewPixelOf(view(0), &root->center, &x0, &y0);
  stddlgAnswerNext("arm");
  drag(x0, y0, x0 + 40, y0);
  ASSERT_EQ(1, root->nbSons);
  boneDef *arm = root->sons[0];
  EXPECT_STREQ("arm", arm->name);

  // The joint dialog: Rotation with x and z limits.
  uikitIdleSteps({[] {
                    EXPECT_EQ(1, jointDialogWidget(JOINT_W_NONE)->radio.checked);
                    clickJointWidget(JOINT_W_ROTATION);
                  },
                  [] {
                    snprintf(jointDialogWidget(JOINT_W_X_MIN)->input.text, GO_INPUT_CHARS, "-45");
                    snprintf(jointDialogWidget(JOINT_W_X_MAX)->input.text, GO_INPUT_CHARS, "45");
                    snprintf(jointDialogWidget(JOINT_W_Z_MIN)->input.text, GO_INPUT_CHARS, "-30");
                    snprintf(jointDialogWidget(JOINT_W_Z_MAX)->input.text, GO_INPUT_CHARS, "30");
                    // y held still: no row for it in the pose.
                    snprintf(jointDialogWidget(JOINT_W_Y_MIN)->input.text, GO_INPUT_CHARS, "0");
                    snprintf(jointDialogWidget(JOINT_W_Y_MAX)->input.text, GO_INPUT_CHARS, "0");
                    stddlgClickButton("Ok");
                  }});
  entry(BONE_JOINT);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(BONE_JOINT_ROTATION, arm->jointKind);
  select({arm});
  EXPECT_EQ((std::vector<std::string>{"Bone", "Skeleton", "Bone", "Rot. Joint"}), shownTitles());
  EXPECT_EQ(-45.0f, bonePanelField(BONEPANEL_ROT_JOINT, 0)->floatSpin.value);
  EXPECT_EQ(45.0f, bonePanelField(BONEPANEL_ROT_JOINT, 1)->floatSpin.value);
  EXPECT_FALSE(jointChoice->combo.disabled);
  EXPECT_STREQ("Translation", jointChoice->combo.items[2]);

  // "Fixed" takes the joint panels away, "Rotation" brings them back at once.
  boneChoose(0);
  EXPECT_EQ(BONE_JOINT_NONE, arm->jointKind);
  EXPECT_EQ((std::vector<std::string>{"Bone", "Skeleton", "Bone"}), shownTitles());
  boneChoose(1);
  EXPECT_EQ((std::vector<std::string>{"Bone", "Skeleton", "Bone", "Rot. Joint"}), shownTitles());
  // Two bones: the skeleton, not the bone.
  select({arm, root});
  EXPECT_EQ((std::vector<std::string>{"Bone", "Skeleton"}), shownTitles());
  select({arm});

  // A typed start moves only the start.
  vec3dDef end = boneEnd(arm);
  float length = arm->length;
  setSpin(bonePanelField(BONEPANEL_POSITION, 1), arm->center.y + 10);
  vec3dDef after = boneEnd(arm);
  EXPECT_NEAR(end.x, after.x, 1e-3f);
  EXPECT_NEAR(end.y, after.y, 1e-3f);
  EXPECT_NEAR(end.z, after.z, 1e-3f);
  EXPECT_GT(fabsf(arm->length - length), 1e-3f);

  // The arm carries the upper vertices.
  for (int v = 0; v < body->mesh.nbVertices; v++)
    if (body->mesh.vertices[v].x > 0)
      boneAddVertex(arm, v);
  boneAttachUnweighted(&body->mesh, root);

  // Load and Save change nothing.
  int bones = boneTreeCount(root);
  entry(BONE_LOAD);
  entry(BONE_SAVE);
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(bones, boneTreeCount(root));

  // A new sequence and its first keyframe, posed by a drag of the arm's end.
  entry(BONE_SEQUENCE);
  EXPECT_EQ(TOOL_ANIM_SEQUENCES, modDoc.toolId);
  stddlgAnswerNext("wave");
  entry(SEQ_NEW);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  ASSERT_EQ(1, body->sequences.nbSequences);
  sequenceDef *seq = body->sequences.sequences[0];
  EXPECT_STREQ("wave", seq->name);
  std::vector<vec3dDef> rest = positions(&body->mesh);

  entry(KEY_ADD);
  ASSERT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  ASSERT_EQ(1, listCount(keyPoseEntries()));
  keyPoseEntryDef *e = (keyPoseEntryDef *)keyPoseEntries()->item;
  EXPECT_EQ(arm, e->bone);
  ASSERT_TRUE(e->rotPanel);
  EXPECT_EQ((std::vector<std::string>{"arm"}), shownTitles());
  graphObjDef *xSpin = paramField(e->rotPanel, 0), *zSpin = paramField(e->rotPanel, 1);
  ASSERT_TRUE(xSpin && zSpin);
  EXPECT_FALSE(paramField(e->rotPanel, 2));
  vec3dDef tip = bonePosedEnd(arm);
  int tx, ty;
  viewPixelOf(view(0), &tip, &tx, &ty);
  drag(tx, ty, tx + 30, ty);
  jointDef *j = jointOf(modDoc.animKeyframe, arm);
  ASSERT_TRUE(j);
  EXPECT_NE(0.0f, j->xRot);
  // The drag's info text refreshed the area; a joint changed without a
  // refresh shows only at the next one.
  EXPECT_EQ(j->xRot, xSpin->floatSpin.value);
  j->xRot = 7;
  EXPECT_NE(7.0f, xSpin->floatSpin.value);
  refreshParamArea();
  EXPECT_EQ(7.0f, xSpin->floatSpin.value);

  // Spinning z past its limit stops there, and the mesh follows.
  std::vector<vec3dDef> before = positions(&body->mesh);
  setSpin(zSpin, 100);
  EXPECT_EQ(30.0f, j->zRot);
  EXPECT_EQ(30.0f, zSpin->floatSpin.value);
  std::vector<vec3dDef> posed = positions(&body->mesh);
  bool moved = false;
  for (size_t v = 0; v < posed.size(); v++)
    moved = moved || fabsf(posed[v].y - before[v].y) > 1e-3f || fabsf(posed[v].z - before[v].z) > 1e-3f;
  EXPECT_TRUE(moved);
  // The posed skeleton shown in the first view.
  entry(POSE_SHOW);
  EXPECT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  EXPECT_EQ(1, viewOf(view(0))->showBones);
  refreshAll();
  harnessDrain();
  graphObjDef *v0 = view(0);
  uikitExpectGolden(key(), "boneposed.ppm", v0->left, v0->top, v0->width, v0->height, "app");

  // End: the first keyframe at 0 without a question.
  entry(POSE_OK);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);
  ASSERT_EQ(1, seq->nbKeyframes);
  EXPECT_EQ(0, seq->keyframes[0]->time);
  EXPECT_FALSE(keyPoseEntries());

  // A second keyframe at 1 s with the arm turned back.
  entry(KEY_ADD);
  ASSERT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  ASSERT_TRUE(keyPoseEntries());
  e = (keyPoseEntryDef *)keyPoseEntries()->item;
  setSpin(paramField(e->rotPanel, 1), -10);
  stddlgAnswerNext("1");
  entry(POSE_OK);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(2, seq->nbKeyframes);
  EXPECT_EQ(1000, seq->keyframes[1]->time);

  // Play, then "Stop playing" from the play toolbox after a few turns.
  static int turns;
  turns = 0;
  harnessSetIdle([] {
    if (stddlgAsking()) {
      stddlgClickButton("Ok");
      return 1;
    }
    harnessAdvance(100);
    if (++turns == 4) {
      EXPECT_EQ(TOOL_ANIM_PLAY, modDoc.toolId);
      int x, y, w, h;
      if (toolBarButtonRect(getModeToolbox(), PLAY_STOP, &x, &y, &w, &h))
        harnessClick(mainDialog.windowKey, x + w / 2, y + h / 2);
    }
    return 1;
  });
  entry(KEY_PLAY);
  harnessSetIdle({});
  EXPECT_GE(turns, 4);
  EXPECT_EQ(TOOL_ANIM_KEYFRAMES, modDoc.toolId);

  // Done: the rest shape back, then the bone tools.
  entry(KEY_OK);
  EXPECT_EQ(TOOL_ANIM_SEQUENCES, modDoc.toolId);
  std::vector<vec3dDef> back = positions(&body->mesh);
  for (size_t v = 0; v < back.size(); v++)
    EXPECT_NEAR(rest[v].y, back[v].y, 1e-4f) << v;
  entry(SEQ_OK);
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);

  // Test deformation and End leave the mesh; removing the arm selects the root.
  entry(BONE_DEFORM);
  EXPECT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  entry(POSE_OK);
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  select({arm});
  entry(BONE_DEL);
  EXPECT_EQ(1, boneTreeCount(root));
  ASSERT_TRUE(selectionFirst(&modDoc));
  EXPECT_EQ(root, selectionFirst(&modDoc)->bone);
  for (int k = 0; k < seq->nbKeyframes; k++)
    EXPECT_EQ(1, seq->keyframes[k]->nbJoints);

  appShutdown();
  started = 0;
  setCurrentDir(cwd);
  memFree(cwd);
}

TEST_F(BoneModeProgramTest, KeyPosePanelsFollowTheJointKindsAndGoWithThePose)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("keypose"));
  started = 1;
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  listAdd(&modDoc.selection, selectionNew(body));
  clickBar(getModeSelectorToolbox(), MODE_BONES);
  boneDef *root = body->skeleton;
  ASSERT_TRUE(root);
  point3dDef s = {}, t = {};
  t.y = 30;
  boneDef *still = boneNewChild(root, &s, &t, "still");  // rotation, no axis free
  boneDef *fixed = boneNewChild(root, &s, &t, "fixed");  // no joint
  boneDef *slide = boneNewChild(root, &s, &t, "slide");  // translation
  still->jointKind = BONE_JOINT_ROTATION;
  still->minXRot = still->maxXRot = still->minYRot = still->maxYRot = still->minZRot = still->maxZRot = 5;
  fixed->jointKind = BONE_JOINT_NONE;
  slide->jointKind = BONE_JOINT_TRANSLATION;
  slide->minTrans = -2, slide->maxTrans = 8;
  boneTreeNumber(root);

  entry(BONE_DEFORM);
  ASSERT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  std::vector<boneDef *> bones;
  for (listDef *n = keyPoseEntries(); n; n = n->next)
    bones.push_back(((keyPoseEntryDef *)n->item)->bone);
  EXPECT_EQ((std::vector<boneDef *>{still, slide}), bones);
  keyPoseEntryDef *first = (keyPoseEntryDef *)keyPoseEntries()->item;
  ASSERT_TRUE(first->rotPanel);
  graphObjDef *grid = (graphObjDef *)first->rotPanel->box.children->item;
  EXPECT_EQ(0, grid->grid.rows);
  keyPoseEntryDef *second = (keyPoseEntryDef *)keyPoseEntries()->next->item;
  ASSERT_TRUE(second->transPanel);
  setSpin(paramField(second->transPanel, 0), -5);
  EXPECT_EQ(-2.0f, jointOf(modDoc.animKeyframe, slide)->trans);

  // The root gets a panel once it has a joint; leaving by the mode
  // selector lets the panels go with the pose.
  root->jointKind = BONE_JOINT_TRANSLATION;
  entry(POSE_OK);
  EXPECT_FALSE(keyPoseEntries());
  entry(BONE_DEFORM);
  ASSERT_TRUE(keyPoseEntries());
  EXPECT_EQ(root, ((keyPoseEntryDef *)keyPoseEntries()->item)->bone);
  // Leaving by another way than End (a menu command setting the tool).
  modDoc.toolId = TOOL_BONE_SELECT;
  rebuildToolboxes();
  EXPECT_FALSE(keyPoseEntries());

  appShutdown();
  started = 0;
  setCurrentDir(cwd);
  memFree(cwd);
}

// A script run from the Script menu while a pose is edited frees the posed
// object: the pose keyframe and the key pose panels go with it, and the
// pose tool's presses and the refreshes touch none of its bones.
TEST_F(BoneModeProgramTest, TheObjectFreedByAScriptDuringAPoseTakesThePoseAlong)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("posefreed"));
  started = 1;
  std::string path = testTempDir("posefreed-script") + "/drop.zvs";
  testWriteFile(path,
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  zvmObjectFree(zvmObjectIteratorNthElem(zvmGetObjects(), 0));\n}\n");
  modelScriptDef *drop = modelScriptLoadAndAdd(path.c_str());
  ASSERT_TRUE(drop);
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  listAdd(&modDoc.selection, selectionNew(body));
  clickBar(getModeSelectorToolbox(), MODE_BONES);
  boneDef *root = body->skeleton;
  ASSERT_TRUE(root);
  root->jointKind = BONE_JOINT_TRANSLATION;
  root->minTrans = -2, root->maxTrans = 8;
  entry(BONE_DEFORM);
  ASSERT_EQ(TOOL_BONE_POSE, modDoc.toolId);
  ASSERT_TRUE(keyPoseEntries());
  int x, y;
  vec3dDef end = bonePosedEnd(root);
  viewPixelOf(view(0), &end, &x, &y);

  modelScriptRun(drop);
  EXPECT_EQ(0, listCount(modDoc.objects));
  EXPECT_EQ(nullptr, modDoc.animObject);
  EXPECT_EQ(nullptr, modDoc.animKeyframe);
  refreshAll();
  harnessDrain();
  EXPECT_FALSE(keyPoseEntries());
  drag(x, y, x + 20, y + 20);
  entry(POSE_OK);
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);

  appShutdown();
  started = 0;
  setCurrentDir(cwd);
  memFree(cwd);
}

// A typed Start or End whose bone would not be finite (the length of
// 1e30 squared passes the float range) or that a field could not show as a
// number is refused, naming the field, the bone left as it was; the scene
// then saves finite bones.  A field committed as it shows the bone leaves it
// bit for bit; a change moves the point typed.
TEST_F(BoneModeProgramTest, TypedStartsAndEndsPastTheFloatRangeLeaveTheBone)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("bonerange"));
  started = 1;
  harnessDrain();
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  listAdd(&modDoc.selection, selectionNew(body));
  refreshAll();
  clickBar(getModeSelectorToolbox(), MODE_BONES);
  boneDef *root = body->skeleton;
  ASSERT_TRUE(root);
  select({root});
  auto frame = [](const boneDef *b) {
    return std::vector<float>{b->center.x, b->center.y, b->center.z, b->xAxis.x, b->xAxis.y,
                              b->xAxis.z,  b->yAxis.x,  b->yAxis.y,  b->yAxis.z, b->zAxis.x,
                              b->zAxis.y,  b->zAxis.z,  b->length};
  };
  auto commit = [](graphObjDef *f, const char *text) {
    snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%s", text);
    f->focus = 1;
    graphObjCommit(f);
  };
  const std::string range = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  static const char *const names[6] = {"Start x", "Start y", "Start z", "End x", "End y", "End z"};
  const std::vector<float> was = frame(root);
  for (int n = 0; n < 6; n++)
    for (const char *text : {"1e30", "-1e30", "3.4e39"}) {
      SCOPED_TRACE(std::string(names[n]) + " " + text);
      graphObjDef *f = bonePanelField(BONEPANEL_POSITION, n);
      ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
      commit(f, text);
      char shown[32];
      snprintf(shown, sizeof shown, "%g", strtof(text, NULL) > 3e38f ? 3e38f : strtof(text, NULL));
      EXPECT_EQ(std::string(names[n]) + ": " + shown + range, getStatusText());
      EXPECT_EQ(was, frame(root));
    }
  // As shown: nothing; a change: the point typed.
  for (int n = 0; n < 6; n++) {
    graphObjDef *f = bonePanelField(BONEPANEL_POSITION, n);
    f->focus = 1;
    graphObjCommit(f);
    EXPECT_EQ(was, frame(root)) << n;
  }
  commit(bonePanelField(BONEPANEL_POSITION, 2), "30");
  EXPECT_EQ(30.0f, root->center.z);
  for (float v : frame(root))
    EXPECT_TRUE(isfinite(v));

  // Saved and read back: the bone as it stands, finite.
  const std::vector<float> now = frame(root);
  ASSERT_EQ(1, sceneSave(&modDoc, "bones.3de"));
  ASSERT_EQ(1, sceneLoad(&modDoc, "bones.3de"));
  ASSERT_TRUE(modDoc.objects && ((modObjDef *)modDoc.objects->item)->skeleton);
  EXPECT_EQ(now, frame(((modObjDef *)modDoc.objects->item)->skeleton));
  appShutdown();
  started = 0;
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
