// Clipboard, registry, warning box, cursors and sound on the headless backend.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness.h"
#include "raster.h"
#include "services.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Resets the services at both ends of a test while the platform is up: servicesReset runs after
// the base SetUp and before the base TearDown. Both orders matter, since the reset belongs inside
// the platform's lifetime.
class services : public platformTest {
 protected:
  void SetUp() override
  {
    platformTest::SetUp();
    servicesReset();
  }
  void TearDown() override
  {
    servicesReset();
    platformTest::TearDown();
  }
};

// ---- clipboard ----

std::string backendClipboard()
{
  char *raw = backendCurrent()->getClipboardText();
  std::string s = raw ? raw : "<none>";
  if (raw)
    memFree(raw);
  return s;
}

// Reads through the service, where backendClipboard reads the raw text, so a test can check both
// sides of the line-end conversion.
std::string takeClipboard()
{
  char *t = getClipboardText();
  std::string s = t ? t : "<none>";
  if (t)
    memFree(t);
  return s;
}

TEST_F(services, clipboardWritesCrLfAndReadsWithoutCr)
{
  EXPECT_EQ(takeClipboard(), "<none>");
  // The length counts the three characters without the terminator. The stored text is four long,
  // because the LF gains a CR.
  putClipboardText("a\nb", 3);
  EXPECT_EQ(backendClipboard(), "a\r\nb");
  EXPECT_EQ(takeClipboard(), "a\nb");
  // Every CR goes, paired or not.
  backendCurrent()->setClipboardText("x\ry\r\n", 5);
  // Of the five bytes x, CR, y, CR, LF, both CRs are dropped, although only the second one stands
  // before an LF.
  EXPECT_EQ(takeClipboard(), "xy\n");
}

TEST_F(services, clipboardCopiesOnlyTheLengthGivenAndNeverPastTheString)
{
  putClipboardText("abcdef", 3);
  EXPECT_EQ(backendClipboard(), "abc");
  // A length beyond the string stops at its terminator (the caller's
  // buffer may end there: ASan would catch a read beyond it).
  char *shortText = (char *)malloc(3);
  // Three bytes are the two LFs and the terminator, which fill the block exactly.
  memcpy(shortText, "\n\n", 3);
  putClipboardText(shortText, 1000);
  // Freed before the clipboard is read, so the check below holds only if the service took its own
  // copy.
  free(shortText);
  EXPECT_EQ(backendClipboard(), "\r\n\r\n");
  // Zero or negative lengths and NULL change nothing.
  putClipboardText("zzz", 0);
  putClipboardText("zzz", -5);
  putClipboardText(NULL, 3);
  EXPECT_EQ(backendClipboard(), "\r\n\r\n");
}

// ---- registry ----

// Saves and restores the variables the registry reads.
class registry : public services {
 protected:
  std::string dir;
  // Pairs of name and old value. A set variable is kept with a leading "=", so one that was set
  // but empty ("=") differs from one that was not set ("").
  std::vector<std::pair<std::string, std::string>> saved;
  void SetUp() override
  {
    services::SetUp();
    for (const char *name : {"ZV_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) {
      const char *v = getenv(name);
      saved.push_back({name, v ? std::string("=") + v : std::string()});
    }
    // From here on every path the registry may ask lies below a fresh folder, so the user's own
    // settings neither affect the results nor get written.
    dir = testTempDir("registry");
    unsetenv("ZV_REGISTRY");
    setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    // No rc folder exists around this executable path, so "dir" has no installation to fall back
    // to unless a test sets another path.
    registrySetTestPaths((dir + "/etc/registry.ini").c_str(), (dir + "/nowhere/bin/modeler").c_str());
  }
  void TearDown() override
  {
    for (auto &s : saved) {
      // An empty entry means the variable was not set before. Otherwise the "+ 1" below skips the
      // "=" marker.
      if (s.second.empty())
        unsetenv(s.first.c_str());
      else
        setenv(s.first.c_str(), s.second.c_str() + 1, 1);
    }
    services::TearDown();
  }
  // Writes a file below the test folder, making each folder on the way: "etc/registry.ini" first
  // makes "etc". The result of mkdir is ignored because the folder may exist already; a real
  // failure shows when the file is written. The ASSERT leaves only this helper, not the calling
  // test.
  void put(const std::string &rel, const std::string &text)
  {
    std::string path = dir + "/" + rel;
    for (size_t i = dir.size() + 1; i < path.size(); i++)
      if (path[i] == '/')
        mkdir(path.substr(0, i).c_str(), 0700);
    ASSERT_TRUE(testWriteFile(path, text));
  }
  // Turns a null result into "<null>", so that a missing value and an empty one ("") compare
  // differently.
  static std::string read(const char *product, const char *name)
  {
    const char *v = readRegistry(product, name);
    return v ? v : "<null>";
  }
};

TEST_F(registry, filesAreAskedInOrderAndTheFirstHoldingTheValueAnswers)
{
  const char *key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\n";
  EXPECT_EQ(read("Zevora", "dir"), "<null>");  // no file at all
  // This file holds three names, the home file two and the XDG file one, so in the end each name
  // is answered by a different file.
  put("etc/registry.ini", std::string(key) + "dir=/from/etc\nlang=etc\nsize=etc\n");
  EXPECT_EQ(read("Zevora", "dir"), "/from/etc");
  put("home/.config/zevora/registry.ini", std::string(key) + "dir=/from/home\nlang=home\n");
  EXPECT_EQ(read("Zevora", "dir"), "/from/home");
  put("xdg/zevora/registry.ini", std::string(key) + "dir=/from/xdg\n");
  EXPECT_EQ(read("Zevora", "dir"), "/from/xdg");
  EXPECT_EQ(read("Zevora", "lang"), "home");  // missing in XDG: the next file
  EXPECT_EQ(read("Zevora", "size"), "etc");
  // A relative XDG_CONFIG_HOME is ignored.
  setenv("XDG_CONFIG_HOME", "xdg", 1);
  // The XDG file still exists but is no longer found, so the home file answers.
  EXPECT_EQ(read("Zevora", "dir"), "/from/home");
  // ZV_REGISTRY stands alone.
  put("tests.ini", std::string(key) + "dir=/from/tests\n");
  setenv("ZV_REGISTRY", (dir + "/tests.ini").c_str(), 1);
  EXPECT_EQ(read("Zevora", "dir"), "/from/tests");
  // "lang" is still in the home and etc files; with ZV_REGISTRY set they are not asked.
  EXPECT_EQ(read("Zevora", "lang"), "<null>");
  setenv("ZV_REGISTRY", (dir + "/missing.ini").c_str(), 1);
  // Even when the named file does not exist, the usual files are not tried.
  EXPECT_EQ(read("Zevora", "dir"), "<null>");
}

TEST_F(registry, keyPathsAndNamesMatchCaseInsensitivelyWithEitherSlash)
{
  setenv("ZV_REGISTRY", (dir + "/r.ini").c_str(), 1);
  // The wanted section differs from the asked key in case and has blanks inside its brackets; the
  // other one uses forward slashes. CR LF line ends must not become part of a value.
  put("r.ini",
      "; comment\r\n"
      "[hkey_local_machine/software/OTHER]\r\n"
      "dir=/other\r\n"
      "[ HKEY_LOCAL_MACHINE\\Software\\zevora ]\r\n"
      "# dir=/commented\r\n"
      "  DIR  =  /spaced path  \r\n"
      "empty=\r\n"
      "broken line\r\n");
  // Blanks around the name and the value are cut, the one inside the value stays. The commented
  // line above it in the section does not count.
  EXPECT_EQ(read("Zevora", "dir"), "/spaced path");
  EXPECT_EQ(read("ZEVORA", "Dir"), "/spaced path");
  EXPECT_EQ(read("Other", "dir"), "/other");
  // A name with nothing after the "=" is present and gives an empty string, not null.
  EXPECT_EQ(read("Zevora", "empty"), "");
  EXPECT_EQ(read("Zevora", "missing"), "<null>");
  EXPECT_EQ(read("Nobody", "dir"), "<null>");
  // An empty or null product or name finds nothing, and null must not crash.
  EXPECT_EQ(read("Zevora", ""), "<null>");
  EXPECT_EQ(read("", "dir"), "<null>");
  EXPECT_EQ(read(NULL, "dir"), "<null>");
  EXPECT_EQ(read("Zevora", NULL), "<null>");
}

TEST_F(registry, aValueMustFitTheResultAndLongLinesAreSkipped)
{
  setenv("ZV_REGISTRY", (dir + "/r.ini").c_str(), 1);
  // The limit includes the terminator: REGISTRY_VALUE_MAX - 1 characters fit, one more does not. A
  // value that does not fit is refused as a whole, not cut short.
  std::string fits(REGISTRY_VALUE_MAX - 1, 'f');
  std::string tooLong(REGISTRY_VALUE_MAX, 't');
  std::string huge(200 * 1024, 'h');  // past any line the reader keeps
  put("r.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\nfits=" + fits + "\nlong=" + tooLong + "\nhuge=" + huge +
                   "\nafter=yes\n");
  EXPECT_EQ(read("Zevora", "fits"), fits);
  EXPECT_EQ(read("Zevora", "long"), "<null>");
  EXPECT_EQ(read("Zevora", "huge"), "<null>");
  // The entry behind the huge line is still found, so the reader picks up again at the next line
  // end and stays in the same section.
  EXPECT_EQ(read("Zevora", "after"), "yes");
}

TEST_F(registry, dirFallsBackToTheInstallationAroundTheExecutable)
{
  // The file is empty: its presence under rc is what marks the folder as an installation.
  put("inst/rc/modeler.rc", "");
  registrySetTestPaths((dir + "/etc/registry.ini").c_str(), (dir + "/inst/bin/modeler").c_str());
  // The folder is the executable path without "bin/modeler": inst/bin/modeler gives inst.
  EXPECT_EQ(read("Zevora", "dir"), dir + "/inst");
  EXPECT_EQ(read("Zevora", "other"), "<null>");  // "dir" only
  // A registry entry comes first.
  put("etc/registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=/installed\n");
  EXPECT_EQ(read("Zevora", "dir"), "/installed");
  // No rc/modeler.rc beside bin: nothing.
  registrySetTestPaths((dir + "/none.ini").c_str(), (dir + "/home/bin/modeler").c_str());
  EXPECT_EQ(read("Zevora", "dir"), "<null>");
}

TEST_F(registry, writeCreatesReplacesAndKeepsTheRest)
{
  // With ZV_REGISTRY unset and an absolute XDG_CONFIG_HOME, writes go to the file that is also
  // read first, so a written value is the one found.
  std::string file = dir + "/xdg/zevora/registry.ini";
  EXPECT_TRUE(writeRegistry("Zevora", "dir", "/first"));  // folders made
  EXPECT_EQ(testReadFile(file), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=/first\n");
  EXPECT_EQ(read("Zevora", "dir"), "/first");
  put("xdg/zevora/registry.ini",
      "; mine\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\zevora]\nDIR=/old\nlang=en\n\n[Other]\nx=1\n");
  // Key and name match whatever their case. The heading keeps its spelling, but the entry is
  // written anew with the caller's: "DIR=/old" becomes "dir=/new".
  EXPECT_TRUE(writeRegistry("Zevora", "dir", "/new"));
  EXPECT_TRUE(writeRegistry("Zevora", "size", "3"));
  EXPECT_TRUE(writeRegistry("Tool", "dir", "/tool"));
  // The new name "size" goes behind the last entry of its section, ahead of the blank line. "Tool"
  // had no section, so one is added at the end after a blank line.
  EXPECT_EQ(testReadFile(file),
            "; mine\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\zevora]\ndir=/new\nlang=en\nsize=3\n\n[Other]\nx=1\n"
            "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tool]\ndir=/tool\n");
  EXPECT_EQ(read("Zevora", "size"), "3");
  // What the file could not keep is refused and the file stays.
  EXPECT_FALSE(writeRegistry("Zevora", "dir", "a\nb"));
  EXPECT_FALSE(writeRegistry("Zevora", "a=b", "x"));
  EXPECT_FALSE(writeRegistry("Zev]ora", "dir", "x"));
  EXPECT_FALSE(writeRegistry("Zevora", "", "x"));
  EXPECT_FALSE(writeRegistry("Zevora", "dir", NULL));
  EXPECT_EQ(read("Zevora", "dir"), "/new");
  struct stat st;
  // No temporary file stays beside the registry after successful or refused writes.
  EXPECT_NE(stat((file + ".tmp").c_str(), &st), 0);
}

// ---- warning box ----

TEST_F(services, warningBoxIsRecordedWithTheDefaultCaption)
{
  warningBox("Disk full");
  ASSERT_EQ(headlessMessageBoxCount(), 1);
  EXPECT_STREQ(headlessMessageBoxText(0), "Disk full");
  // The caption is recorded as null, unlike the empty string that the sound boxes pass.
  EXPECT_EQ(headlessMessageBoxCaption(0), nullptr);
}

// ---- cursors ----

TEST_F(services, cursorFromRasterDrawsBlackAndWhiteOnly)
{
  // Row 0: white, black, grey, the transparent pixel; the raster is 4 x 2,
  // everything beyond it is transparent.
  rasterDef *r = rasterNew(4, 2, 0x00808080);
  r->pixels[0] = 0xFFFFFF;
  r->pixels[1] = 0;
  r->pixels[3] = 0xFFFFFFFF;
  r->pixels[4] = 0;
  cursorDef *c = cursorFromRaster(r);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hotX, 7);
  EXPECT_EQ(c->hotY, 7);
  // AND 0 where black or white; XOR 1 where white.
  EXPECT_EQ(c->andMask[0], 0x3F);  // 0011 1111
  EXPECT_EQ(c->xorMask[0], 0x80);
  EXPECT_EQ(c->andMask[2], 0x7F);  // row 1: black, then grey, then outside
  EXPECT_EQ(c->xorMask[2], 0x00);
  // Bytes from 4 on belong to rows 2 to 15, which lie below the raster.
  for (int i = 4; i < 32; i++) {
    EXPECT_EQ(c->andMask[i], 0xFF) << i;
    EXPECT_EQ(c->xorMask[i], 0x00) << i;
  }
  EXPECT_EQ(c->andMask[1], 0xFF);
  memFree(c);
  rasterFree(r);

  // 8 x 8 white: the top-left quarter white, the rest transparent.
  r = rasterNew(8, 8, 0xFFFFFF);
  c = cursorFromRaster(r);
  // Row y uses bytes y * 2 (left half) and y * 2 + 1 (right half). The raster is not stretched, so
  // white fills only the left byte of rows 0 to 7.
  for (int y = 0; y < 16; y++) {
    EXPECT_EQ(c->andMask[y * 2], y < 8 ? 0x00 : 0xFF);
    EXPECT_EQ(c->xorMask[y * 2], y < 8 ? 0xFF : 0x00);
    EXPECT_EQ(c->andMask[y * 2 + 1], 0xFF);
  }
  memFree(c);
  rasterFree(r);
  EXPECT_EQ(cursorFromRaster(NULL), nullptr);
}

TEST_F(services, setCursorHandsTheMasksOnAndCountsFromOne)
{
  uint8_t andMask[32], xorMask[32];
  // Each byte differs from its neighbours and from the other mask at the same index, so swapped or
  // shifted masks would show.
  for (int i = 0; i < 32; i++) {
    andMask[i] = (uint8_t)i;
    xorMask[i] = (uint8_t)(255 - i);
  }
  EXPECT_EQ(setCursor(3, 4, andMask, xorMask), 1);
  // Setting the same cursor again still counts as a new one.
  EXPECT_EQ(setCursor(3, 4, andMask, xorMask), 2);
  uint8_t a[32], x[32];
  int hx, hy;
  ASSERT_TRUE(headlessLastCursor(a, x, &hx, &hy));
  EXPECT_EQ(memcmp(a, andMask, 32), 0);
  EXPECT_EQ(memcmp(x, xorMask, 32), 0);
  EXPECT_EQ(hx, 3);
  EXPECT_EQ(hy, 4);
}

// ---- sound ----

int doneCalls;
void onDone() { doneCalls++; }

TEST_F(services, soundPlaysABufferAndReportsOnTheLoop)
{
  doneCalls = 0;
  int16_t samples[4] = {1, -1, 2, -2};
  soundSampleDef s = {4, 0, samples};
  ASSERT_EQ(soundOpen(), 1);
  EXPECT_TRUE(headlessAudioIsOpen());
  EXPECT_EQ(soundSetBuffer(&s, 3), 0);   // three buffers only
  EXPECT_EQ(soundSetBuffer(&s, -1), 0);
  EXPECT_EQ(soundSetBuffer(&s, 2), 1);
  EXPECT_EQ(soundPlay(2, onDone), 1);
  // Gives the number of the buffer being played, and -1 once its end has been handled.
  EXPECT_EQ(soundPlaying(), 2);
  EXPECT_EQ(headlessAudioPending(), 1);
  // Ends the buffer on the device side only; the callback runs later, from the event loop that
  // harnessDrain turns.
  ASSERT_TRUE(headlessAudioFinishOne());
  EXPECT_EQ(doneCalls, 0);  // not before the loop takes it
  harnessDrain();
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(soundPlaying(), -1);
  soundClose();
  EXPECT_FALSE(headlessAudioIsOpen());
  EXPECT_EQ(headlessMessageBoxCount(), 0);
}

TEST_F(services, soundFailuresShowTheirBoxes)
{
  int16_t samples[2] = {0, 0};
  soundSampleDef s = {2, 0, samples};
  soundSetBuffer(&s, 0);
  // This refusal shows no box: the count of 1 checked further down belongs to the failed open
  // alone.
  EXPECT_EQ(soundPlay(0, onDone), 0);  // not open: nothing to prepare
  // The first argument makes the next open fail, the second the next play. It holds for one call,
  // so the second soundOpen succeeds.
  headlessAudioFailNext(1, 0);
  EXPECT_EQ(soundOpen(), 0);
  ASSERT_EQ(headlessMessageBoxCount(), 1);
  EXPECT_STREQ(headlessMessageBoxText(0), "Failed to open device");
  EXPECT_STREQ(headlessMessageBoxCaption(0), "");
  ASSERT_EQ(soundOpen(), 1);
  headlessAudioFailNext(0, 1);
  EXPECT_EQ(soundPlay(0, onDone), 0);
  ASSERT_EQ(headlessMessageBoxCount(), 2);
  EXPECT_STREQ(headlessMessageBoxText(1), "Failed to play buffer");
  EXPECT_STREQ(headlessMessageBoxCaption(1), "");
  // The refused buffer does not stay queued on the device.
  EXPECT_EQ(headlessAudioPending(), 0);
  soundClose();
}

}  // namespace
