// Tests: the toolkit, the platform layer and the base library back to their
// state at start-up.
#pragma once

// Frees what standard dialogs a failed test left open, every open dialog,
// forgets every widget module's drag or focus state and the HTML, help and
// XML settings, then platformResetAll.
void toolkitResetAll();
