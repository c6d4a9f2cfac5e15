// Commands an owner calls on a text editor widget (textedit.h) from its
// menus and keys: replacing the whole text, loading and saving text files,
// pattern search and replace, go to line and block indentation.
#pragma once

#include "strutil.h"  // wildcardResultDef, the match record
#include "textedit.h"

// Areas of a search or replace.
enum {
  TE_AREA_CARET = 1,      // from the caret to the end of the text
  TE_AREA_TEXT = 2,       // from the start of the text
  TE_AREA_SELECTION = 3,  // within the selection, from its start
  TE_AREA_SEL_CARET = 4   // within the selection, from the caret
};

// Replaces the text by a copy of text (NULL: empty): firstLine 0, no
// selection, caret (0, 0), not modified; redrawn.
void textEditSetText(textEditDef *ed, const char *text);

// Reads a text file: carriage returns and zero bytes dropped, each tab made
// 4 blanks; caret (0, 0), firstLine 0, no selection, not modified; redrawn.
// 1 when loaded; 0 when the file cannot be read (the editor is unchanged).
int textEditLoad(textEditDef *ed, const char *path);
// Writes the text with CR LF line ends to a temporary file beside path and,
// when that is complete, keeps the file that was there as its ".bak" (the
// base name's extension replaced) and renames the new file into place.
// modified is cleared.  false when the file could not be written: path and
// its backup are then as they were, and modified stays set.
bool textEditSave(textEditDef *ed, const char *path);

// Searches pattern ("?" any character, "c+" one or more c; case-sensitive)
// in the area, to the end of the text.  In areas 3 and 4 a match must end
// within the selection, and no selection means not found.  On a match the
// caret goes behind it, firstLine to the caret's line - 1, and in areas 1
// and 2 the match becomes the selection.  The pointers of the result point
// into the text and hold until its next change.  An empty pattern is never
// found.  The caller redraws.
wildcardResultDef textEditFind(textEditDef *ed, const char *pattern, int area);
// Replaces the matched characters by replacement (NULL: removes them);
// modified; outside areas 3 and 4 the replacement becomes the selection;
// the caret goes behind it.  A match that is not found, or whose pointers do
// not lie in the text, changes nothing.  The caller redraws.
void textEditReplace(textEditDef *ed, const wildcardResultDef *match, const char *replacement, int area);

// For 0 < line < nbLines: the caret to that display line (or to the number
// of line feeds when that is smaller), column col limited to its length;
// firstLine line - 1; redrawn; the after-key hook called.  Other lines are
// ignored.
void textEditGotoLine(textEditDef *ed, int col, int line);
// With a selection and n != 0: n > 0 inserts n blanks at the start of every
// line starting inside the selection (the first line too when the selection
// starts at its start); n < 0 removes up to -n leading blanks of the same
// lines.  The selection's end follows its character, the caret goes there;
// modified; redrawn.
void textEditIndent(textEditDef *ed, int n);
