#pragma once

#include "HeadlessGLContext.h"
#include "IGraphicsNanoVG.h"

namespace iplug::igraphics::test
{

/** The NanoVG backend on a headless GL context, with a platform that has no window: frames land
 *  in the context's framebuffer, where tests and benchmarks read them back. Fonts come from the
 *  Linux platform font (resources, memory, fontconfig). */
class HeadlessGraphics : public IGraphicsNanoVG
{
public:
  HeadlessGraphics(IGEditorDelegate& delegate, int width, int height, float scale = 1.f);
  ~HeadlessGraphics() override;

  HeadlessGLContext& GetContext() { return mContext; }
  /** Makes the context current and sizes the main framebuffer and the screen for the editor. */
  void Open();
  /** Draws what is dirty, as the frame timer does; false when nothing was. */
  bool DrawDirty();
  /** Unpremultiplied colour of a screen pixel after the last frame, (0, 0) at the top left. */
  IColor ScreenPixel(int x, int y);

  using IGraphics::GetActiveLayer;
  using IGraphicsNanoVG::ApplyShadowMask;
  using IGraphicsNanoVG::CreateAPIBitmap;
  using IGraphicsNanoVG::GetLayerBitmapData;
  using IGraphicsNanoVG::GetMainFramebuffer;
  using IGraphicsNanoVG::LoadAPIFont;

  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  void GetMouseLocation(float& x, float& y) const override { x = y = 0.f; }
  void HideMouseCursor(bool, bool) override {}
  void MoveMouseCursor(float, float) override {}
  void ForceEndUserEdit() override {}
  bool GetTextFromClipboard(WDL_String&) override { return false; }
  bool SetTextInClipboard(const char*) override { return false; }
  void UpdateTooltips() override {}
  EMsgBoxResult ShowMessageBox(const char*, const char*, EMsgBoxType, MsgBoxCompletionHandlerFunc) override;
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

private:
  HeadlessGLContext mContext;
};

} // namespace iplug::igraphics::test
