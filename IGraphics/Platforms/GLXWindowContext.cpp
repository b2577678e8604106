/*
 * Creates an OpenGL 3.3 core context for X11 through GLX. Create checks for GLX and the profile
 * extension, takes the first frame-buffer configuration matching the requested attributes, reads
 * its visual and depth, and creates the context while an XErrorTrap watches for X errors. Only
 * Create constructs the object; the destructor detaches the context if it is current on this
 * thread and then destroys it.
 */
#include "GLXWindowContext.h"

#include <cstring>

#include <epoxy/glx.h>

#include "XErrorTrap.h"

namespace iplug::igraphics
{
namespace
{
GLXFBConfig ChooseConfig(Display* display, int screen)
{
  // Attribute and value pairs ending with None: 8 bits per RGBA channel, 24-bit depth, 8-bit
  // stencil, double-buffered, drawable to windows.
  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_X_VISUAL_TYPE,
                            GLX_TRUE_COLOR,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_ALPHA_SIZE,
                            8,
                            GLX_DEPTH_SIZE,
                            24,
                            GLX_STENCIL_SIZE,
                            8,
                            GLX_DOUBLEBUFFER,
                            True,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
  // Takes the first match; the array is freed whatever the count.
  GLXFBConfig chosen = configs && count > 0 ? configs[0] : nullptr;
  if (configs)
    XFree(configs);
  return chosen;
}

bool HasCoreProfileExtension(Display* display, int screen)
{
  const char* extensions = glXQueryExtensionsString(display, screen);
  // Without this extension the core-profile attributes below cannot be requested.
  return extensions && std::strstr(extensions, "GLX_ARB_create_context_profile");
}
} // namespace

std::unique_ptr<GLXWindowContext> GLXWindowContext::Create(Display* display, int screen)
{
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase) || !HasCoreProfileExtension(display, screen))
    return nullptr;
  GLXFBConfig config = ChooseConfig(display, screen);
  XVisualInfo* info = config ? glXGetVisualFromFBConfig(display, config) : nullptr;
  if (!info)
    return nullptr;
  // Visual and depth are copied out before the XVisualInfo is freed.
  Visual* visual = info->visual;
  const int depth = info->depth;
  XFree(info);

  const int attributes[] = {
      GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
      GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  // An unsupported version is an X error as well as a null context.
  XErrorTrap trap(display);
  // No shared context; direct rendering requested.
  GLXContext context = glXCreateContextAttribsARB(display, config, nullptr, True, attributes);
  if (trap.Failed() || !context)
  {
    // A context may exist even though an X error was reported, so it is destroyed rather than left
    // behind.
    if (context)
      glXDestroyContext(display, context);
    return nullptr;
  }
  return std::unique_ptr<GLXWindowContext>(new GLXWindowContext(display, visual, depth, context));
}

GLXWindowContext::GLXWindowContext(Display* display, Visual* visual, int depth, GLXContext context)
    : mDisplay(display), mVisual(visual), mDepth(depth), mContext(context)
{
}

GLXWindowContext::~GLXWindowContext()
{
  // Unbinds first when this thread has it current, so nothing stays current on a destroyed
  // context.
  if (glXGetCurrentContext() == mContext)
    glXMakeCurrent(mDisplay, None, nullptr);
  glXDestroyContext(mDisplay, mContext);
}

bool GLXWindowContext::MakeCurrent(Window window)
{
  // The window serves as both draw and read drawable.
  return glXMakeContextCurrent(mDisplay, window, window, mContext);
}

void GLXWindowContext::Release()
{
  glXMakeCurrent(mDisplay, None, nullptr);
}

void GLXWindowContext::SwapBuffers(Window window)
{
  glXSwapBuffers(mDisplay, window);
}

} // namespace iplug::igraphics
