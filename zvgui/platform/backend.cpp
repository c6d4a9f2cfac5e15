// Backend selection.
#include "backend.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The SDL backend is compiled in only when its build defines ZV_HAVE_SDL.
#ifdef ZV_HAVE_SDL
extern const backendDef backendSdl;
#endif

static const backendDef *current;

const backendDef *backendCurrent() { return current; }

int backendUse(const backendDef *b)
{
  if (current)
    current->shutdown();
  current = NULL;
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
}

const backendDef *backendStart()
{
  const char *want = getenv("ZV_PLATFORM");
  if (want && strcmp(want, "headless") == 0) {
    backendUse(&backendHeadless);
    return current;
  }
  if (want && *want && strcmp(want, "sdl") != 0)
    fprintf(stderr, "zvgui: unknown ZV_PLATFORM \"%s\", trying sdl\n", want);
#ifdef ZV_HAVE_SDL
  if (backendUse(&backendSdl))
    return current;
  fprintf(stderr, "zvgui: cannot open a display, running headless\n");
#else
  fprintf(stderr, "zvgui: built without the sdl backend, running headless\n");
#endif
  backendUse(&backendHeadless);
  return current;
}
