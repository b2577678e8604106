#pragma once

#include "Demo/Spectrum.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace host
{

/** The demo's picture: the spectra of the dry and processed tone on a log-frequency axis above two
 *  periods of their waveforms, with a legend. Written as PNG. */
class DemoPlot
{
public:
  explicit DemoPlot(std::string title);

  /** One signal: its spectrum and a few periods of its waveform (in -1..1). */
  void Add(const std::string& label, const Spectrum& spectrum, std::vector<float> waveform);

  /** A HostError when the file cannot be written. */
  void Write(const std::string& path) const;

private:
  struct Area
  {
    double mX, mY, mWidth, mHeight;
  };
  struct Series
  {
    std::string mLabel;
    std::vector<double> mMagnitudes;
    double mBinHz;
    std::vector<float> mWaveform;
  };

  bool WritePng(int descriptor) const;
  void Draw(cairo_t* cr) const;
  void DrawSpectra(cairo_t* cr, const Area& area) const;
  static void DrawSpectrumGrid(cairo_t* cr, const Area& area);
  void DrawWaveforms(cairo_t* cr, const Area& area) const;
  void DrawLegend(cairo_t* cr, double x, double y) const;
  void SetSeriesColour(cairo_t* cr, size_t index) const;
  static double ColumnMagnitude(const Series& series, int column, double width);

  std::string mTitle;
  std::vector<Series> mSeries;
};

} // namespace host
