// Face mode test kit: the view fixture with the views open, one mesh object
// whose faces the selection names, and the undo steps recorded.
#pragma once

#include <string>
#include <vector>

#include "csg3d.h"
#include "facepanels.h"
#include "viewkit.h"

inline std::vector<std::string> facekitUndone;

class faceEditTest : public viewTest {
 protected:
  modObjDef *obj = NULL;
  void SetUp() override
  {
    viewTest::SetUp();
    openViews();
    facekitUndone.clear();
    viewHooks.undoRecord = [](int, const char *msg, int) {
      facekitUndone.push_back(msg);
      return 1;
    };
  }
  void TearDown() override
  {
    // The panels a tool made on first need (the small-faces field).
    freeFacePanels();
    viewTest::TearDown();
  }
  // The mesh as the object; the faces selected, the last listed first.
  void use(obj3dDef *mesh, std::initializer_list<int> faces)
  {
    obj = modObjNew(&modDoc, CSG3D_MESH, "m", mesh);
    ASSERT_TRUE(obj);
    select(faces);
  }
  void select(std::initializer_list<int> faces)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_FACES;
    for (int f : faces) {
      selectionDef *s = selectionNew(obj);
      s->face = &obj->mesh.faces[f];
      listAdd(&modDoc.selection, s);
    }
  }
  // Face indices (vertex indices in vertex mode) of the records, list order.
  std::vector<int> selected()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next) {
      const selectionDef *s = (const selectionDef *)l->item;
      out.push_back(modDoc.selKind == SEL_FACES ? obj3dFaceIndex(&obj->mesh, s->face) : s->index);
    }
    return out;
  }
};
