/*
 * Runs the NanoVG editor on a HeadlessGLContext instead of a window: OpenWindow makes the context
 * current, initialises the view and lays it out, PlatformResize sizes the context's framebuffer
 * and binds it as the screen framebuffer, and DrawDirty and DrawOffscreenFrames draw frames into
 * it and read them back. mOpen gates every drawing call and is set only once the context is
 * current. LinuxFont's descriptor cache is retained for the object's lifetime. Fonts load through
 * LinuxFont.
 */
#include "IGraphicsHeadless.h"

#include <algorithm>

#include "LinuxFont.h"

namespace iplug::igraphics
{

IGraphicsHeadless::IGraphicsHeadless(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphicsNanoVG(delegate, width, height, fps, scale),
      mContext(static_cast<int>(width * scale), static_cast<int>(height * scale))
{
  LinuxFont::RetainDescriptorCache();
}

IGraphicsHeadless::~IGraphicsHeadless()
{
  CloseWindow();
  LinuxFont::ReleaseDescriptorCache();
}

void* IGraphicsHeadless::OpenWindow(void*)
{
  // Reopening tears the previous view down first, so OnViewInitialized never runs twice without
  // OnViewDestroyed between.
  if (mOpen)
    CloseWindow();
  if (!mContext.IsValid() || !mContext.MakeCurrent())
    return nullptr;
  OnViewInitialized(nullptr);
  mOpen = true;
  // This has to come after mOpen is set, because PlatformResize returns early while it is false.
  PlatformResize(false);
  OnWindowOpened(1.f);
  return this;
}

void IGraphicsHeadless::CloseWindow()
{
  if (!mOpen)
    return;
  // mOpen is cleared before teardown, so drawing calls made during OnViewDestroyed return early.
  mOpen = false;
  if (mContext.MakeCurrent())
    OnViewDestroyed();
}

void IGraphicsHeadless::PlatformResize(bool)
{
  if (!mOpen || !mContext.MakeCurrent())
    return;
  mContext.Resize(FramebufferWidth(), FramebufferHeight());
  SetScreenFramebuffer(mContext.GetFramebuffer());
  DrawResize();
}

bool IGraphicsHeadless::DrawDirty()
{
  if (!mOpen || !mContext.MakeCurrent())
    return false;
  return DrawDirtyRegions();
}

// The framebuffer holds premultiplied colour; the picture gets straight alpha.
bool IGraphicsHeadless::DrawOffscreenFrames(int frames, int& width, int& height, std::vector<uint8_t>& rgba)
{
  if (!mOpen)
    return false;
  for (int i = 0; i < frames; ++i)
    DrawDirty();
  rgba = mContext.ReadPixels();
  width = mContext.Width();
  height = mContext.Height();
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
  {
    const int a = rgba[i + 3];
    for (size_t c = i; c < i + 3; ++c)
      rgba[c] = static_cast<uint8_t>(a ? std::min(255, (rgba[c] * 255 + a / 2) / a) : 0);
  }
  // False when the read-back does not match the framebuffer size, for example when it came back
  // empty.
  return rgba.size() == static_cast<size_t>(width) * height * 4;
}

PlatformFontPtr IGraphicsHeadless::LoadPlatformFont(const char*, const char* fileNameOrResID)
{
  return LinuxFont::FromResource(*this, fileNameOrResID);
}

PlatformFontPtr IGraphicsHeadless::LoadPlatformFont(const char*, void* data, int dataSize)
{
  return LinuxFont::FromMemory(data, dataSize);
}

PlatformFontPtr IGraphicsHeadless::LoadPlatformFont(const char*, const char* fontName, ETextStyle style)
{
  return LinuxFont::FromFamily(fontName, style);
}

void IGraphicsHeadless::CachePlatformFont(const char* fontID, const PlatformFontPtr& font)
{
  LinuxFont::CacheDescriptor(fontID, *font);
}

} // namespace iplug::igraphics
