#pragma once

#include "WDL_String.h"

namespace iplug::igraphics
{

/** What a native text field needs to draw in a loaded font's face: the file (empty for a font
 *  given as bytes), the face in it, its names and its units per em over its height. */
struct LinuxFontDescriptor
{
  WDL_String mPath;
  int mFaceIdx = 0;
  WDL_String mFamily;
  WDL_String mStyle;
  double mEMRatio = 0.0;
};

} // namespace iplug::igraphics
