// The rendering library's install function.
#include "renderlib.h"

#include "exportwin.h"
#include "mateditor.h"
#include "palwin.h"
#include "rtwin.h"
#include "texgen.h"
#include "texpack.h"
#include "txtproj.h"

// These three modules are reset in renderReset too, together with four more that have no install
// call here.
void renderInstall()
{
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
