// Ray-tracing command and the launch of external renderers.
#include "rendercmd.h"

#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "actlog.h"
#include "commands.h"
#include "exportkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "msgdlg.h"
#include "paths.h"
#include "raytrace.h"
#include "rtrace.h"
#include "rtwin.h"
#include "timer.h"
#include "zvmem.h"

extern char **environ;

// ---- Ray Tracing ------------------------------------------------------------------------

int raytraceJobFill(raytraceDef *job)
{
  raytraceEmpty(job);
  int objects = listCount(modDoc.objects), lights = listCount(modDoc.lights);
  if (objects > 0) {
    job->meshes = (obj3dDef **)memCalloc(objects, sizeof(obj3dDef *));
    if (!job->meshes)
      return 0;
  }
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *obj = (modObjDef *)n->item;
    if (!obj->visible)
      continue;
    obj3dDef *copy = exportDrawnMesh(obj);
    if (!copy) {
      raytraceEmpty(job);
      return 0;
    }
    job->meshes[job->nbMeshes++] = copy;
  }
  if (lights > 0) {
    job->lights = (lightDef *)memCalloc(lights, sizeof(lightDef));
    if (!job->lights) {
      raytraceEmpty(job);
      return 0;
    }
  }
  for (listDef *n = modDoc.lights; n; n = n->next)
    job->lights[job->nbLights++] = *(const lightDef *)(const sceneLightDef *)n->item;
  return 1;
}

int mnuRenderingRaytracing(graphObjDef *)
{
  logPrint("open ray tracing");
  raytraceDef *job = modDoc.raytrace;
  if (!job || !raytraceJobFill(job))
    return 1;
  job->progress = raytraceProgress;
  if (raytraceParamsDialog(job, &modDoc)) {
    raytraceProgressOpen(job);
    raytraceRender(job);
    raytraceProgressClose(job);
    if (job->result)
      rasterWindow(job->result);
  }
  // A cancelled dialog too: the copies are never kept for the next render.
  raytraceEmpty(job);
  return 1;
}

// ---- renderer command lines -------------------------------------------------------------

static int refuse(char *why, int whySize, const char *reason)
{
  if (why && whySize > 0)
    snprintf(why, (size_t)whySize, "%s", reason);
  return 0;
}

int renderCommandCheck(const char *format, char *why, int whySize)
{
  if (!format || !format[0])
    return refuse(why, whySize, "The command line is empty.");
  int files = 0;
  for (const char *c = format; *c; c++) {
    if (*c != '%')
      continue;
    if (c[1] == '%') {
      c++;
      continue;
    }
    if (c[1] != 's')
      return refuse(why, whySize,
                    "The command line may hold no other conversion than the one %s that receives the file "
                    "name (write %% for a percent sign).");
    files++;
    c++;
  }
  if (files == 0)
    return refuse(why, whySize, "The command line must hold one %s, which receives the file name.");
  if (files > 1)
    return refuse(why, whySize, "The command line must hold only one %s, which receives the file name.");
  return 1;
}

int cmdSplitWords(const char *line, char ***words)
{
  *words = NULL;
  std::vector<std::string> found;
  const char *c = line ? line : "";
  for (;;) {
    while (*c == ' ')
      c++;
    if (!*c)
      break;
    const char *start = c, *end;
    if (*c == '"') {
      start = ++c;
      while (*c && *c != '"')
        c++;
      end = c;
    } else {
      while (*c && *c != ' ')
        c++;
      end = c;
    }
    found.emplace_back(start, (size_t)(end - start));
    if (*c)
      c++;
  }
  char **out = (char **)memCalloc((int64_t)found.size() + 1, sizeof(char *));
  if (!out)
    return -1;
  for (size_t i = 0; i < found.size(); i++) {
    out[i] = memStrdup(found[i].c_str());
    if (!out[i]) {
      cmdWordsFree(out);
      return -1;
    }
  }
  *words = out;
  return (int)found.size();
}

void cmdWordsFree(char **words)
{
  if (!words)
    return;
  for (char **w = words; *w; w++)
    memFree(*w);
  memFree(words);
}

// Processes started and not collected yet.
static std::vector<pid_t> started;

// How often the event loop looks for renderers that have ended.
enum { REAP_PERIOD_MS = 250 };

// Collects the started processes that have ended.
static void collectEnded()
{
  for (size_t i = 0; i < started.size();) {
    pid_t r = waitpid(started[i], NULL, WNOHANG);
    if (r == 0) {
      i++;
      continue;
    }
    started.erase(started.begin() + (long)i);
  }
}

// The timer running fn, or NULL.
static listDef *timerNodeOf(timerFn fn)
{
  for (listDef *n = timerList(); n; n = n->next)
    if (((timerDef *)n->item)->fn == fn)
      return n;
  return NULL;
}

// The timer that collects ended renderers while the modeler runs, so none
// lingers as a zombie; it removes itself once none is left.  It is found by
// its action rather than by a kept id, which a reset of the timers would
// leave naming another timer.
static void reapTick(void *);

// Removes the reap timer once no started process is left to collect.
static void dropIdleReapTimer()
{
  listDef *n = timerNodeOf(reapTick);
  if (started.empty() && n)
    timerRemove(n->id);
}

static void reapTick(void *)
{
  collectEnded();
  dropIdleReapTimer();
}

int runCmdWait(int pid)
{
  for (size_t i = 0; i < started.size(); i++) {
    if (started[i] != pid)
      continue;
    started.erase(started.begin() + (long)i);
    dropIdleReapTimer();
    int status = 0;
    pid_t r;
    do
      r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid ? status : -1;
  }
  return -1;
}

static const char *spawnErrorText(int error)
{
  switch (error) {
    case ENOENT: return "File or path is not found";
    case E2BIG: return "Argument list exceeds 1024 bytes";
    case ENOEXEC: return "Specified file is not executable or has invalid executable-file format";
    case ENOMEM: return "Not enough memory is available to execute new process";
    case EINVAL: return "mode argument is invalid";
    default: return "Undefined error";
  }
}

// Starts words[0] with the words as arguments (the first as its file name).
// shown is the command line named in the failure message.
static int spawnWords(const char *shown, char **words, int count, int showErrors)
{
  collectEnded();
  int error = EINVAL;
  pid_t pid = -1;
  if (count > 0) {
    std::vector<char *> argv(words, words + count);
    std::string name = fileBaseName(words[0]);
    argv[0] = &name[0];
    argv.push_back(NULL);
    error = posix_spawnp(&pid, words[0], NULL, NULL, argv.data(), environ);
  }
  if (error == 0) {
    started.push_back(pid);
    if (!timerNodeOf(reapTick))
      timerAdd(REAP_PERIOD_MS, reapTick, NULL);
    return (int)pid;
  }
  if (showErrors) {
    std::string text = std::string("running :\n") + (shown ? shown : "") + "\n";
    for (int i = 1; i < count; i++)
      text += std::string("  ") + words[i] + "\n";
    text += "returns :\n";
    text += spawnErrorText(error);
    warningDialog("Launch Cmd", text.c_str(), "Ok", NULL, NULL);
  }
  return -1;
}

int runCmd(const char *cmdLine, int showErrors)
{
  char **words = NULL;
  int count = cmdSplitWords(cmdLine, &words);
  int pid = spawnWords(cmdLine, words, count < 0 ? 0 : count, showErrors);
  cmdWordsFree(words);
  return pid;
}

// One word of a checked format with "%s" replaced by path and "%%" by "%".
static std::string formatWord(const char *word, const char *path)
{
  std::string out;
  for (const char *c = word; *c; c++) {
    if (*c == '%' && (c[1] == 's' || c[1] == '%')) {
      if (c[1] == 's')
        out += path;
      else
        out += '%';
      c++;
      continue;
    }
    out += *c;
  }
  return out;
}

int renderCommandRun(const char *format, const char *path, int showErrors)
{
  char why[256];
  if (!renderCommandCheck(format, why, (int)sizeof why)) {
    if (showErrors) {
      std::string text = std::string("The renderer command line\n") + (format ? format : "") +
                         "\nis refused:\n" + why;
      warningDialog("Launch Cmd", text.c_str(), "Ok", NULL, NULL);
    }
    return -1;
  }
  char **words = NULL;
  int count = cmdSplitWords(format, &words);
  if (count < 0)
    return -1;
  // The path goes into its word after the split: it never becomes more
  // than one argument.
  std::string shown;
  for (int i = 0; i < count; i++) {
    std::string w = formatWord(words[i], path ? path : "");
    char *copy = memStrdup(w.c_str());
    if (!copy) {
      cmdWordsFree(words);
      return -1;
    }
    memFree(words[i]);
    words[i] = copy;
    shown += (i ? " " : "") + w;
  }
  int pid = spawnWords(shown.c_str(), words, count, showErrors);
  cmdWordsFree(words);
  return pid;
}

// ---- installation -----------------------------------------------------------------------

void renderCommandsInstall() { appSetCommand(CMD_raytraceWindow, mnuRenderingRaytracing); }

void renderCommandsReset()
{
  started.clear();
  dropIdleReapTimer();
}
