// Help pages, table of contents, HTMLDOC book and in-place documentation.
//
// Every page is built in memory and saved through a temporary file beside
// its target that is renamed over it only when all of it was written; the
// in-place documentation keeps the chosen file's head the same way, so a
// failed run never leaves a file cut short.
#include "helpgen.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bonecmd.h"
#include "commands.h"
#include "curve3d.h"
#include "draw.h"
#include "facepoly.h"
#include "filesel.h"
#include "htmltoc.h"
#include "imgfile.h"
#include "list.h"
#include "mainwin.h"
#include "menus.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "paths.h"
#include "projector.h"
#include "raster.h"
#include "resource.h"
#include "scnbytes.h"
#include "scriptmenu.h"
#include "services.h"
#include "toolbox.h"
#include "toolid.h"
#include "zvmem.h"

// Turns the running program's own menus and toolboxes into HTML, taking the explanations from rc
// entries named after each widget's key. Both commands first merge help.rc into the application's
// table; forEachToolboxSet then puts one tool set after another on screen, and toolboxSection
// describes what is shown and saves its pictures. writeHelpFiles makes separate pages, a table of
// contents and the book list, while writeDocumentation adds the same kind of sections to one
// chosen file. Pages and pictures are named relative to the current folder, so that must be set
// first. A run works on the live document and changes it.
const char *const helpFixedPages[HELP_FIXED_PAGES] = {
    "intro.html", "view_title.html", "view_drawing.html", "view_layout.html", "view_work.html",
    "view_work_intro.html", "view_work_move.html", "view_work_keys.html", "view_work_select.html", "view_cfg.html",
    "ctrl_panel.html", "config.html", "symmetric.html", "sds.html", "curve.html", "blobs.html", "material.html",
    "material_raw.html", "texture_list.html", "procedural_texture.html", "texture_projector.html",
    "plane_projector.html", "cylinder_projector.html", "sphere_projector.html", "uv_projector.html",
    "animation.html", "bones.html", "morph_target.html", "toolboxes_title.html", "mesh.html", "meshtool.html",
    "face.html", "spltfc.html", "addfc.html", "edge.html", "vtx.html", "light.html", "cam.html", "plan.html",
    "miror.html", "2dcurve.html", "2dpt.html", "3dcurve.html", "blob.html", "bone.html", "pos.html", "key.html",
    "seq.html", "morph.html", "txtproj.html", "txtuv.html", "view.html", "menus_title.html",
};

// The HTMLDOC options, one line after the version line.
static const char bookOptions[] =
    "-t pdf13 -f Zevora.pdf --book --toclevels 3 --no-numbered --toctitle \"Table of Contents\" --title "
    "--linkstyle underline --size Universal --left 1.00in --right 0.50in --top 0.50in --bottom 0.50in "
    "--header .t. --footer h.1 --nup 1 --tocheader .t. --tocfooter ..i --portrait --color --no-pscommands "
    "--no-xrxcomments --compression=9 --jpeg=87 --fontsize 11.0 --fontspacing 1.2 --headingfont Helvetica "
    "--bodyfont Times --headfootsize 11.0 --headfootfont Helvetica --charset 8859-1 --links --no-embedfonts "
    "--pagemode outline --pagelayout single --firstpage c1 --pageeffect none --pageduration 10 "
    "--effectduration 1.0 --no-encryption --permissions all  --owner-password \"\"  --user-password \"\" "
    "--browserwidth 680\n";

// Shortcut letters of the mode toolbox's buttons 0..17, as the toolbox draws them.
static const char shortcutLetters[] = "BDFGHIJKNOPQRTUWYZ";

// Longest file the in-place documentation reads.
#define DOC_MAX_BYTES (64L << 20)

// ---- text helpers -------------------------------------------------------------------

static void addf(std::string *out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void addf(std::string *out, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  // The measuring call uses up ap, so the real print needs its own copy.
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(NULL, 0, fmt, ap);
  va_end(ap);
  if (n > 0) {
    size_t at = out->size();
    // vsnprintf also writes a terminating zero, so one extra byte is reserved and then cut off.
    // The resize can move the buffer, so no argument may point into *out.
    out->resize(at + (size_t)n + 1);
    vsnprintf(&(*out)[at], (size_t)n + 1, fmt, again);
    out->resize(at + (size_t)n);
  }
  va_end(again);
}

static const char *orEmpty(const char *s) { return s ? s : ""; }

// The value of a string entry "<key><suffix>" of the rc table, or NULL.
static const char *rcSuffixed(const char *key, const char *suffix)
{
  if (!key)
    return NULL;
  // Key "abc" with suffix "Help" reads the entry "abcHelp".
  std::string name = std::string(key) + suffix;
  rcEntryDef *e = rcFindEntry(rcAppTable(), name.c_str());
  return e && e->kind == RC_STRING ? e->value : NULL;
}

// An entry of any kind counts here, whereas rcSuffixed accepts only strings.
static int rcHas(const char *name) { return name && rcFindEntry(rcAppTable(), name) != NULL; }

static int saveText(const std::string &path, const std::string &text)
{
  std::string tmp;
  FILE *f = scnCreate(path.c_str(), &tmp);
  if (!f)
    return 0;
  int ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return scnCommit(f, tmp, path.c_str(), ok);
}

static int loadText(const char *path, std::string *text)
{
  std::vector<uint8_t> bytes;
  if (!scnLoadFile(path, &bytes, DOC_MAX_BYTES))
    return 0;
  text->assign(bytes.begin(), bytes.end());
  return 1;
}

// Adds the entries of a help file to the rc table; 0 when it cannot be opened.
static int mergeHelpRc(const char *path)
{
  FILE *f = fileOpen(path, "rt");
  if (!f)
    return 0;
  // The entries land in the live table, where rcHas and rcSuffixed look them up, so merging has to
  // come before any page is built.
  rcLoadInto(f, rcAppTable());
  fclose(f);
  return 1;
}

// ---- menus ------------------------------------------------------------------------------

static void menuItemsHtml(std::string *out, int count, const menuItemDef *items)
{
  *out += "<UL>\n";
  for (int i = 0; items && i < count; i++) {
    const menuItemDef *it = &items[i];
    // A skipped item takes its whole submenu with it. The marker value is tested here because
    // itemData is used as a key's text further down.
    if (!it->label || !it->label[0] || it->itemData == MENU_NOT_IN_HELP)
      continue;
    // Scripts are sorted out first, since for the remaining items itemData is read as the rc key.
    if (modelScriptDef *script = menuItemScript(it)) {
      addf(out, "<LI /><B>'%s'</B>\n", it->label);
      rcEntryDef *help = modelScriptGetRc(script, 2);
      if (help && help->kind == RC_STRING && help->value)
        addf(out, "  <BLOCKQUOTE>\n%s<BR />\n  </BLOCKQUOTE>\n", help->value);
      else
        *out += "  <BR />\n";
    } else {
      const char *key = (const char *)it->itemData;
      // A blue label marks an item whose key is NULL or has no rc entry.
      if (rcHas(key))
        addf(out, "<LI /><B>'%s'</B>\n", it->label);
      else
        addf(out, "<LI /><FONT COLOR=\"BLUE\"><B>'%s'</B></FONT>\n", it->label);
      if (key) {
        const char *help = rcSuffixed(key, "Help");
        if (help)
          addf(out, "  <BLOCKQUOTE>\n%s<BR />\n", help);
        else
          *out += "  <BR />\n";
        addf(out, "<FONT SIZE=\"2\"><B>rc Key: </B>%s</FONT><BR /><BR />\n", key);
        if (help)
          *out += "  </BLOCKQUOTE>\n";
      }
    }
    if (it->submenu)
      menuItemsHtml(out, it->submenu->menu.count, it->submenu->menu.items);
  }
  *out += "</UL>\n";
}

void writeMenuItemsHtml(FILE *f, int count, const menuItemDef *items)
{
  std::string out;
  menuItemsHtml(&out, count, items);
  if (f)
    fputs(out.c_str(), f);
}

// The heading, help block, rc key line and item list of one menu.
static void menuSection(std::string *out, const graphObjDef *menu)
{
  const char *label = orEmpty(menu->menu.title);
  addf(out, "<H2><A NAME=\"%s\">%s</A></H2>\n", orEmpty(anchorName(label)), label);
  if (const char *key = menu->menu.rcKey) {
    const char *help = rcSuffixed(key, "Help");
    if (help)
      addf(out, "<BLOCKQUOTE>\n%s<BR />\n", help);
    addf(out, "<FONT SIZE=2><B>rc Key: </B>%s</FONT><BR /><BR />\n", key);
    if (help)
      *out += "</BLOCKQUOTE>\n";
  }
  menuItemsHtml(out, menu->menu.count, menu->menu.items);
}

// The menus of the menu bar, in bar order.
static std::vector<const graphObjDef *> barMenus()
{
  std::vector<const graphObjDef *> menus;
  for (listDef *n = mainWidgets.menuBar.menuBar.menus; n; n = n->next)
    menus.push_back((const graphObjDef *)n->item);
  return menus;
}

// ---- toolboxes --------------------------------------------------------------------------

// Saves a copy of the picture with its transparent pixels grey.  A picture
// that cannot be made is not saved; its number is used all the same.
static void savePicture(const rasterDef *r, const char *file)
{
  // The icons belong to the live toolboxes, so the colour is replaced in a copy to leave the
  // buttons on screen alone.
  rasterDef *copy = r ? rasterDup(r) : NULL;
  if (!copy)
    return;
  rasterReplaceColor(copy, RASTER_TRANSPARENT, 0xCCCCCC);
  rasterSave(copy, file);
  rasterFree(copy);
}

// The main window's pixels under a widget; NULL when the window is not open.
static rasterDef *widgetPixels(const graphObjDef *w)
{
  if (!mainDialog.isOpen || w->width < 1 || w->height < 1)
    return NULL;
  // getImage reads from the selected window, so the main one is selected first. Its corners are
  // inclusive: left 10 and width 60 end at column 69.
  selectWindow(mainDialog.windowKey);
  int id = getImage(w->left, w->top, w->left + w->width - 1, w->top + w->height - 1);
  if (!id)
    return NULL;
  rasterDef *r = rasterFromImage(id);
  freeImage(id);
  return r;
}

static std::string pictureName(const char *name, int n)
{
  char buf[32];
  // Two digits at least: "mesh" with 1 gives "mesh01.jpg", with 100 "mesh100.jpg".
  snprintf(buf, sizeof buf, "%02d.jpg", n);
  return std::string(name) + buf;
}

// The section of the toolbox set on screen, its pictures saved as
// "<name>NN.jpg" in the current folder.
static void toolboxSection(std::string *out, const char *name)
{
  const goToolBarDef *sel = &getModeSelectorToolbox()->toolBar;
  // Stands in when the selector has no valid current button; its NULL fields make the heading's
  // texts empty and skip its picture.
  static const toolButtonDef noButton = {};
  const toolButtonDef *mode =
      sel->current >= 0 && sel->current < sel->count ? &sel->buttons[sel->current] : &noButton;
  int picture = 1;

  // Numbers run in page order: 01 is the mode's icon, 02 the toolbox as it looks on screen, 03
  // onwards the button icons. They advance even where no picture could be saved, so a closed main
  // window does not rename the later ones.
  std::string file = pictureName(name, picture++);
  savePicture(mode->icon, file.c_str());
  addf(out, "<H2><A NAME=\"%s\"><IMG SRC=\"%s\" /> %s</A></H2>\n", orEmpty(anchorName(name)), file.c_str(),
       orEmpty(mode->tip));
  if (const char *help = rcSuffixed(mode->rcKey, "Help"))
    addf(out, "      %s<BR />\n", help);
  else if (mode->tip)
    addf(out, "%s<BR /><BR />\n", mode->tip);
  if (rcHas(mode->rcKey))
    addf(out, "<FONT SIZE=\"2\"><B>rc Key: </B>%s</FONT><BR /><BR />\n", orEmpty(mode->rcKey));
  else
    addf(out, "<FONT SIZE=\"2\" COLOR=\"BLUE\"><B>rc Key: </B>%s</FONT><BR /><BR />\n", orEmpty(mode->rcKey));
  *out += "<TABLE>\n  <TR>\n    <TD VALIGN=\"TOP\">\n";

  graphObjDef *box = getModeToolbox();
  file = pictureName(name, picture++);
  rasterDef *shot = widgetPixels(box);
  savePicture(shot, file.c_str());
  rasterFree(shot);
  addf(out, "      <IMG SRC=\"%s\" />\n", file.c_str());
  *out += "    </TD>\n    <TD VALIGN=\"TOP\">\n      <TABLE>\n";

  const goToolBarDef *t = &box->toolBar;
  for (int i = 0; i < t->count && i < GO_TOOL_BUTTONS; i++) {
    const toolButtonDef *b = &t->buttons[i];
    // An empty slot gets no row but still counts in i, so the shortcut letters below stay tied to
    // button positions.
    if (!b->icon && !(b->text && b->text[0]))
      continue;
    *out += "        <TR>\n          <TD VALIGN=\"TOP\">\n";
    if (b->icon) {
      file = pictureName(name, picture++);
      savePicture(b->icon, file.c_str());
      addf(out, "            <IMG SRC=\"%s\" />\n", file.c_str());
    } else {
      addf(out, "            <PRE><B>%s</B></PRE>\n", b->text);
    }
    *out += "          </TD>\n          <TD VALIGN=\"TOP\">\n";
    if (b->tip)
      addf(out, "            <B>%s</B><BR />\n", b->tip);
    // Black or blue depends here on the key's "Tip" string, not on an entry named by the key
    // itself as in the heading above.
    if (rcSuffixed(b->rcKey, "Tip"))
      addf(out, "            <FONT SIZE=\"2\"><B>rc Key: </B>%s</FONT><BR />\n", orEmpty(b->rcKey));
    else
      addf(out, "            <FONT SIZE=\"2\" COLOR=\"BLUE\"><B>rc Key: </B>%s</FONT><BR />\n", orEmpty(b->rcKey));
    // The size includes the terminating zero, hence the minus 1: button 0 gets B, button 17 gets Z
    // and button 18 no letter.
    if (i < (int)sizeof shortcutLetters - 1)
      addf(out, "            <FONT SIZE=\"2\"><B>shortkey:</B> CTRL-%c</FONT><BR />\n", shortcutLetters[i]);
    if (const char *help = rcSuffixed(b->rcKey, "Help"))
      addf(out, "            %s<HR />\n", help);
    else
      *out += "            <HR />\n";
    *out += "          </TD>\n        </TR>\n";
  }
  *out += "      </TABLE>\n    </TD>\n  </TR>\n</TABLE>\n";
}

static std::string toolboxPage(const char *name)
{
  const goToolBarDef *sel = &getModeSelectorToolbox()->toolBar;
  const char *tip = sel->current >= 0 && sel->current < sel->count ? sel->buttons[sel->current].tip : NULL;
  std::string page;
  addf(&page, "<html>\n<header>\n  <title>Zevora - %s</title>\n</header>\n<body>\n", orEmpty(tip));
  toolboxSection(&page, name);
  page += "</body>\n</html>\n\n";
  return page;
}

int writeToolboxPage(const char *docFile, int append, const char *name)
{
  if (!name)
    return EOF;
  if (!append)
    return saveText(std::string(name) + ".html", toolboxPage(name)) ? 0 : EOF;
  std::string text;
  if (!docFile || !loadText(docFile, &text))
    return EOF;
  toolboxSection(&text, name);
  return saveText(docFile, text) ? 0 : EOF;
}

// What the generator does before a toolbox set is shown.
enum {
  PREP_NONE, PREP_SPLIT_FACE, PREP_SELECT_CUBE, PREP_PLANE, PREP_CURVE, PREP_BLOB, PREP_POSE, PREP_MORPH,
  PREP_PROJECTOR
};

// One row of the walk through the tools. The name serves as page name, picture prefix and anchor
// source, so it must be unique or one set overwrites another's files.
struct toolboxSetDef {
  int toolId;
  const char *name;
  int prep;
};

// The rows run from top to bottom on the same document, and nothing resets it in between, so a row
// can depend on what earlier preparations left behind. The order is also that of the sections in
// the in-place documentation. Each name has its page in helpFixedPages; a new row needs one there
// too, or its page is written but missing from the contents and the book.
static const toolboxSetDef toolboxSets[] = {
    {TOOL_OBJ_SELECT, "mesh", PREP_NONE},
    {TOOL_TOOLS, "meshtool", PREP_NONE},
    {TOOL_FACE_SELECT, "face", PREP_NONE},
    {TOOL_FACE_POLY_FIRST, "spltfc", PREP_SPLIT_FACE},
    {TOOL_FACE_NEW, "addfc", PREP_NONE},
    {TOOL_EDGE_SELECT, "edge", PREP_SELECT_CUBE},
    {TOOL_VTX_SELECT, "vtx", PREP_NONE},
    {TOOL_LIGHT_SELECT, "light", PREP_NONE},
    {TOOL_CAMERA_SELECT, "cam", PREP_NONE},
    {TOOL_PLANE_PICK_FACE, "plan", PREP_PLANE},
    {TOOL_MIROR, "miror", PREP_NONE},
    {TOOL_SHAPE2D_SELECT, "2dcurve", PREP_NONE},
    {TOOL_SHAPE2D_PT_SELECT, "2dpt", PREP_NONE},
    {TOOL_CURVE3D_SELECT, "3dcurve", PREP_CURVE},
    {TOOL_BLOB_SELECT, "blob", PREP_BLOB},
    {TOOL_BONE_SELECT, "bone", PREP_SELECT_CUBE},
    {TOOL_BONE_POSE, "pos", PREP_POSE},
    {TOOL_ANIM_KEYFRAMES, "key", PREP_NONE},
    {TOOL_ANIM_SEQUENCES, "seq", PREP_NONE},
    {TOOL_MORPH_LIST, "morph", PREP_MORPH},
    {TOOL_PROJECTOR, "txtproj", PREP_PROJECTOR},
    {TOOL_UV_FIRST, "txtuv", PREP_NONE},
    {TOOL_VIEW_ROTATE, "view", PREP_NONE},
};

static void selectOnly(modObjDef *o)
{
  selectionClear(&modDoc);
  if (!o)
    return;
  if (selectionDef *s = selectionNew(o))
    listAdd(&modDoc.selection, s);
}

static void prepare(int prep, modObjDef *o)
{
  graphObjDef *box = getModeToolbox();
  switch (prep) {
  case PREP_SPLIT_FACE:
    faceAddPoly();
    break;
  case PREP_SELECT_CUBE: selectOnly(o); break;
  case PREP_PLANE: modDoc.savedToolId = TOOL_OBJ_SELECT; break;
  case PREP_CURVE:
    // The old curve is freed only once its replacement exists, so a failed creation keeps it in
    // the document.
    if (curve3dDef *c = curve3dNewSegment(10.0f)) {
      curve3dFree(modDoc.curve3d);
      modDoc.curve3d = c;
    }
    break;
  case PREP_BLOB: appCommandRun(CMD_objBlob, box); break;
  case PREP_POSE:
    boneDeform();
    break;
  case PREP_MORPH:
    modDoc.morphObject = o;
    modDoc.morphTarget = NULL;
    break;
  case PREP_PROJECTOR:
    modDoc.projectorObject = o;
    addTextureProjector();
    break;
  default: break;
  }
}

// Shows every toolbox set in turn and hands its name to fn.  0 when fn failed
// for any set.
template <typename Fn> static int forEachToolboxSet(Fn fn)
{
  appCommandRun(CMD_objCube, getModeToolbox());
  modObjDef *o = modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL;
  int ok = 1;
  for (const toolboxSetDef &s : toolboxSets) {
    prepare(s.prep, o);
    // Set after prepare, so the table's tool id has the last word before the toolboxes are
    // rebuilt.
    modDoc.toolId = s.toolId;
    rebuildToolboxes();
    // A failure is remembered but the walk goes on. The & is bitwise, so fn must return exactly 0
    // or 1: a 2 would turn ok into 0.
    ok &= fn(s.name);
  }
  return ok;
}

int writeToolboxPages(const char *docFile, int append)
{
  // writeToolboxPage returns 0 for success, the reverse of what the walk expects, hence the
  // comparison; the total is 1 when every page was written.
  return forEachToolboxSet([&](const char *name) { return writeToolboxPage(docFile, append, name) == 0; });
}

// ---- the two commands -----------------------------------------------------------------

int writeHelpFiles(graphObjDef *)
{
  const char *registry = readRegistry("Zevora", "dir");
  if (!registry || !*registry)
    return 1;
  std::string dir = registry;
  mergeHelpRc((dir + "/rc/help.rc").c_str());
  // All names below are relative, so the command stops here rather than write into some other
  // folder.
  if (setCurrentDir((dir + "/helps").c_str()) != 0)
    return 1;

  writeToolboxPages(NULL, 0);

  // The range covers all HELP_FIXED_PAGES slots, so the table must fill every one; a NULL left at
  // its end cannot become a std::string.
  std::vector<std::string> pages(helpFixedPages, helpFixedPages + HELP_FIXED_PAGES);
  for (const graphObjDef *menu : barMenus()) {
    const char *key = menu->menu.rcKey;
    // The key names the page file, so a menu without one gets no page.
    if (!key)
      continue;
    std::string name = std::string(key) + ".html";
    pages.push_back(name);
    std::string page;
    addf(&page, "<html>\n<header>\n  <title>Zevora - %s Menu</title>\n</header>\n<body>\n",
         orEmpty(menu->menu.title));
    menuSection(&page, menu);
    page += "</body>\n</html>\n\n";
    saveText(name, page);
  }

  listDef *list = NULL;
  // The list borrows the strings' characters, so pages must not change until listFree, and p has
  // to be a reference because a copy would be gone after each step.
  for (const std::string &p : pages)
    listAppend(&list, (void *)p.c_str());
  htmlWriteTocFile("toc.html", "docFrame", list);
  listFree(&list);

  std::string book = "#HTMLDOC 1.8.21\n";
  book += bookOptions;
  for (const std::string &p : pages)
    book += p + "\n";
  saveText(HELP_BOOK_FILE, book);
  return 1;
}

// Keeps the text up to and including the first line with the marker and drops what follows, so
// that a new run replaces the old generated part. A text without the marker comes back whole, and
// the new part goes after its end.
std::string documentationHead(const std::string &text)
{
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    std::string line = text.substr(at, end - at);
    // Either ending leaves one blank line after the marker: a marker line that has its newline
    // gets one more, a last line without one gets two.
    if (htmlFindNoCase(line.c_str(), "<START_GENERATED_DOC>"))
      return text.substr(0, end) + (lf == std::string::npos ? "\n\n" : "\n");
    at = end;
  }
  return text;
}

int writeDocumentation(graphObjDef *)
{
  const char *registry = readRegistry("Zevora", "dir");
  // help.rc is merged before the file dialog opens, since the fallback name is relative and the
  // dialog can change the current folder.
  if (registry && *registry)
    mergeHelpRc((std::string(registry) + "/rc/help.rc").c_str());
  else
    mergeHelpRc("help.rc");

  const char *chosen = fileSelectDialog("*.html", 0);
  if (!chosen || !*chosen)
    return 1;
  std::string path = chosen;
  std::string text;
  // Read before the folder changes below, as path may be relative to the present one.
  if (!loadText(path.c_str(), &text)) {
    warningDialog("Zevora", "Unable to open the file", "Ok", NULL, NULL);
    return 1;
  }
  // The pictures and the frameset pages go beside the file.
  std::string folder = fileDirectory(path.c_str());
  if (!folder.empty() && setCurrentDir(folder.c_str()) != 0)
    return 1;
  // From here only the bare name is used, since the current folder is now the file's own.
  std::string name = fileBaseName(path.c_str());

  std::string doc = documentationHead(text);
  // Sections gather in memory and the file is saved once at the end, though the pictures are
  // written during the walk. The callback reports no failure, hence the constant 1.
  forEachToolboxSet([&](const char *set) {
    toolboxSection(&doc, set);
    return 1;
  });
  doc += "<H1><A NAME=\"menu\">Menus</A></H1>\n";
  for (const graphObjDef *menu : barMenus())
    menuSection(&doc, menu);
  if (saveText(name, doc))
    htmlWriteFrameset(name.c_str());
  return 1;
}

void helpGenCommandsInstall()
{
  appSetCommand(CMD_generateHelpFiles, writeHelpFiles);
  appSetCommand(CMD_generateDocumentation, writeDocumentation);
}
