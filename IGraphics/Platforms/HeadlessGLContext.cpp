/*
 * Runs OpenGL 3.3 core without a window, on the EGL surfaceless platform. The context is made
 * current with no surface, and all drawing goes to a framebuffer object with an RGBA8 colour and a
 * depth-stencil renderbuffer. Every instance shares the EGL display through a mutex-guarded user
 * count, and the last release terminates it. Failures leave a message in mError. Pixels are read
 * back top row first and premultiplied; WritePNG converts them to straight alpha before writing.
 */
#include "HeadlessGLContext.h"

#include <algorithm>
#include <mutex>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace iplug::igraphics
{

namespace
{
// eglTerminate ends the display for every context in the process, so it is counted.
std::mutex sDisplayMutex;
// Counts successful AcquireDisplay calls; each must be matched by one ReleaseDisplay.
int sDisplayUsers = 0;

EGLDisplay AcquireDisplay()
{
  std::lock_guard<std::mutex> lock(sDisplayMutex);
  // Looked up at run time; without the extension no display is returned.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay)
    return EGL_NO_DISPLAY;
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return EGL_NO_DISPLAY;
  // Only a display that initialised counts as a user.
  ++sDisplayUsers;
  return display;
}

void ReleaseDisplay(EGLDisplay display)
{
  std::lock_guard<std::mutex> lock(sDisplayMutex);
  if (--sDisplayUsers == 0)
  {
    eglTerminate(display);
    eglReleaseThread();
  }
}

void Unpremultiply(std::vector<uint8_t>& rgba)
{
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
  {
    const int a = rgba[i + 3];
    // Rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. Values above alpha
    // clamp to 255, and alpha 0 gives black.
    for (size_t c = 0; c < 3; ++c)
      rgba[i + c] = static_cast<uint8_t>(a ? std::min(255, (rgba[i + c] * 255 + a / 2) / a) : 0);
  }
}
} // namespace

HeadlessGLContext::HeadlessGLContext(int width, int height) : mWidth(width), mHeight(height)
{
  // CreateContext writes its own message on failure; only a framebuffer failure is reported here.
  if (CreateContext() && !Resize(width, height))
    mError = "the framebuffer could not be created";
}

HeadlessGLContext::~HeadlessGLContext()
{
  // A failed acquire leaves mDisplay null, so nothing was counted and nothing is released.
  if (!mDisplay)
    return;
  // GL objects can only be deleted with the context current.
  if (mContext && MakeCurrent())
    DeleteFramebuffer();
  eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (mContext)
    eglDestroyContext(mDisplay, mContext);
  ReleaseDisplay(mDisplay);
}

bool HeadlessGLContext::CreateContext()
{
  mDisplay = AcquireDisplay();
  if (!mDisplay)
  {
    mError = "no EGL display on the surfaceless platform";
    return false;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Binding desktop OpenGL first makes the config and context calls use that API; only the first
  // matching configuration is taken.
  if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(mDisplay, configAttribs, &config, 1, &count) ||
      count < 1)
  {
    mError = "no EGL configuration for OpenGL with RGBA 8";
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   3,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
  if (!mContext)
  {
    mError = "no OpenGL 3.3 core context";
    return false;
  }
  if (!MakeCurrent())
  {
    mError = "the context could not be made current";
    return false;
  }
  return true;
}

bool HeadlessGLContext::MakeCurrent()
{
  // With EGL_NO_SURFACE for draw and read, the context renders only into framebuffer objects.
  return mContext && eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
}

void HeadlessGLContext::ReleaseCurrent()
{
  if (mDisplay)
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool HeadlessGLContext::Resize(int width, int height)
{
  if (!mContext || width < 1 || height < 1 || !MakeCurrent())
    return false;
  // The old framebuffer goes first; after a failure the sizes keep the new values and no
  // framebuffer exists.
  DeleteFramebuffer();
  mWidth = width;
  mHeight = height;
  return CreateFramebuffer();
}

bool HeadlessGLContext::CreateFramebuffer()
{
  glGenFramebuffers(1, &mFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, mFBO);
  glGenRenderbuffers(1, &mColor);
  glBindRenderbuffer(GL_RENDERBUFFER, mColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, mWidth, mHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
  glGenRenderbuffers(1, &mStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, mStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, mWidth, mHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mStencil);
  // An incomplete framebuffer is deleted, leaving the ids at zero.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
  {
    DeleteFramebuffer();
    return false;
  }
  // The framebuffer stays bound, so later drawing lands in it, starting from transparent black.
  glViewport(0, 0, mWidth, mHeight);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

void HeadlessGLContext::DeleteFramebuffer()
{
  if (mFBO)
    glDeleteFramebuffers(1, &mFBO);
  if (mColor)
    glDeleteRenderbuffers(1, &mColor);
  if (mStencil)
    glDeleteRenderbuffers(1, &mStencil);
  // Zeroed ids make a second call do nothing.
  mFBO = mColor = mStencil = 0;
}

void HeadlessGLContext::Finish()
{
  if (MakeCurrent())
    glFinish();
}

std::vector<uint8_t> HeadlessGLContext::ReadPixels()
{
  if (!IsValid() || !MakeCurrent())
    return {};
  const size_t stride = static_cast<size_t>(mWidth) * 4;
  std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(mHeight));
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, mFBO);
  // Rows are packed with no padding, so each is exactly width * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rgba(bottomUp.size());
  // OpenGL returns the bottom row first; output row y takes source row height - 1 - y, so with
  // height 3, row 0 comes from row 2.
  for (int y = 0; y < mHeight; ++y)
    std::copy_n(bottomUp.data() + stride * static_cast<size_t>(mHeight - 1 - y), stride,
                rgba.data() + stride * static_cast<size_t>(y));
  return rgba;
}

bool HeadlessGLContext::WritePNG(const char* path)
{
  const std::vector<uint8_t> rgba = ReadPixels();
  return !rgba.empty() && WritePNG(path, mWidth, mHeight, rgba);
}

bool HeadlessGLContext::WritePNG(const char* path, int width, int height, const std::vector<uint8_t>& rgba)
{
  if (!path || width < 1 || height < 1 || rgba.size() < static_cast<size_t>(width) * height * 4)
    return false;
  // Works on a copy of exactly width * height * 4 bytes, so the caller's pixels stay
  // premultiplied; extra bytes are ignored.
  std::vector<uint8_t> straight(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
  Unpremultiply(straight);
  // stbi_write_png returns 0 on failure.
  return stbi_write_png(path, width, height, 4, straight.data(), width * 4) != 0;
}

} // namespace iplug::igraphics
