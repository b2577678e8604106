#pragma once

#include <cstdint>
#include <vector>

#include "IGraphics.h"
#include "LinuxFontDescriptor.h"
#include "PlatformFont.h"

namespace iplug::igraphics
{

/** [main thread] The Linux platform font: a font file's bytes, read from the plug-in's resources, a
 *  file found by fontconfig, or given as memory. Its native descriptor is its file path (an empty
 *  text for fonts from memory).
 *
 *  It also keeps the process-wide descriptor cache: every loaded font ID with what a native text
 *  field needs to draw in the same face, emptied when the last editor that retained it is gone. The
 *  cache has its own mutex. */
class LinuxFont : public PlatformFont
{
public:
  /** The resource of type "ttf" named `fileNameOrResID` that `graphics` locates; null when it
   *  cannot be found or read. */
  static PlatformFontPtr FromResource(const IGraphics& graphics, const char* fileNameOrResID);
  /** The font file at `path`, whose face is chosen by `styleName` (face 0 when it is empty); null
   *  when it cannot be read. */
  static PlatformFontPtr FromFile(const char* path, const char* styleName = "", bool system = false);
  /** A copy of `dataSize` bytes; null for no bytes. */
  static PlatformFontPtr FromMemory(const void* data, int dataSize);
  /** The installed font of this family in the style "Regular", "Bold" or "Italic", found through
   *  fontconfig; null when the family is not installed (no substitute is taken). */
  static PlatformFontPtr FromFamily(const char* family, ETextStyle style);

  void* GetDescriptor() override { return const_cast<char*>(mPath.Get()); }
  /** Face 0, or the face whose style name is this font's style (index -1 when none is). */
  std::unique_ptr<IFontData> GetFontData() override;
  const char* GetStyleName() const { return mStyleName.Get(); }

  /** [main thread] Each editor retains the descriptor cache while it lives. */
  static void RetainDescriptorCache();
  static void ReleaseDescriptorCache();
  /** Caches the descriptor of `font` under `fontID`, unless one is cached already. */
  static void CacheDescriptor(const char* fontID, PlatformFont& font);
  /** A copy of the cached descriptor; false when none is cached under `fontID`. */
  static bool FindDescriptor(const char* fontID, LinuxFontDescriptor& descriptor);
  static int DescriptorCacheCount();

private:
  LinuxFont(std::vector<uint8_t> bytes, const char* path, const char* styleName, bool system);

  std::vector<uint8_t> mBytes;
  WDL_String mPath;
  WDL_String mStyleName;
};

} // namespace iplug::igraphics
