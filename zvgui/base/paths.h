// Path and file helpers.  Path parsers accept both '/' and '\\'; paths
// we build use '/'.  Functions that return a static buffer keep the result
// until their next call of the same function; the buffers grow as needed, so
// long paths are never truncated, and an argument may be the function's own
// previous result.
#pragma once

#include <stdio.h>

// The last "." of the whole path, or its terminating zero; NULL gives NULL.
char *fileExtension(char *path);
const char *fileExtensionOf(const char *path);
// path without the text from its last "." on (static buffer).
char *fileNameNoExt(const char *path);
// Just after the last separator at a position above 0; the whole path when none.
const char *fileBaseName(const char *path);
// Up to and including the last separator at a position above 0 (static
// buffer); "" when there is none.
const char *fileDirectory(const char *path);
// path relative to the folder base: the rest after base and a separator, or
// one "../" per level of base below their shared leading components (the root
// counts) when at most maxUp are needed; otherwise path itself.  The ".."
// entries use the separator path already uses.  Static buffer.
const char *pathRelative(const char *base, const char *path, int maxUp);
// rel when it is absolute (begins with '/', '\\' or a drive letter and ':') or
// either argument is NULL; otherwise base joined with rel, each leading ".."
// taking a folder off base (never its root) and "." adding nothing.  The
// separator added is the one base uses.  Static buffer.
const char *pathAbsolute(const char *base, const char *rel);
// pathRelative(newBase, pathAbsolute(oldBase, path), maxUp) in a buffer of its own.
const char *pathRebase(const char *oldBase, const char *newBase, const char *path, int maxUp);
// Tests: frees the static result buffers.
void pathsReset();

// Length by seeking to the end; the position is restored.  -1 on error.
long fileSize(FILE *f);
// One line of at most max characters into buf (max + 1 bytes): a line ended by
// LF keeps it, CR and CR LF end a line unstored, zero bytes are dropped.  NULL
// at the end of the file when nothing was read.
char *fileReadLine(char *buf, int max, FILE *f);
// The current folder, any length, in a memAlloc block the caller frees; NULL on failure.
char *getCurrentDir();
// 0 on success, -1 on failure.
int setCurrentDir(const char *path);
// The current folder's entries: folders ("." and ".." included, then "/" as
// the one root) and other files, each a NULL-terminated memAlloc array whose
// names share one memAlloc block.  The caller frees dirs[0] and dirs, and
// files[0] (when files is not empty) and files.  NULL when memory runs out.
void listDirectory(char ***dirs, char ***files);
// The same for folder (NULL or "": the current one).
void listDirectoryIn(const char *folder, char ***dirs, char ***files);
// The folder that entry (a name in folder, "..", or a path from the root)
// leads to, with no "." or ".." left and links followed, in a memAlloc
// block the caller frees; NULL when it is no folder that can be entered.
// The current folder does not move.
char *folderEnter(const char *folder, const char *entry);

// Opens a file; '\\' becomes '/', and when opening for reading fails each path
// component is retried case-insensitively (names written on Windows).
FILE *fileOpen(const char *path, const char *mode);

// Starts the replacement of target ('\\' read as '/'): a new file beside it
// made by mkstemp, with target's permission bits (for a new target, 0666
// less the umask), open for binary writing; its name goes to *tmp (memAlloc,
// the caller frees it after fileReplaceWith).  NULL, with *tmp NULL and
// nothing left behind, when target exists but is no regular file or the
// file cannot be made.  Writers never write the target itself.
FILE *fileCreateBeside(const char *target, char **tmp);

// Finishes a file written under the temporary name tmp: flushes and closes f
// (and syncs it to the disk first when sync is set; devices and file systems
// that cannot sync are let through), then renames tmp over target.  When ok is
// 0 on entry or any step fails, tmp is removed and target keeps its old
// contents.  1 when target now holds the new file.
int fileReplaceWith(FILE *f, const char *tmp, const char *target, int ok, int sync);

