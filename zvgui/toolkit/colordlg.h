// The colour selection dialog "Select a Color": a swatch of the 216 cube
// colours to click or drag over, red, green and blue sliders, the three
// numbers to type, and a brightness slider that darkens or lightens the
// colour last picked; a square shows the current colour.
#pragma once

#include <stdint.h>

// Opens the dialog on rgb (0x00RRGGBB) and waits.  Returns the colour
// chosen after "Ok"; rgb after "Cancel", after a close by the window's close
// box, or without showing anything when the dialog is already open.
int colorDialog(int rgb);

// The brightness slider's rule: the picked colour darkened (a target below
// the mean of its channels, hue kept) or lightened towards white to the
// target level 0..255.
uint32_t colorBrightness(uint32_t picked, int target);

// Tests: frees what a failed test left and forgets it.
void colorDialogReset();
