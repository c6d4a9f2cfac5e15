// The height-field editor "Height field Edit": a modal window in which the
// user composes a terrain from a stack of height fields (heightfield.h) with
// generators, arithmetic between the two top fields, filters and a brush,
// chooses a palette, a sea level and a sea colour, and looks at the result in
// a 300 x 300 colour preview or in the voxel view (voxel.h).  Objects >
// Height field calls it with no field, the Edit tool on a height-field object
// with that object's field; Ok gives a new coloured field from which the
// caller builds or rebuilds the object.
//
// Module state, one editor at a time: the stack (entry 0 is the top field;
// new fields are pushed at entry 0), the palette and the sea colour, set at
// each opening and released at closing; the brush profile, made with the
// curve edit window (curvewin.h), kept for the next opening of the run.  The
// widgets are built anew at each opening, so the sea level, disturbance and
// scale texts start at "0", "2" and "3".
#pragma once

#include "graphobj.h"

struct heightFieldDef;
struct paletteDef;
struct poly2dDef;
struct rasterDef;

enum {
  HF_EDIT_STACK = 16,      // fields the stack holds at most
  HF_EDIT_MAX_SIZE = 512,  // largest width and height "new" makes
  HF_EDIT_PREVIEW = 300,   // side of the preview in pixels
  HF_EDIT_MAX_FREQUENCY = 65536  // largest step "set" takes (a step past a side gives three knots)
};

// The operations of the button column, in order.  One whose heights would
// pass the float range ("Inc" 3e38 on heights past 0.4e38) is refused with
// a warning naming its typed value, or itself ("Add"), and changes nothing.
enum {
  HF_OP_NEW, HF_OP_SET, HF_OP_PTB, HF_OP_FLT, HF_OP_ERO, HF_OP_ADD, HF_OP_MUL, HF_OP_ADDI, HF_OP_INC, HF_OP_SCL,
  HF_OP_SWP, HF_OP_DEL, HF_OP_DUP, HF_OP_DRW, HF_OP_VIEW, HF_OP_COUNT
};

// Runs the editor on a copy of start (NULL: an empty stack).  Returns the top
// field after "Ok" (the caller's; coloured with the palette, the sea level
// and colour, the texture scale and disturbance; "Ok" on a top field of
// less than 2 x 2 cells, which makes no object, or with a scale whose
// colour raster passes what one request may make (reqlimit.h) or that
// heightFieldColorScaleFits refuses is answered with a warning and the
// window stays open), NULL after "Cancel", the close box, "Ok" on an empty
// stack, or while the editor is already open.
// start is only copied.
heightFieldDef *heightFieldEdit(heightFieldDef *start);

struct heightFieldEditStateDef {
  heightFieldDef *stack[HF_EDIT_STACK];  // owned; entry 0 the top field
  int count;
  paletteDef *palette;  // owned while the window is open
  int seaColor;         // 0x00RRGGBB
  poly2dDef *brush;     // the brush profile (x radius, y height), owned; or NULL
  int ok;               // 1 when "Ok" closed the window
  rasterDef *strip;     // 256 x 20, every row the palette's 256 colours; owned while open
};
extern heightFieldEditStateDef heightFieldEditState;

struct heightFieldEditWidgetsDef {
  graphObjDef preview;  // application widget: the colour preview and the brush
  graphObjDef sizeFrame, sizeLabel, sizeText, minLabel, minText, maxLabel, maxText;
  graphObjDef displayFrame, seaLabel, seaText, seaColorButton, paletteLabel, paletteStrip, paletteEditButton;
  graphObjDef textureFrame, disturbanceLabel, disturbanceText, scaleLabel, scaleText;
  graphObjDef operations;  // tool bar: the fifteen operations
  graphObjDef ok, cancel;
};
extern heightFieldEditWidgetsDef heightFieldEditWidgets;

// The preview's zoom for a field: the largest z with z w < 300 and z h < 300,
// at least 1.
int heightFieldEditZoom(int width, int height);

// Tests: frees what the editor holds (stack, palette, strip, brush) and
// forgets the window.
void heightFieldEditReset();
