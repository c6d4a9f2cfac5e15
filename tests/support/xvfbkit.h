// A private X server for tests that look at real windows: Xvfb started on a
// display number it picks itself, stopped when the record goes.
#pragma once

#include <sys/types.h>

#include <string>

// An Xvfb server of this test's own on a display number it picks itself.
struct xvfbDef {
  pid_t pid = -1;
  int display = -1;

  // 1 when the server runs; otherwise 0 and why says what failed.
  int start(std::string *why);
  void stop();
  std::string name() const { return ":" + std::to_string(display); }
  ~xvfbDef() { stop(); }
};
