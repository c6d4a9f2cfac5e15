// Fuzz target for the text editor's file reader: the input loaded as a text
// file into editors of several widths, the text and line table checked,
// saved and loaded back unchanged, then the same bytes typed as editing keys
// and clicks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "tecmd.h"
#include "zvmem.h"

// The line table holds its invariants: starts increasing from the text,
// every display line within the wrap width, the terminator last.
static void checkTable(textEditDef *ed)
{
  goTextEditDef *te = &ed->textEdit;
  size_t len = strlen(te->text);
  if (te->nbLines < 1 || te->lines[0] != te->text || te->lines[te->nbLines] != te->text + len)
    abort();
  for (int k = 0; k < te->nbLines; k++) {
    if (te->lines[k + 1] - te->lines[k] > te->tableCols || (k + 1 < te->nbLines && te->lines[k + 1] <= te->lines[k]))
      abort();
  }
  if (te->cursorLine < 0 || te->cursorLine >= te->nbLines)
    abort();
}

static const int keys[] = {'a',          ' ',           13,           9,           8,         ZVKEY_RIGHT,
                           ZVKEY_LEFT,   ZVKEY_UP,      ZVKEY_DOWN,   ZVKEY_PAGE_UP, ZVKEY_PAGE_DOWN,
                           ZVKEY_HOME,   ZVKEY_END,     ZVKEY_DELETE, ZVKEY_CTRL_SPACE, ZVKEY_COPY,
                           ZVKEY_CUT,    ZVKEY_PASTE,   ZVKEY_CTRL_K, ZVKEY_CTRL_L, 'm'};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  char path[] = "/tmp/fuzz_textedit_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  if (size && write(fd, data, size) != (ssize_t)size) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  std::string out = std::string(path) + ".out", bak = std::string(path) + ".bak";
  int64_t before = memLiveBlocks();

  // What the loaded text must be: no carriage returns or zero bytes, tabs
  // as four blanks.
  std::string want;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\t')
      want += "    ";
    else if (data[i] != '\r' && data[i] != 0)
      want += (char)data[i];
  }

  for (int width : {20, 38, 87, 400}) {
    graphObjDef h;
    memset(&h, 0, sizeof h);
    h.width = width;
    h.height = 60;
    textEditDef *ed = textEditNew(&h, NULL);
    if (!ed || textEditLoad(ed, path) != 1 || want != ed->textEdit.text)
      abort();
    checkTable(ed);
    if (!textEditSave(ed, out.c_str()) || textEditLoad(ed, out.c_str()) != 1 || want != ed->textEdit.text)
      abort();
    ed->textEdit.mode = 2;
    for (size_t i = 0; i < size && i < 4000; i++) {
      uint8_t b = data[i];
      if (b >= 0xF0)
        textEditEvent(b & 1 ? ZVEV_LEFT_UP : ZVEV_LEFT_DOWN, b & 15, (b >> 2) & 63, 0, ed);
      else
        textEditEvent(ZVEV_KEY, 0, 0, keys[b % (sizeof keys / sizeof keys[0])], ed);
    }
    checkTable(ed);
    textEditFree(ed);
  }
  unlink(path);
  unlink(out.c_str());
  unlink(bak.c_str());  // the second save's backup
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
