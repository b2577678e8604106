/*
 * Returns wall-clock seconds from the CoreFoundation epoch by shifting the POSIX realtime clock by
 * kCFAbsoluteTimeIntervalSince1970 and adding nanoseconds as a fraction.
 */
#include <CoreFoundation/CFDate.h>

#include <ctime>

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void)
{
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 +
         static_cast<double>(now.tv_nsec) * 1e-9;
}
