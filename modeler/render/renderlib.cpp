// The rendering library's hooks and install function.
#include "renderlib.h"

#include "exportwin.h"
#include "mateditor.h"
#include "palwin.h"
#include "rtrace.h"
#include "rtwin.h"
#include "texgen.h"
#include "texpack.h"
#include "txtproj.h"

renderCmdHooksDef renderCmdHooks;

void renderInstall()
{
  renderCmdHooks.raytraceParamsDialog = raytraceParamsDialog;
  renderCmdHooks.raytraceProgressOpen = raytraceProgressOpen;
  renderCmdHooks.raytraceRender = raytraceRender;
  renderCmdHooks.raytraceProgressClose = raytraceProgressClose;
  renderCmdHooks.raytraceProgressPixel = raytraceProgress;
  renderCmdHooks.rasterWindow = rasterWindow;
  txtProjInstall();
  texGenInstall();
  paletteWindowsInstall();
}

void renderReset()
{
  raytraceWindowsReset();
  exportWindowsReset();
  materialEditorReset();
  txtProjReset();
  texturePackReset();
  texGenReset();
  paletteWindowsReset();
}
