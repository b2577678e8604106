/*
 * Implements the drop side of XDND for one window. The constructor advertises the window through
 * XdndAware, and HandleEvent then routes the source's messages. On Enter, the source is recorded
 * and its type list is checked for text/uri-list. On Position, the point is translated and the
 * action is accepted or refused through XdndStatus. On Drop, the selection is requested, and its
 * SelectionNotify reaches OnData. OnData picks the first local file and calls the drop function.
 * mSource is the state that ties a drag together: Leave, Finish and a rejected Enter leave it at
 * None, and messages from any other window are ignored.
 */
#include "XDndTarget.h"

#include <unistd.h>

#include <X11/Xatom.h>

#include "UriList.h"
#include "XErrorTrap.h"

namespace iplug::igraphics
{
namespace
{
// The XDND Enter message carries up to three types in data.l[2] to data.l[4]. Bit 0 of data.l[1]
// says that more types are listed in XdndTypeList.
constexpr int kTypesInMessage = 3;
constexpr long kMoreThanThreeTypes = 1;
// XdndStatus flags in data.l[1]: bit 0 accepts the drop, and bit 1 asks the source to keep sending
// positions.
constexpr long kAccept = 1;
constexpr long kSendPositions = 2;

std::string HostName()
{
  // One byte is left unused, so the name stays NUL-terminated even when gethostname truncates it.
  char name[256] = {};
  gethostname(name, sizeof(name) - 1);
  return name;
}
} // namespace

XDndTarget::XDndTarget(Display* display, Window window, DropFunc onDrop)
    : mDisplay(display), mWindow(window), mOnDrop(std::move(onDrop)),
      mEnter(XInternAtom(display, "XdndEnter", False)),
      mPosition(XInternAtom(display, "XdndPosition", False)),
      mStatus(XInternAtom(display, "XdndStatus", False)), mLeave(XInternAtom(display, "XdndLeave", False)),
      mDrop(XInternAtom(display, "XdndDrop", False)), mFinished(XInternAtom(display, "XdndFinished", False)),
      mSelection(XInternAtom(display, "XdndSelection", False)),
      mTypeList(XInternAtom(display, "XdndTypeList", False)),
      mCopy(XInternAtom(display, "XdndActionCopy", False)),
      mPrivate(XInternAtom(display, "XdndActionPrivate", False)),
      mUriList(XInternAtom(display, "text/uri-list", False)),
      mProperty(XInternAtom(display, "IGRAPHICS_DROP", False))
{
  // The property advertises the highest protocol version this target speaks.
  const long version = kVersion;
  XChangeProperty(display, window, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

bool XDndTarget::HandleEvent(const XEvent& event)
{
  if (event.type == SelectionNotify && event.xselection.selection == mSelection)
  {
    OnData(event.xselection);
    return true;
  }
  // Every XDND client message uses format 32, so any other format is not part of this protocol.
  if (event.type != ClientMessage || event.xclient.format != 32)
    return false;
  const XClientMessageEvent& message = event.xclient;
  const Atom kind = message.message_type;
  if (kind == mEnter)
  {
    OnEnter(message);
    return true;
  }
  if (kind != mPosition && kind != mLeave && kind != mDrop)
    return false;
  // A message from a source other than the recorded one is consumed but does nothing.
  if (static_cast<Window>(message.data.l[0]) != mSource)
    return true; // from another window during a drag
  if (kind == mPosition)
    OnPosition(message);
  else if (kind == mLeave)
    mSource = None;
  else
    OnDrop(message);
  return true;
}

void XDndTarget::OnEnter(const XClientMessageEvent& message)
{
  // The source's protocol version sits in the top byte of data.l[1].
  const long version = (message.data.l[1] >> 24) & 0xFF;
  // A drag at a newer version is ignored, which leaves any earlier source state unchanged.
  if (version > kVersion)
    return;
  mSource = static_cast<Window>(message.data.l[0]);
  mOffersFiles = OffersFiles(message);
  mAction = None;
}

bool XDndTarget::OffersFiles(const XClientMessageEvent& enter)
{
  // When the flag is clear, all offered types fit in the message itself.
  if (!(enter.data.l[1] & kMoreThanThreeTypes))
  {
    for (int i = 0; i < kTypesInMessage; ++i)
      if (static_cast<Atom>(enter.data.l[2 + i]) == mUriList)
        return true;
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // The source owns XdndTypeList and may vanish during the drag, so errors are trapped and count
  // as no match.
  XErrorTrap trap(mDisplay);
  bool found = false;
  // At most 1024 atoms are read. A uri-list type listed beyond that is not found.
  if (XGetWindowProperty(mDisplay, mSource, mTypeList, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &remaining, &data) == Success &&
      format == 32)
  {
    // Format-32 data comes as an array of long.
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i)
      found = static_cast<Atom>(atoms[i]) == mUriList;
  }
  if (data)
    XFree(data);
  return found && !trap.Failed();
}

void XDndTarget::OnPosition(const XClientMessageEvent& message)
{
  // The source packs root coordinates into data.l[2]: x in the high 16 bits and y in the low 16
  // bits.
  const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
  const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
  Window child = None;
  // The latest position in window pixels is kept as the drop point for OnData.
  XTranslateCoordinates(mDisplay, DefaultRootWindow(mDisplay), mWindow, rootX, rootY, &mX, &mY, &child);
  const Atom requested = static_cast<Atom>(message.data.l[4]);
  // The drop is accepted only for file lists dragged with the copy or private action.
  mAction = mOffersFiles && (requested == mCopy || requested == mPrivate) ? requested : None;
  // An accepting status echoes the action. A refusing one sends no flags and no action.
  Send(mStatus, mAction != None ? kAccept | kSendPositions : 0, 0, 0, static_cast<long>(mAction));
}

void XDndTarget::OnDrop(const XClientMessageEvent& message)
{
  // No accepted action means there is nothing to fetch, so the source is told the drop was not
  // performed.
  if (mAction == None)
  {
    Finish(false);
    return;
  }
  XDeleteProperty(mDisplay, mWindow, mProperty);
  // The time from data.l[2] of the drop message is used for the selection conversion. The reply
  // comes later as a SelectionNotify of XdndSelection.
  XConvertSelection(mDisplay, mSelection, mUriList, mProperty, mWindow, static_cast<Time>(message.data.l[2]));
}

void XDndTarget::OnData(const XSelectionEvent& notify)
{
  // A notification with no drag under way is ignored; a Leave or a Finish may have cleared the
  // source.
  if (mSource == None)
    return;
  std::string list;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // A None property means the source refused the conversion. The list then stays empty and no path
  // is found.
  if (notify.property != None &&
      XGetWindowProperty(mDisplay, mWindow, notify.property, 0, 1 << 20, True, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) == Success &&
      type == mUriList && format == 8)
    list.assign(reinterpret_cast<const char*>(data), count);
  if (data)
    XFree(data);
  const auto path = FirstFileFromUriList(list, HostName());
  // The source is told the outcome before the callback runs, while mSource and mAction still
  // describe this drag.
  Finish(path.has_value());
  if (path)
    mOnDrop(*path, mX, mY);
}

void XDndTarget::Finish(bool performed)
{
  // XdndFinished puts the success flag in data.l[1] and the performed action in data.l[2], or
  // zeros on failure.
  Send(mFinished, performed ? 1 : 0, performed ? static_cast<long>(mAction) : 0, 0, 0);
  mSource = None;
  mAction = None;
}

void XDndTarget::Send(Atom type, long l1, long l2, long l3, long l4)
{
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = mSource;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(mWindow);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // The source may be gone already.
  XErrorTrap trap(mDisplay);
  XSendEvent(mDisplay, mSource, False, NoEventMask, &event);
}

} // namespace iplug::igraphics
