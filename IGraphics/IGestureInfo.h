#pragma once

#include <cstdint>

namespace iplug::igraphics
{

enum class EGestureType : int32_t
{
  Unknown = -1,
  DoubleTap = 0,
  TripleTap,
  LongPress1,
  LongPress2,
  SwipeLeft,
  SwipeRight,
  SwipeUp,
  SwipeDown,
  Pinch,
  Rotate
};

enum class EGestureState : int32_t
{
  Unknown = 0,
  Began,
  InProcess,
  Ended
};

/** A gesture a platform recogniser reported, at (x, y) in editor units. Scale belongs to pinches,
 *  angle (degrees) to rotations, velocity to both. */
struct IGestureInfo
{
  float x = 0.f;
  float y = 0.f;
  float scale = 0.f;
  float velocity = 0.f;
  float angle = 0.f;
  EGestureState state = EGestureState::Unknown;
  EGestureType type = EGestureType::Unknown;
};

} // namespace iplug::igraphics
