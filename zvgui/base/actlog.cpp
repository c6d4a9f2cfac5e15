// The action log.
#include "actlog.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "resource.h"

// NULL is the closed state. Both closing functions put it back after fclose, so no later call
// writes to a closed stream or closes it twice.
static FILE *logFile;

int logIsOpen() { return logFile != NULL; }

void logReset()
{
  if (logFile)
    fclose(logFile);
  logFile = NULL;
}

void logOpen()
{
  // The old log gets its end line before the "w" below empties the file, which may be the same
  // one.
  if (logFile)
    logClose();
  std::string path;
  rcEntryDef *e = rcFindEntry(rcAppTable(), "logFile");
  if (e && e->value) {
    path = e->value;
    // "C:\logs" becomes "C:/logs/", and "logs/" keeps its single slash.
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
      path += '/';
    for (char &c : path)
      if (c == '\\')
        c = '/';
  }
  path += "modeler.log";
  logFile = fopen(path.c_str(), "w");
  if (!logFile)
    return;
  time_t now = time(NULL);
  fprintf(logFile, "###Zevora version: %s, %s\n", __DATE__, __TIME__);
  // The text from ctime ends in its own line break, so a blank line follows.
  fprintf(logFile, "###Zevora start at: %s\n", ctime(&now));
  fflush(logFile);
}

void logPrint(const char *msg)
{
  if (!logFile)
    return;
  fprintf(logFile, "%s\n", msg ? msg : "");
  fflush(logFile);
}

// Formats into a buffer that grows to fit, so long paths are kept whole.
static void logPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void logPrintf(const char *fmt, ...)
{
  if (!logFile || !fmt)
    return;
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  // A negative count is a formatting error, and the message is dropped.
  if (n < 0)
    return;
  // n leaves out the terminating zero, so 255 characters still fit and 256 go to the larger
  // buffer.
  if ((size_t)n < sizeof small) {
    logPrint(small);
    return;
  }
  std::string big((size_t)n + 1, '\0');
  // The first vsnprintf used up ap, so the arguments are started afresh for the second pass.
  va_start(ap, fmt);
  vsnprintf(&big[0], big.size(), fmt, ap);
  va_end(ap);
  // Drops the extra byte that held vsnprintf's terminating zero.
  big.resize((size_t)n);
  logPrint(big.c_str());
}

// The callers' formats are their own constants, each taking the one argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void logPrintStr(const char *fmt, const char *arg) { logPrintf(fmt, arg); }
void logPrintInt(const char *fmt, int arg) { logPrintf(fmt, arg); }
void logPrintFloat(const char *fmt, float arg) { logPrintf(fmt, (double)arg); }
#pragma GCC diagnostic pop

void logPrintVector(const char *label, const float v[3])
{
  if (!logFile || !v)
    return;
  fprintf(logFile, "%s (%g, %g, %g)\n", label ? label : "", (double)v[0], (double)v[1], (double)v[2]);
  fflush(logFile);
}

void logClose()
{
  if (!logFile)
    return;
  time_t now = time(NULL);
  fprintf(logFile, "###Zevora end at: %s\n", ctime(&now));
  fclose(logFile);
  logFile = NULL;
}
