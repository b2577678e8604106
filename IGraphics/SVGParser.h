#pragma once

#include <cstddef>
#include <memory>

#include "SVGImage.h"

namespace iplug::igraphics
{

/** Reads SVG text into an SVGImage. Lengths with absolute units are converted at `dotsPerInch`
 *  (user units are pixels), and the result is expressed in `units` ("px", "pt", "pc", "mm", "cm"
 *  or "in"; anything else means "px"). Returns null for text that is not a usable SVG document;
 *  never throws. The document is read from memory only: no network, no external entities. */
std::unique_ptr<SVGImage> ParseSVG(const char* text, size_t length, const char* units, float dotsPerInch);

} // namespace iplug::igraphics
