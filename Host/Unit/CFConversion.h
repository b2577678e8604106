#pragma once

#include "Unit/CFRef.h"

#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <string>

namespace host
{

/** The UTF-8 text of a string; empty for null. */
std::string ToString(CFStringRef string);

CFRef<CFStringRef> MakeCFString(const std::string& text);

/** The value of a dictionary entry of the given type, or null when absent or of another type. */
CFTypeRef GetTypedValue(CFDictionaryRef dictionary, const char* key, CFTypeID type);

/** A 32-bit signed number entry, or nothing when absent or not a number. */
std::optional<SInt32> GetInt32(CFDictionaryRef dictionary, const char* key);

/** A four-character code as text ("aufx"), or as hexadecimal when its bytes are not printable. */
std::string FourCCText(UInt32 code);

} // namespace host
