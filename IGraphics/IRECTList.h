#pragma once

#include "IRECT.h"
#include "WDL_TypedBuf.h"

namespace iplug::igraphics
{

/** The regions of one frame that must be redrawn. */
class IRECTList
{
public:
  void Append(const IRECT& r) { mRects.Add(r); }
  int Count() const { return mRects.GetSize(); }
  /** `i` must be below Count(). */
  const IRECT& At(int i) const { return mRects.Get()[i]; }
  void RemoveAll() { mRects.Resize(0); }

  /** The union of all non-empty members. */
  IRECT Extent() const;

  void SnapToPixels(float scale);

  /** Rewrites the list so that no two members overlap and neighbours that form a rectangle are
   *  merged, covering exactly the same area as before. Exact comparisons: snap first. */
  void Optimize();

  /** Cuts the corner `x` out of `r`: appends one remaining piece to the list and returns the other. */
  IRECT Split(IRECT r, const IRECT& x);

private:
  IRECT& Ref(int i) { return mRects.Get()[i]; }
  void Remove(int i);
  void RemoveOverlaps();
  void MergeNeighbours();
  IRECT Shrink(const IRECT& r, const IRECT& x);

  WDL_TypedBuf<IRECT> mRects{static_cast<int>(sizeof(IRECT)) * 16};
};

} // namespace iplug::igraphics
