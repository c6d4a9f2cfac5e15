// The wiring of the view and object editing library: editToolsInstall fills
// every slot the library owns, once, from the program's composition root
// (appStart).
//
// The slots: the views' tool handlers by tool id (viewSetToolHandler), the
// measure tool, the overlays and the scene's toolDragEnded hook (the
// cancel of a drag the change notice ends).  The object tools, plane selection, mirror
// and duplication register their handlers and overlays here as they are
// built; editInstall adds the modes' toolbox tables (tbxtable.h) and
// parameter panels (panelkit.h), whose commands and fields the element
// tools call directly.
#pragma once

// The library's one install: editToolsInstall, then every toolbox table and
// panel of the view, object, plane, mirror, vertex, face, edge, polygon on
// face and morph modes.
void editInstall();
// The tools' handlers, overlays and the views' hooks into this library
// alone (tests of the tools without the toolboxes).
void editToolsInstall();
