/*
 * Forwards the rendering library's calls to function pointers held in one global record, and does
 * nothing or returns a fixed value where a slot is empty.
 */
#include "renderhooks.h"

#include <stddef.h>

renderHooksDef renderHooks;

void renderShowHelpPage(const char *page)
{
  if (renderHooks.showHelpPage)
    renderHooks.showHelpPage(page);
}

int renderStartRenderer(const char *format, const char *path, int showErrors)
{
  return renderHooks.renderCommandRun ? renderHooks.renderCommandRun(format, path, showErrors) : -1;
}

int renderReportScriptErrors()
{
  return renderHooks.reportScriptErrors ? renderHooks.reportScriptErrors() : 0;
}

void renderHooksReset()
{
  renderHooks = renderHooksDef();
}
