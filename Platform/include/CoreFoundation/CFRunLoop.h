// Run loops: per-thread event loops serving timers and file-descriptor sources.
//
// Every thread has one run loop (created on first use); the main thread's is CFRunLoopGetMain().
// Callbacks run on the thread that runs the loop, one at a time, never concurrently. Timers,
// sources and CFRunLoopStop/CFRunLoopWakeUp may be used from any thread.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFString.h>

CF_EXTERN_C_BEGIN

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

CF_ENUM(SInt32, CFRunLoopRunResult){
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4,
};

// The default mode is the one common mode: items added for the common modes run in it.
CF_EXPORT const CFRunLoopMode kCFRunLoopDefaultMode;
CF_EXPORT const CFRunLoopMode kCFRunLoopCommonModes;

CF_EXPORT CFTypeID CFRunLoopGetTypeID(void);
CF_EXPORT CFRunLoopRef CFRunLoopGetCurrent(void);
CF_EXPORT CFRunLoopRef CFRunLoopGetMain(void);

// Runs the current thread's loop in a mode: serves due timers and ready sources until `seconds` have
// passed (TimedOut), CFRunLoopStop is called (Stopped), one source was handled and
// returnAfterSourceHandled is true (HandledSource), or the mode holds no timer and no source (Finished).
// seconds <= 0 serves what is due or ready now and returns.
CF_EXPORT CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                                Boolean returnAfterSourceHandled);
// Runs the default mode until stopped or finished.
CF_EXPORT void CFRunLoopRun(void);
// Makes the innermost running CFRunLoopRunInMode of that loop return (or the next one, if none runs).
CF_EXPORT void CFRunLoopStop(CFRunLoopRef rl);
CF_EXPORT void CFRunLoopWakeUp(CFRunLoopRef rl);

// Timers. A timer belongs to at most one run loop; the loop retains it until it is invalidated.
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

typedef struct CFRunLoopTimerContext
{
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
} CFRunLoopTimerContext;

// interval > 0: repeats every interval seconds after fireDate (fire dates missed while the loop did
// not run are skipped, not caught up); otherwise fires once and is invalidated. The context is copied
// and its info retained; info is released when the timer is invalidated.
CF_EXPORT CFTypeID CFRunLoopTimerGetTypeID(void);
CF_EXPORT CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                                 CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                                 CFRunLoopTimerCallBack callout,
                                                 CFRunLoopTimerContext* context);
CF_EXPORT void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
CF_EXPORT void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// After this the timer never fires again, even when called from another timer's callback of the same pass.
CF_EXPORT void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
CF_EXPORT Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CF_EXPORT CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
CF_EXPORT CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);

// Sources (made by CFFileDescriptorCreateRunLoopSource). The loop retains a source until it is removed
// or invalidated.
CF_EXPORT CFTypeID CFRunLoopSourceGetTypeID(void);
CF_EXPORT void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
CF_EXPORT void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
CF_EXPORT void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
CF_EXPORT Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

static_assert(sizeof(CFRunLoopTimerContext) == 40, "CFRunLoopTimerContext layout");
static_assert(offsetof(CFRunLoopTimerContext, copyDescription) == 32, "CFRunLoopTimerContext layout");
static_assert(sizeof(CFRunLoopRunResult) == 4, "CFRunLoopRunResult is an SInt32");

CF_EXTERN_C_END
