/*
 * Hosts the editor either in an IGraphicsLinuxView (an X11 window with GLX) or, when no view can
 * be made and no parent was given, in a HeadlessGLContext. OpenWindow picks the surface, and
 * StartView initialises the view and starts a FrameTimer that calls DrawFrame at the frame rate.
 * Most platform calls forward to mView and do nothing headless. A close reported by the host goes
 * through ScheduleClose and a one-shot run-loop timer, so it happens after the event handler that
 * reported it returns. ShowMessageBox runs a nested run loop, and mModalDepth holds a pending
 * close back until that loop ends.
 */
#include "IGraphicsLinux.h"

#include <filesystem>

#include "DesktopOpener.h"
#include "FrameTimer.h"
#include "HeadlessGLContext.h"
#include "IGEditorDelegate.h"
#include "IGraphicsLinuxView.h"
#include "IMessageBoxControl.h"
#include "IPopupMenuControl.h"
#include "ITextEntryControl.h"
#include "LinuxFont.h"

namespace iplug::igraphics
{

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphicsNanoVG(delegate, width, height, fps, scale)
{
  LinuxFont::RetainDescriptorCache();
}

IGraphicsLinux::~IGraphicsLinux()
{
  CloseWindow();
  LinuxFont::ReleaseDescriptorCache();
}

void* IGraphicsLinux::OpenWindow(void* parent)
{
  // Closing first means a second OpenWindow tears down the previous view, timer and context before
  // new ones are made.
  CloseWindow();
  // The parent is an X window id carried in a pointer. Null becomes 0, which the view takes as the
  // root window.
  const auto parentWindow = reinterpret_cast<unsigned long>(parent);
  mView = IGraphicsLinuxView::Create(*this, parentWindow, FramebufferWidth(), FramebufferHeight());
  if (mView)
  {
    mView->SetClosedByHostFunc([this] { ScheduleClose(); });
    mView->SetCursor(mCursor);
    StartView(mView->ReadScreenScale());
  }
  else if (parentWindow || !OpenHeadless())
    return nullptr;
  else
    StartView(1.f);
  return GetWindow();
}

bool IGraphicsLinux::OpenHeadless()
{
  mHeadless = std::make_unique<HeadlessGLContext>(FramebufferWidth(), FramebufferHeight());
  // An invalid context is dropped, so a non-null mHeadless always means a usable one; IsHeadless
  // and GetWindow rely on that.
  if (!mHeadless->IsValid())
    mHeadless.reset();
  return mHeadless != nullptr;
}

void IGraphicsLinux::StartView(float screenScale)
{
  // The surface's context is made current before initialisation so the view's GL work goes to it.
  ActivateGLContext();
  OnViewInitialized(nullptr);
  // Sizes the main framebuffer and the window, lays the editor out and tells the delegate.
  OnWindowOpened(screenScale);
  mFramesDrawn = 0;
  // The timer is made last, so no frame is drawn before the view is initialised. The frame count
  // restarts at each opening.
  mFrameTimer = std::make_unique<FrameTimer>(FPS(), [this] { DrawFrame(); });
}

void IGraphicsLinux::CloseWindow()
{
  // A pending close timer is cancelled first, so it cannot fire after the editor was closed
  // directly or this object was destroyed.
  if (mCloseTimer)
  {
    CFRunLoopTimerInvalidate(mCloseTimer);
    CFRelease(mCloseTimer);
    mCloseTimer = nullptr;
  }
  if (!mView && !mHeadless)
    return;
  // Order matters: end any text edit, stop the timer so no DrawFrame runs during teardown, make
  // the context current for OnViewDestroyed, then drop the surfaces.
  ForceEndUserEdit();
  mFrameTimer.reset();
  ActivateGLContext();
  OnViewDestroyed();
  mView.reset();
  mHeadless.reset();
  mCursorHidden = false;
  mCloseRequested = false;
}

void* IGraphicsLinux::GetWindow()
{
  if (mView)
    return reinterpret_cast<void*>(mView->GetWindowId());
  return mHeadless.get();
}

bool IGraphicsLinux::DrawFrame()
{
  if (mView)
    mView->ProcessEvents();
  // Nothing dirty means nothing is presented and the frame is not counted. Headless frames stay in
  // the framebuffer with nothing to present.
  if ((!mView && !mHeadless) || !DrawDirtyRegions())
    return false;
  if (mView)
    mView->Present();
  ++mFramesDrawn;
  return true;
}

void IGraphicsLinux::ActivateGLContext()
{
  if (mView)
    mView->MakeCurrent();
  else if (mHeadless)
    mHeadless->MakeCurrent();
}

void IGraphicsLinux::PlatformResize(bool)
{
  if (mView)
    mView->Resize(FramebufferWidth(), FramebufferHeight());
  else if (mHeadless)
  {
    // Resizing the headless context replaces its framebuffer, so the new GL name must be handed
    // back as the screen framebuffer.
    mHeadless->Resize(FramebufferWidth(), FramebufferHeight());
    SetScreenFramebuffer(mHeadless->GetFramebuffer());
  }
}

void IGraphicsLinux::ScheduleClose()
{
  // The flag is set even when a timer is already waiting, so a nested message-box loop sees it and
  // ends.
  mCloseRequested = true;
  if (mCloseTimer)
    return;
  CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
  // A one-shot timer due now, with interval 0. It fires on a later turn of the main run loop,
  // after the current callback returns.
  mCloseTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0, &OnCloseTimer, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), mCloseTimer, kCFRunLoopCommonModes);
}

void IGraphicsLinux::OnCloseTimer(CFRunLoopTimerRef, void* info)
{
  auto* graphics = static_cast<IGraphicsLinux*>(info);
  // The timer does not repeat, so it is released and cleared here, which lets ScheduleClose make
  // another.
  CFRelease(graphics->mCloseTimer);
  graphics->mCloseTimer = nullptr;
  // A message box waiting for its answer closes first, then asks again.
  if (graphics->mModalDepth > 0)
    return;
  IGEditorDelegate& delegate = graphics->GetDelegate();
  // The delegate deletes the context it made; one made elsewhere only closes its window.
  if (delegate.GetUI() == graphics)
    delegate.CloseWindow();
  else
    graphics->CloseWindow();
}

void IGraphicsLinux::GetMouseLocation(float& x, float& y) const
{
  if (mView)
    mView->GetMouseLocation(x, y);
  else
    x = y = 0.f;
}

void IGraphicsLinux::HideMouseCursor(bool hide, bool lock)
{
  if (!mView)
    return;
  mView->HideCursor(hide, lock);
  mCursorHidden = hide;
}

void IGraphicsLinux::MoveMouseCursor(float x, float y)
{
  if (mView)
    mView->MoveCursor(x, y);
}

ECursor IGraphicsLinux::SetMouseCursor(ECursor cursorType)
{
  const ECursor previous = mCursor;
  // The cursor is remembered even without a view, so OpenWindow can apply it to a window made
  // later.
  mCursor = cursorType;
  if (mView)
    mView->SetCursor(cursorType);
  return previous;
}

void IGraphicsLinux::ForceEndUserEdit()
{
  if (ITextEntryControl* entry = GetTextEntryControl(); entry && entry->GetEditing())
    entry->DismissEdit();
}

bool IGraphicsLinux::GetTextFromClipboard(WDL_String& str)
{
  std::string text;
  const bool ok = mView && mView->GetClipboardText(text);
  // str is set either way; it is empty when there is no view or the read fails.
  str.Set(text.c_str());
  return ok;
}

bool IGraphicsLinux::SetTextInClipboard(const char* str)
{
  return mView && mView->SetClipboardText(str);
}

EMsgBoxResult IGraphicsLinux::ShowMessageBox(const char* str, const char*, EMsgBoxType type,
                                             MsgBoxCompletionHandlerFunc completionHandler)
{
  ReleaseMouseCapture();
  EMsgBoxResult result = EMsgBoxResult::Cancel;
  if (mView && !IMessageBoxControl::Buttons(type).empty())
  {
    // Still attached means unanswered or answered; GetControlIdx shows whether the editor removed
    // the box in the meantime.
    auto* box = new IMessageBoxControl(GetBounds(), str, type);
    AttachControl(box);
    ++mModalDepth;
    // Events and frames go on in the nested loop; it ends with an answer or when the editor goes.
    while (GetControlIdx(box) >= 0 && !box->HasResult() && !mCloseRequested)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
    --mModalDepth;
    // The result is read only if the box is still attached; otherwise it stays Cancel.
    if (GetControlIdx(box) >= 0)
    {
      result = box->GetResult();
      RemoveControl(box);
    }
    // OnCloseTimer returned early while the box was up, so the close is scheduled again now that
    // the nested loop has ended.
    if (mCloseRequested)
      ScheduleClose();
  }
  // The handler is called before returning, with the same result the caller gets.
  if (completionHandler)
    completionHandler(result);
  return result;
}

void IGraphicsLinux::PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction, const char*)
{
  fileName.Set("");
  path.Set("");
}

void IGraphicsLinux::PromptForDirectory(WDL_String& dir)
{
  dir.Set("");
}

bool IGraphicsLinux::PromptForColor(IColor&, const char*, ColorPickerHandlerFunc)
{
  return false;
}

bool IGraphicsLinux::OpenURL(const char* url, const char*, const char*, const char*)
{
  return DesktopOpener::Open(url);
}

bool IGraphicsLinux::RevealPathInExplorerOrFinder(WDL_String& path, bool select)
{
  const std::filesystem::path target(path.Get());
  // With select, the parent folder opens: "/a/b/take.wav" opens "/a/b".
  return DesktopOpener::Open((select ? target.parent_path() : target).c_str());
}

PlatformFontPtr IGraphicsLinux::LoadPlatformFont(const char*, const char* fileNameOrResID)
{
  return LinuxFont::FromResource(*this, fileNameOrResID);
}

PlatformFontPtr IGraphicsLinux::LoadPlatformFont(const char*, void* data, int dataSize)
{
  return LinuxFont::FromMemory(data, dataSize);
}

PlatformFontPtr IGraphicsLinux::LoadPlatformFont(const char*, const char* fontName, ETextStyle style)
{
  return LinuxFont::FromFamily(fontName, style);
}

void IGraphicsLinux::CachePlatformFont(const char* fontID, const PlatformFontPtr& font)
{
  LinuxFont::CacheDescriptor(fontID, *font);
}

void IGraphicsLinux::CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                             const char* str)
{
  AttachTextEntryControl();
  // The attach step comes first so GetTextEntryControl has a control to return.
  GetTextEntryControl()->CreateTextEntry(paramIdx, text, bounds, length, str);
}

IPopupMenu* IGraphicsLinux::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  AttachPopupMenuControl();
  GetPopupMenuControl()->CreatePopupMenu(menu, bounds);
  // No menu is returned here; the popup control delivers the choice later.
  isAsync = true;
  return nullptr;
}

} // namespace iplug::igraphics
