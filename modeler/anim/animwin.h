// The "Animation Control" window: a non-modal dialog opened from Animation >
// "Animation window ...", showing the animation tree of the scene above a
// time ruler, the time settings (frame count, frame rate, current frame),
// the outside-range choices of a channel with their preview picture, and a
// row of key and playback buttons.  Of the buttons only "Configure time" and
// "Close the animation window" act; the others are present and inert, and
// the outside-range choices feed nothing but the preview.
//
// Every widget is a static record of this module for the whole run; the
// window is rebuilt on every opening (the tree from the current scene), the
// time settings persist, the outside-range choices return to "Constant".
// While it is open, animControlSceneChanged (called by the shell's refresh)
// brings the tree up to date with the scene.
#pragma once

#include "animtree.h"
#include "dialog.h"

struct rasterDef;

// The shared time settings.
extern animTimeDef animTime;

// Opens (or, when open, rebuilds) the window width wide and 250 high,
// centred at the bottom of the screen.  The first opening sets 150 frames
// (lastFrame 150) at 30 frames per second.
void openAnimControlWindow(int width);
// At exit: when the window was ever opened, empties its widget list and
// frees the tree, the preview and the icons.
void closeAnimControlWindow();
// Empties the window, sets up every widget, makes a new tree from the
// document's lists, paints the preview and lays the widgets out for
// width x 250; the layout becomes the window's resize hook.
void buildAnimControlWindow(int width);
// Places every widget for a window of width x height: groups, ruler and
// status bar at the bottom, the tree and the command tool bar stretched.
void animControlLayout(int width, int height);
// The ruler changed the frame: the input shows it; input, ruler and tree repainted.
void animFrameChanged();
// The frame input's edit and Enter callbacks: the typed number, clamped to
// 0..frameCount, becomes the current frame.  1.
int animFrameInputEdited(graphObjDef *w);
int animFrameInputEnter(graphObjDef *w);
// A choice of "Before :" or "After :" changed: the preview is painted again.  1.
int animOutsideChanged(graphObjDef *w);
// The command tool bar's close and "Configure time" buttons.  1.
int animCloseButton(graphObjDef *w);
int animConfigureTimeButton(graphObjDef *w);
// The modal "Time Configuration" dialog; "Ok" takes a frame count and a
// rate greater than 0 (others leave the setting), "Cancel" keeps both.
void configureAnimTime();
int timeConfigOk(graphObjDef *w);
int timeConfigCancel(graphObjDef *w);

// Outside-range choices, in the order of the two combo boxes.
enum { ANIM_OUT_CONSTANT, ANIM_OUT_LOOP, ANIM_OUT_PINPONG, ANIM_OUT_LINEAR, ANIM_OUT_REPEAT };
// Paints the 39 x 39 preview: the sample curve in the middle third, the
// before choice left of it and the after choice right of it, 0xFFFF7F on black.
void animOutsidePreviewDraw(rasterDef *r, int before, int after);

// The shell's refresh: when the window is open, its tree is brought up to
// date with the scene (owners added or gone, renames) and repainted.
void animControlSceneChanged();

// The window's widgets, for tests.
enum {
  ANIM_W_VIEW_BAR, ANIM_W_COMMAND_BAR, ANIM_W_TREE, ANIM_W_RULER, ANIM_W_ANIM_GROUP, ANIM_W_STATUS,
  ANIM_W_END, ANIM_W_FRAME, ANIM_W_FRAME_LABEL, ANIM_W_PLAY, ANIM_W_START, ANIM_W_ANIM_TOGGLE,
  ANIM_W_OUTSIDE_GROUP, ANIM_W_BEFORE_LABEL, ANIM_W_BEFORE, ANIM_W_PREVIEW, ANIM_W_AFTER_LABEL, ANIM_W_AFTER,
  ANIM_W_COUNT
};
graphObjDef *animControlWidget(int which);
dialogDef *animControlDialog();
// The Time Configuration dialog's widgets while it is open, for tests.
enum { ANIM_TIME_FRAMES, ANIM_TIME_RATE, ANIM_TIME_OK, ANIM_TIME_CANCEL };
graphObjDef *animTimeWidget(int which);

// Tests: the window forgotten (widgets, tree, preview, icons freed) and the
// time settings back to their start.
void animControlReset();
