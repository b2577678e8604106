// The GL3 back end of the vector renderer and its framebuffer helpers, compiled once, with the
// GL entry points resolved through libepoxy.
#include <epoxy/gl.h>

namespace
{
// The back end turns the scissor test off at every flush. It clips in its shaders, which still run
// for every pixel a shape covers; the drawing code clips each control's flush in the rasteriser
// with the scissor test instead, and owns that state alone.
void DisableAllButScissor(GLenum capability)
{
  if (capability != GL_SCISSOR_TEST)
    epoxy_glDisable(capability);
}
} // namespace

#include "nanovg.h"
#define NANOVG_GL3_IMPLEMENTATION
#undef glDisable
#define glDisable DisableAllButScissor
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"
