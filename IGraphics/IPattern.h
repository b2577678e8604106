#pragma once

#include <cstdint>
#include <initializer_list>

#include "IColor.h"
#include "IColorStop.h"
#include "IMatrix.h"

namespace iplug::igraphics
{

enum class EPatternType : int32_t
{
  Solid = 0,
  Linear = 1,
  Radial = 2
};

enum class EPatternExtend : int32_t
{
  None = 0,
  Pad = 1,
  Reflect = 2,
  Repeat = 3
};

/** A fill or stroke paint: a solid colour or a gradient of up to 16 stops. The transform maps
 *  editor coordinates into the pattern's own space, where a linear gradient runs from 0 to 1 along
 *  the y axis and a radial one's position is the distance from the origin. A plain value. */
class IPattern
{
public:
  static constexpr int MAX_STOPS = 16;

  explicit constexpr IPattern(EPatternType type) : mType(type) {}

  /** Solid: one stop of `color`. Implicit, so a colour can stand wherever a pattern is taken. */
  constexpr IPattern(const IColor& color) : mType(EPatternType::Solid) { AddStop(color, 0.f); }

  /** Position 0 at (x1, y1), 1 at (x2, y2), constant across the line's normal. */
  static IPattern CreateLinearGradient(float x1, float y1, float x2, float y2,
                                       std::initializer_list<IColorStop> stops = {});

  /** Centred on (x, y), reaching position 1 at distance r. */
  static IPattern CreateRadialGradient(float x, float y, float r,
                                       std::initializer_list<IColorStop> stops = {});

  /** Appends a stop; a 17th is ignored. */
  constexpr void AddStop(const IColor& color, float offset)
  {
    if (mNStops < MAX_STOPS)
      mStops[mNStops++] = IColorStop(color, offset);
  }

  constexpr int NStops() const { return mNStops; }
  /** `i` must be below NStops(). */
  constexpr const IColorStop& GetStop(int i) const { return mStops[i]; }
  constexpr void SetTransform(const IMatrix& transform) { mTransform = transform; }

  EPatternType mType;
  EPatternExtend mExtend = EPatternExtend::Pad;
  IColorStop mStops[MAX_STOPS];
  int mNStops = 0;
  IMatrix mTransform;
};

} // namespace iplug::igraphics
