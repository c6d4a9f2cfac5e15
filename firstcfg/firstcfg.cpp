// The resource file initialiser.
#include "firstcfg.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "paths.h"
#include "resource.h"
#include "services.h"
#include "zvmem.h"

// Buckets of the table the file is loaded into, as modeler uses.
#define FIRSTCFG_RC_BUCKETS 512

// The settings rewritten: key, and the path below the installation folder
// (NULL: the fixed value).
struct firstcfgKeyDef {
  const char *key;
  const char *below;
  const char *value;
};

static const firstcfgKeyDef firstcfgKeys[] = {
  {"logFile", "log", NULL},
  {"lastLoadedFile1", "models/sword_2.3de", NULL},
  {"lastLoadedFile2", "models/hand.3de", NULL},
  {"lastLoadedFile3", "models/axe.3de", NULL},
  {"lastLoadedFile4", "models/helmet.3de", NULL},
  {"lastTipNum", NULL, "0"},
};

int firstcfgRewrite(const char *installDir)
{
  if (!installDir || !*installDir)
    return 0;
  // One separator between the folder and what follows, whether or not the
  // recorded folder ends in one (the root keeps its own).
  std::string dir = installDir;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
    dir.pop_back();
  std::string base = dir == "/" ? dir : dir + "/";
  std::string rcDir = base + "rc";

  char *oldCwd = getCurrentDir();
  // Image entries load relative to the resource file's folder.
  if (setCurrentDir(rcDir.c_str()) != 0) {
    memFree(oldCwd);
    return 0;
  }
  int result = 0;
  // The folder as the system names it now, so that a relative installation
  // folder still leads the save to the right file.
  char *here = getCurrentDir();
  FILE *f = here ? fopen("modeler.rc", "r") : NULL;
  if (f) {
    std::string path = std::string(here) + "/modeler.rc";
    rcDef *rc = rcLoad(f, FIRSTCFG_RC_BUCKETS);
    fclose(f);
    // A key the file lacks is not added.
    for (const firstcfgKeyDef &k : firstcfgKeys)
      rcReplaceString(rc, k.key, k.below ? (base + k.below).c_str() : k.value);
    result = rcSave(path.c_str(), rc);
    rcFree(rc);
  }
  memFree(here);
  if (oldCwd)
    setCurrentDir(oldCwd);
  memFree(oldCwd);
  return result;
}

int firstcfgMain(int, char **)
{
  const char *dir = readRegistry(FIRSTCFG_PRODUCT, "dir");
  if (!dir) {
    fprintf(stderr, "firstcfg: no installation folder is recorded (the value \"dir\" of %s)\n", FIRSTCFG_PRODUCT);
    return 0;
  }
  // readRegistry's buffer is overwritten by its next call.
  std::string installDir = dir;
  if (!firstcfgRewrite(installDir.c_str())) {
    fprintf(stderr, "firstcfg: cannot rewrite %s/rc/modeler.rc\n", installDir.c_str());
    return 0;
  }
  return 1;
}
