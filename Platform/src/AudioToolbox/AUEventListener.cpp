// Event listeners: notifications are queued per listener and delivered by a one-shot timer on the
// listener's run loop, so listeners hear of changes on their own thread whatever thread sent them.
#include "AUEventDispatch.h"

#include <AudioToolbox/AudioUnitUtilities.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

// The object behind a listener handle. It is reference-counted, so a delivery timer can outlive
// AUListenerDispose.
struct AUListenerBase
{
  struct Registration
  {
    // The object the registration was made for. A post from that same object does not reach this
    // registration.
    void* mObject;
    AudioUnitEvent mEvent;
  };
  struct Pending
  {
    void* mObject;
    AudioUnitEvent mEvent;
    // Monotonic nanoseconds taken when the event was posted.
    UInt64 mHostTime;
  };

  AUEventListenerProc mProc;
  void* mUserData;
  CFRunLoopRef mRunLoop; // retained
  CFStringRef mMode;     // retained

  // Whoever drops the count to zero releases mRunLoop and mMode and deletes the listener.
  std::atomic<int> mReferences{1}; // the creator's, plus one per scheduled delivery
  // Set by AUListenerDispose after the listener leaves the registry. Deliver checks it before each
  // callout.
  std::atomic<bool> mDisposed{false};

  // Guarded by the registry mutex.
  std::vector<Registration> mRegistrations;
  std::vector<Pending> mPending;
  // Allows at most one delivery timer per listener at a time. Deliver clears it under the mutex
  // before its callouts, so events posted during a callout schedule a new timer.
  bool mDeliveryScheduled = false;

  void Retain() { mReferences.fetch_add(1, std::memory_order_relaxed); }
  void Release()
  {
    // acq_rel makes the final releaser see every write made through the other references before it
    // frees the listener.
    if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
      CFRelease(mRunLoop);
      CFRelease(mMode);
      delete this;
    }
  }
};

namespace
{

struct ListenerRegistry
{
  std::mutex mMutex;
  std::vector<AUListenerBase*> mListeners;
};

ListenerRegistry& Registry()
{
  // Allocated once and never deleted.
  static auto* registry = new ListenerRegistry;
  return *registry;
}

// The caller must hold the registry mutex. Handles are checked by pointer comparison alone, so a
// disposed or bogus handle is rejected without being dereferenced.
bool IsListedLocked(AUListenerBase* listener)
{
  auto& listeners = Registry().mListeners;
  return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

bool IsParameterEvent(AudioUnitEventType type)
{
  return type == kAudioUnitEvent_ParameterValueChange ||
         type == kAudioUnitEvent_BeginParameterChangeGesture ||
         type == kAudioUnitEvent_EndParameterChangeGesture;
}

// An exact match, including the object and the parameter's unit, ID, scope and element. No other
// part of the event union is compared.
bool SameRegistration(const AUListenerBase::Registration& registration, void* object,
                      const AudioUnitEvent& event)
{
  const AudioUnitParameter& a = registration.mEvent.mArgument.mParameter;
  const AudioUnitParameter& b = event.mArgument.mParameter;
  return registration.mObject == object && registration.mEvent.mEventType == event.mEventType &&
         a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

// Only the posted side can use a wildcard. A post with ID kAUParameterListener_AnyParameter
// reaches registrations for IDs 3 and 7 alike, but the unit, scope and element must still be
// equal.
bool Reaches(const AudioUnitEvent& posted, const AudioUnitEvent& registered)
{
  const AudioUnitParameter& p = posted.mArgument.mParameter;
  const AudioUnitParameter& r = registered.mArgument.mParameter;
  return posted.mEventType == registered.mEventType && p.mAudioUnit == r.mAudioUnit &&
         (p.mParameterID == kAUParameterListener_AnyParameter || p.mParameterID == r.mParameterID) &&
         p.mScope == r.mScope && p.mElement == r.mElement;
}

// A value change still waiting is not queued again: the value is read when the event is delivered.
bool AlreadyPending(const AUListenerBase& listener, const AUListenerBase::Registration& registration)
{
  // Begin and end gesture events are queued every time, so each gesture is heard.
  if (registration.mEvent.mEventType != kAudioUnitEvent_ParameterValueChange)
    return false;
  return std::any_of(
      listener.mPending.begin(), listener.mPending.end(),
      [&](const AUListenerBase::Pending& pending) {
        // Wraps the pending entry in a temporary Registration so the same comparison can be used.
        return SameRegistration({pending.mObject, pending.mEvent}, registration.mObject, registration.mEvent);
      });
}

UInt64 HostTimeNow()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 2 s and 500 ns give 2000000500.
  return UInt64(now.tv_sec) * 1000000000ULL + UInt64(now.tv_nsec);
}

// Runs on the listener's run loop thread. The queue is swapped out under the lock and the callouts
// run unlocked, so a callout may post, register or dispose without deadlocking on the registry
// mutex.
void Deliver(CFRunLoopTimerRef, void* info)
{
  auto* listener = static_cast<AUListenerBase*>(info);
  std::vector<AUListenerBase::Pending> pending;
  {
    std::lock_guard lock(Registry().mMutex);
    pending.swap(listener->mPending);
    listener->mDeliveryScheduled = false;
  }
  for (const AUListenerBase::Pending& event : pending)
  {
    if (listener->mDisposed.load(std::memory_order_acquire))
      return; // a listener disposed by an earlier callout hears nothing more
    // Stays 0 for gesture events. The AudioUnitGetParameter status is ignored, so a failed read
    // also reports 0.
    AudioUnitParameterValue value = 0;
    if (event.mEvent.mEventType == kAudioUnitEvent_ParameterValueChange)
    {
      const AudioUnitParameter& parameter = event.mEvent.mArgument.mParameter;
      AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope,
                            parameter.mElement, &value);
    }
    listener->mProc(listener->mUserData, event.mObject, &event.mEvent, event.mHostTime, value);
  }
}

// Used as the timer context's retain and release. The timer holds a reference to the listener for
// as long as it exists.
const void* RetainListener(const void* info)
{
  static_cast<AUListenerBase*>(const_cast<void*>(info))->Retain();
  return info;
}

void ReleaseListener(const void* info)
{
  static_cast<AUListenerBase*>(const_cast<void*>(info))->Release();
}

void ScheduleDelivery(AUListenerBase* listener)
{
  CFRunLoopTimerContext context = {0, listener, RetainListener, ReleaseListener, nullptr};
  // The interval of 0 makes a one-shot timer. Its fire date of now makes it fire on the next pass
  // of the listener's loop in the listener's mode.
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0, Deliver, &context);
  CFRunLoopAddTimer(listener->mRunLoop, timer, listener->mMode);
  CFRelease(timer); // the run loop holds it until it has fired
}

// Queues the event for every registration it reaches; returns the listeners whose delivery must be
// scheduled, each retained.
std::vector<AUListenerBase*> QueueLocked(AUListenerBase* sender, void* sendingObject,
                                         const AudioUnitEvent& event)
{
  std::vector<AUListenerBase*> toSchedule;
  // All events queued by one post share one time stamp.
  const UInt64 hostTime = HostTimeNow();
  for (AUListenerBase* listener : Registry().mListeners)
  {
    if (listener == sender)
      continue;
    for (const AUListenerBase::Registration& registration : listener->mRegistrations)
    {
      // A null sendingObject filters no registration.
      if ((sendingObject && registration.mObject == sendingObject) || !Reaches(event, registration.mEvent))
        continue;
      if (AlreadyPending(*listener, registration))
        continue;
      // The registration's event is queued, not the posted one. A wildcard post therefore yields
      // one entry per concrete parameter ID, and Deliver reads that ID's value.
      listener->mPending.push_back({registration.mObject, registration.mEvent, hostTime});
      if (!listener->mDeliveryScheduled)
      {
        listener->mDeliveryScheduled = true;
        // This reference keeps the listener alive between unlocking and ScheduleDelivery, even if
        // it is disposed meanwhile. The caller releases it.
        listener->Retain();
        toSchedule.push_back(listener);
      }
    }
  }
  return toSchedule;
}

} // namespace

namespace au
{

void ForgetUnit(AudioUnit unit)
{
  // Registrations and pending events are matched by the parameter's unit.
  auto names = [unit](const AudioUnitEvent& event) { return event.mArgument.mParameter.mAudioUnit == unit; };
  std::lock_guard lock(Registry().mMutex);
  for (AUListenerBase* listener : Registry().mListeners)
  {
    std::erase_if(listener->mRegistrations, [&](auto& registration) { return names(registration.mEvent); });
    std::erase_if(listener->mPending, [&](auto& pending) { return names(pending.mEvent); });
  }
}

} // namespace au

OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                               CFStringRef inRunLoopMode, Float32, Float32, AUEventListenerRef* outListener)
{
  if (!inProc || !outListener)
    return kAudio_ParamError;
  auto* listener = new AUListenerBase;
  listener->mProc = inProc;
  listener->mUserData = inUserData;
  // A null run loop means the creating thread's loop. The two unnamed Float32 arguments are
  // ignored.
  listener->mRunLoop = inRunLoop ? inRunLoop : CFRunLoopGetCurrent();
  CFRetain(listener->mRunLoop);
  listener->mMode = static_cast<CFStringRef>(CFRetain(inRunLoopMode ? inRunLoopMode : kCFRunLoopDefaultMode));
  std::lock_guard lock(Registry().mMutex);
  Registry().mListeners.push_back(listener);
  *outListener = listener;
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent)
{
  if (!inEvent)
    return kAudio_ParamError;
  // Property changes are refused with a distinct code. Every other non-parameter type is a
  // parameter error.
  if (inEvent->mEventType == kAudioUnitEvent_PropertyChange)
    return kAudio_UnimplementedError;
  if (!IsParameterEvent(inEvent->mEventType) || !inEvent->mArgument.mParameter.mAudioUnit)
    return kAudio_ParamError;
  std::lock_guard lock(Registry().mMutex);
  if (!IsListedLocked(inListener))
    return kAudio_ParamError;
  auto& registrations = inListener->mRegistrations;
  const bool known =
      std::any_of(registrations.begin(), registrations.end(),
                  [&](auto& registration) { return SameRegistration(registration, inObject, *inEvent); });
  // A duplicate is not added twice, so a single removal undoes any number of identical adds.
  if (!known)
    registrations.push_back({inObject, *inEvent});
  return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                        const AudioUnitEvent* inEvent)
{
  if (!inEvent)
    return kAudio_ParamError;
  std::lock_guard lock(Registry().mMutex);
  if (!IsListedLocked(inListener))
    return kAudio_ParamError;
  // Returns noErr even when nothing matched. Events already pending for the removed registration
  // are still delivered.
  std::erase_if(inListener->mRegistrations,
                [&](auto& registration) { return SameRegistration(registration, inObject, *inEvent); });
  return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent)
{
  if (!inEvent || !IsParameterEvent(inEvent->mEventType) || !inEvent->mArgument.mParameter.mAudioUnit)
    return kAudio_ParamError;
  std::vector<AUListenerBase*> toSchedule;
  {
    std::lock_guard lock(Registry().mMutex);
    toSchedule = QueueLocked(inSendingListener, inSendingObject, *inEvent);
  }
  // Scheduling happens outside the mutex. The timer takes its own reference through the context.
  for (AUListenerBase* listener : toSchedule)
  {
    ScheduleDelivery(listener);
    listener->Release();
  }
  return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                   const AudioUnitParameter* inParameter)
{
  if (!inParameter)
    return kAudio_ParamError;
  AudioUnitEvent event;
  // Zeroes the rest of the union so no indeterminate bytes are queued.
  std::memset(&event, 0, sizeof(event));
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter = *inParameter;
  return AUEventListenerNotify(inSendingListener, inSendingObject, &event);
}

OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                        const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                        UInt32 inBufferOffsetInFrames)
{
  if (!inParameter)
    return kAudio_ParamError;
  const OSStatus status =
      AudioUnitSetParameter(inParameter->mAudioUnit, inParameter->mParameterID, inParameter->mScope,
                            inParameter->mElement, inValue, inBufferOffsetInFrames);
  // Listeners are notified only when the set succeeds. A failing status is returned unchanged.
  return status != noErr ? status
                         : AUParameterListenerNotify(inSendingListener, inSendingObject, inParameter);
}

OSStatus AUListenerDispose(AUParameterListenerRef inListener)
{
  {
    std::lock_guard lock(Registry().mMutex);
    if (!IsListedLocked(inListener))
      return kAudio_ParamError;
    // Removed under the lock, so no post after this point can queue for it. An already scheduled
    // timer then finds an empty queue.
    std::erase(Registry().mListeners, inListener);
    inListener->mRegistrations.clear();
    inListener->mPending.clear();
  }
  inListener->mDisposed.store(true, std::memory_order_release);
  inListener->Release(); // a scheduled delivery still holds its own reference
  return noErr;
}
