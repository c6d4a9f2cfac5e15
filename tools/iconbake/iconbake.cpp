// The icon baker: draws every picture of the installation from its vector
// description (modeler/edit/iconart.cpp) and writes it as a TGA file into a
// folder (data/rc/icons).  The output is the same byte for byte on every run.
//
//   iconbake data/rc/icons
#include <stdio.h>

#include <string>

#include "iconart.h"
#include "imgfile.h"
#include "raster.h"
#include "zvmem.h"

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: iconbake FOLDER\n");
    return 2;
  }
  memInit();
  int failed = 0;
  for (int i = 0; i < iconArtCount(); i++) {
    const iconArtDef *art = iconArtAt(i);
    const char *why = "out of memory";
    rasterDef *r = iconArtDraw(art, &why);
    std::string path = std::string(argv[1]) + "/" + art->file;
    if (!r) {
      fprintf(stderr, "iconbake: %s: %s\n", art->file, why);
      failed = 1;
    } else if (!tgaWrite(r, path.c_str())) {
      fprintf(stderr, "iconbake: cannot write %s\n", path.c_str());
      failed = 1;
    }
    rasterFree(r);
  }
  return failed;
}
