// The shape library's one install function and its teardown, called by the
// program's composition root (appStart, appShutdown).
#pragma once

// Fills every slot the library owns: the views' handlers and overlays of the
// 2D shape, 3D curve, blob, patch, building plan and deformer tools
// (shapeToolsInstall, curve3dToolsInstall, blobToolsInstall); the toolbox
// tables of those modes (curvetbx.h, blobtbx.h, patchtbx.h, deformtbx.h);
// their parameter panels with the panels' fillers and frees (shapepnl.h,
// blobpnl.h, deformpnl.h).
void shapesInstall();

// At exit: lets go of what the library keeps while the program runs (the
// TrueType window's last font, the patches of an open patch mode).
void shapesShutdown();
