#pragma once

#include <memory>

#include <X11/Xlib.h>

typedef struct __GLXcontextRec* GLXContext;
typedef struct __GLXFBConfigRec* GLXFBConfig;

namespace iplug::igraphics
{

/** [main thread] An OpenGL 3.3 core context for X11 windows: a double-buffered RGBA8 frame-buffer
 *  configuration with depth and stencil, the visual a window needs to use it, and the context. */
class GLXWindowContext
{
public:
  /** Null when the display offers no such configuration or context. */
  static std::unique_ptr<GLXWindowContext> Create(Display* display, int screen);
  ~GLXWindowContext();
  GLXWindowContext(const GLXWindowContext&) = delete;
  GLXWindowContext& operator=(const GLXWindowContext&) = delete;

  /** The visual and depth a window must be created with. */
  Visual* GetVisual() const { return mVisual; }
  int GetDepth() const { return mDepth; }

  /** Makes the context current on `window`; on none (0) when the window is gone, which a 3.x
   *  context allows, so that its objects can still be deleted. */
  bool MakeCurrent(Window window);
  void Release();
  void SwapBuffers(Window window);

private:
  GLXWindowContext(Display* display, Visual* visual, int depth, GLXContext context);

  Display* mDisplay;
  Visual* mVisual;
  int mDepth;
  GLXContext mContext;
};

} // namespace iplug::igraphics
