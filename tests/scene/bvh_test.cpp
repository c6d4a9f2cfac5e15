// BVH motion import: the hierarchy, frame lines, failures, and the samples
// of the assimp test models when they are installed.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "bvh.h"
#include "meshkit.h"
#include "scenekit.h"

namespace {

// Feeds small BVH texts to the importer and checks the bones, keyframes and root matrices it
// returns. import() writes the text to a file and imports it onto a cube; the caller then hands
// the sequence to freeImport(), which also releases the bone tree. Most texts are hierarchy() plus
// a motion part, so their frame lines need 12 values. TearDown removes the last file written.
class BvhTest : public SceneTest {
 protected:
  std::string path;
  void TearDown() override
  {
    // Stays empty in a test that writes no file, such as the one on the installed samples.
    if (!path.empty())
      unlink(path.c_str());
    SceneTest::TearDown();
  }
  // Writes text to a file of the test's own and imports it onto the cube.
  sequenceDef *import(const std::string &text)
  {
    // The sequence takes its name from the file name without the extension, so "walk" here is what
    // the name check expects.
    path = testTempDir(testing::UnitTest::GetInstance()->current_test_info()->name()) + "/walk.bvh";
    testWriteFile(path, text);
    mesh = meshkitCube();
    sequenceDef *s = importBvhFile(path.c_str(), mesh);
    // The cube is gone once import() returns, so tests may look at the sequence and its bones but
    // not at mesh.
    obj3dFree(mesh);
    return s;
  }
  obj3dDef *mesh = NULL;
};

void freeImport(sequenceDef *s)
{
  // Lets a test pass on the result of a failed import unchecked.
  if (!s)
    return;
  // The root is fetched first because it is reached through a keyframe, which sequenceFree takes
  // away; the bone tree is then freed separately.
  boneDef *root = s->nbKeyframes ? s->keyframes[0]->root : NULL;
  sequenceFree(s);
  boneTreeFree(root);
}

// ROOT of 6 channels and two JOINTs of 3, one nested in the other.
std::string hierarchy(const char *rootChannels = "Xposition Yposition Zposition Zrotation Xrotation Yrotation")
{
  // A frame line needs 6 + 3 + 3 = 12 values. rootChannels has to hold six names, since the count
  // before it is fixed.
  return std::string("HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 ") + rootChannels +
         "\n\tJOINT Spine\n\t{\n\t\tOFFSET 0 10 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
         "\t\tJOINT Neck\n\t\t{\n\t\t\tOFFSET 0 10 0\n\t\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
         "\t\t\tEnd Site\n\t\t\t{\n\t\t\t\tOFFSET 0 0 3\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

TEST_F(BvhTest, FramesBecomeKeyframesWithTheRootMotion)
{
  // The blank lines between frames are skipped, and tabs, runs of spaces and a carriage return
  // count as plain separators.
  std::string text = hierarchy() +
                     "MOTION\nFrames: 3\nFrame Time: 0.033333\n"
                     "1 2 3 0 -90.5 0  0 0 0  0 0 0\n"
                     "\n   \n"
                     "0\t0 0   360 0 0 1 2 3 4 5 6\r\n"
                     "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n";
  sequenceDef *s = import(text);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "walk");
  EXPECT_EQ(s->nbKeyframes, 5);  // Frames: does not limit the lines read
  // The duration follows the announced three frames, not the five read: 3 * 0.033333 s is 99.999
  // ms, cut to 99. The float constant keeps the rounding the same as in the importer.
  EXPECT_EQ(s->duration, (int)(3 * 0.033333f * 1000));
  EXPECT_EQ(s->keyframes[3]->time, 99);
  boneDef *root = s->keyframes[0]->root;
  EXPECT_STREQ(root->name, "Hips");
  // The root bone receives the cube's 8 vertices.
  EXPECT_EQ(root->nbVertices, 8);
  ASSERT_EQ(root->nbSons, 1);
  boneDef *spine = root->sons[0], *neck = spine->sons[0];
  EXPECT_STREQ(neck->name, "Neck");
  EXPECT_EQ(neck->jointKind, BONE_JOINT_ROTATION);
  EXPECT_FLOAT_EQ(neck->center.y, 20);  // offsets accumulate
  EXPECT_FLOAT_EQ(neck->length, 3);     // its End Site
  EXPECT_FLOAT_EQ(spine->length, 10);   // towards its first son
  // A bone's z axis points along the bone, here from Spine at y = 10 to Neck at y = 20; the x axis
  // has to be perpendicular to it.
  EXPECT_FLOAT_EQ(spine->zAxis.y, 1);
  EXPECT_NEAR(vec3dDot(&spine->xAxis, &spine->zAxis), 0, 1e-6);
  // Frame 0: T (1, 2, 3), Xrotation -90.5 -> 270 degrees.
  const mat3dDef &m = s->keyframes[0]->matrix;
  // Elements 3, 7 and 11 are the translation column of the 3 x 4 matrix, so the rotation loop
  // below leaves them out.
  EXPECT_FLOAT_EQ(m.m[3], 1);
  EXPECT_FLOAT_EQ(m.m[11], 3);
  mat3dDef rx;
  vec3dDef xAxis = {1, 0, 0};
  mat3dFromAxisAngle(&xAxis, 270, &rx);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    EXPECT_NEAR(m.m[i], rx.m[i], 1e-6) << i;
  // Other joints' values are read and dropped.
  EXPECT_EQ(s->keyframes[1]->joints[1]->zRot, 0);
  freeImport(s);
}

TEST_F(BvhTest, RootMatrixOrderDoesNotFollowTheChannelOrder)
{
  const char *frame = "0 0 0 30 60 90 0 0 0 0 0 0\n";
  sequenceDef *a = import(hierarchy("Xposition Yposition Zposition Zrotation Xrotation Yrotation") +
                          "MOTION\nFrames: 1\nFrame Time: 0.1\n" + frame);
  // The same angles as in the first import, Z 30, X 60 and Y 90, with the values reordered to
  // match the new channel names. Both files therefore have to give one matrix.
  sequenceDef *b = import(hierarchy("Xposition Yposition Zposition Yrotation Zrotation Xrotation") +
                          "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 90 30 60 0 0 0 0 0 0\n");
  ASSERT_TRUE(a && b);
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(a->keyframes[0]->matrix.m[i], b->keyframes[0]->matrix.m[i], 1e-6) << i;
  // T after Ry after Rx after Rz.
  mat3dDef rz, rx, ry, t1, want;
  vec3dDef x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  mat3dFromAxisAngle(&z, 30, &rz);
  mat3dFromAxisAngle(&x, 60, &rx);
  mat3dFromAxisAngle(&y, 90, &ry);
  // The expected matrix is built from Z, then X, then Y. The frame's root position is zero, so no
  // translation has to be added to it.
  mat3dMul(&t1, &rz, &rx);
  mat3dMul(&want, &t1, &ry);
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(a->keyframes[0]->matrix.m[i], want.m[i], 1e-6) << i;
  freeImport(a);
  freeImport(b);
}

TEST_F(BvhTest, MalformedFilesFail)
{
  std::string motion = "MOTION\nFrames: 1\nFrame Time: 0.1\n";
  std::string zeros12 = "0 0 0 0 0 0 0 0 0 0 0 0\n";
  // Three positions and six rotations make 9 channels, and the frame line used with it has 9
  // values, so the channel count is what gets refused.
  std::string nine = std::string("HIERARCHY\nROOT R\n{\n OFFSET 0 0 0\n CHANNELS 9 Xposition Yposition Zposition ") +
                     "Xrotation Yrotation Zrotation Xrotation Yrotation Zrotation\n End Site\n {\n OFFSET 0 0 1\n }\n}\n";
  // The line has the right 12 values but is 11 + 1100 + 11 = 1122 characters long, so its length
  // alone makes it fail.
  std::string longLine = hierarchy() + motion + "0 0 0 0 0 0" + std::string(1100, ' ') + "0 0 0 0 0 0\n";
  // The time limits are checked on the duration and on the keys. Two frames of 2033333 s give
  // 4066666000 ms, above the int limit of 2147483647. One frame of 2000000 s fits, but the third
  // frame line would be a key at 4000000000 ms.
  struct {
    const char *name;
    std::string text;
  } cases[] = {
    {"11 values", hierarchy() + motion + "0 0 0 0 0 0 0 0 0 0 0\n"},
    {"13 values", hierarchy() + motion + "0 0 0 0 0 0 0 0 0 0 0 0 0\n"},
    {"no HIERARCHY", "HIERARCH\nROOT R\n"},
    {"no ROOT", "HIERARCHY\nJOINT R\n"},
    {"more than 8 channels", nine + motion + "0 0 0 0 0 0 0 0 0\n"},
    {"channel count above the names", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition\n}\n" + motion},
    {"unknown channel", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 1 Wrotation\n}\n" + motion + "0\n"},
    {"offset of two numbers", "HIERARCHY\nROOT R\n{\nOFFSET 0 0\nCHANNELS 0\n}\n" + motion},
    {"stray line", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\nBONE x\n}\n" + motion},
    {"bad End Site", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\nEnd Site\n{\nOFFSET 1 2 3\n\n}\n}\n" + motion},
    {"no MOTION", hierarchy() + "Frames: 1\n"},
    {"no Frame Time", hierarchy() + "MOTION\nFrames: 1\n" + zeros12},
    {"no frame lines", hierarchy() + motion},
    {"frame line past 1023 characters", longLine},
    {"truncated hierarchy", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT J\n{\n"},
    // Durations in milliseconds that do not fit an int.
    {"duration past the int range", hierarchy() + "MOTION\nFrames: 2\nFrame Time: 02033333\n" + zeros12},
    {"frame time of no number", hierarchy() + "MOTION\nFrames: 1\nFrame Time: nan\n" + zeros12},
    {"a later key past the int range",
     hierarchy() + "MOTION\nFrames: 1\nFrame Time: 2000000\n" + zeros12 + zeros12 + zeros12},
  };
  for (auto &c : cases)
    EXPECT_EQ(import(c.text), nullptr) << c.name;
  EXPECT_EQ(importBvhFile("/nonexistent/walk.bvh", NULL), nullptr);
}

TEST_F(BvhTest, ImportOntoAnObjectWithASkeletonIsRefusedAndFreed)
{
  std::string text = hierarchy() + "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 0 0 0 0 0 0 0 0 0\n";
  path = testTempDir("BvhOntoObject") + "/walk.bvh";
  testWriteFile(path, text);
  modObjDef *obj = scenekitObject(meshkitCube(), "o");
  EXPECT_EQ(bvhImportToObject(obj, path.c_str()), BVH_IMPORT_OK);
  ASSERT_NE(obj->skeleton, nullptr);
  EXPECT_EQ(obj->sequences.nbSequences, 1);
  // The keyframes point to the object's own skeleton and not to a second tree.
  EXPECT_EQ(obj->sequences.sequences[0]->keyframes[0]->root, obj->skeleton);
  EXPECT_EQ(bvhImportToObject(obj, path.c_str()), BVH_IMPORT_HAS_SKELETON);
  EXPECT_EQ(obj->sequences.nbSequences, 1);
  // The object has a skeleton by now, yet the unreadable file is what gets reported, so that error
  // takes precedence.
  EXPECT_EQ(bvhImportToObject(obj, "/nonexistent.bvh"), BVH_IMPORT_BAD_FORMAT);
}

TEST_F(BvhTest, AssimpSamplesRead)
{
  const char *dir = "/usr/share/assimp/models/BVH/";
  std::string first = std::string(dir) + "01_01.bvh";
  // The samples come from an optional package, so their absence skips the test.
  if (access(first.c_str(), R_OK) != 0)
    GTEST_SKIP() << "assimp-testmodels is not installed";
  obj3dDef *cube = meshkitCube();
  sequenceDef *s = importBvhFile(first.c_str(), cube);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nbKeyframes, 2752);
  // The frame time goes through atof and float to round as the importer does: 2752 * 8.3333 ms is
  // about 22933.2, cut to 22933. The last key has index 2751 and lies one frame earlier.
  EXPECT_EQ(s->duration, (int)(2752 * (float)atof(".0083333") * 1000));
  EXPECT_EQ(s->keyframes[2751]->time, (int)(2751 * (float)atof(".0083333") * 1000));
  EXPECT_EQ(boneTreeCount(s->keyframes[0]->root), 31);
  freeImport(s);
  for (const char *name : {"01_03.bvh", "Boxing_Toes.bvh"}) {
    s = importBvhFile((std::string(dir) + name).c_str(), cube);
    EXPECT_NE(s, nullptr) << name;
    // EXPECT_NE does not stop the test, so a NULL sequence has to be kept from the access below.
    if (s) {
      EXPECT_GT(s->nbKeyframes, 0) << name;
    }
    freeImport(s);
  }
  obj3dFree(cube);
}

}  // namespace
