#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "IGraphics.h"
#include "StaticStorage.h"

struct NVGcontext;
struct NVGLUframebuffer;

namespace iplug::igraphics
{

/** The drawing backend on the NanoVG vector renderer with its OpenGL 3 back end. Everything is
 *  drawn into one offscreen framebuffer (the main framebuffer), which keeps what was not redrawn,
 *  and each frame ends by copying it to the screen target.
 *
 *  The platform class derived from it owns the GL context: it makes it current around every call
 *  that touches GL (OnViewInitialized, DrawResize, the frame, bitmap loading, OnViewDestroyed),
 *  calls OnViewDestroyed before it is destroyed, and says which framebuffer is the screen
 *  (SetScreenFramebuffer; 0, the window's, by default).
 *
 *  Threads: [main thread]. The font cache is shared by every instance in the process under its
 *  own mutex; decoded bitmaps are kept per instance. */
class IGraphicsNanoVG : public IGraphics
{
public:
  /** A NanoVG image: decoded from a file or memory, made from pixels, or a render target with its
   *  own framebuffer. */
  class Bitmap : public APIBitmap
  {
  public:
    /** Wraps an existing image; a shared one is never deleted here. */
    Bitmap(NVGcontext* vg, int scale, int image, bool shared);
    /** A render target of `width` x `height` pixels, cleared to transparent. */
    Bitmap(IGraphicsNanoVG* owner, NVGcontext* vg, int width, int height, int scale, float drawScale);
    /** An image of `width` x `height` RGBA pixels (rows top-down). */
    Bitmap(NVGcontext* vg, int width, int height, const uint8_t* pixels, int scale, float drawScale);
    ~Bitmap() override;

    NVGLUframebuffer* GetFBO() const { return mFBO; }

  private:
    Bitmap(NVGcontext* vg, int image, int width, int height, int scale, float drawScale, bool shared);
    Bitmap(IGraphicsNanoVG* owner, NVGcontext* vg, NVGLUframebuffer* fbo, int width, int height, int scale,
           float drawScale);

    IGraphicsNanoVG* mOwner = nullptr;
    NVGcontext* mVG;
    NVGLUframebuffer* mFBO = nullptr;
    bool mShared = false;
  };

  IGraphicsNanoVG(IGEditorDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGraphicsNanoVG() override;

  const char* GetDrawingAPIStr() override { return "NanoVG | GL3"; }
  void* GetDrawContext() override { return mVG; }
  /** The colour (not premultiplied) of a pixel of the main framebuffer, (0, 0) at the top left. */
  IColor GetPoint(int x, int y) override;

  /** Creates the NanoVG context on the GL context current now. */
  void OnViewInitialized(void* platformContext) override;
  /** Removes the controls, frees the bitmaps, the framebuffers and the NanoVG context. */
  void OnViewDestroyed() override;
  /** A new main framebuffer of the window's size in pixels (when a context exists). */
  void DrawResize() override;
  void BeginFrame() override;
  void EndFrame() override;

  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                  const IBlend* blend = nullptr) override;
  void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                      const IBlend* blend = nullptr, float thickness = 1.f, float dashLen = 2.f) override;
  void DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                      float thickness = 1.f, float dashLen = 2.f) override;
  void DrawFastDropShadow(const IRECT& innerBounds, const IRECT& outerBounds, float xyDrop = 5.f,
                          float roundness = 0.f, float blur = 10.f, const IBlend* blend = nullptr) override;

  void PathClear() override;
  void PathClose() override;
  /** Angles in degrees clockwise from twelve o'clock. */
  void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding = EWinding::CW) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathSetWinding(bool clockwise) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override;
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = {},
                  const IBlend* blend = nullptr) override;
  void PathFill(const IPattern& pattern, const IFillOptions& options = {},
                const IBlend* blend = nullptr) override;

  /** PNG and JPEG. */
  bool BitmapExtSupported(const char* ext) override;
  using IGraphics::LoadBitmap;
  /** Decoded once per instance and scale, cached by name; no rescaling. */
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0) override;

  /** How many instances share the process-wide font cache. */
  static int FontCacheUsers();
  /** How many font files the process-wide cache holds. */
  static int FontCacheCount();

protected:
  /** The framebuffer EndFrame copies the frame to. */
  void SetScreenFramebuffer(unsigned int fbo) { mScreenFBO = fbo; }
  NVGLUframebuffer* GetMainFramebuffer() const { return mMainFrameBuffer; }
  /** The main framebuffer's size in pixels. */
  int FramebufferWidth() const;
  int FramebufferHeight() const;

  void PathTransformSetMatrix(const IMatrix& matrix) override;
  void SetClipRegion(const IRECT& r) override;
  void CompleteRegion(const IRECT& r) override;
  void UpdateLayer() override;
  float DoMeasureText(const IText& text, const char* str, IRECT& bounds) const override;
  void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override;
  void GetLayerBitmapData(const std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& data) override;
  void ApplyShadowMask(std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& mask,
                       const IShadow& shadow) override;
  int AlphaChannel() const override { return 3; }
  bool FlippedBitmap() const override { return false; }
  APIBitmap* LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                           const char* ext) override;
  APIBitmap* LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale) override;
  APIBitmap* CreateAPIBitmap(int width, int height, int scale, double drawScale,
                             bool cacheable = false) override;
  bool LoadAPIFont(const char* fontID, const PlatformFontPtr& font) override;
  void RetainBitmap(const IBitmap&, const char*) override {}
  void ReleaseBitmap(const IBitmap&) override {}

private:
  /** Deletes now, or after the frame when one is being drawn. */
  void DeleteFBO(NVGLUframebuffer* fbo);
  void ClearFBOStack();
  void BindFramebuffer(unsigned int fbo, int width, int height);
  void BeginMainFrame();
  void ApplyBlend(const IBlend* blend);
  void ApplyPaint(const IPattern& pattern, const IBlend* blend, bool fill);
  float PrepareAndMeasureText(const IText& text, const char* str, const IRECT& r, float& x, float& y,
                              IRECT& bounds) const;
  bool RegisterFont(const char* fontID, const IFontData& data);
  void DrawShadowInto(const std::unique_ptr<ILayer>& layer, const std::unique_ptr<ILayer>& shadowLayer,
                      WDL_TypedBuf<uint8_t>& mask, const IShadow& shadow);

  NVGcontext* mVG = nullptr;
  NVGLUframebuffer* mMainFrameBuffer = nullptr;
  unsigned int mScreenFBO = 0;
  bool mInDraw = false;
  StaticStorage<APIBitmap> mBitmapCache;
  std::mutex mFBOMutex;
  std::vector<NVGLUframebuffer*> mFBOStack;
};

} // namespace iplug::igraphics
