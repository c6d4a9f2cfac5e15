// Whole-file loading for the scene's readers.
#include "scnbytes.h"

#include "paths.h"
#include "zvmem.h"

// Loads whole files into memory under a size limit, and saves through a temporary file beside the
// target. Loading by path opens the file and hands it to the stream loader. A save calls
// scnCreate, writes, then passes the same stream and temporary name to scnCommit.
int scnLoadStream(FILE *f, std::vector<uint8_t> *bytes, int64_t maxBytes)
{
  bytes->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the append, so bytes never holds more than maxBytes; exactly maxBytes still
    // passes.
    if ((int64_t)(bytes->size() + n) > maxBytes) {
      bytes->clear();
      return 0;
    }
    bytes->insert(bytes->end(), buf, buf + n);
  }
  return !ferror(f);
}

int scnLoadFile(const char *path, std::vector<uint8_t> *bytes, int64_t maxBytes)
{
  bytes->clear();
  if (!path)
    return 0;
  FILE *f = fileOpen(path, "rb");
  if (!f)
    return 0;
  int ok = scnLoadStream(f, bytes, maxBytes);
  fclose(f);
  return ok;
}

FILE *scnCreate(const char *path, std::string *tmp)
{
  if (!path || !*path)
    return NULL;
  std::string target(path);
  for (char &c : target)
    if (c == '\\')
      c = '/';
  char *name = NULL;
  FILE *f = fileCreateBeside(target.c_str(), &name);
  *tmp = name ? name : "";
  if (name)
    memFree(name);
  return f;
}

int scnCommit(FILE *f, const std::string &tmp, const char *path, int ok)
{
  std::string target(path);
  for (char &c : target)
    if (c == '\\')
      c = '/';
  ok = ok && !ferror(f);
  return fileReplaceWith(f, tmp.c_str(), target.c_str(), ok, 0);
}
