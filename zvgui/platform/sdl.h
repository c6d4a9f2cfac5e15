// The SDL2 backend: real windows (one SDL window per library window and for
// the blit window), framebuffer presentation, input, clipboard, cursors,
// message boxes and sound.  It runs on a desktop, under Xvfb, and under
// SDL_VIDEODRIVER=offscreen.  Only sdl.cpp includes SDL headers; everything
// here speaks the backend's own terms, so tests need no SDL header either.
#pragma once

#include <stdint.h>

#include <string>

#include "backend.h"

extern const backendDef backendSdl;

// 1 when SDL's video driver (NULL: none) can show windows to a user, or is
// the one SDL_VIDEODRIVER asks for (asked may be NULL): "offscreen" and
// "dummy" show nothing and are used only when asked for by name.
int sdlVideoDriverUsable(const char *driver, const char *asked);

// ---- synthetic input (tests) ----
//
// Each call builds a real SDL event and pushes it on SDL's queue, so it
// travels the same path as system input.  Windows are named by the window
// layer's keys; coordinates are client coordinates of that window.  1 on
// success, 0 when the backend is not running or the window is unknown.
int sdlPushMouseButton(int key, int x, int y, int button, int down);  // button RAW_BUTTON_*
int sdlPushMouseMotion(int key, int x, int y);
// dy > 0: wheel turned forward.  The pointer is at client (x, y).
int sdlPushWheel(int key, int x, int y, int dy);
// name: an SDL key name ("A", "Left Ctrl", "Return", "F1", "Keypad 1", ...).
int sdlPushKey(int key, const char *name, int down);
// UTF-8 text as one text-input event (at most 31 bytes).
int sdlPushText(int key, const char *utf8);
// The window manager's side.
// ORDER SDLWIN: sdl.cpp maps them through a table.
enum { SDLWIN_CLOSE = 1, SDLWIN_FOCUS_GAINED, SDLWIN_FOCUS_LOST, SDLWIN_SIZE_CHANGED, SDLWIN_EXPOSED };
int sdlPushWindowEvent(int key, int what, int a, int b);
int sdlPushQuit();

// ---- inspection (tests) ----

// The SDL video driver in use ("x11", "offscreen", ...); NULL when not running.
const char *sdlVideoDriver();
int sdlWindowExists(int key);
// Position and client size as SDL reports them; 0 when the window is unknown.
int sdlWindowRect(int key, int *x, int *y, int *width, int *height);
// The window's title as the desktop sees it (UTF-8); NULL when unknown.
const char *sdlWindowTitle(int key);
// X errors about windows already destroyed that were logged and ignored
// since the program started (any other X error is logged and ignored too,
// uncounted: none ends the program).
int sdlXErrorsIgnored();
// Message boxes asked for since the backend started (shown or not).
int sdlMessageBoxCount();
const char *sdlMessageBoxText(int index);  // cp1252, as given; NULL outside the range
// Of those, the ones shown on the desktop (the rest went to stderr: no
// desktop, or SDL could not make the box, e.g. an X server without fonts).
int sdlMessageBoxShownCount();

// Converts 16 x 16 Windows-style cursor masks to SDL's: per pixel, SDL's data
// bit is NOT (AND XOR XOR) and its mask bit NOT AND, so AND 0 XOR 0 is black,
// AND 0 XOR 1 white, AND 1 XOR 0 transparent and AND 1 XOR 1 inverts.
void sdlCursorMasks(const uint8_t andMask[32], const uint8_t xorMask[32], uint8_t data[32], uint8_t mask[32]);

// cp1252 <-> UTF-8 at the backend's edge.  Bytes cp1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value;
// a UTF-8 character with no cp1252 form becomes '?', and so does a broken
// sequence.  Reading stops at maxIn bytes or a 0 byte.
void sdlCp1252ToUtf8(const char *in, int64_t maxIn, std::string *out);
void sdlUtf8ToCp1252(const char *in, int64_t maxIn, std::string *out);
