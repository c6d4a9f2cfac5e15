// The shape library's installation.
#include "shapesinstall.h"

#include "blobpnl.h"
#include "blobtbx.h"
#include "blobtool.h"
#include "curve3dtool.h"
#include "curvetbx.h"
#include "deformpnl.h"
#include "deformtbx.h"
#include "patchmode.h"
#include "patchtbx.h"
#include "shapepnl.h"
#include "shapetool.h"
#include "ttfwin.h"

void shapesInstall()
{
  // The tools and overlays: 2D shapes with the deformers, patches and the
  // building plan; the 3D curve; blobs.
  shapeToolsInstall();
  blobToolsInstall();
  curve3dToolsInstall();
  // The modes' toolboxes and panels.
  initCurveToolboxes();
  shapePanelsInstall();
  initDeformerToolboxes();
  deformerPanelsInstall();
  initBlobToolbox();
  blobPanelsInstall();
  initPatchToolboxes();
}

void shapesShutdown()
{
  ttfTextWindowReset();
  // The patches the document holds while their mode is open.
  patchModeReplace(NULL);
}
