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

rasterDef *renderBuiltinIcon(const char *file) { return renderHooks.builtinIcon ? renderHooks.builtinIcon(file) : NULL; }

void renderHooksReset()
{
  renderHooks = renderHooksDef();
}
