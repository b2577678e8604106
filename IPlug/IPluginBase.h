#pragma once

// The chain's editor side is chosen when the chain is compiled: a plug-in with a graphics editor
// builds it with IPLUG_GRAPHICS_EDITOR defined (`iplug_add_chain(... GRAPHICS_EDITOR)` in
// IPlug/CMakeLists.txt) and stands on igraphics::IGEditorDelegate; otherwise on IEditorDelegate.
#ifdef IPLUG_GRAPHICS_EDITOR
#include "IGEditorDelegate.h"
namespace iplug
{
using EditorDelegate = igraphics::IGEditorDelegate;
}
#else
#include "IEditorDelegate.h"
namespace iplug
{
using EditorDelegate = IEditorDelegate;
}
#endif

#include <functional>

#include "Config.h"
#include "HostKind.h"
#include "IByteChunk.h"
#include "IPlugConstants.h"
#include "IPreset.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"

namespace iplug
{
/** The format-independent identity and memory of a plug-in: names, identifiers and version, the
 *  host it runs in, the serialisation of its parameters into a byte chunk, and its presets.
 *
 *  Threads: state and preset operations run on the thread the host uses for state calls (normally
 *  the main thread) while the audio thread may read parameter values; each value is stored
 *  atomically, so a restore is seen parameter by parameter. Nothing here locks. */
class IPluginBase : public EditorDelegate
{
public:
  IPluginBase(const Config& config, EAPI plugAPI);
  ~IPluginBase() override;

  // Identity.

  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMfrName() const { return mMfrName.Get(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  const char* GetBundleID() const { return mBundleID.Get(); }
  bool HasUI() const { return mHasUI; }
  bool GetHostResizeEnabled() const { return mHostResize; }
  bool DoesStateChunks() const { return mStateChunks; }
  HostKind GetHost() const { return mHost; }
  EAPI GetAPI() const { return mAPI; }

  /** The packed version 0xMMMMmmpp, or with `decimal` major × 10000 + minor × 100 + patch. */
  int GetPluginVersion(bool decimal) const { return Version(mVersion, decimal); }
  int GetHostVersion(bool decimal) const { return Version(mHostVersion, decimal); }
  /** "v1.0.0" */
  void GetPluginVersionStr(WDL_String& str) const { VersionStr(mVersion, str); }
  void GetHostVersionStr(WDL_String& str) const { VersionStr(mHostVersion, str); }
  const char* GetAPIStr() const;
  const char* GetArchStr() const;
  /** "v1.0.0 AU (x86-64), built on <date> at <hh:mm>" */
  void GetBuildInfoStr(WDL_String& str, const char* date, const char* time) const;
  /** A bundle version string "a.b.c" as (a << 16) | (b << 8) | c; minor and patch keep 8 bits, a
   *  missing part counts 0. */
  static int ParseVersionString(const char* text);

  // [main thread] Parameter groups, numbered from 1 in the order they are added (the host's "clumps").

  /** The group's 1-based number, appending it when new. The text is not copied: it must live as long
   *  as the plug-in (a parameter's group field does). */
  int AddParamGroup(const char* name);
  int NParamGroups() const { return mParamGroups.GetSize(); }
  /** Group number `number` (1-based), or null. */
  const char* GetParamGroupName(int number) const { return mParamGroups.Get(number - 1); }

  // [main thread] State, on the thread the host uses for state calls.

  virtual void InformHostOfParameterDetailsChange() {}
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  /** Returns the position after the state, or −1. */
  virtual int UnserializeState(const IByteChunk& chunk, int startPos)
  {
    return UnserializeParams(chunk, startPos);
  }
  virtual bool SerializeVST3CtrlrState(IByteChunk& /*chunk*/) const { return true; }
  virtual int UnserializeVST3CtrlrState(const IByteChunk& /*chunk*/, int startPos) { return startPos; }
  virtual void InformHostOfPresetChange() {}
  virtual void OnPresetsModified() {}

  /** Every parameter's value as an 8-byte double, in index order; no header. True when all were
   *  appended. */
  bool SerializeParams(IByteChunk& chunk) const;
  /** Reads the values written by `SerializeParams` through `StoreValue`. A short chunk stops at the
   *  first missing value, which becomes its constrained 0, and gives −1; either way every parameter
   *  is then notified with `OnParamReset(kPresetRecall)`. */
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  /** Restores a whole state written by `SerializeState`, as hosts hand it back. Refused (false, nothing
   *  changed) unless the chunk holds a finite value for every parameter; an effect that writes its own
   *  state chunks checks its own layout in `UnserializeState`. */
  bool RestoreState(const IByteChunk& chunk);

  // [main thread] Presets. The `Make…` operations fill the first uninitialised preset and return false
  // when there is none (or, for the variadic ones, when an argument is bad).

  /** `nPresets` times: the first uninitialised preset takes the current state, named `name` or "Empty". */
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  /** One value per parameter in index order: an int for bool, int and enum parameters, else a double. */
  bool MakePreset(const char* name, ...);
  /** `nParamsNamed` pairs (int index, value as in `MakePreset`); the other parameters keep their
   *  current value. */
  bool MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  bool MakePresetFromChunk(const char* name, const IByteChunk& chunk);
  /** `size` bytes decoded from standard base64 (zero where the text ends early). */
  bool MakePresetFromBlob(const char* name, const char* base64, int size);
  /** Every uninitialised preset takes the current state, named "Empty". */
  void EnsureDefaultPreset();
  /** Removes every preset that is still uninitialised, keeping the order of the others. */
  void PruneUninitializedPresets();
  /** Restores a preset; an uninitialised one instead becomes "user preset N" holding the current
   *  state. False for an index out of range or a state that cannot be read. */
  bool RestorePreset(int idx);
  /** The first preset of that exact name; false for a null, empty or unknown name. */
  bool RestorePreset(const char* name);
  /** The name, or "" for an index out of range. */
  const char* GetPresetName(int idx) const;
  /** Stores the current state in the current preset, renaming it when `name` is not empty. */
  void ModifyCurrentPreset(const char* name = nullptr);
  int PresetCount() const { return mPresets.GetSize(); }
  int CurrentPresetIndex() const { return mCurrentPresetIdx; }

  /** The bank: per preset its name (32-bit length and bytes), an initialised byte and, when
   *  initialised, its state. */
  bool SerializePresets(IByteChunk& chunk) const;
  /** Reads a bank into the existing presets, stopping at the first failure, then restores the
   *  current preset. Returns the position after the bank, or −1. */
  int UnserializePresets(const IByteChunk& chunk, int startPos);

  // [main thread] Developer dumps: source text for the current preset, appended to the file at `path`
  // (nothing is written when it cannot be opened).

  void DumpMakePresetSrc(const char* path) const;
  /** `paramEnumNames` holds one identifier per parameter. */
  void DumpMakePresetFromNamedParamsSrc(const char* path, const char* const* paramEnumNames) const;
  void DumpPresetBlob(const char* path) const;

  // [main thread] Parameter ranges.

  using ParamFunc = std::function<void(int paramIdx, IParam& param)>;

  /** `InitDouble` on startIdx … endIdx, named from `nameFormat` (with one %i) and countStart, … */
  void InitParamRange(int startIdx, int endIdx, int countStart, const char* nameFormat, double defaultValue,
                      double minValue, double maxValue, double step, const char* label = "", int flags = 0,
                      const char* group = "", const IParam::Shape& shape = IParam::ShapeLinear(),
                      IParam::EParamUnit unit = IParam::kUnitCustom,
                      const IParam::ValueFormatter& displayFunc = nullptr);
  /** Clones cloneStartIdx … cloneEndIdx onto the parameters from startIdx on, values included. */
  void CloneParamRange(int cloneStartIdx, int cloneEndIdx, int startIdx, const char* searchText = "",
                       const char* replaceText = "", const char* newGroup = "");
  /** The n parameters from destIdx take the values of the n parameters from startIdx. */
  void CopyParamValues(int startIdx, int destIdx, int nParams);
  /** The parameters of `outGroup` take, in order, the values of those of `inGroup`. */
  void CopyParamValues(const char* inGroup, const char* outGroup);
  void ForParamInRange(int startIdx, int endIdx, const ParamFunc& func);
  void ForParamInGroup(const char* group, const ParamFunc& func);
  void DefaultParamValues();
  void DefaultParamValues(int startIdx, int endIdx);
  void DefaultParamValues(const char* group);
  void RandomiseParamValues();
  void RandomiseParamValues(int startIdx, int endIdx);
  void RandomiseParamValues(const char* group);
  void PrintParamValues();

protected:
  int mCurrentPresetIdx = 0;
  bool mStateChunks;
  WDL_String mPluginName;
  WDL_String mProductName;
  WDL_String mMfrName;
  int mUniqueID;
  int mMfrID;
  int mVersion;
  int mHostVersion = 0;
  HostKind mHost = kHostUninit;
  EAPI mAPI;
  WDL_String mBundleID;
  bool mHasUI;
  bool mHostResize;
  WDL_PtrList<const char> mParamGroups;
  WDL_PtrList<IPreset> mPresets;

private:
  static int Version(int packed, bool decimal);
  static void VersionStr(int packed, WDL_String& str);
  bool IsRestorableState(const IByteChunk& chunk) const;
  IPreset* FirstUninitializedPreset() const;
  /** The first uninitialised preset, now initialised, named and emptied; null when there is none. */
  IPreset* ClaimPreset(const char* name);
  bool MakePresetFromValues(const char* name, const double* values);
  void RandomiseParamValue(IParam& param);
  void ForEachParam(const std::function<void(int, const IParam&)>& func) const;
  static void ParamValueText(const IParam& param, WDL_String& text);
};
} // namespace iplug
