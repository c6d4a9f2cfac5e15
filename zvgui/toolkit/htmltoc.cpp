// Tables of contents and framesets for HTML help pages.
//
// Pages are read whole into memory and every scan is bounded by the text it
// looks at: a tag, heading or title that never ends gives an empty or
// shortened result, never a read past the end.  Output pages are built in
// memory and saved through one function that writes a temporary file,
// checks every write and only then renames it over the target.
#include "htmltoc.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ascii.h"
#include "paths.h"
#include "zvmem.h"

namespace {

const char kTocStart[] = "<TABLE_OF_CONTENT>";
const char kTocEnd[] = "</TABLE_OF_CONTENT>";

// Lines are taken in pieces of at most this many characters.
const size_t kPiece = 1023;

std::string anchorBuffer;

struct headingDef {
  int level;         // 1..7
  std::string text;  // tags removed
  std::string href;  // empty: no link
  int beforeStart;   // 1: seen before the contents start marker
};


// Whole file, or 0 when it cannot be opened or read.
int readFile(FILE *f, std::string *out)
{
  if (!f)
    return 0;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
    out->append(chunk, n);
  int ok = !ferror(f);
  fclose(f);
  return ok;
}

// Writes data to a temporary file beside path, then renames it over path; 0
// (and no temporary left) when any write, the close or the rename fails, so
// path keeps its old contents.
int saveBeside(const std::string &path, const std::string &data)
{
  char *tmp = NULL;
  FILE *f = fileCreateBeside(path.c_str(), &tmp);
  if (!f)
    return 0;
  int ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = fileReplaceWith(f, tmp, path.c_str(), ok, 0);
  memFree(tmp);
  return ok;
}

// Splits text into lines of at most kPiece characters, each keeping its LF.
std::vector<std::string> linePieces(const std::string &text)
{
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    if (end - at > kPiece)
      end = at + kPiece;
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// Text starting at p with the tags right there skipped, up to the next "<"
// or line end.
std::string textAfterTags(const char *p)
{
  while (*p == '<') {
    const char *gt = strchr(p, '>');
    if (!gt)
      return std::string();
    p = gt + 1;
  }
  size_t n = strcspn(p, "<\r\n");
  return std::string(p, n);
}

// Value of the first "<A NAME" of the line: after the next "=" and the next
// double quote, up to the following double quote; empty when incomplete.
std::string lineAnchor(const char *line)
{
  const char *a = htmlFindNoCase(line, "<A NAME");
  if (!a)
    return std::string();
  const char *eq = strchr(a + 7, '=');
  const char *q1 = eq ? strchr(eq + 1, '"') : NULL;
  const char *q2 = q1 ? strchr(q1 + 1, '"') : NULL;
  return q2 ? std::string(q1 + 1, (size_t)(q2 - q1 - 1)) : std::string();
}

// Headings of one line: for each level from 1 to 6 whose opening and closing
// tags both stand on the line, one heading.
void lineHeadings(const char *line, std::vector<headingDef> *out)
{
  for (int level = 1; level <= 6; level++) {
    char open[8], close[8];
    snprintf(open, sizeof open, "<H%d>", level);
    snprintf(close, sizeof close, "</H%d>", level);
    const char *o = htmlFindNoCase(line, open);
    if (!o || !htmlFindNoCase(line, close))
      continue;
    out->push_back({level, textAfterTags(o + 4), std::string(), 0});
  }
}

enum { TOC_UPPER, TOC_LOWER };

// The nested contents list.  Entry sizes are sizeBase - level, at least 1;
// links open with <A HREF="href"> (upper case) or <a href="href"> plus the
// target (lower case).
void writeTocList(std::string *out, const std::vector<headingDef> &hs, int form, int sizeBase, const char *target)
{
  int upper = form == TOC_UPPER;
  int cur = 0;
  char buf[64];
  for (const headingDef &h : hs) {
    for (; cur < h.level; cur++)
      *out += upper ? "<UL>\n" : "<ul>\n";
    for (; cur > h.level; cur--)
      *out += upper ? "</UL>\n" : "</ul>\n";
    int size = sizeBase - h.level < 1 ? 1 : sizeBase - h.level;
    snprintf(buf, sizeof buf, upper ? "<LI/><FONT SIZE=\"%d\">" : "<li/><font size=\"%d\">", size);
    *out += buf;
    int linked = !h.href.empty();
    if (linked) {
      *out += (upper ? "<A HREF=\"" : "<a href=\"") + h.href + "\"";
      if (target && !upper)
        *out += std::string(" target=\"") + target + "\"";
      *out += ">";
    }
    *out += h.text;
    if (linked)
      *out += upper ? "</A>" : "</a>";
    *out += upper ? "</FONT>\n" : "</font>\n";
  }
  for (; cur > 0; cur--)
    *out += upper ? "</UL>\n" : "</ul>\n";
}

// '\\' as '/', as the open helper reads paths.
std::string slashPath(const char *path)
{
  std::string p(path);
  for (char &c : p)
    if (c == '\\')
      c = '/';
  return p;
}

std::string frameHead(const std::string &title)
{
  return "<HTML>\n  <HEADER>\n    <TITLE>" + title + "</TITLE>\n  </HEADER>\n";
}

const char kFrameEnd[] = "</HTML>\n\n\n";

// Text between the first "<TITLE>" and the first "</TITLE>" after it.
std::string pageTitle(const char *page)
{
  const char *open = htmlFindNoCase(page, "<TITLE>");
  const char *close = open ? htmlFindNoCase(open + 7, "</TITLE>") : NULL;
  return close ? std::string(open + 7, (size_t)(close - open - 7)) : std::string();
}

}  // namespace

char *htmlFindNoCase(const char *text, const char *pattern)
{
  if (!text || !pattern || !*pattern)
    return NULL;
  for (const char *t = text; *t; t++) {
    size_t i = 0;
    while (pattern[i] && t[i] && asciiLower((unsigned char)t[i]) == asciiLower((unsigned char)pattern[i]))
      i++;
    if (!pattern[i])
      return (char *)t;
    if (!t[i])
      return NULL;  // the text ended inside the pattern: no later start can match
  }
  return NULL;
}

char *anchorName(const char *text)
{
  if (!text)
    return NULL;
  anchorBuffer = text;
  for (char &c : anchorBuffer)
    if (c == ' ')
      c = '_';
  return &anchorBuffer[0];
}

void htmlTocReset()
{
  anchorBuffer.clear();
  anchorBuffer.shrink_to_fit();
}

void htmlStripTags(char *s)
{
  if (!s)
    return;
  char *w = s;
  for (const char *r = s; *r;) {
    if (*r == '<') {
      const char *gt = strchr(r, '>');
      if (!gt)
        break;
      r = gt + 1;
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
}

char *htmlFindHeading(const char *text)
{
  for (const char *p = htmlFindNoCase(text, "<H"); p; p = htmlFindNoCase(p + 1, "<H"))
    if (p[2] >= '1' && p[2] <= '7' && p[3] == '>')
      return (char *)p;
  return NULL;
}

int htmlInsertToc(const char *path)
{
  if (!path)
    return 0;
  std::string page = slashPath(path);
  std::string text;
  if (!readFile(fopen(page.c_str(), "rb"), &text))
    return 0;
  std::vector<std::string> lines = linePieces(text);

  long start = -1, end = -1;
  std::vector<headingDef> headings;
  for (size_t i = 0; i < lines.size(); i++) {
    const char *line = lines[i].c_str();
    if (start < 0 && strstr(line, kTocStart))
      start = (long)i;
    else if (start >= 0 && end < 0 && strstr(line, kTocEnd))
      end = (long)i;
    size_t first = headings.size();
    lineHeadings(line, &headings);
    if (headings.size() == first)
      continue;
    std::string anchor = lineAnchor(line);
    for (size_t k = first; k < headings.size(); k++) {
      headings[k].beforeStart = start < 0;
      if (!anchor.empty())
        headings[k].href = std::string(fileBaseName(page.c_str())) + "#" + anchor;
    }
  }

  std::vector<headingDef> listed;
  for (const headingDef &h : headings)
    if (!h.beforeStart && !h.text.empty())
      listed.push_back(h);

  std::string out;
  out.reserve(text.size() + 64 * listed.size());
  for (size_t i = 0; i < lines.size(); i++) {
    out += lines[i];
    if ((long)i != start)
      continue;
    writeTocList(&out, listed, TOC_UPPER, 7, NULL);
    if (end >= 0)
      i = (size_t)end - 1;  // the old list is dropped; copying goes on with the end marker
  }
  return saveBeside(page, out);
}

int htmlWriteTocFile(const char *outPath, const char *target, listDef *pages)
{
  if (!outPath || !pages)
    return 0;
  std::vector<headingDef> headings;
  for (listDef *n = pages; n; n = n->next) {
    const char *pagePath = (const char *)n->item;
    std::string text;
    if (!pagePath || !readFile(fileOpen(pagePath, "rb"), &text))
      continue;
    size_t first = headings.size();
    for (const std::string &line : linePieces(text))
      lineHeadings(line.c_str(), &headings);
    for (size_t k = first; k < headings.size(); k++)
      headings[k].href = pagePath;
  }
  std::string out = "<html>\n<head>\n  <title>Table Of Content</title>\n</head>\n<body>\n";
  writeTocList(&out, headings, TOC_LOWER, 4, target);
  out += "</body>\n</html>\n\n";
  return saveBeside(slashPath(outPath), out);
}

int htmlWriteFrameset(const char *path)
{
  std::string text;
  if (!path || !readFile(fileOpen(path, "rb"), &text))
    return 0;
  const char *page = text.c_str();  // a NUL byte ends the page
  const char *pageEnd = page + strlen(page);
  std::string title = pageTitle(page);
  std::string head = frameHead(title);

  std::string index = head +
                      "  <FRAMESET COLS=\"250, *\">\n"
                      "    <FRAME SRC=\"toc.html\" NAME=\"tocFrame\">\n"
                      "    <FRAME SRC=\"empty.html\" NAME=\"docFrame\">\n"
                      "  </FRAMESET>\n"
                      "  <NOFRAME>\n"
                      "    This web page requires a web browser\n"
                      "    that supports frames.<BR>\n"
                      "    Thank You.\n"
                      "  </NOFRAME>\n" +
                      kFrameEnd;
  if (!saveBeside("index.html", index))
    return 0;
  if (!saveBeside("empty.html", head + "  <BODY>\n  </BODY>\n" + kFrameEnd))
    return 0;

  const char *from = strstr(page, kTocEnd);
  from = from ? from + strlen(kTocEnd) : page;
  int counters[8] = {0};
  std::vector<headingDef> chapters;
  const char *h = htmlFindHeading(from);
  while (h) {
    int level = h[2] - '0';
    counters[level]++;
    for (int k = level + 1; k <= 7; k++)
      counters[k] = 0;
    std::string name;
    for (int k = 1; k <= level; k++)
      name += (k > 1 ? "_" : "") + std::to_string(counters[k]);
    name += ".html";

    const char *close = htmlFindNoCase(h + 4, "</H");
    const char *textEnd = close ? close : pageEnd;
    const char *after = close ? (pageEnd - close > 5 ? close + 5 : pageEnd) : pageEnd;
    std::string headText(h + 4, (size_t)(textEnd - (h + 4)) < kPiece ? (size_t)(textEnd - (h + 4)) : kPiece);
    htmlStripTags(&headText[0]);
    headText.resize(strlen(headText.c_str()));

    const char *next = htmlFindHeading(after);
    const char *chapterEnd = next ? next : pageEnd;
    saveBeside(name, head + "  <BODY>\n" + std::string(h, (size_t)(chapterEnd - h)) + "  </BODY>\n" + kFrameEnd);
    chapters.push_back({level, headText, name, 0});
    h = next;
  }

  std::string toc = head + "  <BODY>\n    <BASE TARGET=\"docFrame\">\n    <H1>" + title + "</H1>\n";
  writeTocList(&toc, chapters, TOC_UPPER, 5, NULL);
  toc += "  </BODY>\n";
  toc += kFrameEnd;
  return saveBeside("toc.html", toc);
}
