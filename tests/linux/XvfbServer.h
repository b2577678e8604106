#pragma once

#include <string>
#include <sys/types.h>

namespace iplug::igraphics::test
{

/** An Xvfb server of its own on the first free display (24-bit screen with GLX, no TCP, no reset
 *  when the last client leaves), for windowed tests. DISPLAY names it while it runs; the destructor
 *  stops it and restores DISPLAY. */
class XvfbServer
{
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  /** False (with the reason in GetError) when the server did not start. */
  bool IsRunning() const { return mPid > 0 && !mDisplay.empty(); }
  const std::string& GetError() const { return mError; }
  /** ":N". */
  const std::string& GetDisplay() const { return mDisplay; }

private:
  void Start();
  void Stop();

  pid_t mPid = -1;
  std::string mDisplay;
  std::string mPreviousDisplay;
  bool mHadDisplay = false;
  std::string mError;
};

} // namespace iplug::igraphics::test
