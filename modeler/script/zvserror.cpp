// Compiler message list.
#include "zvserror.h"

#include <stdio.h>

#include "list.h"
#include "zvmem.h"

namespace {

listDef *messages = NULL;
int kept = 0;           // messages kept, the cap line not counted
int droppedError = 0;   // an error fell past the cap
// Points into messages, so it must be cleared or replaced whenever its entry is freed.
scriptErrorDef *capLine = NULL;

scriptErrorDef *entryNew(int isError, int line, const char *head, const char *message)
{
  char buf[512];
  // Text beyond 511 characters, prefix included, is cut off.
  snprintf(buf, sizeof buf, "%s(%d) : %s", head, line, message ? message : "");
  scriptErrorDef *e = (scriptErrorDef *)memAlloc(sizeof(scriptErrorDef));
  if (!e)
    return NULL;
  e->isError = isError;
  e->line = line;
  e->text = memStrdup(buf);
  return e;
}

void entryFree(void *item)
{
  scriptErrorDef *e = (scriptErrorDef *)item;
  memFree(e->text);
  memFree(e);
}

// Past the cap: the first dropped message adds the closing line at its line;
// a dropped error turns that line into an error.
void dropped(int isError, int line)
{
  // Recorded before any allocation, so the compile still fails if the closing line cannot be made.
  if (isError)
    droppedError = 1;
  if (capLine && (capLine->isError || !isError))
    return;
  if (capLine) {
    listRemove(&messages, capLine);
    line = capLine->line;
    entryFree(capLine);
  }
  capLine = entryNew(isError, line, isError ? "Error" : "Warning", "too many messages");
  if (capLine)
    listAdd(&messages, capLine);
}

void add(int isError, const char *message, int line)
{
  if (kept >= COMPILE_MESSAGE_CAP) {
    dropped(isError, line);
    return;
  }
  scriptErrorDef *e = entryNew(isError, line, isError ? "Error" : "Warning", message);
  if (!e)
    return;
  listAdd(&messages, e);
  // The closing line is not counted here, so the list can hold COMPILE_MESSAGE_CAP + 1 entries.
  kept++;
}

}  // namespace

void compileErrorAdd(const char *message, int line) { add(1, message, line); }

void compileWarningAdd(const char *message, int line) { add(0, message, line); }

int compileErrorCount() { return listCount(messages); }

const char *compileErrorText(int i)
{
  if (i < 0)
    return NULL;
  scriptErrorDef *e = (scriptErrorDef *)listNth(&messages, i);
  return e ? e->text : NULL;
}

int compileHasErrors()
{
  if (droppedError)
    return 1;
  for (listDef *l = messages; l; l = l->next)
    if (((scriptErrorDef *)l->item)->isError)
      return 1;
  return 0;
}

void compileErrorsClear()
{
  listFreeWith(&messages, entryFree);
  kept = 0;
  droppedError = 0;
  capLine = NULL;
}

listDef *compileErrorsTake()
{
  listDef *out = NULL;
  // Adding at the front while walking from the newest reverses the order. The texts are copied
  // because the clear below frees the originals.
  for (listDef *l = messages; l; l = l->next)
    listAdd(&out, memStrdup(((scriptErrorDef *)l->item)->text, "zvserror", __LINE__), "zvserror", __LINE__);
  compileErrorsClear();
  return out;
}
