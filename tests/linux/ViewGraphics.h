/*
 * Runs the recording graphics backend inside a real X11 window made by IGraphicsLinuxView.
 * OpenWindow builds the view at backing-pixel size, hooks the host-close callback and starts a
 * FrameTimer at FPS() that drives Tick, and CloseWindow tears both down, timer first. Each tick
 * processes the view's events and, when controls are dirty, marks them clean, draws them and
 * counts the frame, so tests can read mFrames, mEndedEdits, mClosedByHost and CursorIsHidden.
 * Mouse, cursor and clipboard calls pass straight to the view.
 */
#pragma once

#include <memory>
#include <string>

#include "FrameTimer.h"
#include "IGraphicsLinuxView.h"
#include "RecordingGraphics.h"

namespace iplug::igraphics::test
{

/** The recording backend in a real X11 window: the view and the frame timer serve the platform
 *  operations, the recording backend counts the frames. */
class ViewGraphics : public RecordingGraphics
{
public:
  using RecordingGraphics::RecordingGraphics;
  ~ViewGraphics() override { CloseWindow(); }

  void* OpenWindow(void* parent) override
  {
    // Any earlier view and timer are dropped first, so opening twice leaves one window and one
    // timer.
    CloseWindow();
    const float scale = GetBackingPixelScale();
    // Size is in backing pixels: a 400x300 UI at scale 2 opens an 800x600 window.
    mView = IGraphicsLinuxView::Create(*this, reinterpret_cast<unsigned long>(parent),
                                       static_cast<int>(Width() * scale), static_cast<int>(Height() * scale));
    if (!mView)
      return nullptr;
    mView->SetClosedByHostFunc([this] { mClosedByHost = true; });
    mTimer = std::make_unique<FrameTimer>(FPS(), [this] { Tick(); });
    OnWindowOpened(mView->ReadScreenScale());
    return reinterpret_cast<void*>(mView->GetWindowId());
  }
  void CloseWindow() override
  {
    // The timer goes before the view so no tick can run against a destroyed view.
    mTimer.reset();
    mView.reset();
  }
  void* GetWindow() override { return mView ? reinterpret_cast<void*>(mView->GetWindowId()) : nullptr; }
  void GetMouseLocation(float& x, float& y) const override { mView->GetMouseLocation(x, y); }
  void HideMouseCursor(bool hide, bool lock) override
  {
    mView->HideCursor(hide, lock);
    mCursorHidden = hide;
  }
  void MoveMouseCursor(float x, float y) override { mView->MoveCursor(x, y); }
  ECursor SetMouseCursor(ECursor cursor) override { return mView->SetCursor(cursor); }
  bool GetTextFromClipboard(WDL_String& text) override
  {
    std::string got;
    const bool ok = mView->GetClipboardText(got);
    text.Set(got.c_str());
    return ok;
  }
  bool SetTextInClipboard(const char* text) override { return mView->SetClipboardText(text); }
  void ForceEndUserEdit() override { ++mEndedEdits; }
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  void PlatformResize(bool) override
  {
    const float scale = GetBackingPixelScale();
    if (mView)
      mView->Resize(static_cast<int>(Width() * scale), static_cast<int>(Height() * scale));
  }

  bool CursorIsHidden() const { return mCursorHidden; }

  int mFrames = 0;
  int mEndedEdits = 0;
  bool mClosedByHost = false;

private:
  void Tick()
  {
    mView->ProcessEvents();
    IRECTList rects;
    if (mView && IsDirty(rects))
    {
      SetAllControlsClean();
      Draw(rects);
      ++mFrames;
    }
  }

  std::unique_ptr<IGraphicsLinuxView> mView;
  std::unique_ptr<FrameTimer> mTimer;
};

} // namespace iplug::igraphics::test
