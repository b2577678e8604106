/*
 * Add copies each signal's magnitudes, bin width and waveform into a series, in the order added;
 * that index then chooses its colour. Write draws every series with cairo onto a 1200 by 860 image
 * and streams it as PNG into a pending file, which is committed only when the whole stream was
 * written. The top area plots the spectra on a log axis from 20 Hz to 20 kHz and -140 to 0 dB, the
 * lower area overlays the waveforms, and the legend sits in the right margin.
 */
#include "Demo/DemoPlot.h"

#include "Console/HostError.h"
#include "Console/Messages.h"
#include "Files/PendingFile.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <unistd.h>

namespace host
{

namespace
{

constexpr int WIDTH = 1200;
constexpr int HEIGHT = 860;
constexpr double MARGIN_LEFT = 80;
constexpr double MARGIN_RIGHT = 230; // the legend
constexpr double MIN_HZ = 20;
constexpr double MAX_HZ = 20000;
constexpr double MIN_DB = -140;
constexpr double MAX_DB = 0;

struct CairoDeleter
{
  void operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};

void Text(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0)
{
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // alignX scales the text's advance width: 0 starts the text at x, 0.5 centres it on x and 1 ends
  // it at x.
  cairo_move_to(cr, x - extents.x_advance * alignX, y);
  cairo_show_text(cr, text.c_str());
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// A light grid line; leaves the dark colour of its label set.
void GridLine(cairo_t* cr, double x0, double y0, double x1, double y1)
{
  cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
  Line(cr, x0, y0, x1, y1);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
}

double FrequencyX(double hz, double x, double width)
{
  // The axis is logarithmic: 20 Hz maps to x, 20000 Hz to x + width, and 632 Hz, their geometric
  // mean, to the middle.
  return x + width * std::log(hz / MIN_HZ) / std::log(MAX_HZ / MIN_HZ);
}

double DecibelY(double db, double y, double height)
{
  // 0 dB maps to the top, -140 dB to the bottom and -70 dB to the middle; values outside that
  // range are clamped to the edges.
  return y + height * (MAX_DB - std::clamp(db, MIN_DB, MAX_DB)) / (MAX_DB - MIN_DB);
}

void Frame(cairo_t* cr, double x, double y, double width, double height)
{
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, x, y, width, height);
  cairo_stroke(cr);
}

cairo_status_t WriteToDescriptor(void* closure, const unsigned char* data, unsigned int length)
{
  const int descriptor = *static_cast<const int*>(closure);
  // Loops over partial writes and retries on EINTR; a zero or failed write returns a write error,
  // which stops the PNG stream.
  while (length > 0)
  {
    const ssize_t written = write(descriptor, data, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

DemoPlot::DemoPlot(std::string title) : mTitle(std::move(title)) {}

void DemoPlot::Add(const std::string& label, const Spectrum& spectrum, std::vector<float> waveform)
{
  mSeries.push_back({label, spectrum.GetMagnitudes(), spectrum.GetBinHz(), std::move(waveform)});
}

void DemoPlot::Write(const std::string& path) const
{
  PendingFile file(path);
  const bool written = WritePng(file.GetDescriptor());
  // Fonts are not needed again: free cairo's and fontconfig's caches of them (no cairo object lives).
  cairo_debug_reset_static_data();
  FcFini();
  // The caches are freed before any failure is thrown, and the PendingFile is committed only after
  // a complete write.
  if (!written)
    throw HostError("cannot write " + path);
  file.Commit();
}

bool DemoPlot::WritePng(int descriptor) const
{
  const std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT));
  {
    // The context is destroyed at the end of this block, before the surface is encoded and before
    // Write resets cairo's static data.
    const std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    Draw(cr.get());
  }
  return cairo_surface_write_to_png_stream(surface.get(), WriteToDescriptor, &descriptor) ==
         CAIRO_STATUS_SUCCESS;
}

void DemoPlot::Draw(cairo_t* cr) const
{
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 17);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, MARGIN_LEFT, 32, mTitle);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);

  // 1200 - 80 - 230 leaves a plot width of 890 pixels. The spectra take y 60 to 560, with axis
  // labels below, and the waveforms take y 620 to 820.
  const double width = WIDTH - MARGIN_LEFT - MARGIN_RIGHT;
  DrawSpectra(cr, {MARGIN_LEFT, 60, width, 500});
  DrawWaveforms(cr, {MARGIN_LEFT, 620, width, 200});
  DrawLegend(cr, WIDTH - MARGIN_RIGHT + 25, 70);
}

void DemoPlot::DrawSpectra(cairo_t* cr, const Area& area) const
{
  DrawSpectrumGrid(cr, area);
  cairo_save(cr);
  // The clip keeps the curves inside the area; the frame is drawn after the restore, on top of
  // them.
  cairo_rectangle(cr, area.mX, area.mY, area.mWidth, area.mHeight);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.3);
  // The dry signal last, on top of the others.
  for (size_t n = 1; n <= mSeries.size(); ++n)
  {
    // n runs from 1 to size and s = n % size, so with five series the order is 1, 2, 3, 4, 0. With
    // no series the loop does not run.
    const size_t s = n % mSeries.size();
    SetSeriesColour(cr, s);
    for (int column = 0; column < static_cast<int>(area.mWidth); ++column)
    {
      // Magnitudes are floored at 1e-12 (-240 dB) so that log10 never sees zero; DecibelY then
      // clamps that value to the bottom edge.
      const double db = 20 * std::log10(std::max(ColumnMagnitude(mSeries[s], column, area.mWidth), 1e-12));
      const double y = DecibelY(db, area.mY, area.mHeight);
      column == 0 ? cairo_move_to(cr, area.mX, y) : cairo_line_to(cr, area.mX + column, y);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  Frame(cr, area.mX, area.mY, area.mWidth, area.mHeight);
}

void DemoPlot::DrawSpectrumGrid(cairo_t* cr, const Area& area)
{
  cairo_set_line_width(cr, 1);
  for (const double hz : {20., 50., 100., 200., 500., 1000., 2000., 5000., 10000., 20000.})
  {
    const double x = FrequencyX(hz, area.mX, area.mWidth);
    GridLine(cr, x, area.mY, x, area.mY + area.mHeight);
    Text(cr, x, area.mY + area.mHeight + 18, hz < 1000 ? FormatNumber(hz) : FormatNumber(hz / 1000) + "k",
         0.5);
  }
  for (double db = MIN_DB; db <= MAX_DB; db += 20)
  {
    const double y = DecibelY(db, area.mY, area.mHeight);
    GridLine(cr, area.mX, y, area.mX + area.mWidth, y);
    Text(cr, area.mX - 8, y + 4, FormatNumber(db) + " dB", 1.0);
  }
  Text(cr, area.mX + area.mWidth / 2, area.mY + area.mHeight + 38, "frequency (Hz)", 0.5);
}

// Where a pixel column spans several bins it shows the loudest, so narrow harmonics stay visible;
// where it lies between two bins it interpolates them.
double DemoPlot::ColumnMagnitude(const Series& series, int column, double width)
{
  const auto frequencyAt = [width](double position)
  { return MIN_HZ * std::pow(MAX_HZ / MIN_HZ, position / width); };
  const std::vector<double>& magnitudes = series.mMagnitudes;
  // Worked example with width 890 and 5 Hz bins (at least 4001 of them): column 0 spans about
  // 20.00 to 20.16 Hz, or bins 4.00 to 4.03. The floors match, so the result is interpolated at
  // bin 4.02 between bins 4 and 5. Column 889 spans about 19845 to 20000 Hz, or bins 3969.1 to
  // 4000, so it returns the largest of bins 3970 to 4000.
  const double from = frequencyAt(column) / series.mBinHz;
  const double to =
      std::min(frequencyAt(column + 1) / series.mBinHz, static_cast<double>(magnitudes.size() - 1));
  if (std::floor(to) > std::floor(from))
  {
    double peak = 0;
    for (auto k = static_cast<size_t>(std::ceil(from)); k <= static_cast<size_t>(to); ++k)
      peak = std::max(peak, magnitudes[k]);
    return peak;
  }
  const double centre =
      std::min(frequencyAt(column + 0.5) / series.mBinHz, static_cast<double>(magnitudes.size() - 1));
  const auto below = static_cast<size_t>(centre);
  const size_t above = std::min(below + 1, magnitudes.size() - 1);
  const double fraction = centre - below;
  return magnitudes[below] * (1 - fraction) + magnitudes[above] * fraction;
}

void DemoPlot::DrawWaveforms(cairo_t* cr, const Area& area) const
{
  const double middle = area.mY + area.mHeight / 2;
  cairo_set_line_width(cr, 1);
  for (const double level : {-1., -0.5, 0., 0.5, 1.})
  {
    // Levels -1 to +1 map from the bottom of the area to its top, with 0 at the middle; the labels
    // read "-1", "-0.5", "0", "+0.5", "+1".
    const double y = middle - level * area.mHeight / 2;
    GridLine(cr, area.mX, y, area.mX + area.mWidth, y);
    std::string label = level > 0 ? "+" : "";
    label += FormatNumber(level);
    Text(cr, area.mX - 8, y + 4, label, 1.0);
  }
  Text(cr, area.mX + area.mWidth / 2, area.mY + area.mHeight + 24, "two periods of the tone", 0.5);

  cairo_set_line_width(cr, 1.5);
  for (size_t s = 0; s < mSeries.size(); ++s)
  {
    const std::vector<float>& wave = mSeries[s].mWaveform;
    // A waveform needs at least two points, since x is divided by size - 1.
    if (wave.size() < 2)
      continue;
    SetSeriesColour(cr, s);
    for (size_t i = 0; i < wave.size(); ++i)
    {
      // Each waveform is stretched over the full width whatever its length, and samples beyond ±1
      // are clamped to the edges. Unlike the spectra, the waveforms are drawn in series order, so
      // the dry wave lies underneath.
      const double x = area.mX + area.mWidth * i / (wave.size() - 1);
      const double y = middle - std::clamp(wave[i], -1.f, 1.f) * area.mHeight / 2;
      i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
  }
  Frame(cr, area.mX, area.mY, area.mWidth, area.mHeight);
}

void DemoPlot::DrawLegend(cairo_t* cr, double x, double y) const
{
  for (size_t s = 0; s < mSeries.size(); ++s)
  {
    // Rows are 24 pixels apart, starting at the y that Draw passes (70). Each row has a 24-pixel
    // swatch in the series colour, drawn 4 pixels above the text's baseline.
    const double rowY = y + 24.0 * s;
    SetSeriesColour(cr, s);
    cairo_set_line_width(cr, 3);
    Line(cr, x, rowY - 4, x + 24, rowY - 4);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Text(cr, x + 32, rowY, mSeries[s].mLabel);
  }
}

// The first series (the dry signal) in grey, the others from blue to red.
void DemoPlot::SetSeriesColour(cairo_t* cr, size_t index) const
{
  if (index == 0)
  {
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    return;
  }
  // t runs from 0 for index 1 to 1 for the last index. With five series, index 1 is (0.1, 0.35,
  // 0.85) and index 4 is (0.9, 0.15, 0.1); with two series, the only processed series takes t = 1.
  const double t = mSeries.size() > 2 ? static_cast<double>(index - 1) / (mSeries.size() - 2) : 1.0;
  cairo_set_source_rgb(cr, 0.1 + 0.8 * t, 0.35 - 0.2 * t, 0.85 - 0.75 * t);
}

} // namespace host
