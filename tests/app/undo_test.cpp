// The undo ring: its bound, the walk over entries of mixed kinds, exact
// restoration of changed, added and deleted objects, and the Undo dialog.
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "blob.h"
#include "meshkit.h"
#include "modobj.h"
#include "modops.h"
#include "scenesnap.h"
#include "shape2d.h"
#include "undo.h"

namespace {

class UndoTest : public appTest {
 protected:
  void TearDown() override
  {
    undoClear();
    appTest::TearDown();
  }
};

modObjDef *newObject(const char *name, obj3dDef *mesh = NULL)
{
  return modObjNew(&modDoc, CSG3D_GRID, name, mesh ? mesh : meshkitCube());
}

const undoEntryDef &entry(int i) { return modDoc.undoRing[(modDoc.undoStart + i) % UNDO_RING_SIZE]; }

TEST_F(UndoTest, ThirtyThreeStepsKeepTheLastThirtyTwo)
{
  newObject("box");
  for (int i = 0; i < 33; i++)
    EXPECT_EQ(1, undoRecord(UNDO_CHANGED, ("step " + std::to_string(i)).c_str(), 0));
  EXPECT_EQ(32, modDoc.undoCount);
  EXPECT_EQ(1, modDoc.undoStart);
  EXPECT_STREQ("step 1", entry(0).message);
  EXPECT_STREQ("step 32", entry(31).message);
  EXPECT_EQ(1, entry(31).nObjects);
  undoDropLast();
  EXPECT_EQ(31, modDoc.undoCount);
  EXPECT_STREQ("step 31", entry(30).message);
  // Kinds where undo does not work record nothing.
  modDoc.selKind = SEL_LIGHTS;
  EXPECT_EQ(0, undoRecord(UNDO_CHANGED, "light", 0));
  EXPECT_EQ(31, modDoc.undoCount);
}

TEST_F(UndoTest, ElementKindsCopyTheFirstRecordsObjectOnly)
{
  modObjDef *a = newObject("a");
  modObjDef *b = newObject("b");
  modObjDef *c = newObject("c");
  selectionClear(&modDoc);
  for (modObjDef *o : {a, b, c})
    listAppend(&modDoc.selection, selectionNew(o));
  undoRecord(UNDO_CHANGED, "objects", 0);
  EXPECT_EQ(3, entry(0).nObjects);
  modDoc.selKind = SEL_VERTICES;
  undoRecord(UNDO_CHANGED, "Move vertices", 48);
  ASSERT_EQ(1, entry(1).nObjects);
  EXPECT_STREQ("a", entry(1).objects[0].copy->def.name);
  EXPECT_NE(a, entry(1).objects[0].copy);
  // Editing 2D shapes stores a shape entry whatever the kind asked.
  modDoc.selKind = SEL_SHAPES;
  undoRecord(UNDO_CHANGED, "shapes", 208);
  EXPECT_EQ(UNDO_SHAPES, entry(2).kind);
  EXPECT_EQ(0, entry(2).nObjects);
}

// Entries recorded in the given kinds (oldest first, returnToolId 1000 + i),
// then undoBack(n) in walkKind: the entries left and the tool id set.
TEST_F(UndoTest, WalkOverMixedKinds)
{
  struct {
    const char *name;
    std::vector<int> recordKinds;  // selection kind at each record
    int walkKind, n;
    int left, toolId;
  } cases[] = {
      {"two newest blob entries are dropped, the object entry undone", {SEL_OBJECTS, SEL_BLOB, SEL_BLOB},
       SEL_OBJECTS, 1, 0, 1000},
      // A walk that gives nothing back leaves the tool as it was.
      {"an object entry stops a curve walk at once", {SEL_CURVE3D, SEL_OBJECTS}, SEL_CURVE3D, 1, 2, 77},
      // The editors' entries here return to tools of no editor: the
      // editor's first tool stands in.
      {"curve entries undone up to the object entry", {SEL_OBJECTS, SEL_CURVE3D, SEL_CURVE3D}, SEL_CURVE3D, 3, 1,
       224},
      {"shape entries in either shape kind", {SEL_SHAPE_POINTS, SEL_SHAPES}, SEL_SHAPE_POINTS, 2, 0, 209},
      {"a blob walk stops at a shape entry", {SEL_SHAPES, SEL_BLOB}, SEL_BLOB, 2, 1, 768},
      {"n is lowered to the count", {SEL_FACES, SEL_EDGES}, SEL_EDGES, 9, 0, 1000},
      {"n below 1 does nothing", {SEL_FACES}, SEL_FACES, 0, 1, 77},
      {"not in a kind without undo", {SEL_OBJECTS}, SEL_CAMERAS, 1, 1, 77},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    undoClear();
    modDoc.toolId = 77;
    for (size_t i = 0; i < c.recordKinds.size(); i++) {
      modDoc.selKind = c.recordKinds[i];
      ASSERT_EQ(1, undoRecord(UNDO_CHANGED, "step", 1000 + (int)i));
    }
    modDoc.selKind = c.walkKind;
    undoBack(c.n);
    EXPECT_EQ(c.left, modDoc.undoCount);
    EXPECT_EQ(c.toolId, modDoc.toolId);
  }
}

TEST_F(UndoTest, UndoOfAChangedObjectRestoresItExactly)
{
  newObject("other");
  modObjDef *obj = newObject("cube");
  std::string before = sceneSnapObject(0, obj);
  int nodeId = modDoc.objects->id;
  undoRecord(UNDO_CHANGED, "Move vertices", 0);
  obj->mesh.vertices[0].x = 5;
  csg3dPushMesh(CSG3D_GRID, CSG3D_OP_EDIT, obj);
  modDoc.animObject = obj;
  ASSERT_NE(before, sceneSnapObject(0, obj));
  undoBack(1);
  ASSERT_EQ(2, listCount(modDoc.objects));
  EXPECT_EQ(nodeId, modDoc.objects->id);
  modObjDef *now = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(before, sceneSnapObject(0, now));
  EXPECT_TRUE(meshkitValidate(&now->mesh));
  ASSERT_EQ(1, listCount(modDoc.selection));
  selectionDef *sel = (selectionDef *)modDoc.selection->item;
  EXPECT_EQ(now, sel->object);
  EXPECT_EQ(now->mesh.faces, sel->face);
  // Nothing in the document is left pointing at the freed object.
  EXPECT_EQ(now, modDoc.animObject);
  EXPECT_EQ(0, modDoc.undoCount);
}

// Views drawn since drawCounts was cleared, per view of the main window.
int drawCounts[4];
int countedDraw(graphObjDef *w)
{
  drawCounts[w - mainWidgets.views]++;
  return 1;
}

TEST_F(UndoTest, UndoDrawsEveryViewOnce)
{
  // A large object's views take most of an Undo: they are drawn once, with
  // the step taken, not also before it and again with the tool box column.
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  modObjDef *obj = newObject("cube");
  undoRecord(UNDO_CHANGED, "Move vertices", 0);
  obj->mesh.vertices[0].x = 5;
  for (graphObjDef &v : mainWidgets.views)
    v.app.drawFn = countedDraw;
  memset(drawCounts, 0, sizeof drawCounts);
  undoBack(1);
  EXPECT_EQ(0, modDoc.undoCount);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(appkitShown(&mainWidgets.views[i]) ? 1 : 0, drawCounts[i]) << "view " << i;
}

TEST_F(UndoTest, UndoOfAnAdditionRemovesTheObject)
{
  modObjDef *keep = newObject("keep");
  newObject("grid", meshkitGrid(2, 2));
  undoRecord(UNDO_ADDED, "Add grid", 0);
  undoBack(1);
  ASSERT_EQ(1, listCount(modDoc.objects));
  EXPECT_EQ(keep, modDoc.objects->item);
  EXPECT_EQ(0, listCount(modDoc.selection));
}

TEST_F(UndoTest, UndoOfADeletionBringsTheObjectBackSelected)
{
  modObjDef *obj = newObject("cube");
  std::string before = sceneSnapObject(0, obj);
  undoRecord(UNDO_DELETED, "Delete", 0);
  selectionClear(&modDoc);
  listRemove(&modDoc.objects, obj);
  modObjFree(obj);
  undoBack(1);
  ASSERT_EQ(1, listCount(modDoc.objects));
  modObjDef *back = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(before, sceneSnapObject(0, back));
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(back, ((selectionDef *)modDoc.selection->item)->object);
}

// The Undo dialog, answered by its idle steps; the labels it listed.
class UndoDialogTest : public UndoTest {
 protected:
  std::vector<std::string> labels;
  void run(std::function<void()> answer)
  {
    labels.clear();
    uikitIdleSteps({[this, answer] {
      graphObjDef *l = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
      for (const char **p = l->selectList.items; p && *p; p++)
        labels.push_back(*p);
      answer();
    }});
    undoDialog();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
};

void chooseRow(int row)
{
  graphObjDef *l = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
  harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + row * lineHeight + lineHeight / 2);
  stddlgClickButton("Ok");
}

TEST_F(UndoDialogTest, ListsTheStepsUndoWouldTakeNewestFirst)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  // Nothing recorded: the warning alone.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  undoDialog();
  EXPECT_EQ(0, uikitIdleStepsLeft());

  newObject("cube");
  modDoc.selKind = SEL_CURVE3D;
  undoRecord(UNDO_CURVE, "curve 1", 224);
  modDoc.selKind = SEL_OBJECTS;
  undoRecord(UNDO_CHANGED, "old step", 0);
  modDoc.selKind = SEL_CURVE3D;
  undoRecord(UNDO_CURVE, "curve 2", 224);
  undoRecord(UNDO_CURVE, "curve 3", 224);
  // The object entry stops a curve walk: only the two curves above it.
  run([] { stddlgClickButton("Cancel"); });
  EXPECT_EQ((std::vector<std::string>{"undo nothing", "curve 3", "curve 2", "undo all"}), labels);
  EXPECT_EQ(4, modDoc.undoCount);
  run([] { chooseRow(0); });
  EXPECT_EQ(4, modDoc.undoCount);
  // "undo all" undoes the listed steps and keeps the rest.
  run([] { chooseRow(3); });
  EXPECT_EQ(2, modDoc.undoCount);
  EXPECT_STREQ("old step", entry(1).message);

  // Shape and curve entries while editing objects are skipped.
  modDoc.selKind = SEL_OBJECTS;
  run([] { chooseRow(1); });
  EXPECT_EQ((std::vector<std::string>{"undo nothing", "old step", "undo all"}), labels);
  EXPECT_EQ(1, modDoc.undoCount);
  EXPECT_STREQ("curve 1", entry(0).message);
}

}  // namespace

namespace {

TEST_F(UndoTest, ShapeStepsBringBackTheSetAndTheSelectedShape)
{
  modDoc.shapeSet = shapeSetNew();
  shapeSetAdd(modDoc.shapeSet, shape2dNew());
  shapeSetAdd(modDoc.shapeSet, shape2dNew());
  modDoc.selectedShape = modDoc.shapeSet->shapes[1];
  modDoc.selKind = SEL_SHAPES;
  undoRecord(UNDO_CHANGED, "Move shape", 208);
  shapeSetRemoveAt(modDoc.shapeSet, 1);
  modDoc.selectedShape = NULL;
  undoBack(1);
  ASSERT_TRUE(modDoc.shapeSet);
  ASSERT_EQ(2, modDoc.shapeSet->count);
  EXPECT_EQ(modDoc.shapeSet->shapes[1], modDoc.selectedShape);
  EXPECT_EQ(208, modDoc.toolId);
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = NULL;
  modDoc.selectedShape = NULL;
}

// A blob step keeps its own copy: undo brings back the component removed
// after it and remakes the open preview from the restored blob.
TEST_F(UndoTest, BlobStepsBringBackTheBlobAndItsPreview)
{
  point3dDef c = {};
  modDoc.blob = blobNew(0.5f);
  blobAddComponent(modDoc.blob, blobSphereNew(&c, 10, 1));
  c.x = 12;
  blobAddComponent(modDoc.blob, blobSphereNew(&c, 10, 1));
  modDoc.selKind = SEL_BLOB;
  ASSERT_EQ(1, undoRecord(UNDO_CHANGED, "Move blob", TOOL_BLOB_MOVE));
  ASSERT_TRUE(entry(0).blob);
  EXPECT_NE(modDoc.blob, entry(0).blob);
  blobRemoveComponent(modDoc.blob, 1);
  modDoc.blobPreviewOn = 1;
  modDoc.blobPreviewStep = 4;
  undoBack(1);
  ASSERT_TRUE(modDoc.blob);
  EXPECT_EQ(2, modDoc.blob->count);
  ASSERT_TRUE(modDoc.blobPreviewMesh);
  EXPECT_GT(modDoc.blobPreviewMesh->nbFaces, 0);
  EXPECT_EQ(TOOL_BLOB_MOVE, modDoc.toolId);
  blobFree(modDoc.blob);
  modDoc.blob = NULL;
}

}  // namespace

namespace {

std::vector<std::string> sceneNames()
{
  std::vector<std::string> names;
  for (listDef *n = modDoc.objects; n; n = n->next)
    names.push_back(((modObjDef *)n->item)->def.name);
  return names;
}
std::vector<int> sceneIds()
{
  std::vector<int> ids;
  for (listDef *n = modDoc.objects; n; n = n->next)
    ids.push_back(n->id);
  return ids;
}

// Deleted objects come back with their node ids at their places, so that
// the older steps naming them still act: a move undone after a delete.
TEST_F(UndoTest, DeletedObjectsComeBackWithTheirIdsAtTheirPlaces)
{
  for (const char *name : {"e", "d", "c", "b", "a"})
    newObject(name);
  std::vector<int> ids = sceneIds();
  modObjDef *b = (modObjDef *)listNth(&modDoc.objects, 1), *d = (modObjDef *)listNth(&modDoc.objects, 3);
  selectionClear(&modDoc);
  listAppend(&modDoc.selection, selectionNew(d));
  listAppend(&modDoc.selection, selectionNew(b));
  undoRecord(UNDO_CHANGED, "Translate", 0);
  float x = b->center.x;
  modObjTranslate(b, 5, 0, 0);
  modObjTranslate(d, 5, 0, 0);
  undoRecord(UNDO_DELETED, "Delete object(s)", 0);
  modObjDeleteSelected(&modDoc);
  ASSERT_EQ((std::vector<std::string>{"a", "c", "e"}), sceneNames());
  undoBack(1);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), sceneNames());
  EXPECT_EQ(ids, sceneIds());
  ASSERT_EQ(2, listCount(modDoc.selection));
  EXPECT_STREQ("d", ((selectionDef *)modDoc.selection->item)->object->def.name);
  undoBack(1);
  EXPECT_EQ(ids, sceneIds());
  for (int i : {1, 3})
    EXPECT_FLOAT_EQ(x, ((modObjDef *)listNth(&modDoc.objects, i))->center.x) << "the move is undone";
  EXPECT_EQ(0, modDoc.undoCount);
}

// Two entries joined are one step, in undoBack and in the dialog's count;
// the oldest leaving the ring takes its joined partner with it.
TEST_F(UndoTest, JoinedEntriesAreOneStep)
{
  modObjDef *a = newObject("a");
  modObjDef *b = newObject("b");
  std::vector<int> ids = sceneIds();
  modObjDef *parts[] = {b, a};
  ASSERT_EQ(1, undoRecordObjects(UNDO_DELETED, parts, 2, "Merge objects", TOOL_OBJ_MOVE));
  modDocRemoveObject(&modDoc, a);
  modDocRemoveObject(&modDoc, b);
  modObjDef *m = newObject("m");
  undoRecordObject(UNDO_ADDED, m, "Merge objects", TOOL_OBJ_MOVE);
  undoJoinLast();
  modDoc.toolId = TOOL_OBJ_SELECT;
  undoBack(1);
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), sceneNames());
  EXPECT_EQ(ids, sceneIds());
  EXPECT_EQ(0, modDoc.undoCount);
  EXPECT_EQ(TOOL_OBJ_MOVE, modDoc.toolId);

  // A full ring: the joined pair goes out as one.
  undoRecordObjects(UNDO_DELETED, parts, 0, "first", 0);
  undoRecord(UNDO_CHANGED, "second", 0);
  undoJoinLast();
  for (int i = 0; i < UNDO_RING_SIZE - 1; i++)
    undoRecord(UNDO_CHANGED, "more", 0);
  EXPECT_EQ(UNDO_RING_SIZE - 1, modDoc.undoCount);
  EXPECT_STREQ("more", entry(0).message);
}

// A stop mark ends every walk and says so; an Undo that gives nothing back
// says that instead of logging a step; a step taken in an editor returns to
// a tool of that editor, whatever tool its entry names.
TEST_F(UndoTest, StopMarksAndWhatUndoSays)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  modObjDef *a = newObject("a");
  undoRecord(UNDO_CHANGED, "Translate", 0);
  undoMarkStop("Mirror");
  undoMarkStop("Mirror");
  EXPECT_EQ(2, modDoc.undoCount) << "one mark for a row";
  float x = a->center.x;
  modObjTranslate(a, 5, 0, 0);
  for (int kind : {SEL_OBJECTS, SEL_VERTICES, SEL_SHAPES, SEL_CURVE3D, SEL_BLOB}) {
    SCOPED_TRACE(kind);
    modDoc.selKind = kind;
    setStatusText(NULL);
    undoBack(1);
    EXPECT_EQ(2, modDoc.undoCount);
    EXPECT_STREQ(undoStoppedText, getStatusText());
  }
  modDoc.selKind = SEL_OBJECTS;
  EXPECT_FLOAT_EQ(x + 5.0f, a->center.x) << "the step below the mark stays";
  undoClear();
  setStatusText(NULL);
  undoBack(1);
  EXPECT_STREQ(undoNothingText, getStatusText());
  // A step taken clears the word.
  undoRecord(UNDO_CHANGED, "Translate", 0);
  undoBack(1);
  EXPECT_STREQ("", getStatusText());

  modDoc.shapeSet = shapeSetNew();
  for (int back : {TOOL_OBJ_SELECT, TOOL_SHAPE2D_MOVE, TOOL_SHAPE2D_PT_MOVE, TOOL_CURVE3D_MOVE}) {
    SCOPED_TRACE(back);
    modDoc.selKind = SEL_SHAPES;
    undoRecord(UNDO_SHAPES, "Move", back);
    undoBack(1);
    bool ownTool = back >= TOOL_SHAPE2D_SELECT && back <= TOOL_SHAPE2D_LAST;
    EXPECT_EQ(ownTool ? back : TOOL_SHAPE2D_SELECT, modDoc.toolId);
  }
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = NULL;
}

}  // namespace
