#pragma once

#include <cstdint>
#include <cstring>

#include "IColor.h"

namespace iplug::igraphics
{

enum class EAlign : int32_t
{
  Near = 0,
  Center = 1,
  Far = 2
};

enum class EVAlign : int32_t
{
  Top = 0,
  Middle = 1,
  Bottom = 2
};

/** A text style. The font is the identifier a font was loaded under. */
struct IText
{
  static constexpr int MAX_FONT_NAME = 64;
  static constexpr const char* DEFAULT_FONT = "Roboto-Regular";

  /** A null or empty font selects the default font; longer names are cut to 63 characters. */
  IText(float size = 14.f, const IColor& color = DEFAULT_TEXT_FGCOLOR, const char* font = nullptr,
        EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& textEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& textEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR)
      : mSize(size), mFGColor(color), mTEBGColor(textEntryBGColor), mTEFGColor(textEntryFGColor),
        mAngle(angle), mAlign(align), mVAlign(valign)
  {
    const char* name = (font && *font) ? font : DEFAULT_FONT;
    std::strncpy(mFont, name, MAX_FONT_NAME - 1);
    mFont[MAX_FONT_NAME - 1] = '\0';
  }

  char mFont[MAX_FONT_NAME];
  float mSize;
  IColor mFGColor;
  IColor mTEBGColor;
  IColor mTEFGColor;
  /** Degrees, 0 horizontal. */
  float mAngle;
  EAlign mAlign;
  EVAlign mVAlign;
};

inline const IText DEFAULT_TEXT;

} // namespace iplug::igraphics
