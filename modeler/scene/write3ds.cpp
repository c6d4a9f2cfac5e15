// 3DS and DirectX .x export.
#include "write3ds.h"

#include <ctype.h>
#include <string.h>

#include "imgfile.h"
#include "material.h"
#include "midmap.h"
#include "polysplit.h"
#include "raster.h"
#include "scenelight.h"
#include "scnbytes.h"
#include "triangul.h"
#include "uvsplit.h"
#include "xchange.h"
#include "zvmem.h"

namespace {

// Turns lists of meshes, lights and cameras into a 3DS chunk file, or meshes into a .x text file.
// Both exports run prepare, which fills an exportDef with triangulated pieces, then settle the
// piece names and call buildEntries, which gives every face the index of a (material, texture)
// entry. The 3DS path nests its chunks in a memory buffer through begin and end and flushes it at
// the close; the .x path prints straight into the file opened by scnCreate. Both finish through
// scnCommit.
struct exportMeshDef {
  obj3dDef *mesh;
  std::string name;
};

// One distinct pair of material and texture used by the faces. Both pointers are borrowed: the
// destructor of exportDef frees just the meshes. texture is NULL exactly when textured is 0.
struct entryDef {
  rawMaterialDef *material;
  midmapDef *texture;
  std::string name;
  int textured;
};

// Owns the converted pieces, so every early return of an export frees them. Pass it by pointer: a
// copy would free the same meshes twice.
struct exportDef {
  std::vector<exportMeshDef> meshes;
  std::vector<entryDef> entries;
  // faceEntry[i][k] is the index in entries for face k of meshes[i]. It stays empty until
  // buildEntries has run.
  std::vector<std::vector<int>> faceEntry;  // per mesh, per face
  ~exportDef()
  {
    for (exportMeshDef &m : meshes)
      obj3dFree(m.mesh);
  }
};

// Every mesh cut at its seams, each piece made convex and triangulated.
int prepare(listDef *meshes, listDef *names, exportDef *x)
{
  listDef *nl = names;
  for (listDef *l = meshes; l; l = l->next) {
    // A names list that runs out, or holds a NULL item, gives "object". All pieces of one mesh get
    // the same name, so the exports must make the names unique afterwards.
    const char *name = nl && nl->item ? (const char *)nl->item : "object";
    if (nl)
      nl = nl->next;
    listDef *pieces = obj3dSplitUvSeams((const obj3dDef *)l->item);
    if (!pieces)
      return 0;
    int ok = 1;
    for (listDef *p = pieces; p; p = p->next) {
      // After the first failure no more copies are made, but the loop goes on so that the
      // remaining pieces are still freed.
      obj3dDef *convex = ok ? obj3dConvexCopy((obj3dDef *)p->item) : NULL;
      if (convex) {
        obj3dTriangulate(convex);
        x->meshes.push_back({convex, name});
      } else {
        ok = 0;
      }
      // The piece is freed whether or not its copy succeeded; x keeps the convex copy alone.
      obj3dFree((obj3dDef *)p->item);
    }
    listFree(&pieces);
    if (!ok)
      return 0;
  }
  return 1;
}

// An index below 0 or past nbTextures, or a mesh without a texture array, gives NULL, which the
// callers take as untextured.
midmapDef *faceTexture(const obj3dDef *m, const face3dDef *f)
{
  return face3dTextureIndex(f) >= 0 && face3dTextureIndex(f) < m->nbTextures && m->textures ? m->textures[face3dTextureIndex(f)] : NULL;
}

// Entries by (material, texture) in order of first use; name(material,
// index, textured entries so far) names a textured one.
template <typename Name>
void buildEntries(exportDef *x, Name name)
{
  int texturedSoFar = 0;
  for (exportMeshDef &em : x->meshes) {
    std::vector<int> fe;
    for (int i = 0; i < em.mesh->nbFaces; i++) {
      const face3dDef *f = &em.mesh->faces[i];
      rawMaterialDef *mat = face3dMaterialOrDefault(f);
      midmapDef *tex = faceTexture(em.mesh, f);
      int found = -1;
      // Compared by pointer, so two materials with equal colours stay two entries. Faces using (A,
      // none), (A, T), (A, none) give two entries and the face indexes 0, 1, 0.
      for (size_t e = 0; e < x->entries.size(); e++)
        if (x->entries[e].material == mat && x->entries[e].texture == tex) {
          found = (int)e;
          break;
        }
      if (found < 0) {
        found = (int)x->entries.size();
        // An untextured entry keeps the bare material name. For a textured one the callback
        // decides: with "wood" as entry 1 and the first textured one, the 3DS export makes
        // "wood_tx1" and the .x export "wood0".
        std::string n = mat->name ? mat->name : "material";
        if (tex)
          n = name(n, found, texturedSoFar++);
        x->entries.push_back({mat, tex, n, tex != NULL});
      }
      fe.push_back(found);
    }
    x->faceEntry.push_back(fe);
  }
}

// Texture position to coordinate: the denominator is at least 1, so a
// one-pixel texture gives finite values.
float texCoord(int pos, int size)
{
  // Positions 0 to size - 1 map to 0 to 1: in a texture 256 wide, 255 gives 255 / 255 = 1.0.
  return (float)pos / (float)(size > 1 ? size - 1 : 1);
}

// The raster is a temporary freed here; the result is 0 when either the conversion or the saving
// fails.
int saveTexture(const midmapDef *tex, const std::string &path)
{
  rasterDef *r = midmapToRaster(tex);
  int ok = r && rasterSave(r, path.c_str());
  rasterFree(r);
  return ok;
}

// ---- 3DS chunks ------------------------------------------------------------------

struct out3dsDef {
  scnWriterDef w;
  // Byte offsets of the chunks begun but not yet ended, the innermost last.
  std::vector<size_t> open;
};

// Each begin needs its own end, in nested order, because end closes whichever chunk was begun
// last.
void begin(out3dsDef *o, int id)
{
  o->open.push_back(o->w.bytes.size());
  scnPutLe16(&o->w, id);
  scnPutLe32(&o->w, 0);  // the length, filled in when the chunk ends
}

// The length counts from the chunk's id, so it covers the 6-byte header and all nested chunks. In
// percent3dsWrite the inner chunk is 6 + 4 = 10 bytes and the outer one 6 + 10 = 16.
void end(out3dsDef *o)
{
  size_t at = o->open.back();
  o->open.pop_back();
  uint32_t len = (uint32_t)(o->w.bytes.size() - at);
  // Skips the two id bytes and overwrites the zero length, low byte first.
  for (int k = 0; k < 4; k++)
    o->w.bytes[at + 2 + k] = (uint8_t)(len >> (8 * k));
}

// The extra byte is the terminating zero, which is how a reader finds the end of the string.
void str(out3dsDef *o, const std::string &s)
{
  scnPutBytes(&o->w, s.c_str(), s.size() + 1);
}

void floats(out3dsDef *o, std::initializer_list<float> v)
{
  for (float f : v)
    scnPutLeFloat(&o->w, f);
}

void color3dsWrite(out3dsDef *o, int id, const uint8_t *c)
{
  begin(o, id);
  begin(o, 0x0010);
  floats(o, {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f});
  end(o);
  end(o);
}

// v is a fraction, not 0 to 100; the callers divide before passing it.
void percent3dsWrite(out3dsDef *o, int id, float v)
{
  begin(o, id);
  begin(o, 0x0031);
  floats(o, {v});
  end(o);
  end(o);
}

// Writes a track with a single key at frame 0. The number of floats must suit the track id: three
// for a position, four for a rotation, one for a field of view.
void track(out3dsDef *o, int id, std::initializer_list<float> key)
{
  begin(o, id);
  scnPutLe16(&o->w, 0);
  scnPutLe32(&o->w, 0);
  scnPutLe32(&o->w, 0);
  scnPutLe32(&o->w, 1);
  scnPutLe32(&o->w, 0);
  scnPutLe16(&o->w, 0);
  floats(o, key);
  end(o);
}

// The name must be the one written in the object's 0x4000 chunk, since it ties the keyframer node
// to the object. 0xFFFF as the last value means the node has no parent.
void nodeHeader(out3dsDef *o, int id, const std::string &name)
{
  begin(o, 0xB030);
  scnPutLe16(&o->w, id);
  end(o);
  begin(o, 0xB010);
  str(o, name);
  scnPutLe16(&o->w, 0x4000);
  scnPutLe16(&o->w, 0);
  scnPutLe16(&o->w, 0xFFFF);
  end(o);
}

// Group 0 or no material gives no smoothing bits. Groups 1 to 32 take bits 0 to 31 and 33 wraps to
// bit 0; adding 32 keeps the shift in range for negative groups, so -1 gives bit 30.
uint32_t smoothWord(const rawMaterialDef *m)
{
  int g = m ? m->smoothGroup : 0;
  if (g == 0)
    return 0;
  return 1u << (((g - 1) % 32 + 32) % 32);
}

// Needs faceEntry filled by buildEntries, and vertex and face counts that fit 16 bits, which
// export3dsFile checks beforehand.
void mesh3dsWrite(out3dsDef *o, const exportDef *x, size_t index)
{
  const obj3dDef *m = x->meshes[index].mesh;
  const std::vector<int> &fe = x->faceEntry[index];
  begin(o, 0x4000);
  str(o, x->meshes[index].name);
  begin(o, 0x4100);
  begin(o, 0x4110);
  scnPutLe16(&o->w, m->nbVertices);
  for (int i = 0; i < m->nbVertices; i++)
    floats(o, {m->vertices[i].x, m->vertices[i].y, m->vertices[i].z});
  end(o);
  // The local frame: axes of the world, origin where the keyframer's position
  // track puts the object (the centre of its bounds).  A reader placing the
  // vertices by track and pivot undoes this frame first, so every object
  // stays where its world vertices are.
  const point3dDef &c = m->boundCentres[0];
  begin(o, 0x4160);
  floats(o, {1, 0, 0, 0, 1, 0, 0, 0, 1, c.x, c.y, c.z});
  end(o);
  begin(o, 0x4120);
  scnPutLe16(&o->w, m->nbFaces);
  for (int i = 0; i < m->nbFaces; i++) {
    // Exactly three indexes must follow for each face, so missing corners are written as 0.
    for (int k = 0; k < 3; k++)
      scnPutLe16(&o->w, m->faces[i].nbPoints > k ? m->faces[i].vertexIndexes[k] : 0);
    // The three low bits mark the triangle's three edges as visible.
    scnPutLe16(&o->w, 7);
  }
  // One face list per entry. The count comes before the list in the chunk, so the faces are gone
  // through twice; entries this mesh does not use are left out.
  for (size_t e = 0; e < x->entries.size(); e++) {
    int count = 0;
    for (int i = 0; i < m->nbFaces; i++)
      count += fe[i] == (int)e;
    if (!count)
      continue;
    begin(o, 0x4130);
    str(o, x->entries[e].name);
    scnPutLe16(&o->w, count);
    for (int i = 0; i < m->nbFaces; i++)
      if (fe[i] == (int)e)
        scnPutLe16(&o->w, i);
    end(o);
  }
  // Chunk 0x4120 is still open here: the smoothing words, one per face in face order, belong
  // inside it. The first end below closes 0x4150, the second 0x4120.
  begin(o, 0x4150);
  for (int i = 0; i < m->nbFaces; i++)
    scnPutLe32(&o->w, smoothWord(face3dMaterial(&m->faces[i])));
  end(o);
  end(o);
  if (m->nbTextures > 0) {
    // One pair per vertex, left at 0,0 where no textured face touches it. Faces sharing a vertex
    // write to the same slot, which works because prepare has cut the mesh at its texture seams.
    std::vector<float> uv(2 * (size_t)m->nbVertices, 0.0f);
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *f = &m->faces[i];
      const midmapDef *t = faceTexture(m, f);
      for (int k = 0; t && face3dTexturePos(f) && k < f->nbPoints; k++) {
        int v = f->vertexIndexes[k];
        uv[2 * v] = texCoord(face3dTexturePos(f)[k][0], t->width);
        // 3DS counts v from the bottom of the image, so the row is flipped: with height 256, row 0
        // gives 1.0 and row 255 gives 0.0.
        uv[2 * v + 1] = 1.0f - texCoord(face3dTexturePos(f)[k][1], t->height);
      }
    }
    begin(o, 0x4140);
    scnPutLe16(&o->w, m->nbVertices);
    for (float f : uv)
      scnPutLeFloat(&o->w, f);
    end(o);
  }
  end(o);
  end(o);
}

}  // namespace

// "Cylinder_big1" and "Cylinder_big2" agree in their first 10 characters, so both are renamed, to
// "Cylinder01" and "Cylinder02". The base is cut to 8 to leave room for the two digits.
void export3dsUniqueNames(std::vector<std::string> *names)
{
  xchRenameRepeats(
      names, [](const std::string &a, const std::string &b) { return a.compare(0, 10, b, 0, 10) == 0; },
      [](const std::string &b, int n) { return xchWithNumber(b.substr(0, 8), "%02d", n); },
      [](const std::string &b) { return b.substr(0, 10); });
}

// The camera's lens in millimetres: 3DS readers take the field of view as
// 2400 / lens degrees.
static float lensOf(float fov)
{
  // A field of view of 0 or less falls back to 45 degrees, which also avoids a division by zero.
  return fov > 0 ? 2400.0f / fov : 2400.0f / 45.0f;
}

int export3dsFile(const char *path, listDef *meshes, listDef *names, listDef *lights, listDef *cameras)
{
  if (!meshes && !lights && !cameras)
    return 1;
  exportDef x;
  if (!prepare(meshes, names, &x))
    return 0;
  // Checked before any texture or chunk is written, so a refusal leaves nothing on disk.
  for (const exportMeshDef &m : x.meshes)
    if (m.mesh->nbVertices > 65535 || m.mesh->nbFaces > 65535) {
      if (xchUi.warn)
        xchUi.warn("3ds export", ("Object " + m.name + " has more than 65535 vertices or faces.").c_str());
      return 0;
    }
  // The final names go back into x.meshes, because the mesh chunks and the keyframer nodes both
  // read them from there and must agree.
  std::vector<std::string> unique;
  for (const exportMeshDef &m : x.meshes)
    unique.push_back(m.name);
  export3dsUniqueNames(&unique);
  for (size_t i = 0; i < unique.size(); i++)
    x.meshes[i].name = unique[i];
  // The entry index makes textured names differ even for one material, and it is also the number
  // in the texture's file name: entry 3 of "wood" is "wood_tx3" with "tx3ds003.bmp".
  buildEntries(&x, [](const std::string &n, int index, int) { return n + "_tx" + std::to_string(index); });

  std::string folder = xchFolderOf(path);
  out3dsDef o;
  begin(&o, 0x4D4D);
  begin(&o, 0x0002);
  scnPutLe32(&o.w, 3);
  end(&o);
  begin(&o, 0x3D3D);
  for (size_t e = 0; e < x.entries.size(); e++) {
    const entryDef &en = x.entries[e];
    const rawMaterialDef *m = en.material;
    begin(&o, 0xAFFF);
    begin(&o, 0xA000);
    str(&o, en.name);
    end(&o);
    color3dsWrite(&o, 0xA010, m->ambient);
    color3dsWrite(&o, 0xA020, m->diffuse);
    color3dsWrite(&o, 0xA030, m->specular);
    // Shininess is scaled from 0 to 100 and transparency from 0 to 255, both to fractions.
    percent3dsWrite(&o, 0xA040, m->shininess / 100.0f);
    percent3dsWrite(&o, 0xA050, m->transparency / 255.0f);
    if (en.textured) {
      char file[32];
      snprintf(file, sizeof file, "tx3ds%03d.bmp", (int)e);
      begin(&o, 0xA200);
      begin(&o, 0xA300);
      str(&o, file);
      end(&o);
      end(&o);
      saveTexture(en.texture, folder + file);
    }
    end(&o);
  }
  for (listDef *l = cameras; l; l = l->next) {
    const cameraDef *c = (const cameraDef *)l->item;
    begin(&o, 0x4000);
    str(&o, c->name ? c->name : "");
    begin(&o, 0x4700);
    // Position, aim point, a roll angle of 0 and the lens, in the order the camera chunk expects.
    floats(&o, {c->position.x, c->position.y, c->position.z, c->aim.x, c->aim.y, c->aim.z, 0.0f, lensOf(c->fov)});
    end(&o);
    end(&o);
  }
  for (listDef *l = lights; l; l = l->next) {
    const sceneLightDef *s = (const sceneLightDef *)l->item;
    begin(&o, 0x4000);
    str(&o, s->name ? s->name : "");
    begin(&o, 0x4600);
    floats(&o, {s->pos.x, s->pos.y, s->pos.z});
    begin(&o, 0x0010);
    int c[3] = {s->red, s->green, s->blue};
    for (int v : c)
      scnPutLeFloat(&o.w, (float)(truncInt(v * s->intensity) & 255) / 255.0f);
    end(&o);
    // A light whose fallEnd is 0 or less gets no range chunks at all.
    if (s->fallEnd > 0) {
      for (auto p : {std::make_pair(0x465A, s->fallEnd), std::make_pair(0x4659, s->fallBegin),
                     std::make_pair(0x465B, 1.0f)}) {
        begin(&o, p.first);
        floats(&o, {p.second});
        end(&o);
      }
    }
    if (s->spot) {
      begin(&o, 0x4610);
      floats(&o, {s->aim.x, s->aim.y, s->aim.z, (float)s->spotInner, (float)s->spotOuter});
      end(&o);
    }
    end(&o);
    end(&o);
  }
  for (size_t i = 0; i < x.meshes.size(); i++)
    mesh3dsWrite(&o, &x, i);
  // Closes 0x3D3D; the outermost 0x4D4D stays open, since the keyframer section belongs inside it.
  end(&o);

  begin(&o, 0xB000);
  begin(&o, 0xB00A);
  scnPutLe16(&o.w, 5);
  str(&o, "MAXSCENE");
  scnPutLe32(&o.w, 100);
  end(&o);
  begin(&o, 0xB008);
  scnPutLe32(&o.w, 0);
  scnPutLe32(&o.w, 100);
  end(&o);
  begin(&o, 0xB009);
  scnPutLe32(&o.w, 0);
  end(&o);
  // Node numbers run on through meshes, lights and cameras, and a camera takes two, for itself and
  // its target. Two meshes, a light and a camera give 0 and 1, then 2, then 3 and 4.
  int node = 0;
  for (const exportMeshDef &m : x.meshes) {
    begin(&o, 0xB002);
    nodeHeader(&o, node++, m.name);
    begin(&o, 0xB013);
    floats(&o, {0, 0, 0});
    end(&o);
    // Must be the same point as the origin of the local frame in mesh3dsWrite, or readers that
    // apply the track would shift the object.
    const point3dDef &c = m.mesh->boundCentres[0];
    track(&o, 0xB020, {c.x, c.y, c.z});
    track(&o, 0xB021, {0, 0, 0, 0});
    track(&o, 0xB022, {1, 1, 1});
    end(&o);
  }
  for (listDef *l = lights; l; l = l->next) {
    const sceneLightDef *s = (const sceneLightDef *)l->item;
    begin(&o, 0xB005);
    nodeHeader(&o, node++, s->name ? s->name : "");
    track(&o, 0xB025, {s->red * s->intensity / 255.0f, s->green * s->intensity / 255.0f,
                       s->blue * s->intensity / 255.0f});
    track(&o, 0xB020, {s->pos.x, s->pos.y, s->pos.z});
    end(&o);
  }
  for (listDef *l = cameras; l; l = l->next) {
    const cameraDef *c = (const cameraDef *)l->item;
    begin(&o, 0xB003);
    nodeHeader(&o, node++, c->name ? c->name : "");
    track(&o, 0xB020, {c->position.x, c->position.y, c->position.z});
    track(&o, 0xB023, {c->fov});  // the field of view in degrees
    track(&o, 0xB024, {0});
    end(&o);
    // The target node carries the camera's own name, which lets a reader pair the two.
    begin(&o, 0xB004);
    nodeHeader(&o, node++, c->name ? c->name : "");
    track(&o, 0xB020, {c->aim.x, c->aim.y, c->aim.z});
    end(&o);
  }
  end(&o);
  end(&o);

  std::string tmp;
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  int ok = scnFlush(&o.w, f);
  return scnCommit(f, tmp, path, ok);
}

// ---- DirectX .x ------------------------------------------------------------------

std::string xNameSanitize(const char *name)
{
  std::string s = name ? name : "";
  // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
  // have.
  for (char &c : s)
    if (!isalnum((unsigned char)c) && c != '_' && c != '-')
      c = '_';
  if (s.empty())
    s = "object";
  if (isdigit((unsigned char)s[0]))
    s.insert(s.begin(), '_');
  return s;
}

int exportXFile(const char *path, listDef *meshes, listDef *names)
{
  if (!meshes)
    return 1;
  exportDef x;
  if (!prepare(meshes, names, &x))
    return 0;
  std::vector<std::string> unique;
  for (const exportMeshDef &m : x.meshes)
    unique.push_back(xNameSanitize(m.name.c_str()));
  // Runs after sanitizing, because different names can become equal by it: "a b" and "a.b" both
  // turn into "a_b" and are then numbered "a_b001" and "a_b002".
  xchUniqueNames(&unique);
  buildEntries(&x, [](const std::string &n, int, int textured) { return n + std::to_string(textured); });
  // Entry names become identifiers the mesh blocks refer to: sanitized and unique.
  std::vector<std::string> entryNames;
  // Kept parallel to x.entries, so an index from faceEntry fits both.
  for (const entryDef &e : x.entries)
    entryNames.push_back(xNameSanitize(e.name.c_str()));
  xchUniqueNames(&entryNames);

  std::string tmp, folder = xchFolderOf(path);
  FILE *f = scnCreate(path, &tmp);
  if (!f)
    return 0;
  fprintf(f, "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n");
  for (size_t e = 0; e < x.entries.size(); e++) {
    const rawMaterialDef *m = x.entries[e].material;
    fprintf(f, "Material %s {\n", entryNames[e].c_str());
    fprintf(f, "%f;%f;%f;1.0;;\n", m->diffuse[0] / 255.0, m->diffuse[1] / 255.0, m->diffuse[2] / 255.0);
    fprintf(f, "%f;\n", (double)m->shininess);
    fprintf(f, "%f;%f;%f;;\n", m->specular[0] / 255.0, m->specular[1] / 255.0, m->specular[2] / 255.0);
    fprintf(f, "%f;%f;%f;;\n", m->ambient[0] / 255.0, m->ambient[1] / 255.0, m->ambient[2] / 255.0);
    if (x.entries[e].textured) {
      std::string file = "tx_X_" + entryNames[e] + ".bmp";
      fprintf(f, "TextureFilename {\n\"%s\";\n}\n", file.c_str());
      saveTexture(x.entries[e].texture, folder + file);
    }
    fprintf(f, "}\n\n");
  }
  for (size_t i = 0; i < x.meshes.size(); i++) {
    const obj3dDef *m = x.meshes[i].mesh;
    int nv = m->nbVertices, nf = m->nbFaces;
    fprintf(f, "Mesh %s {\n%d;\n", unique[i].c_str(), nv);
    for (int v = 0; v < nv; v++)
      fprintf(f, v + 1 < nv ? "%f;%f;%f;,\n" : "%f;%f;%f;;\n", m->vertices[v].x, m->vertices[v].y, m->vertices[v].z);
    // An empty list is its count alone: readers refuse a lone ";" after it.
    fprintf(f, "\n%d;\n", nf);
    for (int k = 0; k < nf; k++) {
      const int *ix = m->faces[k].vertexIndexes;
      fprintf(f, k + 1 < nf ? "3;%d,%d,%d;,\n" : "3;%d,%d,%d;;\n", ix[0], ix[1], ix[2]);
    }
    fprintf(f, "\n\n");
    // Every mesh lists all entries, used or not, so the indexes in faceEntry can be written as
    // they are.
    fprintf(f, "MeshMaterialList {\n%d;\n%d;\n", (int)x.entries.size(), nf);
    for (int k = 0; k < nf; k++)
      fprintf(f, k + 1 < nf ? "%d,\n" : "%d;;\n", x.faceEntry[i][k]);
    for (const std::string &n : entryNames)
      fprintf(f, "{%s}\n", n.c_str());
    fprintf(f, "}\n\n");
    if (m->nbNormals > 0 && nf > 0) {
      // The list holds the mesh's own normals followed by one flat normal per face. The second
      // loop writes the closing ";;", hence the condition that there is at least one face.
      fprintf(f, "MeshNormals {\n%d;\n", m->nbNormals + nf);
      for (int k = 0; k < m->nbNormals; k++)
        fprintf(f, "%f;%f;%f;,\n", m->normals[k].x, m->normals[k].y, m->normals[k].z);
      for (int k = 0; k < nf; k++)
        fprintf(f, k + 1 < nf ? "%f;%f;%f;,\n" : "%f;%f;%f;;\n\n", m->faces[k].norm.x, m->faces[k].norm.y,
                m->faces[k].norm.z);
      fprintf(f, "%d;\n", nf);
      for (int k = 0; k < nf; k++) {
        const face3dDef *fc = &m->faces[k];
        int n[3];
        for (int c = 0; c < 3; c++)
          n[c] = fc->normalIndexes ? fc->normalIndexes[c] : m->nbNormals + k;
        fprintf(f, k + 1 < nf ? "3;%d,%d,%d;,\n" : "3;%d,%d,%d;;\n", n[0], n[1], n[2]);
      }
      fprintf(f, "}\n\n");
    }
    if (m->nbTextures > 0 && nv > 0) {
      std::vector<float> uv(2 * (size_t)nv, 0.0f);
      for (int k = 0; k < nf; k++) {
        const face3dDef *fc = &m->faces[k];
        const midmapDef *t = faceTexture(m, fc);
        for (int c = 0; t && face3dTexturePos(fc) && c < fc->nbPoints; c++) {
          uv[2 * fc->vertexIndexes[c]] = texCoord(face3dTexturePos(fc)[c][0], t->width);
          // Not flipped as in the 3DS export: .x counts v from the top of the image, so row 0
          // stays 0.
          uv[2 * fc->vertexIndexes[c] + 1] = texCoord(face3dTexturePos(fc)[c][1], t->height);
        }
      }
      fprintf(f, "MeshTextureCoords {\n%d;\n", nv);
      for (int v = 0; v < nv; v++)
        fprintf(f, v + 1 < nv ? "%f;%f;,\n" : "%f;%f;;\n", uv[2 * v], uv[2 * v + 1]);
      fprintf(f, "}\n\n");
    }
    fprintf(f, "}\n");
  }
  return scnCommit(f, tmp, path, 1);
}
