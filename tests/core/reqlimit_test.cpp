// The typed-number parsers of the request limits: what reads as a number,
// what is refused, and the refusal's words naming the field.
#include <string>

#include "../toolkit/stddlgkit.h"
#include "inputdlg.h"
#include "reqlimit.h"
#include "testkit.h"
#include "uikit.h"

namespace {

const char kFloats[] = " is out of range (-3.40282e+38 to 3.40282e+38).";

TEST(ReqLimitTest, TypedFloatsReadAsAtofOrAreRefused)
{
  struct caseDef {
    const char *text;
    float read;           // when accepted
    const char *refused;  // the text as the refusal names it; NULL: accepted
  } cases[] = {
      {"1.5", 1.5f, NULL},        {"", 0.0f, NULL},           {"abc", 0.0f, NULL},
      {"  -2e3xyz", -2000.0f, NULL}, {"3e38", 3e38f, NULL},      {"nan", 0, "nan"},
      {" 1e39 ", 0, "1e39"},      {"-inf", 0, "-inf"},        {"-1e300", 0, "-1e300"},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.text);
    float out = 7.0f;
    reqRefusalDef why = {};
    int ok = reqTypedFloat(&why, "Min. height :", c.text, &out);
    if (c.refused) {
      EXPECT_EQ(0, ok);
      EXPECT_EQ(7.0f, out);
      EXPECT_EQ(std::string("Min. height: ") + c.refused + kFloats, why.text);
    } else {
      EXPECT_EQ(1, ok);
      EXPECT_EQ(c.read, out);
    }
  }
  float out = 0;
  EXPECT_EQ(1, reqTypedFloat(NULL, NULL, NULL, &out));
  EXPECT_EQ(0, reqTypedFloat(NULL, NULL, "nan", &out));
}

// A dialog's fields: all read, or the first refused named in a warning and
// nothing read.
class ReqLimitFieldsTest : public uiTest {};

TEST_F(ReqLimitFieldsTest, FieldsAreReadWholeOrNotAtAll)
{
  uikitOpen(&dlg, "main", 100, 100);
  inputFieldDef fields[3] = {{"dx :", "1"}, {"dy :", "nan"}, {"dz :", "1e39"}};
  float out[3] = {5, 5, 5};
  static std::string warned;
  warned.clear();
  uikitIdleSteps({[] {
    warned = stddlgText();
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(0, reqTypedFloatFields("Shape Move point", fields, 3, out));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(5.0f, out[0]);
  EXPECT_EQ(std::string("dy: nan") + kFloats, warned);
  snprintf(fields[1].text, sizeof fields[1].text, "-2");
  snprintf(fields[2].text, sizeof fields[2].text, "0.5");
  EXPECT_EQ(1, reqTypedFloatFields("Shape Move point", fields, 3, out));
  EXPECT_EQ(1.0f, out[0]);
  EXPECT_EQ(-2.0f, out[1]);
  EXPECT_EQ(0.5f, out[2]);
}

}  // namespace
