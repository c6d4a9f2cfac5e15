// The toolboxes of the 2D shape and 3D curve modes (the 2D curve toolbox,
// the short and the full 2D point toolbox, the 3D curve toolbox).  The
// commands are the shape library's (shapemode.h).
#pragma once

// Called by shapesInstall: hands the four tables over with their
// built-in icons, then the rc overrides, in the order 18, 10, 14, 14.
void initCurveToolboxes();
