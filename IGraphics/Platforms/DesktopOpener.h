#pragma once

namespace iplug::igraphics
{

/** [main thread] Opens web addresses and files with the desktop's handler, `xdg-open`, started
 *  directly (no shell: the text is one argument and is never interpreted). */
class DesktopOpener
{
public:
  /** Whether the handler was started. Empty text and text starting with '-' (which the handler would
   *  take for an option) are refused. Handlers that have finished are reaped here. */
  static bool Open(const char* urlOrPath);
};

} // namespace iplug::igraphics
