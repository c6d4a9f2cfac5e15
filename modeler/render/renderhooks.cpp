#include "renderhooks.h"

renderHooksDef renderHooks;

void renderHooksReset()
{
  renderHooks = renderHooksDef();
}
