#pragma once

#include <cstdint>

namespace iplug::igraphics
{

enum class EBlend : int32_t
{
  SrcOver = 0,
  SrcIn,
  SrcOut,
  SrcAtop,
  DstOver,
  DstIn,
  DstOut,
  DstAtop,
  Add,
  XOR
};

/** A compositing method and a weight (0 to 1) multiplied into the alpha of what is drawn. Drawing
 *  operations take it by pointer; null means source-over at weight 1. */
struct IBlend
{
  EBlend mMethod = EBlend::SrcOver;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  constexpr IBlend(EBlend method, float weight) : mMethod(method), mWeight(weight) {}
};

inline constexpr float BlendWeight(const IBlend* blend)
{
  return blend ? blend->mWeight : 1.f;
}

inline constexpr IBlend BLEND_75(EBlend::SrcOver, 0.75f);
inline constexpr IBlend BLEND_50(EBlend::SrcOver, 0.5f);
inline constexpr IBlend BLEND_25(EBlend::SrcOver, 0.25f);
inline constexpr IBlend BLEND_10(EBlend::SrcOver, 0.1f);
inline constexpr IBlend BLEND_05(EBlend::SrcOver, 0.05f);
inline constexpr IBlend BLEND_01(EBlend::SrcOver, 0.01f);
inline constexpr IBlend BLEND_DST_IN(EBlend::DstIn, 1.f);
inline constexpr IBlend BLEND_DST_OVER(EBlend::DstOver, 1.f);

} // namespace iplug::igraphics
