// Tip of the day: one tip with an optional icon in a modal dialog, "Next
// Tip" to page through the tips, and a check box that says whether tips are
// still wanted at start-up.
//
// The tips live in "tips.rc" in a folder of their own, in the resource
// file's format: string entries "tip1", "tip2", ... hold the texts, image
// entries "tip1Icn", ... the icons of single tips and "defaultIcn" the icon
// of the others; icon files are named relative to that folder.  A string
// entry named after an icon's key plus "Transp" ("defaultIcnTransp s=
// 0xFF00FF") gives the colour drawn as background.
#pragma once

// Shows tip tipNumber, or the next one that exists (up to 20 numbers on,
// then from tip 1), in a dialog titled title.  Returns the number of the tip
// shown last plus 1 while "Show tips at startup" stays ticked, -1 when the
// user cleared it; tipNumber unchanged, showing nothing, when folder's
// "tips.rc" cannot be read or the dialog is already open; 0 when the file
// holds no tip at all.  The current folder is the same again afterwards.
int tipDialog(const char *title, const char *folder, int tipNumber);

// Tests: frees what a failed test left and forgets it.
void tipDialogReset();
