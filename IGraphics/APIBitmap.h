#pragma once

namespace iplug::igraphics
{

/** A bitmap as the drawing backend holds it: its handle, its size in pixels, the scale its pixels
 *  were made for (1, 2, ...) and the draw scale. Backends derive from it to own their resources. */
class APIBitmap
{
public:
  APIBitmap(int bitmap, int width, int height, int scale, float drawScale)
      : mBitmap(bitmap), mWidth(width), mHeight(height), mScale(scale), mDrawScale(drawScale)
  {
  }
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetBitmap() const { return mBitmap; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  float GetDrawScale() const { return mDrawScale; }

private:
  int mBitmap;
  int mWidth;
  int mHeight;
  int mScale;
  float mDrawScale;
};

} // namespace iplug::igraphics
