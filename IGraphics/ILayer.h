#pragma once

#include <memory>

#include "APIBitmap.h"
#include "IBitmap.h"
#include "IRECT.h"

namespace iplug::igraphics
{

class IControl;

/** An offscreen drawing target that a control keeps to reuse an expensive drawing. It remembers
 *  the owning control's rectangle when it was made, so that a moved control can tell it is stale. */
class ILayer
{
public:
  ILayer(std::unique_ptr<APIBitmap> bitmap, const IRECT& layerRect, IControl* control,
         const IRECT& controlRect)
      : mBitmap(std::move(bitmap)), mControl(control), mControlRECT(controlRect), mRECT(layerRect)
  {
  }

  void Invalidate() { mInvalid = true; }
  bool IsInvalid() const { return mInvalid; }
  APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  /** Hands the bitmap over, leaving the layer without one. */
  std::unique_ptr<APIBitmap> ReleaseAPIBitmap() { return std::move(mBitmap); }
  IBitmap GetBitmap() const { return IBitmap(mBitmap.get(), 1, false); }
  /** Pixel-aligned, in editor units. */
  const IRECT& Bounds() const { return mRECT; }
  IControl* GetControl() const { return mControl; }
  const IRECT& GetControlRECT() const { return mControlRECT; }
  void SetControlRECT(const IRECT& r) { mControlRECT = r; }

private:
  std::unique_ptr<APIBitmap> mBitmap;
  IControl* mControl;
  IRECT mControlRECT;
  IRECT mRECT;
  bool mInvalid = false;
};

} // namespace iplug::igraphics
