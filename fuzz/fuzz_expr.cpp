// Evaluates the input as one expression, without and with a variable
// callback.  Besides the sanitizers: an error gives 0.0, the same text gives
// the same answer twice (rand aside) and read once (exprCompile, exprRun),
// and the callback only sees lower-case names of letters and '_'.
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "expr.h"
#include "zvmem.h"

namespace {

double variable(const char *name)
{
  if (!name[0])
    abort();
  for (const char *c = name; *c; c++)
    if (!(islower((unsigned char)*c) || *c == '_'))
      abort();
  return (double)strlen(name);
}

void check(const std::string &text, double (*var)(const char *))
{
  int error = -1;
  double v = exprEvaluate(text.c_str(), &error, var);
  if (error != 0 && error != 1)
    abort();
  if (error && v != 0.0)
    abort();
  int again = -1;
  double w = exprEvaluate(text.c_str(), &again, var);
  if (again != error || (!error && !(v == w || (v != v && w != w))))
    abort();
  // Read once, the text gives the same.
  exprProgramDef *prog = exprCompile(text.c_str());
  int once = -1;
  double u = exprRun(prog, &once, var);
  exprProgramFree(prog);
  if (once != error || memcmp(&u, &v, sizeof u) != 0)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > 1 << 16)
    return 0;
  int64_t before = memLiveBlocks();
  // The text ends at the first NUL, as a C string does.
  std::string text((const char *)data, size);
  text = text.c_str();
  std::string lower = text;
  for (char &c : lower)
    c = (char)tolower((unsigned char)c);
  if (lower.find("rand") == std::string::npos) {
    check(text, NULL);
    check(text, variable);
  } else {
    int error = -1;
    exprEvaluate(text.c_str(), &error, variable);
  }
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
