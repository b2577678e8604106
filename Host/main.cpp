// harrowbinder-host: renders audio files through the effect's Audio Unit bundle, describes the unit,
// writes and reads its presets, runs the demo, and opens or pictures the editor.

#include "Commands/CommandLine.h"
#include "Commands/InfoCommand.h"
#include "Commands/PresetCommand.h"
#include "Commands/RenderCommand.h"
#include "Console/HostError.h"
#include "Console/Interruption.h"
#include "Console/Messages.h"
#include "Demo/DemoCommand.h"
#include "Editor/EditorCommand.h"
#include "Editor/ScreenshotCommand.h"

#include <cstdio>
#include <exception>

namespace
{

int RunCommand(const host::CommandLine& line)
{
  using host::ECommand;
  // Each command returns the process exit status; help prints the usage to stdout and returns 0.
  switch (line.mCommand)
  {
  case ECommand::kHelp:
    std::fputs(host::CommandLine::Usage().c_str(), stdout);
    return 0;
  case ECommand::kRender:
    return host::RenderCommand::Run(line);
  case ECommand::kInfo:
    return host::InfoCommand::Run(line);
  case ECommand::kPresetSave:
    return host::PresetCommand::RunSave(line);
  case ECommand::kPresetShow:
    return host::PresetCommand::RunShow(line);
  case ECommand::kDemo:
    return host::DemoCommand::Run(line);
  case ECommand::kEditor:
    return host::EditorCommand::Run(line);
  case ECommand::kScreenshot:
    return host::ScreenshotCommand::Run(line);
  }
  // Reached only for a command value outside the cases above, which exits with the usage status.
  return host::HostError::USAGE;
}

} // namespace

int main(int argc, char** argv)
{
  host::Interruption::Install();
  try
  {
    // Parse errors and command errors are caught alike, and each is printed after the command
    // name. A HostError exits with its own status, and any other std::exception with FAILURE.
    return RunCommand(host::CommandLine::Parse(argc, argv));
  }
  catch (const host::HostError& error)
  {
    std::fprintf(stderr, "%s: %s\n", host::COMMAND_NAME, error.what());
    return error.GetStatus();
  }
  catch (const std::exception& error)
  {
    // Exceptions not derived from std::exception are not caught here.
    std::fprintf(stderr, "%s: unexpected failure: %s\n", host::COMMAND_NAME, error.what());
    return host::HostError::FAILURE;
  }
}
