#pragma once

#include <X11/Xlib.h>

namespace iplug::igraphics::test
{

/** Real input through the XTest extension on a connection of its own, as a user would give it:
 *  pointer moves in screen pixels, buttons, keys. Each call reaches the server before it returns. */
class XTestInput
{
public:
  XTestInput();
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  Display* GetDisplay() const { return mDisplay; }
  void MoveTo(int x, int y);
  /** A move as a mouse makes it: relative to wherever the pointer is, so that a control that warps
   *  the pointer back while it drags sees every step whole. */
  void MoveBy(int dx, int dy);
  void Button(unsigned button, bool down);
  void Click(unsigned button = 1)
  {
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym keySym, bool down);
  void Type(KeySym keySym)
  {
    Key(keySym, true);
    Key(keySym, false);
  }
  /** The pointer's screen position. */
  void GetPointer(int& x, int& y) const;

private:
  Display* mDisplay;
};

} // namespace iplug::igraphics::test
