// The duplicate modes of the object toolbox's duplicate command: the small
// "Duplicate Type" dialog that asks how the selected objects are copied,
// and the numeric "Duplicate Objects" window.
//
// The command acts on chooseDuplicateMode's code: 0 and 1 the circle and
// rectangle modes (a guide in the document's gizmo slot, tool 144 or 145),
// 2 the spline mode, 3 the free mouse duplicate (tool 4), 4 the window
// (openDuplicateObjectsWindow), 5 nothing.
#pragma once

// The modal "Duplicate Type" dialog; the code of the pressed button, 0-5
// (5 "Cancel duplicate process").
int chooseDuplicateMode();

// The modal "Duplicate Objects" window: on Ok the copies of the selected
// objects go to the front of the document's object list (no undo step, the
// selection unchanged); Cancel leaves the scene as it was.
void openDuplicateObjectsWindow();
