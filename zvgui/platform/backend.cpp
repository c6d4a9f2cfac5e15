// Backend selection.
#include "backend.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "router.h"

extern const backendDef backendSdl;

static const backendDef *current;

const backendDef *backendCurrent() { return current; }

int backendUse(const backendDef *b)
{
  if (current)
    current->shutdown();
  current = NULL;
  routerReset();
  if (!b || !b->init())
    return 0;
  current = b;
  return 1;
}

void backendStop()
{
  if (current)
    current->shutdown();
  current = NULL;
  routerReset();
}

const backendDef *backendStart()
{
  const char *want = getenv("ZV_PLATFORM");
  if (want && strcmp(want, "headless") == 0) {
    backendUse(&backendHeadless);
    return current;
  }
  if (want && *want && strcmp(want, "sdl") != 0)
    fprintf(stderr, "zvgui: unknown ZV_PLATFORM \"%s\", using sdl\n", want);
  // Never headless unless asked for: a program that cannot show its windows
  // must say so and stop, not run on unseen.
  if (backendUse(&backendSdl))
    return current;
  fprintf(stderr, "cannot open a display\n");
  return NULL;
}
