// The progress window "Process Data": shows how far a long computation has
// got.  It is not modal: the computation keeps running and reports from time
// to time, and each report lets pending window events run once, so windows
// stay painted and clickable.
#pragma once

#include <stdint.h>

// Opens the window (when it is open already, only resets its numbers): total
// steps, 0 done, title as the centred label (only pointed to); the gauge
// draws the done part in doneColour and the rest in toDoColour (cube
// indices).  A reopened window keeps the gauge's last value until the next
// update.
void progressDialogOpen(int total, uint8_t doneColour, uint8_t toDoColour, const char *title);
// Sets the done count, redraws the gauge at 1000 - (total - done) x 1000 /
// total per mille (a partly done step rounds up; a total of 0 or less shows
// the work done) and dispatches pending events once.  Nothing when the
// window is not open.
void progressDialogUpdate(int done);
// Closes the window and frees the gauge; nothing when it is not open.
void progressDialogClose();

// The gauge's value in per mille; -1 when the window is not built (tests).
int progressDialogValue();
// Tests: frees what a failed test left and forgets it.
void progressDialogReset();
