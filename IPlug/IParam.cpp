/*
 * Implements the parameter: the shape classes convert between real values and 0..1, every typed
 * `Init…` call funnels into InitDouble, and the display-text table and number formatting turn
 * values into text and back. InitDouble must set the range, step and flags before it snaps the
 * default or lets the cloned shape precompute from the range, because both read them. GetDisplay
 * tries a custom formatter, then an exact display-text match, then a number formatted by the
 * step's precision. StringToValue runs the reverse path, and GetJSON appends a one-object summary.
 */
#include "IParam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IPlugUtilities.h"

namespace iplug
{
namespace
{
// Bound passed to each AppendFormatted call in GetJSON.
constexpr int JSON_PIECE_LEN = 8192;

// The twelve note names; naturals carry a trailing space so that every name is two characters.
constexpr const char* NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

// Whole within the rounding error of a product of decimal fractions (0.07 × 100 is not exactly 7).
bool IsWhole(double x)
{
  // Uses a tolerance relative to x, so 0.07 × 100 = 7.000000000000001 counts as whole; 0 passes
  // because its difference is exactly 0.
  return std::fabs(x - std::round(x)) <= 1e-9 * std::fabs(x);
}

// "-0.00" and "+0" say nothing a plain zero does not.
void DropSignOfZero(WDL_String& text)
{
  const char* s = text.Get();
  if (s[0] != '-' && s[0] != '+')
    return;
  for (const char* c = s + 1; *c; ++c)
    if (*c != '0' && *c != '.')
      return;
  // Example: "-0.00" becomes "0.00" and "+0" becomes "0"; "-0.5" returns at '5' unchanged.
  text.DeleteSub(0, 1);
}

std::string JSONEscaped(const char* text)
{
  std::string out;
  for (const char* c = text; *c; ++c)
  {
    // Unsigned, so bytes of 0x80 and above are not negative and do not fall into the control-byte
    // branch.
    const auto u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\')
    {
      out += '\\';
      out += *c;
    }
    else if (u < 0x20)
    {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", u);
      out += escape;
    }
    else
      out += *c;
  }
  return out;
}
} // namespace

// Shapes

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  // For a range of 0 this yields NaN or infinity, which NormalisedFromReal turns into 0.
  return (value - param.GetMin()) / param.GetRange();
}

IParam::DisplayCurve IParam::ShapePowCurve::GetDisplayType() const
{
  // Checks the extremes first. Examples: 3 gives cube root, 2 gives square root, 1 gives linear,
  // 0.5 gives squared and 0.3 gives cubed.
  if (mShape > 2.5)
    return kDisplayCubeRoot;
  if (mShape > 1.5)
    return kDisplaySquareRoot;
  if (mShape < 0.4)
    return kDisplayCubed;
  if (mShape < 2.0 / 3.0)
    return kDisplaySquared;
  return kDisplayLinear;
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const
{
  // Example: range 0..100 with mShape 2 and n 0.5 gives 25.
  return param.GetMin() + param.GetRange() * std::pow(normalized, mShape);
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const
{
  // Inverse of the above: 25 in 0..100 with mShape 2 gives 0.25^0.5 = 0.5.
  return std::pow((value - param.GetMin()) / param.GetRange(), 1.0 / mShape);
}

void IParam::ShapeExp::Init(const IParam& param)
{
  // Must run after the range is set, since the conversions use only these two cached logs and
  // ignore the parameter. Example: 20..20000 Hz gives mAdd = ln 20 and mMul = ln 1000, so n = 0.5
  // maps to about 632 Hz.
  const double lo = param.GetMin() > 0.0 ? param.GetMin() : 1e-8;
  mAdd = std::log(lo);
  mMul = std::log(param.GetMax() / lo);
}

double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam&) const
{
  return std::exp(mAdd + normalized * mMul);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam&) const
{
  return (std::log(value) - mAdd) / mMul;
}

// Initialisation

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  // Only the first Init call sets the kind, so the outer typed call wins over the InitDouble it
  // delegates to, and re-initialising keeps the earlier kind.
  if (mKind == kTypeNone)
    mKind = kTypeBool;
  InitDouble(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group);
  // Entries are appended to the table, so off and on are entries 0 and 1.
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags,
                      const char* group, const char* firstText, ...)
{
  if (mKind == kTypeNone)
    mKind = kTypeEnum;
  // Example: nEnums 3 gives 0..2 with step 1; nEnums 1 gives max 0, which InitDouble widens to 1.
  InitDouble(name, defaultValue, 0.0, nEnums - 1.0, 1.0, label, flags | kFlagStepped, group);
  va_list args;
  va_start(args, firstText);
  AddDisplayTextsFromArgs(nEnums, firstText, args);
  va_end(args);
}

void IParam::AddDisplayTextsFromArgs(int nEnums, const char* firstText, va_list args)
{
  // Without a first text the variadic arguments are never read.
  if (!firstText)
    return;
  SetDisplayText(0.0, firstText);
  // Reads exactly nEnums − 1 further arguments, one per value 1 … nEnums − 1.
  for (int i = 1; i < nEnums; ++i)
    SetDisplayText(i, va_arg(args, const char*));
}

void IParam::InitEnum(const char* name, int defaultValue, std::initializer_list<const char*> texts, int flags,
                      const char* group)
{
  if (mKind == kTypeNone)
    mKind = kTypeEnum;
  // The texts fix the range: {"A", "B", "C"} gives 0..2, and their order gives values 0, 1, 2.
  InitDouble(name, defaultValue, 0.0, static_cast<double>(texts.size()) - 1.0, 1.0, "", flags | kFlagStepped,
             group);
  int i = 0;
  for (const char* text : texts)
    SetDisplayText(i++, text);
}

void IParam::InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label,
                     int flags, const char* group)
{
  if (mKind == kTypeNone)
    mKind = kTypeInt;
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, label, flags | kFlagStepped, group);
}

void IParam::InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        const ValueFormatter& displayFunc)
{
  if (mKind == kTypeNone)
    mKind = kTypeDouble;
  CopyTruncated(mName, sizeof(mName), name);
  CopyTruncated(mLabel, sizeof(mLabel), label);
  CopyTruncated(mGroup, sizeof(mGroup), group);
  mMin = minValue;
  // Keeps the range at least one step wide. Example: 0..0 with step 1 becomes 0..1, and min 5 with
  // max 2 becomes 5..6.
  mMax = std::max(minValue + step, maxValue);
  mStep = step;
  mDefault = defaultValue;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunction = displayFunc;
  // The stored value is snapped and clamped, but mDefault keeps the value as given.
  mValue.store(SnapAndClamp(defaultValue));
  mDisplayPrecision = PrecisionFromStep(step);
  // Cloned so the parameter owns its shape even when the argument is the default temporary.
  mShape = shape.Clone();
  mShape->Init(*this);
}

int IParam::PrecisionFromStep(double step)
{
  // Counts decimals needed to show a step. Example: 0.25 gives 2.5, then 25, so 2; steps finer
  // than five decimals, or 1/3, give 6.
  if (IsWhole(step))
    return 0;
  double product = step;
  for (int digits = 1; digits <= 5; ++digits)
  {
    product *= 10.0;
    if (IsWhole(product))
      return digits;
  }
  return 6;
}

void IParam::InitSeconds(const char* name, double defaultValue, double minValue, double maxValue, double step,
                         int flags, const char* group)
{
  InitDouble(name, defaultValue, minValue, maxValue, step, "Seconds", flags, group, ShapeLinear(),
             kUnitSeconds);
}

void IParam::InitMilliseconds(const char* name, double defaultValue, double minValue, double maxValue,
                              int flags, const char* group)
{
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "ms", flags, group, ShapeLinear(),
             kUnitMilliseconds);
}

void IParam::InitFrequency(const char* name, double defaultValue, double minValue, double maxValue,
                           double step, int flags, const char* group)
{
  // The exponential shape spreads frequencies by ratio; the step snaps values only if the caller's
  // flags include kFlagStepped.
  InitDouble(name, defaultValue, minValue, maxValue, step, "Hz", flags, group, ShapeExp(), kUnitFrequency);
}

void IParam::InitPitch(const char* name, int defaultValue, int minNote, int maxNote, int flags,
                       const char* group, bool octaveShift)
{
  // Creates the enum without texts, then appends one text per note below.
  InitEnum(name, defaultValue, maxNote - minNote + 1, "", flags, group);
  for (int i = 0; i <= maxNote - minNote; ++i)
  {
    const int note = minNote + i;
    // Example: note 60 gives 60 / 12 − 2 = octave 3 ("C 3"), or 4 with octaveShift.
    const int octave = note / 12 - (octaveShift ? 1 : 2);
    char text[MAX_PARAM_DISPLAY_LEN];
    // The double modulo keeps the name index within 0..11 for negative notes, for example −1 gives
    // "B ".
    std::snprintf(text, sizeof(text), "%s%i", NOTE_NAMES[(note % 12 + 12) % 12], octave);
    SetDisplayText(i, text);
  }
}

void IParam::InitGain(const char* name, double defaultValue, double minValue, double maxValue, double step,
                      int flags, const char* group)
{
  InitDouble(name, defaultValue, minValue, maxValue, step, "dB", flags, group, ShapeLinear(), kUnitDB);
}

void IParam::InitPercentage(const char* name, double defaultValue, double minValue, double maxValue,
                            int flags, const char* group)
{
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "%", flags, group, ShapeLinear(), kUnitPercentage);
}

void IParam::InitAngleDegrees(const char* name, double defaultValue, double minValue, double maxValue,
                              int flags, const char* group)
{
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "degrees", flags, group, ShapeLinear(),
             kUnitDegrees);
}

void IParam::Init(const IParam& source, const char* searchText, const char* replaceText, const char* newGroup)
{
  if (mKind == kTypeNone)
    mKind = source.mKind;

  // Copied out because InitDouble overwrites mName, mGroup and mLabel when source is this
  // parameter. Example: "Gain L" with "L" replaced by "R" gives "Gain R"; a null replaceText
  // deletes the match.
  std::string name = source.mName;
  if (searchText && *searchText)
    if (const size_t at = name.find(searchText); at != std::string::npos)
      name.replace(at, std::strlen(searchText), replaceText ? replaceText : "");
  const std::string group = (newGroup && *newGroup) ? newGroup : source.mGroup;
  const std::string label = source.mLabel;

  InitDouble(name.c_str(), source.mDefault, source.mMin, source.mMax, source.mStep, label.c_str(),
             source.mFlags, group.c_str(), *source.mShape, source.mUnit, source.mDisplayFunction);

  // Indexed, not by pointer: appending may move the table when source is this parameter.
  const int n = source.NDisplayTexts();
  // The count is read once, so a self-copy copies only the original entries and not the ones it
  // appends.
  for (int i = 0; i < n; ++i)
  {
    // A copy, so its text survives a reallocation by the append.
    const ValueText entry = source.mDisplayTexts.Get()[i];
    SetDisplayText(entry.mValue, entry.mText);
  }
}

// Display texts

void IParam::SetDisplayText(double value, const char* text)
{
  ValueText entry{value, {}};
  CopyTruncated(entry.mText, sizeof(entry.mText), text);
  // Duplicates are kept; lookups return the first match.
  mDisplayTexts.Add(entry);
}

const IParam::ValueText* IParam::FindDisplayText(double value) const
{
  // Linear scan with exact equality, so 2.0 matches an entry for 2 but 1.9999 does not.
  const ValueText* entries = mDisplayTexts.Get();
  for (int i = 0; i < NDisplayTexts(); ++i)
    if (entries[i].mValue == value)
      return &entries[i];
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  // An out-of-range index leaves *value untouched.
  if (idx < 0 || idx >= NDisplayTexts())
    return "";
  const ValueText& entry = mDisplayTexts.Get()[idx];
  if (value)
    *value = entry.mValue;
  return entry.mText;
}

const char* IParam::GetDisplayText(double value) const
{
  const ValueText* entry = FindDisplayText(value);
  return entry ? entry->mText : "";
}

bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text)
    return false;
  const ValueText* entries = mDisplayTexts.Get();
  for (int i = 0; i < NDisplayTexts(); ++i)
    if (std::strcmp(entries[i].mText, text) == 0)
    {
      if (value)
        *value = entries[i].mValue;
      return true;
    }
  return false;
}

const char* IParam::GetLabel() const
{
  // Truncates first, so 1.7 looks up entry 1; a non-empty text there replaces the number and the
  // label is hidden.
  const ValueText* entry = FindDisplayText(std::trunc(CurrentValue()));
  return (entry && entry->mText[0]) ? "" : mLabel;
}

// Text

void IParam::GetDisplay(double value, bool normalized, WDL_String& out, bool withDisplayText) const
{
  // The normalised value is mapped, snapped and clamped before any display path.
  if (normalized)
    value = RealFromNormalised(value);
  // A formatter receives the real value before negation and bypasses display texts, precision and
  // sign flags.
  if (mDisplayFunction)
  {
    mDisplayFunction(value, out);
    return;
  }
  // An empty text falls through to the number.
  if (withDisplayText)
    if (const ValueText* entry = FindDisplayText(value); entry && entry->mText[0])
    {
      out.Set(entry->mText, MAX_PARAM_DISPLAY_LEN);
      return;
    }
  FormatNumber(value, out);
}

void IParam::FormatNumber(double value, WDL_String& out) const
{
  if (GetNegateDisplay())
    value = -value;
  // Example: precision 0 shows 2.5 as "3" and −2.5 as "-3"; precision 1 with the sign flag shows
  // 0.5 as "+0.5". Zero never gets a "+".
  const int precision = mDisplayPrecision;
  // A negative precision, with or without the sign flag, takes "%.*f", which then shows six decimals.
  if (precision == 0)
    out.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%.0f", std::round(value)); // halves away from zero
  else if (precision > 0 && GetSignDisplay() && value != 0.0)
    out.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%+.*f", precision, value);
  else
    out.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%.*f", precision, value);
  // Example: −0.04 at one decimal prints "-0.0" and becomes "0.0".
  DropSignOfZero(out);
}

void IParam::GetDisplayWithLabel(WDL_String& out, bool withDisplayText) const
{
  GetDisplay(out, withDisplayText);
  const char* label = GetLabel();
  // Empty while a display text is shown, so no trailing space is added.
  if (*label)
  {
    out.Append(" ");
    out.Append(label);
  }
}

double IParam::StringToValue(const char* text) const
{
  double value = 0.0;
  // Text entries win, so "on" gives 1 for a bool.
  if (MapDisplayText(text, &value))
    return value;
  // An unmatched text gives 0 for these kinds, even "1".
  if (mKind == kTypeBool || mKind == kTypeEnum)
    return 0.0;
  // strtod reads the leading number only, so "3.5 dB" gives 3.5, and unparsable or null text gives
  // 0.
  value = text ? std::strtod(text, nullptr) : 0.0;
  if (GetNegateDisplay())
    value = -value;
  // Example: "150" on 0..100 gives 100.
  return SnapAndClamp(value);
}

void IParam::GetJSON(WDL_String& json, int idx) const
{
  // Indexed by kind; index 0 has no name, so the check below omits "type" for kTypeNone.
  static constexpr const char* KIND_NAMES[] = {nullptr, "bool", "int", "enum", "float"};
  json.AppendFormatted(JSON_PIECE_LEN, "{");
  json.AppendFormatted(JSON_PIECE_LEN, "\"id\":%i, ", idx);
  json.AppendFormatted(JSON_PIECE_LEN, "\"name\":\"%s\", ", JSONEscaped(mName).c_str());
  if (mKind >= kTypeBool && mKind <= kTypeDouble)
    json.AppendFormatted(JSON_PIECE_LEN, "\"type\":\"%s\", ", KIND_NAMES[mKind]);
  // %f prints six decimals, for example "min":0.000000.
  json.AppendFormatted(JSON_PIECE_LEN, "\"min\":%f, ", mMin);
  json.AppendFormatted(JSON_PIECE_LEN, "\"max\":%f, ", mMax);
  json.AppendFormatted(JSON_PIECE_LEN, "\"default\":%f, ", mDefault);
  json.AppendFormatted(JSON_PIECE_LEN, "\"rate\":\"control\"");
  json.AppendFormatted(JSON_PIECE_LEN, "}");
}
} // namespace iplug
