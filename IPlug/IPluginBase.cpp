/*
 * Implements the plug-in's identity strings, state serialization, the fixed pool of presets and
 * helpers that act on parameter ranges or groups. Presets are slots created empty in the
 * constructor. The Make… calls claim the first unused slot, and RestorePreset either loads a slot
 * or captures the current state into an unused one. Preset and state loading both go through
 * UnserializeState, so a preset's bytes must be in the form SerializeState writes. The Dump…
 * helpers append C++ call text to a file; feeding that text back to MakePreset,
 * MakePresetFromNamedParams or MakePresetFromBlob reproduces the current preset.
 */
#include "IPluginBase.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "IPlugUtilities.h"

namespace iplug
{
namespace
{
constexpr int VERSION_STR_LEN = 32;
constexpr int BUILD_INFO_LEN = 256;
constexpr int VALUE_TEXT_LEN = 320; // the longest "%.6f" of a double, -DBL_MAX, has 317 characters
constexpr const char* USER_PRESET = "user preset";

// Parameters whose preset values are passed as ints.
bool TakesIntArgument(const IParam& param)
{
  // Variadic preset values are read with va_arg, which needs the promoted type the caller passed:
  // int for these kinds, double for the rest.
  const IParam::ParamKind kind = param.GetKind();
  return kind == IParam::kTypeBool || kind == IParam::kTypeInt || kind == IParam::kTypeEnum;
}

struct FileCloser
{
  // Closes the file when the File owner goes out of scope, on every return path of the dump
  // helpers.
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForAppending(const char* path)
{
  return File(path ? std::fopen(path, "a") : nullptr);
}
} // namespace

IPluginBase::IPluginBase(const Config& config, EAPI plugAPI)
    : EditorDelegate(config.nParams), mStateChunks(config.plugDoesChunks), mPluginName(config.pluginName),
      mProductName(config.productName), mMfrName(config.mfrName), mUniqueID(config.uniqueID),
      mMfrID(config.mfrID), mVersion(config.vendorVersion), mAPI(plugAPI), mBundleID(config.bundleID),
      mHasUI(config.plugHasUI), mHostResize(config.plugHostResize)
{
  // The number of preset slots is fixed here; they start uninitialized and are filled later by the
  // Make… calls or RestorePreset.
  for (int i = 0; i < config.nPresets; ++i)
    mPresets.Add(new IPreset());
}

IPluginBase::~IPluginBase()
{
  mPresets.Empty(true);
}

// Identity

int IPluginBase::Version(int packed, bool decimal)
{
  if (!decimal)
    return packed;
  // Packed layout is major in the high 16 bits, then minor and patch in one byte each. For
  // example, 0x00010203 gives 10203 in decimal form and "v1.2.3" from VersionStr.
  const int major = (packed >> 16) & 0xFFFF;
  const int minor = (packed >> 8) & 0xFF;
  const int patch = packed & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

void IPluginBase::VersionStr(int packed, WDL_String& str)
{
  str.SetFormatted(VERSION_STR_LEN, "v%d.%d.%d", (packed >> 16) & 0xFFFF, (packed >> 8) & 0xFF,
                   packed & 0xFF);
}

const char* IPluginBase::GetAPIStr() const
{
  static constexpr const char* NAMES[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "LV2"};
  // The table is indexed by the enum value itself, so its order must follow the enum; values
  // outside the range give the empty string.
  return (mAPI >= kAPIVST2 && mAPI <= kAPILV2) ? NAMES[mAPI] : "";
}

const char* IPluginBase::GetArchStr() const
{
#if defined(__x86_64__)
  return "x86-64";
#elif defined(__aarch64__)
  return "arm64";
#else
  return "unknown";
#endif
}

void IPluginBase::GetBuildInfoStr(WDL_String& str, const char* date, const char* time) const
{
  WDL_String version;
  GetPluginVersionStr(version);
  // "%.5s" keeps only the first five characters of the time, so "12:34:56" prints as "12:34".
  str.SetFormatted(BUILD_INFO_LEN, "%s %s (%s), built on %s at %.5s", version.Get(), GetAPIStr(),
                   GetArchStr(), date ? date : "", time ? time : "");
}

int IPluginBase::ParseVersionString(const char* text)
{
  long parts[3] = {};
  const char* p = text ? text : "";
  // Reads up to three dot-separated integers and stops at the first non-number or missing dot,
  // leaving later parts 0. "2.5" therefore gives major 2, minor 5, patch 0.
  for (long& part : parts)
  {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p)
      break;
    part = value;
    if (*end != '.')
      break;
    p = end + 1;
  }
  // Major is clamped to 0…0x7FFF, while minor and patch keep only their low byte, so "1.300" packs
  // minor 44.
  const long major = parts[0] < 0 ? 0 : (parts[0] > 0x7FFF ? 0x7FFF : parts[0]);
  return static_cast<int>((major << 16) | ((parts[1] & 0xFF) << 8) | (parts[2] & 0xFF));
}

int IPluginBase::AddParamGroup(const char* name)
{
  // Group numbers are 1-based. A name already present returns its existing number instead of being
  // added twice.
  for (int i = 0; i < NParamGroups(); ++i)
    if (std::strcmp(mParamGroups.Get(i), name) == 0)
      return i + 1;
  mParamGroups.Add(name);
  return NParamGroups();
}

// State

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  // Values are written in index order. On a failed append it returns false, and the values already
  // appended stay in the chunk.
  for (int i = 0; i < ParamCount(); ++i)
    if (chunk.AppendValue(ParamAt(i)->CurrentValue()) < 0)
      return false;
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  // On a failed read pos turns negative, that parameter gets 0 and the loop stops, so later
  // parameters keep their values. OnParamReset still runs, and the negative pos is returned.
  for (int i = 0; i < ParamCount() && pos >= 0; ++i)
  {
    double value = 0.;
    pos = chunk.ReadValue(value, pos);
    ParamAt(i)->StoreValue(pos >= 0 ? value : 0.);
  }
  OnParamReset(EParamSource::kPresetRecall);
  return pos;
}

bool IPluginBase::RestoreState(const IByteChunk& chunk)
{
  return IsRestorableState(chunk) && UnserializeState(chunk, 0) > 0;
}

bool IPluginBase::IsRestorableState(const IByteChunk& chunk) const
{
  // Chunk-based state is the plug-in's own format and is not checked here. Otherwise the chunk
  // must hold one finite double for every parameter.
  if (DoesStateChunks())
    return true;
  int pos = 0;
  for (int i = 0; i < ParamCount(); ++i)
  {
    double value = 0.;
    pos = chunk.ReadValue(value, pos);
    if (pos < 0 || !std::isfinite(value))
      return false;
  }
  return true;
}

// Presets

IPreset* IPluginBase::FirstUninitializedPreset() const
{
  for (int i = 0; i < PresetCount(); ++i)
    if (!mPresets.Get(i)->mInitialized)
      return mPresets.Get(i);
  return nullptr;
}

IPreset* IPluginBase::ClaimPreset(const char* name)
{
  // Claiming marks the slot used, names it and empties its chunk before any caller fills it. Null
  // means every slot is taken.
  IPreset* preset = FirstUninitializedPreset();
  if (preset)
  {
    preset->mInitialized = true;
    CopyTruncated(preset->mName, sizeof(preset->mName), name);
    preset->mChunk.Clear();
  }
  return preset;
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets)
{
  // Stops filling without an error once the slots run out, so fewer than nPresets may be made.
  for (int i = 0; i < nPresets; ++i)
    if (IPreset* preset = ClaimPreset(name ? name : "Empty"))
      SerializeState(preset->mChunk);
}

bool IPluginBase::MakePresetFromValues(const char* name, const double* values)
{
  IPreset* preset = ClaimPreset(name);
  // Stores ParamCount() raw doubles, 8 bytes each, in index order.
  return preset && preset->mChunk.AppendBytes(values, ParamCount() * static_cast<int>(sizeof(double))) >= 0;
}

bool IPluginBase::MakePreset(const char* name, ...)
{
  // Checked before any va_arg so no arguments are read when no slot is free. The caller must pass
  // exactly one value per parameter, in index order.
  if (!FirstUninitializedPreset())
    return false;
  std::vector<double> values(static_cast<size_t>(ParamCount()));
  va_list args;
  va_start(args, name);
  for (int i = 0; i < ParamCount(); ++i)
    values[static_cast<size_t>(i)] = TakesIntArgument(*ParamAt(i)) ? va_arg(args, int) : va_arg(args, double);
  va_end(args);
  return MakePresetFromValues(name, values.data());
}

bool IPluginBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...)
{
  if (!FirstUninitializedPreset() || nParamsNamed < 0)
    return false;
  // Parameters not named keep their current values. For example, (…, 2, 0, 0.5, 3, 1) sets
  // parameter 0 to 0.5 and, if parameter 3 is an int kind, sets it to 1.
  std::vector<double> values(static_cast<size_t>(ParamCount()));
  for (int i = 0; i < ParamCount(); ++i)
    values[static_cast<size_t>(i)] = ParamAt(i)->CurrentValue();

  // An unknown index leaves the type of its value unknown, so nothing after it can be read.
  bool valid = true;
  va_list args;
  va_start(args, nParamsNamed);
  for (int k = 0; k < nParamsNamed && valid; ++k)
  {
    const int idx = va_arg(args, int);
    if (const IParam* param = ParamAt(idx))
      values[static_cast<size_t>(idx)] = TakesIntArgument(*param) ? va_arg(args, int) : va_arg(args, double);
    else
      valid = false;
  }
  va_end(args);
  return valid && MakePresetFromValues(name, values.data());
}

bool IPluginBase::MakePresetFromChunk(const char* name, const IByteChunk& chunk)
{
  IPreset* preset = ClaimPreset(name);
  return preset && preset->mChunk.AppendChunk(chunk) >= 0;
}

bool IPluginBase::MakePresetFromBlob(const char* name, const char* base64, int size)
{
  if (size < 0 || !FirstUninitializedPreset())
    return false;
  IByteChunk chunk;
  if (chunk.Resize(size) < 0)
    return false;
  // size is the decoded byte count, the number that DumpPresetBlob writes after the text.
  Base64Decode(base64, chunk.GetData(), size);
  return MakePresetFromChunk(name, chunk);
}

void IPluginBase::EnsureDefaultPreset()
{
  // Fills every remaining slot with the current state, each named "Empty".
  while (IPreset* preset = ClaimPreset("Empty"))
    SerializeState(preset->mChunk);
}

void IPluginBase::PruneUninitializedPresets()
{
  // Walks backwards so a deletion does not shift slots not yet visited.
  for (int i = PresetCount() - 1; i >= 0; --i)
    if (!mPresets.Get(i)->mInitialized)
      mPresets.Delete(i, true);
}

bool IPluginBase::RestorePreset(int idx)
{
  IPreset* preset = mPresets.Get(idx);
  if (!preset)
    return false;
  // An unused slot captures the current state instead of loading one. If two presets are named
  // "user preset 1" and "user preset 2", this one becomes "user preset 3".
  if (!preset->mInitialized)
  {
    int nUserPresets = 0;
    for (int i = 0; i < PresetCount(); ++i)
      nUserPresets += std::strstr(mPresets.Get(i)->mName, USER_PRESET) ? 1 : 0;
    preset->mChunk.Clear();
    if (!SerializeState(preset->mChunk))
      return false;
    preset->mInitialized = true;
    std::snprintf(preset->mName, sizeof(preset->mName), "%s %d", USER_PRESET, nUserPresets + 1);
  }
  else if (UnserializeState(preset->mChunk, 0) <= 0)
    return false;
  // Reached only after a successful load or capture; a failure leaves the current index unchanged.
  mCurrentPresetIdx = idx;
  OnPresetsModified();
  OnRestoreState();
  return true;
}

bool IPluginBase::RestorePreset(const char* name)
{
  if (!name || !*name)
    return false;
  // The first exact match wins when names repeat.
  for (int i = 0; i < PresetCount(); ++i)
    if (std::strcmp(mPresets.Get(i)->mName, name) == 0)
      return RestorePreset(i);
  return false;
}

const char* IPluginBase::GetPresetName(int idx) const
{
  const IPreset* preset = mPresets.Get(idx);
  return preset ? preset->mName : "";
}

void IPluginBase::ModifyCurrentPreset(const char* name)
{
  IPreset* preset = mPresets.Get(mCurrentPresetIdx);
  if (!preset)
    return;
  preset->mChunk.Clear();
  // The slot counts as used only if serialization succeeded. The name is replaced only by a
  // non-empty one.
  preset->mInitialized = SerializeState(preset->mChunk);
  if (name && *name)
    CopyTruncated(preset->mName, sizeof(preset->mName), name);
}

bool IPluginBase::SerializePresets(IByteChunk& chunk) const
{
  // Each preset is written as its name, a one-byte used flag and, only when used, its state bytes.
  for (int i = 0; i < PresetCount(); ++i)
  {
    const IPreset* preset = mPresets.Get(i);
    const uint8_t initialized = preset->mInitialized ? 1 : 0;
    if (chunk.AppendString(preset->mName) < 0 || chunk.AppendValue(initialized) < 0)
      return false;
    if (initialized && chunk.AppendChunk(preset->mChunk) < 0)
      return false;
  }
  return true;
}

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  // Presets beyond the pool size are not read. A read failure stops the loop and leaves later
  // slots unchanged.
  for (int i = 0; i < PresetCount() && pos >= 0; ++i)
  {
    IPreset* preset = mPresets.Get(i);
    WDL_String name;
    pos = chunk.ReadString(name, pos);
    if (pos < 0)
      break;
    CopyTruncated(preset->mName, sizeof(preset->mName), name.Get()); // cut at the first zero byte
    uint8_t initialized = 0;
    pos = chunk.ReadValue(initialized, pos);
    if (pos < 0)
      break;
    preset->mInitialized = initialized != 0;
    if (preset->mInitialized)
    {
      // Loading a preset applies it to the plug-in, and re-serializing then stores the state that
      // resulted. The current preset is restored afterwards, so the plug-in ends on it rather than
      // on the last one read.
      pos = UnserializeState(chunk, pos);
      preset->mChunk.Clear();
      SerializeState(preset->mChunk);
    }
  }
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

// Developer dumps

void IPluginBase::ParamValueText(const IParam& param, WDL_String& text)
{
  const double value = param.CurrentValue();
  switch (param.GetKind())
  {
  case IParam::kTypeBool:
    // Bools print as true/false, and ints or enums truncate toward zero (2.7 prints 2). Both forms
    // are valid int arguments for MakePreset.
    text.Set(value >= 0.5 ? "true" : "false");
    break;
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    text.SetFormatted(VALUE_TEXT_LEN, "%d", static_cast<int>(value));
    break;
  default:
    text.SetFormatted(VALUE_TEXT_LEN, "%.6f", value);
    break;
  }
}

void IPluginBase::DumpMakePresetSrc(const char* path) const
{
  File file = OpenForAppending(path);
  if (!file)
    return;
  // Appends one line of the form MakePreset("name", v0, v1, …); with values in index order.
  std::fprintf(file.get(), "MakePreset(\"%s\"", GetPresetName(mCurrentPresetIdx));
  WDL_String value;
  ForEachParam(
      [&](int, const IParam& param)
      {
        ParamValueText(param, value);
        std::fprintf(file.get(), ", %s", value.Get());
      });
  std::fprintf(file.get(), ");\n");
}

// paramEnumNames must have one entry for each parameter index; a null entry prints nothing for
// that name.
void IPluginBase::DumpMakePresetFromNamedParamsSrc(const char* path, const char* const* paramEnumNames) const
{
  if (!paramEnumNames)
    return;
  File file = OpenForAppending(path);
  if (!file)
    return;
  std::fprintf(file.get(), "  MakePresetFromNamedParams(\"%s\", %d", GetPresetName(mCurrentPresetIdx),
               ParamCount());
  WDL_String value;
  ForEachParam(
      [&](int idx, const IParam& param)
      {
        ParamValueText(param, value);
        std::fprintf(file.get(), ",\n    %s, %s", paramEnumNames[idx] ? paramEnumNames[idx] : "",
                     value.Get());
      });
  std::fprintf(file.get(), ");\n");
}

void IPluginBase::DumpPresetBlob(const char* path) const
{
  const IPreset* preset = mPresets.Get(mCurrentPresetIdx);
  if (!preset)
    return;
  File file = OpenForAppending(path);
  if (!file)
    return;
  WDL_String blob;
  // The blob is the current slot's stored bytes, written with their size in the argument order
  // MakePresetFromBlob takes.
  Base64Encode(preset->mChunk.GetData(), preset->mChunk.Size(), blob);
  std::fprintf(file.get(), "MakePresetFromBlob(\"%s\", \"", preset->mName);
  std::fprintf(file.get(), "%s\", %i);\n", blob.Get(), preset->mChunk.Size());
}

// Parameter ranges

void IPluginBase::InitParamRange(int startIdx, int endIdx, int countStart, const char* nameFormat,
                                 double defaultValue, double minValue, double maxValue, double step,
                                 const char* label, int flags, const char* group, const IParam::Shape& shape,
                                 IParam::EParamUnit unit, const IParam::ValueFormatter& displayFunc)
{
  WDL_String name;
  ForParamInRange(startIdx, endIdx,
                  [&](int idx, IParam& param)
                  {
                    // Names count from countStart: with startIdx 4, endIdx 6, countStart 1 and
                    // "Band %i", parameters 4…6 are named Band 1…3.
                    name.SetFormatted(MAX_PARAM_NAME_LEN, nameFormat ? nameFormat : "",
                                      countStart + idx - startIdx);
                    param.InitDouble(name.Get(), defaultValue, minValue, maxValue, step, label, flags, group,
                                     shape, unit, displayFunc);
                  });
}

void IPluginBase::CloneParamRange(int cloneStartIdx, int cloneEndIdx, int startIdx, const char* searchText,
                                  const char* replaceText, const char* newGroup)
{
  // Target index is startIdx plus the offset into the source range. The definition is copied with
  // text replacement and then the value, and missing indices on either side are skipped.
  for (int k = cloneStartIdx; k <= cloneEndIdx; ++k)
  {
    const IParam* source = ParamAt(k);
    IParam* target = ParamAt(startIdx + k - cloneStartIdx);
    if (!source || !target)
      continue;
    target->Init(*source, searchText, replaceText, newGroup);
    target->StoreValue(source->CurrentValue());
  }
}

void IPluginBase::CopyParamValues(int startIdx, int destIdx, int nParams)
{
  // Overlapping ranges copy from the far end first, like memmove.
  const bool backwards = destIdx > startIdx;
  for (int k = 0; k < nParams; ++k)
  {
    // With startIdx 0, destIdx 1 and nParams 3, this copies 2→3, then 1→2, then 0→1. Going
    // forwards would overwrite parameter 1 before reading it.
    const int i = backwards ? nParams - 1 - k : k;
    const IParam* source = ParamAt(startIdx + i);
    IParam* target = ParamAt(destIdx + i);
    if (source && target)
      target->StoreValue(source->CurrentValue());
  }
}

void IPluginBase::CopyParamValues(const char* inGroup, const char* outGroup)
{
  // Sources are gathered first so groups can overlap. Parameters pair up by order within each
  // group, and extras on either side are left alone.
  std::vector<const IParam*> sources;
  ForParamInGroup(inGroup, [&](int, IParam& param) { sources.push_back(&param); });
  size_t next = 0;
  ForParamInGroup(outGroup,
                  [&](int, IParam& param)
                  {
                    if (next < sources.size())
                      param.StoreValue(sources[next++]->CurrentValue());
                  });
}

void IPluginBase::ForEachParam(const std::function<void(int, const IParam&)>& func) const
{
  for (int i = 0; i < ParamCount(); ++i)
    if (const IParam* param = ParamAt(i))
      func(i, *param);
}

// endIdx is inclusive, and indices with no parameter are skipped.
void IPluginBase::ForParamInRange(int startIdx, int endIdx, const ParamFunc& func)
{
  for (int i = startIdx; i <= endIdx; ++i)
    if (IParam* param = ParamAt(i))
      func(i, *param);
}

void IPluginBase::ForParamInGroup(const char* group, const ParamFunc& func)
{
  // A null group matches parameters whose group is the empty string.
  const char* wanted = group ? group : "";
  for (int i = 0; i < ParamCount(); ++i)
    if (std::strcmp(ParamAt(i)->GetGroup(), wanted) == 0)
      func(i, *ParamAt(i));
}

void IPluginBase::DefaultParamValues()
{
  DefaultParamValues(0, ParamCount() - 1);
}

void IPluginBase::DefaultParamValues(int startIdx, int endIdx)
{
  ForParamInRange(startIdx, endIdx, [](int, IParam& param) { param.ResetToDefault(); });
}

void IPluginBase::DefaultParamValues(const char* group)
{
  ForParamInGroup(group, [](int, IParam& param) { param.ResetToDefault(); });
}

void IPluginBase::RandomiseParamValue(IParam& param)
{
  // Scales rand() by 2^-31 into the normalised range before storing.
  param.StoreNormalised(static_cast<float>(std::rand()) * (1.f / 2147483648.f));
}

void IPluginBase::RandomiseParamValues()
{
  RandomiseParamValues(0, ParamCount() - 1);
}

void IPluginBase::RandomiseParamValues(int startIdx, int endIdx)
{
  ForParamInRange(startIdx, endIdx, [this](int, IParam& param) { RandomiseParamValue(param); });
}

void IPluginBase::RandomiseParamValues(const char* group)
{
  ForParamInGroup(group, [this](int, IParam& param) { RandomiseParamValue(param); });
}

void IPluginBase::PrintParamValues()
{
  // Prints each parameter's details in index order.
  ForParamInRange(0, ParamCount() - 1, [](int, IParam& param) { param.PrintDetails(); });
}
} // namespace iplug
