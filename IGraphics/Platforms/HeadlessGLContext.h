#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iplug::igraphics
{

/** [main thread] An OpenGL 3.3 core context without a display: EGL on Mesa's surfaceless platform,
 *  rendering in software, with a framebuffer of its own (colour and stencil) that stands in for a
 *  window. It is the drawing surface for tests, screenshots and headless editors.
 *
 *  Several contexts may live in one process; the EGL display is shared and terminated with the last
 *  of them. A context is current on one thread at a time. */
class HeadlessGLContext
{
public:
  /** Creates the context and a `width` x `height` framebuffer, and makes it current. On failure
   *  IsValid() is false and GetError() says why. */
  HeadlessGLContext(int width, int height);
  ~HeadlessGLContext();
  HeadlessGLContext(const HeadlessGLContext&) = delete;
  HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

  bool IsValid() const { return mContext != nullptr && mFBO != 0; }
  const std::string& GetError() const { return mError; }
  bool MakeCurrent();
  void ReleaseCurrent();

  /** A new framebuffer of this size, cleared to transparent; false for a size below 1. */
  bool Resize(int width, int height);
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  /** The GL name of the framebuffer that stands in for the window. */
  unsigned int GetFramebuffer() const { return mFBO; }

  /** Waits until everything drawn so far is in the framebuffer. */
  void Finish();
  /** The framebuffer's pixels, RGBA (premultiplied, as drawn), rows top-down. */
  std::vector<uint8_t> ReadPixels();
  /** The framebuffer as a PNG file with straight alpha. */
  bool WritePNG(const char* path);
  /** `width` x `height` premultiplied RGBA pixels, rows top-down, as a PNG file with straight alpha. */
  static bool WritePNG(const char* path, int width, int height, const std::vector<uint8_t>& rgba);

private:
  bool CreateContext();
  bool CreateFramebuffer();
  void DeleteFramebuffer();

  void* mDisplay = nullptr;
  void* mContext = nullptr;
  unsigned int mFBO = 0;
  unsigned int mColor = 0;
  unsigned int mStencil = 0;
  int mWidth;
  int mHeight;
  std::string mError;
};

} // namespace iplug::igraphics
