#pragma once

#include <CoreFoundation/CFFileDescriptor.h>

#include <string>

typedef struct _XDisplay Display;
union _XEvent;

namespace host
{

/** [main thread] The host's own top-level window around a plug-in's editor view (an X11 window that
 *  the view factory made), as a Cocoa host puts the view it was given into a window of its own. It
 *  follows the view's size, and closing it closes the view. Its display connection is a source of
 *  the main run loop, beside the view's. */
class EditorWindow
{
public:
  /** Throws HostError when no display can be opened. */
  explicit EditorWindow(const std::string& title);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  /** Takes the view into the window at its top left and shows both. Throws HostError when `view` is
   *  not a window. */
  void Embed(unsigned long view);
  /** False once the user closed the window or the view went away. */
  bool IsOpen() const { return !mClosed; }
  /** Destroys the window and the view in it; the view's own connection hears of it on the run loop. */
  void Close();

  unsigned long GetWindowId() const { return mWindow; }

private:
  static void OnReadable(CFFileDescriptorRef fd, CFOptionFlags flags, void* info);
  void ProcessEvents();
  void Handle(const _XEvent& event);

  Display* mDisplay = nullptr;
  unsigned long mWindow = 0;
  unsigned long mView = 0;
  unsigned long mDeleteWindow = 0;
  CFFileDescriptorRef mConnection = nullptr;
  CFRunLoopSourceRef mSource = nullptr;
  bool mClosed = false;
};

} // namespace host
