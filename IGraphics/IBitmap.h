#pragma once

#include "APIBitmap.h"
#include "WDL_String.h"

namespace iplug::igraphics
{

/** A control's view of a bitmap: the backend bitmap (not owned) cut into `N()` frames laid out
 *  in a row or a column. Sizes are in editor units. An empty bitmap has no backend bitmap. */
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(APIBitmap* bitmap, int frames, bool framesAreHorizontal, const char* name = "")
      : mBitmap(bitmap), mN(frames > 0 ? frames : 1), mFramesAreHorizontal(framesAreHorizontal), mName(name)
  {
  }

  bool IsValid() const { return mBitmap != nullptr; }
  APIBitmap* GetAPIBitmap() const { return mBitmap; }
  int W() const { return mBitmap ? mBitmap->GetWidth() / mBitmap->GetScale() : 0; }
  int H() const { return mBitmap ? mBitmap->GetHeight() / mBitmap->GetScale() : 0; }
  /** One frame's width and height. */
  int FW() const { return mFramesAreHorizontal ? W() / mN : W(); }
  int FH() const { return mFramesAreHorizontal ? H() : H() / mN; }
  int N() const { return mN; }
  int GetScale() const { return mBitmap ? mBitmap->GetScale() : 0; }
  float GetDrawScale() const { return mBitmap ? mBitmap->GetDrawScale() : 0.f; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mName.Get(); }

private:
  APIBitmap* mBitmap = nullptr;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  WDL_String mName;
};

} // namespace iplug::igraphics
