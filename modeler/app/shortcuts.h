// The keyboard shortcuts of the main window: the main dialog's key hook sees
// every key before the focused widget does.
#pragma once

// 1 when the key was handled, 0 to pass it on to the focused widget.
int onMainWindowKey(int key);
