// XML and XHTML-style HTML reader and writer.
//
// Reading works on one prepared copy of the stream: tabs and line ends
// inside tags made blanks, runs of blanks and line ends outside tags reduced
// to their last character, a line end reading as a blank.  Content is parsed
// with an explicit stack of spans, one per open element, so neither long
// runs of siblings nor deep nesting use the C stack.  Each element finds its
// closing tag by counting same-named tags, which costs one pass over its
// span; with nesting bounded by XML_MAX_DEPTH a read costs at most that many
// passes over the text.
#include "xml.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ascii.h"
#include "zvmem.h"

namespace {

// Every record and string of the module is accounted to "xml".
void *xmlAlloc(int64_t size, int line = __builtin_LINE()) { return memAlloc(size, "xml", line); }

char *xmlStrndup(const char *s, size_t n, int line = __builtin_LINE())
{
  char *p = (char *)memAlloc((int64_t)n + 1, "xml", line);
  if (!p)
    return NULL;
  memcpy(p, s, n);
  p[n] = 0;
  return p;
}

char *xmlStrdup(const char *s, int line = __builtin_LINE()) { return s ? xmlStrndup(s, strlen(s), line) : NULL; }

/* ---------------------------------------------------------------- charset */

enum { CS_LATIN1, CS_LATIN2, CS_GREEK, CS_UTF8, CS_OTHER };

char charsetName[64] = "ISO-8859-1";

int charsetId(const char *name)
{
  static const char *const known[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-7", "UTF-8"};  // ORDER CS
  for (int i = 0; i < 4; i++)
    if (xmlNameCompare(name, known[i], 64) == 0)
      return i;
  return CS_OTHER;
}

int isAsciiAlnum(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }


// Lower case of a byte under the given character set; bytes 0xA0..0xFF
// follow the case pairs of the set's upper half and stay when they have none.
unsigned char lowerByte(unsigned char c, int cs)
{
  if (c < 0x80)
    return (unsigned char)asciiLower(c);
  if (c < 0xA0)
    return c;
  switch (cs) {
    case CS_LATIN1:
      return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    case CS_LATIN2:
      if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
      if (c == 0xA1 || c == 0xA3 || c == 0xA5 || c == 0xA6 || c == 0xA9 || c == 0xAA || c == 0xAB || c == 0xAC ||
          c == 0xAE || c == 0xAF)
        return c + 0x10;
      return c;
    case CS_GREEK:
      if ((c >= 0xC1 && c <= 0xD1) || (c >= 0xD3 && c <= 0xDB))
        return c + 0x20;
      switch (c) {
        case 0xB6: return 0xDC;
        case 0xB8: return 0xDD;
        case 0xB9: return 0xDE;
        case 0xBA: return 0xDF;
        case 0xBC: return 0xFC;
        case 0xBE: return 0xFD;
        case 0xBF: return 0xFE;
        default: return c;
      }
    default:
      return c;
  }
}

void lowerName(char *s)
{
  if (!s)
    return;
  int cs = charsetId(charsetName);
  for (; *s; s++)
    *s = (char)lowerByte((unsigned char)*s, cs);
}

/* ---------------------------------------------------------------- arrays */

// Makes room for one more entry.  Arrays double, so n additions cost O(n);
// a capacity below the count means a hand-built array of exactly that size.
template <class T>
int growSlots(T ***arr, int nb, int *cap)
{
  int have = *cap < nb ? nb : *cap;
  if (!*arr)
    have = 0;
  if (nb < have)
    return 1;
  if (have > (1 << 28))
    return 0;
  int want = have < 4 ? 4 : have * 2;
  T **fresh = (T **)xmlAlloc((int64_t)want * (int64_t)sizeof(T *));
  if (!fresh)
    return 0;
  if (nb > 0)
    memcpy(fresh, *arr, (size_t)nb * sizeof(T *));
  memFree(*arr);
  *arr = fresh;
  *cap = want;
  return 1;
}

// Appends item to an array of the record; 0 when memory runs out.
template <class T>
int appendSlot(T ***arr, int *nb, int *cap, T *item)
{
  if (!growSlots(arr, *nb, cap))
    return 0;
  (*arr)[(*nb)++] = item;
  return 1;
}

}  // namespace

/* ---------------------------------------------------------------- records */

const char *xmlGetCharset() { return charsetName; }

void xmlSetCharset(const char *charset)
{
  snprintf(charsetName, sizeof charsetName, "%s", charset ? charset : "ISO-8859-1");
}

int xmlCharsetKnown(const char *charset) { return charset && charsetId(charset) != CS_OTHER; }

void xmlReset() { xmlSetCharset(NULL); }

int xmlNameCompare(const char *a, const char *b, int n)
{
  if (!a || !b)
    return a ? 1 : (b ? -1 : 0);
  for (int i = 0; i < n; i++) {
    int ca = asciiLower((unsigned char)a[i]);
    int cb = asciiLower((unsigned char)b[i]);
    if (ca != cb)
      return ca - cb;
    if (!ca)
      return 0;
  }
  return 0;
}

xmlElementDef *xmlElementNew(const char *name)
{
  xmlElementDef *e = (xmlElementDef *)xmlAlloc(sizeof(xmlElementDef));
  if (!e)
    return NULL;
  memset(e, 0, sizeof *e);
  size_t n = name ? strlen(name) : 0;
  if (n > 0 && name[n - 1] == '/')
    n--;
  e->name = xmlStrndup(name ? name : "", n);
  if (!e->name) {
    memFree(e);
    return NULL;
  }
  lowerName(e->name);
  return e;
}

xmlAttrDef *xmlAttrNew(const char *name, const char *value)
{
  xmlAttrDef *a = (xmlAttrDef *)xmlAlloc(sizeof(xmlAttrDef));
  if (!a)
    return NULL;
  memset(a, 0, sizeof *a);
  a->name = xmlStrdup(name);
  a->value = xmlStrdup(value);
  if ((name && !a->name) || (value && !a->value)) {
    xmlAttrFree(a);
    return NULL;
  }
  lowerName(a->name);
  return a;
}

int xmlElementAddAttr(xmlElementDef *e, xmlAttrDef *a)
{
  return !e || !a || appendSlot(&e->attrs, &e->nbAttrs, &e->capAttrs, a);
}

int xmlElementAddChild(xmlElementDef *e, xmlElementDef *child)
{
  return !e || !child || appendSlot(&e->children, &e->nbChildren, &e->capChildren, child);
}

void xmlElementRemoveChild(xmlElementDef *e, xmlElementDef *child)
{
  if (!e || !child)
    return;
  for (int i = 0; i < e->nbChildren; i++)
    if (e->children[i] == child) {
      memmove(e->children + i, e->children + i + 1, (size_t)(e->nbChildren - i - 1) * sizeof(xmlElementDef *));
      e->nbChildren--;
      return;
    }
}

void xmlAttrFreeWith(xmlAttrDef *a, void (*freeUser)(void *))
{
  if (!a)
    return;
  if (freeUser && a->userData)
    freeUser(a->userData);
  memFree(a->name);
  memFree(a->value);
  memFree(a);
}

void xmlAttrFree(xmlAttrDef *a) { xmlAttrFreeWith(a, NULL); }

void xmlElementFreeWith(xmlElementDef *e, void (*freeUser)(void *), void (*freeAttrUser)(void *))
{
  std::vector<xmlElementDef *> todo;
  if (e)
    todo.push_back(e);
  while (!todo.empty()) {
    xmlElementDef *x = todo.back();
    todo.pop_back();
    for (int i = 0; i < x->nbChildren; i++)
      if (x->children[i])
        todo.push_back(x->children[i]);
    if (freeUser && x->userData)
      freeUser(x->userData);
    for (int i = 0; i < x->nbAttrs; i++)
      xmlAttrFreeWith(x->attrs[i], freeAttrUser);
    memFree(x->attrs);
    memFree(x->children);
    memFree(x->name);
    memFree(x->text);
    memFree(x);
  }
}

void xmlElementFree(xmlElementDef *e) { xmlElementFreeWith(e, NULL, NULL); }

xmlAttrDef *xmlAttrCopy(const xmlAttrDef *a, void *(*copyUser)(void *))
{
  if (!a)
    return NULL;
  xmlAttrDef *c = xmlAttrNew(a->name, a->value);
  if (c && copyUser && a->userData)
    c->userData = copyUser(a->userData);
  return c;
}

// Copies name, text, attributes and user data, not the children.
static xmlElementDef *copyShallow(const xmlElementDef *e, void *(*copyUser)(void *), void *(*copyAttrUser)(void *))
{
  xmlElementDef *c = (xmlElementDef *)xmlAlloc(sizeof(xmlElementDef));
  if (!c)
    return NULL;
  memset(c, 0, sizeof *c);
  c->name = xmlStrdup(e->name ? e->name : "");
  c->text = xmlStrdup(e->text);
  int ok = c->name && (!e->text || c->text);
  for (int i = 0; ok && i < e->nbAttrs; i++) {
    xmlAttrDef *a = xmlAttrCopy(e->attrs[i], copyAttrUser);
    ok = a && xmlElementAddAttr(c, a);
    if (!ok)
      xmlAttrFreeWith(a, NULL);
  }
  if (!ok) {
    xmlElementFree(c);
    return NULL;
  }
  if (copyUser && e->userData)
    c->userData = copyUser(e->userData);
  return c;
}

xmlElementDef *xmlElementCopy(const xmlElementDef *e, void *(*copyUser)(void *), void *(*copyAttrUser)(void *))
{
  if (!e)
    return NULL;
  xmlElementDef *top = copyShallow(e, copyUser, copyAttrUser);
  if (!top)
    return NULL;
  struct pairDef {
    const xmlElementDef *from;
    xmlElementDef *to;
  };
  std::vector<pairDef> todo{{e, top}};
  while (!todo.empty()) {
    pairDef p = todo.back();
    todo.pop_back();
    for (int i = 0; i < p.from->nbChildren; i++) {
      const xmlElementDef *src = p.from->children[i];
      if (!src)
        continue;
      xmlElementDef *c = copyShallow(src, copyUser, copyAttrUser);
      if (!c || !xmlElementAddChild(p.to, c)) {
        // User data already copied is the caller's to free through its own callbacks.
        xmlElementFree(c);
        xmlElementFree(top);
        return NULL;
      }
      todo.push_back({src, c});
    }
  }
  return top;
}

int xmlWalk(xmlElementDef *e, int (*fn)(xmlElementDef *, void *arg), void *arg)
{
  if (!e || !fn)
    return 0;
  int sum = 0;
  std::vector<xmlElementDef *> todo{e};
  while (!todo.empty()) {
    xmlElementDef *x = todo.back();
    todo.pop_back();
    sum += fn(x, arg);
    for (int i = x->nbChildren - 1; i >= 0; i--)
      if (x->children[i])
        todo.push_back(x->children[i]);
  }
  return sum;
}

/* ---------------------------------------------------------------- reader */

namespace {

// The prepared text of one document and the span stack over it.
struct readerDef {
  const char *buf;  // NUL-terminated, no line ends
  int size;
};

struct tokenDef {
  std::string text;  // quotes deleted, outer blanks trimmed
  int start;         // offset of its first raw character
  int isEq;          // the bare "=" token
};

// Tokens of the tag whose "<" is at lt, up to its ">" (outside quotes) or end.
void tagTokens(const readerDef *rd, int lt, int end, std::vector<tokenDef> *out)
{
  const char *b = rd->buf;
  int p = lt + 1;
  out->clear();
  for (;;) {
    while (p < end && b[p] == ' ')
      p++;
    if (p >= end || b[p] == '>')
      return;
    tokenDef t;
    t.start = p;
    t.isEq = b[p] == '=';
    if (t.isEq) {
      t.text = "=";
      p++;
      out->push_back(t);
      continue;
    }
    while (p < end && b[p] != ' ' && b[p] != '=' && b[p] != '>') {
      if (b[p] == '"') {
        const char *q = (const char *)memchr(b + p + 1, '"', (size_t)(end - p - 1));
        p = q ? (int)(q - b) + 1 : end;
        break;
      }
      p++;
    }
    for (int i = t.start; i < p; i++)
      if (b[i] != '"')
        t.text += b[i];
    size_t first = t.text.find_first_not_of(' ');
    size_t last = t.text.find_last_not_of(' ');
    t.text = first == std::string::npos ? std::string() : t.text.substr(first, last - first + 1);
    out->push_back(t);
  }
}

// Offset of the "<" of the tag closing an element named name whose content
// starts at from, or -1 when none comes before end.  Same-named opening tags
// ("<" + name + a character that is no letter or digit) nest.
int findClosingTag(const readerDef *rd, int from, int end, const char *name)
{
  const char *b = rd->buf;
  int nl = (int)strlen(name);
  int depth = 1;
  int p = from;
  while (p < end) {
    const char *lt = (const char *)memchr(b + p, '<', (size_t)(end - p));
    if (!lt)
      return -1;
    int i = (int)(lt - b);
    if (b[i + 1] == '/' && i + 2 + nl < end && xmlNameCompare(name, b + i + 2, nl) == 0 && b[i + 2 + nl] == '>') {
      if (--depth == 0)
        return i;
    } else if (i + 1 + nl <= end && xmlNameCompare(name, b + i + 1, nl) == 0) {
      int after = i + 1 + nl < end ? (unsigned char)b[i + 1 + nl] : 0;
      if (!isAsciiAlnum(after))
        depth++;
    }
    p = i + 1;
  }
  return -1;
}

// Length of the entity or character reference at s ("&...;") that an XML
// parser accepts, or 0; *code is the character it stands for.
int referenceLength(const char *s, long *code)
{
  static const struct {
    const char *name;
    char c;
  } predefined[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto &p : predefined)
    if (strncmp(s, p.name, strlen(p.name)) == 0) {
      *code = (unsigned char)p.c;
      return (int)strlen(p.name);
    }
  if (s[1] != '#')
    return 0;
  int hex = s[2] == 'x';
  int i = hex ? 3 : 2;
  long c = 0;
  int digits = 0;
  for (;; i++, digits++) {
    char ch = s[i];
    int d = hex ? asciiHexDigit(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
    if (d < 0 || c > 0x10FFFF)
      break;
    c = c * (hex ? 16 : 10) + d;
  }
  if (!digits || s[i] != ';')
    return 0;
  int ok = c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
  *code = c;
  return ok ? i + 1 : 0;
}

// Attribute values hold single-byte text: a reference to a character that
// fits in a byte is decoded, one to a wider character is kept as written
// (the writer passes it through unchanged).
int decodesInValue(long code) { return code >= 1 && code <= 255; }

// An attribute value with its references decoded; NULL when memory runs out.
char *decodeValue(const char *s)
{
  char *out = (char *)xmlAlloc((int64_t)strlen(s) + 1);
  if (!out)
    return NULL;
  int n = 0;
  while (*s) {
    long code = 0;
    int len = *s == '&' ? referenceLength(s, &code) : 0;
    if (len && decodesInValue(code)) {
      out[n++] = (char)code;
      s += len;
    } else {
      out[n++] = *s++;
    }
  }
  out[n] = 0;
  return out;
}

// Character data with the entities of the format decoded; NULL when memory
// runs out.  Codes that would give a NUL byte are left as written.
char *decodeEntities(const char *s, int len)
{
  static const struct {
    const char *name;
    char c;
  } named[] = {{"&nbsp;", ' '}, {"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
  char *out = (char *)xmlAlloc(len + 1);
  if (!out)
    return NULL;
  int n = 0;
  for (int i = 0; i < len;) {
    if (s[i] != '&') {
      out[n++] = s[i++];
      continue;
    }
    int done = 0;
    for (const auto &e : named) {
      int el = (int)strlen(e.name);
      if (len - i >= el && memcmp(s + i, e.name, (size_t)el) == 0) {
        out[n++] = e.c;
        i += el;
        done = 1;
        break;
      }
    }
    if (!done && len - i >= 5 && s[i + 1] == '#') {
      int digits = 0;
      while (digits < 3 && i + 2 + digits < len && s[i + 2 + digits] >= '0' && s[i + 2 + digits] <= '9')
        digits++;
      // Two digits, or three taken modulo 256.
      int width = digits >= 2 && i + 4 < len && s[i + 4] == ';' ? 2 : (digits == 3 && i + 5 < len && s[i + 5] == ';' ? 3 : 0);
      if (width) {
        int code = 0;
        for (int k = 0; k < width; k++)
          code = code * 10 + (s[i + 2 + k] - '0');
        code %= 256;
        if (code != 0) {
          out[n++] = (char)code;
          i += width + 3;
          done = 1;
        }
      }
    }
    if (!done)
      out[n++] = s[i++];
  }
  out[n] = 0;
  return out;
}

// Appends decoded character data: as the parent's own text when asked, else
// as a text node.  0 when memory runs out.
int addText(xmlElementDef *parent, const char *s, int len, int asOwnText)
{
  char *text = decodeEntities(s, len);
  if (!text)
    return 0;
  if (asOwnText) {
    memFree(parent->text);
    parent->text = text;
    return 1;
  }
  xmlElementDef *node = xmlElementNew("");
  if (!node || !xmlElementAddChild(parent, node)) {
    memFree(text);
    xmlElementFree(node);
    return 0;
  }
  node->text = text;
  return 1;
}

struct spanDef {
  xmlElementDef *parent;
  int pos, end;  // what remains of the parent's content
  int depth;     // nesting of parent's children (1 under the wrapper)
};

// Parses buf[from, end) as the content of the wrapper; 0 on any fault.
int parseContent(const readerDef *rd, xmlElementDef *wrapper, int from, int end)
{
  const char *b = rd->buf;
  std::vector<spanDef> stack{{wrapper, from, end, 1}};
  std::vector<tokenDef> toks;
  while (!stack.empty()) {
    spanDef &sp = stack.back();
    if (sp.pos >= sp.end) {
      stack.pop_back();
      continue;
    }
    int p = sp.pos;
    if (b[p] != '<') {
      const char *lt = (const char *)memchr(b + p, '<', (size_t)(sp.end - p));
      int stop = lt ? (int)(lt - b) : sp.end;
      if (!addText(sp.parent, b + p, stop - p, !lt && sp.parent->nbChildren == 0))
        return 0;
      sp.pos = stop;
      continue;
    }
    tagTokens(rd, p, sp.end, &toks);
    if (toks.empty())
      return 0;
    if (toks[0].text.compare(0, 3, "!--") == 0) {
      int from3 = toks[0].start;
      while (b[from3] != '!')
        from3++;
      from3 += 3;
      const char *close = (const char *)memmem(b + from3, (size_t)(sp.end - from3), "-->", 3);
      if (!close)
        return 0;
      sp.pos = (int)(close - b) + 3;
      continue;
    }
    if (sp.depth > XML_MAX_DEPTH)
      return 0;
    xmlElementDef *e = xmlElementNew(toks[0].text.c_str());
    if (!e || !xmlElementAddChild(sp.parent, e)) {
      xmlElementFree(e);
      return 0;
    }
    for (size_t i = 1; i < toks.size();) {
      xmlAttrDef *a = NULL;
      if (i + 2 < toks.size() && toks[i + 1].isEq) {
        char *value = decodeValue(toks[i + 2].text.c_str());
        a = value ? xmlAttrNew(toks[i].text.c_str(), value) : NULL;
        if (value)
          memFree(value);
        i += 3;
      } else if (toks[i].text != "/") {
        a = xmlAttrNew(toks[i].text.c_str(), "true");
        i++;
      } else {
        i++;
        continue;
      }
      if (!a || !xmlElementAddAttr(e, a)) {
        xmlAttrFree(a);
        return 0;
      }
    }
    const char *gt = (const char *)memchr(b + p, '>', (size_t)(sp.end - p));
    if (!gt)
      return 0;
    int tagEnd = (int)(gt - b) + 1;
    if (gt[-1] == '/') {
      sp.pos = tagEnd;
      continue;
    }
    int close = findClosingTag(rd, tagEnd, sp.end, e->name);
    if (close < 0)
      return 0;
    int closeEnd = close + 3 + (int)strlen(e->name);
    spanDef inner{e, tagEnd, close, sp.depth + 1};
    sp.pos = closeEnd;
    stack.push_back(inner);  // sp is not used past this point
  }
  return 1;
}

// Inside tags tabs and line ends become blanks.  Outside tags each run of
// blanks, tabs and line ends is reduced to its last character, a line end
// reading as a blank, so words on either side of a line break stay apart.
// Line ends that stand outside the document's content (before it, after it,
// after a "<?...?>" declaration) are deleted instead, so the document's
// shape does not depend on how its file ends.  Stops at a NUL byte.
std::string prepareText(const std::string &raw)
{
  size_t size = raw.find('\0');
  if (size == std::string::npos)
    size = raw.size();
  std::string out;
  out.reserve(size);
  int inTag = 0;
  for (size_t i = 0; i < size; i++) {
    char c = raw[i];
    int lineEnd = c == '\n' || c == '\r';
    if (inTag) {
      out += c == '\t' || lineEnd ? ' ' : c;
      if (c == '>')
        inTag = 0;
    } else if (c == ' ' || c == '\t' || lineEnd) {
      size_t j = i;
      char last = 0;      // the run's last character, a line end as a blank
      char lastKept = 0;  // its last blank or tab
      int broken = 0;     // a line end occurs in the run
      for (; j < size && (raw[j] == ' ' || raw[j] == '\t' || raw[j] == '\n' || raw[j] == '\r'); j++) {
        if (raw[j] == '\n' || raw[j] == '\r') {
          broken = 1;
          last = ' ';
        } else {
          last = lastKept = raw[j];
        }
      }
      size_t o = out.size();
      int outside = o == 0 || j == size || (o >= 2 && out[o - 2] == '?' && out[o - 1] == '>');
      char keep = broken && outside ? lastKept : last;
      if (keep)
        out += keep;
      i = j - 1;
    } else {
      out += c;
      if (c == '<')
        inTag = 1;
    }
  }
  return out;
}

// Handles "<?...>" at pos: an "<?xml" declaration's encoding becomes the
// current character set.  Returns the offset after its ">", or -1 when the
// declaration is malformed.
int readDeclaration(const std::string &text, int pos)
{
  size_t gt = text.find('>', (size_t)pos);
  if (gt == std::string::npos)
    return -1;
  if (text.compare((size_t)pos, 5, "<?xml") != 0)
    return (int)gt + 1;
  size_t enc = text.find("encoding", (size_t)pos);
  if (enc == std::string::npos || enc >= gt)
    return (int)gt + 1;
  size_t eq = text.find('=', enc + 8);
  if (eq == std::string::npos || eq >= gt)
    return -1;
  size_t q = eq + 1;
  while (q < gt && text[q] == ' ')
    q++;
  if (q >= gt || (text[q] != '"' && text[q] != '\''))
    return -1;
  size_t qe = text.find(text[q], q + 1);
  if (qe == std::string::npos || qe >= gt)
    return -1;
  std::string value = text.substr(q + 1, qe - q - 1);
  xmlSetCharset(value.c_str());
  printf("charset: %s\n", value.c_str());
  if (!xmlCharsetKnown(value.c_str()))
    printf("Unsupported charset: %s\n", value.c_str());
  return (int)gt + 1;
}

}  // namespace

xmlElementDef *xmlRead(FILE *f)
{
  if (!f)
    return NULL;
  std::string raw;
  int tooBig = 0;
  // From the start; a stream that cannot seek (a pipe) is read from where it stands.
  fseek(f, 0, SEEK_SET);
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (raw.size() + n > (size_t)XML_MAX_SIZE) {
      tooBig = 1;
      break;
    }
    raw.append(chunk, n);
  }
  fclose(f);
  if (tooBig)
    return NULL;

  std::string text = prepareText(raw);
  raw.clear();
  raw.shrink_to_fit();
  int pos = 0;
  while (text.compare((size_t)pos, 2, "<?") == 0) {
    pos = readDeclaration(text, pos);
    if (pos < 0)
      return NULL;
  }

  xmlElementDef *wrapper = xmlElementNew("");
  if (!wrapper)
    return NULL;
  readerDef rd{text.c_str(), (int)text.size()};
  if (!parseContent(&rd, wrapper, pos, rd.size)) {
    xmlElementFree(wrapper);
    return NULL;
  }
  if (wrapper->nbChildren == 1 && !wrapper->text) {
    xmlElementDef *only = wrapper->children[0];
    xmlElementRemoveChild(wrapper, only);
    xmlElementFree(wrapper);
    return only;
  }
  return wrapper;
}

/* ---------------------------------------------------------------- writer */

namespace {

void writeIndent(FILE *f, int n)
{
  static const char blanks[] = "                                                                ";
  const int chunk = (int)sizeof blanks - 1;
  for (; n > 0; n -= chunk)
    fwrite(blanks, 1, (size_t)(n < chunk ? n : chunk), f);
}

// Character data: the entities the reader decodes, and line ends (which the
// reader would read as blanks) as character references.
void writeText(FILE *f, const char *s)
{
  for (; *s; s++) {
    switch (*s) {
      case '&': fputs("&amp;", f); break;
      case '<': fputs("&lt;", f); break;
      case '>': fputs("&gt;", f); break;
      case '\n': fputs("&#10;", f); break;
      case '\r': fputs("&#13;", f); break;
      default: fputc(*s, f);
    }
  }
}

// Attribute values: everything the reader decodes is escaped, so a value
// reads back as it was; a reference the reader keeps goes out as it is.
void writeValue(FILE *f, const char *s)
{
  for (; s && *s; s++) {
    if (*s == '&') {
      long code = 0;
      int n = referenceLength(s, &code);
      if (n && !decodesInValue(code)) {
        fwrite(s, 1, (size_t)n, f);
        s += n - 1;
      } else {
        fputs("&amp;", f);
      }
      continue;
    }
    switch (*s) {
      case '"': fputs("&quot;", f); break;
      case '<': fputs("&lt;", f); break;
      case '\n': fputs("&#10;", f); break;
      case '\r': fputs("&#13;", f); break;
      default: fputc(*s, f);
    }
  }
}

// Text of 41 characters or more goes on its own line.
const size_t kInlineText = 41;

}  // namespace

int xmlWriteElement(xmlElementDef *e, int indent, FILE *f)
{
  if (!f)
    return 0;
  struct stepDef {
    xmlElementDef *e;
    int indent;
    int closing;  // 1: only the closing tag is left to write
  };
  std::vector<stepDef> todo;
  if (e)
    todo.push_back({e, indent < 0 ? 0 : indent, 0});
  while (!todo.empty()) {
    stepDef s = todo.back();
    todo.pop_back();
    const char *name = s.e->name ? s.e->name : "";
    if (s.closing) {
      writeIndent(f, s.indent);
      fprintf(f, "</%s>\n", name);
      continue;
    }
    int childIndent = s.indent;
    if (!*name) {
      if (s.e->text && *s.e->text) {
        writeIndent(f, s.indent);
        writeText(f, s.e->text);
        fputc('\n', f);
      }
    } else {
      writeIndent(f, s.indent);
      fprintf(f, "<%s", name);
      for (int i = 0; i < s.e->nbAttrs; i++) {
        xmlAttrDef *a = s.e->attrs[i];
        if (!a || !a->name)
          continue;
        fprintf(f, " %s=\"", a->name);
        writeValue(f, a->value);
        fputc('"', f);
      }
      const char *text = s.e->text && *s.e->text ? s.e->text : NULL;
      if (text && strlen(text) < kInlineText) {
        fputc('>', f);
        writeText(f, text);
        fprintf(f, "</%s>\n", name);
        continue;
      }
      if (text) {
        fputs(">\n", f);
        writeIndent(f, s.indent + 2);
        writeText(f, text);
        fputc('\n', f);
        writeIndent(f, s.indent);
        fprintf(f, "</%s>\n", name);
        continue;
      }
      if (s.e->nbChildren == 0) {
        fprintf(f, "></%s>\n", name);
        continue;
      }
      fputs(">\n", f);
      todo.push_back({s.e, s.indent, 1});
      childIndent = s.indent + 2;
    }
    for (int i = s.e->nbChildren - 1; i >= 0; i--)
      if (s.e->children[i])
        todo.push_back({s.e->children[i], childIndent, 0});
  }
  return !ferror(f);
}

int xmlWrite(xmlElementDef *root, const char *charset, FILE *f)
{
  if (!f)
    return 0;
  fprintf(f, "<?xml version='1.0' encoding='%s' ?>\n", charset ? charset : "ISO-8859-1");
  return xmlWriteElement(root, 0, f);
}
