// The SDL2 backend: synthetic SDL input under the offscreen driver reaches
// the window callbacks exactly as headless input does; real windows under an
// Xvfb server of the test's own show their framebuffers pixel for pixel and
// carry the clipboard; sound through the disk driver writes what was queued.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "sdl.h"
#include "services.h"
#include "tables.h"
#include "testkit.h"
#include "xvfbkit.h"
#include "zvmem.h"

// Xlib's headers come with SDL2's development package.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// SDL's video start-up opens libdbus, which keeps a buffer to the end of the
// process (SDL 2.26 cannot shut it down): not a leak of ours.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// Found by argument lookup, so they live beside harnessEventDef.
static bool operator==(const harnessEventDef &a, const harnessEventDef &b)
{
  return a.key == b.key && a.kind == b.kind && a.x == b.x && a.y == b.y && a.code == b.code;
}

static std::ostream &operator<<(std::ostream &os, const harnessEventDef &e)
{
  return os << "{key " << e.key << " kind " << e.kind << " at " << e.x << "," << e.y << " code 0x" << std::hex
            << e.code << std::dec << "}";
}

extern char **environ;

namespace {

// ---- environment ----

// Sets variables for one test and puts the old values back afterwards.
struct envGuard {
  std::vector<std::pair<std::string, std::string>> saved;  // value "" = unset, else "=" + value
  void set(const char *name, const char *value)
  {
    const char *old = getenv(name);
    saved.push_back({name, old ? std::string("=") + old : std::string()});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~envGuard()
  {
    for (size_t i = saved.size(); i-- > 0;) {
      if (saved[i].second.empty())
        unsetenv(saved[i].first.c_str());
      else
        setenv(saved[i].first.c_str(), saved[i].second.c_str() + 1, 1);
    }
  }
};

int exitCalls;
void countExit(int) { exitCalls++; }

// The platform on the SDL backend with the video driver the test chose.
class sdlTest : public ::testing::Test {
 protected:
  envGuard env;
  int started = 0;

  int startSdl()
  {
    platformReset();
    backendStop();
    servicesReset();
    harnessClearRecords();
    harnessSetHandler(harnessHandler());
    exitCalls = 0;
    if (!backendUse(&backendSdl))
      return 0;
    trigInit();
    colorTablesInit();
    platformInit();
    platformSetExitHook(countExit);
    started = 1;
    return 1;
  }
  void TearDown() override
  {
    platformReset();
    backendStop();
    servicesReset();
    harnessClearRecords();
  }
};

class sdlOffscreen : public sdlTest {
 protected:
  void SetUp() override
  {
    env.set("SDL_VIDEODRIVER", "offscreen");
    env.set("SDL_AUDIODRIVER", "dummy");
    if (!startSdl())
      GTEST_SKIP() << "SDL's offscreen video driver cannot start here";
  }
};

// Events of the kinds the input tests look at (no resizes, activations).
std::vector<harnessEventDef> inputEvents()
{
  std::vector<harnessEventDef> out;
  for (const harnessEventDef &e : harnessEvents())
    if (e.kind != ZVEV_RESIZE && e.kind != ZVEV_ACTIVATE)
      out.push_back(e);
  return out;
}

TEST_F(sdlOffscreen, mouseAndWheelEventsBecomeTheLibraryKinds)
{
  int win = harnessOpenWindow("mouse", 200, 150);
  ASSERT_NE(win, 0);
  ASSERT_TRUE(sdlWindowExists(win));
  harnessDrain();
  harnessClearRecords();
  int wx, wy, ww, wh;
  ASSERT_TRUE(sdlWindowRect(win, &wx, &wy, &ww, &wh));
  EXPECT_EQ(ww, 200);
  EXPECT_EQ(wh, 150);

  sdlPushMouseButton(win, 10, 20, RAW_BUTTON_LEFT, 1);
  sdlPushMouseMotion(win, 30, 40);  // every move is its own drag, as on every backend
  sdlPushMouseMotion(win, 31, 41);
  sdlPushMouseButton(win, 31, 41, RAW_BUTTON_LEFT, 0);
  sdlPushMouseButton(win, 5, 6, RAW_BUTTON_RIGHT, 1);
  sdlPushMouseButton(win, 5, 6, RAW_BUTTON_RIGHT, 0);
  sdlPushMouseButton(win, 5, 6, RAW_BUTTON_MIDDLE, 1);  // no kind for it
  sdlPushMouseButton(win, 5, 6, RAW_BUTTON_MIDDLE, 0);
  sdlPushMouseMotion(win, 50, 60);
  sdlPushWheel(win, 7, 8, 1);
  sdlPushWheel(win, 7, 8, -2);
  harnessDrain();
  std::vector<harnessEventDef> want = {
      {win, ZVEV_LEFT_DOWN, 10, 20, 0},   {win, ZVEV_DRAG, 30, 40, 0},   {win, ZVEV_DRAG, 31, 41, 0},
      {win, ZVEV_LEFT_UP, 31, 41, 0},     {win, ZVEV_RIGHT_DOWN, 5, 6, 0},
      {win, ZVEV_RIGHT_UP, 5, 6, 0},      {win, ZVEV_MOVE, 50, 60, 0},
      {win, ZVEV_WHEEL_FORWARD, wx + 7, wy + 8, 0},  // screen coordinates
      {win, ZVEV_WHEEL_BACKWARD, wx + 7, wy + 8, 0},
  };
  EXPECT_EQ(inputEvents(), want);
}

// One row: SDL key names pressed in order and released in reverse, and the
// kind-3 codes a library window gets (the Ctrl key's own code left out).
struct sdlKeyRowDef {
  std::vector<const char *> keys;
  std::vector<int> codes;
};

TEST_F(sdlOffscreen, keysGiveTheCodesOfTheKeyMap)
{
  const sdlKeyRowDef rows[] = {
      {{"Right"}, {0xFF00}},
      {{"PageUp"}, {0xFF04}},
      {{"Home"}, {0xFF06}},
      {{"Delete"}, {0xFF09}},
      {{"Left Ctrl", "Space"}, {0xFF0A, ' '}},
      {{"Left Ctrl", "S"}, {0xFF0A, 19}},
      {{"Left Ctrl", "C"}, {0xFF20, 3}},
      {{"Left Ctrl", "A"}, {0xFF06, 1}},
      {{"Escape"}, {0xFF30, 27}},
      {{"Left Ctrl", "Escape"}, {0xFFFF, 27}},
      {{"Left Shift"}, {0xFF40}},
      {{"Right Shift"}, {0xFF41}},
      {{"Right Ctrl"}, {0xFF46}},
      {{"Left Alt"}, {0xFF4A}},
      {{"Right Alt"}, {0xFF50}},
      {{"F1"}, {0xFF80}},
      {{"F10"}, {0xFF89}},
      {{"F11"}, {0xFF8A}},
      {{"F12"}, {0xFF8B}},
      {{"Left Ctrl", "1"}, {0xFE31}},
      {{"Left Ctrl", "Q"}, {0xFE51, 17}},
      {{"Left Ctrl", "Keypad 1"}, {0xFE61}},
      {{"A"}, {}},
      {{"Return"}, {13}},
      {{"Backspace"}, {8}},
      {{"Tab"}, {9}},
  };
  int win = harnessOpenWindow("keys", 100, 100);
  harnessDrain();
  for (const sdlKeyRowDef &row : rows) {
    SCOPED_TRACE(row.keys.back());
    harnessClearRecords();
    for (const char *k : row.keys)
      ASSERT_TRUE(sdlPushKey(win, k, 1));
    for (size_t i = row.keys.size(); i-- > 0;)
      sdlPushKey(win, row.keys[i], 0);
    harnessDrain();
    std::vector<int> codes;
    for (const harnessEventDef &e : harnessEventsOfKind(ZVEV_KEY))
      if (!(row.keys.size() > 1 && e.code == ZVKEY_CTRL))
        codes.push_back(e.code);
    EXPECT_EQ(codes, row.codes);
  }
}

TEST_F(sdlOffscreen, textArrivesAsCp1252CharactersAtThePointer)
{
  int win = harnessOpenWindow("text", 100, 100);
  harnessDrain();
  sdlPushMouseMotion(win, 12, 34);
  sdlPushText(win, "a\xC3\xA9\xE2\x82\xAC");  // a, e acute, euro sign
  sdlPushText(win, "\xCE\xA9");               // omega: not in cp1252
  // Text typed with Ctrl is a shortcut: its key downs speak for it.
  sdlPushKey(win, "Left Ctrl", 1);
  sdlPushText(win, "1");
  sdlPushKey(win, "Left Ctrl", 0);
  harnessDrain();
  std::vector<harnessEventDef> keys = harnessEventsOfKind(ZVEV_KEY);
  std::vector<harnessEventDef> want = {
      {win, ZVEV_KEY, 12, 34, 'a'},
      {win, ZVEV_KEY, 12, 34, 0xE9},
      {win, ZVEV_KEY, 12, 34, 0x80},
      {win, ZVEV_KEY, 12, 34, '?'},
      {win, ZVEV_KEY, 12, 34, ZVKEY_CTRL},
  };
  EXPECT_EQ(keys, want);
}

TEST_F(sdlOffscreen, keyPressedPumpsPendingInput)
{
  int win = harnessOpenWindow("keys", 100, 100);
  harnessDrain();
  sdlPushKey(win, "Left Shift", 1);
  EXPECT_EQ(keyPressed(ZVKEY_SHIFT), 1);  // not dispatched yet
  EXPECT_EQ(keyPressed(ZVKEY_RSHIFT), 1);  // generic Shift
  EXPECT_EQ(keyPressed(ZVKEY_CTRL), 0);
  harnessDrain();
  sdlPushKey(win, "Left Shift", 0);
  EXPECT_EQ(keyPressed(ZVKEY_SHIFT), 0);
  harnessDrain();
}

TEST_F(sdlOffscreen, mouseCaptureKeepsADragInItsWindow)
{
  int a = harnessOpenWindow("a", 100, 100, 2, 1);
  int b = harnessOpenWindow("b", 100, 100, 0, 3);
  harnessDrain();
  harnessClearRecords();
  int ax, ay, bx, by, w, h;
  sdlWindowRect(a, &ax, &ay, &w, &h);
  sdlWindowRect(b, &bx, &by, &w, &h);
  sdlPushMouseButton(a, 5, 5, RAW_BUTTON_LEFT, 1);
  harnessDrain();  // the down sets the capture
  sdlPushMouseMotion(b, 10, 10);
  sdlPushMouseButton(b, 10, 10, RAW_BUTTON_LEFT, 0);
  sdlPushMouseMotion(b, 11, 11);
  harnessDrain();
  int dx = bx + 10 - ax, dy = by + 10 - ay;
  std::vector<harnessEventDef> want = {
      {a, ZVEV_LEFT_DOWN, 5, 5, 0},
      {a, ZVEV_DRAG, dx, dy, 0},
      {a, ZVEV_LEFT_UP, dx, dy, 0},
      {b, ZVEV_MOVE, 11, 11, 0},
  };
  EXPECT_EQ(inputEvents(), want);
}

TEST_F(sdlOffscreen, onlyTheUserActivatesAndOnlyCloseBoxesClose)
{
  int deco = openWindow(1, 1, "deco", 80, 60, 1, harnessOnPaint, harnessOnEvent, harnessOnDestroy);
  int plain = openWindow(1, 1, "plain", 80, 60, 0, harnessOnPaint, harnessOnEvent, harnessOnDestroy);
  harnessDrain();
  harnessClearRecords();
  // The focus that follows our own raise is no user activation; a later one is.
  sdlPushWindowEvent(plain, SDLWIN_FOCUS_GAINED, 0, 0);
  sdlPushWindowEvent(plain, SDLWIN_FOCUS_LOST, 0, 0);
  sdlPushWindowEvent(deco, SDLWIN_FOCUS_GAINED, 0, 0);
  harnessDrain();
  EXPECT_TRUE(harnessEventsOfKind(ZVEV_ACTIVATE).empty());
  sdlPushWindowEvent(plain, SDLWIN_FOCUS_GAINED, 0, 0);
  harnessDrain();
  ASSERT_EQ(harnessEventsOfKind(ZVEV_ACTIVATE).size(), 1u);
  EXPECT_EQ(harnessEventsOfKind(ZVEV_ACTIVATE)[0].key, plain);
  activateWindow(deco);
  sdlPushWindowEvent(deco, SDLWIN_FOCUS_GAINED, 0, 0);
  harnessDrain();
  EXPECT_EQ(harnessEventsOfKind(ZVEV_ACTIVATE).size(), 1u);

  // No close box: the request is ignored.  A close box: the window goes and
  // its destroy callback runs; the record stays until closeWindow.
  sdlPushWindowEvent(plain, SDLWIN_CLOSE, 0, 0);
  sdlPushWindowEvent(deco, SDLWIN_CLOSE, 0, 0);
  harnessDrain();
  EXPECT_TRUE(sdlWindowExists(plain));
  EXPECT_FALSE(sdlWindowExists(deco));
  EXPECT_EQ(harnessDestroys(), std::vector<int>{deco});
  ASSERT_NE(windowDefOf(deco), nullptr);
  EXPECT_EQ(windowDefOf(deco)->backendOpen, 0);
  closeWindow(deco);
  EXPECT_EQ(harnessDestroys().size(), 1u);
}

TEST_F(sdlOffscreen, resizesByTheUserReachTheWindowOursDoNotComeBack)
{
  int win = harnessOpenWindow("size", 100, 80);
  harnessDrain();
  harnessClearRecords();
  sdlPushWindowEvent(win, SDLWIN_SIZE_CHANGED, 160, 120);
  harnessDrain();
  std::vector<harnessEventDef> resizes = harnessEventsOfKind(ZVEV_RESIZE);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].x, 160);
  EXPECT_EQ(resizes[0].y, 120);
  EXPECT_EQ(windowDefOf(win)->fbWidth, 160);
  harnessClearRecords();
  resizeWindow(win, 90, 70);
  eventLoop(50);
  resizes = harnessEventsOfKind(ZVEV_RESIZE);
  ASSERT_EQ(resizes.size(), 1u);  // the window layer's own, not an echo
  EXPECT_EQ(resizes[0].x, 90);
  int x, y, w, h;
  sdlWindowRect(win, &x, &y, &w, &h);
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 70);
}

TEST_F(sdlOffscreen, titlesAreUtf8OnTheDesktopAndQuitEndsTheSession)
{
  int win = harnessOpenWindow("Caf\xE9 \x80", 50, 50);
  EXPECT_STREQ(sdlWindowTitle(win), "Caf\xC3\xA9 \xE2\x82\xAC");
  sdlPushQuit();
  harnessDrain();
  EXPECT_EQ(exitCalls, 1);
  EXPECT_FALSE(sdlWindowExists(win));
}

TEST_F(sdlOffscreen, warningBoxWithoutADesktopGoesToStderrAndTheRecord)
{
  testing::internal::CaptureStderr();
  warningBox("Disk \xE9 full");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Disk \xC3\xA9 full"), std::string::npos) << err;
  ASSERT_EQ(sdlMessageBoxCount(), 1);
  EXPECT_STREQ(sdlMessageBoxText(0), "Disk \xE9 full");
}

// ---- pure conversions ----

TEST(sdlConvert, cursorMasksTableOfTheFourCombinations)
{
  // AND, XOR -> SDL data, SDL mask.
  const struct {
    int andBit, xorBit, data, mask;
    const char *meaning;
  } rows[] = {
      {0, 0, 1, 1, "black"},
      {0, 1, 0, 1, "white"},
      {1, 0, 0, 0, "transparent"},
      {1, 1, 1, 0, "inverted"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.meaning);
    uint8_t andMask[32], xorMask[32], data[32], mask[32];
    // The combination in the leftmost pixel of row 3 and the rightmost of
    // row 9, the opposite everywhere else.
    for (int i = 0; i < 32; i++) {
      andMask[i] = r.andBit ? 0x00 : 0xFF;
      xorMask[i] = r.xorBit ? 0x00 : 0xFF;
    }
    andMask[6] = (uint8_t)(r.andBit ? 0x80 : 0x7F);
    xorMask[6] = (uint8_t)(r.xorBit ? 0x80 : 0x7F);
    andMask[19] = (uint8_t)(r.andBit ? 0x01 : 0xFE);
    xorMask[19] = (uint8_t)(r.xorBit ? 0x01 : 0xFE);
    sdlCursorMasks(andMask, xorMask, data, mask);
    EXPECT_EQ((data[6] >> 7) & 1, r.data);
    EXPECT_EQ((mask[6] >> 7) & 1, r.mask);
    EXPECT_EQ(data[19] & 1, r.data);
    EXPECT_EQ(mask[19] & 1, r.mask);
    // The rest has the opposite AND and XOR, so the same data bit and the
    // opposite mask bit.
    EXPECT_EQ(data[0], r.data ? 0xFF : 0x00);
    EXPECT_EQ(mask[0], r.mask ? 0x00 : 0xFF);
  }
}

TEST(sdlConvert, cp1252AndUtf8)
{
  std::string all, back;
  for (int c = 1; c < 256; c++)
    all.push_back((char)c);
  std::string utf8;
  sdlCp1252ToUtf8(all.c_str(), INT64_MAX, &utf8);
  sdlUtf8ToCp1252(utf8.c_str(), INT64_MAX, &back);
  EXPECT_EQ(back, all);  // every byte survives the trip, undefined ones too
  const struct {
    const char *utf8, *cp;
  } rows[] = {
      {"\xE2\x82\xAC", "\x80"},      // euro
      {"\xE2\x84\xA2", "\x99"},      // trade mark
      {"\xC5\xB8", "\x9F"},          // Y diaeresis
      {"\xCE\xA9x", "?x"},           // omega has no cp1252 form
      {"\xF0\x9F\x98\x80", "?"},     // nor has an emoji
      {"\xE2\x82", "?"},             // cut short
      {"\xFFz", "?z"},               // no UTF-8 lead byte
      {"\xC0\x80z", "?z"},           // an overlong NUL
  };
  for (const auto &r : rows) {
    sdlUtf8ToCp1252(r.utf8, INT64_MAX, &back);
    EXPECT_EQ(back, r.cp) << r.utf8;
  }
  sdlUtf8ToCp1252("\xE2\x82\xAC", 2, &back);  // the bound cuts the character
  EXPECT_EQ(back, "?");
}

// ---- fallback ----

// Without a display no backend starts: never the headless one unasked, nor
// SDL's offscreen driver unless SDL_VIDEODRIVER names it.
TEST_F(sdlTest, noDisplayStartsNothingAndSaysSo)
{
  env.set("DISPLAY", NULL);
  env.set("WAYLAND_DISPLAY", NULL);
  env.set("SDL_VIDEODRIVER", NULL);
  for (const char *platform : {(const char *)NULL, "sdl", "bogus"}) {
    env.set("ZV_PLATFORM", platform);
    backendStop();
    testing::internal::CaptureStderr();
    const backendDef *b = backendStart();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, b) << (platform ? platform : "unset");
    EXPECT_EQ(nullptr, backendCurrent());
    EXPECT_NE(err.find("cannot open a display\n"), std::string::npos) << err;
  }
}

TEST(sdlDriver, onlyDriversThatShowWindowsUnlessAskedFor)
{
  const struct {
    const char *driver, *asked;
    int usable;
  } rows[] = {
      {"x11", NULL, 1},          {"wayland", "x11", 1},         {"offscreen", NULL, 0},
      {"dummy", NULL, 0},        {"offscreen", "x11", 0},       {"offscreen", "offscreen", 1},
      {"offscreen", "OFFSCREEN", 1}, {"dummy", "dummy", 1},     {NULL, NULL, 0},
  };
  for (const auto &r : rows)
    EXPECT_EQ(r.usable, sdlVideoDriverUsable(r.driver, r.asked))
        << (r.driver ? r.driver : "none") << " asked " << (r.asked ? r.asked : "none");
}

// Runs the small program of the platform layer with the environment less
// the variables named in drop, plus those of add; its exit status (-1 when
// it had to be killed after 60 s) and what it wrote.
int runStartProgram(const std::vector<std::string> &drop, const std::vector<std::string> &add, std::string *out,
                    std::string *err)
{
  std::vector<std::string> envs;
  for (char **e = environ; *e; e++) {
    std::string v = *e;
    bool keep = true;
    for (const std::string &d : drop)
      keep = keep && v.compare(0, d.size() + 1, d + "=") != 0;
    if (keep)
      envs.push_back(v);
  }
  envs.insert(envs.end(), add.begin(), add.end());
  std::vector<char *> envp;
  for (std::string &v : envs)
    envp.push_back(&v[0]);
  envp.push_back(NULL);
  std::string dir = testTempDir("startprog");
  std::string outPath = dir + "/out", errPath = dir + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    char *argv[] = {(char *)ZV_STARTPROG, NULL};
    execve(ZV_STARTPROG, argv, envp.data());
    _exit(127);
  }
  int status = 0, rc = -1;
  for (int waited = 0; waited < 6000; waited++) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    usleep(10000);
  }
  if (rc == -1 && waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  *out = testReadFile(outPath);
  *err = testReadFile(errPath);
  return rc;
}

// A program started with no display and no ZV_PLATFORM says so, and only
// that (no line of SDL's or its libraries' before it), and ends with status 1
// instead of running unseen; ZV_PLATFORM=headless runs it headless.
TEST(startProgram, withoutADisplayEndsWithStatusOne)
{
  std::string out, err;
  const std::vector<std::string> noDisplay = {"ZV_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                              "XDG_RUNTIME_DIR"};
  EXPECT_EQ(1, runStartProgram(noDisplay, {}, &out, &err)) << err;
  EXPECT_EQ("cannot open a display\n", err);
  EXPECT_EQ("", out) << "the program itself never ran";
  EXPECT_EQ(0, runStartProgram(noDisplay, {"ZV_PLATFORM=headless"}, &out, &err)) << err;
  EXPECT_EQ("started\n", out);
}

// ---- sound through the disk driver ----

pthread_t doneThread;
int doneCount;
void soundDoneHere()
{
  doneThread = pthread_self();
  doneCount++;
}

TEST_F(sdlTest, soundWritesExactlyTheQueuedSamples)
{
  std::string out = testTempDir("sdlsound") + "/out.raw";
  env.set("SDL_VIDEODRIVER", "offscreen");
  env.set("SDL_AUDIODRIVER", "disk");
  env.set("SDL_DISKAUDIOFILE", out.c_str());
  if (!startSdl())
    GTEST_SKIP() << "SDL's offscreen video driver cannot start here";
  std::vector<int16_t> samples(3001);
  for (size_t i = 0; i < samples.size(); i++)
    samples[i] = (int16_t)((i * 7919) % 60000 - 30000 + 1);  // first and last nonzero
  samples.back() = -12345;
  soundSampleDef s = {(int32_t)samples.size(), 0, samples.data()};
  doneCount = 0;
  ASSERT_EQ(soundOpen(), 1);
  ASSERT_EQ(soundSetBuffer(&s, 1), 1);
  ASSERT_EQ(soundPlay(1, soundDoneHere), 1);
  EXPECT_EQ(soundPlaying(), 1);
  for (int i = 0; i < 100 && doneCount == 0; i++)
    eventLoop(50);
  ASSERT_EQ(doneCount, 1);
  EXPECT_TRUE(pthread_equal(doneThread, pthread_self()));  // on the main loop
  EXPECT_EQ(soundPlaying(), -1);
  soundClose();
  std::string bytes = testReadFile(out);
  ASSERT_EQ(bytes.size() % 2, 0u);
  std::vector<int16_t> written(bytes.size() / 2);
  memcpy(written.data(), bytes.data(), bytes.size());
  // The device plays silence before and after the buffer.
  size_t first = 0, last = written.size();
  while (first < last && written[first] == 0)
    first++;
  while (last > first && written[last - 1] == 0)
    last--;
  std::vector<int16_t> played(written.begin() + first, written.begin() + last);
  EXPECT_EQ(played, samples);
}

// ---- a real X server ----

// An Xvfb server of the test's own; SDL is started by the test (or a child).
class sdlXvfbServer : public sdlTest {
 protected:
  xvfbDef xvfb;
  void SetUp() override
  {
    std::string why;
    if (!xvfb.start(&why))
      GTEST_SKIP() << why;
  }
  void TearDown() override
  {
    sdlTest::TearDown();
    xvfb.stop();
  }
};

// SDL started on the test's Xvfb server.
class sdlXvfb : public sdlXvfbServer {
 protected:
  void SetUp() override
  {
    sdlXvfbServer::SetUp();
    if (IsSkipped())
      return;
    env.set("DISPLAY", xvfb.name().c_str());
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("SDL_AUDIODRIVER", "dummy");
    if (!startSdl())
      GTEST_SKIP() << "SDL cannot open the Xvfb display";
  }
};

// libX11 is loaded at run time, so the test needs no link flags of its own.
struct xlibDef {
  void *lib = NULL;
  decltype(&XOpenDisplay) openDisplay;
  decltype(&XCloseDisplay) closeDisplay;
  decltype(&XDefaultRootWindow) rootWindow;
  decltype(&XGetImage) getImage;
  decltype(&XSync) sync;
  decltype(&XQueryTree) queryTree;
  decltype(&XGetWMName) getWMName;
  decltype(&XFree) free;
  decltype(&XSendEvent) sendEvent;
  decltype(&XKeysymToKeycode) keysymToKeycode;
  decltype(&XGetInputFocus) getInputFocus;
  decltype(&XSetErrorHandler) setErrorHandler;
  int load()
  {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
      return 0;
    openDisplay = (decltype(openDisplay))dlsym(lib, "XOpenDisplay");
    closeDisplay = (decltype(closeDisplay))dlsym(lib, "XCloseDisplay");
    rootWindow = (decltype(rootWindow))dlsym(lib, "XDefaultRootWindow");
    getImage = (decltype(getImage))dlsym(lib, "XGetImage");
    sync = (decltype(sync))dlsym(lib, "XSync");
    queryTree = (decltype(queryTree))dlsym(lib, "XQueryTree");
    getWMName = (decltype(getWMName))dlsym(lib, "XGetWMName");
    free = (decltype(free))dlsym(lib, "XFree");
    sendEvent = (decltype(sendEvent))dlsym(lib, "XSendEvent");
    keysymToKeycode = (decltype(keysymToKeycode))dlsym(lib, "XKeysymToKeycode");
    getInputFocus = (decltype(getInputFocus))dlsym(lib, "XGetInputFocus");
    setErrorHandler = (decltype(setErrorHandler))dlsym(lib, "XSetErrorHandler");
    return setErrorHandler && getInputFocus && openDisplay && closeDisplay && rootWindow && getImage && sync && queryTree && getWMName && free &&
           sendEvent && keysymToKeycode;
  }
  ~xlibDef()
  {
    if (lib)
      dlclose(lib);
  }
};

// The screen's pixels in (x, y, w, h) as 0x00RRGGBB; empty on failure.
std::vector<uint32_t> screenshot(xlibDef &x, const std::string &display, int left, int top, int w, int h)
{
  std::vector<uint32_t> out;
  Display *d = x.openDisplay(display.c_str());
  if (!d)
    return out;
  x.sync(d, False);
  XImage *img = x.getImage(d, x.rootWindow(d), left, top, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (img) {
    for (int y = 0; y < h; y++)
      for (int xx = 0; xx < w; xx++)
        out.push_back((uint32_t)XGetPixel(img, xx, y) & 0xFFFFFF);
    XDestroyImage(img);
  }
  x.closeDisplay(d);
  return out;
}

TEST_F(sdlXvfb, theScreenShowsTheFramebufferPixelForPixel)
{
  xlibDef x;
  if (!x.load())
    GTEST_SKIP() << "libX11 cannot be loaded";
  const int w = 123, h = 77;  // odd sizes: no row happens to line up
  int win = harnessOpenWindow("shot", w, h, 2, 1);
  ASSERT_NE(win, 0);
  eventLoop(200);  // let the server map and place it
  windowDef *wd = windowDefOf(win);
  ASSERT_EQ(wd->fbWidth, w);
  for (int y = 0; y < h; y++)
    for (int i = 0; i < w; i++)
      wd->pixels[y * w + i] = ((uint32_t)(i * 7 & 0xFF) << 16) | ((uint32_t)(y * 5 & 0xFF) << 8) | ((i ^ y) & 0xFF);
  windowMarkDirty(wd, NULL);
  windowsPresent();
  int wx, wy, ww, wh;
  ASSERT_TRUE(sdlWindowRect(win, &wx, &wy, &ww, &wh));
  std::vector<uint32_t> want(wd->pixels, wd->pixels + w * h);
  EXPECT_EQ(screenshot(x, xvfb.name(), wx, wy, w, h), want);

  // Only the dirty rectangle is sent; the rest stays as shown.
  for (int y = 10; y < 20; y++)
    for (int i = 30; i < 50; i++)
      wd->pixels[y * w + i] = 0x00FF00FF;
  winRectDef r = {30, 10, 50, 20};
  windowMarkDirty(wd, &r);
  windowsPresent();
  want.assign(wd->pixels, wd->pixels + w * h);
  EXPECT_EQ(screenshot(x, xvfb.name(), wx, wy, w, h), want);
}

// The top-level window with this title; None when there is none.
Window findTopLevel(xlibDef &x, Display *d, const char *title)
{
  Window root, parent, *children = NULL, found = None;
  unsigned int n = 0;
  if (!x.queryTree(d, x.rootWindow(d), &root, &parent, &children, &n))
    return None;
  for (unsigned int i = 0; i < n && found == None; i++) {
    // The name may be UTF-8 rather than Latin-1: compare the bytes.
    XTextProperty name;
    if (x.getWMName(d, children[i], &name) && name.value) {
      if (name.nitems == strlen(title) && memcmp(name.value, title, name.nitems) == 0)
        found = children[i];
      x.free(name.value);
    }
  }
  if (children)
    x.free(children);
  return found;
}

// Presses and releases Return in the window, as its user would.
void pressReturn(xlibDef &x, Display *d, Window w)
{
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xkey.display = d;
  e.xkey.window = w;
  e.xkey.root = x.rootWindow(d);
  e.xkey.same_screen = True;
  e.xkey.keycode = x.keysymToKeycode(d, XK_Return);
  e.type = KeyPress;
  x.sendEvent(d, w, True, KeyPressMask, &e);
  e.type = KeyRelease;
  x.sendEvent(d, w, True, KeyReleaseMask, &e);
  x.sync(d, False);
}

TEST_F(sdlXvfbServer, warningBoxOnADesktopIsARealBoxThatOkCloses)
{
  xlibDef x;
  if (!x.load())
    GTEST_SKIP() << "libX11 cannot be loaded";
  // The box waits for its user, so it runs in a child that an alarm ends
  // whatever happens: the test never hangs.
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    setenv("DISPLAY", xvfb.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!backendUse(&backendSdl))
      _exit(2);
    warningBox("Disk full");
    _exit(sdlMessageBoxShownCount() == 1 ? 0 : sdlMessageBoxCount() == 1 ? 4 : 3);
  }
  ASSERT_GT(child, 0);
  Display *d = x.openDisplay(xvfb.name().c_str());
  ASSERT_NE(d, nullptr);
  // The box may close between finding it and the keys sent to it: the
  // server's BadWindow then is no fault (Xlib's own handler would end the
  // test program).
  XErrorHandler before = x.setErrorHandler([](Display *, XErrorEvent *) { return 0; });
  int status = -1, shown = 0;
  for (int waited = 0; waited < 15000; waited += 50) {
    Window box = findTopLevel(x, d, "Error");  // the default caption
    if (box != None) {
      shown = 1;
      pressReturn(x, d, box);
    }
    if (waitpid(child, &status, WNOHANG) == child)
      break;
    usleep(50 * 1000);
  }
  x.closeDisplay(d);
  x.setErrorHandler(before);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the box did not close";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 4)
    GTEST_SKIP() << "SDL could not make its box on this X server (no core fonts: xfonts-base)";
  EXPECT_TRUE(shown);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// With no window manager on the server, closing the window that has the
// keyboard must hand it back to the one opened before it: else the keys go
// nowhere and typing after any dialog is lost.
TEST_F(sdlXvfb, closingTheFocusedWindowGivesTheKeyboardBack)
{
  xlibDef x;
  if (!x.load())
    GTEST_SKIP() << "libX11 cannot be loaded";
  int owner = harnessOpenWindow("owner", 60, 40);
  ASSERT_NE(owner, 0);
  eventLoop(200);
  int dialog = harnessOpenWindow("dialog", 40, 30);
  ASSERT_NE(dialog, 0);
  eventLoop(200);
  Display *d = x.openDisplay(xvfb.name().c_str());
  ASSERT_NE(d, nullptr);
  Window ownerWin = findTopLevel(x, d, "owner");
  ASSERT_NE(ownerWin, (Window)None);
  closeWindow(dialog);
  eventLoop(200);
  Window focus = None;
  int revert = 0;
  x.sync(d, False);
  x.getInputFocus(d, &focus, &revert);
  EXPECT_EQ(focus, ownerWin);
  x.closeDisplay(d);
}

// An X error about a window the program has destroyed (a message SDL sent it
// just before, through its other connection) is counted, logged and
// ignored; any other X error is logged and ignored too: none ends the
// program, as Xlib's default handler would.  Each case runs in a child, so
// that a handler that did end the process ends only the child.
TEST_F(sdlXvfbServer, xErrorsNeverEndTheProgram)
{
  xlibDef x;
  if (!x.load())
    GTEST_SKIP() << "libX11 cannot be loaded";
  struct caseDef {
    const char *what;
    bool closed;      // the message goes to the window the program closed
    int closedErrors; // the errors counted as about closed windows
  } cases[] = {{"a window the program closed", true, 1}, {"a window that never was", false, 0}};
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.what);
    pid_t child = fork();
    if (child == 0) {
      alarm(20);
      setenv("DISPLAY", xvfb.name().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (!startSdl())
        _exit(2);
      harnessOpenWindow("owner", 60, 40);
      int dialog = harnessOpenWindow("dialog", 40, 30);
      eventLoop(200);
      Display *d = x.openDisplay(xvfb.name().c_str());
      Window target = d ? findTopLevel(x, d, "dialog") : None;
      if (!dialog || target == None)
        _exit(2);
      if (c.closed) {
        closeWindow(dialog);
        eventLoop(100);
      } else {
        target ^= 0x1FFFFF;  // the same client's numbering, never handed out
      }
      XEvent e;
      memset(&e, 0, sizeof e);
      e.xclient.type = ClientMessage;
      e.xclient.window = target;
      e.xclient.format = 8;
      x.sendEvent(d, target, False, NoEventMask, &e);
      x.sync(d, False);
      eventLoop(50);
      _exit(sdlXErrorsIgnored() == c.closedErrors ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 2) << "no windows on the server";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the program must go on";
  }
}

TEST_F(sdlXvfb, clipboardRoundTripsLinesAndCp1252Text)
{
  std::string got;
  harnessOpenWindow("clip", 40, 40);
  putClipboardText("a\nb", 3);
  char *t = getClipboardText();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "a\nb");
  memFree(t);
  const char *text = "caf\xE9 \x80 \x9C\x84 \xFF";
  putClipboardText(text, (int)strlen(text));
  t = getClipboardText();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, text);
  memFree(t);
}

}  // namespace

