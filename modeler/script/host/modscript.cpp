// Model script registry and loading.
#include "modscript.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actlog.h"
#include "list.h"
#include "msgdlg.h"
#include "resource.h"
#include "scrctx.h"
#include "texscript.h"
#include "valstruct.h"
#include "zvgobj.h"
#include "zvmem.h"
#include "zvmbone.h"
#include "zvmcamlight.h"
#include "zvmface.h"
#include "zvmhost.h"
#include "zvmmat.h"
#include "zvmobj.h"
#include "zvmpalette.h"
#include "zvmscene.h"
#include "zvmparam.h"
#include "zvmvec.h"
#include "zvscomp.h"
#include "zvsdecl.h"
#include "zvstring.h"

// Turns script files into callable records and keeps them in one list. A load compiles the file
// against the declarations made here, checks its entry functions and asks the script its kind; a
// refused script is warned about and freed. Later runs go through runEntry: while the script
// executes, noteRunError gathers its errors in the shared runErrors, and the outermost run reports
// and clears them. Calls made directly through modelScriptCallKeepingErrors skip that report, so
// their caller has to ask for it with modelScriptReportRunErrors.
const char *const scriptKindNames[ZVM_SCRIPT_KINDS] = {
    "Export Script", "Import Script", "Create Object Script", "Modifier Script", "Object Script",
    "Face Script",   "Edge Script",   "Vertex Script",        "Material Script", "Command Script",
};

// Most recently loaded first.
static listDef *modelScriptList;

static void defaultWarn(const char *title, const char *text) { warningDialog(title, text, "Ok", NULL, NULL); }
static modelScriptWarnFn warnFn = defaultWarn;

// The pointer is set to NULL as well, because readIdentity releases and refills the same fields
// more than once in a record's life.
static void freeOwned(char **text)
{
  if (*text)
    memFree(*text);
  *text = NULL;
}

// NULL brings the dialog back, so warnFn is never NULL and its callers need no test.
void modelScriptSetWarn(modelScriptWarnFn fn) { warnFn = fn ? fn : defaultWarn; }

// ---- Run-time errors ----------------------------------------------------------

// The run-time errors of the run going on (or of the texel runs since the
// last report): how many, the first one's text and the script it came from.
static struct {
  // Zero means no error is noted, whatever the two texts below still hold: they are not cleared
  // along with the count.
  int count;
  char first[256];
  char script[256];
} runErrors;

// The script whose entry runs now, for the errors' texts; NULL outside runs.
static const modelScriptDef *runningScript;

// Stands in for a missing slot, so reportRunErrors can call runEndFn without a test.
static void noRunEnd(const modelScriptRunEndDef *) {}
static modelScriptRunEndFn runEndFn = noRunEnd;

void modelScriptSetRunEnd(modelScriptRunEndFn fn) { runEndFn = fn ? fn : noRunEnd; }

// The error callback of every loaded script's context (the debugger puts its
// own in while it is open): the first error of a run goes to the log with
// its script, and all are counted for the report at the run's end.
static void noteRunError(const char *text)
{
  // The user's stop is what the run's report names, whatever came before.
  if (runErrors.count++ > 0 && strcmp(text ? text : "", SCRIPT_STOPPED_TEXT) != 0)
    return;
  // Reached by the first error and by the stop text. With errors A and B followed by a stop, the
  // count is 3 and this buffer holds the stop text, not A.
  snprintf(runErrors.first, sizeof runErrors.first, "%s", text ? text : "");
  // The name is copied, not pointed to, so the report does not depend on the script record still
  // being there; it is empty when no entry was running.
  snprintf(runErrors.script, sizeof runErrors.script, "%s",
           runningScript ? modelScriptFileName(runningScript->path) : "");
  logPrintStr("script error : %s", modelScriptRunErrorText());
}

// The result is either a literal or a static buffer that the next call with errors noted
// overwrites, so whoever needs the text for longer has to copy it.
const char *modelScriptRunErrorText()
{
  static char text[600];
  if (runErrors.count == 0)
    return "";
  snprintf(text, sizeof text, "Script %s : %s", runErrors.script, runErrors.first);
  return text;
}

// The first error of the last run that warned; "" after a run without
// errors.  A run the user starts warns of its errors each time; a script
// tool runs again at every edit of its panel, and a texture script at every
// sample: the same error run after run warns once, the status line and the
// log keep saying it.
static char lastWarned[600];

// Reports and forgets the errors noted since the last report; with again,
// the run repeats the one before, whose warning still holds.
static int reportRunErrors(int again)
{
  // The count is copied into the record, so the value returned at the end survives the reset of
  // runErrors below.
  modelScriptRunEndDef end = {runErrors.count, modelScriptRunErrorText()};
  runEndFn(&end);
  // A repeated run with the same first error stays quiet here, though runEndFn has already been
  // told. Only the first error's text is compared, so a change in the number of errors alone does
  // not warn again.
  if (end.errorCount > 0 && (!again || strcmp(end.errorText, lastWarned) != 0)) {
    snprintf(lastWarned, sizeof lastWarned, "%s", end.errorText);
    char text[800];
    if (end.errorCount > 1)
      snprintf(text, sizeof text, "%s\n(%d run-time errors in this run)", end.errorText, end.errorCount);
    else
      snprintf(text, sizeof text, "%s", end.errorText);
    warnFn("Zevora Script Error", text);
  } else if (end.errorCount == 0) {
    // A run without errors ends the silence: if the same error comes back later, even a repeated
    // run warns of it.
    lastWarned[0] = 0;
  }
  runErrors.count = 0;
  // The work the user stopped has ended: the next one runs its scripts.
  scriptStopClear();
  return end.errorCount;
}

int modelScriptReportRunErrors() { return reportRunErrors(1); }

void modelScriptWarnAnew() { lastWarned[0] = 0; }

void modelScriptWarn(const char *title, const char *text) { warnFn(title, text); }

const char *modelScriptKindName(int kind) { return kind >= 0 && kind < ZVM_SCRIPT_KINDS ? scriptKindNames[kind] : ""; }

// The result points into path and lives as long as it does. Both kinds of slash separate folders,
// and a path ending in one gives an empty name.
const char *modelScriptFileName(const char *path)
{
  if (!path)
    return "";
  const char *name = path;
  for (const char *p = path; *p; p++)
    if (*p == '/' || *p == '\\')
      name = p + 1;
  return name;
}

// Only the last extension goes: "lib/a.b.zvs" gives "a.b". The name is cut to size before the dot
// is looked for, and a size of 0 or less leaves out untouched.
void modelScriptBaseName(const char *path, char *out, int size)
{
  if (size <= 0)
    return;
  snprintf(out, (size_t)size, "%s", modelScriptFileName(path));
  char *dot = strrchr(out, '.');
  if (dot)
    *dot = 0;
}

// ---- Declarations -----------------------------------------------------------

static const char scriptTypeDecl[] =
    "typedef zvmScriptType enum  = {                         zvmExportScript, zvmImportScript,"
    "                        zvmCreateObjScript,                        zvmModifierScript, zvmObjectScript,"
    " zvmFaceScript,                        zvmEdgeScript, zvmVertexScript, zvmMaterialScript,"
    "                        zvmCommandScript };";

// Leaves a block quote open, which modelApiDeclare closes after declaring the script type.
static const char apiIntro[] =
    "<H2><A NAME=\"Zevora\">     Zevora Interface</A></H2>\n<BLOCKQUOTE>\n"
    "A model script defines the following entry points; the modeler calls them:<BR/>\n"
    "<B>zvmScriptType zvmGetScriptType(void);</B> <FONT COLOR=\"red\">Required</FONT>: called just after"
    " loading to determine the kind of the script.<BR/>\n"
    "<B>string zvmGetScriptIconRc(void);</B> the name of the script's icon in its resource file.<BR/>\n"
    "<B>string zvmGetScriptStringRc(void);</B> the name of the script's label in its resource file.<BR/>\n"
    "<B>string zvmGetScriptHelpRc(void);</B> the name of the script's help text in its resource file.<BR/>\n"
    "<B>void zvmInit(void);</B> called when the script is loaded.<BR/>\n"
    "<B>void zvmMain(void);</B> <FONT COLOR=\"red\">Required</FONT>: called each time the script has to"
    " run.<BR/>\n"
    "<B>void zvmGenerateTexture(point3d pos, vector3d normal);</B> <FONT COLOR=\"red\">Required</FONT> in"
    " a material script, in place of zvmMain: called each time the texture is generated.<BR/>\n"
    "<B>void zvmClose(void);</B> called when the script is released (closing the modeler).<BR/>\n";

static const char identityDoc[] = "Identifies the script. Should be set in the <I>zvmInit</I> function.";

void modelApiDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, apiIntro);
  // The declaration lists its names in the order of the C++ enum zvmScriptType, because
  // modelScriptLoad compares the number a script returns with those constants.
  scriptDeclareType(ctx, scriptTypeDecl, "Defines the possible script types.", NULL);
  scriptDocAppend(ctx, "</BLOCKQUOTE><H2><A NAME=\"Zevora_general\">     Zevora Global Objects</A></H2>\n");
  zvmVectorsDeclare(ctx);
  zvmMaterialsDeclare(ctx);
  scriptDocAppend(ctx, "<H2><A NAME=\"Zevora_material\">     Zevora Scripted Materials</A></H2>\n");
  zvmPalettesDeclare(ctx);
  zvmTextureGenDeclare(ctx);
  scriptDocAppend(ctx, "<H2><A NAME=\"Zevora_obj\">     Zevora </A></H2>\n");
  zvmBonesDeclare(ctx);
  zvmFacesDeclare(ctx);
  zvmObjectsDeclare(ctx);
  zvmCamLightDeclare(ctx);
  zvmSceneDeclare(ctx);
  zvmParamsDeclare(ctx);
  // readIdentity and bindMaterialOutputs look these globals up by the exact name and type text, so
  // a change to a declaration has to be made there too.
  scriptDeclareVar(ctx, "vardef string zvmScriptIdentifier;", identityDoc);
  scriptDeclareVar(ctx, "vardef string zvmScriptAuthor;", identityDoc);
  scriptDeclareVar(ctx, "vardef float zvmScriptVersion;", identityDoc);
  scriptDeclareVar(ctx, "vardef rgbColor zvmDiffuseColor;", NULL);
  scriptDeclareVar(ctx, "vardef bool zvmGenerateGlossMap;", NULL);
  scriptDeclareVar(ctx, "vardef float zvmGlossIntensity;", NULL);
  scriptDeclareVar(ctx, "vardef bool zvmGenerateBumpMap;", NULL);
  scriptDeclareVar(ctx, "vardef float zvmBumpHeight;", NULL);
  scriptDeclareVar(ctx, "vardef bool zvmGenerateAlphaMap;", NULL);
  scriptDeclareVar(ctx, "vardef float zvmAlphaValue;", NULL);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}

void modelScriptDeclare(scriptContextDef *ctx)
{
  zvgDeclareBuiltins(ctx);
  modelApiDeclare(ctx);
}

// ---- Loading ----------------------------------------------------------------

static const char wontLoad[] = "The script won't be loaded.";

// Indexed by the ZVM_ENTRY_ constants, so both lists must keep the same order. For a material
// script the main slot is refilled with zvmGenerateTexture after the lookup.
static const char *const entryNames[ZVM_ENTRIES] = {
    "zvmGetScriptType", "zvmGetScriptIconRc", "zvmGetScriptStringRc", "zvmGetScriptHelpRc",
    "zvmInit",          "zvmMain",            "zvmClose",
};

// 1 when the function takes no parameter and returns ret.
static int signatureIs(scriptContextDef *ctx, const char *name, const char *ret)
{
  return scriptFunctionParamCount(ctx, name) == 0 && strcmp(scriptFunctionReturnType(ctx, name), ret) == 0;
}

// fmt must hold exactly two %s, the file name first and arg second. The text is made before the
// record is freed because the name comes from s->path; s is gone on return, so the caller must
// leave at once.
static void failLoad(modelScriptDef *s, const char *fmt, const char *arg)
{
  char text[1024];
  snprintf(text, sizeof text, fmt, modelScriptFileName(s->path), arg);
  warnFn("Zevora Script", text);
  modelScriptFree(s);
}

// Takes the path rather than a record, which has no path of its own yet at this stage. The loop
// draws messages until NULL, so it has to run before the context is freed.
static void showCompileErrors(const char *path, scriptContextDef *ctx)
{
  std::string text = "The script ";
  text += modelScriptFileName(path);
  text += " has the following Errors/Warnings:\n";
  for (const char *m; (m = scriptNextMessage(ctx));)
    text += std::string("- ") + m + "\n";
  text += std::string(wontLoad) + "\n";
  warnFn("Zevora Script Error", text.c_str());
}

// The global's index by name and type name, -1 when absent.
static int globalIndex(scriptContextDef *ctx, const char *name, const char *type)
{
  // Name and type must both match: a global zvmScriptVersion declared as an int counts as absent,
  // so its bits are never read as a float.
  int n = scriptGlobalCount(ctx);
  for (int i = 0; i < n; i++)
    if (strcmp(scriptGlobalName(ctx, i), name) == 0 && strcmp(scriptGlobalTypeName(ctx, i), type) == 0)
      return i;
  return -1;
}

// The global's word is a reference to a string, 0 when none was set. The caller gets its own copy,
// which stays the same when the script later assigns the global.
static char *stringGlobal(scriptContextDef *ctx, const char *name)
{
  int i = globalIndex(ctx, name, "string");
  int32_t *w = i >= 0 ? scriptGlobalAddr(ctx, i) : NULL;
  if (!w || !*w)
    return NULL;
  scriptStringDef *str = scriptStringOf(ctx, *w);
  return str && str->data ? memStrdup(str->data) : NULL;
}

// The identity globals, read again after zvmInit (where scripts set them).
static void readIdentity(modelScriptDef *s)
{
  // The former copies go first, since this runs once at loading and again after each zvmInit.
  freeOwned(&s->identifier);
  freeOwned(&s->author);
  s->identifier = stringGlobal(s->context, "zvmScriptIdentifier");
  s->author = stringGlobal(s->context, "zvmScriptAuthor");
  int v = globalIndex(s->context, "zvmScriptVersion", "float");
  int32_t *w = v >= 0 ? scriptGlobalAddr(s->context, v) : NULL;
  s->version = 0;
  // The word holds the bits of a float, so they are copied and not converted: 1.0 is stored as the
  // integer 1065353216, and an assignment would turn it into that number.
  if (w)
    memcpy(&s->version, w, sizeof s->version);
}

static int *globalWord(scriptContextDef *ctx, const char *name, const char *type)
{
  int i = globalIndex(ctx, name, type);
  return i >= 0 ? (int *)scriptGlobalAddr(ctx, i) : NULL;
}

static void bindMaterialOutputs(modelScriptDef *s)
{
  scriptContextDef *ctx = s->context;
  s->diffuseColor = globalWord(ctx, "zvmDiffuseColor", "rgbColor");
  s->glossIntensity = globalWord(ctx, "zvmGlossIntensity", "float");
  s->bumpHeight = globalWord(ctx, "zvmBumpHeight", "float");
  s->alphaValue = globalWord(ctx, "zvmAlphaValue", "float");
  const struct {
    const char *name;
    int **addr;
  } switches[] = {{"zvmGenerateGlossMap", &s->glossIntensity},
                  {"zvmGenerateBumpMap", &s->bumpHeight},
                  {"zvmGenerateAlphaMap", &s->alphaValue}};
  // A switch holding 0 unbinds its output, while a switch that is not found leaves the output
  // bound. The diffuse colour has no switch.
  for (const auto &sw : switches) {
    int *on = globalWord(ctx, sw.name, "bool");
    if (on && !*on)
      *sw.addr = NULL;
  }
}

modelScriptDef *modelScriptLoad(const char *path)
{
  if (!path || !path[0])
    return NULL;
  modelScriptDef *s = (modelScriptDef *)memCalloc(1, sizeof *s);
  // No context is made when the record could not be allocated, so the one test below covers both
  // failures.
  scriptContextDef *ctx = s ? scriptContextNew(1) : NULL;
  if (!ctx) {
    if (s)
      memFree(s);
    return NULL;
  }
  // The record does not own the context yet, so a failed compile frees the two separately instead
  // of through modelScriptFree.
  if (!scriptCompile(path, ctx, modelScriptDeclare)) {
    showCompileErrors(path, ctx);
    scriptContextFree(ctx);
    memFree(s);
    return NULL;
  }
  s->context = ctx;
  s->path = memStrdup(path);
  scriptSetErrorCallback(ctx, noteRunError);
  std::string rcPath = path;
  // A dot counts as an extension only after the last slash: "a/tool.zvs" gives "a/tool.rc", and
  // "my.dir/tool" gives "my.dir/tool.rc" instead of losing part of the folder.
  size_t dot = rcPath.find_last_of('.');
  size_t slash = rcPath.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    rcPath.erase(dot);
  rcPath += ".rc";
  // The resource file is optional: without it rc stays NULL and modelScriptGetRc finds nothing.
  if (FILE *f = fopen(rcPath.c_str(), "r")) {
    s->rc = rcLoad(f, 512);
    fclose(f);
  }
  for (int e = 0; e < ZVM_ENTRIES; e++)
    s->entries[e] = scriptFunctionEntry(ctx, entryNames[e]);

  if (!s->entries[ZVM_ENTRY_TYPE]) {
    failLoad(s, "The script %s does not contain a zvmGetScriptType function.\n%s", wontLoad);
    return NULL;
  }
  // The signature is checked before the call, because the function is run without arguments and
  // its result is taken as an integer.
  if (!signatureIs(ctx, "zvmGetScriptType", "zvmScriptType")) {
    failLoad(s, "The script %s function zvmGetScriptType must be defined by:\n%s",
             "\"zvmScriptType zvmGetScriptType(void);\".");
    return NULL;
  }
  // A kind that never comes back is stopped by the user like any run: the
  // script is not loaded, and the scripts after it are.
  scriptStopClear();
  // Called directly and not through runEntry, whose report clears a pending stop before the test
  // below could see it.
  scriptCall(ctx, s->entries[ZVM_ENTRY_TYPE]);
  if (scriptStopPending()) {
    scriptStopClear();
    failLoad(s, "The script %s was stopped while it gave its kind.\n%s", wontLoad);
    return NULL;
  }
  s->type = scriptResultInt(ctx);
  // Read here as well because most kinds do not run zvmInit at loading; for those that do,
  // runEntry reads the globals again afterwards.
  readIdentity(s);
  static const struct {
    int entry;
    const char *ret, *fmt, *decl;
  } optional[] = {
      {ZVM_ENTRY_ICON_RC, "string", "The script %s function zvmGetScriptIconRc must be defined by:\n%s",
       "\"string zvmGetScriptIconRc(void);\"."},
      {ZVM_ENTRY_STRING_RC, "string", "The script %s function zvmGetScriptStringRc must be defined by:\n%s",
       "\"string zvmGetScriptStringRc(void);\"."},
      {ZVM_ENTRY_HELP_RC, "string", "The script %s function zvmGetScriptHelpRc must be defined by:\n%s",
       "\"string zvmGetScriptHelpRc(void);\"."},
      {ZVM_ENTRY_INIT, "void", "The script %s function zvmInit must be defined by:\n%s",
       "\"void zvmInit(void);\"."},
  };
  // A function that is absent passes, but one that is defined with another signature refuses the
  // whole script. Main and close are checked apart, main because its rule depends on the kind.
  for (const auto &o : optional) {
    if (s->entries[o.entry] && !signatureIs(ctx, entryNames[o.entry], o.ret)) {
      failLoad(s, o.fmt, o.decl);
      return NULL;
    }
  }
  if (s->type == zvmMaterialScript) {
    // Overwrites whatever zvmMain gave, so a material script that defines both functions has only
    // zvmGenerateTexture run as its main entry.
    s->entries[ZVM_ENTRY_MAIN] = scriptFunctionEntry(ctx, "zvmGenerateTexture");
    if (!s->entries[ZVM_ENTRY_MAIN]) {
      failLoad(s, "The script %s do not contain a zvmGenerateTexture function.\n%s", wontLoad);
      return NULL;
    }
    const char *name = "zvmGenerateTexture";
    // The caller pushes the arguments of this entry itself, so the parameter types and their order
    // must be exactly these.
    if (scriptFunctionParamCount(ctx, name) != 2 || strcmp(scriptFunctionReturnType(ctx, name), "void") != 0 ||
        strcmp(scriptFunctionParamType(ctx, name, 0), "point3d") != 0 ||
        strcmp(scriptFunctionParamType(ctx, name, 1), "vector3d") != 0) {
      failLoad(s, "In the script %s, the function zvmGenerateTexture must be defined by:\n%s",
               "\"void zvmGenerateTexture(point3d pos, vector3d normal);\".");
      return NULL;
    }
    bindMaterialOutputs(s);
  } else {
    if (!s->entries[ZVM_ENTRY_MAIN]) {
      failLoad(s, "The script %s do not contain a zvmMain function.\n%s", wontLoad);
      return NULL;
    }
    if (!signatureIs(ctx, "zvmMain", "void")) {
      failLoad(s, "The script %s function zvmMain must be defined by:\n%s", "\"void zvmMain(void);\".");
      return NULL;
    }
  }
  if (s->entries[ZVM_ENTRY_CLOSE] && !signatureIs(ctx, "zvmClose", "void")) {
    failLoad(s, "The script %s function zvmClose must be defined by:\n%s", "\"void zvmClose(void);\".");
    return NULL;
  }
  // Only the kinds 0..9 have a place in the modeler.
  if (s->type < 0 || s->type >= ZVM_SCRIPT_KINDS) {
    // The number is put into text first, since the type is overwritten before failLoad can name
    // it.
    char kind[32];
    snprintf(kind, sizeof kind, "%d", s->type);
    s->type = zvmObjectScript;  // a kind whose release runs nothing
    failLoad(s, "The script %s declares the unknown script type %s.\nThe script won't be loaded.", kind);
    return NULL;
  }
  // This comes last, so a script refused by one of the checks above has not had its zvmInit run.
  // Run-time errors in zvmInit are reported but do not refuse the script.
  if (s->type == zvmExportScript || s->type == zvmImportScript || s->type == zvmMaterialScript)
    modelScriptRunEntry(s, ZVM_ENTRY_INIT);
  return s;
}

void modelScriptsLoadFolder(const char *folder, modelScriptProgressFn progress, int developer)
{
  if (!folder)
    return;
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list of names, so nothing is loaded and the
  // final progress text is still sent.
  if (DIR *d = opendir(folder)) {
    while (dirent *e = readdir(d)) {
      // The last dot decides and case matters: "a.zvs.bak" and "a.ZVS" are both passed over.
      const char *dot = strrchr(e->d_name, '.');
      if (dot && strcmp(dot, ".zvs") == 0)
        names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());  // byte-wise: the same order on every run
  if (developer)
    scriptDocOn(1);
  char text[512];
  for (const std::string &name : names) {
    if (progress) {
      snprintf(text, sizeof text, "Loading script: %s", name.c_str());
      progress(text);
    }
    modelScriptDef *s = modelScriptLoad((std::string(folder) + "/" + name).c_str());
    if (s) {
      modelScriptAdd(s);
      // One successful load is enough for the builtin documentation. A refused script leaves
      // collecting on, so the next one gets its turn.
      scriptDocOn(0);
    }
  }
  scriptDocOn(0);
  if (progress) {
    // The number is the size of the whole registry, so scripts loaded before this call are counted
    // too.
    snprintf(text, sizeof text, "%d scripts loaded", modelScriptCount());
    progress(text);
  }
}

// ---- The registry -----------------------------------------------------------

int modelScriptCallKeepingErrors(modelScriptDef *s, int entry)
{
  // Saved and put back because runs nest: after an inner script returns, later errors must again
  // carry the name of the one that was waiting.
  const modelScriptDef *formerScript = runningScript;
  runningScript = s;
  int ran = scriptCall(s->context, s->entries[entry]);
  runningScript = formerScript;
  zvmRunEnded(s->context);
  return ran;
}

static int runEntry(modelScriptDef *s, int entry, int again)
{
  if (!s || entry < 0 || entry >= ZVM_ENTRIES || !s->entries[entry] || !s->context)
    return 0;
  // A nested run (a widget callback inside a modal builtin) belongs to the
  // run that waits: that one reports.
  int outermost = s->context->callDepth == 0;
  // A nested run must clear neither the count nor the stop: that would lose errors the waiting run
  // has gathered, or let a stopped run go on.
  if (outermost) {
    runErrors.count = 0;
    // A stop left pending by a call outside any run (a script window's
    // callback) does not refuse the run the user starts now.
    scriptStopClear();
  }
  int ran = modelScriptCallKeepingErrors(s, entry);
  if (entry == ZVM_ENTRY_INIT)
    readIdentity(s);  // where scripts are told to set it
  if (outermost)
    reportRunErrors(again);
  return ran;
}

int modelScriptRunEntry(modelScriptDef *s, int entry) { return runEntry(s, entry, 0); }
int modelScriptRunMain(modelScriptDef *s) { return runEntry(s, ZVM_ENTRY_MAIN, 0); }
int modelScriptRunMainAgain(modelScriptDef *s) { return runEntry(s, ZVM_ENTRY_MAIN, 1); }

void modelScriptFree(modelScriptDef *s)
{
  if (!s)
    return;
  // zvmClose runs while the record is still whole: the call needs the context, and an error in it
  // takes the script's name from the path.
  if (s->type == zvmExportScript || s->type == zvmImportScript || s->type == zvmMaterialScript)
    modelScriptRunEntry(s, ZVM_ENTRY_CLOSE);
  // No structure keeps a freed owner.
  valueStructsReplaceOwner(s, NULL);
  freeOwned(&s->path);
  scriptContextFree(s->context);
  rcFree(s->rc);
  freeOwned(&s->identifier);
  freeOwned(&s->author);
  memFree(s);
}

// Ownership passes to the list, since modelScriptsFreeAll frees whatever it finds there; adding a
// script twice would free it twice.
void modelScriptAdd(modelScriptDef *s)
{
  if (s)
    listAdd(&modelScriptList, s);
}

// The place in the list is kept, so fresh must not be added with modelScriptAdd as well. Once
// replaced, old belongs to the caller.
int modelScriptReplace(modelScriptDef *old, modelScriptDef *fresh)
{
  for (listDef *n = modelScriptList; n; n = n->next) {
    if (n->item == old) {
      n->item = fresh;
      valueStructsReplaceOwner(old, fresh);
      return 1;
    }
  }
  return 0;
}

void modelScriptsFreeAll()
{
  // Each script leaves the list before it is freed, so its zvmClose no longer finds it registered.
  // The head is read anew each time round, so no node is held across script code.
  while (modelScriptList)
    modelScriptFree((modelScriptDef *)listRemoveNth(&modelScriptList, 0));
}

rcEntryDef *modelScriptGetRc(modelScriptDef *s, int kind)
{
  // Label and icon stand in the opposite order to the ZVM_ENTRY_ constants, hence the table
  // instead of an offset.
  static const int entryOfKind[3] = {ZVM_ENTRY_STRING_RC, ZVM_ENTRY_ICON_RC, ZVM_ENTRY_HELP_RC};
  // Each request runs script code, so the name may differ from one call to the next and run-time
  // errors are reported as for any run.
  if (!s || !s->rc || kind < 0 || kind > 2 || !modelScriptRunEntry(s, entryOfKind[kind]))
    return NULL;
  // The result is a string reference, 0 for none, and is read before another call can replace it.
  int32_t word = scriptResultInt(s->context);
  scriptStringDef *str = word ? scriptStringOf(s->context, word) : NULL;
  return str && str->data ? rcFindEntry(s->rc, str->data) : NULL;
}

modelScriptDef *modelScriptFind(const modelScriptDef *ref)
{
  if (!ref || (!ref->identifier && !ref->author))
    return NULL;
  // Both texts must be set on both sides and be equal; the version is not compared. With several
  // matches the one nearest the front wins, normally the latest loaded.
  for (listDef *n = modelScriptList; n; n = n->next) {
    modelScriptDef *s = (modelScriptDef *)n->item;
    if (s->identifier && s->author && ref->identifier && ref->author && strcmp(s->identifier, ref->identifier) == 0 &&
        strcmp(s->author, ref->author) == 0)
      return s;
  }
  return NULL;
}

// Nothing here reads through p, which serves only to be looked up in the list.
modelScriptDef *modelScriptIsLoaded(const void *p)
{
  return p && listIndexOf(modelScriptList, (void *)p) >= 0 ? (modelScriptDef *)p : NULL;
}

int modelScriptCount() { return listCount(modelScriptList); }

modelScriptDef *modelScriptNth(int i)
{
  if (i < 0 || i >= modelScriptCount())
    return NULL;
  return (modelScriptDef *)listNth(&modelScriptList, i);
}

void modelScriptReset()
{
  // Freed first, while the test's own warning and run-end slots are still in place to receive what
  // zvmClose reports; the lines below then clear what those runs left behind.
  modelScriptsFreeAll();
  warnFn = defaultWarn;
  runEndFn = noRunEnd;
  runErrors.count = 0;
  lastWarned[0] = 0;
  runningScript = NULL;
  scriptDocOn(0);
}
