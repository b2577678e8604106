// State and presets: the ClassInfo dictionary hosts keep in projects and preset files, and the
// preset properties.

#include "IPlugAU.h"

#include <cstdint>
#include <cstring>

#include "CFAUPreset.h"
#include "CFStringConversion.h"
#include "IPlugUtilities.h"

namespace iplug
{
namespace
{
// The value under a key when it has the expected type, else null.
CFTypeRef GetTypedValue(CFDictionaryRef dict, const char* key, CFTypeID type)
{
  CFStringRef keyString = CreateCFString(key);
  if (!keyString)
    return nullptr;
  CFTypeRef value = CFDictionaryGetValue(dict, keyString);
  CFRelease(keyString);
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

bool HasValueOfType(CFDictionaryRef dict, const char* key, CFTypeID type)
{
  return GetTypedValue(dict, key, type) != nullptr;
}

bool HasKey(CFDictionaryRef dict, const char* key)
{
  CFStringRef keyString = CreateCFString(key);
  const bool present = keyString && CFDictionaryGetValue(dict, keyString);
  if (keyString)
    CFRelease(keyString);
  return present;
}

// Sets an entry from a value just created; the dictionary keeps its own reference.
void SetDictValue(CFMutableDictionaryRef dict, const char* key, CFTypeRef value)
{
  CFStringRef keyString = CreateCFString(key);
  if (keyString && value)
    CFDictionarySetValue(dict, keyString, value);
  if (keyString)
    CFRelease(keyString);
  if (value)
    CFRelease(value);
}
} // namespace

void IPlugAU::PutNumberInDict(CFMutableDictionaryRef dict, const char* key, SInt32 value)
{
  SetDictValue(dict, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
}

void IPlugAU::PutStrInDict(CFMutableDictionaryRef dict, const char* key, const char* value)
{
  SetDictValue(dict, key, CreateCFString(value));
}

// Only whole numbers that fit 32 bits count.
bool IPlugAU::GetNumberFromDict(CFDictionaryRef dict, const char* key, SInt32& value)
{
  auto number = static_cast<CFNumberRef>(GetTypedValue(dict, key, CFNumberGetTypeID()));
  SInt32 read = 0;
  if (!number || !CFNumberGetValue(number, kCFNumberSInt32Type, &read))
    return false;
  value = read;
  return true;
}

bool IPlugAU::GetStrFromDict(CFDictionaryRef dict, const char* key, char* value)
{
  WDL_String text;
  if (!CFStringToUTF8(static_cast<CFStringRef>(GetTypedValue(dict, key, CFStringGetTypeID())), text))
    return false;
  CopyTruncated(value, DICT_STRING_SIZE, text.Get());
  return true;
}

bool IPlugAU::GetDataFromDict(CFDictionaryRef dict, const char* key, IByteChunk* chunk)
{
  auto data = static_cast<CFDataRef>(GetTypedValue(dict, key, CFDataGetTypeID()));
  if (!data)
    return false;
  const CFIndex length = CFDataGetLength(data);
  if (length > INT32_MAX || chunk->Resize(static_cast<int>(length)) < 0)
    return false;
  if (length > 0)
    std::memcpy(chunk->GetData(), CFDataGetBytePtr(data), static_cast<size_t>(length));
  return true;
}

OSStatus IPlugAU::GetState(CFPropertyListRef* plist)
{
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!dict)
    return coreFoundationUnknownErr;
  PutNumberInDict(dict, kAUPresetVersionKey, GetPluginVersion(false));
  PutNumberInDict(dict, kAUPresetTypeKey, static_cast<SInt32>(GetAUPluginType()));
  PutNumberInDict(dict, kAUPresetSubtypeKey, GetUniqueID());
  PutNumberInDict(dict, kAUPresetManufacturerKey, GetMfrID());
  PutStrInDict(dict, kAUPresetNameKey, GetPresetName(CurrentPresetIndex()));
  IByteChunk chunk;
  if (SerializeState(chunk))
    SetDictValue(dict, kAUPresetDataKey, CFDataCreate(kCFAllocatorDefault, chunk.GetData(), chunk.Size()));
  *plist = dict;
  return noErr;
}

// Nothing changes before the dictionary has passed every check but the one on its data; the preset it
// names is then selected, and its data is checked in full before any parameter takes a value from it.
OSStatus IPlugAU::SetState(CFPropertyListRef plist)
{
  if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
    return kAudioUnitErr_InvalidPropertyValue;
  const auto dict = static_cast<CFDictionaryRef>(plist);
  char presetName[DICT_STRING_SIZE];
  if (const OSStatus status = CheckClassInfo(dict, presetName))
    return status;
  RestorePreset(presetName);

  IByteChunk chunk;
  if (!GetDataFromDict(dict, kAUPresetDataKey, &chunk) || !RestoreState(chunk))
    return kAudioUnitErr_InvalidPropertyValue;
  OnRestoreState();
  return noErr;
}

// Every key present with its type, the codes this plug-in's own; a "data" entry, when present, is data.
OSStatus IPlugAU::CheckClassInfo(CFDictionaryRef dict, char* presetName) const
{
  SInt32 version = 0;
  SInt32 type = 0;
  SInt32 subtype = 0;
  SInt32 manufacturer = 0;
  if (!GetNumberFromDict(dict, kAUPresetVersionKey, version) ||
      !GetNumberFromDict(dict, kAUPresetTypeKey, type) ||
      !GetNumberFromDict(dict, kAUPresetSubtypeKey, subtype) ||
      !GetNumberFromDict(dict, kAUPresetManufacturerKey, manufacturer) ||
      !GetStrFromDict(dict, kAUPresetNameKey, presetName))
    return kAudioUnitErr_InvalidPropertyValue;
  if (HasKey(dict, kAUPresetDataKey) && !HasValueOfType(dict, kAUPresetDataKey, CFDataGetTypeID()))
    return kAudioUnitErr_InvalidPropertyValue;
  if (type != static_cast<SInt32>(GetAUPluginType()) || subtype != GetUniqueID() ||
      manufacturer != GetMfrID())
    return kAudioUnitErr_InvalidPropertyValue;
  return noErr;
}

OSStatus IPlugAU::CopyFactoryPresets(CFArrayRef* presets) const
{
  CFMutableArrayRef array =
      CFArrayCreateMutable(kCFAllocatorDefault, PresetCount(), &kCFAUPresetArrayCallBacks);
  if (!array)
    return coreFoundationUnknownErr;
  for (int i = 0; i < PresetCount(); ++i)
  {
    CFStringRef name = CreateCFString(GetPresetName(i));
    if (CFAUPreset* preset = CFAUPresetCreate(kCFAllocatorDefault, i, name))
    {
      CFArrayAppendValue(array, preset);
      CFAUPresetRelease(preset);
    }
    if (name)
      CFRelease(name);
  }
  *presets = array;
  return noErr;
}

AUPreset IPlugAU::CurrentPreset() const
{
  return AUPreset{CurrentPresetIndex(), CreateCFString(GetPresetName(CurrentPresetIndex()))};
}
} // namespace iplug
