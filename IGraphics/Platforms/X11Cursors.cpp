/*
 * Maps each ECursor to an X cursor and creates it lazily the first time Get asks for it. Load
 * tries the cursor theme's names in order, then the core cursor font, and finally the arrow. A
 * shape that falls back to the arrow shares the arrow's handle, which the destructor must free
 * only once.
 */
#include "X11Cursors.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include "XErrorTrap.h"

namespace iplug::igraphics
{
namespace
{
struct Shape
{
  std::array<const char*, 3> names;
  unsigned fontShape;
};

// Indexed by ECursor. Busy-but-clickable (2 and 12) is "progress"; move (9) is the theme's move.
constexpr std::array<Shape, X11Cursors::kCount> kShapes{{
    {{"default", "left_ptr", nullptr}, XC_left_ptr},
    {{"text", "xterm", nullptr}, XC_xterm},
    {{"progress", "left_ptr_watch", "watch"}, XC_watch},
    {{"crosshair", nullptr, nullptr}, XC_crosshair},
    {{"n-resize", "top_side", nullptr}, XC_top_side},
    {{"nwse-resize", "nw-resize", "top_left_corner"}, XC_top_left_corner},
    {{"nesw-resize", "ne-resize", "top_right_corner"}, XC_top_right_corner},
    {{"ew-resize", "col-resize", "sb_h_double_arrow"}, XC_sb_h_double_arrow},
    {{"ns-resize", "row-resize", "sb_v_double_arrow"}, XC_sb_v_double_arrow},
    {{"move", "all-scroll", "fleur"}, XC_fleur},
    {{"not-allowed", "crossed_circle", nullptr}, XC_X_cursor},
    {{"pointer", "hand2", nullptr}, XC_hand2},
    {{"progress", "left_ptr_watch", "watch"}, XC_watch},
    {{"help", "question_arrow", nullptr}, XC_question_arrow},
}};
} // namespace

// Index 0 is the arrow, so a slot holding the same handle as slot 0 is a shared fallback and is
// skipped.
X11Cursors::~X11Cursors()
{
  // A shape that fell back to the arrow shares its cursor.
  for (int i = 0; i < kCount; ++i)
    if (mCursors[i] && (i == 0 || mCursors[i] != mCursors[0]))
      XFreeCursor(mDisplay, mCursors[i]);
}

std::array<const char*, 3> X11Cursors::ThemeNames(ECursor cursor)
{
  const int idx = static_cast<int>(cursor);
  // An out-of-range cursor value maps to the arrow's names, just as Get maps it to the arrow.
  return idx >= 0 && idx < kCount ? kShapes[idx].names : kShapes[0].names;
}

Cursor X11Cursors::Get(ECursor cursor)
{
  int idx = static_cast<int>(cursor);
  if (idx < 0 || idx >= kCount)
    idx = 0;
  // Zero marks a slot not yet loaded. A failed arrow load stays at None, so it is retried on each
  // call.
  if (!mCursors[idx])
    mCursors[idx] = Load(static_cast<ECursor>(idx));
  return mCursors[idx];
}

Cursor X11Cursors::Load(ECursor cursor)
{
  // Names are tried in their table order, and null entries are skipped.
  for (const char* name : ThemeNames(cursor))
    if (name)
      if (Cursor loaded = XcursorLibraryLoadCursor(mDisplay, name))
        return loaded;
  const unsigned shape = kShapes[static_cast<int>(cursor)].fontShape;
  XErrorTrap trap(mDisplay);
  const Cursor font = XCreateFontCursor(mDisplay, shape);
  if (font && !trap.Failed())
    return font;
  // The recursion ends: the arrow itself never falls back, and any other shape borrows the arrow's
  // cached handle.
  return cursor == ECursor::ARROW ? None : Get(ECursor::ARROW);
}

} // namespace iplug::igraphics
