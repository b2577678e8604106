#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host
{

enum class ECommand
{
  kHelp,
  kRender,
  kInfo,
  kPresetSave,
  kPresetShow,
  kDemo,
  kEditor,
  kScreenshot
};

/** The parsed command line: one command, its operands and the options it accepts. */
struct CommandLine
{
  static constexpr int DEFAULT_BLOCK_SIZE = 512;
  static constexpr int MAX_BLOCK_SIZE = 16384;
  static constexpr int DEFAULT_FRAMES = 60;
  static constexpr int MAX_FRAMES = 600;
  static constexpr float MIN_SCALE = 0.5f;
  static constexpr float MAX_SCALE = 2.f;

  ECommand mCommand = ECommand::kHelp;
  std::vector<std::string> mOperands;
  std::vector<std::string> mParams; // "NAME=VALUE" or "INDEX=VALUE", in the order given
  std::optional<std::string> mPresetPath;
  std::optional<std::string> mBundlePath;
  std::optional<std::string> mFormat;
  int mBlockSize = DEFAULT_BLOCK_SIZE;
  bool mBypass = false;
  int mFrames = DEFAULT_FRAMES; // screenshot
  float mScale = 1.f;           // screenshot

  /** Throws HostError with the usage status for an unknown command or option, a missing or extra
   *  operand, or an option the command does not take. */
  static CommandLine Parse(int argc, const char* const* argv);

  static std::string Usage();
};

} // namespace host
