// Fuzz target for the XML/HTML reader: read, then copy, walk, write the tree
// and read the written document back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "xml.h"

static int countNode(xmlElementDef *, void *) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  xmlReset();
  FILE *f = tmpfile();
  if (!f)
    return 0;
  if (size)
    fwrite(data, 1, size, f);
  xmlElementDef *root = xmlRead(f);  // closes f
  if (!root)
    return 0;
  xmlElementDef *copy = xmlElementCopy(root, NULL, NULL);
  xmlWalk(copy, countNode, NULL);

  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (out) {
    xmlWrite(copy, "UTF-8", out);
    fclose(out);
    FILE *back = tmpfile();
    if (back) {
      fwrite(buf, 1, len, back);
      xmlElementFree(xmlRead(back));
    }
    free(buf);
  }
  xmlElementFree(copy);
  xmlElementFree(root);
  xmlReset();
  return 0;
}
