/*
 * Renders the unit's editor to a PNG file without a display. TakeSnapshot asks the unit, through a
 * property, to draw its editor for a given number of frames at a given scale and return the last
 * frame as RGBA bytes. ToSurface converts those bytes into a cairo image surface. Run then streams
 * the PNG into a PendingFile, whose temporary file is renamed onto the output path only by Commit,
 * after the whole stream has been written.
 */
#include "Editor/ScreenshotCommand.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

#include "Console/HostError.h"
#include "Files/PendingFile.h"
#include "IPlugAUEditorSnapshot.h"
#include "Unit/BundleLocator.h"
#include "Unit/CFRef.h"
#include "Unit/EffectUnit.h"

namespace host
{

namespace
{

struct SurfaceDeleter
{
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};

/** The unit's offscreen picture of its editor: RGBA pixels, straight alpha. */
struct Snapshot
{
  int mWidth = 0;
  int mHeight = 0;
  CFRef<CFDataRef> mPixels;
};

Snapshot TakeSnapshot(EffectUnit& effect, int frames, float scale)
{
  // Frames and scale go in; on success the unit fills in the width, height and pixels.
  IPlugAUEditorSnapshot request{static_cast<UInt32>(frames), scale, 0, 0, nullptr};
  UInt32 size = sizeof(request);
  const OSStatus status = AudioUnitGetProperty(effect.GetSession().GetUnit(), kIPlugAUProperty_EditorSnapshot,
                                               kAudioUnitScope_Global, 0, &request, &size);
  Snapshot snapshot{static_cast<int>(request.mWidth), static_cast<int>(request.mHeight),
                    CFRef<CFDataRef>(status == noErr ? request.mPixels : nullptr)};
  if (status != noErr || !snapshot.mPixels.Get() ||
      CFDataGetLength(snapshot.mPixels.Get()) != static_cast<CFIndex>(snapshot.mWidth) * snapshot.mHeight * 4)
    throw HostError("the unit cannot draw its editor offscreen (status " + std::to_string(status) + ")");
  return snapshot;
}

/** Cairo's pixels are native-endian ARGB words with premultiplied alpha. */
std::unique_ptr<cairo_surface_t, SurfaceDeleter> ToSurface(const Snapshot& snapshot)
{
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, snapshot.mWidth, snapshot.mHeight));
  // Cairo needs a flush before its pixels are touched directly, and mark_dirty after.
  cairo_surface_flush(surface.get());
  const uint8_t* rgba = CFDataGetBytePtr(snapshot.mPixels.Get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  uint8_t* rows = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < snapshot.mHeight; ++y)
  {
    // Rows are addressed by cairo's stride, which may be larger than width × 4.
    auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < snapshot.mWidth; ++x, rgba += 4)
    {
      const uint32_t a = rgba[3];
      // Rounds to nearest: c = 200 with a = 128 gives (25600 + 127) / 255 = 100.
      auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
      // Moves the bytes from R, G, B, A order into one word with alpha in the top byte, so the
      // word's native byte order matches cairo's ARGB32 layout.
      row[x] = a << 24 | premultiply(rgba[0]) << 16 | premultiply(rgba[1]) << 8 | premultiply(rgba[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

cairo_status_t WriteToDescriptor(void* closure, const unsigned char* data, unsigned int length)
{
  const int descriptor = *static_cast<int*>(closure);
  while (length > 0)
  {
    // write may take fewer bytes than asked; the loop resumes where it stopped, and a failed or
    // zero-byte write fails the stream.
    const ssize_t written = write(descriptor, data, length);
    if (written <= 0)
      return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

int ScreenshotCommand::Run(const CommandLine& line)
{
  const std::string& path = line.mOperands.at(0);
  EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  effect.ApplySettings(line.mPresetPath, line.mParams);
  const Snapshot snapshot = TakeSnapshot(effect, line.mFrames, line.mScale);
  const auto surface = ToSurface(snapshot);
  PendingFile file(path);
  int descriptor = file.GetDescriptor();
  if (cairo_surface_write_to_png_stream(surface.get(), WriteToDescriptor, &descriptor) !=
      CAIRO_STATUS_SUCCESS)
    throw HostError("cannot write " + path);
  file.Commit();
  std::printf("%s: %d x %d pixels after %d frames\n", path.c_str(), snapshot.mWidth, snapshot.mHeight,
              line.mFrames);
  return 0;
}

} // namespace host
