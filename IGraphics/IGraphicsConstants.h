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

/** The buttons of a message box. */
enum class EMsgBoxType : int32_t
{
  OK = 0,
  OKCancel = 1,
  YesNoCancel = 3,
  YesNo = 4,
  RetryCancel = 5
};

enum class EMsgBoxResult : int32_t
{
  OK = 1,
  Cancel = 2,
  Retry = 4,
  Yes = 6,
  No = 7
};

enum class EFileAction : int32_t
{
  Open = 0,
  Save = 1
};

} // namespace iplug::igraphics
