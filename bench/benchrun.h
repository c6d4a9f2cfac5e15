// Side-by-side runner shared by the benchmarks.
//
// Every sample of every side runs in a fresh process: the program runs itself
// again with "--sample CASE SIDE KEEP HINT", so neither side reuses pages the
// other has faulted in or memory the other has freed.  Samples alternate the
// order of the sides all the same (ours first on even samples, the peer first
// on odd ones).  Each side of each case is measured BENCH_SAMPLES times
// (default 5, at least 5 counts): the median with min and max is printed,
// with the process's peak resident memory and what the timed work added to
// it, and the memory ratio of both (whole process, work added).  The whole
// set runs twice: with glibc's allocator as it comes, and with it told to
// keep freed memory for reuse (no mmap for large blocks, no trim), the same
// setting for both sides.
//
// A case prepares its input, calls benchStart() right before the timed work
// and benchStop() right after it, and returns a count of what it built or
// drew; the runner checks that ours and the peer's counts agree as closely as
// the case says they must.  The last line printed is the time ratio ours / peer (lower
// is better): the geometric mean over the cases of the ratio of medians,
// reference cases left out.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <math.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char **environ;

enum { BENCH_OURS = 0, BENCH_PEER = 1 };

struct benchCaseDef {
  const char *name;
  // Runs one side once.  hint is ours' count from an earlier sample (0 while
  // unknown), for a peer that must be asked for the same amount of work.
  // Returns the count of what was built or drawn; note (noteSize bytes,
  // empty on entry) may receive a line about the result (its error, say).
  long (*run)(int side, long hint, char *note, int noteSize);
  // How far the two sides' counts may differ, as a fraction of ours: 0 for
  // exactly equal, negative when they need not agree (they are printed).
  double countTolerance;
  // A reference case is measured and printed like the others but left out
  // of the last line's mean (a peer set up differently, for comparison).
  bool reference = false;
  // Set for the peer's sample processes only: glibc tunables, such as
  // "glibc.malloc.hugetlb=1" for a peer whose allocator asks for huge pages
  // like ours (NULL: the environment as it is).
  const char *peerTunables = NULL;
};

// ---- In the sample process ----------------------------------------------------

struct benchSampleDef {
  std::chrono::steady_clock::time_point t0;
  double seconds;
  long baseKb;        // resident memory when the timed work began
  long extraPeakKb;   // set by a case whose peer runs as its own child process
  int keep;           // the allocator keeps freed memory (see benchChild)
};

inline benchSampleDef benchSample;

// Resident memory in KB from /proc/self/status ("VmRSS" or "VmHWM").
inline long benchStatusKb(const char *key)
{
  FILE *f = fopen("/proc/self/status", "r");
  if (!f)
    return 0;
  char line[256];
  long kb = 0;
  size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, key, n) && line[n] == ':') {
      kb = atol(line + n + 1);
      break;
    }
  fclose(f);
  return kb;
}

inline void benchStart()
{
  // Reset the peak to the current size, so the peak read at the end belongs
  // to the timed work (input and start-up excluded).
  FILE *f = fopen("/proc/self/clear_refs", "w");
  if (f) {
    fputs("5", f);
    fclose(f);
  }
  benchSample.baseKb = benchStatusKb("VmRSS");
  benchSample.t0 = std::chrono::steady_clock::now();
}

inline void benchStop()
{
  benchSample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - benchSample.t0).count();
}

// Runs one sample and prints "time count peakKb baseKb" and the note.
inline int benchChild(const benchCaseDef *c, int side, int keep, long hint)
{
  benchSample.keep = keep;
  if (keep) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
    mallopt(M_TOP_PAD, 64 << 20);
  }
  char note[256] = "";
  long count = c->run(side, hint, note, sizeof note);
  long peak = benchStatusKb("VmHWM");
  if (benchSample.extraPeakKb > peak)
    peak = benchSample.extraPeakKb;
  printf("%.9f %ld %ld %ld %s\n", benchSample.seconds, count, peak, benchSample.baseKb, note);
  fflush(stdout);
  return 0;
}

// Reads fd to its end into *into (cleared first) and closes it.
inline void benchReadAll(int fd, std::string *into)
{
  into->clear();
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    into->append(buf, (size_t)n);
  close(fd);
}

// The environment of a program a sample runs as (part of) its work: in a
// sample that keeps freed memory the child's allocator is told the same
// through glibc's tunables, so that both sides run with the same setting.
// tunable holds the text the list points into.
inline std::vector<char *> benchChildEnv(std::string *tunable)
{
  *tunable = "GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=2147483647:"
             "glibc.malloc.top_pad=67108864";
  std::vector<char *> env;
  for (char **e = environ; *e; e++)
    if (!benchSample.keep || strncmp(*e, "GLIBC_TUNABLES=", 15))
      env.push_back(*e);
  if (benchSample.keep)
    env.push_back(&(*tunable)[0]);
  env.push_back(NULL);
  return env;
}

// Runs a program found on PATH in folder dir (NULL: the current one), with
// the environment of benchChildEnv, and waits for it: its exit status, -1
// when it could not be started or did not exit.  Its standard error goes to
// *err when err is given; the rest of its output is thrown away.
inline int benchRunQuiet(std::vector<std::string> args, const char *dir = NULL, std::string *err = NULL)
{
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(&a[0]);
  argv.push_back(NULL);
  std::string tunable;
  std::vector<char *> env = benchChildEnv(&tunable);
  int fds[2] = {-1, -1};
  if (err && pipe(fds) != 0)
    return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (err) {
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  if (dir)
    posix_spawn_file_actions_addchdir_np(&fa, dir);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, NULL, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  if (err) {
    close(fds[1]);
    benchReadAll(fds[0], err);
  }
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program found on PATH as one timed piece of work, from its start to
// its exit, with the environment of benchChildEnv: its standard output in
// *out, its peak resident memory in benchSample.extraPeakKb.  0 when it ran
// and exited with status 0.
inline int benchRunTimed(std::vector<std::string> args, std::string *out)
{
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(&a[0]);
  argv.push_back(NULL);
  std::string tunable;
  std::vector<char *> env = benchChildEnv(&tunable);
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid;
  benchStart();
  int rc = posix_spawnp(&pid, argv[0], &fa, NULL, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  benchReadAll(fds[0], out);
  int status = 0;
  struct rusage ru;
  memset(&ru, 0, sizeof ru);
  pid_t done = rc == 0 ? wait4(pid, &status, 0, &ru) : -1;
  benchStop();
  // The whole child is the work: its peak is what the work added.
  benchSample.extraPeakKb = ru.ru_maxrss;
  benchSample.baseKb = 0;
  return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// ---- In the parent ------------------------------------------------------------

struct benchResultDef {
  double seconds;
  long count, peakKb, baseKb;
  std::string note;
  bool ok;
};

inline benchResultDef benchSpawn(const char *self, int caseIndex, int side, int keep, long hint,
                                 const char *tunables = NULL)
{
  benchResultDef r = {0, 0, 0, 0, "", false};
  std::string a[] = {self, "--sample", std::to_string(caseIndex), std::to_string(side), std::to_string(keep),
                     std::to_string(hint)};
  char *argv[] = {&a[0][0], &a[1][0], &a[2][0], &a[3][0], &a[4][0], &a[5][0], NULL};
  int fds[2];
  if (pipe(fds) != 0)
    return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char *> env;
  std::string tunable = tunables ? std::string("GLIBC_TUNABLES=") + tunables : "";
  for (char **e = environ; *e; e++)
    if (!tunables || strncmp(*e, "GLIBC_TUNABLES=", 15))
      env.push_back(*e);
  if (tunables)
    env.push_back(&tunable[0]);
  env.push_back(NULL);
  pid_t pid;
  int rc = posix_spawn(&pid, self, &fa, NULL, argv, env.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  benchReadAll(fds[0], &out);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return r;
  // The result is the last line the sample printed.
  size_t end = out.find_last_not_of('\n');
  if (end == std::string::npos)
    return r;
  size_t start = out.rfind('\n', end);
  std::string line = out.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
  int used = 0;
  if (sscanf(line.c_str(), "%lf %ld %ld %ld %n", &r.seconds, &r.count, &r.peakKb, &r.baseKb, &used) < 4)
    return r;
  r.note = line.substr((size_t)used);
  r.ok = true;
  return r;
}

struct benchStatsDef {
  double median, min, max;
  long peakKb, workKb;  // medians
};

inline benchStatsDef benchStats(std::vector<benchResultDef> &rs)
{
  std::vector<double> t;
  std::vector<long> peak, work;
  for (auto &r : rs) {
    t.push_back(r.seconds);
    peak.push_back(r.peakKb);
    work.push_back(r.peakKb - r.baseKb);
  }
  std::sort(t.begin(), t.end());
  std::sort(peak.begin(), peak.end());
  std::sort(work.begin(), work.end());
  size_t m = t.size() / 2;
  benchStatsDef s;
  s.median = t.size() % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
  s.min = t.front();
  s.max = t.back();
  s.peakKb = peak[m];
  s.workKb = work[m];
  return s;
}

inline std::string benchSecondsText(double s)
{
  char buf[32];
  if (s < 0.01)
    snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
  else
    snprintf(buf, sizeof buf, "%.3f s", s);
  return buf;
}

// The processors the runner was started on, kept in the environment that
// the sample processes inherit (benchUnpin gives them back to a sample).
inline void benchKeepStartingProcessors()
{
  if (getenv("BENCH_START_CPUS"))
    return;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return;
  std::string list;
  for (int i = 0; i < CPU_SETSIZE; i++)
    if (CPU_ISSET(i, &set))
      list += (list.empty() ? "" : ",") + std::to_string(i);
  if (!list.empty())
    setenv("BENCH_START_CPUS", list.c_str(), 1);
}

// Pins the runner, and so every sample process it starts, to the processor
// it runs on, unless BENCH_NO_PIN is set: on a virtual machine one processor
// can run the same code much slower than another for minutes at a time, for
// both sides alike.  The processor, or -1 when not pinned.
inline int benchPinToThisProcessor()
{
  int cpu = getenv("BENCH_NO_PIN") ? -1 : sched_getcpu();
  if (cpu < 0)
    return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

// In the runner (not a --sample process) pins as benchPinToThisProcessor does
// and says where; extra (may be empty) follows the processor in the line.
// benchMain calls it, so every bench pins alike; a bench that has more to
// say about its placement calls it first with its own extra, and the later
// calls do nothing.
inline void benchPinRunner(int argc, char **argv, const char *extra)
{
  static bool done = false;
  if (done || (argc > 1 && !strcmp(argv[1], "--sample")))
    return;
  done = true;
  benchKeepStartingProcessors();
  int cpu = benchPinToThisProcessor();
  if (cpu >= 0)
    printf("every sample on processor %d%s (BENCH_NO_PIN=1: anywhere)\n", cpu, extra);
}

// Lets a sample process that runs threads of its own use again every
// processor the runner was started on (all the system has when unknown).
inline void benchUnpin()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  int any = 0;
  if (const char *list = getenv("BENCH_START_CPUS")) {
    for (const char *p = list; *p;) {
      char *end;
      long i = strtol(p, &end, 10);
      if (end == p)
        break;
      if (i >= 0 && i < CPU_SETSIZE) {
        CPU_SET((int)i, &set);
        any = 1;
      }
      p = *end == ',' ? end + 1 : end;
    }
  }
  if (!any) {
    long n = sysconf(_SC_NPROCESSORS_CONF);
    for (long i = 0; i < n && i < CPU_SETSIZE; i++)
      CPU_SET((int)i, &set);
  }
  sched_setaffinity(0, sizeof set, &set);
}

// The benchmark's main.  title is printed first; peerName names the peer.
// Returns 1 when a sample failed or counts that must agree differ.
inline int benchMain(int argc, char **argv, const char *title, const char *peerName, const benchCaseDef *cases,
                     int nCases)
{
  if (argc == 6 && !strcmp(argv[1], "--sample")) {
    int c = atoi(argv[2]);
    if (c < 0 || c >= nCases)
      return 2;
    return benchChild(&cases[c], atoi(argv[3]), atoi(argv[4]), atol(argv[5]));
  }
  benchPinRunner(argc, argv, "");
  int samples = 5;
  if (const char *s = getenv("BENCH_SAMPLES"))
    samples = std::max(5, atoi(s));
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0)
    return 1;
  self[len] = 0;
  const char *only = getenv("BENCH_CASE");  // a substring of the case names to run
  printf("%s\n", title);
  printf("each sample in its own process, order of the sides alternating; %d samples per side;\n"
         "time median (min .. max); peak RSS of the sample process (and what the timed work added)\n",
         samples);
  double logSum[2] = {0, 0};
  int nLogs = 0, bad = 0;
  for (int keep = 0; keep < 2; keep++) {
    printf("\n-- glibc malloc %s\n", keep ? "told to keep freed memory (M_MMAP_MAX 0, no trim), both sides"
                                          : "as it comes");
    for (int c = 0; c < nCases; c++) {
      if (only && !strstr(cases[c].name, only))
        continue;
      std::vector<benchResultDef> res[2];
      long hint = 0;
      for (int s = 0; s < samples; s++)
        for (int k = 0; k < 2; k++) {
          int side = (s % 2 == 0) ? k : 1 - k;
          benchResultDef r = benchSpawn(self, c, side, keep, side == BENCH_PEER ? hint : 0,
                                        side == BENCH_PEER ? cases[c].peerTunables : NULL);
          if (!r.ok) {
            printf("%s: a sample of %s failed\n", cases[c].name, side ? "the peer" : "ours");
            return 1;
          }
          if (side == BENCH_OURS)
            hint = r.count;
          res[side].push_back(r);
        }
      benchStatsDef st[2] = {benchStats(res[0]), benchStats(res[1])};
      printf("%s\n", cases[c].name);
      for (int side = 0; side < 2; side++) {
        const benchResultDef &r = res[side][0];
        printf("  %-5s %s (%s .. %s)  peak %ld MB (+%ld MB)  count %ld%s%s\n", side ? "peer" : "ours",
               benchSecondsText(st[side].median).c_str(), benchSecondsText(st[side].min).c_str(),
               benchSecondsText(st[side].max).c_str(), st[side].peakKb / 1024, st[side].workKb / 1024, r.count,
               r.note.empty() ? "" : "  ", r.note.c_str());
      }
      bool agree = true;
      for (int side = 0; side < 2; side++)
        for (auto &r : res[side])
          agree = agree && r.count == res[side][0].count;
      if (cases[c].countTolerance >= 0)
        agree = agree && fabs((double)res[0][0].count - (double)res[1][0].count) <=
                             cases[c].countTolerance * fabs((double)res[0][0].count);
      if (!agree) {
        printf("  COUNTS DIFFER: the sides did not do the same work\n");
        bad = 1;
      }
      double ratio = st[0].median / st[1].median;
      printf("  time ours / %s %.3f   memory ours / peer %.2f (work added %.2f)%s\n", peerName, ratio,
             (double)st[0].peakKb / (double)std::max(1L, st[1].peakKb),
             (double)st[0].workKb / (double)std::max(1L, st[1].workKb),
             cases[c].reference ? "   (reference, not in the last line)" : "");
      fflush(stdout);
      if (cases[c].reference)
        continue;
      logSum[keep] += log(ratio);
      if (keep == 0)
        nLogs++;
    }
  }
  if (nLogs == 0)
    return 1;
  printf("ratio (time ours / %s, geometric mean of medians, lower is better): %.3f; with freed memory kept %.3f\n",
         peerName, exp(logSum[0] / nLogs), exp(logSum[1] / nLogs));
  return bad;
}
