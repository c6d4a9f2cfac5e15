// Path, string and file helpers.  Path parsers accept both '/' and '\\'; paths
// we build use '/'.  Functions that return a static buffer keep the result
// until their next call; the buffers grow as needed, so long paths are never
// truncated.
#pragma once

#include <stdio.h>

char *fileExtension(char *path);
const char *fileExtensionOf(const char *path);
char *fileNameNoExt(const char *path);
const char *fileBaseName(const char *path);
const char *fileDirectory(const char *path);
const char *pathRelative(const char *base, const char *path, int maxUp);
const char *pathAbsolute(const char *base, const char *rel);
const char *pathRebase(const char *oldBase, const char *newBase, const char *path, int maxUp);

void strToLower(char *s);
void strToUpper(char *s);
void strTrim(char *s);
int clampInt(int v, int lo, int hi);
int binarySearchInt(int n, const int *sorted, int key);

struct wildcardResultDef {
  int found;
  const char *start;
  const char *end;
};
wildcardResultDef *wildcardMatch(wildcardResultDef *result, const char *text, const char *pattern);

long fileSize(FILE *f);
char *fileReadLine(char *buf, int max, FILE *f);
char *getCurrentDir();
int setCurrentDir(const char *path);
void listDirectory(char ***dirs, char ***files);

// Opens a file; '\\' becomes '/', and when opening for reading fails each path
// component is retried case-insensitively (names written on Windows).
FILE *fileOpen(const char *path, const char *mode);

int ignoreEvent(...);
int noAction(...);
