// The file selector: the system's own modal file browser.  It lists the
// folders and files of a folder of its own, walks folders by selecting an
// entry twice, narrows the file list by a wildcard filter and returns the
// chosen file's full path.  Its folder starts as the process's current
// folder and is where the user ended at the next opening; the process's
// current folder never moves, so files the program writes by relative name
// stay where it puts them.
//
// Folders come first as "." and "..", then the names, then "/" (the root);
// files are sorted without regard to case.  A second click on a file (or
// Enter on a selected one) chooses it; "Ok" takes the typed or picked name,
// "Cancel" none.  One dialog serves both entries and is not entered again
// while it is open.
#pragma once

struct rasterDef;

// Draws a preview of the file at path ("" for no file) into the 100 x 100
// preview raster; 1 when it drew something.
typedef int (*filePreviewFn)(const char *fileName, rasterDef *preview);

// Opens the selector on its folder with filter as the filter field's first
// text (NULL: empty).  saveFlag 0 titles it "Load...", any other value
// "Save...".  Returns the selector's folder, '/' and the file name
// (a name typed as an absolute path is returned as it stands), of any
// length, in a buffer of this entry that the next call overwrites; or an
// empty string (never NULL) when the user cancelled or left the name empty,
// or when the selector is already open.  The file need not exist.
char *fileSelectDialog(const char *filter, int saveFlag);
// The same with a preview box beside the fields: preview (may be NULL) is
// called with the name the user selects and the box's raster.
char *imageFileSelectDialog(const char *filter, int saveFlag, filePreviewFn preview);

// The preview of image files: the image at path (NULL: none) scaled to fit
// the preview keeping its proportions (small images grow), centred on
// 0xCCCCCC; 1.  A file that cannot be loaded gives a black preview and 0;
// a NULL preview, 0.
int imagePreview(const char *path, rasterDef *preview);

// The filter rule, with both texts folded to lower case (ASCII A-Z): "*"
// matches every name; "*text*" names containing text; "*text" names ending
// in it; "text*" names beginning with it; any other filter (the empty one
// too) must equal the name's extension from its last '.' ("" when it has
// none).  NULL counts as "".
int fileFilterMatch(const char *filter, const char *name);

// Tests: frees what a failed test left, the result buffers too, and forgets
// the dialog and its folder (the next opening starts at the current one).
void fileSelectDialogReset();
