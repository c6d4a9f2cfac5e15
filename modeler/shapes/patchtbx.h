// The toolboxes of the patch mode (TBX_PATCH, shown with tools 176 and 177
// under the "Edit patch toolbox" indicator) and of the building plan tool
// (TBX_DRAW_PLAN, shown with tool 128 under "Draw plan").  Their entries have
// no rc keys and no tips.  The patch commands are the shape library's
// (patchmode.h).
#pragma once

// Called by shapesInstall: hands both tables over with their
// built-in icons, then the rc overrides.
void initPatchToolboxes();
