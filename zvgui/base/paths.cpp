// Path and file helpers.
//
// The path functions that return text keep it in a buffer of their own: each
// result is built in a fresh block, then replaces the function's previous one,
// so a result of any length fits and an argument may be the function's own
// previous result.  The blocks are untracked (they live for the whole run).
#include "paths.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zvmem.h"

namespace {

int isSep(char c) { return c == '/' || c == '\\'; }

// The separator a path already uses ('/' when it has none), so results keep the
// style of what they were made from.
char sepOf(const char *a, const char *b = NULL)
{
  for (const char *s : {a, b})
    for (; s && *s; s++)
      if (isSep(*s))
        return *s;
  return '/';
}

// A growing text: the block is sysAlloc'd and handed over by resultKeep.
struct textDef {
  char *p;
  size_t len, cap;
};

void textAdd(textDef *t, const char *s, size_t n)
{
  if (t->len + n + 1 > t->cap) {
    size_t cap = t->cap ? t->cap : 64;
    while (cap < t->len + n + 1)
      cap *= 2;
    t->p = (char *)sysRealloc(t->p, (int64_t)cap);
    t->cap = cap;
  }
  memcpy(t->p + t->len, s, n);
  t->len += n;
  t->p[t->len] = 0;
}

void textAddStr(textDef *t, const char *s) { textAdd(t, s, strlen(s)); }

// One static result per function.
struct resultDef {
  char *p;
};
resultDef extResult, dirResult, relResult, absResult, rebaseResult;

const char *resultKeep(resultDef *r, textDef *t)
{
  if (!t->p)
    textAdd(t, "", 0);
  sysFree(r->p);
  r->p = t->p;
  return r->p;
}

const char *resultSet(resultDef *r, const char *s, size_t n)
{
  textDef t = {NULL, 0, 0};
  textAdd(&t, s, n);
  return resultKeep(r, &t);
}

// Position of the last separator at a position above 0, or -1.
long lastSep(const char *path)
{
  long at = -1;
  // An empty path has no position 1 to look at.
  for (long i = 1; path[0] && path[i]; i++)
    if (isSep(path[i]))
      at = i;
  return at;
}

// Components of a path: the text between separators.  A path that begins with a
// separator gets an empty first component for its root; empty components
// elsewhere (doubled or trailing separators) are dropped.
struct compDef {
  const char *s;
  size_t n;
};

std::vector<compDef> splitPath(const char *path)
{
  std::vector<compDef> out;
  const char *s = path;
  if (isSep(*s))
    out.push_back({s, 0});
  while (*s) {
    while (isSep(*s))
      s++;
    const char *e = s;
    while (*e && !isSep(*e))
      e++;
    if (e > s)
      out.push_back({s, (size_t)(e - s)});
    s = e;
  }
  return out;
}

int compEqual(const compDef &a, const compDef &b) { return a.n == b.n && memcmp(a.s, b.s, a.n) == 0; }

int isDrive(const char *s) { return isalpha((unsigned char)s[0]) && s[1] == ':'; }

}  // namespace

// ---- Paths ------------------------------------------------------------------

char *fileExtension(char *path)
{
  if (!path)
    return NULL;
  char *dot = strrchr(path, '.');
  return dot ? dot : path + strlen(path);
}

const char *fileExtensionOf(const char *path) { return fileExtension((char *)path); }

char *fileNameNoExt(const char *path)
{
  if (!path)
    return NULL;
  return (char *)resultSet(&extResult, path, (size_t)(fileExtensionOf(path) - path));
}

const char *fileBaseName(const char *path)
{
  if (!path)
    return NULL;
  long at = lastSep(path);
  return at > 0 ? path + at + 1 : path;
}

const char *fileDirectory(const char *path)
{
  if (!path)
    return NULL;
  long at = lastSep(path);
  return resultSet(&dirResult, path, at > 0 ? (size_t)at + 1 : 0);
}

const char *pathRelative(const char *base, const char *path, int maxUp)
{
  if (!path || !base)
    return path;
  std::vector<compDef> b = splitPath(base), p = splitPath(path);
  // Shared leading components; path keeps at least its last one (the name).
  size_t k = 0;
  while (k < b.size() && k + 1 < p.size() && compEqual(b[k], p[k]))
    k++;
  size_t ups = b.size() - k;
  if (k == 0 || ups > (size_t)(maxUp < 0 ? 0 : maxUp))
    return path;
  char up[4] = {'.', '.', sepOf(path, base), 0};
  textDef t = {NULL, 0, 0};
  for (size_t i = 0; i < ups; i++)
    textAddStr(&t, up);
  textAddStr(&t, p[k].s);
  return resultKeep(&relResult, &t);
}

const char *pathAbsolute(const char *base, const char *rel)
{
  if (!base || !rel || isSep(rel[0]) || isDrive(rel))
    return rel;
  char sep = sepOf(base, rel);
  // The base without trailing separators; a lone root separator stays.
  size_t n = strlen(base);
  while (n > 1 && isSep(base[n - 1]))
    n--;
  // Each leading ".." takes the last folder off the base, never its root or
  // drive; "." adds nothing.
  for (;;) {
    if (rel[0] == '.' && isSep(rel[1])) {
      rel += 2;
    } else if (rel[0] == '.' && rel[1] == '.' && (isSep(rel[2]) || !rel[2])) {
      long cut = -1;
      for (size_t i = 0; i < n; i++)
        if (isSep(base[i]))
          cut = (long)i;
      if (cut > 0 && !(cut == 2 && isDrive(base)))
        n = (size_t)cut;  // "/a/b" -> "/a", "C:\a\b" -> "C:\a"
      else if (cut >= 0)
        n = (size_t)cut + 1;  // down to the root: "/" or "C:\"
      else if (!isDrive(base))
        n = 0;  // a relative one-folder base is used up
      rel += rel[2] ? 3 : 2;
    } else {
      break;
    }
    while (isSep(*rel))
      rel++;
  }
  textDef t = {NULL, 0, 0};
  textAdd(&t, base, n);
  if (n > 0 && !isSep(base[n - 1]) && *rel)
    textAdd(&t, &sep, 1);
  textAddStr(&t, rel);
  return resultKeep(&absResult, &t);
}

const char *pathRebase(const char *oldBase, const char *newBase, const char *path, int maxUp)
{
  if (!path)
    return NULL;
  const char *r = pathRelative(newBase, pathAbsolute(oldBase, path), maxUp);
  // A copy of its own, so a later pathAbsolute or pathRelative call keeps it.
  return r ? resultSet(&rebaseResult, r, strlen(r)) : NULL;
}

void pathsReset()
{
  for (resultDef *r : {&extResult, &dirResult, &relResult, &absResult, &rebaseResult}) {
    sysFree(r->p);
    r->p = NULL;
  }
}

// ---- Files and folders ------------------------------------------------------

long fileSize(FILE *f)
{
  if (!f)
    return -1;
  long pos = ftell(f);
  if (pos < 0 || fseek(f, 0, SEEK_END) != 0)
    return -1;
  long size = ftell(f);
  fseek(f, pos, SEEK_SET);
  return size;
}

char *fileReadLine(char *buf, int max, FILE *f)
{
  if (!buf || !f || max < 1) {
    if (buf && max >= 0)
      buf[0] = 0;
    return NULL;
  }
  int n = 0;
  while (n < max) {
    int c = getc(f);
    if (c == EOF) {
      buf[n] = 0;
      return n ? buf : NULL;
    }
    if (c == '\r') {
      int next = getc(f);
      if (next != '\n' && next != EOF)
        ungetc(next, f);
      break;
    }
    if (c == 0)
      continue;
    buf[n++] = (char)c;
    if (c == '\n')
      break;
  }
  buf[n] = 0;
  return buf;
}

char *getCurrentDir()
{
  // getcwd with a NULL buffer sizes the result itself: no length limit.
  char *cwd = getcwd(NULL, 0);
  if (!cwd)
    return NULL;
  char *out = memStrdup(cwd);
  free(cwd);
  return out;
}

int setCurrentDir(const char *path) { return path && chdir(path) == 0 ? 0 : -1; }

namespace {

// One group of names as the caller receives it: a text block holding the
// names one after another and a NULL-terminated array pointing into it.
char **namesToArray(const std::vector<std::string> &names)
{
  size_t total = 0;
  for (const std::string &s : names)
    total += s.size() + 1;
  char **arr = (char **)memCalloc((int64_t)names.size() + 1, sizeof(char *));
  char *text = total ? (char *)memAlloc((int64_t)total) : NULL;
  if (!arr || (total && !text)) {
    if (arr)
      memFree(arr);
    if (text)
      memFree(text);
    return NULL;
  }
  char *at = text;
  for (size_t i = 0; i < names.size(); i++) {
    memcpy(at, names[i].c_str(), names[i].size() + 1);
    arr[i] = at;
    at += names[i].size() + 1;
  }
  return arr;
}

int isFolder(const char *dir, const struct dirent *e)
{
  if (e->d_type == DT_DIR)
    return 1;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
    return 0;
  // Links to folders are folders to the user; stat follows them.
  std::string full = std::string(dir) + "/" + e->d_name;
  struct stat st;
  return stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

char *folderEnter(const char *folder, const char *entry)
{
  if (!folder || !entry)
    return NULL;
  std::string path = entry[0] == '/' ? std::string(entry) : std::string(folder) + "/" + entry;
  char *real = realpath(path.c_str(), NULL);
  if (!real)
    return NULL;
  struct stat st;
  char *out = stat(real, &st) == 0 && S_ISDIR(st.st_mode) && access(real, X_OK) == 0 ? memStrdup(real) : NULL;
  free(real);
  return out;
}

void listDirectory(char ***dirs, char ***files) { listDirectoryIn(".", dirs, files); }

void listDirectoryIn(const char *folder, char ***dirs, char ***files)
{
  std::vector<std::string> folders, plain;
  folder = folder && folder[0] ? folder : ".";
  DIR *d = opendir(folder);
  int dot = 0, dotdot = 0;
  while (d) {
    struct dirent *e = readdir(d);
    if (!e)
      break;
    if (isFolder(folder, e)) {
      dot |= strcmp(e->d_name, ".") == 0;
      dotdot |= strcmp(e->d_name, "..") == 0;
      folders.push_back(e->d_name);
    } else {
      plain.push_back(e->d_name);
    }
  }
  if (d)
    closedir(d);
  // The selector always offers the folder itself and its parent, and "/" in
  // place of the drive roots of a system with drive letters.
  if (!dotdot)
    folders.insert(folders.begin(), "..");
  if (!dot)
    folders.insert(folders.begin(), ".");
  folders.push_back("/");
  char **dl = namesToArray(folders), **fl = namesToArray(plain);
  if (dirs)
    *dirs = dl;
  else if (dl) {
    memFree(dl[0]);
    memFree(dl);
  }
  if (files)
    *files = fl;
  else if (fl) {
    if (fl[0])
      memFree(fl[0]);
    memFree(fl);
  }
}

namespace {

// The entry of folder dir whose name equals name ignoring case; "" when none.
std::string findNoCase(const std::string &dir, const std::string &name)
{
  DIR *d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d)
    return std::string();
  std::string found;
  while (struct dirent *e = readdir(d))
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      // Several names differing only in case: the smallest, so the choice
      // does not depend on the folder's listing order.
      if (found.empty() || strcmp(e->d_name, found.c_str()) < 0)
        found = e->d_name;
    }
  closedir(d);
  return found;
}

}  // namespace

FILE *fileOpen(const char *path, const char *mode)
{
  if (!path || !mode)
    return NULL;
  std::string p(path);
  for (char &c : p)
    if (c == '\\')
      c = '/';
  FILE *f = fopen(p.c_str(), mode);
  if (f || mode[0] != 'r')
    return f;
  int err = errno;
  // Rebuild the path one component at a time, taking each as it is when it
  // exists and otherwise the entry that matches it ignoring case.
  std::string built = p[0] == '/' ? "/" : "";
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/')
      i++;
    size_t e = p.find('/', i);
    if (e == std::string::npos)
      e = p.size();
    if (e == i)
      break;
    std::string name = p.substr(i, e - i);
    std::string candidate = built + name;
    struct stat st;
    if (name != "." && name != ".." && lstat(candidate.c_str(), &st) != 0) {
      std::string match = findNoCase(built, name);
      if (match.empty()) {
        errno = err;
        return NULL;
      }
      candidate = built + match;
    }
    built = candidate;
    if (e < p.size())
      built += "/";
    i = e;
  }
  f = fopen(built.c_str(), mode);
  if (!f)
    errno = err;
  return f;
}

FILE *fileCreateBeside(const char *target, char **tmp)
{
  *tmp = NULL;
  if (!target || !*target)
    return NULL;
  std::string t(target);
  for (char &c : t)
    if (c == '\\')
      c = '/';
  struct stat st;
  int existed = stat(t.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode))
    return NULL;  // a folder or a device is not replaced by a file
  size_t slash = t.rfind('/');
  std::string name = slash == std::string::npos ? t : t.substr(slash + 1);
  std::string dir = slash == std::string::npos ? "" : t.substr(0, slash + 1);
  // Hidden, so a folder listing taken meanwhile does not show it.
  std::string pattern = dir + "." + name + ".XXXXXX";
  char *path = memStrdup(pattern.c_str());
  if (!path)
    return NULL;
  int fd = mkstemp(path);
  if (fd < 0) {
    memFree(path);
    return NULL;
  }
  mode_t mode;
  if (existed) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  FILE *f = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : NULL;
  if (!f) {
    close(fd);
    unlink(path);
    memFree(path);
    return NULL;
  }
  *tmp = path;
  return f;
}

int fileReplaceWith(FILE *f, const char *tmp, const char *target, int ok, int sync)
{
  if (fflush(f) != 0 || ferror(f))
    ok = 0;
  if (ok && sync && fsync(fileno(f)) != 0 && errno != EINVAL && errno != EROFS)
    ok = 0;
  if (fclose(f) != 0)
    ok = 0;
  if (ok && rename(tmp, target) != 0)
    ok = 0;
  if (!ok)
    unlink(tmp);
  return ok;
}
