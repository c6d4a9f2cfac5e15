// Commands carried out by other modules.
#include "commands.h"

#include <string.h>

#include "deformer.h"
#include "moddoc.h"
#include "morphtool.h"
#include "toolbox.h"
#include "toolid.h"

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

// Commands that leave every mesh as it is (menu openings, help, saving and
// exporting, windows that only read).
static const int leavesMeshes[] = {
    CMD_fileMenuOpen, CMD_editMenuOpen, CMD_effectsMenuOpen, CMD_objectsMenuOpen, CMD_materialsMenuOpen,
    CMD_fileSave, CMD_fileSaveAs, CMD_fileSaveIncr, CMD_exportScene3ds, CMD_exportSceneX, CMD_exportObject3do,
    CMD_exportObjectText, CMD_exportSceneDxf, CMD_exportSceneObj, CMD_redoButton, CMD_calculator,
    CMD_physicalProperties, CMD_raytraceWindow, CMD_renderPovCommand, CMD_renderRibCommand,
    CMD_statisticsCommand, CMD_configDialog, CMD_helpIndex, CMD_tipOfTheDay, CMD_about,
};
// The deformers' openers, which replace an open deformer themselves.
static const int opensDeformer[] = {
    CMD_deformBlend, CMD_deformTwist, CMD_deformStretch, CMD_deformShear, CMD_deformTube, CMD_deformFree,
};

template <size_t N> static int listed(const int (&cmds)[N], int cmd)
{
  for (int k : cmds)
    if (k == cmd)
      return 1;
  return 0;
}

int appCommandRun(int cmd, graphObjDef *w)
{
  if (cmd < 0 || cmd >= CMD_COUNT)
    return 1;
  modDocChanged(&modDoc);
  // Any other command may change or free the meshes an open deformer binds
  // into: the deformer is cancelled first.  The command then finds the
  // selection empty, as it was inside the deformer (whose selection is its
  // lattice's or its curve's), rather than the objects the cancel selects.
  if (deformerOpen() && !listed(leavesMeshes, cmd) && !listed(opensDeformer, cmd)) {
    deformerGiveUp();
    selectionClear(&modDoc);
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
  }
  // Every redraw of the morph mode puts the morph object's vertices back at
  // their rest positions: a command that may change meshes (Decimation's new
  // mesh, Vertex to Grid's moves) ends the mode first, as its Ok does.
  if (morphEditing() && !listed(leavesMeshes, cmd))
    morphEndForCommand();
  if (commands[cmd])
    return commands[cmd](w);
  return cmd == CMD_fileQuit ? 0 : 1;
}

const char *appCommandName(int cmd) { return cmd >= 0 && cmd < CMD_COUNT ? commandNames[cmd] : NULL; }

void appCommandsReset() { memset(commands, 0, sizeof commands); }
