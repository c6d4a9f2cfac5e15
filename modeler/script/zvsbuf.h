// The compile source: one process-wide growable text that holds every
// builtin declaration of a compile, each followed by a newline, then the
// script file's bytes.  The scanner reads it once from scanReadPos.
#pragma once

#include <stdio.h>

// Room for extra more bytes and a terminating NUL.  The capacity is a
// multiple of 1024; the block holds capacity + 1 bytes.
void sbufReserve(int extra);
// Appends text and a newline; the buffer stays NUL-terminated.
void sbufAppendLine(const char *text);
// Appends the whole contents of an open file (no newline is added).  0 when
// the file's size cannot be taken or it is too large for the buffer.
int sbufAppendFile(FILE *f);
// The buffer start (NULL while empty) and the number of source bytes.
char *sbufText();
int sbufLength();
// Newline characters among the first sbufLength() bytes, stopping at a NUL.
int sbufLineCount();
// Frees the block; the buffer is empty again.
void sbufFree();

// The scanner's read position inside the buffer; set by the compile driver
// to sbufText() once the script file is appended.
extern char *scanReadPos;
