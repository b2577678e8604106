#pragma once

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "IPlugConstants.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{
/** One automatable parameter: kind, range, step, default, the current value in real units, unit,
 *  name, label, group, the curve that maps the value to and from 0..1, and its display as text.
 *
 *  Threads: an `Init…` call configures a parameter once, before audio or editor run; afterwards only
 *  the value changes. The value is atomic: the audio thread reads it while the editor or the host
 *  writes it. The value operations below allocate nothing and take no lock. */
class IParam
{
public:
  enum ParamKind : int32_t
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4
  };

  enum EParamUnit : int32_t
  {
    kUnitPercentage = 0,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitSamples,
    kUnitDB,
    kUnitLinearGain,
    kUnitPan,
    kUnitPhase,
    kUnitDegrees,
    kUnitMeters,
    kUnitRate,
    kUnitRatio,
    kUnitFrequency,
    kUnitOctaves,
    kUnitCents,
    kUnitAbsCents,
    kUnitSemitones,
    kUnitMIDINote,
    kUnitMIDICC,
    kUnitBPM,
    kUnitBeats,
    kUnitCustom
  };

  /** How the host spreads the value over its own control. */
  enum DisplayCurve : int32_t
  {
    kDisplayLinear = 0,
    kDisplayLog,
    kDisplayExp,
    kDisplaySquared,
    kDisplaySquareRoot,
    kDisplayCubed,
    kDisplayCubeRoot
  };

  enum ParamFlags : int32_t
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1, // the host must not automate it
    kFlagStepped = 2,        // values are rounded to multiples of the step
    kFlagNegateDisplay = 4,  // display and text entry use the negated value
    kFlagSignDisplay = 8,    // numeric display shows "+" for positive values
    kFlagMeta = 16           // changing it changes other parameters
  };

  /** Writes the text for a value; replaces the built-in numeric display when set. */
  using ValueFormatter = std::function<void(double value, WDL_String& out)>;

  struct ValueText
  {
    double mValue;
    char mText[MAX_PARAM_DISPLAY_LEN];
  };

  /** The curve between real values and the normalised range 0..1. */
  class Shape
  {
  public:
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    /** Precomputes what the conversions need from the parameter's range. */
    virtual void Init(const IParam&) {}
    virtual DisplayCurve GetDisplayType() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  class ShapeLinear : public Shape
  {
  public:
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    DisplayCurve GetDisplayType() const override { return kDisplayLinear; }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  /** value = min + range × n^power */
  class ShapePowCurve : public Shape
  {
  public:
    explicit ShapePowCurve(double shape) : mShape(shape) {}
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapePowCurve>(*this); }
    DisplayCurve GetDisplayType() const override;
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

    double mShape;
  };

  /** value = exp(offset + n × multiplier): equal ratios per step, for frequencies. A minimum of 0 or
   *  below is taken as 1e-8. */
  class ShapeExp : public Shape
  {
  public:
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeExp>(*this); }
    void Init(const IParam& param) override;
    DisplayCurve GetDisplayType() const override { return kDisplayLog; }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

    double mMul = 1.0;
    double mAdd = 1.0;
  };

  IParam();
  ~IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // [main thread] Initialisation, before audio or editor run. Names, labels, groups and display
  // texts longer than 31 bytes are cut.

  void InitBool(const char* name, bool defaultValue, const char* label = "", int flags = 0,
                const char* group = "", const char* offText = "off", const char* onText = "on");
  /** `firstText` and the nEnums − 1 further `const char*` arguments name the values 0 … nEnums − 1;
   *  without a first text no display texts are added. */
  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                const char* group = "", const char* firstText = nullptr, ...);
  void InitEnum(const char* name, int defaultValue, std::initializer_list<const char*> texts, int flags = 0,
                const char* group = "");
  void InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
               int flags = 0, const char* group = "");
  void InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  const ValueFormatter& displayFunc = nullptr);
  void InitSeconds(const char* name, double defaultValue, double minValue, double maxValue, double step,
                   int flags = 0, const char* group = "");
  void InitMilliseconds(const char* name, double defaultValue, double minValue, double maxValue,
                        int flags = 0, const char* group = "");
  void InitFrequency(const char* name, double defaultValue, double minValue, double maxValue, double step,
                     int flags = 0, const char* group = "");
  /** An enum of MIDI notes minNote … maxNote shown as "C 3", "C#3", …; the default is an index into
   *  that list. With `octaveShift`, octaves are numbered one higher (note 60 is "C 4"). */
  void InitPitch(const char* name, int defaultValue, int minNote, int maxNote, int flags = 0,
                 const char* group = "", bool octaveShift = false);
  void InitGain(const char* name, double defaultValue, double minValue, double maxValue, double step,
                int flags = 0, const char* group = "");
  void InitPercentage(const char* name, double defaultValue, double minValue, double maxValue, int flags = 0,
                      const char* group = "");
  void InitAngleDegrees(const char* name, double defaultValue, double minValue, double maxValue,
                        int flags = 0, const char* group = "");
  /** Initialises from `source`: its name with the first `searchText` replaced by `replaceText`, the
   *  group `newGroup` (or the source's when empty), and everything else of the source. */
  void Init(const IParam& source, const char* searchText, const char* replaceText, const char* newGroup = "");

  // [any thread] no allocation, no lock. Value operations.

  double CurrentValue() const noexcept { return mValue.load(); }
  double CurrentNormalised() const noexcept { return NormalisedFromReal(CurrentValue()); }

  /** Rounds to the step when stepped (halves away from zero), then clamps to [min, max]. NaN counts
   *  as 0. */
  double SnapAndClamp(double value) const noexcept
  {
    if (std::isnan(value))
      value = 0.0;
    if ((mFlags & kFlagStepped) && mStep > 0.0)
      value = mStep * std::round(value / mStep);
    return value < mMin ? mMin : (value > mMax ? mMax : value);
  }

  double RealFromNormalised(double normalized) const noexcept
  {
    return SnapAndClamp(mShape->NormalizedToValue(normalized, *this));
  }

  /** In [0, 1]; 0 where the shape has no answer (an empty range). */
  double NormalisedFromReal(double value) const noexcept
  {
    const double n = mShape->ValueToNormalized(SnapAndClamp(value), *this);
    if (!(n > 0.0)) // also NaN
      return 0.0;
    return n < 1.0 ? n : 1.0;
  }

  void StoreValue(double value) noexcept { mValue.store(SnapAndClamp(value)); }
  void StoreNormalised(double normalized) noexcept { StoreValue(RealFromNormalised(normalized)); }
  /** Stores the default as it was given, neither rounded nor clamped. */
  void ResetToDefault() noexcept { mValue.store(mDefault); }

  // Read accessors.

  ParamKind GetKind() const { return mKind; }
  EParamUnit GetUnit() const { return mUnit; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  void GetBounds(double& lo, double& hi) const
  {
    lo = mMin;
    hi = mMax;
  }
  double GetStep() const { return mStep; }
  double GetDefault() const { return mDefault; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  bool GetNegateDisplay() const { return mFlags & kFlagNegateDisplay; }
  bool GetSignDisplay() const { return mFlags & kFlagSignDisplay; }
  bool GetMeta() const { return mFlags & kFlagMeta; }
  const char* GetName() const { return mName; }
  const char* GetGroup() const { return mGroup; }
  DisplayCurve GetDisplayType() const { return mShape->GetDisplayType(); }
  /** The label, or "" while the current value (truncated) has a non-empty display text. */
  const char* GetLabel() const;

  /** Overrides the precision derived from the step. */
  void SetDisplayPrecision(int precision) { mDisplayPrecision = precision; }

  // Display texts: a value-to-text table in insertion order; the first match wins.

  void SetDisplayText(double value, const char* text);
  int NDisplayTexts() const { return mDisplayTexts.GetSize(); }
  /** The text of entry idx and, when `value` is given, its value; "" for an index out of range. */
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  /** The text of the first entry whose value equals `value` exactly, else "". */
  const char* GetDisplayText(double value) const;
  /** True, with the entry's value, when an entry's text equals `text` exactly. */
  bool MapDisplayText(const char* text, double* value) const;

  // [main thread] may allocate. Texts of values.

  void GetDisplay(double value, bool normalized, WDL_String& out, bool withDisplayText = true) const;
  void GetDisplay(WDL_String& out, bool withDisplayText = true) const
  {
    GetDisplay(CurrentValue(), false, out, withDisplayText);
  }
  void GetDisplayWithLabel(WDL_String& out, bool withDisplayText = true) const;
  /** Parses text typed by a user into a real value: a display text first, then (except for bool and
   *  enum parameters, which give 0) a decimal number, negated for a negated display, snapped and
   *  clamped. */
  double StringToValue(const char* text) const;
  /** Appends a JSON object describing the parameter, with `idx` as its id. */
  void GetJSON(WDL_String& json, int idx) const;
  void PrintDetails() const {}

private:
  const ValueText* FindDisplayText(double value) const;
  void AddDisplayTextsFromArgs(int nEnums, const char* firstText, va_list args);
  void FormatNumber(double value, WDL_String& out) const;
  static int PrecisionFromStep(double step);

  ParamKind mKind = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = 0;
  char mName[MAX_PARAM_NAME_LEN] = {};
  char mLabel[MAX_PARAM_LABEL_LEN] = {};
  char mGroup[MAX_PARAM_GROUP_LEN] = {};
  std::unique_ptr<Shape> mShape;
  ValueFormatter mDisplayFunction;
  WDL_TypedBuf<ValueText> mDisplayTexts{4096};

  static_assert(std::atomic<double>::is_always_lock_free, "parameter values must be lock-free");
};
} // namespace iplug
