/*
 * Loads fonts on Linux and keeps a process-wide cache of their descriptors. Each font reads its
 * whole file or buffer into mBytes, whether it comes from a path, a located resource, memory or a
 * fontconfig family match. GetFontData then picks a face inside those bytes by the stored style
 * name. CacheDescriptor records a font's face index, family, style and em ratio under a font id,
 * and FindDescriptor copies them back out. Every access to the shared cache goes through a
 * StaticStorage accessor, and RetainDescriptorCache and ReleaseDescriptorCache bracket its use.
 */
#include "LinuxFont.h"

#include <fstream>
#include <iterator>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include "StaticStorage.h"

namespace iplug::igraphics
{

namespace
{
// Shared by every LinuxFont in the process; it is reached only through Accessor objects.
StaticStorage<LinuxFontDescriptor> sDescriptorCache;

std::vector<uint8_t> ReadFile(const char* path)
{
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives no bytes, just like an empty file, and FromFile treats both
  // as failure.
  if (!file)
    return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* StyleName(ETextStyle style)
{
  switch (style)
  {
  case ETextStyle::Bold:
    return "Bold";
  case ETextStyle::Italic:
    return "Italic";
  case ETextStyle::Normal:
    break;
  }
  // Normal, and any style not listed, maps to "Regular".
  return "Regular";
}

// The file fontconfig matches for the family and style, when the match is that family.
WDL_String MatchFontFile(const char* family, const char* style)
{
  WDL_String path;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  // Applies the configuration's and fontconfig's default substitutions before matching, as
  // FcFontMatch expects.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
  {
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    // fontconfig returns its closest font even for an unknown family. The path is kept only when
    // that font's first family equals the request, ignoring case, so a substitute gives an empty
    // path. The file string belongs to the match, so it is copied into path before
    // FcPatternDestroy frees it.
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(matchedFamily), family) == 0)
      path.Set(reinterpret_cast<const char*>(file));
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}
} // namespace

LinuxFont::LinuxFont(std::vector<uint8_t> bytes, const char* path, const char* styleName, bool system)
    : PlatformFont(system), mBytes(std::move(bytes)), mPath(path), mStyleName(styleName)
{
}

PlatformFontPtr LinuxFont::FromFile(const char* path, const char* styleName, bool system)
{
  std::vector<uint8_t> bytes = path ? ReadFile(path) : std::vector<uint8_t>();
  if (bytes.empty())
    return nullptr;
  // A null style name is stored as empty, which makes GetFontData use face 0.
  return PlatformFontPtr(new LinuxFont(std::move(bytes), path, styleName ? styleName : "", system));
}

PlatformFontPtr LinuxFont::FromResource(const IGraphics& graphics, const char* fileNameOrResID)
{
  WDL_String path;
  // The resource is looked up as a "ttf" file and loaded with no style name, so its first face is
  // used.
  if (!fileNameOrResID || !graphics.LocateResource(fileNameOrResID, "ttf", path))
    return nullptr;
  return FromFile(path.Get());
}

PlatformFontPtr LinuxFont::FromMemory(const void* data, int dataSize)
{
  if (!data || dataSize <= 0)
    return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied, so the caller's buffer may be freed afterwards; the font has an empty
  // path and is not marked as a system font.
  return PlatformFontPtr(new LinuxFont(std::vector<uint8_t>(bytes, bytes + dataSize), "", "", false));
}

PlatformFontPtr LinuxFont::FromFamily(const char* family, ETextStyle style)
{
  if (!family || !*family)
    return nullptr;
  const char* styleName = StyleName(style);
  const WDL_String path = MatchFontFile(family, styleName);
  // The same style name that was matched is stored, so GetFontData selects that face inside a
  // collection file. An empty path means no matching family, which gives null.
  return path.GetLength() ? FromFile(path.Get(), styleName, true) : nullptr;
}

std::unique_ptr<IFontData> LinuxFont::GetFontData()
{
  const int size = static_cast<int>(mBytes.size());
  // With a style name, GetFaceIdx looks up the face in the bytes; without one, face 0 is used.
  const int faceIdx = mStyleName.GetLength() ? GetFaceIdx(mBytes.data(), size, mStyleName.Get()) : 0;
  return std::make_unique<IFontData>(mBytes.data(), size, faceIdx);
}

void LinuxFont::RetainDescriptorCache()
{
  StaticStorage<LinuxFontDescriptor>::Accessor(sDescriptorCache).Retain();
}

void LinuxFont::ReleaseDescriptorCache()
{
  StaticStorage<LinuxFontDescriptor>::Accessor(sDescriptorCache).Release();
}

void LinuxFont::CacheDescriptor(const char* fontID, PlatformFont& font)
{
  StaticStorage<LinuxFontDescriptor>::Accessor storage(sDescriptorCache);
  // A null id, or an id already cached, leaves the cache unchanged, so the first font cached under
  // an id wins.
  if (!fontID || storage.Find(fontID))
    return;
  const std::unique_ptr<IFontData> data = font.GetFontData();
  // Fonts whose data cannot be parsed are not cached.
  if (!data || !data->IsValid())
    return;
  auto descriptor = std::make_unique<LinuxFontDescriptor>();
  descriptor->mPath.Set(static_cast<const char*>(font.GetDescriptor()));
  descriptor->mFaceIdx = data->GetFaceIdx();
  descriptor->mFamily.Set(data->GetFamily());
  descriptor->mStyle.Set(data->GetStyle());
  descriptor->mEMRatio = data->GetHeightEMRatio();
  storage.Add(std::move(descriptor), fontID);
}

bool LinuxFont::FindDescriptor(const char* fontID, LinuxFontDescriptor& descriptor)
{
  StaticStorage<LinuxFontDescriptor>::Accessor storage(sDescriptorCache);
  const LinuxFontDescriptor* found = fontID ? storage.Find(fontID) : nullptr;
  if (!found)
    return false;
  // Each field is copied out, so the caller keeps no pointer into the shared cache.
  descriptor.mPath = found->mPath;
  descriptor.mFaceIdx = found->mFaceIdx;
  descriptor.mFamily = found->mFamily;
  descriptor.mStyle = found->mStyle;
  descriptor.mEMRatio = found->mEMRatio;
  return true;
}

int LinuxFont::DescriptorCacheCount()
{
  return StaticStorage<LinuxFontDescriptor>::Accessor(sDescriptorCache).Count();
}

} // namespace iplug::igraphics
