// The script debugger: a modal window over one compiled script context (with
// its line table) showing the script's source with breakpoint dots and the
// current-line arrow, the breakpoint list, the global variables and the
// local variables of the current function; it runs to the next breakpoint,
// steps by source line into or over calls, calls any function with typed
// arguments (callfn.h) and opens the assembly window (asmwin.h).
//
// While it is open the context is in debug mode (`debugging` set): every
// scriptCall of it starts with dbgRun and then dispatches the debugger's
// events until the called function returns (pc back on code word 0), so the
// user drives the call with the debugger's buttons.  One debugger at a time;
// it changes the machine's state directly.
//
// Window "zvScript Debug Window", 780 x 430: File menu ("Assembler ...",
// "Generate Documentation ..." when ZVDEV is "TRUE" and the context has
// documentation, "Close"), the source view, the buttons "Next (F7)" (step
// into), "Next{} (F6)" (step over), "to Cursor" (inert), "Run (F5)",
// "Call ...", the breakpoint list with "Add", "Del", "Remove All", the
// globals and locals lists and an empty status line.  F5, F6 and F7 act
// from any widget.
#pragma once

#include "dialog.h"

struct scriptContextDef;

// The source view's record.  Lines are numbered from 1 in breakpoints;
// line n is lines[n - 1].
struct dbgSourceLineDef {
  char *text;      // into dbgSourceDef.text
  int breakpoint;  // 1: a breakpoint sits on the line
};
struct dbgSourceDef {
  char *text;              // owned: the source, CRs dropped, tabs as 4 blanks, LFs made 0
  int lineCount;           // line feeds + 1
  dbgSourceLineDef *lines; // owned, lineCount entries
  int currentLine;         // 0-based line where the program stands, -1 for none
  int scroll;              // 0..1000
};

// Opens the debugger on ctx with the script's source file (an unreadable
// file leaves the view empty) and returns when it closes, the context out of
// debug mode and its former error callback back.  A context holding compile
// errors (a message without "Warning") shows them in an "Error" dialog and
// does not open; warnings are shown once the window is open.
void openScriptDebugger(scriptContextDef *ctx, const char *sourcePath);

// The buttons' actions; each answers 1.  Run: to the next breakpoint or the
// end.  A run or step asks the host's poll (scriptRunPoll) between budgets
// of instructions: when the user stops it (Escape) or the window goes, the
// program stands where it is, the source arrow on its line, and the status
// line says "Script <file> : Stopped by the user at line <n>"; Run or a step
// goes on from there.  While a poll lets the window's events in, the
// buttons, F5 to F7, "Call ..." and "Assembler ..." do nothing.  Step into: single instructions until the pc reaches the first
// instruction of another source line, the call returns (pc 0) or the
// machine stops; step over: the same, the new line also in the same
// function.  A step that starts after the last line entry runs to the end
// of the call.  Each then refreshes the locals, globals and current line.
int dbgRun(graphObjDef *w);
int dbgStepInto(graphObjDef *w);
int dbgStepOver(graphObjDef *w);
// The key of the debugger's window, 0 when closed.
int dbgWindowKey();
// The error callback while debugging: "Execution Error" with the text.
void dbgExecutionError(const char *text);

// For the views and tests: the stepping itself (over: calls run through),
// and the 0-based source line of code word pc (-1 for word 0 or after the
// last line entry).
void dbgStepLine(scriptContextDef *ctx, int over);
int dbgLineOfPc(scriptContextDef *ctx, int pc);
// The debugger's dialog and source record while it is open (tests).
dialogDef *dbgDialog();
dbgSourceDef *dbgSource();
// Tests: forgets a debugger a failed test left open.
void dbgWindowReset();
// Tests: every script tool window forgotten (debugger, assembly, call,
// find and replace, editor) with the editor's search state.
void scriptToolsReset();
