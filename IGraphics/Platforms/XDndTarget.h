#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

namespace iplug::igraphics
{

/** [main thread] The receiving side of the XDND protocol (versions 3 to 5) for one window: accepts
 *  a drag that offers a file list with the copy (or private) action and, on the drop, hands the
 *  first local file's path and the drop point (window pixels) to the drop function. */
class XDndTarget
{
public:
  static constexpr long kVersion = 5;
  using DropFunc = std::function<void(const std::string& path, int x, int y)>;

  /** Marks the window as a drop target (its XdndAware property). */
  XDndTarget(Display* display, Window window, DropFunc onDrop);

  /** The XDND client messages and the drop data's SelectionNotify; false for any other event. */
  bool HandleEvent(const XEvent& event);

private:
  void OnEnter(const XClientMessageEvent& message);
  void OnPosition(const XClientMessageEvent& message);
  void OnDrop(const XClientMessageEvent& message);
  void OnData(const XSelectionEvent& notify);
  bool OffersFiles(const XClientMessageEvent& enter);
  void Send(Atom type, long l1, long l2, long l3, long l4);
  void Finish(bool performed);

  Display* mDisplay;
  Window mWindow;
  DropFunc mOnDrop;
  Atom mEnter, mPosition, mStatus, mLeave, mDrop, mFinished, mSelection, mTypeList, mCopy, mPrivate;
  Atom mUriList;
  Atom mProperty;

  Window mSource = None;
  bool mOffersFiles = false;
  Atom mAction = None;
  int mX = 0;
  int mY = 0;
};

} // namespace iplug::igraphics
