// The wiring of the view and object editing library: editToolsInstall fills
// every slot the library owns, once, from the program's composition root
// (appStart).
//
// The slots: the views' tool handlers by tool id (viewSetToolHandler), the
// measure tool, and the views' hooks that lead back into this library (the
// view-toolbox corner icon).  The object tools, plane selection, mirror and
// duplication register their handlers and overlays here as they are built;
// their toolbox tables and panels, which use the shell's kits, are handed
// over from the shell's mode initialisers (shellModesInit, startup.cpp).
#pragma once

void editToolsInstall();
