#pragma once

#include <array>

// The toolkit's header before Xlib's, whose macros clash with its names.
#include "IGraphicsConstants.h"

#include <X11/Xlib.h>

namespace iplug::igraphics
{

/** [main thread] The pointer shapes of `ECursor` from the cursor theme, loaded on first use and
 *  freed with the object. A shape the theme lacks falls back to the core font's shape, then to the
 *  arrow. */
class X11Cursors
{
public:
  static constexpr int kCount = static_cast<int>(ECursor::HELP) + 1;

  explicit X11Cursors(Display* display) : mDisplay(display) {}
  ~X11Cursors();
  X11Cursors(const X11Cursors&) = delete;
  X11Cursors& operator=(const X11Cursors&) = delete;

  Cursor Get(ECursor cursor);
  /** The theme's names for a shape, the preferred one first (empty names end the list). */
  static std::array<const char*, 3> ThemeNames(ECursor cursor);

private:
  Cursor Load(ECursor cursor);

  Display* mDisplay;
  std::array<Cursor, kCount> mCursors{};
};

} // namespace iplug::igraphics
