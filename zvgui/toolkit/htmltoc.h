// Tables of contents and framesets for HTML help pages.
//
// Text-level tools: they read pages as text, line by line or whole, without
// the XML reader, and write pages that the reader accepts (list items as
// self-closed "<LI/>").  Headings are "<Hn>" ... "</Hn>" in any case, n from
// 1 to 6 (1 to 7 when splitting).  Every file is written beside its final
// name and renamed over it only when all of it was written.
#pragma once

#include "list.h"

// First occurrence of pattern in text, ASCII letters compared without case;
// NULL when there is none, the pattern is empty or either is NULL.
char *htmlFindNoCase(const char *text, const char *pattern);

// A copy of text with every blank turned into "_", in a module buffer that
// the next call overwrites; NULL gives NULL.
char *anchorName(const char *text);

// Rewrites the page with a fresh contents list after its "<TABLE_OF_CONTENT>"
// line, replacing what stands before its "</TABLE_OF_CONTENT>" line: the
// headings after the start marker, linked to their "<A NAME" anchors.
// Running it again gives the same page.  The new page is written to
// "tmpt.html" in the page's folder and renamed over the page.  1 on success;
// 0 when the page cannot be read or the temporary file cannot be written or
// renamed, and then the page is untouched.
int htmlInsertToc(const char *path);

// Writes a contents page for the headings of the pages (a list whose items
// are path strings, in order; pages that cannot be opened are passed over),
// each entry linking to its page, in the frame target when target is not
// NULL.  1 on success; 0 when outPath or pages is NULL or outPath cannot be
// written.
int htmlWriteTocFile(const char *outPath, const char *target, listDef *pages);

// Splits the page into "index.html" (the frameset), "empty.html",
// one chapter file per heading (named by the heading counters: 1.html,
// 1_1.html, ...) and "toc.html", all in the current folder.  1 on success; 0
// when the page cannot be read or one of the three fixed files cannot be
// written (files already written stay).  A chapter file that cannot be
// written is skipped.
int htmlWriteFrameset(const char *path);

// Removes every tag ("<" through the next ">") in place; a "<" without a
// following ">" cuts the string there.  NULL accepted.
void htmlStripTags(char *s);

// The next "<H" (any case) followed by a digit from 1 to 7 and ">", or NULL.
char *htmlFindHeading(const char *text);

// Tests: frees the anchorName buffer.
void htmlTocReset();
