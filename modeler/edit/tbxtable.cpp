// The toolbox tables of the editing modes and the pending tool.
#include "tbxtable.h"

#include <stdio.h>
#include <string.h>

#include "iconart.h"
#include "moddoc.h"
#include "rcentry.h"
#include "toolid.h"

struct toolboxTableDef {
  toolboxEntryDef *entries;
  int count;
};
static toolboxTableDef tables[TBX_COUNT];

void toolboxSetTable(int table, toolboxEntryDef *entries, int count)
{
  if (table < 0 || table >= TBX_COUNT)
    return;
  tables[table].entries = entries;
  tables[table].count = entries && count > 0 ? count : 0;
}

const toolboxEntryDef *toolboxTableOf(int table, int *count)
{
  int ok = table >= 0 && table < TBX_COUNT;
  if (count)
    *count = ok ? tables[table].count : 0;
  return ok ? tables[table].entries : NULL;
}

int loadToolboxOverrides(int count, toolboxEntryDef *table)
{
  for (int i = 0; table && i < count; i++) {
    toolboxEntryDef *e = &table[i];
    if (!e->rcKey)
      continue;
    char name[128], transp[128];
    snprintf(name, sizeof name, "%sBmp", e->rcKey);
    snprintf(transp, sizeof transp, "%sBmpTransp", e->rcKey);
    rasterDef *icon = rcIcon(name, transp);
    if (icon)
      e->icon = icon;
    const char *tip = rcTipOf(e->rcKey);
    if (tip)
      e->tip = tip;
  }
  return count;
}

int toolboxHandOver(int table, toolboxEntryDef *entries, const char *const *icons, int count)
{
  for (int i = 0; i < count; i++)
    entries[i].icon = icons[i] ? iconArtBuiltin(icons[i]) : NULL;
  toolboxSetTable(table, entries, count);
  return loadToolboxOverrides(count, entries);
}

void toolboxTablesReload()
{
  for (toolboxTableDef &t : tables)
    loadToolboxOverrides(t.count, t.entries);
}

void toolboxTablesReset() { memset(tables, 0, sizeof tables); }

int switchToolWithCancel(int toolId, int (*cancel)())
{
  if (toolId == modDoc.toolId) {
    // Work begun again under the current tool once its earlier work was
    // ended (by a script, a command) is pending again: whatever ends pending
    // work, such as the removal of an object its records point into, ends it.
    if (!modDoc.pendingTool) {
      modDoc.pendingTool = 1;
      modDoc.pendingToolId = toolId;
      modDoc.pendingCancel = cancel;
    }
    return toolId;
  }
  int result = 1;
  if (modDoc.pendingTool && modDoc.pendingCancel)
    result = modDoc.pendingCancel();
  modDoc.pendingTool = 1;
  modDoc.pendingToolId = toolId;
  modDoc.pendingCancel = cancel;
  return result;
}

void commitPendingTool()
{
  if (!modDoc.pendingTool || modDoc.toolId == modDoc.pendingToolId)
    return;
  int (*cancel)() = modDoc.pendingCancel;
  modDoc.pendingTool = 0;
  modDoc.pendingToolId = TOOL_OBJ_SELECT;
  modDoc.pendingCancel = NULL;
  if (cancel)
    cancel();
}
