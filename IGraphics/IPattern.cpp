/*
 * Builds gradient paints: each factory computes the transform that carries editor coordinates into
 * the gradient's own unit space, then appends the given stops.
 */
#include "IPattern.h"

#include <cmath>

namespace iplug::igraphics
{

namespace
{
// Transforms are computed in double precision and stored as single-precision values.
double Single(double v)
{
  // Rounds to float precision and widens back, so each entry holds exactly a float value.
  return static_cast<float>(v);
}

// Works on a copy and adds stops in order; AddStop drops any past the sixteenth.
IPattern WithStops(IPattern pattern, std::initializer_list<IColorStop> stops)
{
  for (const IColorStop& stop : stops)
    pattern.AddStop(stop.mColor, stop.mOffset);
  return pattern;
}
} // namespace

IPattern IPattern::CreateLinearGradient(float x1, float y1, float x2, float y2,
                                        std::initializer_list<IColorStop> stops)
{
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double a = std::atan2(dx, dy);
  const double s = std::sin(a) / d;
  const double c = std::cos(a) / d;

  IPattern pattern(EPatternType::Linear);
  // From (0,0) to (0,10): dx 0, dy 10, d 10, a 0, so s is 0 and c is 0.1, giving a uniform scale
  // by one tenth.
  pattern.SetTransform(
      {Single(c), Single(s), Single(-s), Single(c), Single(-(x1 * c - y1 * s)), Single(-(x1 * s + y1 * c))});
  return WithStops(pattern, stops);
}

IPattern IPattern::CreateRadialGradient(float x, float y, float r, std::initializer_list<IColorStop> stops)
{
  const float k = 1.f / r;
  IPattern pattern(EPatternType::Radial);
  pattern.SetTransform({k, 0, 0, k, -x * k, -y * k});
  return WithStops(pattern, stops);
}

} // namespace iplug::igraphics
