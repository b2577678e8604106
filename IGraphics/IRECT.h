#pragma once

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{

/** A rectangle in editor units: left, top, right, bottom, y growing downwards. Nothing keeps
 *  L <= R or T <= B; the operations assume it. Only the all-zero rectangle counts as empty. */
struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr bool operator==(const IRECT&) const = default;

  constexpr float Width() const { return R - L; }
  constexpr float Height() const { return B - T; }
  constexpr float CentreX() const { return (L + R) / 2.f; }
  constexpr float CentreY() const { return (T + B) / 2.f; }
  constexpr float Area() const { return Width() * Height(); }

  constexpr bool IsEmpty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }

  /** Half-open: the left and top edges are inside, the right and bottom edges are not. */
  constexpr bool ContainsPoint(float x, float y) const
  {
    return !IsEmpty() && x >= L && x < R && y >= T && y < B;
  }

  /** `r` lies inside or on the edges. */
  constexpr bool ContainsRect(const IRECT& r) const { return L <= r.L && r.R <= R && T <= r.T && r.B <= B; }

  /** The smallest rectangle holding both; an empty operand is ignored. */
  constexpr IRECT UnionWith(const IRECT& r) const
  {
    if (IsEmpty())
      return r;
    if (r.IsEmpty())
      return *this;
    return {std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B)};
  }

  /** May come out with a negative width or height when the two do not overlap. */
  constexpr IRECT Intersection(const IRECT& r) const
  {
    return {std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B)};
  }

  /** A positive `d` grows the rectangle on every side, a negative one shrinks it. */
  constexpr IRECT Padded(float d) const { return {L - d, T - d, R + d, B + d}; }

  constexpr IRECT Shifted(float dx, float dy) const { return {L + dx, T + dy, R + dx, B + dy}; }

  /** The w x h rectangle with the same centre. */
  constexpr IRECT CentredBox(float w, float h) const
  {
    const float x = CentreX() - w / 2.f;
    const float y = CentreY() - h / 2.f;
    return {x, y, x + w, y + h};
  }

  /** The smallest rectangle on the pixel grid of `scale` (pixels per editor unit) holding this. */
  IRECT SnappedToPixels(float scale) const
  {
    return {std::floor(L * scale) / scale, std::floor(T * scale) / scale, std::ceil(R * scale) / scale,
            std::ceil(B * scale) / scale};
  }

  /** True when the union of the two is exactly a rectangle made of both: they share their left
   *  and right edges and touch or overlap vertically, or share top and bottom and touch or overlap
   *  horizontally. An empty operand is always mergeable. Exact comparisons: meant for
   *  pixel-aligned rectangles. */
  constexpr bool Mergeable(const IRECT& r) const
  {
    if (IsEmpty() || r.IsEmpty())
      return true;
    if (L == r.L && R == r.R)
      return (T >= r.T && T <= r.B) || (r.T >= T && r.T <= B);
    if (T == r.T && B == r.B)
      return (L >= r.L && L <= r.R) || (r.L >= L && r.L <= R);
    return false;
  }
};

} // namespace iplug::igraphics
