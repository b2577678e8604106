#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

namespace host
{

/** Owns one reference to a CoreFoundation object (of the Create and Copy rules) and releases it. */
template <typename T> class CFRef
{
public:
  CFRef() = default;
  explicit CFRef(T object) noexcept : mObject(object) {}
  ~CFRef() { Reset(); }

  CFRef(CFRef&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  CFRef& operator=(CFRef&& other) noexcept
  {
    if (this != &other)
    {
      Reset();
      mObject = std::exchange(other.mObject, nullptr);
    }
    return *this;
  }
  CFRef(const CFRef&) = delete;
  CFRef& operator=(const CFRef&) = delete;

  T Get() const noexcept { return mObject; }
  explicit operator bool() const noexcept { return mObject != nullptr; }

  /** Where a Create or Copy call stores its result; the previous object is released first. */
  T* Receive() noexcept
  {
    Reset();
    return &mObject;
  }

  /** Gives up ownership without releasing. */
  T Release() noexcept { return std::exchange(mObject, nullptr); }

  void Reset() noexcept
  {
    if (mObject)
      CFRelease(mObject);
    mObject = nullptr;
  }

private:
  T mObject = nullptr;
};

} // namespace host
