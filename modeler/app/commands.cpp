// Commands carried out by other modules.
#include "commands.h"

#include <string.h>

static graphObjCallbackFn commands[CMD_COUNT];

static const char *const commandNames[] = {
#define APP_CMD_NAME(name) #name,
    APP_COMMANDS(APP_CMD_NAME)
#undef APP_CMD_NAME
};
static_assert(sizeof commandNames / sizeof commandNames[0] == CMD_COUNT, "one name per command");

void appSetCommand(int cmd, graphObjCallbackFn fn)
{
  if (cmd >= 0 && cmd < CMD_COUNT)
    commands[cmd] = fn;
}

int appCommandRun(int cmd, graphObjDef *w)
{
  if (cmd < 0 || cmd >= CMD_COUNT)
    return 1;
  if (commands[cmd])
    return commands[cmd](w);
  return cmd == CMD_fileQuit ? 0 : 1;
}

const char *appCommandName(int cmd) { return cmd >= 0 && cmd < CMD_COUNT ? commandNames[cmd] : NULL; }

void appCommandsReset() { memset(commands, 0, sizeof commands); }
