// Audio unit events: parameter changes and gestures delivered to listeners on their run loops.
#pragma once

#include <AudioToolbox/AUComponent.h>

CF_EXTERN_C_BEGIN

typedef UInt32 AudioUnitEventType;
enum
{
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3
};

// In a notification: every parameter of the unit.
enum
{
  kAUParameterListener_AnyParameter = 0xFFFFFFFF
};

typedef struct AudioUnitEvent
{
  AudioUnitEventType mEventType;
  union
  {
    AudioUnitParameter mParameter;
    AudioUnitProperty mProperty;
  } mArgument;
} AudioUnitEvent;

typedef struct AUListenerBase* AUParameterListenerRef;
typedef AUParameterListenerRef AUEventListenerRef;

// inEventHostTime is when the event was posted (monotonic clock, nanoseconds); inParameterValue is the
// parameter's value read when the event is delivered (0 for gestures).
typedef void (*AUEventListenerProc)(void* inUserData, void* inObject, const AudioUnitEvent* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

// Events reach the listener on inRunLoop (NULL: the calling thread's) when that loop runs in
// inRunLoopMode (NULL: the default mode); value changes of one parameter still waiting there are
// delivered once. inNotificationInterval and inValueChangeGranularity are accepted and not used.
CF_EXPORT OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                                         CFStringRef inRunLoopMode, Float32 inNotificationInterval,
                                         Float32 inValueChangeGranularity, AUEventListenerRef* outListener);
// Parameter value and gesture events (kAudioUnitEvent_PropertyChange gives kAudio_UnimplementedError).
// inObject is handed back to the listener with each event.
CF_EXPORT OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                               const AudioUnitEvent* inEvent);
CF_EXPORT OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                                  const AudioUnitEvent* inEvent);
// Posts a parameter value or gesture event to every listener registered for it, except registrations
// of inSendingListener and registrations made with inSendingObject (a sender does not hear its own
// change). An mParameterID of kAUParameterListener_AnyParameter reaches every parameter of the unit.
CF_EXPORT OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                                         const AudioUnitEvent* inEvent);
CF_EXPORT OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                             const AudioUnitParameter* inParameter);
// AudioUnitSetParameter, then a value-change notification as above.
CF_EXPORT OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                  const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                                  UInt32 inBufferOffsetInFrames);
// Call on the thread of the listener's run loop; no event reaches it afterwards.
CF_EXPORT OSStatus AUListenerDispose(AUParameterListenerRef inListener);

static_assert(sizeof(AudioUnitEvent) == 32 && offsetof(AudioUnitEvent, mArgument) == 8,
              "AudioUnitEvent layout");

CF_EXTERN_C_END
