#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace iplug
{
/** A periodic callback on the main thread (the main run loop). */
class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;

  /** [main thread] Starts a timer that calls `func` now and then every `intervalMs` milliseconds on
   *  the main run loop; null when the platform cannot make one. */
  static std::unique_ptr<Timer> Create(ITimerFunction func, uint32_t intervalMs);

  virtual ~Timer() = default;
  /** [main thread] Stops the calls for good; may be called more than once. */
  virtual void Stop() = 0;
};
} // namespace iplug
