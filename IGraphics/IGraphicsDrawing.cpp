// The drawing side of the graphics context: shapes, transforms, text, SVG images, layers and the
// drop shadow, all built on the backend's path operations.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Control-point distance of a cubic quarter circle of radius 1.
constexpr float KAPPA = 0.5522847498f;

// Whether (x, y) lies inside the polygon through `points` (a crossing count along a horizontal
// ray; edges without vertical extent are skipped).
bool PolygonContains(const std::vector<SVGImage::Point>& points, float x, float y)
{
  // The index j trails i by one and starts at the last point, so every edge is tested, including
  // the closing edge from the last point back to the first. Each edge that straddles height y,
  // with its crossing to the right of x, flips the result. Example: for the square
  // (0,0),(2,0),(2,2),(0,2) and the point (1,1), only the edge at x = 2 flips, so the result is
  // true.
  bool inside = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
  {
    const SVGImage::Point& a = points[i];
    const SVGImage::Point& b = points[j];
    // Guards the division below against a near-zero denominator; an edge with no height cannot
    // straddle y anyway.
    if (std::abs(b.y - a.y) < 1e-8f)
      continue;
    // Using strict > for both ends means that a vertex lying exactly at height y counts for only
    // one of its two edges, so it is not counted twice.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Copies the shape's join, cap, miter limit and dash pattern; the dash count comes from the
// array's size, so an empty array passes a count of 0.
IStrokeOptions StrokeOptionsOf(const SVGImage::Shape& shape)
{
  IStrokeOptions options;
  options.mJoinOption = shape.mStrokeLineJoin;
  options.mCapOption = shape.mStrokeLineCap;
  options.mMiterLimit = shape.mMiterLimit;
  options.mDash.SetDash(shape.mStrokeDashArray.data(), shape.mStrokeDashOffset,
                        static_cast<int>(shape.mStrokeDashArray.size()));
  return options;
}

int OpacityToAlpha(float opacity, int alpha)
{
  // Scales a 0–255 alpha by the opacity, rounds it, then clamps it. Example: opacity 0.5 with
  // alpha 200 gives 100, opacity 1.5 with alpha 200 gives 300 and then 255, and a negative opacity
  // gives 0.
  return std::clamp(static_cast<int>(std::lround(opacity * static_cast<float>(alpha))), 0, 255);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

void IGraphics::DrawStroke(const IColor& color, const IBlend* blend, float thickness)
{
  // Strokes whatever path is currently built, using default stroke options; callers clear the path
  // and build it before calling.
  PathStroke(color, thickness, IStrokeOptions(), blend);
}

void IGraphics::DrawFill(const IColor& color, const IBlend* blend)
{
  // Fills the current path with default fill options; like DrawStroke, it relies on the caller
  // having built the path.
  PathFill(color, IFillOptions(), blend);
}

void IGraphics::DrawPoint(const IColor& color, float x, float y, const IBlend* blend)
{
  // A point is a filled one-unit square whose top-left corner is at (x, y).
  FillRect(color, IRECT(x, y, x + 1.f, y + 1.f), blend);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  // Every shape method clears first, so segments left from an earlier draw are not painted again.
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                               const IBlend* blend, float thickness, float dashLen)
{
  IStrokeOptions options;
  // Equal on and off lengths with offset 0, so the line starts with a dash at (x1, y1). Example:
  // dashLen 2 gives 2 units drawn, then 2 skipped, and so on.
  const float dashes[2] = {dashLen, dashLen};
  options.mDash.SetDash(dashes, 0.f, 2);
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(color, thickness, options, blend);
}

void IGraphics::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend, float thickness)
{
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  PathClear();
  PathRect(bounds);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                              const IBlend* blend, float thickness)
{
  // One radius is used for all four corners.
  DrawRoundRect(color, bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend, thickness);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                              float cRBR, const IBlend* blend, float thickness)
{
  PathClear();
  PathRoundRect(bounds, cRTL, cRTR, cRBL, cRBR);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                        const IBlend* blend, float thickness)
{
  PathClear();
  PathArc(cx, cy, r, a1, a2);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend,
                           float thickness)
{
  PathClear();
  PathCircle(cx, cy, r);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  PathClear();
  PathEllipse(bounds);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle,
                            const IBlend* blend, float thickness)
{
  PathClear();
  PathEllipse(x, y, r1, r2, angle);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                  const IBlend* blend, float thickness)
{
  PathClear();
  PathConvexPolygon(x, y, nPoints);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness,
                               float dashLen)
{
  // Same dash pattern as DrawDottedLine, applied around the closed rectangle.
  IStrokeOptions options;
  const float dashes[2] = {dashLen, dashLen};
  options.mDash.SetDash(dashes, 0.f, 2);
  PathClear();
  PathRect(bounds);
  PathStroke(color, thickness, options, blend);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  DrawFill(color, blend);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  PathClear();
  // The rectangle path is closed, so the fill covers exactly bounds.
  PathRect(bounds);
  DrawFill(color, blend);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                              const IBlend* blend)
{
  FillRoundRect(color, bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                              float cRBR, const IBlend* blend)
{
  PathClear();
  PathRoundRect(bounds, cRTL, cRTR, cRBL, cRBR);
  DrawFill(color, blend);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  PathClear();
  PathCircle(cx, cy, r);
  DrawFill(color, blend);
}

void IGraphics::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  PathClear();
  PathEllipse(bounds);
  DrawFill(color, blend);
}

void IGraphics::FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle,
                            const IBlend* blend)
{
  PathClear();
  PathEllipse(x, y, r1, r2, angle);
  DrawFill(color, blend);
}

// A sector: from the centre along the arc and back.
void IGraphics::FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                        const IBlend* blend)
{
  // Starting at the centre makes the arc's first point join back to the centre, and PathClose adds
  // the second radius.
  PathClear();
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2);
  PathClose();
  DrawFill(color, blend);
}

void IGraphics::FillConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                  const IBlend* blend)
{
  PathClear();
  PathConvexPolygon(x, y, nPoints);
  DrawFill(color, blend);
}

// ---------------------------------------------------------------------------------------------
// Paths

void IGraphics::PathRect(const IRECT& bounds)
{
  PathMoveTo(bounds.L, bounds.T);
  PathLineTo(bounds.R, bounds.T);
  PathLineTo(bounds.R, bounds.B);
  PathLineTo(bounds.L, bounds.B);
  PathClose();
}

void IGraphics::PathRoundRect(const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR)
{
  // When no corner has a positive radius, the shape is a plain rectangle. Otherwise the corners
  // are visited top-left, top-right, bottom-right, bottom-left, each a 90-degree arc continuing
  // the previous one; a corner with radius 0 is an arc centred on the corner point, which leaves
  // that corner square.
  if (cRTL <= 0.f && cRTR <= 0.f && cRBL <= 0.f && cRBR <= 0.f)
  {
    PathRect(bounds);
    return;
  }
  const IRECT& b = bounds;
  PathMoveTo(b.L, b.T + cRTL);
  PathArc(b.L + cRTL, b.T + cRTL, cRTL, 270.f, 360.f);
  PathArc(b.R - cRTR, b.T + cRTR, cRTR, 0.f, 90.f);
  PathArc(b.R - cRBR, b.B - cRBR, cRBR, 90.f, 180.f);
  PathArc(b.L + cRBL, b.B - cRBL, cRBL, 180.f, 270.f);
  PathClose();
}

void IGraphics::PathRoundRect(const IRECT& bounds, float cornerRadius)
{
  PathRoundRect(bounds, cornerRadius, cornerRadius, cornerRadius, cornerRadius);
}

void IGraphics::PathCircle(float cx, float cy, float r)
{
  // Moves to the top of the circle before the full 360-degree arc, then closes it.
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.f, 360.f);
  PathClose();
}

void IGraphics::PathEllipse(const IRECT& bounds)
{
  // The radii are half the width and half the height of bounds, centred in it.
  PathEllipse(bounds.CentreX(), bounds.CentreY(), bounds.Width() / 2.f, bounds.Height() / 2.f);
}

// Four cubic quarters of radii r1 (along the rotated x axis) and r2, rotated `angle` degrees.
void IGraphics::PathEllipse(float x, float y, float r1, float r2, float angle)
{
  // Converts degrees to radians. `at` maps a point (u, v) of the unit circle onto the ellipse: it
  // scales u by r1 and v by r2, rotates by the angle and moves to (x, y). Example: angle 0, r1 10,
  // r2 5, centre (0,0) gives at(1,0) = (10,0) and at(0,1) = (0,5).
  const float a = angle * std::numbers::pi_v<float> / 180.f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  auto at = [&](float u, float v) {
    return std::pair{x + u * r1 * c - v * r2 * s, y + u * r1 * s + v * r2 * c};
  };
  // Quarter k runs from (ux, uy) to (-uy, ux) on the unit circle.
  const float quarters[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const auto [x0, y0] = at(1, 0);
  PathMoveTo(x0, y0);
  for (const auto& q : quarters)
  {
    const float ux = q[0], uy = q[1];
    // For a quarter from U = (ux, uy) to V = (-uy, ux), the first control point is U + KAPPA·V and
    // the second is V + KAPPA·U. Example: the first quarter, with U = (1,0), gives controls (1,
    // KAPPA) and (KAPPA, 1) and ends at (0,1).
    const auto [c1x, c1y] = at(ux - KAPPA * uy, uy + KAPPA * ux);
    const auto [c2x, c2y] = at(-uy + KAPPA * ux, ux + KAPPA * uy);
    const auto [ex, ey] = at(-uy, ux);
    PathCubicBezierTo(c1x, c1y, c2x, c2y, ex, ey);
  }
  PathClose();
}

void IGraphics::PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
}

void IGraphics::PathConvexPolygon(const float* x, const float* y, int nPoints)
{
  // With no points nothing is added; a single point gives a move and a close only.
  if (nPoints < 1)
    return;
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < nPoints; ++i)
    PathLineTo(x[i], y[i]);
  PathClose();
}

void IGraphics::PathRadialLine(float cx, float cy, float angle, float rMin, float rMax)
{
  // Angle 0 points up (toward negative y) and 90 points right, so with y growing downward the
  // angle increases clockwise. Example: centre (0,0), angle 90, rMin 10, rMax 20 gives the segment
  // from (10,0) to (20,0).
  const float a = angle * std::numbers::pi_v<float> / 180.f;
  const float dx = std::sin(a);
  const float dy = -std::cos(a);
  PathMoveTo(cx + rMin * dx, cy + rMin * dy);
  PathLineTo(cx + rMax * dx, cy + rMax * dy);
}

void IGraphics::DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness)
{
  PathClear();
  PathRadialLine(cx, cy, angle, rMin, rMax);
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* blend,
                                 float thickness)
{
  // x is a fraction of the width, clamped to 0..1 and truncated to whole units from the left.
  // Example: L 10, width 101, x 0.5 gives 10 + trunc(50.5) = 60.
  const float xi = bounds.L + std::trunc(bounds.Width() * std::clamp(x, 0.f, 1.f));
  DrawLine(color, xi, bounds.T, xi, bounds.B, blend, thickness);
}

void IGraphics::DrawHorizontalLine(const IColor& color, const IRECT& bounds, float y, const IBlend* blend,
                                   float thickness)
{
  // y is measured upward from the bottom edge. Example: B 100, height 50, y 0.25 gives 100 −
  // trunc(12.5) = 88.
  const float yi = bounds.B - std::trunc(bounds.Height() * std::clamp(y, 0.f, 1.f));
  DrawLine(color, bounds.L, yi, bounds.R, yi, blend, thickness);
}

void IGraphics::DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* blend,
                                 float thickness)
{
  // No clamping here: the line runs from yLo to yHi at xi as given.
  DrawLine(color, xi, yLo, xi, yHi, blend, thickness);
}

void IGraphics::DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* blend,
                                   float thickness)
{
  DrawLine(color, xLo, yi, xHi, yi, blend, thickness);
}

void IGraphics::DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                         const IBlend* blend, float thickness)
{
  // Lines closer than a pixel would only multiply the work; positions come from an index so
  // that no step is lost to rounding.
  const float pixel = 1.f / GetBackingPixelScale();
  // pixel is one device pixel in editor units; at a backing scale of 2 it is 0.5, so a grid size
  // of 0.1 is raised to 0.5. A size that is not positive or not finite skips that direction. Lines
  // start one step in from the left or top and stop strictly before the right or bottom, so the
  // edges of bounds get no line. Example: L 0, R 10, step 3 gives lines at 3, 6 and 9.
  PathClear();
  if (gridSizeH > 0.f && std::isfinite(gridSizeH))
  {
    const float step = std::max(gridSizeH, pixel);
    for (int i = 1; bounds.L + step * static_cast<float>(i) < bounds.R; ++i)
    {
      const float x = bounds.L + step * static_cast<float>(i);
      PathMoveTo(x, bounds.T);
      PathLineTo(x, bounds.B);
    }
  }
  if (gridSizeV > 0.f && std::isfinite(gridSizeV))
  {
    const float step = std::max(gridSizeV, pixel);
    for (int i = 1; bounds.T + step * static_cast<float>(i) < bounds.B; ++i)
    {
      const float y = bounds.T + step * static_cast<float>(i);
      PathMoveTo(bounds.L, y);
      PathLineTo(bounds.R, y);
    }
  }
  // All grid lines form one path and are stroked in a single call.
  DrawStroke(color, blend, thickness);
}

void IGraphics::DrawData(const IColor& color, const IRECT& bounds, const float* normYPoints, int nPoints,
                         const float* normXPoints, const IBlend* blend, float thickness)
{
  // At least two samples are needed to draw a segment. When normXPoints is null, x is spread
  // evenly; example: with 5 points it is 0, 0.25, 0.5, 0.75, 1. When normXPoints is given, it must
  // hold nPoints values. A normalised y of 0 lands on the bottom edge and 1 on the top.
  if (!normYPoints || nPoints < 2)
    return;
  PathClear();
  for (int i = 0; i < nPoints; ++i)
  {
    const float normX =
        normXPoints ? normXPoints[i] : static_cast<float>(i) / static_cast<float>(nPoints - 1);
    const float x = bounds.L + bounds.Width() * normX;
    const float y = bounds.B - bounds.Height() * normYPoints[i];
    if (i == 0)
      PathMoveTo(x, y);
    else
      PathLineTo(x, y);
  }
  DrawStroke(color, blend, thickness);
}

// ---------------------------------------------------------------------------------------------
// Transforms

void IGraphics::PathTransformSave()
{
  // Pushes a copy of the current matrix; each save should be matched by one PathTransformRestore.
  mTransformStates.push(mTransform);
}

void IGraphics::PathTransformRestore()
{
  // A restore with no saved state leaves the transform unchanged.
  if (mTransformStates.empty())
    return;
  mTransform = mTransformStates.top();
  mTransformStates.pop();
  // The backend receives the restored matrix again, so its state matches mTransform.
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformReset(bool clearStates)
{
  // With clearStates false, the saved stack survives, so a later restore still returns to a
  // transform saved before the reset.
  while (clearStates && !mTransformStates.empty())
    mTransformStates.pop();
  mTransform = IMatrix();
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformTranslate(float x, float y)
{
  // Each transform call composes into mTransform and then sends the whole matrix to the backend,
  // so mTransform is the one record of the current transform.
  mTransform.Translate(x, y);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformScale(float x, float y)
{
  mTransform.Scale(x, y);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformScale(float scale)
{
  PathTransformScale(scale, scale);
}

void IGraphics::PathTransformRotate(float degrees)
{
  mTransform.Rotate(degrees);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformSkew(float xAngle, float yAngle)
{
  mTransform.Skew(xAngle, yAngle);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformMatrix(const IMatrix& matrix)
{
  mTransform.Transform(matrix);
  PathTransformSetMatrix(mTransform);
}

// The clip is given untransformed, so the transform is lifted while it is set.
void IGraphics::PathClipRegion(const IRECT r)
{
  // The clip never extends past the top layer's bounds, or past mClipRECT when no layer is active;
  // an empty r means the whole of that area. Example: layer bounds (0,0,100,100) and r
  // (50,50,200,200) give a clip of (50,50,100,100).
  const IRECT area = mLayers.empty() ? mClipRECT : mLayers.top()->Bounds();
  const IRECT clip = r.IsEmpty() ? area : r.Intersection(area);
  PathTransformSetMatrix(IMatrix());
  SetClipRegion(clip);
  PathTransformSetMatrix(mTransform);
}

// ---------------------------------------------------------------------------------------------
// Text and bitmaps

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  // A null or empty string draws nothing, so DoDrawText only receives text to draw.
  if (str && *str)
    DoDrawText(text, str, bounds, blend);
}

void IGraphics::DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend)
{
  // The point is passed as a rectangle of zero width and height at (x, y).
  DrawText(text, str, IRECT(x, y, x, y), blend);
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  // Unlike DrawText, this passes null or empty strings straight through.
  return DoMeasureText(text, str, bounds);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  // An out-of-range frame shows the first or last frame. Frames sit side by side or stacked;
  // example: a horizontal strip with FW 30 and frame 2 reads from srcX 60, srcY 0.
  frame = std::clamp(frame, 0, bitmap.N() - 1);
  const int srcX = bitmap.GetFramesAreHorizontal() ? bitmap.FW() * frame : 0;
  const int srcY = bitmap.GetFramesAreHorizontal() ? 0 : bitmap.FH() * frame;
  DrawBitmap(bitmap, bounds, srcX, srcY, blend);
}

void IGraphics::DrawBitmapedText(const IBitmap& bitmap, const IRECT& bounds, const IText& text,
                                 const IBlend* blend, const char* str, bool vCenter, bool multiline,
                                 int charWidth, int charHeight, int charOffset)
{
  // n characters take n·charWidth + (n−1)·charOffset units, so adding one offset to the width
  // before dividing by the advance counts how many fit, kept between 1 and the string length.
  // Example: width 100, charWidth 10, charOffset 2 gives 102 / 12 = 8 per line (94 units). A
  // 20-character string then makes 3 lines of 8, 8 and 4 characters. Without multiline, the whole
  // string is one line.
  if (!bitmap.IsValid() || !str || !*str || charWidth <= 0 || charHeight <= 0)
    return;
  const int length = static_cast<int>(std::strlen(str));
  const int advance = charWidth + charOffset;
  const int perLine = multiline && advance > 0
                          ? std::clamp(static_cast<int>((bounds.Width() + static_cast<float>(charOffset)) /
                                                        static_cast<float>(advance)),
                                       1, length)
                          : length;
  const int nLines = (length + perLine - 1) / perLine;
  const float cellW = static_cast<float>(charWidth);
  const float cellH = static_cast<float>(charHeight);
  // With vCenter, the block of nLines rows is centred on CentreY; otherwise it starts at the top
  // edge.
  float y = vCenter ? bounds.CentreY() - cellH * static_cast<float>(nLines) / 2.f : bounds.T;
  for (int first = 0; first < length; first += perLine, y += cellH)
  {
    const int n = std::min(perLine, length - first);
    const float width = static_cast<float>(n * charWidth + (n - 1) * charOffset);
    // Each line is aligned on its own: Near at the left edge, Center about the middle, and
    // anything else against the right edge.
    float x = text.mAlign == EAlign::Near     ? bounds.L
              : text.mAlign == EAlign::Center ? bounds.CentreX() - width / 2.f
                                              : bounds.R - width;
    for (int i = first; i < first + n; ++i, x += static_cast<float>(advance))
    {
      // Frame 0 is the space character, and the frames follow character order from there. The
      // unsigned char cast keeps bytes above 127 positive. A byte with no frame is skipped but
      // still takes up its cell.
      const int frame = static_cast<unsigned char>(str[i]) - ' ';
      if (frame >= 0 && frame < bitmap.N())
        DrawBitmap(bitmap, IRECT(x, y, x + cellW, y + cellH), frame, blend);
    }
  }
}

void IGraphics::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend)
{
  // A zero-size bitmap is skipped, which also avoids dividing by zero below. The scale is not
  // uniform: a 50x20 bitmap in 100x60 bounds is scaled by 2 horizontally and 3 vertically.
  if (!bitmap.W() || !bitmap.H())
    return;
  PathTransformSave();
  PathTransformTranslate(bounds.L, bounds.T);
  PathTransformScale(bounds.Width() / static_cast<float>(bitmap.W()),
                     bounds.Height() / static_cast<float>(bitmap.H()));
  DrawBitmap(bitmap, IRECT(0.f, 0.f, static_cast<float>(bitmap.W()), static_cast<float>(bitmap.H())), 0, 0,
             blend);
  PathTransformRestore();
}

void IGraphics::DrawRotatedBitmap(const IBitmap& bitmap, float destCentreX, float destCentreY, double angle,
                                  const IBlend* blend)
{
  // Rotates about the destination centre: translate there, rotate by angle degrees, then draw the
  // bitmap centred on the origin.
  const float w = static_cast<float>(bitmap.W());
  const float h = static_cast<float>(bitmap.H());
  PathTransformSave();
  PathTransformTranslate(destCentreX, destCentreY);
  PathTransformRotate(static_cast<float>(angle));
  DrawBitmap(bitmap, IRECT(-w / 2.f, -h / 2.f, w / 2.f, h / 2.f), 0, 0, blend);
  PathTransformRestore();
}

// ---------------------------------------------------------------------------------------------
// SVG

void IGraphics::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend)
{
  // One uniform scale, the smaller of the two ratios, keeps the aspect ratio, and the image is
  // anchored at the top-left of bounds rather than centred. Example: a 100x50 image in 200x200
  // bounds is scaled by 2 and fills the top 200x100.
  if (!svg.IsValid() || svg.W() <= 0.f || svg.H() <= 0.f)
    return;
  const float scale = std::min(bounds.Width() / svg.W(), bounds.Height() / svg.H());
  PathTransformSave();
  PathTransformTranslate(bounds.L, bounds.T);
  PathTransformScale(scale);
  DoDrawSVG(svg, blend);
  PathTransformRestore();
}

void IGraphics::DrawRotatedSVG(const ISVG& svg, float destCentreX, float destCentreY, float width,
                               float height, double angle, const IBlend* blend)
{
  PathTransformSave();
  PathTransformTranslate(destCentreX, destCentreY);
  PathTransformRotate(static_cast<float>(angle));
  // The box is centred on the rotation point, but DrawSVG anchors at its top-left, so an image
  // with a different aspect ratio sits toward that corner of the box.
  DrawSVG(svg, IRECT(-width / 2.f, -height / 2.f, width / 2.f, height / 2.f), blend);
  PathTransformRestore();
}

void IGraphics::DoDrawSVG(const ISVG& svg, const IBlend* blend)
{
  if (!svg.IsValid())
    return;
  // Invisible shapes are skipped; for each other shape the path is built first and then painted.
  for (const SVGImage::Shape& shape : svg.GetImage()->mShapes)
  {
    if (!shape.mVisible)
      continue;
    PathSVGShape(shape);
    PaintSVGShape(shape, blend);
  }
}

void IGraphics::PathSVGShape(const SVGImage::Shape& shape)
{
  // Each sub-path's point 0 is its start, followed by groups of three (control, control, end) for
  // each cubic. A trailing group of fewer than three points is ignored; example: with 8 points,
  // segments start at indices 1 and 4, and point 7 is left unused.
  PathClear();
  for (const SVGImage::Path& path : shape.mPaths)
  {
    const std::vector<SVGImage::Point>& p = path.mPoints;
    PathMoveTo(p[0].x, p[0].y);
    for (size_t i = 1; i + 2 < p.size(); i += 3)
      PathCubicBezierTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
    if (path.mClosed)
      PathClose();
    // A sub-path nested in an odd number of others winds the other way and becomes a hole.
    int nesting = 0;
    for (const SVGImage::Path& other : shape.mPaths)
      if (&other != &path && PolygonContains(other.mPoints, p[0].x, p[0].y))
        ++nesting;
    PathSetWinding(nesting % 2 == 1);
  }
}

void IGraphics::PaintSVGShape(const SVGImage::Shape& shape, const IBlend* blend)
{
  // The fill is painted before the stroke, so the stroke lies on top; the fill options carry
  // whether a stroke of the same path follows.
  const bool stroked = shape.mStroke.mType != SVGImage::EPaintType::None;
  if (shape.mFill.mType != SVGImage::EPaintType::None)
    PathFill(GetSVGPattern(shape.mFill, shape.mOpacity), IFillOptions{EFillRule::Preserve, stroked}, blend);
  if (stroked)
    PathStroke(GetSVGPattern(shape.mStroke, shape.mOpacity), shape.mStrokeWidth, StrokeOptionsOf(shape),
               blend);
}

IPattern IGraphics::GetSVGPattern(const SVGImage::Paint& paint, float opacity)
{
  switch (paint.mType)
  {
  case SVGImage::EPaintType::Color:
    // The alpha of a colour paint is scaled by the shape's opacity, and the RGB values are kept.
    // Example: opacity 0.5 with alpha 255 gives lround(127.5) = 128.
    return IColor(OpacityToAlpha(opacity, paint.mColor.A), paint.mColor.R, paint.mColor.G, paint.mColor.B);
  case SVGImage::EPaintType::LinearGradient:
  case SVGImage::EPaintType::RadialGradient:
  {
    const SVGImage::Gradient& gradient = paint.mGradient;
    IPattern pattern(paint.mType == SVGImage::EPaintType::LinearGradient ? EPatternType::Linear
                                                                         : EPatternType::Radial);
    // The extend value is the spread's value plus one. Every stop's alpha is scaled by the
    // opacity, and offsets are copied unchanged.
    pattern.mExtend = static_cast<EPatternExtend>(static_cast<int>(gradient.mSpread) + 1);
    for (const SVGImage::GradientStop& stop : gradient.mStops)
    {
      const IColor& c = stop.mColor;
      pattern.AddStop(IColor(OpacityToAlpha(opacity, c.A), c.R, c.G, c.B), stop.mOffset);
    }
    pattern.SetTransform(gradient.mTransform);
    return pattern;
  }
  case SVGImage::EPaintType::None:
    break;
  }
  // A paint of type None, or any type not handled above, falls back to black with its alpha scaled
  // by the opacity.
  return IColor(OpacityToAlpha(opacity, 255), 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Layers

void IGraphics::StartLayer(IControl* control, const IRECT& r, bool cacheable)
{
  const float scale = GetBackingPixelScale();
  const IRECT bounds = r.SnappedToPixels(scale);
  // The bitmap size counts device pixels: each side is rounded up to whole units, multiplied by
  // the scale and rounded up again. Example: a width of 10.3 at scale 2 gives ceil(2 · 11) = 22.
  // The screen scale is passed rounded up to an integer, the same form CheckLayer compares
  // against.
  const int w = static_cast<int>(std::ceil(scale * std::ceil(bounds.Width())));
  const int h = static_cast<int>(std::ceil(scale * std::ceil(bounds.Height())));
  std::unique_ptr<APIBitmap> bitmap(
      CreateAPIBitmap(w, h, static_cast<int>(std::ceil(mScreenScale)), mDrawScale, cacheable));
  // The new ILayer owns the bitmap, and the layer stack holds the raw pointer until EndLayer hands
  // it back to the caller in a unique_ptr. The control's rectangle is recorded so that CheckLayer
  // can notice the control moving or resizing.
  PushLayer(new ILayer(std::move(bitmap), bounds, control, control ? control->GetRECT() : IRECT()));
}

std::unique_ptr<ILayer> IGraphics::EndLayer()
{
  // Each StartLayer or ResumeLayer must be paired with one EndLayer, or the layer stays on the
  // stack.
  return std::unique_ptr<ILayer>(PopLayer());
}

void IGraphics::ResumeLayer(std::unique_ptr<ILayer>& layer)
{
  // Resuming moves ownership onto the stack, leaving the caller's pointer null until EndLayer
  // returns the layer. A layer without a bitmap is not resumed and stays with the caller.
  if (layer && layer->GetAPIBitmap())
    PushLayer(layer.release());
}

// An offscreen layer is clipped to itself only: it is drawn whole, whatever part of the editor
// is being redrawn, because it is kept and reused.
void IGraphics::PushLayer(ILayer* layer)
{
  // Drawing into the layer starts from the identity transform, with the clip set to the layer's
  // bounds and an empty path.
  mLayers.push(layer);
  UpdateLayer();
  // Saved transforms stay: a control may save one before its layer and restore it after.
  PathTransformReset(false);
  PathClipRegion(layer->Bounds());
  PathClear();
}

ILayer* IGraphics::PopLayer()
{
  // Popping an empty stack returns null, but the transform, clip and path are still reset, and the
  // clip is recomputed against the new top layer or mClipRECT.
  ILayer* layer = nullptr;
  if (!mLayers.empty())
  {
    layer = mLayers.top();
    mLayers.pop();
  }
  UpdateLayer();
  PathTransformReset(false);
  PathClipRegion();
  PathClear();
  return layer;
}

bool IGraphics::CheckLayer(const std::unique_ptr<ILayer>& layer)
{
  // Returns true only when the cached layer can be reused as it is. A missing layer or bitmap
  // returns false. If the control's rectangle has changed, the new one is stored and the layer is
  // invalidated, so the call returns false. A change of draw scale or of rounded-up screen scale
  // (example: 1.5 rounds to 2) also returns false.
  const APIBitmap* bitmap = layer ? layer->GetAPIBitmap() : nullptr;
  if (!bitmap)
    return false;
  if (const IControl* control = layer->GetControl(); control && control->GetRECT() != layer->GetControlRECT())
  {
    layer->SetControlRECT(control->GetRECT());
    layer->Invalidate();
  }
  return !layer->IsInvalid() && bitmap->GetDrawScale() == mDrawScale &&
         bitmap->GetScale() == static_cast<int>(std::ceil(mScreenScale));
}

template <class DrawFunc>
void IGraphics::DrawLayerBitmap(const std::unique_ptr<ILayer>& layer, const DrawFunc& draw)
{
  if (!layer || !layer->GetAPIBitmap())
    return;
  // The layer's bounds are in editor coordinates, so the bitmap is drawn with the transform reset,
  // and the caller's transform comes back afterwards.
  PathTransformSave();
  PathTransformReset();
  draw(layer->GetBitmap());
  PathTransformRestore();
}

void IGraphics::DrawLayer(const std::unique_ptr<ILayer>& layer, const IBlend* blend)
{
  // The whole bitmap, read from (0,0), is drawn over the layer's own bounds.
  DrawLayerBitmap(layer, [&](const IBitmap& bitmap) { DrawBitmap(bitmap, layer->Bounds(), 0, 0, blend); });
}

void IGraphics::DrawFittedLayer(const std::unique_ptr<ILayer>& layer, const IRECT& bounds,
                                const IBlend* blend)
{
  // Stretches the layer to the given bounds, using DrawFittedBitmap's non-uniform scaling.
  DrawLayerBitmap(layer, [&](const IBitmap& bitmap) { DrawFittedBitmap(bitmap, bounds, blend); });
}

void IGraphics::DrawRotatedLayer(const std::unique_ptr<ILayer>& layer, double angle)
{
  // Drawn into the layer's own rectangle: the bitmap's size counts pixels of the draw scale.
  DrawLayerBitmap(layer,
                  [&](const IBitmap& bitmap)
                  {
                    // The transform moves the layer's centre to the origin and rotates it there;
                    // the rectangle is shifted so its centre is at the origin, and no blend is
                    // applied.
                    const IRECT& r = layer->Bounds();
                    PathTransformTranslate(r.CentreX(), r.CentreY());
                    PathTransformRotate(static_cast<float>(angle));
                    DrawBitmap(bitmap, r.Shifted(-r.CentreX(), -r.CentreY()), 0, 0, nullptr);
                  });
}

namespace
{
// One pass of the separable blur over the alpha bytes of `rows` rows of `length` pixels, writing
// each row into a column of `out` (so the second pass over `out` runs the other way).
void BlurAlphaTransposed(const uint8_t* in, uint8_t* out, int rows, int length, int alpha,
                         const std::vector<uint32_t>& kernel, uint32_t divisor)
{
  // kernel[d] is the weight at distance d, so output i sums inputs i−n+1 through i+n−1, cut off at
  // the row's ends. Output i of row `row` goes to byte (i·rows + row)·4 of out, which makes out an
  // image with `length` rows of `rows` pixels. Example: with 3 rows of 4 pixels, pixel 2 of row 1
  // lands at pixel 1 of row 2.
  const int n = static_cast<int>(kernel.size());
  for (int row = 0; row < rows; ++row)
  {
    const uint8_t* src = in + static_cast<size_t>(row) * length * 4 + alpha;
    uint8_t* dst = out + static_cast<size_t>(row) * 4 + alpha;
    // How many of the inputs read so far, counting back from the last one read, equal the one
    // before them. Output i reads input i + n - 1; past the end of the row nothing more is read.
    int equalRun = 0;
    int lastRead = -1;
    auto read = [&](int k)
    {
      // Counts consecutive equal pairs ending at input k; any difference starts the count again at
      // 0.
      equalRun = (k > 0 && src[k * 4] == src[(k - 1) * 4]) ? equalRun + 1 : 0;
      lastRead = k;
    };
    // Reads the first n−1 inputs so that output 0 then reads input n−1, the far end of its window.
    // A row shorter than that is read whole here.
    for (int k = 0; k < std::min(n - 1, length); ++k)
      read(k);
    for (int i = 0; i < length; ++i)
    {
      const int last = i + n - 1;
      if (last < length)
        read(last);
      // The last 2n + 1 inputs read were equal: inside the row the sum would give that value, and
      // at the end of the row the value holds up to the edge.
      if (equalRun >= 2 * n)
      {
        dst[static_cast<size_t>(i) * rows * 4] = src[lastRead * 4];
        continue;
      }
      uint32_t sum = 0;
      for (int k = std::max(i - n + 1, 0); k <= std::min(last, length - 1); ++k)
        sum += kernel[static_cast<size_t>(std::abs(k - i))] * src[k * 4];
      // divisor is the sum over the full symmetric kernel, so near the ends of a row, where taps
      // are missing, the result is smaller than the inputs. Example: a row of constant 255 comes
      // out below 255 at its first pixel. The min keeps the result a byte.
      dst[static_cast<size_t>(i) * rows * 4] = static_cast<uint8_t>(std::min<uint32_t>(sum / divisor, 255));
    }
  }
}
} // namespace

void IGraphics::ApplyLayerDropShadow(std::unique_ptr<ILayer>& layer, const IShadow& shadow)
{
  if (!layer || !layer->GetAPIBitmap())
    return;
  WDL_TypedBuf<uint8_t> pixels;
  GetLayerBitmapData(layer, pixels);
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  const int width = bitmap->GetWidth();
  const int height = bitmap->GetHeight();
  // The data must hold 4 bytes per pixel; otherwise the layer is left unchanged.
  if (width <= 0 || height <= 0 || pixels.GetSize() < width * height * 4)
    return;

  const float size =
      std::max(static_cast<float>(bitmap->GetScale()) * bitmap->GetDrawScale() * shadow.mBlurSize + 1.f, 1.f);
  // The kernel width counts device pixels: integer scale × draw scale × blur size + 1, at least 1.
  // Example: blur 5 at scales 2 and 1 gives 11 taps. The weights are 255·exp(−4.5·i²/size²), from
  // 255 at the centre down to about 3 at i = size. Off-centre weights count twice in divisor
  // because each applies on both sides. A blur of 0 gives the single tap 255 and a divisor of 255,
  // which leaves the alpha unchanged.
  const int n = static_cast<int>(std::ceil(size));
  std::vector<uint32_t> kernel(static_cast<size_t>(n));
  uint32_t divisor = 0;
  for (int i = 0; i < n; ++i)
  {
    kernel[static_cast<size_t>(i)] = static_cast<uint8_t>(
        std::lround(255.0 * std::exp(-static_cast<double>(i) * i * 4.5 / (size * size))));
    divisor += kernel[static_cast<size_t>(i)] * (i ? 2 : 1);
  }

  // The kernel is symmetric, so rows stored bottom-up (FlippedBitmap) blur the same way.
  // Only alpha bytes travel through the transposed copy; the colour bytes stay where they are.
  WDL_TypedBuf<uint8_t> transposed;
  // The scratch buffer has the same byte count; if the allocation fails, nothing is blurred.
  if (!transposed.Resize(pixels.GetSize()))
    return;
  // The byte offset of alpha within each 4-byte pixel.
  const int alpha = AlphaChannel();
  BlurAlphaTransposed(pixels.Get(), transposed.Get(), height, width, alpha, kernel, divisor);
  // The first pass blurs the rows of height × width into width × height, and the second blurs the
  // other direction and writes back in the original layout.
  BlurAlphaTransposed(transposed.Get(), pixels.Get(), width, height, alpha, kernel, divisor);
  // The blurred alpha in pixels is then applied to the layer according to the shadow's settings.
  ApplyShadowMask(layer, pixels, shadow);
}

} // namespace iplug::igraphics
