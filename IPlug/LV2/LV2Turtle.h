#pragma once

#include <string>
#include <vector>

#include "IPlugLV2.h"
#include "LV2Descriptors.h"

namespace iplug
{
/** The Turtle of an LV2 bundle, written from the effect's own declarations: its names, maker,
 *  version, channel configurations (one plug-in each) and parameters (one control port each, with
 *  symbol, name, range, default and unit). Nothing in the bundle's Turtle is written by hand. */
class LV2Turtle
{
public:
  /** manifest.ttl: every plug-in with its binary and its description file, and the editor with its
   *  binary (all relative to the bundle); no editor when `editorBinaryName` is empty. */
  static std::string Manifest(const LV2Descriptors& descriptors, const std::string& binaryName,
                              const std::string& editorBinaryName, const std::string& descriptionName);
  /** The description file: the project at `baseURI`, then plug-in i described from `plugs[i]`, an
   *  instance of it, and with `withEditor` the X11 editor they share. */
  static std::string Description(const LV2Descriptors& descriptors, const std::string& baseURI,
                                 const std::vector<const IPlugLV2*>& plugs, bool withEditor);

  /** A parameter's port symbol: its name in lower case, every other character than a letter or digit
   *  an underscore ("Output Gain" → "output_gain"); "_" first when it would start with a digit;
   *  "_<index>" appended when that is empty or in `taken`. */
  static std::string ParamSymbol(const char* name, int paramIdx, const std::vector<std::string>& taken);
  /** An audio port's symbol and name: "in"/"In" for the one channel of a mono side, "in_l"/"In L" and
   *  "in_r"/"In R" for a stereo side, "in_1"/"In 1"… otherwise; "out" likewise. */
  static void AudioPort(ERoute direction, int channel, int nChannels, std::string& symbol, std::string& name);
  /** The LV2 unit of a parameter, as Turtle: a unit of the units vocabulary, a unit of its own named
   *  by the label, or "" when it has neither. */
  static std::string Unit(const IParam& param);
  /** A decimal Turtle literal that reads back as the same double ("8.0", "0.01"). */
  static std::string Decimal(double value);

private:
  static std::string PluginDescription(const std::string& uri, const std::string& layoutName,
                                       const std::string& baseURI, const std::string& editorURI,
                                       const IPlugLV2& plug);
  static std::string EditorDescription(const std::string& editorURI);
  static std::string Ports(const IPlugLV2& plug);
  static std::string ControlPort(const IPlugLV2& plug, int paramIdx, const std::string& symbol);
  static std::string Quoted(const std::string& text);
};
} // namespace iplug
