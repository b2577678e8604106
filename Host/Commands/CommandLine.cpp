/*
 * Turns the host program's arguments into a CommandLine: the first one or two words select an
 * entry of the command table, and each remaining word is read as an option, the "--" marker or an
 * operand. Each command entry carries its allowed operand count and a bit mask of the options it
 * accepts; ReadOption checks an option against that mask before StoreOption converts and stores
 * its value. Every rejection is thrown as a HostError of kind USAGE whose message ends by pointing
 * to --help.
 */
#include "Commands/CommandLine.h"

#include "Console/HostError.h"

#include <charconv>

namespace host
{

namespace
{

// One bit per option, so a command's accepted options form a mask that ReadOption tests with a
// single AND.
enum EOption : unsigned
{
  kOptionParam = 1u << 0,
  kOptionPreset = 1u << 1,
  kOptionBlock = 1u << 2,
  kOptionBypass = 1u << 3,
  kOptionBundle = 1u << 4,
  kOptionFormat = 1u << 5,
  kOptionScale = 1u << 6,
  kOptionFrames = 1u << 7
};

// mMinOperands and mMaxOperands bound the operand count, checked only after every word has been
// read; mOptions is an OR of EOption bits.
struct CommandSpec
{
  const char* mName;
  ECommand mCommand;
  size_t mMinOperands;
  size_t mMaxOperands;
  unsigned mOptions;
};

// Entries are tried in order and the first match wins; a name holding a space must match as two
// separate words. For example, "demo out" selects demo with one word consumed, leaving "out" as
// its one optional operand.
constexpr CommandSpec COMMANDS[] = {
    {"render", ECommand::kRender, 2, 2,
     kOptionParam | kOptionPreset | kOptionBlock | kOptionBypass | kOptionBundle | kOptionFormat},
    {"info", ECommand::kInfo, 0, 0, kOptionBundle},
    {"preset save", ECommand::kPresetSave, 1, 1, kOptionParam | kOptionPreset | kOptionBundle},
    {"preset show", ECommand::kPresetShow, 1, 1, kOptionBundle},
    {"demo", ECommand::kDemo, 0, 1, kOptionBlock | kOptionBundle},
    {"editor", ECommand::kEditor, 0, 0, kOptionParam | kOptionPreset | kOptionBundle},
    {"screenshot", ECommand::kScreenshot, 1, 1,
     kOptionParam | kOptionPreset | kOptionBundle | kOptionScale | kOptionFrames},
};

// mTakesValue decides whether a value is read, either after '=' or from the next word; an option
// without a value rejects any '='.
struct OptionSpec
{
  const char* mName;
  EOption mOption;
  bool mTakesValue;
};

constexpr OptionSpec OPTIONS[] = {
    {"--param", kOptionParam, true},    {"--preset", kOptionPreset, true}, {"--block", kOptionBlock, true},
    {"--bypass", kOptionBypass, false}, {"--bundle", kOptionBundle, true}, {"--format", kOptionFormat, true},
    {"--scale", kOptionScale, true},    {"--frames", kOptionFrames, true},
};

HostError UsageError(const std::string& message)
{
  return HostError(message + " (see --help)", HostError::USAGE);
}

// consumed tells Parse where the options and operands begin: 1 for a one-word command, 2 for
// "preset save" or "preset show". When nothing matches, "preset" alone or with an unknown second
// word gets its own message before the general one.
const CommandSpec& FindCommand(const std::vector<std::string>& words, size_t& consumed)
{
  for (const CommandSpec& entry : COMMANDS)
  {
    const std::string name = entry.mName;
    const size_t space = name.find(' ');
    if (space == std::string::npos && !words.empty() && words[0] == name)
    {
      consumed = 1;
      return entry;
    }
    if (space != std::string::npos && words.size() >= 2 && words[0] == name.substr(0, space) &&
        words[1] == name.substr(space + 1))
    {
      consumed = 2;
      return entry;
    }
  }
  if (!words.empty() && words[0] == "preset")
    throw UsageError(words.size() < 2 ? "preset: expected 'save' or 'show'"
                                      : "preset: unknown action '" + words[1] + "'");
  throw UsageError(words.empty() ? "no command given" : "unknown command '" + words[0] + "'");
}

// The whole text must be consumed, so "512x" or " 512" fail, and from_chars reports an
// out-of-range number as an error. "-5" or "0" parse but fail the lower bound.
int ParseBlockSize(const std::string& text)
{
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > CommandLine::MAX_BLOCK_SIZE)
    throw UsageError("--block: expected a whole number of frames from 1 to " +
                     std::to_string(CommandLine::MAX_BLOCK_SIZE) + ", got '" + text + "'");
  return value;
}

int ParseFrames(const std::string& text)
{
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > CommandLine::MAX_FRAMES)
    throw UsageError("--frames: expected a whole number from 1 to " +
                     std::to_string(CommandLine::MAX_FRAMES) + ", got '" + text + "'");
  return value;
}

// The bounds are written as negated comparisons, so a NaN (which from_chars accepts as "nan")
// fails both of them and is rejected.
float ParseScale(const std::string& text)
{
  float value = 0.f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value >= CommandLine::MIN_SCALE) ||
      !(value <= CommandLine::MAX_SCALE))
    throw UsageError("--scale: expected a number from 0.5 to 2, got '" + text + "'");
  return value;
}

// A repeated --param accumulates in order; every other option repeated simply overwrites its
// earlier value. --bypass gets an empty value and only sets its flag.
void StoreOption(CommandLine& line, EOption option, const std::string& value)
{
  switch (option)
  {
  case kOptionParam:
    line.mParams.push_back(value);
    break;
  case kOptionPreset:
    line.mPresetPath = value;
    break;
  case kOptionBlock:
    line.mBlockSize = ParseBlockSize(value);
    break;
  case kOptionBypass:
    line.mBypass = true;
    break;
  case kOptionBundle:
    line.mBundlePath = value;
    break;
  case kOptionFormat:
    line.mFormat = value;
    break;
  case kOptionScale:
    line.mScale = ParseScale(value);
    break;
  case kOptionFrames:
    line.mFrames = ParseFrames(value);
    break;
  }
}

// Exact match only: an abbreviation such as "--par" is reported as unknown.
const OptionSpec* FindOption(const std::string& name)
{
  for (const OptionSpec& entry : OPTIONS)
    if (name == entry.mName)
      return &entry;
  return nullptr;
}

// The option words[i] names ("--name" or "--name=value"); a value not joined by '=' is the next word,
// and then i moves past it.
void ReadOption(CommandLine& line, const CommandSpec& command, const std::vector<std::string>& words,
                size_t& i)
{
  // With no '=', npos makes substr return the whole word as the name. For example, "--block=256"
  // yields the name "--block" and the value "256".
  const std::string& word = words[i];
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  const OptionSpec* option = FindOption(name);
  if (!option)
    throw UsageError("unknown option '" + name + "'");
  if (!(command.mOptions & option->mOption))
    throw UsageError(std::string(command.mName) + " does not take " + name);
  std::string value;
  // A separate value is taken from the next word even when it starts with '-', and ++i makes
  // Parse's loop skip it. --block given as the last word fails with "needs a value".
  if (option->mTakesValue && equals != std::string::npos)
    value = word.substr(equals + 1);
  else if (option->mTakesValue && i + 1 < words.size())
    value = words[++i];
  else if (option->mTakesValue)
    throw UsageError(name + " needs a value");
  else if (equals != std::string::npos)
    throw UsageError(name + " takes no value");
  StoreOption(line, option->mOption, value);
}

// The operand count is checked only here, after all words, so an option error found earlier is the
// one reported.
void CheckOperandCount(const CommandLine& line, const CommandSpec& command)
{
  if (line.mOperands.size() < command.mMinOperands)
    throw UsageError(std::string(command.mName) + ": missing operand");
  if (line.mOperands.size() > command.mMaxOperands)
    throw UsageError(std::string(command.mName) + ": unexpected operand '" + line.mOperands.back() + "'");
}

} // namespace

// argv[0], the program name, is skipped. Help is recognised only as the sole word, and the
// returned line then keeps its defaults; "render --help" goes through ReadOption and fails as an
// unknown option.
CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
  std::vector<std::string> words(argv + 1, argv + argc);
  CommandLine line;
  if (words.size() == 1 && (words[0] == "-h" || words[0] == "--help" || words[0] == "help"))
    return line;

  size_t consumed = 0;
  const CommandSpec& command = FindCommand(words, consumed);
  line.mCommand = command.mCommand;
  bool optionsEnded = false; // after "--" every word is an operand, even one starting with '-'
  for (size_t i = consumed; i < words.size(); ++i)
  {
    const std::string& word = words[i];
    // Only the first "--" ends the options; any later "--" becomes an operand. A lone "-" is too
    // short to be an option, so it is kept as an operand.
    if (word == "--" && !optionsEnded)
      optionsEnded = true;
    else if (optionsEnded || word.size() < 2 || word[0] != '-')
      line.mOperands.push_back(word);
    else
      ReadOption(line, command, words, i);
  }
  CheckOperandCount(line, command);
  return line;
}

std::string CommandLine::Usage()
{
  return "usage: harrowbinder-host COMMAND [OPTIONS]\n"
         "\n"
         "commands:\n"
         "  render IN OUT      process an audio file (WAV, FLAC, AIFF, ...; mono or stereo, any rate)\n"
         "  info               show what the unit declares: channels, latency, tail, parameters,\n"
         "                     presets and editor\n"
         "  preset save FILE   write the unit's settings (defaults, then --preset, then --param)\n"
         "                     as an .aupreset file\n"
         "  preset show FILE   show the settings an .aupreset file holds\n"
         "  demo [DIR]         render a built-in signal dry and at several drive settings into DIR\n"
         "                     (default out/demo): WAV files, a picture of the spectra, figures\n"
         "  editor             open the unit's editor in a window; on closing, print the parameters\n"
         "  screenshot OUT     draw the unit's editor offscreen (no display needed), write a PNG\n"
         "\n"
         "options:\n"
         "  --param NAME=VALUE set a parameter, by name or index, in its own unit (repeatable),\n"
         "                     e.g. --param Drive=24 --param \"Output Gain=3\"\n"
         "  --preset FILE      load an .aupreset file first\n"
         "  --block N          frames per render call, 1 to 16384 (default 512)\n"
         "  --bypass           render with the effect bypassed\n"
         "  --format F[:E]     output container wav, flac or aiff, and optionally the encoding\n"
         "                     16, 24, 32, float or double (default: the container of OUT's\n"
         "                     extension and the input's encoding)\n"
         "  --scale S          screenshot: draw scale, 0.5 to 2 (default 1)\n"
         "  --frames N         screenshot: frames drawn first, 1 to 600 (default 60)\n"
         "  --bundle PATH      use the bundle at PATH instead of searching for it\n"
         "  -h, --help         show this help\n"
         "  --                 end of options: what follows are operands, e.g. a file named -x.wav\n"
         "\n"
         "Without --bundle the unit is looked up in the folders of AUDIO_UNIT_PATH, then beside\n"
         "this command and in ../lib/audio-units from there, then in ~/.local/lib/audio-units;\n"
         "the first bundle of the unit that loads is used, and warnings name the others.\n";
}

} // namespace host
