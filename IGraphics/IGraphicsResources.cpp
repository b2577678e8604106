// Loading for the graphics context: resources by name, bitmaps by scale, SVG images and fonts,
// through the process-wide caches.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "IFPSDisplayControl.h"
#include "IGraphics.h"
#include "IPlugPaths.h"
#include "IPopupMenuControl.h"
#include "ITextEntryControl.h"
#include "SVGParser.h"
#include "StaticStorage.h"

namespace iplug::igraphics
{

namespace
{
// Shared by every editor in the process; each editor retains them while it lives.
StaticStorage<APIBitmap> sBitmapCache;
StaticStorage<SVGImage> sSVGCache;

const char* Extension(const char* name)
{
  // Takes the text after the last dot, so "knob.png" gives "png" and "a.b.svg" gives "svg"; a name
  // with no dot gives an empty extension.
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : "";
}

// The scales tried for a wanted one: the wanted scale, then 3 (2 when 3 was wanted), then down
// from there, skipping what was tried: 1 -> 3, 2; 2 -> 3, 1; 3 -> 2, 1.
int NextScale(int scale, int targetScale)
{
  if (scale == targetScale)
    return targetScale == 3 ? 2 : 3;
  // After 3 has been tried as the second choice, the scale just below the wanted one comes next.
  // For a wanted 2 this jumps from 3 to 1, and for a wanted 1 it goes from 2 to 0, which ends the
  // callers' loops.
  if (scale == targetScale + 1)
    return targetScale - 1;
  // Counting down ends at 0, which is why both search loops stop at scale > 0. A wanted 4 tries 4,
  // 3, 2, 1.
  return scale - 1;
}
} // namespace

// The allowed zoom range is half to double the initial draw scale, so 1.0 allows 0.5 to 2.0.
IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : mDelegate(delegate), mWidth(width), mHeight(height), mFPS(fps), mDrawScale(scale),
      mMinScale(scale / 2.f), mMaxScale(scale * 2.f)
{
  // Each editor retains both caches here and releases them in the destructor, so these calls must
  // stay paired.
  StaticStorage<APIBitmap>::Accessor(sBitmapCache).Retain();
  StaticStorage<SVGImage>::Accessor(sSVGCache).Retain();
}

IGraphics::~IGraphics()
{
  // Controls are deleted while this editor still holds its retain on the caches.
  DeleteAllControls();
  StaticStorage<APIBitmap>::Accessor(sBitmapCache).Release();
  StaticStorage<SVGImage>::Accessor(sSVGCache).Release();
}

// ---------------------------------------------------------------------------------------------
// Resources

bool IGraphics::LocateResource(const char* name, const char* type, WDL_String& result) const
{
  return iplug::LocateResource(name, type, result, GetBundleID(), nullptr, GetSharedResourcesSubPath());
}

WDL_TypedBuf<uint8_t> IGraphics::LoadResource(const char* fileName, const char* extension) const
{
  // An empty buffer is returned on any failure, so callers only need to test GetSize().
  WDL_TypedBuf<uint8_t> data;
  WDL_String path;
  if (!LocateResource(fileName, extension, path))
    return data;
  std::FILE* file = std::fopen(path.Get(), "rb");
  if (!file)
    return data;
  const bool sized = std::fseek(file, 0, SEEK_END) == 0;
  // After seeking to the end, the position is the file size in bytes.
  const long size = sized ? std::ftell(file) : -1;
  // An empty file also counts as a failure. The steps short-circuit, so nothing is read if the
  // rewind or the resize fails.
  const bool read = size > 0 && std::fseek(file, 0, SEEK_SET) == 0 && data.Resize(static_cast<int>(size)) &&
                    std::fread(data.Get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  std::fclose(file);
  // A short read is thrown away instead of returning a partial buffer.
  if (!read)
    data.Resize(0);
  return data;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

EResourceLocation IGraphics::SearchImageResource(const char* name, const char* type, WDL_String& result,
                                                 int targetScale, int& sourceScale)
{
  const char* ext = std::strrchr(name, '.');
  // Length of the name without its extension, so the scale tag can be inserted before the dot.
  const int baseLength = ext ? static_cast<int>(ext - name) : static_cast<int>(std::strlen(name));
  for (int scale = targetScale; scale > 0; scale = NextScale(scale, targetScale))
  {
    WDL_String candidate(name);
    if (scale != 1)
      candidate.SetFormatted(static_cast<int>(std::strlen(name)) + 16, "%.*s@%dx%s", baseLength, name, scale,
                             ext ? ext : "");
    if (LocateResource(candidate.Get(), type, result))
    {
      // sourceScale is written only on success and is left untouched when nothing is found.
      sourceScale = scale;
      return EResourceLocation::kAbsolutePath;
    }
  }
  return EResourceLocation::kNotFound;
}

APIBitmap* IGraphics::SearchBitmapInCache(const char* name, int targetScale, int& sourceScale)
{
  StaticStorage<APIBitmap>::Accessor storage(sBitmapCache);
  for (int scale = targetScale; scale > 0; scale = NextScale(scale, targetScale))
  {
    if (APIBitmap* bitmap = storage.Find(name, scale))
    {
      sourceScale = scale;
      return bitmap;
    }
  }
  return nullptr;
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name || !*name)
    return {};
  // A scale of 0 means the screen scale rounded up, so 1.5 asks for 2.
  if (targetScale == 0)
    targetScale = static_cast<int>(std::ceil(mScreenScale));

  StaticStorage<APIBitmap>::Accessor storage(sBitmapCache);
  // A hit at the exact scale skips both the file search and the rescaling.
  APIBitmap* bitmap = storage.Find(name, targetScale);
  if (!bitmap)
  {
    const char* ext = Extension(name);
    if (!BitmapExtSupported(ext))
      return {};
    WDL_String path;
    int sourceScale = 0;
    const EResourceLocation location = SearchImageResource(name, ext, path, targetScale, sourceScale);
    if (location == EResourceLocation::kNotFound)
    {
      // No file exists at any scale, so a copy already cached at another scale is used, for
      // example one loaded from memory.
      bitmap = SearchBitmapInCache(name, targetScale, sourceScale);
    }
    else if (!(bitmap = storage.Find(name, sourceScale)))
    {
      // Only loaded when the found scale is not already cached. It is then cached under the plain
      // name at its source scale.
      bitmap = LoadAPIBitmap(path.Get(), sourceScale, location, ext);
      if (bitmap)
        RetainBitmap(IBitmap(bitmap, 1, false), name);
    }
    // A copy drawn at the wanted scale is also cached, so the next request hits the lookup above.
    if (bitmap && sourceScale != targetScale)
      bitmap = ScaleBitmap(IBitmap(bitmap, 1, false), name, targetScale);
  }
  return bitmap ? IBitmap(bitmap, nStates, framesAreHorizontal, name) : IBitmap();
}

IBitmap IGraphics::LoadBitmap(const char* name, const void* data, int dataSize, int nStates,
                              bool framesAreHorizontal, int targetScale)
{
  if (!name || !*name || !data || dataSize <= 0)
    return {};
  if (targetScale == 0)
    targetScale = static_cast<int>(std::ceil(mScreenScale));
  StaticStorage<APIBitmap>::Accessor storage(sBitmapCache);
  APIBitmap* bitmap = storage.Find(name, targetScale);
  // Memory data has no scale variants, so it is loaded and cached only at the target scale.
  if (!bitmap && (bitmap = LoadAPIBitmap(name, data, dataSize, targetScale)))
    RetainBitmap(IBitmap(bitmap, 1, false), name);
  return bitmap ? IBitmap(bitmap, nStates, framesAreHorizontal, name) : IBitmap();
}

IBitmap IGraphics::GetScaledBitmap(IBitmap& bitmap)
{
  // Reloads by resource name at the backing pixel scale rounded up; a bitmap with no cached copy
  // at that scale is searched and rescaled as in LoadBitmap.
  return LoadBitmap(bitmap.GetResourceName(), bitmap.N(), bitmap.GetFramesAreHorizontal(),
                    static_cast<int>(std::ceil(GetBackingPixelScale())));
}

// Drawn through a layer made as if the screen had the wanted scale.
APIBitmap* IGraphics::ScaleBitmap(const IBitmap& bitmap, const char* cacheName, int scale)
{
  const float screenScale = mScreenScale;
  const float drawScale = mDrawScale;
  // The layer takes its resolution from these members, so they are swapped to the wanted scale and
  // the bitmap's own draw scale, then restored after EndLayer.
  mScreenScale = static_cast<float>(scale);
  mDrawScale = bitmap.GetDrawScale();
  const IRECT bounds(0.f, 0.f, bitmap.W() * bitmap.GetDrawScale(), bitmap.H() * bitmap.GetDrawScale());
  StartLayer(nullptr, bounds, true);
  DrawBitmap(bitmap, bounds, 0, 0, nullptr);
  std::unique_ptr<ILayer> layer = EndLayer();
  mScreenScale = screenScale;
  mDrawScale = drawScale;

  // Ownership moves from the layer to the cache, and the layer is destroyed on return.
  APIBitmap* scaled = layer->ReleaseAPIBitmap().release();
  if (scaled)
    RetainBitmap(IBitmap(scaled, 1, false), cacheName);
  return scaled;
}

void IGraphics::RetainBitmap(const IBitmap& bitmap, const char* cacheName)
{
  // The cache takes ownership, keyed by name and the bitmap's scale; callers must not delete the
  // bitmap afterwards.
  StaticStorage<APIBitmap>::Accessor(sBitmapCache)
      .Add(std::unique_ptr<APIBitmap>(bitmap.GetAPIBitmap()), cacheName, bitmap.GetScale());
}

void IGraphics::ReleaseBitmap(const IBitmap& bitmap)
{
  // Removal is by pointer, not by name.
  StaticStorage<APIBitmap>::Accessor(sBitmapCache).Remove(bitmap.GetAPIBitmap());
}

// ---------------------------------------------------------------------------------------------
// SVG

ISVG IGraphics::LoadSVG(const char* fileName, const char* units, float dpi)
{
  if (!fileName || !*fileName)
    return ISVG();
  // The cache is keyed by name alone, so for a cached image the units and dpi of later calls have
  // no effect.
  if (const SVGImage* image = StaticStorage<SVGImage>::Accessor(sSVGCache).Find(fileName))
    return ISVG(image);
  const WDL_TypedBuf<uint8_t> data = LoadResource(fileName, "svg");
  return data.GetSize() ? LoadSVG(fileName, data.Get(), data.GetSize(), units, dpi) : ISVG();
}

ISVG IGraphics::LoadSVG(const char* name, const void* data, int dataSize, const char* units, float dpi)
{
  if (!name || !data || dataSize <= 0)
    return ISVG();
  StaticStorage<SVGImage>::Accessor storage(sSVGCache);
  if (const SVGImage* image = storage.Find(name))
    return ISVG(image);
  // The text ends at the first zero byte or at the given size.
  const char* text = static_cast<const char*>(data);
  // strnlen keeps parsing inside dataSize when the data has no zero terminator.
  std::unique_ptr<SVGImage> image = ParseSVG(text, strnlen(text, static_cast<size_t>(dataSize)), units, dpi);
  // The cache owns the parsed image, and the returned ISVG points at the stored copy.
  return image ? ISVG(storage.Add(std::move(image), name)) : ISVG();
}

// ---------------------------------------------------------------------------------------------
// Fonts

bool IGraphics::DoLoadFont(const char* fontID, const PlatformFontPtr& font)
{
  // A null font or a failed backend load returns false and leaves the font cache unchanged.
  if (!font || !LoadAPIFont(fontID, font))
    return false;
  CachePlatformFont(fontID, font);
  return true;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID)
{
  return DoLoadFont(fontID, LoadPlatformFont(fontID, fileNameOrResID));
}

bool IGraphics::LoadFont(const char* fontID, void* data, int dataSize)
{
  return DoLoadFont(fontID, LoadPlatformFont(fontID, data, dataSize));
}

bool IGraphics::LoadFont(const char* fontID, const char* fontName, ETextStyle style)
{
  return DoLoadFont(fontID, LoadPlatformFont(fontID, fontName, style));
}

} // namespace iplug::igraphics
