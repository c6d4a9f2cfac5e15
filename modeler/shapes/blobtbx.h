// The blob mode's toolbox table (TBX_BLOB): the tool choices, the commands
// adding components, Edit, Delete, View mode, Import, Compute and Cancel.
#pragma once

// Hands the 18-entry table over with its built-in icons and rc overrides.
// Called by shapesInstall.
void initBlobToolbox();
