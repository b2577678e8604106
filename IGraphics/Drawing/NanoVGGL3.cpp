// The GL3 back end of the vector renderer and its framebuffer helpers, compiled once, with the
// GL entry points resolved through libepoxy.
#include <epoxy/gl.h>

#include "nanovg.h"
#define NANOVG_GL3_IMPLEMENTATION
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"
