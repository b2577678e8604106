#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace hbtest
{
/** A JACK server of the test's own on the dummy driver (no audio hardware, no realtime scheduling),
 *  under a name no other process uses, with two clients of the test on it: "source" plays a sine on
 *  two ports, "sink" records its two ports from the moment it starts. The server is stopped by its
 *  process id at destruction. */
class JackSession
{
public:
  static constexpr double SINE_HZ = 220.;
  static constexpr float SINE_AMPLITUDE = 0.5f;
  static constexpr int MAX_SECONDS = 30; // what the sink can hold

  JackSession(int sampleRate, int period, const std::string& logPath);
  ~JackSession();
  JackSession(const JackSession&) = delete;
  JackSession& operator=(const JackSession&) = delete;

  /** Whether the server and both clients run. */
  bool IsRunning() const { return mSource && mSink; }
  /** "JACK_DEFAULT_SERVER=<name>", for the clients the test starts. */
  std::string ServerVariable() const { return "JACK_DEFAULT_SERVER=" + mName; }
  int SampleRate() const { return mSampleRate; }

  /** Waits up to `seconds` for a port of another client to appear. */
  bool WaitForPort(const std::string& port, double seconds) const;
  bool Connect(const std::string& from, const std::string& to) const;
  /** The full names of the source's output and the sink's input of a channel (0 or 1). */
  std::string SourcePort(int channel) const;
  std::string SinkPort(int channel) const;

  /** The next `seconds` of what reaches the sink, per channel; empty when it does not arrive in time. */
  std::vector<std::vector<float>> Take(double seconds) const;

private:
  static int Play(jack_nframes_t nFrames, void* session) noexcept;
  static int Record(jack_nframes_t nFrames, void* session) noexcept;

  std::string mName;
  int mSampleRate;
  ChildProcess mServer;
  jack_client_t* mSource = nullptr;
  jack_client_t* mSink = nullptr;
  jack_port_t* mOut[2] = {};
  jack_port_t* mIn[2] = {};
  double mPhase = 0.;
  std::vector<float> mRecorded[2];
  std::atomic<size_t> mFramesRecorded{0};
};
} // namespace hbtest
