#pragma once

#include <vector>

#include "IColor.h"
#include "IMatrix.h"
#include "IStrokeOptions.h"

namespace iplug::igraphics
{

/** A parsed SVG image, reduced to what drawing needs: shapes of cubic Bezier paths in image
 *  coordinates (every transform applied) with their paints. */
struct SVGImage
{
  enum class EPaintType
  {
    None,
    Color,
    LinearGradient,
    RadialGradient
  };

  enum class ESpread
  {
    Pad = 0,
    Reflect = 1,
    Repeat = 2
  };

  struct GradientStop
  {
    IColor mColor;
    float mOffset = 0.f;
  };

  struct Gradient
  {
    /** Maps image coordinates into gradient space: a linear gradient runs from 0 to 1 along y, a
     *  radial one's position is the distance from the origin. */
    IMatrix mTransform;
    ESpread mSpread = ESpread::Pad;
    std::vector<GradientStop> mStops;
  };

  struct Paint
  {
    EPaintType mType = EPaintType::None;
    /** For EPaintType::Color; its alpha carries the fill or stroke opacity. */
    IColor mColor;
    Gradient mGradient;
  };

  struct Point
  {
    float x = 0.f;
    float y = 0.f;
  };

  /** The first point, then three points (two controls and the end) per cubic segment. */
  struct Path
  {
    std::vector<Point> mPoints;
    bool mClosed = false;
  };

  struct Shape
  {
    Paint mFill;
    Paint mStroke;
    float mOpacity = 1.f;
    float mStrokeWidth = 1.f;
    /** At most eight lengths. */
    std::vector<float> mStrokeDashArray;
    float mStrokeDashOffset = 0.f;
    ELineJoin mStrokeLineJoin = ELineJoin::Miter;
    ELineCap mStrokeLineCap = ELineCap::Butt;
    float mMiterLimit = 4.f;
    bool mVisible = true;
    std::vector<Path> mPaths;
  };

  /** In the units the image was loaded at. */
  float mWidth = 0.f;
  float mHeight = 0.f;
  std::vector<Shape> mShapes;
};

} // namespace iplug::igraphics
