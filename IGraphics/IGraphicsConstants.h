#pragma once

#include <cstdint>

namespace iplug::igraphics
{

enum class ECursor : int32_t
{
  ARROW = 0,
  IBEAM = 1,
  WAIT = 2,
  CROSS = 3,
  UPARROW = 4,
  SIZENWSE = 5,
  SIZENESW = 6,
  SIZEWE = 7,
  SIZENS = 8,
  SIZEALL = 9,
  INO = 10,
  HAND = 11,
  APPSTARTING = 12,
  HELP = 13
};

enum class EDirection : int32_t
{
  Vertical = 0,
  Horizontal = 1
};

enum class EWinding : int32_t
{
  CW = 0,
  CCW = 1
};

/** What dragging the corner resizer changes: the draw scale or the editor's size. */
enum class EUIResizerMode : int32_t
{
  Scale = 0,
  Size = 1
};

enum class ETextStyle : int32_t
{
  Normal = 0,
  Bold = 1,
  Italic = 2
};

/** Where a resource was found. */
enum class EResourceLocation : int32_t
{
  kNotFound = 0,
  kAbsolutePath = 1,
  kPreloadedTexture = 2
};

} // namespace iplug::igraphics
