#pragma once

#include "Unit/CFRef.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>

namespace host
{

/** .aupreset files: a unit's ClassInfo dictionary as an XML property list. */
class PresetFile
{
public:
  static constexpr long MAX_BYTES = 16 << 20; // far above any preset; refuses to load anything huge

  /** The dictionary a preset file holds. A HostError when the file cannot be read or is not an
   *  XML property list holding a dictionary. */
  static CFRef<CFDictionaryRef> Read(const std::string& path);

  /** Writes the dictionary as XML, replacing the file only once complete. Its "name" becomes the
   *  file's name without extension, as hosts name the presets users save. */
  static void Write(const std::string& path, CFDictionaryRef state);
};

} // namespace host
