/*
 * Draws the editor through NanoVG on OpenGL 3. Drawing goes into an offscreen main framebuffer,
 * which EndFrame copies to the screen target with a blit. Layers are bitmaps backed by
 * framebuffers. Every switch of target ends the open NanoVG frame, so its queued drawing lands in
 * the old target, and then begins a frame on the new one. Decoded fonts sit in a process-wide
 * cache that instances retain and release, and loaded bitmaps sit in a cache keyed by name and
 * scale. Framebuffers released during a frame are collected under a mutex and freed once the frame
 * ends.
 */
#include "IGraphicsNanoVG.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include <epoxy/gl.h>

#include "IFontData.h"
#include "nanovg.h"
#define NANOVG_GL3
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"

namespace iplug::igraphics
{

namespace
{
// Fonts are decoded once per process and shared by every instance; the last one empties it.
StaticStorage<IFontData> sFontCache;

NVGcolor NanoVGColor(const IColor& color, const IBlend* blend = nullptr)
{
  // Channels go from 0–255 to 0–1, and only the alpha is weighted by the blend. Alpha 128 with
  // weight 0.5 gives about 0.251.
  return nvgRGBAf(static_cast<float>(color.R) / 255.f, static_cast<float>(color.G) / 255.f,
                  static_cast<float>(color.B) / 255.f,
                  static_cast<float>(color.A) / 255.f * BlendWeight(blend));
}

float DegreesToNanoVG(float degrees)
{
  // Toolkit angles are degrees with 0 pointing up, while NanoVG uses radians from the +x axis. So
  // 0° maps to -π/2, 90° to 0 and 180° to π/2.
  return (degrees - 90.f) / 180.f * std::numbers::pi_v<float>;
}

// The inverse of the pattern's transform, which maps editor coordinates into pattern space.
void InversePatternPoint(const IMatrix& m, double x, double y, float& outX, float& outY)
{
  // This is the closed-form inverse of a 2×2 matrix with a translation. For a pure translation (1,
  // 0, 0, 1, tx, ty) the determinant is 1 and the result is (x − tx, y − ty).
  const double det = m.mXX * m.mYY - m.mYX * m.mXY;
  outX = static_cast<float>((m.mYY * x - m.mXY * y + (m.mXY * m.mTY - m.mYY * m.mTX)) / det);
  outY = static_cast<float>((-m.mYX * x + m.mXX * y + (m.mYX * m.mTX - m.mXX * m.mTY)) / det);
}

NVGpaint NanoVGPaint(NVGcontext* vg, const IPattern& pattern, const IBlend* blend)
{
  // NanoVG gradients hold two colours, so only the first and last stops are used.
  const NVGcolor inner = NanoVGColor(pattern.GetStop(0).mColor, blend);
  const NVGcolor outer = NanoVGColor(pattern.GetStop(pattern.NStops() - 1).mColor, blend);
  const IMatrix& m = pattern.mTransform;
  float x0, y0;
  InversePatternPoint(m, 0.0, 0.0, x0, y0);
  if (pattern.mType == EPatternType::Radial)
  {
    // The outer radius is the pattern's unit in editor units, and the inner radius is the first
    // stop's offset times that. A scale of 0.02 gives a determinant of 0.0004 and a radius of 50.
    const float radius = static_cast<float>(m.mYY / m.Determinant());
    return nvgRadialGradient(vg, x0, y0, pattern.GetStop(0).mOffset * radius, radius, inner, outer);
  }
  float x1, y1;
  // A linear gradient runs from the editor points where pattern space has y = 0 and y = 1.
  InversePatternPoint(m, 0.0, 1.0, x1, y1);
  return nvgLinearGradient(vg, x0, y0, x1, y1, inner, outer);
}

int NanoVGCap(ELineCap cap)
{
  switch (cap)
  {
  case ELineCap::Butt:
    return NVG_BUTT;
  case ELineCap::Round:
    return NVG_ROUND;
  case ELineCap::Square:
    return NVG_SQUARE;
  }
  // Reached only by a value outside the enum, which falls back to a butt cap.
  return NVG_BUTT;
}

int NanoVGJoin(ELineJoin join)
{
  switch (join)
  {
  case ELineJoin::Miter:
    return NVG_MITER;
  case ELineJoin::Round:
    return NVG_ROUND;
  case ELineJoin::Bevel:
    return NVG_BEVEL;
  }
  return NVG_MITER;
}

IColor Unpremultiplied(const uint8_t* rgba)
{
  const int a = rgba[3];
  // Undoes premultiplication with rounding and clamps to 255. With alpha 128, a stored 64 gives
  // (16320 + 64) / 128 = 128. Alpha 0 gives all channels 0.
  auto channel = [a](int c) { return a ? std::min(255, (c * 255 + a / 2) / a) : 0; };
  return IColor(a, channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Bitmap

IGraphicsNanoVG::Bitmap::Bitmap(NVGcontext* vg, int image, int width, int height, int scale, float drawScale,
                                bool shared)
    : APIBitmap(image, width, height, scale, drawScale), mVG(vg), mShared(shared)
{
}

namespace
{
int ImageWidth(NVGcontext* vg, int image)
{
  int w = 0, h = 0;
  // Both helpers read the image's size back from NanoVG, each keeping one dimension, so a bitmap
  // wrapping an existing image learns its size.
  nvgImageSize(vg, image, &w, &h);
  return w;
}

int ImageHeight(NVGcontext* vg, int image)
{
  int w = 0, h = 0;
  nvgImageSize(vg, image, &w, &h);
  return h;
}

// Clears the framebuffer and runs one empty frame, so that the target starts out initialised.
NVGLUframebuffer* CreateRenderTarget(NVGcontext* vg, int width, int height)
{
  // Returns null if the framebuffer cannot be made. On success the new framebuffer is left bound,
  // so callers that go on drawing elsewhere rebind.
  NVGLUframebuffer* fbo = nvgluCreateFramebuffer(vg, width, height, 0);
  if (!fbo)
    return nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo->fbo);
  glViewport(0, 0, width, height);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.f);
  nvgEndFrame(vg);
  return fbo;
}
} // namespace

// Wraps an existing NanoVG image at draw scale 1. A shared image is never deleted by this bitmap.
IGraphicsNanoVG::Bitmap::Bitmap(NVGcontext* vg, int scale, int image, bool shared)
    : Bitmap(vg, image, ImageWidth(vg, image), ImageHeight(vg, image), scale, 1.f, shared)
{
}

// When creating the framebuffer fails, the image handle becomes -1, and DrawBitmap skips the
// bitmap.
IGraphicsNanoVG::Bitmap::Bitmap(IGraphicsNanoVG* owner, NVGcontext* vg, int width, int height, int scale,
                                float drawScale)
    : Bitmap(owner, vg, CreateRenderTarget(vg, width, height), width, height, scale, drawScale)
{
}

IGraphicsNanoVG::Bitmap::Bitmap(IGraphicsNanoVG* owner, NVGcontext* vg, NVGLUframebuffer* fbo, int width,
                                int height, int scale, float drawScale)
    : APIBitmap(fbo ? fbo->image : -1, width, height, scale, drawScale), mOwner(owner), mVG(vg), mFBO(fbo)
{
}

// Uploads raw RGBA pixels into a new image that this bitmap owns and deletes.
IGraphicsNanoVG::Bitmap::Bitmap(NVGcontext* vg, int width, int height, const uint8_t* pixels, int scale,
                                float drawScale)
    : Bitmap(vg, nvgCreateImageRGBA(vg, width, height, 0, pixels), width, height, scale, drawScale, false)
{
}

IGraphicsNanoVG::Bitmap::~Bitmap()
{
  if (mShared)
    return;
  // A framebuffer goes back through its owner, which defers the deletion during a frame. A plain
  // image is deleted only when its handle is positive.
  if (mFBO)
    mOwner->DeleteFBO(mFBO);
  else if (GetBitmap() > 0)
    nvgDeleteImage(mVG, GetBitmap());
}

// ---------------------------------------------------------------------------------------------
// Context, view and frame

IGraphicsNanoVG::IGraphicsNanoVG(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphics(delegate, width, height, fps, scale)
{
  // Each instance retains the font cache once, and its destructor releases it once.
  StaticStorage<IFontData>::Accessor(sFontCache).Retain();
}

IGraphicsNanoVG::~IGraphicsNanoVG()
{
  StaticStorage<IFontData>::Accessor(sFontCache).Release();
  ClearFBOStack();
  StaticStorage<APIBitmap>::Accessor(mBitmapCache).Clear();
}

int IGraphicsNanoVG::FontCacheUsers()
{
  return StaticStorage<IFontData>::Accessor(sFontCache).Users();
}

int IGraphicsNanoVG::FontCacheCount()
{
  return StaticStorage<IFontData>::Accessor(sFontCache).Count();
}

void IGraphicsNanoVG::OnViewInitialized(void* /*platformContext*/)
{
  // Creates the NanoVG context on the view's GL context. The main framebuffer is made separately,
  // by DrawResize.
  mVG = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
}

void IGraphicsNanoVG::OnViewDestroyed()
{
  // Controls go first, then bitmaps, whose destructors may queue framebuffers. The queue is freed
  // next, then the main framebuffer, and the context last, because every earlier delete needs it.
  RemoveAllControls();
  StaticStorage<APIBitmap>::Accessor(mBitmapCache).Clear();
  ClearFBOStack();
  if (mMainFrameBuffer)
    nvgluDeleteFramebuffer(mMainFrameBuffer);
  mMainFrameBuffer = nullptr;
  if (mVG)
    nvgDeleteGL3(mVG);
  mVG = nullptr;
}

int IGraphicsNanoVG::FramebufferWidth() const
{
  // The size is truncated twice, matching the frame size BeginMainFrame uses. Width 301 at draw
  // scale 1.5 gives 451.5, truncated to 451; at screen scale 2 that becomes 902.
  return static_cast<int>(static_cast<int>(static_cast<float>(Width()) * GetDrawScale()) * GetScreenScale());
}

int IGraphicsNanoVG::FramebufferHeight() const
{
  return static_cast<int>(static_cast<int>(static_cast<float>(Height()) * GetDrawScale()) * GetScreenScale());
}

void IGraphicsNanoVG::DrawResize()
{
  // Rebuilds the main target at the new pixel size. Without a context it stays null, and frames
  // draw straight into the screen target.
  if (mMainFrameBuffer)
    nvgluDeleteFramebuffer(mMainFrameBuffer);
  mMainFrameBuffer = nullptr;
  if (mVG)
    mMainFrameBuffer = CreateRenderTarget(mVG, FramebufferWidth(), FramebufferHeight());
}

// Only a control's flush is scissored (see CompleteRegion); every other target is drawn whole.
void IGraphicsNanoVG::BindFramebuffer(unsigned int fbo, int width, int height)
{
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
}

void IGraphicsNanoVG::BeginMainFrame()
{
  // Draws into the main framebuffer when there is one, otherwise into the screen target. NanoVG
  // gets the size in draw-scaled units, and the screen scale as its pixel ratio.
  BindFramebuffer(mMainFrameBuffer ? mMainFrameBuffer->fbo : mScreenFBO, FramebufferWidth(),
                  FramebufferHeight());
  nvgBeginFrame(mVG, std::floor(static_cast<float>(Width()) * GetDrawScale()),
                std::floor(static_cast<float>(Height()) * GetDrawScale()), GetScreenScale());
}

void IGraphicsNanoVG::BeginFrame()
{
  // The flag is set before the base class begins the frame, so framebuffer deletions from then on
  // are deferred.
  mInDraw = true;
  IGraphics::BeginFrame();
  if (mVG)
    BeginMainFrame();
}

// The main framebuffer reaches the screen target as a plain copy (a window's back buffer holds
// nothing defined, so all of it, every frame): drawing it as an image would run the path shader over
// every pixel, which on a software rasteriser costs more than the dirty controls themselves. Both
// hold premultiplied colour bottom-up, so nothing is converted. A translated frame leaves an uncovered
// strip, which is cleared.
void IGraphicsNanoVG::EndFrame()
{
  if (mVG && mMainFrameBuffer)
  {
    nvgEndFrame(mVG);
    const int w = FramebufferWidth();
    const int h = FramebufferHeight();
    BindFramebuffer(mScreenFBO, w, h);
    // The translation is converted to device pixels and rounded. GL's y axis points up, so dy is
    // subtracted. A translation of (10, 5) at screen scale 2 blits to (20, −10)…(w+20, h−10),
    // which moves the picture right and down.
    const int dx = static_cast<int>(std::lround(GetTranslationX() * GetScreenScale()));
    const int dy = static_cast<int>(std::lround(GetTranslationY() * GetScreenScale()));
    if (dx != 0 || dy != 0)
    {
      glClearColor(0.f, 0.f, 0.f, 0.f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mMainFrameBuffer->fbo);
    glBlitFramebuffer(0, 0, w, h, dx, -dy, w + dx, h - dy, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves the screen target bound for both reading and drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, mScreenFBO);
  }
  else if (mVG)
  {
    nvgEndFrame(mVG);
  }
  mInDraw = false;
  // Framebuffers released during the frame are freed now that no frame uses them.
  ClearFBOStack();
}

// Outside a frame (bitmaps rescaled through a layer) popping the last layer only rebinds the
// main framebuffer: no frame is left open.
void IGraphicsNanoVG::UpdateLayer()
{
  if (!mVG)
    return;
  // Ending the frame flushes the queued drawing into the old target before another is bound.
  nvgEndFrame(mVG);
  if (const ILayer* layer = GetActiveLayer())
  {
    const APIBitmap* bitmap = layer->GetAPIBitmap();
    const auto* target = static_cast<const Bitmap*>(bitmap);
    // A layer whose bitmap has no framebuffer binds 0. The new frame is sized to the layer's
    // bounds times the draw scale.
    BindFramebuffer(target->GetFBO() ? target->GetFBO()->fbo : 0, bitmap->GetWidth(), bitmap->GetHeight());
    nvgBeginFrame(mVG, layer->Bounds().Width() * GetDrawScale(), layer->Bounds().Height() * GetDrawScale(),
                  GetScreenScale());
  }
  else if (mInDraw)
  {
    BeginMainFrame();
  }
  else
  {
    BindFramebuffer(mMainFrameBuffer ? mMainFrameBuffer->fbo : mScreenFBO, FramebufferWidth(),
                    FramebufferHeight());
  }
}

IColor IGraphicsNanoVG::GetPoint(int x, int y)
{
  if (!mMainFrameBuffer || x < 0 || y < 0 || x >= FramebufferWidth() || y >= FramebufferHeight())
    return COLOR_TRANSPARENT;
  // Ending the frame flushes pending drawing, so the read sees it.
  if (mVG && mInDraw)
    nvgEndFrame(mVG);
  uint8_t rgba[4] = {};
  glBindFramebuffer(GL_FRAMEBUFFER, mMainFrameBuffer->fbo);
  // GL rows run bottom-up, so y is flipped: y 0 reads row height − 1.
  glReadPixels(x, FramebufferHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The frame goes on where it was: same target, transform and clip.
  if (mVG && mInDraw)
  {
    UpdateLayer();
    PathTransformSetMatrix(GetTransform());
    SetClipRegion(GetClipRECT());
  }
  return Unpremultiplied(rgba);
}

void IGraphicsNanoVG::DeleteFBO(NVGLUframebuffer* fbo)
{
  // During a frame the framebuffer may still be in use by queued drawing, so it is queued under
  // the mutex until ClearFBOStack runs.
  if (mInDraw)
  {
    std::lock_guard<std::mutex> lock(mFBOMutex);
    mFBOStack.push_back(fbo);
  }
  else
  {
    nvgluDeleteFramebuffer(fbo);
  }
}

void IGraphicsNanoVG::ClearFBOStack()
{
  std::lock_guard<std::mutex> lock(mFBOMutex);
  for (NVGLUframebuffer* fbo : mFBOStack)
    nvgluDeleteFramebuffer(fbo);
  mFBOStack.clear();
}

// ---------------------------------------------------------------------------------------------
// Paths

void IGraphicsNanoVG::PathClear()
{
  nvgBeginPath(mVG);
}

void IGraphicsNanoVG::PathClose()
{
  nvgClosePath(mVG);
}

void IGraphicsNanoVG::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding)
{
  nvgArc(mVG, cx, cy, r, DegreesToNanoVG(a1), DegreesToNanoVG(a2),
         winding == EWinding::CW ? NVG_CW : NVG_CCW);
}

void IGraphicsNanoVG::PathMoveTo(float x, float y)
{
  nvgMoveTo(mVG, x, y);
}

void IGraphicsNanoVG::PathLineTo(float x, float y)
{
  nvgLineTo(mVG, x, y);
}

void IGraphicsNanoVG::PathSetWinding(bool clockwise)
{
  nvgPathWinding(mVG, clockwise ? NVG_CW : NVG_CCW);
}

void IGraphicsNanoVG::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  nvgBezierTo(mVG, c1x, c1y, c2x, c2y, x2, y2);
}

void IGraphicsNanoVG::PathQuadraticBezierTo(float cx, float cy, float x2, float y2)
{
  nvgQuadTo(mVG, cx, cy, x2, y2);
}

void IGraphicsNanoVG::PathTransformSetMatrix(const IMatrix& m)
{
  // The transform is rebuilt from scratch. NanoVG applies later calls to points first, so the
  // matrix acts first, then the layer offset, then the draw scale. With a layer at L = 100, draw
  // scale 2 and an identity matrix, x = 110 becomes 10 and then 20.
  nvgResetTransform(mVG);
  nvgScale(mVG, GetDrawScale(), GetDrawScale());
  if (const ILayer* layer = GetActiveLayer())
    nvgTranslate(mVG, -layer->Bounds().L, -layer->Bounds().T);
  nvgTransform(mVG, static_cast<float>(m.mXX), static_cast<float>(m.mYX), static_cast<float>(m.mXY),
               static_cast<float>(m.mYY), static_cast<float>(m.mTX), static_cast<float>(m.mTY));
}

void IGraphicsNanoVG::SetClipRegion(const IRECT& r)
{
  nvgScissor(mVG, r.L, r.T, r.Width(), r.Height());
}

// NanoVG clips in its shaders, so a shape costs every pixel it covers whatever the region being
// redrawn: the full-size background would cost the whole editor for a one-knob update. Each control's
// drawing is flushed under a GL scissor of its clip as well, and the rasteriser skips the rest.
void IGraphicsNanoVG::CompleteRegion(const IRECT& r)
{
  // Inside a layer the frame targets the layer's framebuffer, so no region is flushed.
  if (!mVG || GetActiveLayer())
    return;
  // The region is widened to whole backing pixels and flipped for GL. For (10.5, 20, 30, 40.2) at
  // scale 2 with a height of 600, it gives left 21, top 40, right 60, bottom 81, so glScissor(21,
  // 519, 39, 41).
  const float scale = GetBackingPixelScale();
  const int left = static_cast<int>(std::floor(r.L * scale));
  const int top = static_cast<int>(std::floor(r.T * scale));
  const int right = static_cast<int>(std::ceil(r.R * scale));
  const int bottom = static_cast<int>(std::ceil(r.B * scale));
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, FramebufferHeight() - bottom, right - left, bottom - top);
  nvgEndFrame(mVG);
  glDisable(GL_SCISSOR_TEST);
  // Starts a fresh frame for the controls still to draw.
  BeginMainFrame();
}

// ---------------------------------------------------------------------------------------------
// Fill and stroke

void IGraphicsNanoVG::ApplyBlend(const IBlend* blend)
{
  if (!blend)
  {
    // No blend means plain source-over. Callers reset to source-over after each draw, so one
    // call's blend does not reach the next.
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
    return;
  }
  switch (blend->mMethod)
  {
  case EBlend::SrcOver:
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
    break;
  case EBlend::SrcIn:
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_IN);
    break;
  case EBlend::SrcOut:
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OUT);
    break;
  case EBlend::SrcAtop:
    nvgGlobalCompositeOperation(mVG, NVG_ATOP);
    break;
  case EBlend::DstOver:
    nvgGlobalCompositeOperation(mVG, NVG_DESTINATION_OVER);
    break;
  case EBlend::DstIn:
    nvgGlobalCompositeOperation(mVG, NVG_DESTINATION_IN);
    break;
  case EBlend::DstOut:
    nvgGlobalCompositeOperation(mVG, NVG_DESTINATION_OUT);
    break;
  case EBlend::DstAtop:
    nvgGlobalCompositeOperation(mVG, NVG_DESTINATION_ATOP);
    break;
  case EBlend::Add:
    // Add is expressed as blend factors rather than a named composite operation.
    nvgGlobalCompositeBlendFunc(mVG, NVG_SRC_ALPHA, NVG_DST_ALPHA);
    break;
  case EBlend::XOR:
    nvgGlobalCompositeOperation(mVG, NVG_XOR);
    break;
  }
}

void IGraphicsNanoVG::ApplyPaint(const IPattern& pattern, const IBlend* blend, bool fill)
{
  // A pattern without stops leaves the current paint as it is.
  if (pattern.NStops() == 0)
    return;
  if (pattern.mType == EPatternType::Solid)
  {
    const NVGcolor color = NanoVGColor(pattern.GetStop(0).mColor, blend);
    fill ? nvgFillColor(mVG, color) : nvgStrokeColor(mVG, color);
  }
  else
  {
    const NVGpaint paint = NanoVGPaint(mVG, pattern, blend);
    fill ? nvgFillPaint(mVG, paint) : nvgStrokePaint(mVG, paint);
  }
}

void IGraphicsNanoVG::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend)
{
  // Sets the winding of the current sub-path from the fill rule before filling.
  if (options.mFillRule == EFillRule::Winding)
    nvgPathWinding(mVG, NVG_CCW);
  else if (options.mFillRule == EFillRule::EvenOdd)
    nvgPathWinding(mVG, NVG_CW);
  ApplyPaint(pattern, blend, true);
  ApplyBlend(blend);
  nvgFill(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  // A preserved path stays for another fill or stroke; otherwise a new empty path is begun.
  if (!options.mPreserve)
    nvgBeginPath(mVG);
}

void IGraphicsNanoVG::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                                 const IBlend* blend)
{
  nvgLineCap(mVG, NanoVGCap(options.mCapOption));
  nvgLineJoin(mVG, NanoVGJoin(options.mJoinOption));
  nvgMiterLimit(mVG, options.mMiterLimit);
  nvgStrokeWidth(mVG, thickness);
  ApplyPaint(pattern, blend, false);
  nvgPathWinding(mVG, NVG_CCW);
  ApplyBlend(blend);
  nvgStroke(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  if (!options.mPreserve)
    nvgBeginPath(mVG);
}

// ---------------------------------------------------------------------------------------------
// Stock shapes drawn directly

void IGraphicsNanoVG::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                                     const IBlend* blend, float thickness, float dashLen)
{
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  // The line is split into segments of about dashLen, and the odd gaps are skipped. Length 50 with
  // dashLen 10 gives 5 segments: it draws 0–0.2 and 0.4–0.6, then moves to 0.8, and the loop ends.
  // With fewer than two segments the path holds only the start point.
  const int segments = dashLen > 0.f ? static_cast<int>(std::round(std::hypot(dx, dy) / dashLen)) : 0;
  PathClear();
  PathMoveTo(x1, y1);
  if (segments > 1)
  {
    const float n = static_cast<float>(segments);
    for (int i = 1; i < segments; i += 2)
    {
      const float on = static_cast<float>(i) / n;
      const float off = static_cast<float>(i + 1) / n;
      PathLineTo(x1 + dx * on, y1 + dy * on);
      PathMoveTo(x1 + dx * off, y1 + dy * off);
    }
  }
  IStrokeOptions options;
  options.mMiterLimit = 10.f;
  PathStroke(color, thickness, options, blend);
}

void IGraphicsNanoVG::DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend,
                                     float thickness, float dashLen)
{
  // Each side is dashed from its own starting corner, so the dash pattern restarts at each side.
  DrawDottedLine(color, bounds.L, bounds.T, bounds.R, bounds.T, blend, thickness, dashLen);
  DrawDottedLine(color, bounds.R, bounds.T, bounds.R, bounds.B, blend, thickness, dashLen);
  DrawDottedLine(color, bounds.L, bounds.B, bounds.R, bounds.B, blend, thickness, dashLen);
  DrawDottedLine(color, bounds.L, bounds.T, bounds.L, bounds.B, blend, thickness, dashLen);
}

void IGraphicsNanoVG::DrawFastDropShadow(const IRECT& innerBounds, const IRECT& outerBounds, float xyDrop,
                                         float roundness, float blur, const IBlend* blend)
{
  // A box gradient over the inner rectangle, moved by xyDrop and feathered by blur, fades to
  // transparent across the outer rectangle. The blend only weights the shadow's colour, and
  // compositing stays source-over.
  const NVGpaint shadow = nvgBoxGradient(
      mVG, innerBounds.L + xyDrop, innerBounds.T + xyDrop, innerBounds.Width(), innerBounds.Height(),
      roundness, blur, NanoVGColor(COLOR_BLACK_DROP_SHADOW, blend), NanoVGColor(COLOR_TRANSPARENT));
  nvgBeginPath(mVG);
  nvgRect(mVG, outerBounds.L, outerBounds.T, outerBounds.Width(), outerBounds.Height());
  nvgFillPaint(mVG, shadow);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgFill(mVG);
  nvgBeginPath(mVG);
}

// ---------------------------------------------------------------------------------------------
// Text

float IGraphicsNanoVG::PrepareAndMeasureText(const IText& text, const char* str, const IRECT& r, float& x,
                                             float& y, IRECT& bounds) const
{
  nvgFontBlur(mVG, 0.f);
  nvgFontSize(mVG, text.mSize);
  nvgFontFace(mVG, text.mFont);
  // The anchor point follows the alignment. Center/Middle in (0, 0, 100, 20) gives x 50 and y 10,
  // with NanoVG told to align on that point.
  int align = 0;
  switch (text.mAlign)
  {
  case EAlign::Near:
    x = r.L, align = NVG_ALIGN_LEFT;
    break;
  case EAlign::Center:
    x = (r.L + r.R) * 0.5f, align = NVG_ALIGN_CENTER;
    break;
  case EAlign::Far:
    x = r.R, align = NVG_ALIGN_RIGHT;
    break;
  }
  switch (text.mVAlign)
  {
  case EVAlign::Top:
    y = r.T, align |= NVG_ALIGN_TOP;
    break;
  case EVAlign::Middle:
    y = (r.T + r.B) * 0.5f, align |= NVG_ALIGN_MIDDLE;
    break;
  case EVAlign::Bottom:
    y = r.B, align |= NVG_ALIGN_BOTTOM;
    break;
  }
  nvgTextAlign(mVG, align);
  float fb[4] = {};
  // The bounds are measured at the same anchor and alignment that DoDrawText uses to draw.
  nvgTextBounds(mVG, x, y, str, nullptr, fb);
  bounds = IRECT(fb[0], fb[1], fb[2], fb[3]);
  return bounds.Width();
}

// Turned text turns about its anchor point: its bounds are those of the turned rectangle.
float IGraphicsNanoVG::DoMeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  if (!mVG || !str)
    return 0.f;
  float x = 0.f, y = 0.f;
  IRECT measured;
  PrepareAndMeasureText(text, str, bounds, x, y, measured);
  // The measured box's corners are turned about the anchor and their extremes taken. At 90°, a 40
  // × 10 box becomes 10 × 40.
  if (text.mAngle != 0.f)
  {
    IMatrix turn;
    turn.Translate(x, y).Rotate(text.mAngle).Translate(-x, -y);
    const double cx[4] = {measured.L, measured.R, measured.R, measured.L};
    const double cy[4] = {measured.T, measured.T, measured.B, measured.B};
    double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
    for (int i = 0; i < 4; ++i)
    {
      double px = cx[i], py = cy[i];
      turn.TransformPoint(px, py);
      l = std::min(l, px), r = std::max(r, px), t = std::min(t, py), b = std::max(b, py);
    }
    measured =
        IRECT(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b));
  }
  bounds = measured;
  return bounds.Width();
}

void IGraphicsNanoVG::DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mVG)
    return;
  float x = 0.f, y = 0.f;
  IRECT measured;
  PrepareAndMeasureText(text, str, bounds, x, y, measured);
  PathTransformSave();
  // Turned text moves the origin to the anchor and rotates there, then draws at 0, 0 with the same
  // alignment. The saved transform is restored afterwards.
  if (text.mAngle != 0.f)
  {
    PathTransformTranslate(x, y);
    PathTransformRotate(text.mAngle);
    x = y = 0.f;
  }
  nvgFillColor(mVG, NanoVGColor(text.mFGColor, blend));
  ApplyBlend(blend);
  nvgText(mVG, x, y, str, nullptr);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  PathTransformRestore();
}

// ---------------------------------------------------------------------------------------------
// Fonts

bool IGraphicsNanoVG::RegisterFont(const char* fontID, const IFontData& data)
{
  // The data is passed with NanoVG's free flag 0, so the bytes stay owned by the IFontData. A
  // result of -1 means registration failed.
  return nvgCreateFontMemAtIndex(mVG, fontID, const_cast<unsigned char*>(data.Get()), data.GetSize(), 0,
                                 data.GetFaceIdx()) != -1;
}

bool IGraphicsNanoVG::LoadAPIFont(const char* fontID, const PlatformFontPtr& font)
{
  if (!mVG || !fontID || !font)
    return false;
  StaticStorage<IFontData>::Accessor storage(sFontCache);
  // Data already decoded by any instance is only registered in this instance's context.
  if (const IFontData* cached = storage.Find(fontID))
    return RegisterFont(fontID, *cached);
  std::unique_ptr<IFontData> data = font->GetFontData();
  // Invalid data, or data the context refuses, is not cached.
  if (!data || !data->IsValid() || !RegisterFont(fontID, *data))
    return false;
  storage.Add(std::move(data), fontID);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

bool IGraphicsNanoVG::BitmapExtSupported(const char* ext)
{
  if (!ext)
    return false;
  // At most 31 characters are taken, lower-cased and searched for a supported name. "JPEG" becomes
  // "jpeg" and matches.
  std::string lower(ext, strnlen(ext, 31));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("png") != std::string::npos || lower.find("jpg") != std::string::npos ||
         lower.find("jpeg") != std::string::npos;
}

IBitmap IGraphicsNanoVG::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name || !*name)
    return {};
  // A target scale of 0 means the screen scale rounded up: 1.5 becomes 2.
  if (targetScale == 0)
    targetScale = static_cast<int>(std::ceil(GetScreenScale()));
  StaticStorage<APIBitmap>::Accessor storage(mBitmapCache);
  APIBitmap* bitmap = storage.Find(name, targetScale);
  if (!bitmap)
  {
    const char* dot = std::strrchr(name, '.');
    const char* ext = dot ? dot + 1 : "";
    WDL_String path;
    int sourceScale = 0;
    const EResourceLocation location = SearchImageResource(name, ext, path, targetScale, sourceScale);
    if (location == EResourceLocation::kNotFound || !BitmapExtSupported(ext))
      return {};
    // The search may find a file at a scale other than the target, so the cache is checked again
    // at the scale found. A bitmap loaded for one request is then shared under the scale it really
    // has.
    if (!(bitmap = storage.Find(name, sourceScale)))
    {
      bitmap = LoadAPIBitmap(path.Get(), sourceScale, location, ext);
      if (!bitmap)
        return {};
      // The cache takes ownership, and the IBitmap refers to the cached bitmap.
      storage.Add(std::unique_ptr<APIBitmap>(bitmap), name, sourceScale);
    }
  }
  return IBitmap(bitmap, nStates, framesAreHorizontal, name);
}

APIBitmap* IGraphicsNanoVG::LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                                          const char* /*ext*/)
{
  if (!mVG || location == EResourceLocation::kNotFound)
    return nullptr;
  // Creating an image needs the GL context to be current.
  ActivateGLContext();
  const int image = nvgCreateImage(mVG, fileNameOrResID, 0);
  DeactivateGLContext();
  if (image <= 0)
    return nullptr;
  // Preloaded textures are marked as shared, so deleting the bitmap leaves the texture alone.
  return new Bitmap(mVG, scale, image, location == EResourceLocation::kPreloadedTexture);
}

APIBitmap* IGraphicsNanoVG::LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale)
{
  if (!mVG || !name || !data || dataSize <= 0)
    return nullptr;
  StaticStorage<APIBitmap>::Accessor storage(mBitmapCache);
  // The result belongs to the cache both when found and when newly added, so callers do not delete
  // it.
  if (APIBitmap* cached = storage.Find(name, scale))
    return cached;
  const int image = nvgCreateImageMem(mVG, 0, static_cast<unsigned char*>(const_cast<void*>(data)), dataSize);
  if (image <= 0)
    return nullptr;
  return storage.Add(std::make_unique<Bitmap>(mVG, scale, image, false), name, scale);
}

APIBitmap* IGraphicsNanoVG::CreateAPIBitmap(int width, int height, int scale, double drawScale,
                                            bool /*cacheable*/)
{
  if (!mVG || width <= 0 || height <= 0)
    return nullptr;
  // Creating a framebuffer rebinds GL's target, so an open frame is ended first. Afterwards the
  // main frame restarts, or outside a frame the main target is bound again.
  if (mInDraw)
    nvgEndFrame(mVG);
  auto* bitmap = new Bitmap(this, mVG, width, height, scale, static_cast<float>(drawScale));
  if (mInDraw)
    BeginMainFrame();
  else
    BindFramebuffer(mMainFrameBuffer ? mMainFrameBuffer->fbo : mScreenFBO, FramebufferWidth(),
                    FramebufferHeight());
  return bitmap;
}

void IGraphicsNanoVG::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY,
                                 const IBlend* blend)
{
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!api || api->GetBitmap() <= 0)
    return;
  const float scale = static_cast<float>(api->GetScale()) * api->GetDrawScale();
  // The pattern covers the whole bitmap, and the extent works out to W() divided by the draw
  // scale: 100 at draw scale 1, 50 at 2. Offsetting by srcX and srcY puts that source point at
  // dest's corner, and the rectangle confines the drawing to dest.
  const float extentW = static_cast<float>(api->GetScale() * bitmap.W()) / scale;
  const float extentH = static_cast<float>(api->GetScale() * bitmap.H()) / scale;
  const NVGpaint paint =
      nvgImagePattern(mVG, dest.L - static_cast<float>(srcX), dest.T - static_cast<float>(srcY), extentW,
                      extentH, 0.f, api->GetBitmap(), BlendWeight(blend));
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.Width(), dest.Height());
  nvgFillPaint(mVG, paint);
  ApplyBlend(blend);
  nvgFill(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgBeginPath(mVG);
}

// ---------------------------------------------------------------------------------------------
// Layers

void IGraphicsNanoVG::GetLayerBitmapData(const std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& data)
{
  const APIBitmap* bitmap = layer ? layer->GetAPIBitmap() : nullptr;
  if (!bitmap || !mVG)
    return;
  const int w = bitmap->GetWidth();
  const int h = bitmap->GetHeight();
  const int size = w * h * 4;
  // The buffer needs four bytes per pixel. If resizing fails, the buffer is left unread.
  if (!data.Resize(size) || data.GetSize() < size)
    return;
  // Pushing the layer binds its framebuffer, and ending the frame flushes its pending drawing
  // before the read.
  PushLayer(layer.get());
  nvgEndFrame(mVG);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data.Get());
  // GL's rows run bottom-up; the toolkit's top-down.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  // Swaps rows from the outside in. With a height of 3 it swaps rows 0 and 2, and the middle row
  // stays.
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
  {
    uint8_t* a = data.Get() + static_cast<size_t>(top) * w * 4;
    uint8_t* b = data.Get() + static_cast<size_t>(bottom) * w * 4;
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
  // A frame is reopened on the layer so that PopLayer has an open frame to end.
  nvgBeginFrame(mVG, layer->Bounds().Width() * GetDrawScale(), layer->Bounds().Height() * GetDrawScale(),
                GetScreenScale());
  PopLayer();
}

void IGraphicsNanoVG::DrawShadowInto(const std::unique_ptr<ILayer>& layer,
                                     const std::unique_ptr<ILayer>& shadowLayer, WDL_TypedBuf<uint8_t>& mask,
                                     const IShadow& shadow)
{
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  const IRECT& bounds = layer->Bounds();
  PushLayer(shadowLayer.get());
  // The temporary image wraps the mask's pixels and is deleted when this function returns.
  Bitmap maskImage(mVG, bitmap->GetWidth(), bitmap->GetHeight(), mask.Get(), bitmap->GetScale(),
                   bitmap->GetDrawScale());
  DrawBitmap(IBitmap(&maskImage, 1, false), bounds, 0, 0, nullptr);
  // The shadow moves by its offset when drawn back, so its paint is taken from where it lands.
  // Source-in gives the shadow the pattern's colour with the blurred alpha of the mask.
  IPattern pattern = shadow.mPattern;
  pattern.mTransform.Translate(shadow.mXOffset, shadow.mYOffset);
  PathClear();
  PathRect(bounds);
  const IBlend srcIn(EBlend::SrcIn, 1.f);
  PathFill(pattern, {}, &srcIn);
  PopLayer();
}

// Without the foreground the layer is cleared (blend factors zero, zero) before the shadow goes in.
void IGraphicsNanoVG::ApplyShadowMask(std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& mask,
                                      const IShadow& shadow)
{
  // The mask must hold four bytes for each pixel of the layer, or nothing is done.
  const APIBitmap* bitmap = layer ? layer->GetAPIBitmap() : nullptr;
  if (!bitmap || !mVG || mask.GetSize() < bitmap->GetWidth() * bitmap->GetHeight() * 4)
    return;
  const IRECT bounds = layer->Bounds();
  if (!shadow.mDrawForeground)
  {
    PushLayer(layer.get());
    nvgBeginPath(mVG);
    nvgRect(mVG, bounds.L, bounds.T, bounds.Width(), bounds.Height());
    nvgFillColor(mVG, NanoVGColor(COLOR_TRANSPARENT));
    nvgGlobalCompositeBlendFunc(mVG, NVG_ZERO, NVG_ZERO);
    nvgFill(mVG);
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
    PopLayer();
  }
  // The shadow layer has the same size and scale as the layer. If it cannot be created the
  // function returns, after the foreground may already have been cleared.
  std::unique_ptr<ILayer> shadowLayer = std::make_unique<ILayer>(
      std::unique_ptr<APIBitmap>(CreateAPIBitmap(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetScale(),
                                                 bitmap->GetDrawScale())),
      bounds, nullptr, IRECT());
  if (!shadowLayer->GetAPIBitmap())
    return;
  DrawShadowInto(layer, shadowLayer, mask, shadow);
  PushLayer(layer.get());
  // Destination-over puts the shadow beneath the existing content, moved by its offset, with the
  // opacity clamped to 0–1.
  const IBlend dstOver(EBlend::DstOver, std::clamp(shadow.mOpacity, 0.f, 1.f));
  DrawBitmap(shadowLayer->GetBitmap(), bounds.Shifted(shadow.mXOffset, shadow.mYOffset), 0, 0, &dstOver);
  PopLayer();
}

} // namespace iplug::igraphics
