/*
 * Runs the editor command. It loads and configures the unit, asks the unit's CocoaUI view factory
 * for a view, and embeds that view in an EditorWindow. It then pumps the main run loop, which
 * serves both the window's and the view's display connections, until the window reports it is
 * closed. Finally it prints the parameter values the editor left.
 */
#include "Editor/EditorCommand.h"

#include <AudioToolbox/AUCocoaUIView.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <memory>

#include "Console/HostError.h"
#include "Console/Interruption.h"
#include "Editor/EditorWindow.h"
#include "Unit/BundleLocator.h"
#include "Unit/EffectUnit.h"

namespace host
{

namespace
{

/** The editor's view through the CocoaUI property and the view factory it names. */
unsigned long OpenView(EffectUnit& effect)
{
  const std::optional<std::string> viewClass = effect.GetProperties().EditorViewClass();
  if (!viewClass)
    throw HostError("the unit has no editor");
  const std::unique_ptr<AUCocoaUIBase> factory(AUCocoaUICreateInstance(viewClass->c_str()));
  if (!factory)
    throw HostError("the editor's view factory \"" + *viewClass + "\" is not registered");
  void* view = factory->uiViewForAudioUnit(effect.GetSession().GetUnit(), NSSize{0, 0});
  if (!view)
    throw HostError("the editor could not open (is there a display?)");
  // The view is taken as an X window id, which EditorWindow::Embed then checks.
  return reinterpret_cast<unsigned long>(view);
}

void PrintParameters(const EffectUnit& effect)
{
  for (const UnitParameter& parameter : effect.GetParameters())
    std::printf("%-16s%s\n", parameter.mName.c_str(), effect.DescribeValue(parameter).c_str());
}

} // namespace

int EditorCommand::Run(const CommandLine& line)
{
  EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  effect.ApplySettings(line.mPresetPath, line.mParams);
  // Declared after effect, so the window is destroyed first, before the unit.
  EditorWindow window(effect.GetIdentity().mName);
  window.Embed(OpenView(effect));
  while (window.IsOpen())
  {
    // The 0.1 s timeout bounds how late an interrupt request is noticed when no events arrive.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    Interruption::ThrowIfRequested();
  }
  // The view hears of its window's end on the run loop before the unit goes.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  PrintParameters(effect);
  return 0;
}

} // namespace host
