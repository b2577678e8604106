#pragma once

#include <memory>

#include "IFontData.h"

namespace iplug::igraphics
{

/** A font the platform has located, held while it is handed to the drawing backend. The platform
 *  layer derives from it to carry its native font and the font's bytes. */
class PlatformFont
{
public:
  explicit PlatformFont(bool system) : mSystem(system) {}
  virtual ~PlatformFont() = default;
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;

  /** The native font descriptor. */
  virtual void* GetDescriptor() = 0;
  /** A copy of the font's bytes with the face chosen in them. */
  virtual std::unique_ptr<IFontData> GetFontData() = 0;
  /** True when the font was found by family and style rather than read from a file or memory. */
  bool IsSystem() const { return mSystem; }

  /** The first face whose style name is `styleName` (any named face when it is empty), or -1. */
  static int GetFaceIdx(const void* data, int dataSize, const char* styleName);

private:
  bool mSystem;
};

using PlatformFontPtr = std::unique_ptr<PlatformFont>;

} // namespace iplug::igraphics
