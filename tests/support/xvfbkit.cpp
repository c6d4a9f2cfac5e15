// The tests' private X server.
#include "xvfbkit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs Xvfb as a child process and learns its display number through a pipe. The child inherits
// the write end, while the parent polls the read end until a newline completes the number.
// Stopping also reaps the child and resets pid, so a repeated stop does nothing.
int xvfbDef::start(std::string *why)
{
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return 0;
  }
  pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    close(fds[0]);
    char fd[16];
    snprintf(fd, sizeof fd, "%d", fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp", (char *)NULL);
    _exit(127);
  }
  // With the parent's write end open, read would not report end of file when the server exits
  // early.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    *why = "cannot fork";
    return 0;
  }
  // The server writes its display number when it is ready.
  std::string number;
  struct pollfd p = {fds[0], POLLIN, 0};
  for (int waited = 0; waited < 15000 && number.find('\n') == std::string::npos; waited += 100) {
    if (poll(&p, 1, 100) <= 0)
      continue;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0)
      break;
    number.append(buf, (size_t)n);
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb is not installed or did not start";
    stop();
    return 0;
  }
  display = atoi(number.c_str());
  return 1;
}

void xvfbDef::stop()
{
  // A pid of 0 or -1 would make kill signal many processes at once.
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; i++) {
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    usleep(100 * 1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  pid = -1;
}
