#pragma once

// A private property of this framework's Audio Units: the editor drawn offscreen, for hosts that
// take pictures of it without a display (tests, documentation). A host reads it with
// AudioUnitGetProperty on the global scope, passing a record whose inputs it filled in.

#include <AudioToolbox/AudioToolbox.h>

enum : AudioUnitPropertyID
{
  kIPlugAUProperty_EditorSnapshot = 0xFFFFFF9A
};

typedef struct IPlugAUEditorSnapshot
{
  UInt32 mFrames;    // in: frames drawn before the picture is taken (at least 1); animations advance
  Float32 mScale;    // in: the draw scale, 0.5 to 2 (1: one pixel per editor unit)
  UInt32 mWidth;     // out: the picture's size in pixels
  UInt32 mHeight;    // out
  CFDataRef mPixels; // out: mWidth x mHeight RGBA pixels, straight alpha, rows top-down; the host releases it
} IPlugAUEditorSnapshot;

static_assert(sizeof(IPlugAUEditorSnapshot) == 24, "IPlugAUEditorSnapshot layout");
