// The Rendering menu's "Ray Tracing ..." command, and the start of the
// external renderers (POV-Ray, RenderMan) on an exported file.
//
// The ray tracer and its windows live in the rendering library
// (modeler/render), which the command calls.
//
// The renderers' command lines come from the resource keys povCommand and
// ribCommand: printf-style formats whose one "%s" receives the exported
// file's path.  A format is accepted only with exactly one "%s" and no other
// conversion ("%%" stands for a percent sign).  Programs are started
// directly with an argument vector, never through a shell, and not waited
// for.
#pragma once

#include "graphobj.h"

struct raytraceDef;

// "Ray Tracing ...": the job gets the meshes the views draw for the visible
// objects (exportDrawnMesh) and copies of the lights, the parameter window, then progress window, render and the
// image shown; the copies are freed in every case.  1.
int mnuRenderingRaytracing(graphObjDef *w);
// Empties the job, then gives it the meshes the views draw for the visible
// objects (exportDrawnMesh: the derived meshes of symmetric and subdivision
// objects) and copies of the lights, in list order.  0 when memory runs out
// (the job is left empty).
int raytraceJobFill(raytraceDef *job);

// 1 when format is an acceptable renderer command line: not empty, exactly
// one "%s" and no other conversion.  Else 0 and, when why is not NULL, the
// reason in why (cut to whySize bytes, terminator included).
int renderCommandCheck(const char *format, char *why, int whySize);

// Cuts a command line into words: blanks (' ' only) separate words; a word
// that starts with a double quote runs to the next double quote or the end,
// blanks inside kept and the quotes dropped; a quote inside a word that
// started otherwise is an ordinary character.  *words gets a new array of
// count + 1 entries, the last NULL (free with cmdWordsFree); the count.
// -1, with *words NULL, when memory runs out.
int cmdSplitWords(const char *line, char ***words);
void cmdWordsFree(char **words);

// Starts the program of a command line (its first word, as written) with
// the words as arguments, the first replaced by the program's file name,
// without a shell and without waiting.  The process id, or -1 when it could
// not be started; with showErrors a failure is shown in a "Launch Cmd"
// warning naming the command, its arguments and the reason.
int runCmd(const char *cmdLine, int showErrors);
// A renderer command line format and the exported file: the format is
// checked (a refused one gives -1, and with showErrors a "Launch Cmd"
// warning with the reason), cut into words, and the "%s" of its word
// replaced by path, so that the path is one argument whatever blanks,
// quotes or shell characters it holds ("%%" becomes "%").  Then as runCmd.
int renderCommandRun(const char *format, const char *path, int showErrors);
// Waits for a process runCmd started and forgets it: its exit status as
// waitpid gives it, or -1 when it is not one of ours.  (Processes not waited
// for are collected by a timer of the event loop soon after they end, and
// at the next start.)
int runCmdWait(int pid);

// Installs the commands of this module in the command table.
void renderCommandsInstall();
// Tests: the hooks back to NULL; processes still running are forgotten and
// the timer that collects them removed.
void renderCommandsReset();
