// Debugger printer registry.
#include "dbgprint.h"

#include <string.h>

#include "list.h"
#include "zvmem.h"

namespace {

// Holds printer functions under their type names until dbgPrintersAttach copies them into the
// finished type records and empties the list.
listDef *printers = NULL;


void printerFree(void *item)
{
  dbgPrinterDef *p = (dbgPrinterDef *)item;
  memFree(p->typeName);
  memFree(p);
}

}  // namespace

void dbgPrinterAdd(const char *declText, scriptPrintFn printFn)
{
  if (!declText || !strstr(declText, "extern"))
    return;
  const char *p = strstr(declText, "typedef");
  if (!p)
    return;
  p += 7;
  while (*p == ' ' || *p == '\t')
    p++;
  // For "extern typedef image;" p stands at "image" and n becomes 5, leaving out the semicolon.
  size_t n = strcspn(p, " \t;");
  dbgPrinterDef *d = (dbgPrinterDef *)memCalloc(1, sizeof(dbgPrinterDef));
  if (!d)
    return;
  d->typeName = (char *)memAlloc((int64_t)n + 1);
  if (!d->typeName) {
    memFree(d);
    return;
  }
  memcpy(d->typeName, p, n);
  d->typeName[n] = 0;
  d->printFn = printFn;
  listAdd(&printers, d);
}

void dbgPrintersAttach(listDef *types)
{
  for (listDef *l = types; l; l = l->next) {
    scriptTypeDef *t = (scriptTypeDef *)l->item;
    for (listDef *p = printers; p; p = p->next) {
      dbgPrinterDef *d = (dbgPrinterDef *)p->item;
      if (strcmp(d->typeName, t->name) == 0) {
        t->printer = d->printFn;
        // The search stops at the first match in list order, which decides between several
        // registrations of one name.
        break;
      }
    }
  }
  dbgPrintersReset();
}

void dbgPrintersReset() { listFreeWith(&printers, printerFree); }
