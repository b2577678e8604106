#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <CoreFoundation/CFRunLoop.h>

#include "IGraphicsLinux.h"
#include "XTestInput.h"
#include "XvfbServer.h"

namespace iplug::igraphics::test
{

/** The Linux graphics context with what tests look at. */
class LinuxTestGraphics : public IGraphicsLinux
{
public:
  using IGraphicsLinux::IGraphicsLinux;
  bool CursorIsHidden() const { return mCursorHidden; }
};

/** A test suite with an Xvfb of its own (started once per suite), XTest input and the main run loop
 *  pumped until a condition holds. */
class WindowedTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sServer = new XvfbServer(); }
  static void TearDownTestSuite()
  {
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override
  {
    ASSERT_TRUE(sServer->IsRunning()) << sServer->GetError();
    mInput = std::make_unique<XTestInput>();
  }

  /** Runs the main run loop until `done` or the deadline; returns `done()`. */
  static bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    return done();
  }
  static void Pump(double seconds)
  {
    PumpUntil([] { return false; }, seconds);
  }

  static inline XvfbServer* sServer = nullptr;
  std::unique_ptr<XTestInput> mInput;
};

} // namespace iplug::igraphics::test
