// The resource file initialiser: points the settings of an installation's
// modeler.rc that hold absolute paths into that installation, and resets the
// tip of the day.  Run once after installing; modeler reads the file at its
// next start.
#pragma once

// Product name under which the installation records its folder ("dir").
#define FIRSTCFG_PRODUCT "Zevora"

// Rewrites <installDir>/rc/modeler.rc: "logFile" becomes the installation's
// log folder, "lastLoadedFile1" to "lastLoadedFile4" its four sample scenes,
// "lastTipNum" "0".  Only keys the file already holds change; every other
// line keeps its bytes.  The file is replaced through "tmp.rc" beside it, so
// a failed write leaves the old one.  The current folder is left as it was.
// 1 when the file was written; 0 when installDir is NULL or empty, the folder
// or the file cannot be opened (nothing is changed) or the save failed.
int firstcfgRewrite(const char *installDir);

// The program: reads the installation folder from the registry and rewrites
// its resource file.  The arguments are not used.  1 when the file was
// written, 0 otherwise (no folder recorded, no file, or a failed save), after
// a line on stderr that says which.  The program exits with 0 or 1 for them.
int firstcfgMain(int argc, char **argv);
