#include "IRECTList.h"

#include <cstring>

namespace iplug::igraphics
{

namespace
{
// Touching edges count as intersecting here, so that a shared edge still gets resolved.
bool Intersects(const IRECT& a, const IRECT& b)
{
  return !a.IsEmpty() && !b.IsEmpty() && a.R >= b.L && a.L < b.R && a.B >= b.T && a.T < b.B;
}
} // namespace

IRECT IRECTList::Extent() const
{
  IRECT extent;
  for (int i = 0; i < Count(); ++i)
    extent = extent.UnionWith(At(i));
  return extent;
}

void IRECTList::SnapToPixels(float scale)
{
  for (int i = 0; i < Count(); ++i)
    Ref(i) = At(i).SnappedToPixels(scale);
}

void IRECTList::Remove(int i)
{
  const int n = Count();
  std::memmove(mRects.Get() + i, mRects.Get() + i + 1, sizeof(IRECT) * static_cast<size_t>(n - i - 1));
  mRects.Resize(n - 1);
}

void IRECTList::Optimize()
{
  if (Count() == 0)
    return;
  RemoveOverlaps();
  MergeNeighbours();
}

void IRECTList::RemoveOverlaps()
{
  for (int i = 0; i < Count(); ++i)
  {
    for (int j = i + 1; j < Count(); ++j)
    {
      const IRECT a = At(i);
      const IRECT b = At(j);
      if (a.ContainsRect(b))
      {
        Remove(j--);
      }
      else if (b.ContainsRect(a))
      {
        Remove(i);
        j = i;
      }
      else if (Intersects(a, b))
      {
        const IRECT x = a.Intersection(b);
        // Split and Shrink may append to the list, so results are written back by index.
        if (a.Mergeable(x))
          Ref(i) = Shrink(a, x);
        else if (b.Mergeable(x))
          Ref(j) = Shrink(b, x);
        else if (b.Area() > a.Area())
          Ref(i) = Split(a, x);
        else
          Ref(j) = Split(b, x);
      }
    }
  }
}

void IRECTList::MergeNeighbours()
{
  for (int j = 0; j < Count(); ++j)
  {
    for (int k = j + 1; k < Count(); ++k)
    {
      if (At(j).Mergeable(At(k)))
      {
        Ref(k) = At(j).UnionWith(At(k));
        Remove(j);
        j = -1;
        break;
      }
    }
  }
}

// `x` spans `r` from one side to the opposite one. When it touches a third side, one piece of `r`
// remains; when it runs through the middle as a band, two do, and the second is appended.
IRECT IRECTList::Shrink(const IRECT& r, const IRECT& x)
{
  const bool fullWidth = r.L == x.L && r.R == x.R;
  const bool fullHeight = r.T == x.T && r.B == x.B;
  if (fullWidth && r.T != x.T && r.B != x.B)
  {
    Append({r.L, x.B, r.R, r.B});
    return {r.L, r.T, r.R, x.T};
  }
  if (fullHeight && r.L != x.L && r.R != x.R)
  {
    Append({x.R, r.T, r.R, r.B});
    return {r.L, r.T, x.L, r.B};
  }
  if (r.L != x.L)
    return {r.L, r.T, x.L, r.B};
  if (r.T != x.T)
    return {r.L, r.T, r.R, x.T};
  if (r.R != x.R)
    return {x.R, r.T, r.R, r.B};
  return {r.L, x.B, r.R, r.B};
}

IRECT IRECTList::Split(IRECT r, const IRECT& x)
{
  if (r.L == x.L)
  {
    if (r.T == x.T)
    {
      Append({x.R, r.T, r.R, x.B});
      return {r.L, x.B, r.R, r.B};
    }
    Append({r.L, r.T, r.R, x.T});
    return {x.R, x.T, r.R, r.B};
  }
  if (r.T == x.T)
  {
    Append({r.L, r.T, x.L, x.B});
    return {r.L, x.B, r.R, r.B};
  }
  Append({r.L, r.T, r.R, x.T});
  return {r.L, x.T, x.L, r.B};
}

} // namespace iplug::igraphics
