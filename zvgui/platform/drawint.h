// Shared by the drawing files (draw.cpp, image.cpp).
#pragma once

#include <stdint.h>

#include "wingraph.h"

// The current window and its clip when there is anything to draw into; NULL
// when there is no window or the clip is empty.
windowDef *drawTarget(winRectDef *clip);

// setColor's mapping: the cube colour of index & 0xFF, white for 216..255.
uint32_t drawIndexColor(int index);
