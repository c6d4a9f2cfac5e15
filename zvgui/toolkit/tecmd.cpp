// Text editor commands: set text, load and save, find and replace, go to
// line, indentation.
#include "tecmd.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "paths.h"
#include "strutil.h"
#include "textedint.h"
#include "zvmem.h"

#define TE(ed) (&(ed)->textEdit)

// Files longer than this are not loaded: the text must stay far below the
// editor's own limit once tabs are widened.
#define TE_MAX_LOAD (64L << 20)

static int usable(const textEditDef *ed) { return ed && ed->type == GO_TEXT_EDIT && TE(ed)->text && TE(ed)->lines; }

static int hasSel(const textEditDef *ed) { return TE(ed)->selStartCol >= 0; }

// Takes a new text buffer (sized by the capacity rule) in place of the old
// one: caret (0, 0), firstLine 0, no selection, not modified; redrawn.
static void adoptText(textEditDef *ed, char *buf)
{
  goTextEditDef *te = TE(ed);
  textEditRelease(te->text);
  te->text = buf;
  te->firstLine = 0;
  te->selStartCol = -1;
  te->selStartLine = te->selEndCol = te->selEndLine = 0;
  te->cursorCol = te->cursorLine = 0;
  te->modified = 0;
  textEditRebuild(ed);
  textEditDraw(ed);
}

void textEditSetText(textEditDef *ed, const char *text)
{
  if (!usable(ed))
    return;
  size_t n = text ? strlen(text) : 0;
  if (n > (size_t)TE_MAX_TEXT)
    return;
  char *buf = (char *)textEditAlloc(textEditCapacity((int64_t)n) + 1);
  if (!buf)
    return;
  if (n)
    memcpy(buf, text, n);
  buf[n] = 0;
  adoptText(ed, buf);
}

// ---- files ----

int textEditLoad(textEditDef *ed, const char *path)
{
  if (!usable(ed) || !path)
    return 0;
  FILE *f = fileOpen(path, "rb");
  if (!f)
    return 0;
  long size = fileSize(f);
  if (size < 0 || size > TE_MAX_LOAD) {
    fclose(f);
    return 0;
  }
  int64_t cap = textEditCapacity(size);
  char *buf = (char *)textEditAlloc(cap + 1);
  if (!buf) {
    fclose(f);
    return 0;
  }
  size_t got = fread(buf, 1, (size_t)cap, f);
  int failed = ferror(f);
  fclose(f);
  if (failed) {  // a folder, or a read error
    textEditRelease(buf);
    return 0;
  }
  // Line ends become LF; zero bytes would end the text early.
  int64_t n = 0, tabs = 0;
  for (size_t i = 0; i < got; i++) {
    char c = buf[i];
    if (c == '\r' || c == 0)
      continue;
    tabs += c == '\t';
    buf[n++] = c;
  }
  buf[n] = 0;
  if (tabs) {
    int64_t len = n + 3 * tabs;
    if (len >= cap) {
      char *wide = (char *)textEditAlloc(textEditCapacity(len) + 1);
      if (!wide) {
        textEditRelease(buf);
        return 0;
      }
      memcpy(wide, buf, (size_t)n + 1);
      textEditRelease(buf);
      buf = wide;
    }
    // From the end backwards, so every character moves once.
    buf[len] = 0;
    for (int64_t src = n - 1, dst = len - 1; src >= 0; src--) {
      if (buf[src] == '\t') {
        for (int k = 0; k < 4; k++)
          buf[dst--] = ' ';
      } else {
        buf[dst--] = buf[src];
      }
    }
  }
  adoptText(ed, buf);
  return 1;
}

// Writes the text with each LF as CR LF; 1 when every byte went out.
static int writeText(FILE *f, const char *text)
{
  const char *p = text;
  while (*p) {
    const char *lf = strchr(p, '\n');
    size_t n = lf ? (size_t)(lf - p) : strlen(p);
    if (n && fwrite(p, 1, n, f) != n)
      return 0;
    if (!lf)
      break;
    if (fwrite("\r\n", 1, 2, f) != 2)
      return 0;
    p = lf + 1;
  }
  return 1;
}

// The backup's name: the file's folder, its base name without the base
// name's extension (a leading dot starts no extension), then ".bak".
static std::string backupName(const std::string &dir, const std::string &base)
{
  size_t dot = base.rfind('.');
  return dir + (dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + ".bak";
}

bool textEditSave(textEditDef *ed, const char *path)
{
  if (!usable(ed) || !path || !*path)
    return false;
  std::string target(path);
  for (char &c : target)
    if (c == '\\')
      c = '/';
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty())
    return false;

  // The new text goes to a fresh file beside the old one first.
  struct stat st;
  int existed = stat(target.c_str(), &st) == 0;
  char *tmpName = NULL;
  FILE *f = fileCreateBeside(target.c_str(), &tmpName);
  if (!f)
    return false;
  std::string tmp = tmpName;
  memFree(tmpName);
  int ok = writeText(f, TE(ed)->text);
  if (fflush(f) != 0 || ferror(f))
    ok = 0;
  if (fclose(f) != 0)
    ok = 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }

  // Complete: the old file becomes the backup (an older backup stays when
  // that fails) and the new one takes its name.
  std::string bak = backupName(dir, base);
  int backedUp = existed && bak != target && rename(target.c_str(), bak.c_str()) == 0;
  if (rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    if (backedUp)
      rename(bak.c_str(), target.c_str());
    unlink(tmp.c_str());
    errno = err;
    return false;
  }
  TE(ed)->modified = 0;
  return true;
}

// ---- find and replace ----

wildcardResultDef textEditFind(textEditDef *ed, const char *pattern, int area)
{
  wildcardResultDef m = {0, NULL, NULL};
  if (!usable(ed) || !pattern || !*pattern)
    return m;
  goTextEditDef *te = TE(ed);
  textEditLayout(ed);
  textEditSanitize(ed);
  int caret = textEditOffset(ed, te->cursorCol, te->cursorLine), from, limit = -1;
  switch (area) {
  case TE_AREA_CARET: from = caret; break;
  case TE_AREA_TEXT: from = 0; break;
  case TE_AREA_SELECTION:
  case TE_AREA_SEL_CARET: {
    if (!hasSel(ed))
      return m;
    from = textEditOffset(ed, te->selStartCol, te->selStartLine);
    limit = textEditOffset(ed, te->selEndCol, te->selEndLine);
    if (area == TE_AREA_SEL_CARET && caret > from)
      from = caret;
    if (from > limit)
      return m;
    break;
  }
  default: return m;
  }
  wildcardMatch(&m, te->text + from, pattern);
  int s = (int)(m.start - te->text), e = (int)(m.end - te->text);
  if (!m.found || (limit >= 0 && e > limit)) {
    m.found = 0;
    return m;
  }
  if (area == TE_AREA_CARET || area == TE_AREA_TEXT) {
    textEditPlace(ed, s, -1, &te->selStartCol, &te->selStartLine);
    textEditPlace(ed, e, -1, &te->selEndCol, &te->selEndLine);
  }
  textEditPlace(ed, e, -1, &te->cursorCol, &te->cursorLine);
  te->firstLine = te->cursorLine - 1;
  textEditLayout(ed);
  return m;
}

// Offsets behind the replaced characters [s, e) move by the change of
// length; offsets inside stay within the replacement.
static int mapReplaced(int x, int s, int e, int rlen)
{
  if (x >= e)
    return x - (e - s) + rlen;
  return x > s + rlen ? s + rlen : x;
}

void textEditReplace(textEditDef *ed, const wildcardResultDef *match, const char *replacement, int area)
{
  if (!usable(ed) || !match || !match->found)
    return;
  goTextEditDef *te = TE(ed);
  textEditLayout(ed);
  textEditSanitize(ed);
  int len = textEditLength(ed);
  // A stale or foreign match must not reach outside the text.
  uintptr_t base = (uintptr_t)te->text, ms = (uintptr_t)match->start, me = (uintptr_t)match->end;
  if (ms < base || me < ms || me > base + (uintptr_t)len)
    return;
  int s = (int)(ms - base), e = (int)(me - base);
  const char *rep = replacement ? replacement : "";
  size_t rn = strlen(rep);
  if (rn > (size_t)INT32_MAX / 2 - (size_t)len)
    return;
  char *copy = NULL;
  if ((uintptr_t)rep >= base && (uintptr_t)rep <= base + (uintptr_t)len) {
    // Part of our own text: it moves while the text does.
    if (!(copy = (char *)textEditAlloc((int64_t)rn + 1)))
      return;
    memcpy(copy, rep, rn + 1);
    rep = copy;
  }
  int rlen = (int)rn, sel = hasSel(ed), ss = 0, se = 0;
  if (sel) {
    ss = textEditOffset(ed, te->selStartCol, te->selStartLine);
    se = textEditOffset(ed, te->selEndCol, te->selEndLine);
  }
  // Growing is in place while the longer text stays within the capacity of
  // the current length, else in a new buffer.
  if (rlen > e - s && !textEditGrow(ed, (int64_t)len - (e - s) + rlen)) {
    textEditRelease(copy);
    return;
  }
  memmove(te->text + s + rlen, te->text + e, (size_t)(len - e) + 1);
  memcpy(te->text + s, rep, (size_t)rlen);
  textEditRelease(copy);
  te->modified = 1;
  textEditRebuild(ed);
  if (area != TE_AREA_SELECTION && area != TE_AREA_SEL_CARET) {
    textEditPlace(ed, s, -1, &te->selStartCol, &te->selStartLine);
    textEditPlace(ed, s + rlen, -1, &te->selEndCol, &te->selEndLine);
  } else if (sel) {
    textEditPlace(ed, mapReplaced(ss, s, e, rlen), -1, &te->selStartCol, &te->selStartLine);
    textEditPlace(ed, mapReplaced(se, s, e, rlen), -1, &te->selEndCol, &te->selEndLine);
  }
  textEditPlace(ed, s + rlen, -1, &te->cursorCol, &te->cursorLine);
}

// ---- go to line and indentation ----

void textEditGotoLine(textEditDef *ed, int col, int line)
{
  if (!usable(ed))
    return;
  goTextEditDef *te = TE(ed);
  textEditLayout(ed);
  textEditSanitize(ed);
  if (line <= 0 || line >= te->nbLines)
    return;
  int feeds = 0;
  for (const char *p = te->text; *p; p++)
    feeds += *p == '\n';
  te->cursorLine = line < feeds ? line : feeds;
  int n = textEditLineLength(ed, te->cursorLine);
  te->cursorCol = col < 0 ? 0 : col > n ? n : col;
  te->firstLine = line - 1;
  textEditLayout(ed);
  textEditDraw(ed);
  textEditAfterKey(ed);
}

// A line start the indentation acts on: inside [from, to], and the start of
// the text or just after a line feed.
static int indentedStart(const char *text, int i, int from, int to)
{
  return i >= from && i <= to && (i == 0 || text[i - 1] == '\n');
}

void textEditIndent(textEditDef *ed, int n)
{
  if (!usable(ed) || n == 0)
    return;
  goTextEditDef *te = TE(ed);
  textEditLayout(ed);
  textEditSanitize(ed);
  if (!hasSel(ed))
    return;
  int len = textEditLength(ed), sl = te->selStartLine;
  int s = textEditOffset(ed, te->selStartCol, te->selStartLine);
  int e = textEditOffset(ed, te->selEndCol, te->selEndLine);
  // The lines acted on start after a line feed at s - 1 .. e - 1: the
  // selection's first line when it starts at its start, and every line
  // starting inside the selection or at its end.
  int starts = 0;
  for (int i = s; i <= e && i <= len; i++)
    starts += indentedStart(te->text, i, s, e);
  int newEnd = e;
  if (n > 0) {
    if (!starts)
      return;
    int64_t add = (int64_t)starts * n;
    if (n > 4096 || !textEditGrow(ed, (int64_t)len + add))
      return;
    char *t = te->text;
    int64_t dst = len + add;
    for (int i = len; i >= 0; i--) {
      t[dst--] = t[i];
      if (indentedStart(t, i, s, e))
        for (int k = 0; k < n; k++)
          t[dst--] = ' ';
    }
    newEnd = e + (int)add;
  } else {
    char *t = te->text;
    int m = n < -4096 ? 4096 : -n, out = 0;
    char prev = '\n';  // the start of the text counts as following a line feed
    for (int i = 0; i <= len;) {
      if (i >= s && i <= e && prev == '\n') {
        for (int k = 0; k < m && t[i] == ' '; k++, i++)
          if (i == e)
            newEnd = out;
      }
      if (i == e)
        newEnd = out;
      prev = t[i];
      t[out++] = t[i++];
    }
  }
  te->modified = 1;
  textEditRebuild(ed);
  textEditPlace(ed, s, sl, &te->selStartCol, &te->selStartLine);
  textEditPlace(ed, newEnd, -1, &te->selEndCol, &te->selEndLine);
  te->cursorCol = te->selEndCol;
  te->cursorLine = te->selEndLine;
  textEditDraw(ed);
}
