#include "HeadlessGraphics.h"

#include "LinuxFont.h"

namespace iplug::igraphics::test
{

HeadlessGraphics::HeadlessGraphics(IGEditorDelegate& delegate, int width, int height, float scale)
    : IGraphicsNanoVG(delegate, width, height, 60, scale), mContext(width, height)
{
  LinuxFont::RetainDescriptorCache();
  if (!mContext.IsValid())
    return;
  OnViewInitialized(nullptr);
  Open();
}

HeadlessGraphics::~HeadlessGraphics()
{
  if (mContext.MakeCurrent())
    OnViewDestroyed();
  LinuxFont::ReleaseDescriptorCache();
}

void HeadlessGraphics::Open()
{
  mContext.MakeCurrent();
  mContext.Resize(FramebufferWidth(), FramebufferHeight());
  SetScreenFramebuffer(mContext.GetFramebuffer());
  DrawResize();
}

bool HeadlessGraphics::DrawDirty()
{
  mContext.MakeCurrent();
  IRECTList rects;
  if (!IsDirty(rects))
    return false;
  SetAllControlsClean();
  Draw(rects);
  return true;
}

IColor HeadlessGraphics::ScreenPixel(int x, int y)
{
  const std::vector<uint8_t> rgba = mContext.ReadPixels();
  if (x < 0 || y < 0 || x >= mContext.Width() || y >= mContext.Height())
    return COLOR_TRANSPARENT;
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * mContext.Width() + x) * 4;
  const int a = p[3];
  auto channel = [a](int c) { return a ? std::min(255, (c * 255 + a / 2) / a) : 0; };
  return IColor(a, channel(p[0]), channel(p[1]), channel(p[2]));
}

EMsgBoxResult HeadlessGraphics::ShowMessageBox(const char*, const char*, EMsgBoxType,
                                               MsgBoxCompletionHandlerFunc)
{
  return EMsgBoxResult::Cancel;
}

PlatformFontPtr HeadlessGraphics::LoadPlatformFont(const char*, const char* fileNameOrResID)
{
  return LinuxFont::FromResource(*this, fileNameOrResID);
}

PlatformFontPtr HeadlessGraphics::LoadPlatformFont(const char*, void* data, int dataSize)
{
  return LinuxFont::FromMemory(data, dataSize);
}

PlatformFontPtr HeadlessGraphics::LoadPlatformFont(const char*, const char* fontName, ETextStyle style)
{
  return LinuxFont::FromFamily(fontName, style);
}

void HeadlessGraphics::CachePlatformFont(const char* fontID, const PlatformFontPtr& font)
{
  LinuxFont::CacheDescriptor(fontID, *font);
}

} // namespace iplug::igraphics::test
