// The statistics window: counts of a whole object list, the details of one
// object of it, renaming that object and its construction tree.
#pragma once

#include "list.h"

// Opens the modal window on the list of modObjDef and returns when it closes.
void statisticsWindow(listDef *objects);
// The details text of one object into buf (at most size bytes, terminated).
void statisticsInfo(const struct modObjDef *obj, char *buf, int size);
// Gives obj its own copy of name, after the undo step "Rename" of obj when
// obj is in the scene and the name changes (a name is part of what the user
// made).  The object's name after, or NULL (name unchanged) when memory ran
// out.
const char *objectRename(struct modObjDef *obj, const char *name);

// Tests: the window's widgets, for the harness; NULL when it is closed.
struct graphObjDef *statisticsWidget(int which);
enum { STAT_OBJECTS, STAT_FACES, STAT_SEGMENTS, STAT_VERTICES, STAT_LIST, STAT_INFO, STAT_NAME, STAT_CSG, STAT_OK };
// Tests: forgets a window a failed test left open.
void statisticsWindowReset();
