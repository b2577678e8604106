#pragma once

#include <cmath>
#include <numbers>

namespace iplug::igraphics
{

/** An affine transform: (x, y) maps to (xx x + xy y + tx, yx x + yy y + ty). */
struct IMatrix
{
  double mXX = 1.0;
  double mYX = 0.0;
  double mXY = 0.0;
  double mYY = 1.0;
  double mTX = 0.0;
  double mTY = 0.0;

  constexpr IMatrix() = default;
  constexpr IMatrix(double xx, double yx, double xy, double yy, double tx, double ty)
      : mXX(xx), mYX(yx), mXY(xy), mYY(yy), mTX(tx), mTY(ty)
  {
  }

  constexpr bool operator==(const IMatrix&) const = default;

  constexpr void TransformPoint(double& x, double& y) const
  {
    const double px = x;
    x = mXX * px + mXY * y + mTX;
    y = mYX * px + mYY * y + mTY;
  }

  /** this = this x m: `m` applies to a point first, then the previous transform. */
  constexpr IMatrix& Transform(const IMatrix& m)
  {
    *this = {mXX * m.mXX + mXY * m.mYX, mYX * m.mXX + mYY * m.mYX,       mXX * m.mXY + mXY * m.mYY,
             mYX * m.mXY + mYY * m.mYY, mXX * m.mTX + mXY * m.mTY + mTX, mYX * m.mTX + mYY * m.mTY + mTY};
    return *this;
  }

  constexpr IMatrix& Translate(double x, double y) { return Transform({1, 0, 0, 1, x, y}); }
  constexpr IMatrix& Scale(double x, double y) { return Transform({x, 0, 0, y, 0, 0}); }

  /** Clockwise on screen (y grows downwards) for positive degrees. */
  IMatrix& Rotate(double degrees)
  {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return Transform({c, s, -s, c, 0, 0});
  }

  IMatrix& Skew(double xDegrees, double yDegrees)
  {
    const double k = std::numbers::pi / 180.0;
    return Transform({1, std::tan(yDegrees * k), std::tan(xDegrees * k), 1, 0, 0});
  }

  constexpr double Determinant() const { return mXX * mYY - mYX * mXY; }

  /** The inverse; a singular matrix is left unchanged and false returned. */
  constexpr bool Invert()
  {
    const double d = Determinant();
    if (d == 0.0)
      return false;
    *this = {mYY / d, -mYX / d, -mXY / d, mXX / d, (mXY * mTY - mYY * mTX) / d, (mYX * mTX - mXX * mTY) / d};
    return true;
  }
};

} // namespace iplug::igraphics
