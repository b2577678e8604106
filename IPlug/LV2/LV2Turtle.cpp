/*
 * Writes an LV2 bundle's Turtle text by joining strings. Manifest lists each plug-in, and the
 * editor when there is one. Description adds a doap project, then one block per plug-in built by
 * PluginDescription, whose port list comes from Ports, ControlPort, AudioPort, ParamSymbol and
 * Unit, with indices taken from the plug-in's LV2PortLayout. Quoted and Decimal make the string
 * and number literals. Descriptors and instances are paired by position, so plugs[i] must be an
 * instance of descriptor i's configuration.
 */
#include "LV2Turtle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace iplug
{
namespace
{
constexpr const char* PREFIXES = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The latency port's upper bound: hosts show it as the range of a control.
constexpr int MAX_REPORTED_LATENCY = 8192;

// The units vocabulary's name for each parameter unit it has; null where it has none.
const char* VocabularyUnit(IParam::EParamUnit unit)
{
  // Any unit not listed falls to the default and gives null, which makes Unit fall back to the
  // parameter's label.
  switch (unit)
  {
  case IParam::kUnitPercentage:
    return "pc";
  case IParam::kUnitSeconds:
    return "s";
  case IParam::kUnitMilliseconds:
    return "ms";
  case IParam::kUnitSamples:
    return "frame";
  case IParam::kUnitDB:
    return "db";
  case IParam::kUnitLinearGain:
    return "coef";
  case IParam::kUnitDegrees:
    return "degree";
  case IParam::kUnitMeters:
    return "m";
  case IParam::kUnitFrequency:
    return "hz";
  case IParam::kUnitOctaves:
    return "oct";
  case IParam::kUnitCents:
    return "cent";
  case IParam::kUnitSemitones:
    return "semitone12TET";
  case IParam::kUnitMIDINote:
    return "midiNote";
  case IParam::kUnitBPM:
    return "bpm";
  case IParam::kUnitBeats:
    return "beat";
  default:
    return nullptr;
  }
}

// Only the first character changes: "stereo" becomes "Stereo", while "3in-3out" stays as it is
// because toupper leaves digits alone.
std::string Capitalised(std::string text)
{
  if (!text.empty())
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// LV2 marks a release by an even, non-zero minor version and an even micro version; the product's
// major and minor (8 bits) become one minor number, its patch the micro number, both doubled.
std::string VersionLines(int packed)
{
  // Example: packed 0x010203 gives major 1, minor 2 and patch 3, so minorVersion is 2 × (1<<8 | 2)
  // = 516 and microVersion is 6.
  const int major = packed >> 16;
  const int minor = (packed >> 8) & 0xFF;
  const int patch = packed & 0xFF;
  return "  lv2:minorVersion " + std::to_string(2 * (major << 8 | minor)) + " ;\n  lv2:microVersion " +
         std::to_string(2 * patch) + " ;\n";
}

std::string ClassesOf(const IPlugLV2& plug)
{
  // The instrument check comes first, so an effect that answers true to both gets the instrument
  // class.
  if (plug.IsInstrument())
    return "lv2:Plugin , lv2:InstrumentPlugin";
  if (plug.IsMidiEffect())
    return "lv2:Plugin , lv2:MIDIPlugin";
  return "lv2:Plugin";
}
} // namespace

std::string LV2Turtle::Manifest(const LV2Descriptors& descriptors, const std::string& binaryName,
                                const std::string& editorBinaryName, const std::string& descriptionName)
{
  std::string text = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                     "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";
  // Every entry points to the same description file through rdfs:seeAlso.
  const auto entry = [&](const std::string& uri, const char* type, const std::string& binary)
  {
    text.append("<")
        .append(uri)
        .append(">\n  a ")
        .append(type)
        .append(" ;\n  lv2:binary <")
        .append(binary)
        .append("> ;\n  rdfs:seeAlso <")
        .append(descriptionName)
        .append("> .\n\n");
  };
  for (uint32_t i = 0; i < descriptors.Count(); ++i)
    entry(descriptors.Get(i)->URI, "lv2:Plugin", binaryName);
  if (!editorBinaryName.empty())
    entry(descriptors.EditorURI(), "ui:X11UI", editorBinaryName);
  return text;
}

std::string LV2Turtle::Description(const LV2Descriptors& descriptors, const std::string& baseURI,
                                   const std::vector<const IPlugLV2*>& plugs, bool withEditor)
{
  std::string text = PREFIXES;
  // The project's name and maintainer come from the first instance. With no instances, neither
  // this block nor any plug-in block is written.
  if (!plugs.empty())
    text += "<" + baseURI + ">\n  a doap:Project ;\n  doap:name " + Quoted(plugs[0]->GetProductName()) +
            " ;\n  doap:maintainer [ foaf:name " + Quoted(plugs[0]->GetMfrName()) + " ] .\n\n";
  // An empty editor URI tells PluginDescription to leave out ui:ui.
  const std::string editorURI = withEditor ? descriptors.EditorURI() : "";
  // The loop stops at the shorter list, so a descriptor without a matching instance is not
  // described.
  for (uint32_t i = 0; i < descriptors.Count() && i < plugs.size(); ++i)
    text +=
        PluginDescription(descriptors.Get(i)->URI, descriptors.LayoutName(i), baseURI, editorURI, *plugs[i]);
  if (withEditor)
    text += EditorDescription(editorURI);
  return text;
}

std::string LV2Turtle::PluginDescription(const std::string& uri, const std::string& layoutName,
                                         const std::string& baseURI, const std::string& editorURI,
                                         const IPlugLV2& plug)
{
  WDL_String version;
  plug.GetPluginVersionStr(version);
  // The readable version string goes into the comment and the packed number into VersionLines. For
  // a plug-in "Gain" with layout "stereo", doap:name is "Gain Stereo" and the comment is "Gain
  // <version>, stereo". The final " ." closes the subject after the port list.
  return "<" + uri + ">\n  a " + ClassesOf(plug) + " ;\n  doap:name " +
         Quoted(std::string(plug.GetPluginName()) + " " + Capitalised(layoutName)) + " ;\n  rdfs:comment " +
         Quoted(std::string(plug.GetPluginName()) + " " + version.Get() + ", " + layoutName) +
         " ;\n  lv2:project <" + baseURI + "> ;\n" + VersionLines(plug.GetPluginVersion(false)) +
         "  lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
         "  lv2:extensionData state:interface ;\n" +
         (editorURI.empty() ? "" : "  ui:ui <" + editorURI + "> ;\n") + Ports(plug) + " .\n\n";
}

// The editor lives inside the host's window and draws on the host's idle calls; it tells the host
// its size and the user's gestures where the host can take them.
std::string LV2Turtle::EditorDescription(const std::string& editorURI)
{
  return "<" + editorURI +
         ">\n  a ui:X11UI ;\n"
         "  lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
         "  lv2:optionalFeature ui:resize , ui:touch ;\n"
         "  lv2:extensionData ui:idleInterface .\n\n";
}

std::string LV2Turtle::Ports(const IPlugLV2& plug)
{
  // Indices come from the instance's own layout, so they match the wrapper's port numbering.
  const LV2PortLayout& ports = plug.Ports();
  std::vector<std::string> blocks;
  // "latency" is seeded, and audio symbols are added as they are made, so a parameter named
  // "Latency" or "In" gets an index suffix instead of a clashing symbol.
  std::vector<std::string> symbols{"latency"};
  // The member-function pointer lets one loop number inputs through AudioInPort and outputs
  // through AudioOutPort.
  const auto audio = [&](ERoute direction, int n, uint32_t (LV2PortLayout::*index)(int) const)
  {
    for (int c = 0; c < n; ++c)
    {
      std::string symbol, name;
      AudioPort(direction, c, n, symbol, name);
      symbols.push_back(symbol);
      blocks.push_back(std::string("    a lv2:") + (direction == kInput ? "InputPort" : "OutputPort") +
                       " , lv2:AudioPort ;\n    lv2:index " + std::to_string((ports.*index)(c)) +
                       " ;\n    lv2:symbol " + Quoted(symbol) + " ;\n    lv2:name " + Quoted(name));
    }
  };
  audio(kInput, ports.NInputs(), &LV2PortLayout::AudioInPort);
  audio(kOutput, ports.NOutputs(), &LV2PortLayout::AudioOutPort);
  for (int p = 0; p < ports.NParams(); ++p)
  {
    // Symbols grows with each parameter, so later duplicates are suffixed: two parameters named
    // "Gain" at indices 0 and 1 become "gain" and "gain_1".
    symbols.push_back(ParamSymbol(plug.ParamAt(p)->GetName(), p, symbols));
    blocks.push_back(ControlPort(plug, p, symbols.back()));
  }
  // The latency block comes last, matching LatencyPort = NPorts − 1. Its maximum is 8192, or the
  // current latency when that is larger.
  blocks.push_back(
      "    a lv2:OutputPort , lv2:ControlPort ;\n    lv2:index " + std::to_string(ports.LatencyPort()) +
      " ;\n    lv2:symbol \"latency\" ;\n    lv2:name \"Latency\" ;\n"
      "    lv2:designation lv2:latency ;\n    lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
      "    lv2:minimum 0 ;\n    lv2:maximum " +
      std::to_string(std::max(MAX_REPORTED_LATENCY, plug.Latency())));
  // The blocks are joined as "lv2:port [ … ] , [ … ]", with a comma before every block but the
  // first.
  std::string text = "  lv2:port";
  for (size_t i = 0; i < blocks.size(); ++i)
    text += std::string(i ? " , [\n" : " [\n") + blocks[i] + "\n  ]";
  return text;
}

std::string LV2Turtle::ControlPort(const IPlugLV2& plug, int paramIdx, const std::string& symbol)
{
  const IParam& param = *plug.ParamAt(paramIdx);
  std::string text = "    a lv2:InputPort , lv2:ControlPort ;\n    lv2:index " +
                     std::to_string(plug.Ports().ControlPort(paramIdx)) + " ;\n    lv2:symbol " +
                     Quoted(symbol) + " ;\n    lv2:name " + Quoted(param.GetName()) + " ;\n    lv2:default " +
                     Decimal(param.GetDefault()) + " ;\n    lv2:minimum " + Decimal(param.GetMin()) +
                     " ;\n    lv2:maximum " + Decimal(param.GetMax());
  // Bool parameters are marked toggled, int and enum parameters integer, and any other kind gets
  // no port property.
  switch (param.GetKind())
  {
  case IParam::kTypeBool:
    text += " ;\n    lv2:portProperty lv2:toggled";
    break;
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    text += " ;\n    lv2:portProperty lv2:integer";
    break;
  default:
    break;
  }
  if (const std::string unit = Unit(param); !unit.empty())
    text += " ;\n    units:unit " + unit;
  return text;
}

std::string LV2Turtle::ParamSymbol(const char* name, int paramIdx, const std::vector<std::string>& taken)
{
  std::string symbol;
  // Each byte is mapped on its own, so a multi-byte character becomes one underscore per byte. For
  // example, "2x Drive" becomes "2x_drive" and then "_2x_drive".
  for (const char* c = name; *c; ++c)
    symbol += std::isalnum(static_cast<unsigned char>(*c))
                  ? static_cast<char>(std::tolower(static_cast<unsigned char>(*c)))
                  : '_';
  if (!symbol.empty() && std::isdigit(static_cast<unsigned char>(symbol[0])))
    symbol = std::string(1, '_').append(symbol);
  // The suffix is the parameter index, not a counter: an empty name for parameter 5 gives "_5".
  if (symbol.empty() || std::find(taken.begin(), taken.end(), symbol) != taken.end())
    symbol.append("_").append(std::to_string(paramIdx));
  return symbol;
}

void LV2Turtle::AudioPort(ERoute direction, int channel, int nChannels, std::string& symbol,
                          std::string& name)
{
  symbol = direction == kInput ? "in" : "out";
  name = direction == kInput ? "In" : "Out";
  // A single channel keeps the bare "in"/"In" or "out"/"Out".
  if (nChannels == 1)
    return;
  // Stereo uses l/r; any other count numbers channels from 1, so channel 0 of 3 gives "in_1"/"In
  // 1", and Capitalised turns "l" into "L".
  const std::string suffix = nChannels == 2 ? (channel == 0 ? "l" : "r") : std::to_string(channel + 1);
  symbol.append("_").append(suffix);
  name.append(" ").append(Capitalised(suffix));
}

std::string LV2Turtle::Unit(const IParam& param)
{
  // A vocabulary unit takes precedence over the label.
  if (const char* unit = VocabularyUnit(param.GetUnit()))
    return std::string("units:") + unit;
  const std::string label = param.GetLabel();
  if (label.empty())
    return "";
  // A label with no vocabulary unit becomes a unit of its own. For example, label "x" gives symbol
  // "x" and render "%f x".
  return "[\n      a units:Unit ;\n      rdfs:label " + Quoted(label) + " ;\n      units:symbol " +
         Quoted(label) + " ;\n      units:render " + Quoted("%f " + label) + "\n    ]";
}

std::string LV2Turtle::Decimal(double value)
{
  char text[32];
  // to_chars writes the shortest form that reads back as the same double.
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
  std::string decimal(text, error == std::errc() ? end : text);
  // Appending ".0" keeps an integral value such as 8 a decimal ("8.0") rather than a Turtle
  // integer; an exponent form such as "1e+20" already reads as a double.
  if (decimal.find_first_of(".e") == std::string::npos)
    decimal += ".0";
  return decimal;
}

std::string LV2Turtle::Quoted(const std::string& text)
{
  std::string quoted = "\"";
  for (char c : text)
  {
    // Only quote and backslash are escaped: a"b becomes "a\"b".
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}
} // namespace iplug
