// Event listeners hear parameter changes and gestures on their own run loop, once per pending value.
#include "TestComponents.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// One record is made per delivered callback. The thread id shows which thread's run loop made the
// delivery.
struct Heard
{
  void* object;
  AudioUnitEventType type;
  AudioUnitParameterID parameter;
  AudioUnitParameterValue value;
  std::thread::id thread;
};

// userData is the vector given to AUEventListenerCreate. Records are appended in delivery order,
// and the vector has no lock.
void Hear(void* userData, void* object, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value)
{
  static_cast<std::vector<Heard>*>(userData)->push_back({object, event->mEventType,
                                                         event->mArgument.mParameter.mParameterID, value,
                                                         std::this_thread::get_id()});
}

// The event is zero-initialized and uses Global scope, element 0. Registration and posting both
// build events through this function, so their parameter fields match exactly.
AudioUnitEvent ParameterEvent(AudioUnit unit, AudioUnitEventType type, AudioUnitParameterID id)
{
  AudioUnitEvent event{};
  event.mEventType = type;
  event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
  return event;
}

class EventListenerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(AudioComponentInstanceNew(FindTestEffect(), &mUnit), noErr);
    // No run loop or mode is given. The tests below show delivery then happens on the creating
    // thread's run loop during Pump.
    ASSERT_EQ(AUEventListenerCreate(Hear, &mHeard, nullptr, nullptr, 0.01f, 0, &mListener), noErr);
  }
  void TearDown() override
  {
    // mListener may already be disposed and nulled by a test, so TearDown checks it first.
    if (mListener)
      AUListenerDispose(mListener);
    AudioComponentInstanceDispose(mUnit);
  }
  void Listen(AudioUnitEventType type, AudioUnitParameterID id, void* object = nullptr)
  {
    const AudioUnitEvent event = ParameterEvent(mUnit, type, id);
    ASSERT_EQ(AUEventListenerAddEventType(mListener, object, &event), noErr);
  }
  // The sender and sendingObject let a listener skip changes that it, or the object it registered
  // with, sent itself.
  void Post(AudioUnitEventType type, AudioUnitParameterID id, AUEventListenerRef sender = nullptr,
            void* sendingObject = nullptr)
  {
    const AudioUnitEvent event = ParameterEvent(mUnit, type, id);
    ASSERT_EQ(AUEventListenerNotify(sender, sendingObject, &event), noErr);
  }
  // This runs the current thread's default mode for up to 0.05 seconds. Queued deliveries happen
  // only inside it.
  static void Pump() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false); }

  AudioUnit mUnit = nullptr;
  AUEventListenerRef mListener = nullptr;
  std::vector<Heard> mHeard;
};

TEST_F(EventListenerTest, EventsArriveWhenTheRunLoopRunsWithTheCurrentValue)
{
  int view = 0;
  Listen(kAudioUnitEvent_BeginParameterChangeGesture, 0, &view);
  Listen(kAudioUnitEvent_ParameterValueChange, 0, &view);
  Listen(kAudioUnitEvent_EndParameterChangeGesture, 0, &view);
  Listen(kAudioUnitEvent_ParameterValueChange, 0, &view); // the same registration again is kept once

  // The poster passes a null object. The registrations carry &view.
  Post(kAudioUnitEvent_BeginParameterChangeGesture, 0);
  for (float value : {0.1f, 0.2f, 0.7f})
  {
    ASSERT_EQ(AudioUnitSetParameter(mUnit, 0, kAudioUnitScope_Global, 0, value, 0), noErr);
    Post(kAudioUnitEvent_ParameterValueChange, 0);
  }
  Post(kAudioUnitEvent_EndParameterChangeGesture, 0);
  Post(kAudioUnitEvent_ParameterValueChange, 1); // a parameter nobody listens to
  // Posting alone delivers nothing; delivery waits for the run loop.
  EXPECT_TRUE(mHeard.empty());

  Pump();
  // The three values come from Begin, one coalesced value change and End. The post for parameter 1
  // matches no registration and is dropped.
  ASSERT_EQ(mHeard.size(), 3u); // three value changes waiting together are delivered once
  EXPECT_EQ(mHeard[0].type, UInt32(kAudioUnitEvent_BeginParameterChangeGesture));
  EXPECT_EQ(mHeard[1].type, UInt32(kAudioUnitEvent_ParameterValueChange));
  // The delivered value is the parameter's current value when delivered, 0.7, not the value at
  // each post.
  EXPECT_EQ(mHeard[1].value, 0.7f);
  EXPECT_EQ(mHeard[2].type, UInt32(kAudioUnitEvent_EndParameterChangeGesture));
  for (const Heard& heard : mHeard)
  {
    // The object reported is the registration's object, not the poster's null one.
    EXPECT_EQ(heard.object, &view);
    EXPECT_EQ(heard.thread, std::this_thread::get_id());
  }
}

TEST_F(EventListenerTest, AnyParameterReachesEveryRegisteredParameter)
{
  Listen(kAudioUnitEvent_ParameterValueChange, 0);
  Listen(kAudioUnitEvent_ParameterValueChange, 3);
  // kAUParameterListener_AnyParameter fans out to every parameter registered for this unit.
  const AudioUnitParameter any = {mUnit, kAUParameterListener_AnyParameter, kAudioUnitScope_Global, 0};
  ASSERT_EQ(AUParameterListenerNotify(nullptr, nullptr, &any), noErr);
  Pump();
  ASSERT_EQ(mHeard.size(), 2u);
  // The sum 0 + 3 checks that both ids arrived without depending on their order.
  EXPECT_EQ(mHeard[0].parameter + mHeard[1].parameter, 3u); // delivered with each parameter's own id
}

TEST_F(EventListenerTest, SendersDoNotHearTheirOwnChanges)
{
  int view = 0;
  int otherView = 0;
  Listen(kAudioUnitEvent_ParameterValueChange, 0, &view);
  // Posting with the listener itself as the sender is skipped.
  Post(kAudioUnitEvent_ParameterValueChange, 0, mListener);
  // Posting with the same object the registration used is also skipped.
  Post(kAudioUnitEvent_ParameterValueChange, 0, nullptr, &view);
  Pump();
  EXPECT_TRUE(mHeard.empty());
  // A different sending object is delivered.
  Post(kAudioUnitEvent_ParameterValueChange, 0, nullptr, &otherView);
  Pump();
  EXPECT_EQ(mHeard.size(), 1u);

  const AudioUnitParameter parameter = {mUnit, 0, kAudioUnitScope_Global, 0};
  // AUParameterSet both changes the value and notifies, so the delivery carries 0.4.
  ASSERT_EQ(AUParameterSet(nullptr, &otherView, &parameter, 0.4f, 0), noErr);
  Pump();
  ASSERT_EQ(mHeard.size(), 2u);
  EXPECT_EQ(mHeard[1].value, 0.4f);
  const AudioUnitParameter unknown = {mUnit, 9, kAudioUnitScope_Global, 0};
  // Id 9 is not a parameter of the test effect, and the set is refused.
  EXPECT_EQ(AUParameterSet(nullptr, nullptr, &unknown, 0.4f, 0), kAudioUnitErr_InvalidParameter);
}

TEST_F(EventListenerTest, RemovedAndDisposedListenersHearNothingMore)
{
  Listen(kAudioUnitEvent_ParameterValueChange, 0);
  Post(kAudioUnitEvent_ParameterValueChange, 0);
  const AudioUnitEvent event = ParameterEvent(mUnit, kAudioUnitEvent_ParameterValueChange, 0);
  // The removal matches the earlier registration by its event and its null object.
  ASSERT_EQ(AUEventListenerRemoveEventType(mListener, nullptr, &event), noErr);
  Post(kAudioUnitEvent_ParameterValueChange, 0);
  Pump();
  EXPECT_EQ(mHeard.size(), 1u); // queued before the removal

  Listen(kAudioUnitEvent_ParameterValueChange, 0);
  Post(kAudioUnitEvent_ParameterValueChange, 0);
  ASSERT_EQ(AUListenerDispose(mListener), noErr);
  // After disposal, the same ref is refused with kAudio_ParamError by both Dispose and
  // AddEventType.
  EXPECT_EQ(AUListenerDispose(mListener), kAudio_ParamError);
  EXPECT_EQ(AUEventListenerAddEventType(mListener, nullptr, &event), kAudio_ParamError);
  // mListener is nulled so TearDown does not dispose it again.
  mListener = nullptr;
  Pump();
  // The value posted just before disposal is never delivered, so the count stays at 1.
  EXPECT_EQ(mHeard.size(), 1u);
}

TEST_F(EventListenerTest, RefusesWhatItCannotDeliver)
{
  AudioUnitEvent property{};
  property.mEventType = kAudioUnitEvent_PropertyChange;
  property.mArgument.mProperty = {mUnit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0};
  // Property-change events are refused as unimplemented rather than as bad parameters.
  EXPECT_EQ(AUEventListenerAddEventType(mListener, nullptr, &property), kAudio_UnimplementedError);
  // Event type 9 is not a known event type, so both registering and notifying with it fail.
  AudioUnitEvent strange = ParameterEvent(mUnit, 9, 0);
  EXPECT_EQ(AUEventListenerAddEventType(mListener, nullptr, &strange), kAudio_ParamError);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &strange), kAudio_ParamError);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, nullptr), kAudio_ParamError);
  AUEventListenerRef unused = nullptr;
  // A listener cannot be created without a callback.
  EXPECT_EQ(AUEventListenerCreate(nullptr, nullptr, nullptr, nullptr, 0, 0, &unused), kAudio_ParamError);
}

TEST_F(EventListenerTest, DisposingTheUnitDropsItsEvents)
{
  Listen(kAudioUnitEvent_ParameterValueChange, 0);
  Post(kAudioUnitEvent_ParameterValueChange, 0);
  // The event was queued for the disposed instance. Disposing drops it, so the later Pump delivers
  // nothing.
  AudioComponentInstanceDispose(mUnit);
  // A new instance replaces mUnit so TearDown still has a unit to dispose.
  ASSERT_EQ(AudioComponentInstanceNew(FindTestEffect(), &mUnit), noErr);
  Pump();
  EXPECT_TRUE(mHeard.empty());
}

TEST(EventListener, ListenerOnAnotherThreadHearsOnThatThread)
{
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(FindTestEffect(), &unit), noErr);
  std::vector<Heard> heard;
  // ready keeps the main thread from posting before the registration exists. Otherwise the post
  // could be dropped.
  std::atomic<bool> ready{false};
  std::atomic<bool> done{false};
  std::thread::id listenerThread;
  std::thread thread(
      [&]
      {
        listenerThread = std::this_thread::get_id();
        AUEventListenerRef listener = nullptr;
        ASSERT_EQ(AUEventListenerCreate(Hear, &heard, nullptr, nullptr, 0, 0, &listener), noErr);
        const AudioUnitEvent event = ParameterEvent(unit, kAudioUnitEvent_BeginParameterChangeGesture, 2);
        ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
        ready = true;
        // The five-second limit turns a lost event into a failure instead of a hang.
        const CFAbsoluteTime giveUp = CFAbsoluteTimeGetCurrent() + 5;
        while (heard.empty() && CFAbsoluteTimeGetCurrent() < giveUp)
          CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01,
                             false); // finishes at once until a delivery is queued
        // The listener is disposed on the same thread that created it.
        AUListenerDispose(listener);
        done = true;
      });
  while (!ready)
    std::this_thread::yield();
  const AudioUnitEvent event = ParameterEvent(unit, kAudioUnitEvent_BeginParameterChangeGesture, 2);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
  // join comes before heard is read, which orders the other thread's writes before these checks.
  thread.join();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].thread, listenerThread);
  EXPECT_NE(heard[0].thread, std::this_thread::get_id());
  AudioComponentInstanceDispose(unit);
}

} // namespace
