#pragma once

namespace iplug::igraphics
{

/** Buttons and modifier keys of a pointer event: left, right, Shift, Control, Alt. A plain mouse
 *  carries touch identifier 0 and radius 0. */
struct IMouseMod
{
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
  unsigned long touchID = 0;
  float touchRadius = 0.f;

  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false,
                      unsigned long touch = 0, float radius = 0.f)
      : L(l), R(r), S(s), C(c), A(a), touchID(touch), touchRadius(radius)
  {
  }

  constexpr bool IsTouch() const { return touchID != 0; }
};

} // namespace iplug::igraphics
