// Vector, point, matrix and texture coordinate builtins, driven from a
// script compiled with the model declarations.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "modscript.h"
#include "scrctx.h"
#include "tables.h"
#include "testkit.h"
#include "vec3d.h"
#include "zvmvec.h"
#include "zvscomp.h"

namespace {

// Filled by the error callback that SetUp installs. SetUp clears it for each test, and the table
// test clears it again before each row, so a count of 1 belongs to a single script call.
std::vector<std::string> vecErrors;

// Most functions fold several checks into one number and free what they allocate, because the
// table test expects an empty heap at the end. differing frees both of its arguments, so callers
// can pass new matrices without holding them. In transformMoves the point goes from x = 1 to 1 * 2
// + 5 = 7, the vector from 7 to 14 without the 5, and 7 * 100 + 14 gives 714. In elemOutside the
// identity's three ones plus the 2 at element 3 make 5, so a stray write of 5.0 would show in the
// sum.
const char vecSource[] = R"(
funcdef int differing(matrix3d a, matrix3d b)
{
  vardef int i, n;
  n = 0;
  for (i = 0; i < 12; i += 1) if (matrix3dGetElem(a, i) != matrix3dGetElem(b, i)) n += 1;
  matrix3dFree(a);
  matrix3dFree(b);
  return n;
}
funcdef int eulerWraps(void) { return differing(matrix3dNewEuler(370, -90, 720), matrix3dNewEuler(10, 270, 0)); }
funcdef int eulerTurns(void) { return differing(matrix3dNewEuler(10, 270, 0), matrix3dNew()); }
funcdef float elemOutside(void)
{
  vardef matrix3d m;
  vardef float sum;
  vardef int i;
  m = matrix3dNew();
  matrix3dSetElem(m, -1, 5.0);
  matrix3dSetElem(m, 12, 5.0);
  matrix3dSetElem(m, 3, 2.0);
  sum = matrix3dGetElem(m, 12) + matrix3dGetElem(m, -1);
  for (i = 0; i < 12; i += 1) sum += matrix3dGetElem(m, i);
  matrix3dFree(m);
  return sum;
}
funcdef float normaliseZero(void)
{
  vardef vector3d v;
  vardef float l;
  v = vector3dNew();
  vector3dNormalise(v);
  l = vector3dLength(v) + vector3dGetX(v);
  vector3dFree(v);
  return l;
}
funcdef float weightOf(float w)
{
  vardef point3d p;
  vardef float r;
  p = point3dNew();
  point3dSetWeight(p, w);
  r = point3dGetWeight(p);
  point3dFree(p);
  return r;
}
funcdef float weightHigh(void) { return weightOf(2.0); }
funcdef float weightLow(void) { return weightOf(-1.0); }
funcdef float weightHalf(void) { return weightOf(0.5); }
funcdef float addInPlace(void)
{
  vardef vector3d v;
  vardef float z;
  v = vector3dNew();
  vector3dSetZ(v, 3.0);
  vector3dAdd(v, v, v);
  z = vector3dGetZ(v);
  vector3dFree(v);
  return z;
}
funcdef float transformMoves(void)
{
  vardef point3d p;
  vardef vector3d q;
  vardef matrix3d m;
  vardef float x;
  p = point3dNew();
  point3dSetX(p, 1.0);
  m = matrix3dNewScale(2.0, 1.0, 1.0);
  matrix3dSetElem(m, 3, 5.0);
  point3dTransform(p, p, m);
  x = point3dGetX(p);
  q = vector3dNew();
  vector3dSetX(q, x);
  vector3dTransform(q, q, m);
  x = x * 100.0 + vector3dGetX(q);
  vector3dFree(q);
  point3dFree(p);
  matrix3dFree(m);
  return x;
}
funcdef int uvRoundTrip(void)
{
  vardef uvVector t, d;
  vardef int r;
  t = uvVectorNew();
  uvVectorSetU(t, 3);
  uvVectorSetV(t, -4);
  d = uvVectorDup(t);
  r = uvVectorGetU(d) * 100 + uvVectorGetV(d);
  uvVectorFree(t);
  uvVectorFree(d);
  return r;
}
funcdef float nullGetters(void)
{
  vector3dSetX(NULL, 1.0);
  matrix3dFree(NULL);
  return vector3dGetX(NULL) + point3dGetWeight(NULL) + matrix3dGetElem(NULL, 0);
}
funcdef int dupNull(void)
{
  vardef vector3d v;
  v = vector3dDup(NULL);
  if (v == NULL) return 1;
  return 0;
}
funcdef int copyStale(void)
{
  vardef vector3d v, w;
  v = vector3dNew();
  w = vector3dNew();
  vector3dFree(w);
  vector3dCopy(v, w);
  vector3dFree(v);
  return 1;
}
funcdef vector3d copyOf(vector3d p)
{
  vardef vector3d v;
  v = vector3dNew();
  vector3dSetX(v, 9.0);
  vector3dCopy(v, p);
  return v;
}
funcdef float hostRecords(point3d vertex, vector3d normal)
{
  vardef point3d p, d;
  vardef vector3d q, e;
  vardef float r;
  p = point3dNew();
  point3dSetX(p, 4.0);
  point3dSetWeight(p, 1.0);
  point3dCopy(vertex, p);
  q = vector3dNew();
  vector3dSetX(q, 4.0);
  vector3dCopy(normal, q);
  d = point3dDup(vertex);
  e = vector3dDup(normal);
  r = point3dGetWeight(d) * 10.0 + vector3dGetX(e);
  point3dFree(d);
  vector3dFree(e);
  vector3dFree(q);
  point3dFree(p);
  point3dFree(vertex);
  return r;
}
funcdef int families(vector3dList l, point3dIterator i, matrix3dDArray d, uvVectorList u)
{
  if (l == NULL && i == NULL && d == NULL && u == NULL) return 0;
  return 1;
}
)";

class zvmVectorTest : public ::testing::Test {
 protected:
  scriptContextDef *ctx = NULL;
  std::string dir, oldCwd;
  void SetUp() override
  {
    vecErrors.clear();
    trigInit();  // the angle tables the rotations read
    // The old working directory is kept in oldCwd because TearDown has to change back to it.
    ASSERT_TRUE(testEnterTempDir("zvmvec", &dir, &oldCwd));  // the compile's trace goes there
    std::string path = dir + "/vec.zvs";
    ASSERT_TRUE(testWriteFile(path, vecSource));
    ctx = scriptContextNew(0);
    // Set before the compile and the calls, so that it is in place for whatever they report.
    scriptSetErrorCallback(ctx, [](const char *text) { vecErrors.push_back(text); });
    int ok = scriptCompile(path.c_str(), ctx, modelScriptDeclare);
    // Drains the queued messages before ok is checked; otherwise a failed compile would end SetUp
    // without showing its reason. Warnings are passed over, and any other message fails the test.
    for (const char *m; (m = scriptNextMessage(ctx));)
      if (strncmp(m, "Warning", 7) != 0)
        ADD_FAILURE() << m;
    ASSERT_TRUE(ok);
  }
  void TearDown() override
  {
    scriptContextFree(ctx);
    scriptCompileReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // Calls name with the words pushed (last first); the entry must exist.
  void call(const char *name, std::vector<int32_t> args = {})
  {
    // An entry of 0 means the script has no such function.
    int entry = scriptFunctionEntry(ctx, name);
    ASSERT_NE(0, entry) << name;
    // The unsigned index is tested before it is decremented, so the loop ends after element 0 and
    // does nothing for an empty list.
    for (size_t i = args.size(); i-- > 0;)
      scriptPushInt(ctx, args[i]);
    scriptCall(ctx, entry);
    // The caller removes the arguments, as many as were pushed. The tests read the result only
    // after this.
    scriptDropArgs(ctx, (int)args.size());
  }
};

TEST_F(zvmVectorTest, OutcomesAndRunTimeErrors)
{
  // Results are held as double so that one table serves both int and float functions. For
  // weightHalf, 0.5 * 255 = 127.5 is stored as 127 and reads back as 127 / 255.
  const struct {
    const char *name;
    double result;
    const char *error;  // the run-time error the call reports, "" for none
  } rows[] = {
      {"eulerWraps", 0, ""},        // angles brought into 0..359
      {"eulerTurns", 8, ""},        // ... and the matrix turns
      {"elemOutside", 5, ""},       // outside 0..11: 0 read, nothing written
      {"normaliseZero", 0, ""},     // a zero vector stays zero
      {"weightHigh", 1, ""},        // stores 255
      {"weightLow", 0, ""},         // stores 0
      {"weightHalf", 127 / 255.0, ""},
      {"addInPlace", 6, ""},        // the result may be an operand
      {"transformMoves", 714, ""},  // points move, vectors do not
      {"uvRoundTrip", 296, ""},
      {"nullGetters", 0, ""},
      {"dupNull", 1, "NULL Handle"},
      {"copyStale", 1, "Stale Handle"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    vecErrors.clear();
    call(r.name);
    // The declared return type selects the accessor, so a new row needs no type of its own, but
    // its function must return float or something readable as an int.
    if (strcmp(scriptFunctionReturnType(ctx, r.name), "float") == 0)
      EXPECT_FLOAT_EQ((float)r.result, scriptResultFloat(ctx));
    else
      EXPECT_EQ((int)r.result, scriptResultInt(ctx));
    if (r.error[0]) {
      ASSERT_EQ(1u, vecErrors.size());
      // Position 0 means that the message begins with the expected text; whatever follows it is
      // not compared.
      EXPECT_EQ(0u, vecErrors[0].find(r.error)) << vecErrors[0];
    } else {
      // The streamed vecErrors[0] is evaluated only when the expectation fails, that is when there
      // is an element to index.
      EXPECT_TRUE(vecErrors.empty()) << vecErrors[0];
    }
  }
  // Checked after all rows, so a block left behind by any of them is caught, including the rows
  // that report an error.
  EXPECT_EQ(0, vmHeapCount(&ctx->vm));
}

// A point's whole record is copied into a vector: the working triples and
// the weight byte too.
TEST_F(zvmVectorTest, CopyOfAPointCopiesTheWholeRecord)
{
  point3dDef *p = (point3dDef *)scriptHeapAlloc(ctx, sizeof(point3dDef));
  ASSERT_TRUE(p);
  // Nine different values, so a copy that stops after x, y, z or swaps two fields cannot compare
  // equal.
  const float fill[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  memcpy((float *)p, fill, sizeof fill);
  // The whole word is set first to give all of its bytes a known value for the memcmp below; byte
  // 1 is the weight.
  p->extra.word = 0;
  p->extra.bytes[1] = 200;
  // The point is passed under the vector kind, as copyOf's parameter is a vector3d. The script
  // sets x to 9 before copying, so the copy has to overwrite it.
  call("copyOf", {zvmVectorWord(ctx, p, VM_KIND_VECTOR)});
  // copyOf returns its vector without freeing it, which lets the host read the record here.
  point3dDef *v = (point3dDef *)scriptResultPointer(ctx, VM_KIND_VECTOR);
  ASSERT_TRUE(v);
  EXPECT_EQ(0, memcmp(p, v, sizeof *p));
  EXPECT_TRUE(vecErrors.empty());
}

// The host's smaller records: a vertex has a weight byte but no working
// triples, a plane normal only x, y, z.  Each is written only within its
// size, and freeing a host record is refused.
TEST_F(zvmVectorTest, HostRecordsKeepTheirLayout)
{
  // Both records come from new and not from the script's heap. They start zeroed, so the values
  // checked later can only come from the script.
  vertex3dDef *vertex = new vertex3dDef{};
  vec3dDef *normal = new vec3dDef{};
  call("hostRecords", {zvmVectorWord(ctx, vertex, ZVM_KIND_VERTEX), zvmVectorWord(ctx, normal, ZVM_KIND_PLAIN_VEC)});
  // The duplicated vertex has weight 1 and the duplicated normal x = 4: 1 * 10 + 4 = 14.
  EXPECT_FLOAT_EQ(14, scriptResultFloat(ctx));  // the vertex's dup keeps its weight
  EXPECT_EQ(4.0f, vertex->x);
  EXPECT_EQ(255, vertex->extra.bytes[1]);
  EXPECT_EQ(4.0f, normal->x);
  // The single error comes from the script's point3dFree(vertex). As that free is refused, the
  // host still owns the record and deletes it below.
  ASSERT_EQ(1u, vecErrors.size());
  EXPECT_EQ("Free non allocated block", vecErrors[0]);
  delete vertex;
  delete normal;
}

}  // namespace
