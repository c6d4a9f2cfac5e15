// The action log "modeler.log": one line per user action between a start and
// an end line, each flushed at once so the log survives a crash.  Every call
// does nothing while the log is closed.
#pragma once

// Opens (replacing) "modeler.log" in the folder named by the application
// table's "logFile" entry, else in the current folder, and writes the start
// lines.  A log that cannot be created stays closed, silently.
void logOpen();
// msg and a line break.
void logPrint(const char *msg);
// fmt formatted with the one argument, then as logPrint.  The text is never
// cut, whatever its length.
void logPrintStr(const char *fmt, const char *arg);
void logPrintInt(const char *fmt, int arg);
void logPrintFloat(const char *fmt, float arg);
// "<label> (x, y, z)" with %g.
void logPrintVector(const char *label, const float v[3]);
// Writes the end line and closes the log.
void logClose();

// 1 while the log is open (tests).
int logIsOpen();
// Tests: closes the log without its end line.
void logReset();
