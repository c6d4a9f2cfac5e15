// A snapshot of the scene as the user works on it, for tests that check
// that a command or an Undo leaves exactly what they must: the objects in
// list order (node id, name, type, history, parameters, placement, pivot,
// visibility, vertices and faces), the 2D shape set, 3D curve and blob being
// edited, and the editor and tool the user is in.  Two snapshots compare
// line by line, so a failure names the first object that differs.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "blob.h"
#include "csg3d.h"
#include "curve3d.h"
#include "moddoc.h"
#include "modobj.h"
#include "shape2d.h"
#include "toolbox.h"

struct sceneSnapDef {
  std::vector<std::string> lines;  // one per object, then the editors' contents
  int toolId;
  int mode;                        // the selection kind the tool's column sets (-1: left as it is)
};

inline void sceneSnapAdd(std::string *s, const char *fmt, double v)
{
  char buf[48];
  snprintf(buf, sizeof buf, fmt, v);
  *s += buf;
}

// The definition and its history, newest first.
inline std::string sceneSnapDefText(const csg3dDef *d)
{
  std::string s = "type " + std::to_string(d->type) + " op " + std::to_string(d->opId) + " ints";
  for (int v : d->intParams)
    s += " " + std::to_string(v);
  s += " floats";
  for (float v : d->floatParams)
    sceneSnapAdd(&s, " %.7g", v);
  s += " matrix";
  for (float v : d->matrix.m)
    sceneSnapAdd(&s, " %.7g", v);
  if (d->shape)
    s += " shape " + std::to_string(d->shape->count);
  if (d->curve)
    s += " curve " + std::to_string(d->curve->count);
  if (d->blob)
    s += " blob " + std::to_string(d->blob->count);
  s += " children " + std::to_string(d->childCount) + " {";
  for (int i = 0; i < d->childCount && d->children; i++)
    s += d->children[i] ? sceneSnapDefText(d->children[i]) + ";" : "-;";
  return s + "}";
}

inline std::string sceneSnapObject(int id, const modObjDef *o)
{
  std::string s = "#" + std::to_string(id) + " \"" + (o->def.name ? o->def.name : "") + "\" " +
                  sceneSnapDefText(&o->def) + " visible " + std::to_string(o->visible);
  sceneSnapAdd(&s, " pivot %.7g", o->pivot.x);
  sceneSnapAdd(&s, " %.7g", o->pivot.y);
  sceneSnapAdd(&s, " %.7g", o->pivot.z);
  s += " vertices";
  for (int i = 0; i < o->mesh.nbVertices; i++) {
    sceneSnapAdd(&s, " (%.7g", o->mesh.vertices[i].x);
    sceneSnapAdd(&s, " %.7g", o->mesh.vertices[i].y);
    sceneSnapAdd(&s, " %.7g)", o->mesh.vertices[i].z);
  }
  s += " faces";
  for (int i = 0; i < o->mesh.nbFaces; i++) {
    s += " [";
    for (int k = 0; k < o->mesh.faces[i].nbPoints; k++)
      s += std::to_string(o->mesh.faces[i].vertexIndexes[k]) + " ";
    s += "]";
  }
  return s;
}

inline sceneSnapDef sceneSnap()
{
  sceneSnapDef snap;
  for (listDef *n = modDoc.objects; n; n = n->next)
    snap.lines.push_back(sceneSnapObject(n->id, (const modObjDef *)n->item));
  if (const shapeSetDef *set = modDoc.shapeSet) {
    std::string s = "shapes";
    for (int i = 0; i < set->count; i++)
      for (int c = 0; set->shapes[i] && c < set->shapes[i]->count; c++) {
        const curve2dDef *curve = set->shapes[i]->curves[c];
        s += " " + std::to_string(i) + ":";
        for (int p = 0; curve && p < curve->count; p++) {
          sceneSnapAdd(&s, " (%.7g", curve->points[p].x);
          sceneSnapAdd(&s, " %.7g)", curve->points[p].y);
        }
      }
    snap.lines.push_back(s);
  }
  if (const curve3dDef *c = modDoc.curve3d) {
    std::string s = "curve";
    for (int p = 0; p < c->count; p++) {
      sceneSnapAdd(&s, " (%.7g", c->points[p].x);
      sceneSnapAdd(&s, " %.7g", c->points[p].y);
      sceneSnapAdd(&s, " %.7g)", c->points[p].z);
    }
    snap.lines.push_back(s);
  }
  if (modDoc.blob)
    snap.lines.push_back("blob " + std::to_string(modDoc.blob->count));
  snap.toolId = modDoc.toolId;
  snap.mode = toolSelectionKind(modDoc.toolId);
  return snap;
}

// The same scene, object by object and in order, and the same editor; with
// sameTool the very tool too.
inline testing::AssertionResult sceneSnapEqual(const sceneSnapDef &want, const sceneSnapDef &got, bool sameTool = false)
{
  for (size_t i = 0; i < want.lines.size() || i < got.lines.size(); i++) {
    std::string a = i < want.lines.size() ? want.lines[i] : "(none)";
    std::string b = i < got.lines.size() ? got.lines[i] : "(none)";
    if (a != b)
      return testing::AssertionFailure() << "line " << i << " differs:\n  want " << a.substr(0, 400) << "\n  got  "
                                         << b.substr(0, 400);
  }
  if (want.mode != got.mode)
    return testing::AssertionFailure() << "the user was in the editor of kind " << want.mode << " (tool "
                                       << want.toolId << "), now in kind " << got.mode << " (tool " << got.toolId
                                       << ")";
  if (sameTool && want.toolId != got.toolId)
    return testing::AssertionFailure() << "tool " << got.toolId << " instead of " << want.toolId;
  return testing::AssertionSuccess();
}
