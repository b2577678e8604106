#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "WDL_String.h"

namespace iplug
{
/** [main thread] allocates. The UTF-8 text of a string. False (and `text` empty) for null or for text
 *  that cannot be had. */
bool CFStringToUTF8(CFStringRef string, WDL_String& text);

/** A new string (owned by the caller) of UTF-8 text; null text gives the empty string. Null only
 *  when the bytes are not valid UTF-8 or memory is short. */
CFStringRef CreateCFString(const char* text);
} // namespace iplug
