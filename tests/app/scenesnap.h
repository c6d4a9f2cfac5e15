// A snapshot of the scene as the user works on it, for tests that check
// that a command or an Undo leaves exactly what they must: the objects in
// list order (node id, name, type, history, parameters, placement, pivot,
// visibility, vertices and faces, texture projectors with their UV maps, the
// faces' texture slots and texels), the 2D shape set, 3D curve and blob being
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
#include "projrec.h"
#include "shape2d.h"
#include "texture.h"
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

// The object's texture projectors (kind, placement, maps by name, faces, UV
// points and seams) and the texture slot and texels of each face that has
// them; "" for an object without either.
inline std::string sceneSnapTexturing(const modObjDef *o)
{
  std::string s;
  auto name = [](const textureDef *t) { return std::string(t ? (t->name ? t->name : "?") : "-"); };
  for (int i = 0; i < o->projectorCount && o->projectors; i++) {
    const txtProjDef *p = o->projectors[i];
    s += " projector \"" + std::string(p->name ? p->name : "") + "\" kind " + std::to_string(p->kind) + "/" +
         std::to_string(p->oldKind) + " edited " + std::to_string(p->uvEdited) + " lum " +
         std::to_string(p->luminosity);
    sceneSnapAdd(&s, " c %.7g", p->center.x);
    sceneSnapAdd(&s, " %.7g", p->center.y);
    sceneSnapAdd(&s, " %.7g", p->center.z);
    sceneSnapAdd(&s, " s %.7g", p->size.x);
    sceneSnapAdd(&s, " %.7g", p->size.y);
    sceneSnapAdd(&s, " %.7g", p->size.z);
    sceneSnapAdd(&s, " loops %.7g", p->loops);
    s += " matrix";
    for (float v : p->matrix.m)
      sceneSnapAdd(&s, " %.7g", v);
    s += " maps " + name(p->texture) + " " + name(p->glossTexture) + " " + name(p->bumpTexture) + " " +
         name(p->alphaTexture) + " faces";
    for (int k = 0; k < p->faceCount && p->faces; k++)
      s += " " + std::to_string(p->faces[k]);
    s += " uv";
    for (int k = 0; k < p->uvCount && p->uvPoints; k++)
      s += " " + std::to_string(p->uvPoints[k][0]) + "," + std::to_string(p->uvPoints[k][1]);
    s += " seams";
    for (int k = 0; k < p->seamCount && p->seams; k++)
      s += " " + std::to_string(p->seams[k].uvA) + "-" + std::to_string(p->seams[k].uvB) + "/" +
           std::to_string(p->seams[k].edge);
  }
  for (int f = 0; f < o->mesh.nbFaces; f++) {
    const face3dDef *fc = &o->mesh.faces[f];
    if (face3dTextureIndex(fc) < 0 && !face3dTexturePos(fc))
      continue;
    s += " texels " + std::to_string(f) + ":" + std::to_string(face3dTextureIndex(fc));
    for (int k = 0; face3dTexturePos(fc) && k < fc->nbPoints; k++)
      s += " " + std::to_string(face3dTexturePos(fc)[k][0]) + "," + std::to_string(face3dTexturePos(fc)[k][1]);
  }
  return s;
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
  return s + sceneSnapTexturing(o);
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
