// Clipboard, registry, message box, cursors and sound (see services.h).
#include "services.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ascii.h"
#include "backend.h"
#include "paths.h"
#include "wingraph.h"
#include "zvmem.h"

// ---- clipboard ----

// Clipboard text beyond this many bytes is cut, so the sizes below stay far
// from overflow whatever the caller hands over.
static const int64_t clipboardMax = 16 << 20;

// Each LF goes out as CR LF, so "a\nb" with length 3 reaches the backend as the 4 bytes "a\r\nb".
// A NULL text, a length of 0 or less, or no running backend leaves the clipboard as it was.
void putClipboardText(const char *text, int length)
{
  const backendDef *b = backendCurrent();
  if (!b || !text || length <= 0)
    return;
  int64_t n = length < clipboardMax ? length : clipboardMax;
  // length is only an upper bound: a 0 byte before it ends the text, and text needs no terminator
  // because the search stops after n bytes.
  const char *end = (const char *)memchr(text, 0, (size_t)n);
  if (end)
    n = end - text;
  std::string out;
  out.reserve((size_t)n + 16);
  for (int64_t i = 0; i < n; i++) {
    if (text[i] == '\n')
      out.push_back('\r');
    out.push_back(text[i]);
  }
  // At worst every byte is an LF, which turns 16 MiB into 32 MiB, still well inside the int the
  // backend takes.
  b->setClipboardText(out.c_str(), (int)out.size());
}

// The reverse of putClipboardText, except that lone CRs are dropped as well. The result is a new
// memAlloc block owned by the caller; NULL means no backend, no text or no memory.
char *getClipboardText()
{
  const backendDef *b = backendCurrent();
  if (!b)
    return NULL;
  char *raw = b->getClipboardText();
  if (!raw)
    return NULL;
  // Counting the CRs first gives the exact size: "a\r\nb" has length 4 with one CR, so 4 bytes
  // hold three characters and the terminator.
  size_t len = strlen(raw), crs = 0;
  for (size_t i = 0; i < len; i++)
    crs += raw[i] == '\r';
  char *out = (char *)memAlloc((int64_t)(len - crs + 1));
  if (out) {
    char *o = out;
    for (size_t i = 0; i < len; i++)
      if (raw[i] != '\r')
        *o++ = raw[i];
    *o = 0;
  }
  // The backend's copy is released here even when the allocation above failed.
  memFree(raw);
  return out;
}

// ---- registry ----

static std::string registrySystemFile, registryExePath;

// Lines longer than this are no registry entries: they are skipped whole.
static const size_t registryLineMax = 64 * 1024;
// A file larger than this is not rewritten.
static const long registryFileMax = 4 << 20;

// readRegistry and writeRegistry both build the section name here, so a value that was written is
// found again under the same product.
static std::string keyPath(const char *product) { return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\") + product; }

// Folds a character for comparison only: a slash equals a backslash and case is ignored. Text
// written to the file keeps its spelling.
static int keyChar(unsigned char c) { return c == '/' ? '\\' : asciiLower(c); }

static int sameKey(const std::string &a, const std::string &b)
{
  if (a.size() != b.size())
    return 0;
  for (size_t i = 0; i < a.size(); i++)
    if (keyChar((unsigned char)a[i]) != keyChar((unsigned char)b[i]))
      return 0;
  return 1;
}

// Works on the half-open range from..to. A CR is removed only at the end, which lets files with CR
// LF line ends parse; an all-blank range gives an empty string.
static std::string trimmed(const std::string &s, size_t from, size_t to)
{
  while (from < to && (s[from] == ' ' || s[from] == '\t'))
    from++;
  while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r'))
    to--;
  return s.substr(from, to - from);
}

// One line of the file, without its LF (a CR before it is trimmed where it
// matters).  0 at the end of the file.  *overlong is set for a line longer
// than registryLineMax, whose text is then dropped.
static int readLine(FILE *f, std::string *line, int *overlong)
{
  line->clear();
  *overlong = 0;
  char chunk[4096];
  int any = 0;
  // A line longer than the chunk arrives in pieces. The loop goes on to the LF even after the text
  // has been dropped, so the next call starts on a fresh line and not in the middle of the long
  // one.
  while (fgets(chunk, sizeof chunk, f)) {
    any = 1;
    size_t n = strlen(chunk);
    int ended = n > 0 && chunk[n - 1] == '\n';
    if (ended)
      n--;
    if (!*overlong) {
      if (line->size() + n > registryLineMax) {
        *overlong = 1;
        line->clear();
      } else {
        line->append(chunk, n);
      }
    }
    if (ended)
      break;
  }
  // A blank line and a last line without an LF both count as read; 0 comes back only when nothing
  // was left.
  return any;
}

// The kinds of line of the file.
enum { LINE_OTHER, LINE_SECTION, LINE_VALUE };

// *name is set for sections and values, *value only for values, and LINE_OTHER leaves both
// untouched, so callers must look at the kind first. The first '=' splits: "dir = /opt/a=b" gives
// "dir" and "/opt/a=b".
static int parseLine(const std::string &line, int overlong, std::string *name, std::string *value)
{
  if (overlong)
    return LINE_OTHER;
  std::string t = trimmed(line, 0, line.size());
  if (t.empty() || t[0] == ';' || t[0] == '#')
    return LINE_OTHER;
  if (t[0] == '[') {
    // A lone "[" fails this test too, so the text has at least two characters when the brackets
    // are cut off.
    if (t.back() != ']')
      return LINE_OTHER;
    *name = trimmed(t, 1, t.size() - 1);
    return LINE_SECTION;
  }
  size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0)
    return LINE_OTHER;
  *name = trimmed(t, 0, eq);
  *value = trimmed(t, eq + 1, t.size());
  return LINE_VALUE;
}

// 1 with *value set when the file's section holds the value.
static int registryLookup(const std::string &path, const std::string &section, const char *valueName,
                          std::string *value)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return 0;
  std::string line, name, v;
  int overlong, inSection = 0, found = 0;
  while (!found && readLine(f, &line, &overlong)) {
    switch (parseLine(line, overlong, &name, &v)) {
    case LINE_SECTION:
      // Every header decides anew, so a section that appears twice is searched both times, and
      // values before the first header belong to no section. The first match wins.
      inSection = sameKey(name, section);
      break;
    case LINE_VALUE:
      if (inSection && sameKey(name, valueName)) {
        *value = v;
        found = 1;
      }
      break;
    default:
      break;
    }
  }
  fclose(f);
  return found;
}

static int isAbsoluteSet(const char *s) { return s && s[0] == '/'; }

// The files asked, in order.
static std::vector<std::string> registryFiles()
{
  std::vector<std::string> files;
  const char *zv = getenv("ZV_REGISTRY");
  // ZV_REGISTRY replaces the whole list: neither the user's files nor the system file is asked
  // then.
  if (zv && *zv) {
    files.push_back(zv);
    return files;
  }
  const char *xdg = getenv("XDG_CONFIG_HOME");
  const char *home = getenv("HOME");
  if (isAbsoluteSet(xdg))
    files.push_back(std::string(xdg) + "/zevora/registry.ini");
  if (home && *home) {
    std::string f = std::string(home) + "/.config/zevora/registry.ini";
    // With XDG_CONFIG_HOME set to $HOME/.config both paths are the same file, which is listed
    // once.
    if (files.empty() || files[0] != f)
      files.push_back(f);
  }
  // The system file comes last, so a user's value hides the system's.
  files.push_back(registrySystemFile.empty() ? "/etc/zevora/registry.ini" : registrySystemFile);
  return files;
}

// The file writeRegistry writes; empty when there is none.
static std::string registryUserFile()
{
  // The order of these tests must match registryFiles: the file written is then the first one
  // read, and no other file can hide a new value.
  const char *zv = getenv("ZV_REGISTRY");
  if (zv && *zv)
    return zv;
  const char *xdg = getenv("XDG_CONFIG_HOME");
  if (isAbsoluteSet(xdg))
    return std::string(xdg) + "/zevora/registry.ini";
  const char *home = getenv("HOME");
  if (home && *home)
    return std::string(home) + "/.config/zevora/registry.ini";
  return std::string();
}

static int isFile(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The parent of the executable's folder when it holds rc/modeler.rc.
static int installFromExecutable(std::string *dir)
{
  std::string exe = registryExePath;
  if (exe.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is refused.
    if (n <= 0 || n >= (ssize_t)sizeof buf)
      return 0;
    exe.assign(buf, (size_t)n);
  }
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos)
    return 0;
  std::string bin = exe.substr(0, slash);
  slash = bin.rfind('/');
  if (slash == std::string::npos)
    return 0;
  // "/opt/zv/bin/modeler" gives bin "/opt/zv/bin" and parent "/opt/zv"; "/bin/modeler" gives the
  // parent "/", which must not get a second slash below.
  std::string parent = slash == 0 ? std::string("/") : bin.substr(0, slash);
  if (!isFile(parent + (parent == "/" ? "" : "/") + "rc/modeler.rc"))
    return 0;
  *dir = parent;
  return 1;
}

// The result lives in one static buffer: the next successful call overwrites it, and the caller
// must not free it.
char *readRegistry(const char *product, const char *valueName)
{
  static char result[REGISTRY_VALUE_MAX];
  if (!product || !*product || !valueName || !*valueName)
    return NULL;
  std::string section = keyPath(product), value;
  int found = 0;
  // An entry with an empty value also counts as found and ends the search, so later files are not
  // asked.
  for (const std::string &file : registryFiles())
    if (registryLookup(file, section, valueName, &value)) {
      found = 1;
      break;
    }
  if (!found && strcmp(valueName, "dir") == 0)
    found = installFromExecutable(&value);
  // A value that does not fit the result cannot be read, as a registry
  // query into a short buffer fails.
  if (!found || value.size() >= sizeof result)
    return NULL;
  memcpy(result, value.c_str(), value.size() + 1);
  return result;
}

static int hasAny(const char *s, const char *chars) { return strpbrk(s, chars) != NULL; }

// mkdir -p of the folder that holds path.
static int makeFolders(const std::string &path)
{
  // Starting at 1 skips the root slash. For "/home/u/.config/x.ini" it makes "/home", "/home/u"
  // and "/home/u/.config"; the last component is the file and is not made. Folders that already
  // exist are the normal case.
  for (size_t i = 1; i < path.size(); i++) {
    if (path[i] != '/')
      continue;
    std::string dir = path.substr(0, i);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return 0;
  }
  return 1;
}

// Edits the whole file in memory and then replaces it through a second file, keeping unrelated
// lines, comments and their order.
int writeRegistry(const char *product, const char *valueName, const char *value)
{
  if (!product || !*product || !valueName || !*valueName || !value || !*value)
    return 0;
  // These characters would change how parseLine splits the file: a line break would start a new
  // line, a '=' in the name would move the split, and brackets would upset the section header.
  if (hasAny(product, "\r\n[]") || hasAny(valueName, "\r\n=[]") || hasAny(value, "\r\n")) {
    memLog("writeRegistry : name or value cannot be stored");
    return 0;
  }
  std::string path = registryUserFile();
  if (path.empty())
    return 0;
  std::string section = keyPath(product);
  std::vector<std::string> lines;
  FILE *f = fopen(path.c_str(), "rb");
  if (f) {
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    if (size < 0 || size > registryFileMax) {
      fclose(f);
      memLog("writeRegistry : registry file too large");
      return 0;
    }
    std::string text((size_t)size, 0);
    size_t got = fread(&text[0], 1, (size_t)size, f);
    fclose(f);
    text.resize(got);
    size_t at = 0;
    while (at < text.size()) {
      size_t nl = text.find('\n', at);
      if (nl == std::string::npos)
        nl = text.size();
      // A CR stays part of the line, so untouched lines of a CR LF file are written back with
      // their line ends unchanged.
      lines.push_back(text.substr(at, nl - at));
      at = nl + 1;
    }
  }
  // Replace the value in the first section of the key, or add it after the
  // section's last entry, or add the section at the end.
  std::string entry = std::string(valueName) + "=" + value;
  std::string name, v;
  int sectionAt = -1, lastEntry = -1, done = 0;
  for (size_t i = 0; i < lines.size() && !done; i++) {
    int kind = parseLine(lines[i], lines[i].size() > registryLineMax, &name, &v);
    if (kind == LINE_SECTION) {
      if (sectionAt >= 0)
        break;
      // lastEntry starts at the header, so a section without entries gets its first one directly
      // below it.
      if (sameKey(name, section))
        sectionAt = lastEntry = (int)i;
    } else if (sectionAt >= 0 && kind == LINE_VALUE) {
      // Only value lines move this mark. With the header at 3, values at 4 and 5 and a blank line
      // at 6, a new entry goes in at 6 and the blank line still closes the section.
      lastEntry = (int)i;
      if (sameKey(name, valueName)) {
        lines[i] = entry;
        done = 1;
      }
    }
  }
  if (!done && sectionAt >= 0) {
    lines.insert(lines.begin() + lastEntry + 1, entry);
  } else if (!done) {
    // A blank line separates the new section from what precedes it, unless the file is empty or
    // already ends in one.
    if (!lines.empty() && !trimmed(lines.back(), 0, lines.back().size()).empty())
      lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  if (!makeFolders(path))
    return 0;
  char *tmp = NULL;
  FILE *out = fileCreateBeside(path.c_str(), &tmp);
  if (!out)
    return 0;
  int ok = 1;
  for (const std::string &line : lines)
    if (fprintf(out, "%s\n", line.c_str()) < 0)
      ok = 0;
  // Called even after a failed write, with ok carrying the failure along. tmp belongs to this
  // function and is freed afterwards.
  ok = fileReplaceWith(out, tmp, path.c_str(), ok, 0);
  memFree(tmp);
  return ok;
}

// NULL or "" brings back the defaults: the system file under /etc and the path of the running
// program.
void registrySetTestPaths(const char *systemFile, const char *exePath)
{
  registrySystemFile = systemFile ? systemFile : "";
  registryExePath = exePath ? exePath : "";
}

// ---- message box ----

void warningBox(const char *msg)
{
  const backendDef *b = backendCurrent();
  if (b)
    b->messageBox(msg ? msg : "", NULL);
  else
    fprintf(stderr, "zvgui: %s\n", msg ? msg : "");
}

// ---- cursors ----

static int cursorSerial;

// White becomes AND 0 XOR 1, black AND 0 XOR 0, and any other colour AND 1 XOR 0, which is
// transparent. Only the top left 16 x 16 pixels are used.
cursorDef *cursorFromRaster(const rasterDef *raster)
{
  if (!raster)
    return NULL;
  cursorDef *c = (cursorDef *)memCalloc(1, sizeof(cursorDef));
  if (!c)
    return NULL;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      int inside = raster->pixels && x < raster->width && y < raster->height;
      // Pixels beyond a smaller raster get 1, which is neither black nor white, and so turn
      // transparent.
      uint32_t p = inside ? raster->pixels[(size_t)y * raster->width + x] : 1;
      int white = p == 0xFFFFFF, black = p == 0;
      // Rows take two bytes with the leftmost pixel in the top bit: x 10, y 3 is byte 7, bit 0x20.
      uint8_t bit = (uint8_t)(0x80 >> (x & 7));
      if (!white && !black)
        c->andMask[y * 2 + x / 8] |= bit;
      if (white)
        c->xorMask[y * 2 + x / 8] |= bit;
    }
  c->hotX = 7;
  c->hotY = 7;
  return c;
}

int setCursor(int hotX, int hotY, const uint8_t andMask[32], const uint8_t xorMask[32])
{
  const backendDef *b = backendCurrent();
  if (!b || !b->setCursor(hotX, hotY, andMask, xorMask))
    memLogf("### WIN GDI : %d -> Release Cursor failed, error=%d", cursorSerial, 0);
  return ++cursorSerial;
}

// ---- sound ----

struct soundBufferDef {
  // Borrowed from the sample given to soundSetBuffer, not copied, so the samples must outlive
  // their use here.
  const int16_t *samples;
  int count;
  int prepared;
};

static struct {
  int open;
  soundBufferDef buffers[SOUND_BUFFERS];
  int playing;
  void (*done)(void);
} snd = {0, {}, -1, NULL};

// A buffer finished (delivered by the event loop).
static void soundDone(int index)
{
  if (index >= 0 && index < SOUND_BUFFERS)
    snd.buffers[index].prepared = 0;
  // Cleared before the callback runs, so done may start the next buffer with soundPlay without its
  // index being wiped afterwards.
  snd.playing = -1;
  if (snd.done)
    snd.done();
}

int soundOpen()
{
  const backendDef *b = backendCurrent();
  // When the sound is already open the device is not opened again, but the hook is still
  // installed.
  if (b && (snd.open || b->audioOpen(SOUND_RATE))) {
    snd.open = 1;
    platformSetAudioDoneHook(soundDone);
    return 1;
  }
  if (b)
    b->messageBox("Failed to open device", "");
  return 0;
}

void soundClose()
{
  const backendDef *b = backendCurrent();
  if (b && snd.open)
    b->audioClose();
  snd.open = 0;
  snd.playing = -1;
  // Samples and counts stay, so the buffers can be played again after another soundOpen. The done
  // callback is not called from here.
  for (soundBufferDef &buf : snd.buffers)
    buf.prepared = 0;
}

int soundSetBuffer(const soundSampleDef *sample, int index)
{
  if (!sample || index < 0 || index >= SOUND_BUFFERS)
    return 0;
  soundBufferDef &buf = snd.buffers[index];
  buf.samples = sample->samples;
  // Missing samples or a count below 1 are stored as an empty buffer, so the count is never
  // negative.
  buf.count = sample->samples && sample->nbSamples > 0 ? sample->nbSamples : 0;
  buf.prepared = 0;
  return 1;
}

int soundPlay(int index, void (*done)(void))
{
  const backendDef *b = backendCurrent();
  if (index < 0 || index >= SOUND_BUFFERS)
    return 0;
  snd.done = done;
  snd.playing = index;
  if (!b || !snd.open)
    return 0;
  soundBufferDef &buf = snd.buffers[index];
  buf.prepared = 1;
  // On refusal the prepared mark is taken back, since the buffer was not queued.
  if (!b->audioQueue(index, buf.samples, buf.count)) {
    buf.prepared = 0;
    b->messageBox("Failed to play buffer", "");
    return 0;
  }
  return 1;
}

int soundPlaying() { return snd.playing; }

// Only forgets state and calls no backend: after it soundClose sees nothing open and skips
// audioClose, so an open device has to be closed first.
void servicesReset()
{
  snd.open = 0;
  snd.playing = -1;
  snd.done = NULL;
  memset(snd.buffers, 0, sizeof snd.buffers);
  cursorSerial = 0;
  registrySetTestPaths(NULL, NULL);
}
