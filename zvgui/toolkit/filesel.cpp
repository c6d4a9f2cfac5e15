// The file selector.
#include "filesel.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "ascii.h"
#include "dialog.h"
#include "draw.h"
#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "selist.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"

#define FS_WIDTH 350
#define FS_IMAGE_WIDTH 500
#define FS_HEIGHT 340
#define FS_PREVIEW 100
#define FS_PREVIEW_BACK 0xCCCCCCu

// One dialog and one set of widgets serve both entries; each call rebuilds
// them.
static dialogDef fsDlg;
static graphObjDef fsOk, fsCancel;
static graphObjDef fsFileLabel, fsCurrentLabel, fsDirsLabel, fsFilesLabel, fsFilterLabel;
static graphObjDef fsName, fsCurrent, fsFilter;  // file name, current folder (display only), filter
static graphObjDef fsDirs, fsFiles;              // folder entries and file names
static graphObjDef fsFrame, fsPicture;           // the preview entry only
static int fsWithPreview;
static filePreviewFn fsPreview;
static rasterDef *fsPreviewRaster;  // owned while the dialog is open

// The listing: NULL-terminated arrays from listDirectory and the blocks
// that hold their names.  Sorting and filtering reorder and shorten the
// arrays; the blocks stay as listed, so they are kept apart.
static char **fsDirArr, *fsDirBlock, **fsFileArr, *fsFileBlock;
static int fsLastDir;  // folder entry selected at the previous callback, -1 for none
static int fsFilterOn;

// The folder the selector shows: the process's current folder at the first
// opening, then where the user last ended.  The process's own current
// folder never moves: files written later by relative name stay where the
// program put them.
static std::string fsFolder;

// The result of each entry: grown to any length, kept until its next call.
struct fsResultDef {
  char *text;
  size_t size;
};
static fsResultDef fsResults[2];
static char fsBusy[1];  // returned to a call made while the dialog is open

static int arrayCount(char **a)
{
  int n = 0;
  while (a && a[n])
    n++;
  return n;
}

static void fsRedraw(graphObjDef *w)
{
  if (fsDlg.isOpen)
    graphObjDraw(w);
}

static int selectedRow(const graphObjDef *list)
{
  const goSelectListDef *s = &list->selectList;
  return s->selCount >= 1 && s->selection ? s->selection[0] : -1;
}

// Copies text into an input, cut to its buffer; the cursor goes to the end.
static void fsSetText(graphObjDef *in, const char *text)
{
  size_t n = strnlen(text, GO_INPUT_CHARS - 1);
  memcpy(in->input.text, text, n);
  in->input.text[n] = 0;
  in->input.scroll = 0;
  in->input.cursor = (int32_t)n;
}

// ---- filter ----


static int equalFolded(const char *a, const char *b, size_t n)
{
  for (size_t i = 0; i < n; i++)
    if ((char)asciiLower(a[i]) != (char)asciiLower(b[i]))
      return 0;
  return 1;
}

int fileFilterMatch(const char *filter, const char *name)
{
  filter = filter ? filter : "";
  name = name ? name : "";
  size_t fl = strlen(filter), nl = strlen(name);
  if (fl == 1 && filter[0] == '*')
    return 1;
  int lead = fl > 0 && filter[0] == '*', trail = fl > 1 && filter[fl - 1] == '*';
  if (lead && trail) {
    size_t k = fl - 2;
    for (size_t at = 0; at + k <= nl; at++)
      if (equalFolded(name + at, filter + 1, k))
        return 1;
    return 0;
  }
  if (lead)
    return nl >= fl - 1 && equalFolded(name + nl - (fl - 1), filter + 1, fl - 1);
  if (trail)
    return nl >= fl - 1 && equalFolded(name, filter, fl - 1);
  const char *ext = strrchr(name, '.');
  ext = ext ? ext : name + nl;
  return strlen(ext) == fl && equalFolded(ext, filter, fl);
}

// ---- listing ----

static void freeIf(void *p)
{
  if (p)
    memFree(p);
}

static void fsFreeListing()
{
  for (void *p : {(void *)fsDirBlock, (void *)fsDirArr, (void *)fsFileBlock, (void *)fsFileArr})
    freeIf(p);
  fsDirArr = fsFileArr = NULL;
  fsDirBlock = fsFileBlock = NULL;
  fsDirs.selectList.items = NULL;
  fsFiles.selectList.items = NULL;
}

static void fsScrollCurrentToEnd();

// The current folder in its field; a path longer than the buffer shows its
// end behind "...", and one longer than the field is scrolled to its end.
static void fsShowCurrent()
{
  const char *shown = fsFolder.c_str();
  size_t n = strlen(shown);
  if (n < GO_INPUT_CHARS) {
    fsSetText(&fsCurrent, shown);
  } else {
    memcpy(fsCurrent.input.text, "...", 3);
    memcpy(fsCurrent.input.text + 3, shown + n - (GO_INPUT_CHARS - 4), GO_INPUT_CHARS - 4);
    fsCurrent.input.text[GO_INPUT_CHARS - 1] = 0;
    fsCurrent.input.scroll = 0;
  }
  fsCurrent.input.cursor = -1;
  fsScrollCurrentToEnd();
  fsRedraw(&fsCurrent);
}

// Keeps the file names the filter matches, in order.
static void fsFilterFiles()
{
  int kept = 0;
  for (int i = 0; fsFileArr && fsFileArr[i]; i++)
    if (fileFilterMatch(fsFilter.input.text, fsFileArr[i]))
      fsFileArr[kept++] = fsFileArr[i];
  if (fsFileArr)
    fsFileArr[kept] = NULL;
}

// The root ("/") follows every folder name.
static bool isRoot(const char *entry) { return entry[0] == '/'; }

static int fsFileChosen(graphObjDef *list);

// Enters the selected folder entry, if any, and lists the shown folder
// again: folders sorted with the root last, files filtered and sorted,
// nothing selected, the file name emptied.
static void fsList()
{
  int row = selectedRow(&fsDirs);
  if (row >= 0 && row < arrayCount(fsDirArr)) {
    // A folder that cannot be entered leaves the shown one.
    if (char *entered = folderEnter(fsFolder.c_str(), fsDirArr[row])) {
      fsFolder = entered;
      memFree(entered);
    }
  }
  fsShowCurrent();
  fsFreeListing();
  listDirectoryIn(fsFolder.c_str(), &fsDirArr, &fsFileArr);
  fsDirBlock = fsDirArr ? fsDirArr[0] : NULL;
  fsFileBlock = fsFileArr ? fsFileArr[0] : NULL;
  if (fsFilterOn)
    fsFilterFiles();
  fsDirs.selectList.items = (const char **)fsDirArr;
  fsFiles.selectList.items = (const char **)fsFileArr;
  selectListSort(&fsDirs);
  selectListSort(&fsFiles);
  if (fsDirArr)
    std::stable_partition(fsDirArr, fsDirArr + arrayCount(fsDirArr), [](const char *e) { return !isRoot(e); });
  selectListFreeSelection(&fsDirs);
  selectListFreeSelection(&fsFiles);
  fsDirs.selectList.scroll = fsFiles.selectList.scroll = 0;
  fsLastDir = -1;
  fsSetText(&fsName, "");
  fsRedraw(&fsDirs);
  fsRedraw(&fsFiles);
  fsFileChosen(&fsFiles);
}

// Folder list: selecting the entry selected at the previous callback enters it.
static int fsDirChosen(graphObjDef *list)
{
  int row = selectedRow(list);
  if (row != fsLastDir)
    fsLastDir = row;
  else
    fsList();
  return 1;
}

static int fsEnd(graphObjDef *button)
{
  if (button == &fsCancel)
    fsSetText(&fsName, "");
  dialogClose(fsDlg.windowKey);
  return 0;
}

// The shown folder, '/' and name: the path of a listed file.
static std::string fsPathOf(const char *name)
{
  if (name[0] == '/')
    return name;
  const std::string &folder = fsFolder;
  return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
}

// File list: the selected name goes into the name field; selecting the name
// the field already holds chooses it.
static int fsFileChosen(graphObjDef *list)
{
  int row = selectedRow(list), n = arrayCount(fsFileArr);
  const char *name = row >= 0 && row < n ? fsFileArr[row] : NULL;
  if (name && strlen(name) < GO_INPUT_CHARS && strcmp(fsName.input.text, name) == 0)
    return fsEnd(&fsOk);
  if (name)
    fsSetText(&fsName, name);
  fsRedraw(&fsName);
  if (fsPreview && fsPreviewRaster && (name || n == 0)) {
    fsPreview(name ? fsPathOf(name).c_str() : "", fsPreviewRaster);
    fsRedraw(&fsPicture);
  }
  return 1;
}

static int fsFilterEdited(graphObjDef *)
{
  fsList();
  return 1;
}

// Enter in the filter lists again.  Leaving the field by a press on another
// widget commits it too; the lists already follow every edit, and listing
// then would empty a name picked before.
static int fsFilterEntered(graphObjDef *w)
{
  graphObjDef *pressed = dialogPressedObj();
  if (pressed && pressed != w)
    return 1;
  return fsFilterEdited(w);
}

// ---- layout ----

static void fsLabel(graphObjDef *w, const char *label)
{
  int tw, th;
  stringExtent(label, &tw, &th);
  stdDialogWidget(w, GO_PROMPT, 0, 0, tw, th);
  w->prompt.label = label;
}

static void fsPlace(graphObjDef *w, int left, int top)
{
  w->left = left;
  w->top = top;
}

static void fsPlaceSized(graphObjDef *w, int left, int top, int width, int height)
{
  fsPlace(w, left, top);
  w->width = width;
  w->height = height;
}

// A folder path longer than its field shows its end, the folder's own name,
// rather than its start.
static void fsScrollCurrentToEnd()
{
  int len = (int)strnlen(fsCurrent.input.text, GO_INPUT_CHARS);
  int cw = charWidth > 0 ? charWidth : 1;
  int fits = (fsCurrent.width - 6) / cw;
  fsCurrent.input.scroll = fits > 0 && len > fits ? len - fits : 0;
}

// Places every widget for a client area of w x h; the resize hook.  The
// preview frame's title rides on its top edge, so the frame starts half a
// text line down and the picture below the title; the filter field starts
// after its measured label.
static void fsLayout(int w, int h)
{
  int a = (w - 15) / 2, c = w - 175, line = textLineHeight();
  int fieldWidth = fsWithPreview ? c - 20 : w - 75, buttonsTop = fsWithPreview ? 5 : 25;
  int th, filterW;
  stringExtent(fsFrame.frame.title, NULL, &th);
  stringExtent(fsFilterLabel.prompt.label, &filterW, NULL);
  int frameTop = th / 2 + 1, pictureTop = frameTop + th / 2 + 3;
  fsPlaceSized(&fsOk, w - 55, buttonsTop, 50, 20);
  fsPlaceSized(&fsCancel, w - 55, buttonsTop + 30, 50, 20);
  fsPlace(&fsFileLabel, 5, 5);
  fsPlaceSized(&fsName, 5, 25, fieldWidth, line);
  fsPlace(&fsCurrentLabel, 5, 50);
  fsPlaceSized(&fsCurrent, 5, 70, fieldWidth, line);
  fsScrollCurrentToEnd();
  fsPlaceSized(&fsFrame, c, frameTop, 110, pictureTop + FS_PREVIEW + 3 - frameTop);
  fsPlaceSized(&fsPicture, c + 5, pictureTop, FS_PREVIEW, FS_PREVIEW);
  fsPlace(&fsDirsLabel, 5, 105);
  fsPlaceSized(&fsDirs, 5, 125, a, h - 157);
  fsPlace(&fsFilesLabel, a + 10, 105);
  fsPlaceSized(&fsFiles, a + 10, 125, a, h - 157);
  fsPlace(&fsFilterLabel, 5, h - 25);
  fsPlaceSized(&fsFilter, 5 + filterW + 6, h - 27, 200, line);
}

static void fsBuild(const char *filter, int width)
{
  memset(&fsDlg, 0, sizeof fsDlg);
  stdDialogButton(&fsOk, "Ok", fsEnd, 0, 0, 0, 0);
  stdDialogButton(&fsCancel, "Cancel", fsEnd, 0, 0, 0, 0);
  fsLabel(&fsFileLabel, "File:");
  fsLabel(&fsCurrentLabel, "Current Dir:");
  fsLabel(&fsDirsLabel, "Dir:");
  fsLabel(&fsFilesLabel, "Files:");
  fsLabel(&fsFilterLabel, "Filter:");
  stdDialogWidget(&fsName, GO_INPUT, 0, 0, 0, 0);
  fsName.input.editable = 1;
  stdDialogWidget(&fsCurrent, GO_INPUT, 0, 0, 0, 0);
  stdDialogWidget(&fsFilter, GO_INPUT, 0, 0, 0, 0);
  fsFilter.input.editable = 1;
  fsFilter.input.enterFn = fsFilterEntered;
  fsFilter.input.changeFn = fsFilterEdited;
  fsSetText(&fsFilter, filter ? filter : "");
  graphObjDef *lists[2] = {&fsDirs, &fsFiles};
  for (graphObjDef *list : lists) {
    stdDialogWidget(list, GO_SELECT_LIST, 0, 0, 0, 0);
    list->selectList.maxSelected = list->selectList.minSelected = 1;
  }
  fsDirs.selectList.callback = fsDirChosen;
  fsFiles.selectList.callback = fsFileChosen;
  stdDialogWidget(&fsFrame, GO_FRAME, 0, 0, 0, 0);
  fsFrame.frame.title = "Preview";
  stdDialogWidget(&fsPicture, GO_PICTURE, 0, 0, 0, 0);
  fsPicture.picture.raster = fsPreviewRaster;
  fsLayout(width, FS_HEIGHT);

  graphObjDef *widgets[] = {&fsOk,      &fsCancel,      &fsFileLabel, &fsName,      &fsCurrentLabel,
                            &fsCurrent, &fsDirsLabel,   &fsDirs,      &fsFilesLabel, &fsFiles,
                            &fsFilterLabel, &fsFilter};
  for (graphObjDef *w : widgets)
    dialogAddObj(&fsDlg, w);
  if (fsWithPreview) {
    dialogAddObj(&fsDlg, &fsFrame);
    dialogAddObj(&fsDlg, &fsPicture);
  }
  fsDlg.modal = 1;
  fsDlg.resizeHook = fsLayout;
}

// Frees the listing, the selections and the preview raster.
static void fsRelease()
{
  fsFreeListing();
  selectListFreeSelection(&fsDirs);
  selectListFreeSelection(&fsFiles);
  rasterFree(fsPreviewRaster);
  fsPreviewRaster = NULL;
  fsPicture.picture.raster = NULL;
}

// The entry's result: the shown folder, '/' and the name.
static char *fsResult(int entry)
{
  const char *name = fsName.input.text;
  if (!name[0])
    return fsName.input.text;
  std::string path = fsPathOf(name);
  fsResultDef *r = &fsResults[entry];
  if (r->size < path.size() + 1) {
    r->size = path.size() + 1;
    r->text = (char *)sysRealloc(r->text, (int64_t)r->size);
  }
  memcpy(r->text, path.c_str(), path.size() + 1);
  return r->text;
}

static char *fsRun(const char *filter, int saveFlag, int withPreview, filePreviewFn preview)
{
  if (fsDlg.isOpen) {
    fsBusy[0] = 0;
    return fsBusy;
  }
  if (fsFolder.empty()) {
    char *cwd = getCurrentDir();
    fsFolder = cwd ? cwd : "/";
    freeIf(cwd);
  }
  fsWithPreview = withPreview;
  fsPreview = withPreview ? preview : NULL;
  fsPreviewRaster = withPreview ? rasterNew(FS_PREVIEW, FS_PREVIEW, FS_PREVIEW_BACK) : NULL;
  int width = withPreview ? FS_IMAGE_WIDTH : FS_WIDTH;
  fsBuild(filter, width);
  fsFilterOn = 1;
  fsList();
  if (dialogOpen(&fsDlg, 1, 0, saveFlag ? "Save..." : "Load...", width, FS_HEIGHT))
    stdDialogModalLoop(&fsDlg);
  dialogFreeObjs(&fsDlg);
  fsRelease();
  return fsResult(withPreview);
}

char *fileSelectDialog(const char *filter, int saveFlag) { return fsRun(filter, saveFlag, 0, NULL); }

char *imageFileSelectDialog(const char *filter, int saveFlag, filePreviewFn preview)
{
  return fsRun(filter, saveFlag, 1, preview);
}

int imagePreview(const char *path, rasterDef *preview)
{
  if (!preview)
    return 0;
  rasterDef *image = path ? rasterLoad(path) : NULL;
  rasterDef *scaled = NULL;
  int w = 0, h = 0;
  if (image) {
    float s = std::min((float)preview->width / (float)image->width, (float)preview->height / (float)image->height);
    // A thin image keeps at least one pixel across.
    w = std::max(1, std::min(preview->width, (int)((float)image->width * s)));
    h = std::max(1, std::min(preview->height, (int)((float)image->height * s)));
    scaled = rasterResize(image, w, h);
  }
  rasterFree(image);
  if (!scaled) {
    rasterFill(preview, 0);
    return 0;
  }
  rasterFill(preview, FS_PREVIEW_BACK);
  rasterPut(preview, scaled, (preview->width - w) / 2, (preview->height - h) / 2);
  rasterFree(scaled);
  return 1;
}

void fileSelectDialogReset()
{
  stdDialogForget(&fsDlg);
  fsRelease();
  for (fsResultDef &r : fsResults) {
    sysFree(r.text);
    r.text = NULL;
    r.size = 0;
  }
  fsPreview = NULL;
  fsLastDir = -1;
  fsFolder.clear();
}
