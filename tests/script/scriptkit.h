// Helpers of the script engine tests: the run-time error collector and a
// context whose builtins are called with the words a script would pass.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <stdio.h>
#include <stdlib.h>

#include "scrctx.h"
#include "zvsrun.h"

// Every run-time error text of the collecting contexts, oldest first.
inline std::vector<std::string> &scriptErrors()
{
  static std::vector<std::string> errors;
  return errors;
}
inline void scriptCollectError(const char *text) { scriptErrors().push_back(text); }

// A fresh context reporting into scriptErrors (emptied), freed at the end.
struct scriptKitContext {
  scriptContextDef *ctx;
  scriptKitContext()
  {
    ctx = scriptContextNew(0);
    scriptSetErrorCallback(ctx, scriptCollectError);
    scriptErrors().clear();
  }
  ~scriptKitContext() { scriptContextFree(ctx); }
  scriptKitContext(const scriptKitContext &) = delete;
  scriptKitContext &operator=(const scriptKitContext &) = delete;
  // A builtin called with the argument words a script would pass.
  int32_t operator()(vmSyscallFn fn, std::initializer_list<int32_t> words)
  {
    int32_t args[VM_SYSCALL_MAX_ARGS] = {0, 0, 0, 0, 0, 0, 0};
    int i = 0;
    for (int32_t w : words)
      args[i++] = w;
    return fn(ctx, args);
  }
};

// What the zvsrun command's work printed and returned.
struct scriptRunResultDef {
  int code;
  std::string out, err;
};

// zvsRunMain with these words after the program name, its streams captured.
inline scriptRunResultDef scriptRun(std::vector<std::string> args)
{
  std::vector<char *> argv;
  static char prog[] = "zvsrun";
  argv.push_back(prog);
  for (std::string &a : args)
    argv.push_back(&a[0]);
  char *ob = NULL, *eb = NULL;
  size_t ol = 0, el = 0;
  FILE *out = open_memstream(&ob, &ol), *err = open_memstream(&eb, &el);
  scriptRunResultDef r;
  r.code = zvsRunMain((int)argv.size(), argv.data(), out, err);
  fclose(out);
  fclose(err);
  r.out.assign(ob, ol);
  r.err.assign(eb, el);
  free(ob);
  free(eb);
  return r;
}
