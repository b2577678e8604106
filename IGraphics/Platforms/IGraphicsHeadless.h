#pragma once

#include "HeadlessGLContext.h"
#include "IGraphicsNanoVG.h"

namespace iplug::igraphics
{

/** [main thread] The NanoVG backend on a headless GL context (EGL, no display): a platform without
 *  a window, whose frames land in the context's framebuffer. Opening it lays the editor out as a
 *  window's opening does; its caller drives the frames and reads the last one back. Fonts come from
 *  resources, memory or fontconfig. */
class IGraphicsHeadless : public IGraphicsNanoVG
{
public:
  IGraphicsHeadless(IGEditorDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGraphicsHeadless() override;

  /** Makes the drawing surface and lays out the controls; returns this object, or null when no GL
   *  context could be made. `parent` is ignored. */
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override { return mOpen ? this : nullptr; }
  bool DrawOffscreenFrames(int frames, int& width, int& height, std::vector<uint8_t>& rgba) override;

  /** Draws what is dirty, as the frame timer of a window does; false when nothing was. */
  bool DrawDirty();
  HeadlessGLContext& GetContext() { return mContext; }

  void GetMouseLocation(float& x, float& y) const override { x = y = 0.f; }
  void HideMouseCursor(bool, bool) override {}
  void MoveMouseCursor(float, float) override {}
  void ForceEndUserEdit() override {}
  bool GetTextFromClipboard(WDL_String&) override { return false; }
  bool SetTextInClipboard(const char*) override { return false; }
  void UpdateTooltips() override {}
  EMsgBoxResult ShowMessageBox(const char*, const char*, EMsgBoxType, MsgBoxCompletionHandlerFunc) override
  {
    return EMsgBoxResult::Cancel;
  }
  void PromptForFile(WDL_String&, WDL_String&, EFileAction, const char*) override {}
  void PromptForDirectory(WDL_String&) override {}
  bool PromptForColor(IColor&, const char*, ColorPickerHandlerFunc) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  const char* GetPlatformAPIStr() override { return "Headless"; }
  bool RevealPathInExplorerOrFinder(WDL_String&, bool) override { return false; }
  void ActivateGLContext() override { mContext.MakeCurrent(); }

protected:
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, void* data, int dataSize) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style) override;
  void CachePlatformFont(const char* fontID, const PlatformFontPtr& font) override;
  void CreatePlatformTextEntry(int, const IText&, const IRECT&, int, const char*) override {}
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu&, const IRECT&, bool&) override { return nullptr; }
  void PlatformResize(bool) override;

private:
  HeadlessGLContext mContext;
  bool mOpen = false;
};

} // namespace iplug::igraphics
