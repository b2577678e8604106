/*
 * Starts a private jackd on the dummy driver as a child process, then opens two clients on it by
 * exact name, "source" and "sink", each with two audio ports. Source's process callback writes one
 * sine to both outputs. Sink's callback copies both inputs into buffers sized once in the
 * constructor and then publishes the new frame count with a release store. Take reads that count
 * with acquire, so the samples written before the store are visible to the test thread.
 * Construction stops at the first failed step, leaving the clients null so IsRunning reports false
 * and the destructor closes only what opened.
 */
#include "JackSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace hbtest
{
namespace
{
// Retries every 100 ms until the deadline, since the new server may not accept clients yet.
// JackNoStartServer keeps libjack from launching a server of its own, and JackUseExactName makes a
// taken name fail instead of being altered. The do-while makes at least one attempt even when
// `seconds` is zero.
jack_client_t* OpenClient(const char* clientName, const std::string& serverName, double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do
  {
    jack_status_t status;
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName | JackUseExactName);
    if (jack_client_t* client = jack_client_open(clientName, options, &status, serverName.c_str()))
      return client;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return nullptr;
}
} // namespace

JackSession::JackSession(int sampleRate, int period, const std::string& logPath)
    : mName("hbtest-" + std::to_string(getpid())), mSampleRate(sampleRate)
{
  // Silences libjack's messages, so the failed attempts of the retry loop do not fill the test
  // output.
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  // The server is named mName, unique per process id, so parallel test processes get separate
  // servers.
  const std::vector<std::string> argv{"jackd", "-n",
                                      mName,   "--no-realtime",
                                      "-d",    "dummy",
                                      "-r",    std::to_string(sampleRate),
                                      "-p",    std::to_string(period)};
  if (!mServer.Start(argv, {}, logPath))
    return;
  mSource = OpenClient("source", mName, 10.);
  // The sink is only tried once the source has opened.
  mSink = mSource ? OpenClient("sink", mName, 10.) : nullptr;
  if (!mSource || !mSink)
    return;
  for (int c = 0; c < 2; ++c)
  {
    const std::string suffix = std::to_string(c + 1);
    mOut[c] =
        jack_port_register(mSource, ("out_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    mIn[c] = jack_port_register(mSink, ("in_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Sized here so Record never allocates; at 48000 Hz this is 30 × 48000 = 1,440,000 frames per
    // channel.
    mRecorded[c].resize(static_cast<size_t>(MAX_SECONDS * sampleRate));
  }
  // Callbacks are set and ports registered before activation, since callbacks may run on JACK's
  // thread right after jack_activate.
  jack_set_process_callback(mSource, Play, this);
  jack_set_process_callback(mSink, Record, this);
  jack_activate(mSource);
  jack_activate(mSink);
}

JackSession::~JackSession()
{
  // Closing the clients ends their callbacks before the buffers they write are destroyed with the
  // members.
  for (jack_client_t* client : {mSink, mSource})
    if (client)
      jack_client_close(client);
}

// [audio thread] no allocation, no lock
int JackSession::Play(jack_nframes_t nFrames, void* session) noexcept
{
  auto* self = static_cast<JackSession*>(session);
  auto* left = static_cast<float*>(jack_port_get_buffer(self->mOut[0], nFrames));
  auto* right = static_cast<float*>(jack_port_get_buffer(self->mOut[1], nFrames));
  // Phase increment per frame; at 48000 Hz it is 2π·220/48000 ≈ 0.0288 rad.
  const double step = 2. * M_PI * SINE_HZ / self->mSampleRate;
  for (jack_nframes_t i = 0; i < nFrames; ++i)
  {
    left[i] = right[i] = SINE_AMPLITUDE * static_cast<float>(std::sin(self->mPhase));
    // fmod keeps the phase in [0, 2π), so its precision does not degrade over a long run.
    self->mPhase = std::fmod(self->mPhase + step, 2. * M_PI);
  }
  return 0;
}

// [audio thread] no allocation, no lock
int JackSession::Record(jack_nframes_t nFrames, void* session) noexcept
{
  auto* self = static_cast<JackSession*>(session);
  // Relaxed is enough here: only this callback stores the count.
  const size_t start = self->mFramesRecorded.load(std::memory_order_relaxed);
  // Clamps at capacity; for example start 1,439,900 of 1,440,000 with 256 frames gives n = 100,
  // and a full buffer gives n = 0, dropping further frames.
  const size_t n = std::min<size_t>(nFrames, self->mRecorded[0].size() - start);
  for (int c = 0; c < 2; ++c)
  {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->mIn[c], nFrames));
    std::copy_n(in, n, self->mRecorded[c].begin() + static_cast<long>(start));
  }
  // Release pairs with the acquire loads in Take.
  self->mFramesRecorded.store(start + n, std::memory_order_release);
  return 0;
}

// Polls by name through the sink client every 50 ms; checks at least once even with a zero
// timeout.
bool JackSession::WaitForPort(const std::string& port, double seconds) const
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!jack_port_by_name(mSink, port.c_str()))
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// jack_connect returns 0 on success; any client may connect ports of other clients.
bool JackSession::Connect(const std::string& from, const std::string& to) const
{
  return jack_connect(mSink, from.c_str(), to.c_str()) == 0;
}

// `channel` indexes mOut directly, so it must be 0 or 1.
std::string JackSession::SourcePort(int channel) const
{
  return jack_port_name(mOut[channel]);
}

std::string JackSession::SinkPort(int channel) const
{
  return jack_port_name(mIn[channel]);
}

// Marks the current count, then waits for `frames` more; for one second at 48000 Hz that is 48000
// frames with a deadline of 3 s.
std::vector<std::vector<float>> JackSession::Take(double seconds) const
{
  const size_t start = mFramesRecorded.load(std::memory_order_acquire);
  const auto frames = static_cast<size_t>(seconds * mSampleRate);
  // The dummy driver runs in real time: allow twice the duration.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(2. * seconds + 1.);
  while (mFramesRecorded.load(std::memory_order_acquire) < start + frames)
  {
    // A request past capacity can never be filled because Record stops at the end, so it returns
    // at once instead of waiting out the deadline.
    if (std::chrono::steady_clock::now() > end || start + frames > mRecorded[0].size())
      return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<std::vector<float>> recording;
  // The slices are read only after the acquire load showed them complete.
  for (const std::vector<float>& channel : mRecorded)
    recording.emplace_back(channel.begin() + static_cast<long>(start),
                           channel.begin() + static_cast<long>(start + frames));
  return recording;
}
} // namespace hbtest
