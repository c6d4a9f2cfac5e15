// Model scripts: the registry of loaded scripts and their loading.  A model
// script is a zvScript file that extends the modeler; loading compiles it
// with the user-interface (zvg) and model (zvm) declarations, asks it its
// kind, checks the entry points its kind needs, reads its identity globals
// and its optional .rc file beside it and, for export, import and material
// scripts, runs its zvmInit.  Every record keeps its compiled context for
// its whole life, so a script's globals keep their values between calls.
#pragma once

struct rcDef;
struct rcEntryDef;
struct scriptContextDef;

// The script kinds a script declares (zvmGetScriptType).
enum zvmScriptType {
  zvmExportScript = 0,
  zvmImportScript = 1,
  zvmCreateObjScript = 2,
  zvmModifierScript = 3,
  zvmObjectScript = 4,
  zvmFaceScript = 5,
  zvmEdgeScript = 6,
  zvmVertexScript = 7,
  zvmMaterialScript = 8,
  zvmCommandScript = 9,
  ZVM_SCRIPT_KINDS
};
// Display names of the kinds ("Export Script" ..).
extern const char *const scriptKindNames[ZVM_SCRIPT_KINDS];

// The entry points, in the order of modelScriptDef.entries.
enum {
  ZVM_ENTRY_TYPE, ZVM_ENTRY_ICON_RC, ZVM_ENTRY_STRING_RC, ZVM_ENTRY_HELP_RC,
  ZVM_ENTRY_INIT, ZVM_ENTRY_MAIN, ZVM_ENTRY_CLOSE, ZVM_ENTRIES
};

struct modelScriptDef {
  int type;                   // what zvmGetScriptType returned
  char *path;                 // own copy of the file path
  scriptContextDef *context;  // owned
  char *identifier;           // zvmScriptIdentifier, NULL when unset
  char *author;               // zvmScriptAuthor, NULL when unset
  float version;              // zvmScriptVersion, 0 when unset
  int entries[ZVM_ENTRIES];   // code indexes, 0 when not defined (main: zvmGenerateTexture for kind 8)
  // Material outputs in the script's data memory; NULL when unbound.
  int *diffuseColor, *glossIntensity, *bumpHeight, *alphaValue;
  rcDef *rc;                  // the script's own resources; NULL without a .rc file
};

// Progress texts of a folder load ("Loading script: %s", "%d scripts loaded").
typedef void (*modelScriptProgressFn)(const char *text);

// Loads every file of folder whose name ends in ".zvs" exactly, in byte-wise
// name order, each added at the front of the list.  The current folder is
// not changed.  With developer set, builtin documentation is collected up to
// and including the first script that loads.  progress may be NULL.
void modelScriptsLoadFolder(const char *folder, modelScriptProgressFn progress, int developer);
// Loads one script (not added to the list): NULL, after telling the user
// why, when it does not compile or fails the entry checks; NULL silently for
// a NULL or empty path.
modelScriptDef *modelScriptLoad(const char *path);
// The declaration callback of a model script's compile: zvg, then zvm.
void modelScriptDeclare(scriptContextDef *ctx);
// The zvm interface with its documentation.
void modelApiDeclare(scriptContextDef *ctx);
// Runs zvmClose for kinds 0, 1 and 8, then frees everything; value
// structures it owned are left without owner.  NULL ignored.
void modelScriptFree(modelScriptDef *s);
void modelScriptsFreeAll();
// Adds a loaded script at the front of the list.
void modelScriptAdd(modelScriptDef *s);
// Puts fresh in old's place in the list, and makes it the owner of old's
// value structures: 1, or 0 (nothing done) when old is not in the list.  old
// is not freed.
int modelScriptReplace(modelScriptDef *old, modelScriptDef *fresh);
// The rc entry the script names for kind 0 (label), 1 (icon) or 2 (help).
rcEntryDef *modelScriptGetRc(modelScriptDef *s, int kind);
// The first loaded script whose identifier and author equal ref's.
modelScriptDef *modelScriptFind(const modelScriptDef *ref);
modelScriptDef *modelScriptIsLoaded(const void *p);
int modelScriptCount();
modelScriptDef *modelScriptNth(int i);
// Runs the main entry: 0 for NULL or no main entry, else 1.
int modelScriptRunMain(modelScriptDef *s);
// The same for a run that repeats the one before (the script tool's run at
// each edit of its panel): the error the run before warned of warns no more.
int modelScriptRunMainAgain(modelScriptDef *s);
// The next repeated run warns of its errors as a first run does (a script
// tool started anew).
void modelScriptWarnAnew();
// Runs one entry (ZVM_ENTRY_...) without arguments when defined: 1 when run.
// After zvmInit the identity globals are read again.
int modelScriptRunEntry(modelScriptDef *s, int entry);
// The file name of the path (after the last '/'), and the name without
// folder and extension.
const char *modelScriptFileName(const char *path);
void modelScriptBaseName(const char *path, char *out, int size);
// The display name of a kind; "" outside 0..9.
const char *modelScriptKindName(int kind);

// How the host tells the user a script failed to load: a warning dialog
// with title, text and one "Ok" button unless a test set its own.
typedef void (*modelScriptWarnFn)(const char *title, const char *text);
void modelScriptSetWarn(modelScriptWarnFn fn);
// Tells the user through that warning.
void modelScriptWarn(const char *title, const char *text);
// Run-time errors.  Every loaded script's context reports its run-time
// errors and builtin refusals here (the debugger takes them while it is
// open): the first of a run goes to the log as "script error : Script
// <file> : <text>".  When a run of an entry ends (modelScriptRunEntry, not a
// nested run), the run-end slot gets the errors of the run (0 and "" when
// none), then a run that had any warns ("Zevora Script Error" with the
// text and, past one, their count), unless it repeats a run that warned of
// the same first error (modelScriptRunMainAgain).  A texture script runs
// once per texel: its errors are kept until the work that generates the
// textures reports them with modelScriptReportRunErrors, as a repeat.
// A run the user stops (scriptRunToReturn's poll) ends with the error
// SCRIPT_STOPPED_TEXT, which the report names in place of any earlier one;
// the stop stays pending (every further call of the work runs nothing)
// until that report, and an outermost run starts without it.  A script
// stopped while it gives its kind at loading is not loaded.
struct modelScriptRunEndDef {
  int errorCount;         // run-time errors of the run
  const char *errorText;  // "Script <file> : <first error>", "" for none
};
typedef void (*modelScriptRunEndFn)(const modelScriptRunEndDef *end);
// The shell's slot (status line); NULL: nothing.
void modelScriptSetRunEnd(modelScriptRunEndFn fn);
// Reports and forgets the errors noted since the last report, as at the end
// of a run that repeats the one before: their count.
int modelScriptReportRunErrors();
// Runs the defined entry of a loaded script with the arguments its caller
// pushed, its errors kept for a later report (a texel's run): as scriptCall.
int modelScriptCallKeepingErrors(modelScriptDef *s, int entry);
// The text of the errors noted since the last report; "" for none.
const char *modelScriptRunErrorText();

// Tests: the list emptied (every script freed), the warning back to default.
void modelScriptReset();
