// The test kit's own image helpers: PPM decoding and the golden-image check
// with its update switch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

TEST(TestKit, PpmDecodeScalesAndRefuses)
{
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // A 2 x 1 grey map of maxval 15 with a comment: 15 -> 240, 8 -> 128.
  ASSERT_TRUE(testPpmDecode(std::string("P5 # grey\n2 1\n15\n\x0F\x08", 19), &w, &h, &px));
  EXPECT_EQ(2, w);
  EXPECT_EQ(1, h);
  EXPECT_EQ((std::vector<uint32_t>{0xF0F0F0, 0x808080}), px);
  uint32_t two[2] = {0x123456, 0xFFABCDEF};
  std::string enc = testPpmEncode(two, 2, 1);
  ASSERT_TRUE(testPpmDecode(enc, &w, &h, &px));
  EXPECT_EQ((std::vector<uint32_t>{0x123456, 0xABCDEF}), px) << "bits 24-31 are not written";
  for (const std::string &bad : {enc.substr(0, enc.size() - 1), std::string("P3 1 1 255\n1 2 3"),
                                 std::string("P6 0 1 255\n"), std::string("P6 1 1 256\n\1\1\1\1\1\1")})
    EXPECT_FALSE(testPpmDecode(bad, &w, &h, &px)) << bad;
}

// The update switch rewrites only a golden that differs, then fails the test
// so the new image gets looked at; a rename that cannot happen is reported.
TEST(TestKit, GoldenUpdateRewritesOnlyWhatDiffers)
{
  std::string dir = testTempDir("golden");
  std::string path = dir + "/g.ppm", out = testOutPath("kit-g.ppm");
  uint32_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 9, 4};
  ASSERT_TRUE(testWriteFile(path, testPpmEncode(a, 2, 2)));

  unsetenv("ZV_UPDATE_GOLDEN");
  EXPECT_TRUE(testGoldenAt(path, "kit/g.ppm", a, 2, 2));
  testing::AssertionResult res = testGoldenAt(path, "kit/g.ppm", b, 2, 2);
  EXPECT_FALSE(res);
  EXPECT_NE(std::string::npos, std::string(res.message()).find("1 pixels differ, first (0, 1) is 000009, golden 000003"))
      << res.message();
  EXPECT_EQ(testPpmEncode(b, 2, 2), testReadFile(out)) << "actual image for inspection";
  EXPECT_EQ(testPpmEncode(a, 2, 2), testReadFile(path)) << "the golden stays";
  remove(out.c_str());

  setenv("ZV_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(testGoldenAt(path, "kit/g.ppm", a, 2, 2)) << "a matching golden passes and is not written";
  res = testGoldenAt(path, "kit/g.ppm", b, 2, 2);
  EXPECT_FALSE(res);
  EXPECT_NE(std::string::npos, std::string(res.message()).find("rewritten, review it")) << res.message();
  EXPECT_EQ(testPpmEncode(b, 2, 2), testReadFile(path));
  EXPECT_NE(0, access(out.c_str(), F_OK)) << "nothing written for inspection when updating";
  res = testGoldenAt(dir + "/missing/g.ppm", "kit/g.ppm", b, 2, 2);
  EXPECT_FALSE(res);
  EXPECT_NE(std::string::npos, std::string(res.message()).find("cannot rewrite")) << res.message();
  unsetenv("ZV_UPDATE_GOLDEN");
}

}  // namespace
