#pragma once

#include <algorithm>
#include <cstdint>

namespace iplug::igraphics
{

enum class ELineCap : int32_t
{
  Butt = 0,
  Round = 1,
  Square = 2
};

enum class ELineJoin : int32_t
{
  Miter = 0,
  Round = 1,
  Bevel = 2
};

struct IStrokeOptions
{
  /** Up to eight dash lengths in editor units, starting `mOffset` into the pattern; no dashes is a
   *  solid line. */
  struct DashOptions
  {
    static constexpr int MAX_DASHES = 8;

    /** Takes at most eight lengths; a negative count is none. */
    void SetDash(const float* lengths, float offset, int count)
    {
      mCount = std::clamp(count, 0, MAX_DASHES);
      std::copy(lengths, lengths + mCount, mArray);
      mOffset = offset;
    }

    float mArray[MAX_DASHES] = {};
    int mCount = 0;
    float mOffset = 0.f;
  };

  float mMiterLimit = 10.f;
  /** Keep the path after stroking instead of clearing it. */
  bool mPreserve = false;
  ELineCap mCapOption = ELineCap::Butt;
  ELineJoin mJoinOption = ELineJoin::Miter;
  DashOptions mDash;
};

} // namespace iplug::igraphics
