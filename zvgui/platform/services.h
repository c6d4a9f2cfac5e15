// Desktop services of the platform layer that are not windows or drawing:
// plain-text clipboard with line-end conversion, the registry value store,
// the warning box, cursors from two 16 x 16 bit masks, and 16-bit mono sound
// over three buffers.  All of them go through the current backend.
#pragma once

#include <stdint.h>

#include "raster.h"

// ---- clipboard ----

// Puts the first `length` characters of text on the clipboard as plain text,
// each LF written as CR LF.  Copying stops early at a 0 byte in text, so a
// length beyond the string never reads past it.  length <= 0 or text NULL:
// nothing.
void putClipboardText(const char *text, int length);
// The clipboard's plain text with every CR removed, in a new memAlloc block
// the caller frees; NULL when the clipboard holds no text.
char *getClipboardText();

// ---- registry ----
//
// An INI file stands in for the Windows registry: a section per key path,
// matched case-insensitively ('/' and '\' alike), e.g.
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Zevora]
//   dir=/home/me/zevora
// Value names match case-insensitively too; blanks around names and values
// are not part of them; lines starting with ';' or '#' are comments.
// Files, in the order they are asked:
//   the file named by ZV_REGISTRY, alone, when that is set (tests);
//   else $XDG_CONFIG_HOME/zevora/registry.ini (an absolute XDG_CONFIG_HOME
//   only), ~/.config/zevora/registry.ini, /etc/zevora/registry.ini;
//   the first file whose key holds the value answers.
// For the value "dir" only, last of all: the parent of the executable's
// folder when it holds rc/modeler.rc.

// Result buffer size of readRegistry, terminator included.
#define REGISTRY_VALUE_MAX 1024

// The value of key "SOFTWARE\<product>" under HKEY_LOCAL_MACHINE in a static
// REGISTRY_VALUE_MAX-byte buffer that the next call overwrites; NULL when
// either argument is NULL or empty, when no file has the value, or when the
// value does not fit the buffer.
char *readRegistry(const char *product, const char *valueName);
// Sets the value in the user's file (ZV_REGISTRY when set, else the
// XDG or ~/.config file; folders are made), writing a temporary file beside
// it and renaming it over the old one.  Does nothing when any argument is
// NULL or empty, or when a name or the value holds a line break (and names
// an '=' or a bracket), which the file could not keep.  1 on success.
int writeRegistry(const char *product, const char *valueName, const char *value);

// ---- message box ----

// A modal warning box with msg and an OK button; without a desktop the text
// goes to stderr and the backend's record instead.
void warningBox(const char *msg);

// ---- cursors ----

// A cursor picture: 16 rows of 16 bits per mask, two bytes a row, most
// significant bit leftmost.  AND 0 XOR 0 is black, AND 0 XOR 1 white,
// AND 1 XOR 0 transparent.
struct cursorDef {
  uint8_t andMask[32];
  uint8_t xorMask[32];
  int32_t hotX, hotY;  // hot spot, pixels from the top-left corner
};

// The top-left 16 x 16 pixels of a raster as a cursor: white (0xFFFFFF) and
// black (0) pixels are drawn, every other colour and every position outside
// the raster is transparent; hot spot (7, 7).  A new memAlloc record the
// caller frees; NULL for a NULL raster or when memory runs out.
cursorDef *cursorFromRaster(const rasterDef *raster);
// Makes a cursor of the masks the cursor of every library window.  Returns
// the cursor serial number, which counts the calls from 1.  A failure is
// written to the diagnostic log and leaves the cursor as it was.
int setCursor(int hotX, int hotY, const uint8_t andMask[32], const uint8_t xorMask[32]);

// ---- sound ----
//
// 16-bit signed mono PCM at 22050 samples per second.  A finished buffer is
// reported on the main loop, never from another thread.

#define SOUND_RATE 22050
#define SOUND_BUFFERS 3

struct soundSampleDef {
  int32_t nbSamples;  // samples in `samples`
  int32_t spare;      // not read here
  int16_t *samples;   // the caller's; must stay alive while the buffer plays
};

// Opens the sound output; 1 on success.  On failure shows the box "Failed to
// open device" (no caption) and returns 0.
int soundOpen();
void soundClose();
// Points buffer index (0..2) at the record's samples; 0 for another index or
// a NULL record, else 1.
int soundSetBuffer(const soundSampleDef *sample, int index);
// Plays buffer index; done runs on the main loop when it has played.  0 when
// the output is not open or the index is not a buffer; 0 after the box
// "Failed to play buffer" when the output refuses it; else 1.
int soundPlay(int index, void (*done)(void));
// The buffer playing, -1 when none.
int soundPlaying();

// ---- tests ----

// Forgets the sound state and the cursor serial, and the test paths below.
void servicesReset();
// Replaces /etc/zevora/registry.ini and the executable's path (NULL: the
// real ones).
void registrySetTestPaths(const char *systemFile, const char *exePath);
