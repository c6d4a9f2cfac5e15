// The toolboxes of plane selection (8 entries, shown with tools 74 and 75)
// and of the mirror (4 entries, tools 12 and 14); their callbacks are the
// editing library's (planesel.h, miror.h).
#pragma once

// Called by editInstall: hand the table over (TBX_PLANE_SEL,
// TBX_MIROR) with its built-in icons, then apply the rc overrides; return
// the entry count.
int initPlaneSelToolbox();
int initMirorToolbox();
