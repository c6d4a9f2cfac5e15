// The developer commands of the Help menu that write the HTML user
// documentation from the running program: every menu with the label, rc key
// and help text of its items, and every toolbox set with pictures of its
// buttons (JPEG copies of the icons and of the main window's pixels), their
// tips, rc keys, shortcut letters and help texts.  Help texts come from
// "help.rc" in the installation's rc folder, merged into the rc table under
// the names "<rc key>Help" (and "<rc key>Tip").
//
// Both commands drive the toolbox column through every editing mode to
// photograph it, so they change the scene (a cube, a face split, a 3D curve,
// a blob, a bone pose and a texture projector) and end with tool id 560.
// Every step is a plain call into the editing mode that owns it.
#pragma once

#include <stdio.h>

#include <string>

#include "graphobj.h"

// The fixed pages of the manual before the menu pages, in order: hand-written
// pages expected in the helps folder and the toolbox pages.
#define HELP_FIXED_PAGES 53
extern const char *const helpFixedPages[HELP_FIXED_PAGES];
// Name of the HTMLDOC book file written into the helps folder.
#define HELP_BOOK_FILE "userManula.book"

// Help > "Generate Help Files": without an installation folder nothing.
// Merges <dir>/rc/help.rc into the rc table, makes <dir>/helps the current
// folder and writes there one page per toolbox set ("<name>.html" with its
// "<name>NN.jpg" pictures), one page per menu ("<rc key>.html"), "toc.html"
// over every page in the book's order (links aimed at the frame "docFrame")
// and the book file.  Every file is written beside its old copy and renamed
// over it, so a failed write keeps the old one.  1.
int writeHelpFiles(graphObjDef *w);
// Help > "Generate All Documentation ...": merges help.rc (the
// installation's, else "help.rc" in the current folder), asks for an HTML
// file, keeps it up to and including its first line holding
// "<START_GENERATED_DOC>" (any case; the whole file when there is none) and
// writes the toolbox sections and the menus after it, then the frameset
// pages beside it.  The chosen file's folder becomes the current folder (the
// pictures go there).  A file that cannot be read gives the warning "Unable
// to open the file"; a failed write keeps the old file.  1.
int writeDocumentation(graphObjDef *w);

// The item list of one menu ("<UL>" ... "</UL>", submenus nested).  Items
// whose key is MENU_NOT_IN_HELP are left out with their submenu; a script
// item (menuItemScript) is written with its script's help text, every other
// key is read as an rc key.
void writeMenuItemsHtml(FILE *f, int count, const menuItemDef *items);
// Walks every toolbox set (adding the objects it needs first) and writes its
// section: docFile NULL and append 0 gives one page per set in the current
// folder; append 1 adds the sections to the end of docFile.  The pictures go
// to the current folder.  1 when every file was written.
int writeToolboxPages(const char *docFile, int append);
// The section of the toolbox set on screen: as the page "<name>.html" (append
// 0) or at the end of docFile (append 1).  0 when the file was written, EOF
// when it could not be (like closing a file).
int writeToolboxPage(const char *docFile, int append, const char *name);

// The part of a documentation file that the generated material follows: the
// text up to and including its first line holding "<START_GENERATED_DOC>"
// (any case), then one "\n" (a marker line without line break gets its own
// first); the whole text when no line holds the marker.
std::string documentationHead(const std::string &text);

// Installs both commands in the command table.
void helpGenCommandsInstall();
