/*
 * Tests IParam: how each Init variant sets kind, range, step, flags and shape, and how stored
 * values are snapped and clamped. It checks how real and normalised values convert through linear,
 * power and exponential shapes. It also checks how values are formatted as display text and parsed
 * back from text. The Display helper passes a real value to GetDisplay, so each case compares a
 * plain string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IParam.h"

using namespace iplug;

namespace
{
// Formats a real, not normalised, value; with withTexts false the display texts are skipped and
// the number shows.
std::string Display(const IParam& p, double value, bool withTexts = true)
{
  WDL_String s;
  p.GetDisplay(value, false, s, withTexts);
  return s.Get();
}
} // namespace

TEST(IParam, DriveParameterOnAPowerCurve)
{
  IParam p;
  // Power 2.5 maps normalised 0.5 to 48 × 0.5^2.5 ≈ 8.485, and the 0.01 step gives two decimals.
  p.InitDouble("Drive", 0., 0., 48., 0.01, "db", 0, "", IParam::ShapePowCurve(2.5));
  EXPECT_EQ(p.GetKind(), IParam::kTypeDouble);
  EXPECT_EQ(p.GetDisplayType(), IParam::kDisplaySquareRoot); // 2.5 is not above 2.5
  EXPECT_EQ(p.GetDisplayPrecision(), 2);
  p.StoreValue(12.);
  WDL_String s;
  p.GetDisplayWithLabel(s);
  // The label follows the number after a single space.
  EXPECT_STREQ(s.Get(), "12.00 db");
  const double half = p.RealFromNormalised(0.5);
  EXPECT_NEAR(half, 48. * std::pow(0.5, 2.5), 1e-12);
  EXPECT_NEAR(half, 8.485, 1e-3);
  EXPECT_NEAR(p.NormalisedFromReal(half), 0.5, 1e-12);
}

TEST(IParam, PowerCurveDisplayTypes)
{
  // Each power is paired with the display curve it selects; 2.5 and 1.6 both give square root.
  const struct
  {
    double power;
    IParam::DisplayCurve curve;
  } cases[] = {{3., IParam::kDisplayCubeRoot},    {2.5, IParam::kDisplaySquareRoot},
               {1.6, IParam::kDisplaySquareRoot}, {1., IParam::kDisplayLinear},
               {0.6, IParam::kDisplaySquared},    {0.3, IParam::kDisplayCubed}};
  for (const auto& c : cases)
    EXPECT_EQ(IParam::ShapePowCurve(c.power).GetDisplayType(), c.curve) << c.power;
}

TEST(IParam, PrecisionFollowsTheStep)
{
  const struct
  {
    double step;
    int precision;
  } cases[] = {{1., 0}, {5., 0}, {0.5, 1}, {0.25, 2}, {0.01, 2}, {0.07, 2}, {0.001, 3}, {1e-7, 6}};
  for (const auto& c : cases)
  {
    IParam p;
    p.InitDouble("x", 0., 0., 100., c.step);
    EXPECT_EQ(p.GetDisplayPrecision(), c.precision) << c.step;
  }
}

TEST(IParam, NumericDisplayFormats)
{
  IParam gain;
  gain.InitGain("Gain", 0., -10., 10., 0.01);
  IParam signedParam;
  signedParam.InitDouble("Pan", 0., -10., 10., 0.1, "", IParam::kFlagSignDisplay);
  IParam whole;
  whole.InitDouble("Whole", 0., -10., 10., 1.);
  IParam negated;
  negated.InitInt("Neg", 0, -10, 10, "", IParam::kFlagNegateDisplay);
  IParam unset;
  unset.InitDouble("Unset", 0., -10., 10., 1., "", IParam::kFlagSignDisplay);
  // A precision of -1 leaves six decimals, as the cases below show.
  unset.SetDisplayPrecision(-1);

  const struct
  {
    const IParam& param;
    double value;
    const char* text;
  } cases[] = {
      {gain, -0.0, "0.00"},       {gain, -0.001, "0.00"},     {gain, 1.234, "1.23"},
      {gain, -1.5, "-1.50"},      {signedParam, 1.5, "+1.5"}, {signedParam, 0., "0.0"},
      {signedParam, -0.0, "0.0"}, {signedParam, 0.01, "0.0"}, {signedParam, -1.5, "-1.5"},
      {whole, 2.5, "3"},          {whole, -2.5, "-3"},        {whole, -0.4, "0"},
      {negated, 3., "-3"},        {negated, 0., "0"},         {unset, 3., "3.000000"},
      {unset, -0.0, "0.000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Display(c.param, c.value), c.text) << c.value;
  EXPECT_EQ(Display(gain, 1e300).size(), 32u); // cut to the field, never overrun
}

TEST(IParam, TextParsingForEachKind)
{
  IParam e;
  e.InitEnum("Mode", 0, {"A", "B", "C"});
  EXPECT_EQ(Display(e, 1.), "B");
  e.StoreValue(1.);
  EXPECT_STREQ(e.GetLabel(), "");
  // An enum maps only an exact text to its index; anything else gives 0.
  EXPECT_EQ(e.StringToValue("C"), 2.);
  EXPECT_EQ(e.StringToValue("7"), 0.); // no numeric parse for enums
  EXPECT_EQ(e.StringToValue("c"), 0.); // case-sensitive

  IParam b;
  b.InitBool("Bypass", false);
  // A bool matches the text "on", not a number, so "1" gives 0.
  EXPECT_EQ(b.StringToValue("on"), 1.);
  EXPECT_EQ(b.StringToValue("1"), 0.);
  EXPECT_EQ(Display(b, 1.), "on");

  IParam i;
  i.InitInt("Count", 0, 0, 10);
  // Integer text is parsed as a number, then rounded and clamped: 3.7 gives 4, -5 gives the
  // minimum 0, and junk gives 0.
  EXPECT_EQ(i.StringToValue("3.7"), 4.);
  EXPECT_EQ(i.StringToValue("-5"), 0.);
  EXPECT_EQ(i.StringToValue("junk"), 0.);

  IParam n;
  n.InitDouble("Neg", 0., -10., 10., 0.1, "", IParam::kFlagNegateDisplay);
  // With the negated display, the text "3" parses to -3, and a stored 3 shows as -3.0.
  EXPECT_DOUBLE_EQ(n.StringToValue("3"), -3.);
  n.StoreValue(3.);
  EXPECT_EQ(Display(n, n.CurrentValue()), "-3.0");

  IParam f;
  f.InitFrequency("Freq", 1000., 20., 20000., 1.);
  // Unit text after the number is ignored, 1e9 clamps to the maximum, and nan or null gives the
  // minimum 20.
  EXPECT_EQ(f.StringToValue("440 Hz"), 440.);
  EXPECT_EQ(f.StringToValue("1e9"), 20000.);
  EXPECT_EQ(f.StringToValue("nan"), 20.);
  EXPECT_EQ(f.StringToValue(nullptr), 20.);
}

TEST(IParam, InitialisationRules)
{
  IParam empty;
  empty.InitDouble("x", 0., 0., 0., 1.);
  EXPECT_EQ(empty.GetMax(), 1.); // never below min + step

  IParam loose;
  loose.InitDouble("x", 0.123, 0., 1., 0.05);
  EXPECT_EQ(loose.CurrentValue(), 0.123);
  IParam stepped;
  stepped.InitDouble("x", 0.123, 0., 1., 0.05, "", IParam::kFlagStepped);
  // The stepped flag snaps the initial 0.123 to 0.1, the nearest multiple of 0.05; without the
  // flag 0.123 is kept.
  EXPECT_DOUBLE_EQ(stepped.CurrentValue(), 0.1);

  IParam outside;
  outside.InitDouble("x", 5., 0., 1., 0.1);
  // The current value is clamped to 1, while the default keeps the 5.
  EXPECT_EQ(outside.CurrentValue(), 1.);
  EXPECT_EQ(outside.GetDefault(), 5.);
  outside.ResetToDefault(); // the default is stored as given
  EXPECT_EQ(outside.CurrentValue(), 5.);

  IParam kinds;
  kinds.InitBool("b", true);
  EXPECT_EQ(kinds.GetKind(), IParam::kTypeBool);
  // InitBool marks the parameter as stepped and stores true as 1.
  EXPECT_TRUE(kinds.GetStepped());
  EXPECT_EQ(kinds.CurrentValue(), 1.);

  IParam fresh;
  // An uninitialised parameter has kind none, a custom unit and a linear display.
  EXPECT_EQ(fresh.GetKind(), IParam::kTypeNone);
  EXPECT_EQ(fresh.GetUnit(), IParam::kUnitCustom);
  EXPECT_EQ(fresh.GetDisplayType(), IParam::kDisplayLinear);
}

TEST(IParam, ValuesAreAlwaysSnappedAndClamped)
{
  IParam p;
  p.InitInt("x", 0, -4, 4);
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Then 100 clamps to 4 and nan gives
  // 0.
  p.StoreValue(2.5);
  EXPECT_EQ(p.CurrentValue(), 3.);
  p.StoreValue(-2.5);
  EXPECT_EQ(p.CurrentValue(), -3.);
  p.StoreValue(100.);
  EXPECT_EQ(p.CurrentValue(), 4.);
  p.StoreValue(std::nan(""));
  EXPECT_EQ(p.CurrentValue(), 0.);
  // Normalised -1 clamps to 0, which is -4, and 0.5 is the midpoint 0.
  p.StoreNormalised(-1.);
  EXPECT_EQ(p.CurrentValue(), -4.);
  p.StoreNormalised(0.5);
  EXPECT_EQ(p.CurrentValue(), 0.);
  EXPECT_EQ(p.NormalisedFromReal(1000.), 1.);
  // A real value above the range normalises to 1, and nan normalises to 0.5.
  EXPECT_EQ(p.NormalisedFromReal(std::nan("")), 0.5);
}

TEST(IParam, ShapesRoundTrip)
{
  IParam lin, pow, exp, freq0;
  lin.InitDouble("lin", 0., -24., 24., 0.001);
  pow.InitDouble("pow", 0., 0., 48., 0.001, "", 0, "", IParam::ShapePowCurve(3.));
  exp.InitFrequency("exp", 1000., 20., 20000., 0.001);
  freq0.InitFrequency("f0", 1000., 0., 20000., 0.001);
  // Each shape converts normalised to real and back to within 1e-6 at all six points.
  for (const IParam* p : {&lin, &pow, &exp})
    for (double n : {0., 0.1, 0.25, 0.5, 0.9, 1.})
      EXPECT_NEAR(p->NormalisedFromReal(p->RealFromNormalised(n)), n, 1e-6) << p->GetName() << " " << n;

  EXPECT_EQ(exp.GetDisplayType(), IParam::kDisplayLog);
  // The exponential shape maps 0.5 to the geometric mean, sqrt(20 × 20000) ≈ 632.46.
  EXPECT_NEAR(exp.RealFromNormalised(0.5), std::sqrt(20. * 20000.), 1e-3); // equal ratios per step
  IParam::ShapeExp shape;
  shape.Init(freq0);
  // With a minimum of 0, the bottom of the exponential shape is 1e-8, because a logarithm needs a
  // positive value.
  EXPECT_NEAR(shape.NormalizedToValue(0., freq0), 1e-8, 1e-20);
  EXPECT_NEAR(freq0.RealFromNormalised(0.), 1e-8, 1e-20); // inside the range, so kept
  EXPECT_NEAR(freq0.RealFromNormalised(1.), 20000., 1e-6);
  // Normalising the real minimum 0 gives exactly 0.
  EXPECT_EQ(freq0.NormalisedFromReal(0.), 0.);
}

TEST(IParam, LabelsAndDisplayTexts)
{
  IParam gain;
  gain.InitGain("Output Gain", 0., 0., 8., 0.01);
  WDL_String s;
  gain.GetDisplayWithLabel(s);
  EXPECT_STREQ(s.Get(), "0.00 dB");
  EXPECT_EQ(gain.GetUnit(), IParam::kUnitDB);

  gain.SetDisplayText(0., ""); // an empty text does not hide the number
  gain.SetDisplayText(1., "unity");
  gain.SetDisplayText(1., "second"); // the first match wins
  EXPECT_EQ(Display(gain, 0.), "0.00");
  EXPECT_EQ(Display(gain, 1.), "unity");
  // With texts disabled, the number shows even where a text is set.
  EXPECT_EQ(Display(gain, 1., false), "1.00");
  EXPECT_STREQ(gain.GetLabel(), "dB");
  gain.StoreValue(1.7); // truncates to 1, which has a text
  // The label is empty while the current value has a display text.
  EXPECT_STREQ(gain.GetLabel(), "");
  double v = -1.;
  // Looking up by index also returns the value paired with that text.
  EXPECT_STREQ(gain.GetDisplayTextAtIdx(1, &v), "unity");
  EXPECT_EQ(v, 1.);
  // An index with no text gives an empty string, and so does a value with no text.
  EXPECT_STREQ(gain.GetDisplayTextAtIdx(3), "");
  EXPECT_STREQ(gain.GetDisplayText(2.), "");
  EXPECT_FALSE(gain.MapDisplayText("missing", &v));

  IParam formatted;
  // The custom format function replaces the numeric format entirely.
  formatted.InitDouble("f", 0., 0., 10., 0.1, "", 0, "", IParam::ShapeLinear(), IParam::kUnitCustom,
                       [](double value, WDL_String& out) { out.SetFormatted(32, "<%g>", value); });
  EXPECT_EQ(Display(formatted, 0.5), "<0.5>");
  formatted.GetDisplay(0.25, true, s);
  EXPECT_STREQ(s.Get(), "<2.5>"); // converted from normalised first
}

TEST(IParam, PitchNames)
{
  IParam p;
  // Notes 58..62 give five entries, so the maximum is 4 and the default 2 is the index of note 60.
  p.InitPitch("Note", 2, 58, 62);
  EXPECT_EQ(p.GetKind(), IParam::kTypeEnum);
  EXPECT_EQ(p.GetMax(), 4.);
  EXPECT_EQ(p.CurrentValue(), 2.);
  EXPECT_STREQ(p.GetDisplayTextAtIdx(0), "A#2");
  EXPECT_STREQ(p.GetDisplayTextAtIdx(2), "C 3");
  IParam shifted;
  shifted.InitPitch("Note", 0, 60, 61, 0, "", true);
  // With the last argument true, note 60 is named C 4 instead of the C 3 above.
  EXPECT_STREQ(shifted.GetDisplayTextAtIdx(0), "C 4");
  EXPECT_STREQ(shifted.GetDisplayTextAtIdx(1), "C#4");
}

TEST(IParam, LongTextsAreCutSafely)
{
  const std::string longName(40, 'n');
  const std::string utf8 = std::string(30, 'a') + "\xC3\xA9"; // 32 bytes ending in a 2-byte letter
  IParam p;
  p.InitDouble(longName.c_str(), 0., 0., 1., 0.1, utf8.c_str(), 0, longName.c_str());
  p.SetDisplayText(1., longName.c_str());
  // Names, groups and display texts are cut to 31 bytes. The label is cut to 30 so that the
  // two-byte letter is dropped whole.
  EXPECT_EQ(std::string(p.GetName()), std::string(31, 'n'));
  EXPECT_EQ(std::string(p.GetGroup()), std::string(31, 'n'));
  EXPECT_EQ(std::string(p.GetLabel()), std::string(30, 'a')); // the letter is not split
  EXPECT_EQ(std::string(p.GetDisplayText(1.)), std::string(31, 'n'));
  p.InitBool(nullptr, false, nullptr, 0, nullptr, nullptr, nullptr);
  // Null strings leave the name empty.
  EXPECT_STREQ(p.GetName(), "");
}

TEST(IParam, CloneReplacesNameAndCopiesEverything)
{
  IParam src;
  // The count 3 is followed by three texts, and InitEnum adds kFlagStepped to the given flags.
  src.InitEnum("Osc 1 Wave", 1, 3, "", IParam::kFlagMeta, "Osc 1", "Sine", "Saw", "Square");
  IParam copy;
  // "1" in the name is replaced with "2", and the group is copied unchanged.
  copy.Init(src, "1", "2");
  EXPECT_STREQ(copy.GetName(), "Osc 2 Wave");
  EXPECT_STREQ(copy.GetGroup(), "Osc 1");
  EXPECT_EQ(copy.GetKind(), IParam::kTypeEnum);
  EXPECT_EQ(copy.GetFlags(), IParam::kFlagMeta | IParam::kFlagStepped);
  EXPECT_EQ(copy.NDisplayTexts(), 3);
  EXPECT_STREQ(copy.GetDisplayText(2.), "Square");
  EXPECT_EQ(copy.CurrentValue(), 1.);

  IParam other;
  // Empty search text keeps the name, and the group argument replaces the copied group.
  other.Init(src, "", "", "Osc 3");
  EXPECT_STREQ(other.GetName(), "Osc 1 Wave");
  EXPECT_STREQ(other.GetGroup(), "Osc 3");

  src.Init(src, "Wave", "Shape"); // from itself: the table is read before it grows
  EXPECT_STREQ(src.GetName(), "Osc 1 Shape");
  // Copying from itself appends the display texts again, so 3 become 6.
  EXPECT_EQ(src.NDisplayTexts(), 6);
  EXPECT_STREQ(src.GetDisplayTextAtIdx(5), "Square");
}

TEST(IParam, JSONDescription)
{
  IParam p;
  p.InitDouble("Say \"hi\"", 0.5, 0., 1., 0.1);
  WDL_String json("[");
  // Quotes in the name are escaped, numbers use six decimals, and the output is appended after the
  // existing text.
  p.GetJSON(json, 3);
  EXPECT_STREQ(json.Get(), "[{\"id\":3, \"name\":\"Say \\\"hi\\\"\", \"type\":\"float\", "
                           "\"min\":0.000000, \"max\":1.000000, \"default\":0.500000, "
                           "\"rate\":\"control\"}");
  IParam none;
  WDL_String noneJson;
  none.GetJSON(noneJson, 0);
  // A parameter of kind none writes no type field.
  EXPECT_EQ(std::string(noneJson.Get()).find("type"), std::string::npos);
}
